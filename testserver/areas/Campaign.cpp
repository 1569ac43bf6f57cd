// The campaign: missions fought with the troop the client sends against the mission's enemy by the battle
// engine (testserver/Battle.h): energy, tanks lost to the repair list, stars by the share lost, the chapter
// record's progress and the reward the mission's row names; the chapters' star boxes and the venture chapters'
// daily entries and their purchase. Every answer follows the state kept here.
// A fight sends the chapter record, the energy and the base and repair counts before the battle result
// (S2C_INSTANCE_BATTLE_FINISHED).
#include <algorithm>
#include <cmath>

#include <cctype>
#include <optional>
#include <string>

#include "engine/core/Log.h"
#include "testserver/Battle.h"
#include "testserver/GameState.h"
#include "testserver/Rewards.h"

namespace testserver {
namespace {

using nlohmann::json;

constexpr int kEntriesADay = 5, kEntryPrice = 150, kEnergyPerBattle = 1;
// The novice tutorial's first battle: the first mission of this chapter while the tutorial's first phase is due.
constexpr std::int64_t kTutorialChapter = 101;
constexpr int kVipEntryPurchases[] = {0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 7};
constexpr const char* kNeeded[] = {"levelOneNeededStar", "levelTwoNeededStar", "levelThreeNeededStar"};
constexpr const char* kClaimed[] = {"levelOneRewardClaimed", "levelTwoRewardClaimed", "levelThreeRewardClaimed"};
constexpr const char* kReward[] = {"levelOneReward", "levelTwoReward", "levelThreeReward"};

std::int64_t firstMissionOf(int chapterId) {
    for (const json& r : GameData::instance().rows("InstanceConfig"))
        if (num(r, "chapterId") == chapterId) return num(r, "instanceId");
    return 0;
}

struct Stack {
    int slot = 0;
    int tank = 0;
    std::int64_t count = 0;
};

// [n, then n triples of slot, tank, count]; none when the list is cut short, a slot repeats or a count is 0.
std::optional<std::vector<Stack>> troopCampaign(const std::vector<std::int64_t>& v) {
    if (v.size() < 3) return std::nullopt;
    const std::int64_t n = v[2];
    if (n < 1 || n > 6 || v.size() < 3 + 3 * static_cast<std::size_t>(n)) return std::nullopt;
    std::vector<Stack> out;
    std::vector<std::int64_t> slots;
    for (std::int64_t k = 0; k < n; ++k) {
        const std::size_t i = 3 + 3 * static_cast<std::size_t>(k);
        if (v[i] < 0 || v[i] > 5 || v[i + 2] <= 0 || std::find(slots.begin(), slots.end(), v[i]) != slots.end())
            return std::nullopt;
        slots.push_back(v[i]);
        out.push_back({static_cast<int>(v[i]), static_cast<int>(v[i + 1]), v[i + 2]});
    }
    return out;
}

std::int64_t countIn(const std::vector<std::pair<int, std::int64_t>>& list, int id) {
    for (const auto& [tank, count] : list)
        if (tank == id) return count;
    return 0;
}

// The record of a chapter, made when the player first enters it.
json& recordOf(CampaignState& c, int chapterId, int type) {
    if (json* r = c.chapter(chapterId)) return *r;
    json r{{"id", chapterId},
           {"type", type},
           {"lastFinishedInstanceId", 0},
           {"instances", json::array()},
           {"starsAchieved", 0}};
    if (type != 1) {
        r["remainedTimes"] = kEntriesADay;
        r["todayBoughtEnterTimes"] = 0;
    }
    c.chapters.push_back(std::move(r));
    return c.chapters.back();
}

// The main line is played in order: a mission is open when it is won already, or it follows the last mission
// won on the main line (the first mission of chapter 101 before any).
bool mainLineOpen(PlayerState& s, std::int64_t instanceId) {
    std::int64_t last = 0;
    for (const json& r : s.campaign.chapters) {
        if (num(r, "type") != 1) continue;
        for (const json& i : r.value("instances", json::array()))
            if (num(i, "id") == instanceId) return true;
        last = std::max(last, num(r, "lastFinishedInstanceId"));
    }
    if (last == 0) {
        for (const json& m : GameData::instance().rows("InstanceConfig"))
            if (num(m, "chapterId") == 101) return num(m, "instanceId") == instanceId;
        return false;
    }
    const json* won = GameData::instance().row("InstanceConfig", "instanceId", last);
    return won && num(*won, "nextInstance") == instanceId;
}

// A venture chapter is played in its own order.
bool ventureOpen(const json& record, std::int64_t instanceId, int chapterId) {
    for (const json& i : record.value("instances", json::array()))
        if (num(i, "id") == instanceId) return true;
    const std::int64_t last = num(record, "lastFinishedInstanceId");
    if (last == 0) {
        for (const json& m : GameData::instance().rows("InstanceConfig"))
            if (num(m, "chapterId") == chapterId) return num(m, "instanceId") == instanceId;
        return false;
    }
    const json* won = GameData::instance().row("InstanceConfig", "instanceId", last);
    return won && num(*won, "nextInstance") == instanceId;
}

// The whole number written right before `word` in `text`, if the word is there.
std::optional<std::int64_t> numberBefore(const std::string& text, const std::string& word) {
    const auto at = text.find(word);
    if (at == std::string::npos) return std::nullopt;
    std::size_t end = at;
    while (end > 0 && text[end - 1] == ' ') --end;
    std::size_t begin = end;
    while (begin > 0 && std::isdigit(static_cast<unsigned char>(text[begin - 1]))) --begin;
    if (begin == end) return std::nullopt;
    return std::stoll(text.substr(begin, end - begin));
}

// The item or equipment piece a description ends with, by the name of its row: "... and a general medal".
std::optional<Reward> prizeNamedAtEnd(const std::string& text) {
    // English descriptions write the name in lower case inside the sentence.
    const auto lower = [](std::string s) {
        for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return s;
    };
    const std::string said = lower(text);
    const auto endsWith = [&](const std::string& name) {
        return !name.empty() && said.size() >= name.size() &&
               said.compare(said.size() - name.size(), name.size(), lower(name)) == 0;
    };
    const struct {
        const char* table;
        const char* key;
        Reward::Kind kind;
    } tables[] = {{"ItemConfig", "Id", Reward::Kind::Item}, {"equipsDataConfig", "id", Reward::Kind::Equip}};
    for (const auto& t : tables)
        for (const json& row : GameData::instance().rows(t.table))
            if (endsWith(rowText(row, "name"))) return Reward{t.kind, static_cast<int>(num(row, t.key)), 1};
    return std::nullopt;
}

// What a win grants is what the mission's row promises in its description, the one place the row names it:
// "<n> experience, <n> gold and a <prize>" (or its Chinese form), the prize named as its row names it.
std::vector<Reward> missionReward(const json& mission) {
    const std::string text = rowText(mission, "description");
    std::vector<Reward> out;
    for (const char* word : {"experience", "经验"})
        if (const auto n = numberBefore(text, word)) {
            out.push_back({Reward::Kind::Exp, 0, *n});
            break;
        }
    for (const char* word : {"gold", "金币"})
        if (const auto n = numberBefore(text, word)) {
            out.push_back({Reward::Kind::Gold, 0, *n});
            break;
        }
    if (const auto prize = prizeNamedAtEnd(text)) out.push_back(*prize);
    if (out.empty())
        engine::log().warn("testserver: mission {} names no reward in \"{}\"", num(mission, "instanceId"), text);
    return out;
}

// Why the mission can't be entered now, by the chapter's kind and entries left, or null when it can.
const char* campaignClosedReason(PlayerState& s, std::int64_t instanceId, int chapterId, int type) {
    if (type == 1) return mainLineOpen(s, instanceId) ? nullptr : "the mission is not open";
    const json* record = s.campaign.chapter(chapterId);
    if (record && num(*record, "remainedTimes") <= 0) return "no entries left today";
    if (record && !ventureOpen(*record, instanceId, chapterId)) return "the mission is not open";
    if (!record && !ventureOpen(json::object(), instanceId, chapterId)) return "the mission is not open";
    return nullptr;
}

// A win's stars kept on the chapter record (the best of each mission), with its progress and entries left.
void campaignRecordWin(json& record, std::int64_t instanceId, int stars, int type) {
    json& list = record["instances"];
    if (!list.is_array()) list = json::array();
    bool known = false;
    for (json& i : list)
        if (num(i, "id") == instanceId) {
            i["starsNum"] = std::max<std::int64_t>(num(i, "starsNum"), stars);
            known = true;
        }
    if (!known) list.push_back({{"id", instanceId}, {"starsNum", stars}});
    record["lastFinishedInstanceId"] = std::max(num(record, "lastFinishedInstanceId"), instanceId);
    std::int64_t total = 0;
    for (const json& i : list) total += num(i, "starsNum");
    record["starsAchieved"] = total;
    if (type != 1) record["remainedTimes"] = std::max<std::int64_t>(0, num(record, "remainedTimes") - 1);
}

// The troop's losses moved from the base to the repair list, each tank's counts sent; the tanks lost in all.
std::int64_t campaignMoveLosses(Turn& t, const std::vector<BattleStack>& stacks, const BattleOutcome& battle) {
    PlayerState& s = t.state;
    std::int64_t lostTotal = 0;
    std::map<int, std::int64_t> lostByTank;
    for (std::size_t k = 0; k < stacks.size() && k < battle.attackerLost.size(); ++k)
        lostByTank[stacks[k].tank] += battle.attackerLost[k];
    for (const auto& [tank, lost] : lostByTank) {
        if (lost <= 0) continue;
        lostTotal += lost;
        changeTankStack(s.army.tanksAtBase, tank, -lost);
        changeTankStack(s.army.tanksToRepair, tank, lost);
        t.send("S2C_BASE_TANK_COUNT_CHANGED", {{"id", tank}, {"value", s.army.tanksAt(tank)}});
        t.send("S2C_REPAIR_TANK_COUNT_CHANGED", {{"id", tank}, {"value", countIn(s.army.tanksToRepair, tank)}});
    }
    return lostTotal;
}

// The mission's reward granted on a win, in the form the result page reads (nothing on a loss).
json campaignGrantReward(Turn& t, const json& mission, bool won) {
    json reward{{"experience", 0}, {"gold", 0}, {"energy", 0}, {"items", json::array()}};
    if (!won) return reward;
    const std::vector<Reward> granted = missionReward(mission);
    grantRewards(t, granted);
    for (const Reward& r : granted) {
        if (r.kind == Reward::Kind::Exp) reward["experience"] = r.count;
        if (r.kind == Reward::Kind::Gold) reward["gold"] = r.count;
        if (r.kind == Reward::Kind::Item) reward["items"].push_back({{"type", 1}, {"id", r.id}, {"num", r.count}});
    }
    return reward;
}

void enterInstance(const json& body, Turn& t) {
    const char* name = "C2S_ENTER_INSTANCE";
    PlayerState& s = t.state;
    const auto v = bodyValues(body);
    if (v.size() < 2) return t.refuse(name, "malformed request");
    const json* mission = GameData::instance().row("InstanceConfig", "instanceId", v[0]);
    if (!mission) return t.refuse(name, "no such mission");
    const int chapterId = static_cast<int>(num(*mission, "chapterId"));
    const json* chapter = GameData::instance().row("ChapterConfig", "chapterId", chapterId);
    if (!chapter) return t.refuse(name, "the mission's chapter has no row");
    const int type = static_cast<int>(num(*chapter, "type"));
    // The tutorial's battle is scripted: won with three stars whatever the troop (a new player may have none),
    // costing no energy and no tanks.
    const bool tutorial = s.guideStep == 1 && chapterId == kTutorialChapter && firstMissionOf(chapterId) == v[0];
    auto units = troopCampaign(v);
    if (!units && tutorial && v.size() >= 3 && v[2] == 0) units.emplace();
    if (!units) return t.refuse(name, "malformed troop");
    std::map<int, std::int64_t> wanted;
    for (const Stack& u : *units) wanted[u.tank] += u.count;
    for (const auto& [tank, count] : wanted)
        if (s.army.tanksAt(tank) < count) return t.refuse(name, "not enough tanks at base");
    if (!tutorial && s.army.energy < kEnergyPerBattle) return t.refuse(name, "no energy");
    if (const char* closed = campaignClosedReason(s, v[0], chapterId, type)) return t.refuse(name, closed);

    // The fight, with the troop sent against the mission's enemy; stars by the share of the troop lost.
    std::vector<BattleStack> stacks;
    for (const Stack& u : *units) stacks.push_back({u.slot, u.tank, u.count});
    const std::size_t generalAt = 3 + 3 * units->size();
    const int general = v.size() > generalAt ? static_cast<int>(v[generalAt]) : 0;
    if (const GeneralCardState* card = general > 0 ? s.generalCard(general) : nullptr; card && !card->free())
        return t.refuse(name, "the general is on the march");
    BattleOutcome battle = fight(playerSide(s, stacks, general), rowSide(*mission, "tank", 0));
    if (tutorial) {
        battle.attackerWon = true;
        battle.attackerLostShare = 0;
        for (auto& l : battle.attackerLost) l = 0;
    }
    const bool won = battle.attackerWon;
    const double lossShare = battle.attackerLostShare;
    const int stars = !won ? 0 : lossShare <= 0.1 ? 3 : lossShare <= 0.3 ? 2 : 1;

    if (!tutorial) s.army.energy -= kEnergyPerBattle;
    json& record = recordOf(s.campaign, chapterId, type);
    if (won) campaignRecordWin(record, v[0], stars, type);
    t.send("S2C_CHAPTER_STATUS_CHANGED", record);
    t.send("S2C_ENERGY_CHANGE", {{"value", s.army.energy}});
    const std::int64_t lostTotal = campaignMoveLosses(t, stacks, battle);
    json finished{
        {"result", won ? 0 : 1},
        {"reward", campaignGrantReward(t, *mission, won)},
        {"star", stars},
        // Percentages, as the result page shows them: losses to one decimal.
        {"lostPercent",
         battle.attackerTanks > 0
             ? std::round(1000.0 * static_cast<double>(lostTotal) / static_cast<double>(battle.attackerTanks)) / 10
             : 0.0},
        {"critRate", 25},
        {"dodgeRate", 0},
        {"attackerTankCount", battle.attackerTanks},
        {"defenderTankCount", battle.defenderTanks}};
    // A player who asked to skip the playback (and every sweep round) gets the outcome without the report, so the
    // client goes straight to the result.
    if (v[1] != 1) finished["battleResult"] = std::move(battle.report);
    t.send("S2C_INSTANCE_BATTLE_FINISHED", finished);
}

void claimStarReward(const json& body, Turn& t) {
    const char* name = "C2S_CHAPTER_CLAIM_STAR_REWARD";
    const auto v = bodyValues(body);
    if (v.size() < 2 || v[1] < 1 || v[1] > 3) return t.refuse(name, "malformed request");
    const json* chapter = GameData::instance().row("ChapterConfig", "chapterId", v[0]);
    json* record = t.state.campaign.chapter(static_cast<int>(v[0]));
    if (!chapter || !record) return t.refuse(name, "no record of the chapter");
    const auto box = static_cast<std::size_t>(v[1] - 1);
    if (record->value(kClaimed[box], false)) return t.refuse(name, "the box is claimed already");
    if (num(*record, "starsAchieved") < num(*chapter, kNeeded[box])) return t.refuse(name, "not enough stars");
    (*record)[kClaimed[box]] = true;
    grantRewards(t, rewardsOfText(rowText(*chapter, kReward[box])));
    t.send("S2C_CHAPTER_STATUS_CHANGED", *record);
}

void buyEnterTime(const json& body, Turn& t) {
    const char* name = "C2S_CHAPTER_BUY_ENTER_TIME";
    PlayerState& s = t.state;
    const auto v = bodyValues(body);
    if (v.empty()) return t.refuse(name, "malformed request");
    const json* chapter = GameData::instance().row("ChapterConfig", "chapterId", v[0]);
    const int type = chapter ? static_cast<int>(num(*chapter, "type")) : 0;
    if (type != 2 && type != 3) return t.refuse(name, "not a venture chapter");
    const json* known = s.campaign.chapter(static_cast<int>(v[0]));
    if (!known || num(*known, "remainedTimes") > 0) return t.refuse(name, "entries are left");
    const int cap = kVipEntryPurchases[std::clamp(s.vip, 0, 12)];
    if (num(*known, "todayBoughtEnterTimes") >= cap) return t.refuse(name, "today's purchases are used up");
    if (s.gold() < kEntryPrice) return t.refuse(name, "not enough gold");
    spendGold(t, kEntryPrice);
    json& record = *s.campaign.chapter(static_cast<int>(v[0]));
    record["remainedTimes"] = kEntriesADay;
    record["todayBoughtEnterTimes"] = num(record, "todayBoughtEnterTimes") + 1;
    t.send("S2C_CHAPTER_STATUS_CHANGED", record);
}

}  // namespace

CampaignState CampaignState::fromEnterGame(const json& c) {
    CampaignState s;
    for (const json& r : recordList(c, "chapters", "chapters"))
        if (r.is_object()) s.chapters.push_back(r);
    return s;
}

void CampaignState::applyTo(json& c) const { c["chapters"] = {{"chapters", chapters}}; }

json* CampaignState::chapter(int id) {
    for (json& r : chapters)
        if (num(r, "id") == id) return &r;
    return nullptr;
}

void registerCampaign(AreaHandlers& table) {
    table.on("C2S_ENTER_INSTANCE", enterInstance);
    table.on("C2S_CHAPTER_CLAIM_STAR_REWARD", claimStarReward);
    table.on("C2S_CHAPTER_BUY_ENTER_TIME", buyEnterTime);
}

}  // namespace testserver
