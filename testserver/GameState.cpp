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

// Protobuf's JSON form writes 64-bit numbers as text.
std::int64_t number(const json& record, const char* key) {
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

constexpr int kCommandCenter = 6;
constexpr int kBuildingRefine = 13;

}  // namespace

PlayerState PlayerState::fromEnterGame(const json& c) {
    PlayerState s;
    s.iron = number(c, "ironres");
    s.copper = number(c, "copperres");
    s.oil = number(c, "oilres");
    s.si = number(c, "sires");
    s.diamond = number(c, "diamondres");
    s.gold1 = number(c, "gold1");
    s.gold2 = number(c, "gold2");
    s.workerSeats = static_cast<int>(number(c, "buildingWorkerCount"));
    if (c.contains("vip") && c["vip"].is_object()) s.vip = static_cast<int>(number(c["vip"], "level"));
    if (c.contains("technologies") && c["technologies"].contains("techs"))
        for (const json& t : c["technologies"]["techs"])
            if (number(t, "id") == kBuildingRefine) s.buildingRefine = static_cast<int>(number(t, "level"));
    if (c.contains("buildings") && c["buildings"].contains("buildings"))
        for (const json& b : c["buildings"]["buildings"]) {
            BuildingState one;
            one.id = static_cast<int>(number(b, "id"));
            one.instId = static_cast<int>(number(b, "instId"));
            one.level = static_cast<int>(number(b, "level"));
            one.positionId = static_cast<int>(number(b, "positionId"));
            one.startMs = number(b, "upgradeStartTime");
            one.endMs = number(b, "upgradeEndTime");
            s.buildings.push_back(one);
        }
    if (c.contains("subguideStats") && c["subguideStats"].contains("values"))
        for (const json& v : c["subguideStats"]["values"])
            if (v.is_number_integer()) s.finishedSubguides.push_back(v.get<int>());
    s.maxEquipCount = static_cast<int>(number(c, "maxEquipCount"));
    if (c.contains("equips") && c["equips"].contains("equips"))
        for (const json& e : c["equips"]["equips"])
            s.equips.push_back({static_cast<int>(number(e, "id")), static_cast<int>(number(e, "instId")),
                                static_cast<int>(number(e, "level")), static_cast<int>(number(e, "star")),
                                static_cast<int>(number(e, "experience")), static_cast<int>(number(e, "starExp")),
                                static_cast<int>(number(e, "ownerPositionId"))});
    if (c.contains("items") && c["items"].contains("items"))
        for (const json& i : c["items"]["items"])
            s.items.emplace_back(static_cast<int>(number(i, "id")), number(i, "num"));
    if (c.contains("quests") && c["quests"].contains("quests")) s.quests = c["quests"]["quests"];
    if (c.contains("storyQuests") && c["storyQuests"].is_object()) {
        if (c["storyQuests"].contains("quests")) s.storyQuests = c["storyQuests"]["quests"];
        if (c["storyQuests"].contains("storyChapterStatus"))
            s.storyChapterStatus = c["storyQuests"]["storyChapterStatus"];
    }
    s.dailyPoints = static_cast<int>(number(c, "todayDailyQuestActiveValue"));
    s.dailyBoxes = static_cast<int>(number(c, "todayClaimedDailyQuestBox"));
    s.level = std::max(1, static_cast<int>(number(c, "lv")));
    s.exp = number(c, "exp");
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
    json bag = json::array();
    for (const auto& [id, num] : items) bag.push_back({{"id", id}, {"num", num}});
    c["items"] = {{"items", std::move(bag)}};
    c["quests"] = {{"quests", quests}};
    c["storyQuests"] = {{"quests", storyQuests}};
    if (!storyChapterStatus.is_null()) c["storyQuests"]["storyChapterStatus"] = storyChapterStatus;
    c["todayDailyQuestActiveValue"] = dailyPoints;
    c["todayClaimedDailyQuestBox"] = dailyBoxes;
    c["exp"] = exp;
}

EquipState* PlayerState::equip(int instId) {
    const auto it = std::find_if(equips.begin(), equips.end(), [&](const auto& e) { return e.instId == instId; });
    return it == equips.end() ? nullptr : &*it;
}

std::int64_t PlayerState::itemCount(int itemId) const {
    for (const auto& [id, num] : items)
        if (id == itemId) return num;
    return 0;
}

void PlayerState::setItemCount(int itemId, std::int64_t count) {
    const auto it = std::find_if(items.begin(), items.end(), [&](const auto& i) { return i.first == itemId; });
    if (count <= 0) {
        if (it != items.end()) items.erase(it);
    } else if (it != items.end()) {
        it->second = count;
    } else {
        items.emplace_back(itemId, count);
    }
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

const GameData& GameData::instance() {
    static const GameData data = [] {
        GameData d;
        const auto file = std::filesystem::path(KORVANE_TESTSERVER_SOURCE_DIR) / ".." / "res" / "config" /
                          "BuildingUpgradeConfig.json";
        std::ifstream in(file);
        json doc = in ? json::parse(in, nullptr, false) : json();
        if (!doc.is_object() || !doc.contains("BuildingUpgradeConfig")) {
            engine::log().error("testserver: cannot read the upgrade table {}", file.string());
            return d;
        }
        for (const json& row : doc["BuildingUpgradeConfig"])
            d.upgrades_[{static_cast<int>(number(row, "id")), static_cast<int>(number(row, "currentLevel"))}] = row;
        return d;
    }();
    return data;
}

const json* GameData::upgradeRow(int type, int level) const {
    const auto it = upgrades_.find({type, level});
    return it == upgrades_.end() ? nullptr : &it->second;
}

void Turn::refuse(const std::string& request, const std::string& why) {
    engine::log().info("testserver: {} refused: {}", request, why);
}

const AreaHandlers& AreaHandlers::all() {
    static const AreaHandlers table = [] {
        AreaHandlers t;
        registerBuildings(t);
        registerGuides(t);
        registerEquipment(t);
        registerTasks(t);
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

}  // namespace testserver
