#include "testserver/GameState.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "engine/core/Log.h"
#include "proto/MessageIds.h"

#ifndef KORVANE_TESTSERVER_SOURCE_DIR
#define KORVANE_TESTSERVER_SOURCE_DIR "."
#endif

namespace testserver {
namespace {

using nlohmann::json;

constexpr int kCommandCenter = 6;
constexpr int kBuildingRefine = 13;

}  // namespace

PlayerState PlayerState::fromEnterGame(const json& c) {
    PlayerState s;
    s.iron = num(c, "ironres");
    s.copper = num(c, "copperres");
    s.oil = num(c, "oilres");
    s.si = num(c, "sires");
    s.diamond = num(c, "diamondres");
    s.gold1 = num(c, "gold1");
    s.gold2 = num(c, "gold2");
    s.workerSeats = static_cast<int>(num(c, "buildingWorkerCount"));
    if (c.contains("vip") && c["vip"].is_object()) s.vip = static_cast<int>(num(c["vip"], "level"));
    if (c.contains("technologies") && c["technologies"].contains("techs"))
        for (const json& t : c["technologies"]["techs"]) {
            if (num(t, "id") == kBuildingRefine) s.buildingRefine = static_cast<int>(num(t, "level"));
            TechState tech;
            tech.id = static_cast<int>(num(t, "id"));
            tech.level = static_cast<int>(num(t, "level"));
            tech.startMs = num(t, "upgradeStartTime");
            tech.endMs = num(t, "upgradeEndTime");
            s.techs.push_back(tech);
        }
    s.rankLv = static_cast<int>(num(c, "rankLv"));
    if (c.contains("buildings") && c["buildings"].contains("buildings"))
        for (const json& b : c["buildings"]["buildings"]) {
            BuildingState one;
            one.id = static_cast<int>(num(b, "id"));
            one.instId = static_cast<int>(num(b, "instId"));
            one.level = static_cast<int>(num(b, "level"));
            one.positionId = static_cast<int>(num(b, "positionId"));
            one.startMs = num(b, "upgradeStartTime");
            one.endMs = num(b, "upgradeEndTime");
            s.buildings.push_back(one);
        }
    if (c.contains("secretaries") && c["secretaries"].contains("secretary"))
        for (const json& one : c["secretaries"]["secretary"]) {
            SecretaryState sec;
            sec.id = static_cast<int>(num(one, "id"));
            sec.level = static_cast<int>(num(one, "level"));
            if (one.contains("generals"))
                for (const json& g : one["generals"])
                    sec.generals[static_cast<int>(num(g, "id"))] = static_cast<int>(num(g, "value"));
            s.secretaries.push_back(sec);
        }
    if (c.contains("subguideStats") && c["subguideStats"].contains("values"))
        for (const json& v : c["subguideStats"]["values"])
            if (v.is_number_integer()) s.finishedSubguides.push_back(v.get<int>());
    s.maxEquipCount = static_cast<int>(num(c, "maxEquipCount"));
    if (c.contains("equips") && c["equips"].contains("equips"))
        for (const json& e : c["equips"]["equips"])
            s.equips.push_back({static_cast<int>(num(e, "id")), static_cast<int>(num(e, "instId")),
                                static_cast<int>(num(e, "level")), static_cast<int>(num(e, "star")),
                                static_cast<int>(num(e, "experience")), static_cast<int>(num(e, "starExp")),
                                static_cast<int>(num(e, "ownerPositionId"))});
    if (c.contains("items") && c["items"].contains("items"))
        for (const json& i : c["items"]["items"])
            if (num(i, "num") > 0) s.items[static_cast<int>(num(i, "id"))] += num(i, "num");
    if (c.contains("vip") && c["vip"].is_object()) {
        const json& v = c["vip"];
        s.vipExp = static_cast<int>(num(v, "exp"));
        const std::pair<const char*, std::vector<int>*> lists[] = {{"freeGiftIndex", &s.freeGifts},
                                                                    {"discountGiftIndex", &s.discountGifts}};
        for (const auto& [key, list] : lists)
            if (v.contains(key) && v[key].contains("values"))
                for (const json& l : v[key]["values"])
                    if (l.is_number_integer()) list->push_back(l.get<int>());
    }
    if (c.contains("rmbPurchases") && c["rmbPurchases"].is_object()) {
        const json& r = c["rmbPurchases"];
        s.paidRMB = static_cast<int>(num(r, "paidRMB"));
        if (r.contains("purchasedProductIdCount") && r["purchasedProductIdCount"].contains("values"))
            for (const json& p : r["purchasedProductIdCount"]["values"])
                s.purchases[static_cast<int>(num(p, "id"))] = num(p, "value");
    }
    const std::pair<const char*, Card*> cards[] = {{"monthlyCard", &s.monthlyCard}, {"weeklyCard", &s.weeklyCard}};
    for (const auto& [key, card] : cards)
        if (c.contains(key) && c[key].is_object())
            *card = {static_cast<int>(num(c[key], "buyDay")), static_cast<int>(num(c[key], "expireDay")),
                     static_cast<int>(num(c[key], "lastClaimedDay"))};
    const auto list = [&c](const char* record, const char* field) {
        return c.contains(record) && c[record].is_object() && c[record].contains(field) && c[record][field].is_array()
                   ? c[record][field]
                   : json::array();
    };
    for (const json& j : list("buildingTanks", "buildingTanks")) {
        TankJobState t;
        const json info = j.contains("tankInfo") ? j["tankInfo"] : json::object();
        t.tankId = static_cast<int>(num(info, "id"));
        t.count = static_cast<int>(num(info, "count"));
        t.factoryInstId = static_cast<int>(num(j, "factoryInstId"));
        t.refit = num(j, "isUpgrade") == 1;
        t.startMs = num(j, "startTime");
        t.endMs = num(j, "endTime");
        s.tankJobs.push_back(t);
    }
    for (const json& j : list("itemsInBuild", "itemsInBuild")) {
        ItemJobState i;
        i.itemMadeId = static_cast<int>(num(j, "itemMadeId"));
        i.count = static_cast<int>(num(j, "count"));
        i.startMs = num(j, "startTime");
        i.endMs = num(j, "endTime");
        s.itemJobs.push_back(i);
    }
    if (c.contains("generalCards") && c["generalCards"].is_object()) {
        const json& g = c["generalCards"];
        if (g.contains("generalCards"))
            for (const json& card : g["generalCards"]) {
                GeneralCardState one;
                one.staticId = static_cast<int>(num(card, "staticId"));
                one.instId = static_cast<int>(num(card, "instId"));
                one.level = static_cast<int>(num(card, "level"));
                one.movingTroopUniqId = num(card, "movingTroopUniqId");
                if (card.contains("generalUsage") && card["generalUsage"].is_object())
                    one.usage = static_cast<int>(num(card["generalUsage"], "usage"));
                one.secretaryBrief = static_cast<int>(num(card, "secretaryBrief"));
                s.generalCards.push_back(one);
            }
        s.nextGeneralCardInstId = static_cast<int>(num(g, "nextGeneralCardInstId"));
        s.todayDrawCardTimes = static_cast<int>(num(g, "todayDrawCardTimes"));
    }
    for (const GeneralCardState& card : s.generalCards)
        s.nextGeneralCardInstId = std::max(s.nextGeneralCardInstId, card.instId + 1);
    s.army = ArmyState::fromEnterGame(c);
    s.arena = ArenaState::fromEnterGame(c);
    s.social = SocialState::fromEnterGame(c);
    for (int box = 0; box < 3; ++box)
        s.lastEquipBoxDrawMs[box] = num(c, ("lastEquipBox" + std::to_string(box + 1) + "DrawTime").c_str());
    s.canGetPurpleEquipCount = static_cast<int>(num(c, "canGetPurpleEquipCount"));
    if (c.contains("quests") && c["quests"].contains("quests")) s.quests = c["quests"]["quests"];
    if (c.contains("storyQuests") && c["storyQuests"].is_object()) {
        if (c["storyQuests"].contains("quests")) s.storyQuests = c["storyQuests"]["quests"];
        if (c["storyQuests"].contains("storyChapterStatus"))
            s.storyChapterStatus = c["storyQuests"]["storyChapterStatus"];
    }
    if (c.contains("guideStep")) s.guideStep = static_cast<int>(num(c, "guideStep"));
    s.dailyPoints = static_cast<int>(num(c, "todayDailyQuestActiveValue"));
    s.dailyBoxes = static_cast<int>(num(c, "todayClaimedDailyQuestBox"));
    s.level = std::max(1, static_cast<int>(num(c, "lv")));
    s.exp = num(c, "exp");
    s.silver = num(c, "silver");
    s.parts = PartsState::fromEnterGame(c);
    s.commander = CommanderState::fromEnterGame(c);
    s.campaign = CampaignState::fromEnterGame(c);
    s.signIn = SignInState::fromEnterGame(c);
    s.legionEconomy = LegionEconomyState::fromEnterGame(c);
    s.legionWelfare = LegionWelfareState::fromEnterGame(c);
    s.slots = SlotState::fromEnterGame(c);
    s.crossWar = CrossWarState::fromEnterGame(c);
    return s;
}

void PlayerState::applyTo(json& c) const {
    c["ironres"] = iron;
    c["copperres"] = copper;
    c["oilres"] = oil;
    c["sires"] = si;
    c["diamondres"] = diamond;
    c["gold1"] = gold1;
    c["gold2"] = gold2;
    c["buildingWorkerCount"] = workerSeats;
    json list = json::array();
    for (const BuildingState& b : buildings)
        list.push_back({{"id", b.id}, {"instId", b.instId}, {"level", b.level}, {"positionId", b.positionId},
                        {"upgradeStartTime", b.startMs}, {"upgradeEndTime", b.endMs}});
    c["buildings"] = {{"buildings", std::move(list)}};
    c["subguideStats"] = {{"values", finishedSubguides}};
    c["maxEquipCount"] = maxEquipCount;
    json worn = json::array();
    for (const EquipState& e : equips)
        worn.push_back({{"id", e.id}, {"instId", e.instId}, {"level", e.level}, {"star", e.star},
                        {"experience", e.experience}, {"starExp", e.starExp}, {"ownerPositionId", e.position}});
    c["equips"] = {{"equips", std::move(worn)}};
    json held = json::array();
    for (const auto& [id, num] : items) held.push_back({{"id", id}, {"num", num}});
    c["items"] = {{"items", std::move(held)}};
    json& v = c["vip"];
    if (!v.is_object()) v = json::object();
    v["level"] = vip;
    v["exp"] = vipExp;
    v["freeGiftIndex"] = {{"values", freeGifts}};
    v["discountGiftIndex"] = {{"values", discountGifts}};
    json bought = json::array();
    for (const auto& [id, count] : purchases) bought.push_back({{"id", id}, {"value", count}});
    c["rmbPurchases"] = {{"paidRMB", paidRMB}, {"purchasedProductIdCount", {{"values", std::move(bought)}}}};
    const std::pair<const char*, const Card*> cards[] = {{"monthlyCard", &monthlyCard}, {"weeklyCard", &weeklyCard}};
    for (const auto& [key, card] : cards)
        c[key] = {{"buyDay", card->buyDay}, {"expireDay", card->expireDay}, {"lastClaimedDay", card->lastClaimedDay}};
    json jobs = json::array();
    for (const TankJobState& t : tankJobs)
        jobs.push_back({{"startTime", t.startMs},
                        {"endTime", t.endMs},
                        {"tankInfo", {{"id", t.tankId}, {"count", t.count}}},
                        {"factoryInstId", t.factoryInstId},
                        {"isUpgrade", t.refit ? 1 : 0}});
    c["buildingTanks"] = {{"buildingTanks", std::move(jobs)}};
    json made = json::array();
    for (const ItemJobState& i : itemJobs)
        made.push_back(
            {{"startTime", i.startMs}, {"endTime", i.endMs}, {"itemMadeId", i.itemMadeId}, {"count", i.count}});
    c["itemsInBuild"] = {{"itemsInBuild", std::move(made)}};
    json generals = json::array();
    for (const GeneralCardState& card : generalCards) generals.push_back(card.toJson());
    c["generalCards"] = {{"generalCards", std::move(generals)},
                         {"nextGeneralCardInstId", nextGeneralCardInstId},
                         {"todayDrawCardTimes", todayDrawCardTimes}};
    army.applyTo(c);
    arena.applyTo(c);
    social.applyTo(c);
    legion.applyTo(c);
    dominion.applyTo(c);
    castleWar.applyTo(c);
    json secs = json::array();
    for (const SecretaryState& sec : secretaries) {
        json generals = json::array();
        for (const auto& [slot, card] : sec.generals) generals.push_back({{"id", slot}, {"value", card}});
        secs.push_back({{"id", sec.id}, {"level", sec.level}, {"generals", std::move(generals)}});
    }
    c["secretaries"] = {{"secretary", std::move(secs)}};
    json techList = json::array();
    for (const TechState& t : techs)
        techList.push_back({{"id", t.id}, {"level", t.level}, {"upgradeStartTime", t.startMs},
                            {"upgradeEndTime", t.endMs}});
    c["technologies"] = {{"techs", std::move(techList)}};
    for (int box = 0; box < 3; ++box)
        c["lastEquipBox" + std::to_string(box + 1) + "DrawTime"] = lastEquipBoxDrawMs[box];
    c["canGetPurpleEquipCount"] = canGetPurpleEquipCount;
    c["quests"] = {{"quests", quests}};
    c["storyQuests"] = {{"quests", storyQuests}};
    if (!storyChapterStatus.is_null()) c["storyQuests"]["storyChapterStatus"] = storyChapterStatus;
    if (guideStep) c["guideStep"] = *guideStep;
    c["todayDailyQuestActiveValue"] = dailyPoints;
    c["todayClaimedDailyQuestBox"] = dailyBoxes;
    c["exp"] = exp;
    c["lv"] = level;
    c["silver"] = silver;
    parts.applyTo(c);
    c["rankLv"] = rankLv;
    commander.applyTo(c);
    campaign.applyTo(c);
    signIn.applyTo(c);
    legionEconomy.applyTo(c);
    legionWelfare.applyTo(c);
    slots.applyTo(c);
    crossWar.applyTo(c);
}

int PlayerState::tanks(int tankId) const { return static_cast<int>(army.tanksAt(tankId)); }

EquipState* PlayerState::equip(int instId) {
    const auto it = std::find_if(equips.begin(), equips.end(), [&](const auto& e) { return e.instId == instId; });
    return it == equips.end() ? nullptr : &*it;
}

std::int64_t PlayerState::itemCount(int itemId) const {
    const auto it = items.find(itemId);
    return it == items.end() ? 0 : it->second;
}

void PlayerState::setItemCount(int itemId, std::int64_t count) {
    if (count <= 0) items.erase(itemId);
    else items[itemId] = count;
}

json GeneralCardState::toJson() const {
    json card = {
        {"staticId", staticId}, {"instId", instId}, {"level", level}, {"movingTroopUniqId", movingTroopUniqId}};
    if (usage) card["generalUsage"] = {{"usage", *usage}};
    if (secretaryBrief) card["secretaryBrief"] = secretaryBrief;
    return card;
}

GeneralCardState* PlayerState::generalCard(int id) {
    const auto it =
        std::find_if(generalCards.begin(), generalCards.end(), [&](const auto& c) { return c.instId == id; });
    return it == generalCards.end() ? nullptr : &*it;
}

TechState* PlayerState::tech(int id) {
    const auto it = std::find_if(techs.begin(), techs.end(), [&](const auto& t) { return t.id == id; });
    return it == techs.end() ? nullptr : &*it;
}

int PlayerState::buildingLevel(int type) const {
    for (const BuildingState& b : buildings)
        if (b.id == type) return b.level;
    return 0;
}

SecretaryState* PlayerState::secretary(int id) {
    const auto it = std::find_if(secretaries.begin(), secretaries.end(), [&](const auto& s) { return s.id == id; });
    return it == secretaries.end() ? nullptr : &*it;
}

BuildingState* PlayerState::building(int instId) {
    const auto it = std::find_if(buildings.begin(), buildings.end(), [&](const auto& b) { return b.instId == instId; });
    return it == buildings.end() ? nullptr : &*it;
}

const BuildingState* PlayerState::buildingAt(int type, int positionId) const {
    // Fields (types 1 to 5) share the outside plots; base buildings have positions of their own.
    const bool field = type >= 1 && type <= 5;
    for (const BuildingState& b : buildings)
        if (b.positionId == positionId && (b.id >= 1 && b.id <= 5) == field) return &b;
    return nullptr;
}

int PlayerState::busyWorkers() const {
    return static_cast<int>(
        std::count_if(buildings.begin(), buildings.end(), [](const auto& b) { return b.upgrading(); }));
}

int PlayerState::commandCenterLevel() const {
    for (const BuildingState& b : buildings)
        if (b.id == kCommandCenter) return b.level;
    return 0;
}

int PlayerState::newInstId() const {
    int top = 0;
    for (const BuildingState& b : buildings) top = std::max(top, b.instId);
    return top + 1;
}

namespace {
// One of the client's sample tables (res/config/<name>.json): its row array, empty (with a log line) when
// the file is missing or holds no such table.
// The file of a table, for the tables that share a file or whose file is named otherwise.
std::string tableFile(const std::string& name) {
    if (name == "consecutiveRewards" || name == "cumulativeRewards") return "contSignTemplates";
    if (name == "levelConfigs") return "humanLevelsConfig";
    if (name == "ranksConfigs") return "humanRanksConfig";
    return name;
}

json readTable(const std::string& name) {
    const auto file =
        std::filesystem::path(KORVANE_TESTSERVER_SOURCE_DIR) / ".." / "res" / "config" / (tableFile(name) + ".json");
    std::ifstream in(file);
    json doc = in ? json::parse(in, nullptr, false) : json();
    if (!doc.is_object() || !doc.contains(name) || !doc[name].is_array()) {
        engine::log().error("testserver: cannot read the table {}", file.string());
        return json::array();
    }
    return std::move(doc[name]);
}
}  // namespace

const GameData& GameData::instance() {
    static const GameData data;
    return data;
}

GameData::GameData() {
    for (const json& row : readTable("BuildingUpgradeConfig"))
        upgrades_[{static_cast<int>(num(row, "id")), static_cast<int>(num(row, "currentLevel"))}] = row;
    for (const json& row : readTable("secretaryConfig")) secretaries_[static_cast<int>(num(row, "id"))] = row;
    for (const json& row : readTable("secretaryUpgrade"))
        secretaryUpgrades_[{static_cast<int>(num(row, "secretaryType")), static_cast<int>(num(row, "level"))}] =
            row;
    for (const json& row : readTable("TechUpgradeConfig")) {
        const std::pair<int, int> key{static_cast<int>(num(row, "TypeId")), static_cast<int>(num(row, "level"))};
        techUpgrades_.emplace(key, row);  // the first row of a key wins
    }
}

const json* GameData::techUpgradeRow(int tech, int level) const {
    const auto it = techUpgrades_.find({tech, level});
    return it == techUpgrades_.end() ? nullptr : &it->second;
}

const json* GameData::secretaryRow(int id) const {
    const auto it = secretaries_.find(id);
    return it == secretaries_.end() ? nullptr : &it->second;
}

const json* GameData::secretaryUpgradeRow(int id, int level) const {
    const json* config = secretaryRow(id);
    if (!config) return nullptr;
    const auto it = secretaryUpgrades_.find({static_cast<int>(num(*config, "secretaryType")), level});
    return it == secretaryUpgrades_.end() ? nullptr : &it->second;
}

const json* GameData::upgradeRow(int type, int level) const {
    const auto it = upgrades_.find({type, level});
    return it == upgrades_.end() ? nullptr : &it->second;
}

const json& GameData::rows(const std::string& table) const {
    const std::lock_guard<std::mutex> lock(tablesMutex_);
    auto it = tables_.find(table);
    if (it == tables_.end()) it = tables_.emplace(table, readTable(table)).first;
    return it->second;
}

void Turn::refuse(const std::string& request, const std::string& why) {
    engine::log().info("testserver: {} refused: {}", request, why);
    refusals.push_back(request + ": " + why);
}

const AreaHandlers& AreaHandlers::all() {
    static const AreaHandlers table = [] {
        AreaHandlers t;
        registerBuildings(t);
        registerDayRoll(t);
        registerGuides(t);
        registerEquipment(t);
        registerShop(t);
        registerProduction(t);
        registerGenerals(t);
        registerMail(t);
        registerArmy(t);
        registerSecretaries(t);
        registerResearch(t);
        registerTasks(t);
        registerParts(t);
        registerCommander(t);
        registerWorld(t);
        registerArena(t);
        registerSocial(t);
        registerLegionMembers(t);
        registerActivities(t);
        registerLegion(t);
        registerCampaign(t);
        registerSignIn(t);
        registerLegionEconomy(t);
        registerLegionWelfare(t);
        registerDominion(t);
        registerSlots(t);
        registerSales(t);
        registerCastleWars(t);
        registerCrossWar(t);
        return t;
    }();
    return table;
}

void AreaHandlers::on(const std::string& request, Handler handler) {
    const auto* id = korvane::proto::findMessageId(request);
    if (!id || id->direction != korvane::proto::Direction::Request)
        throw std::logic_error("testserver: no request named " + request);
    if (!handlers_.emplace(request, std::move(handler)).second)
        throw std::logic_error("testserver: a second handler for " + request);
}

void AreaHandlers::onTime(NextDue next, RunDue run) { timers_.emplace_back(std::move(next), std::move(run)); }

void AreaHandlers::onEnterGame(RunDue run) { enterGame_.push_back(std::move(run)); }

void AreaHandlers::enteredGame(Turn& turn) const {
    for (const RunDue& run : enterGame_) run(turn);
}

void AreaHandlers::onSeed(Seed seed) { seeds_.push_back(std::move(seed)); }

void AreaHandlers::seeded(PlayerState& state, json& enterGameChar) const {
    for (const Seed& seed : seeds_) seed(state, enterGameChar);
}

const AreaHandlers::Handler* AreaHandlers::find(const std::string& request) const {
    const auto it = handlers_.find(request);
    return it == handlers_.end() ? nullptr : &it->second;
}

std::optional<std::int64_t> AreaHandlers::nextDue(const PlayerState& state) const {
    std::optional<std::int64_t> first;
    for (const auto& [next, run] : timers_)
        if (const auto due = next(state); due && (!first || *due < *first)) first = due;
    return first;
}

void AreaHandlers::runDue(Turn& turn) const {
    for (const auto& [next, run] : timers_)
        if (const auto due = next(turn.state); due && *due <= turn.nowMs) run(turn);
}

std::int64_t num(const json& record, const char* key) {
    if (!record.is_object()) return 0;
    const auto it = record.find(key);
    if (it == record.end()) return 0;
    if (it->is_number()) return it->get<std::int64_t>();
    if (it->is_string()) {
        try {
            return std::stoll(it->get<std::string>());
        } catch (const std::exception&) {
            return 0;
        }
    }
    return 0;
}

std::optional<std::int64_t> bodyValue(const json& body) {
    if (!body.is_object() || !body.contains("value")) return std::nullopt;
    return num(body, "value");
}

std::vector<std::int64_t> bodyValues(const json& body) {
    std::vector<std::int64_t> out;
    if (!body.is_object() || !body.contains("values") || !body["values"].is_array()) return out;
    for (const json& v : body["values"]) out.push_back(num(json{{"v", v}}, "v"));
    return out;
}

int serverDay(std::int64_t nowMs) {
    const std::int64_t s = nowMs / 1000 + 28800;
    return static_cast<int>(s >= 0 ? s / 86400 : (s - 86399) / 86400);
}

}  // namespace testserver
