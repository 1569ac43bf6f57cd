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
        for (const json& t : c["technologies"]["techs"]) {
            if (number(t, "id") == kBuildingRefine) s.buildingRefine = static_cast<int>(number(t, "level"));
            TechState tech;
            tech.id = static_cast<int>(number(t, "id"));
            tech.level = static_cast<int>(number(t, "level"));
            tech.startMs = number(t, "upgradeStartTime");
            tech.endMs = number(t, "upgradeEndTime");
            s.techs.push_back(tech);
        }
    s.rankLv = static_cast<int>(number(c, "rankLv"));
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
    if (c.contains("secretaries") && c["secretaries"].contains("secretary"))
        for (const json& one : c["secretaries"]["secretary"]) {
            SecretaryState sec;
            sec.id = static_cast<int>(number(one, "id"));
            sec.level = static_cast<int>(number(one, "level"));
            if (one.contains("generals"))
                for (const json& g : one["generals"])
                    sec.generals[static_cast<int>(number(g, "id"))] = static_cast<int>(number(g, "value"));
            s.secretaries.push_back(sec);
        }
    if (c.contains("generalCards") && c["generalCards"].contains("generalCards"))
        for (const json& card : c["generalCards"]["generalCards"])
            s.generalCards.push_back(static_cast<int>(number(card, "instId")));
    if (c.contains("items") && c["items"].contains("items"))
        for (const json& item : c["items"]["items"])
            s.items[static_cast<int>(number(item, "id"))] += number(item, "num");
    if (c.contains("subguideStats") && c["subguideStats"].contains("values"))
        for (const json& v : c["subguideStats"]["values"])
            if (v.is_number_integer()) s.finishedSubguides.push_back(v.get<int>());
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
    json secs = json::array();
    for (const SecretaryState& sec : secretaries) {
        json generals = json::array();
        for (const auto& [slot, card] : sec.generals) generals.push_back({{"id", slot}, {"value", card}});
        secs.push_back({{"id", sec.id}, {"level", sec.level}, {"generals", std::move(generals)}});
    }
    c["secretaries"] = {{"secretary", std::move(secs)}};
    json bag = json::array();
    for (const auto& [id, num] : items)
        if (num > 0) bag.push_back({{"id", id}, {"num", num}});
    c["items"] = {{"items", std::move(bag)}};
    json techList = json::array();
    for (const TechState& t : techs)
        techList.push_back({{"id", t.id}, {"level", t.level}, {"upgradeStartTime", t.startMs},
                            {"upgradeEndTime", t.endMs}});
    c["technologies"] = {{"techs", std::move(techList)}};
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

const GameData& GameData::instance() {
    static const GameData data = [] {
        GameData d;
        // One of the client's sample tables by name: its rows, or none with a log line.
        auto rows = [](const char* table) {
            const auto file = std::filesystem::path(KORVANE_TESTSERVER_SOURCE_DIR) / ".." / "res" / "config" /
                              (std::string(table) + ".json");
            std::ifstream in(file);
            json doc = in ? json::parse(in, nullptr, false) : json();
            if (!doc.is_object() || !doc.contains(table) || !doc[table].is_array()) {
                engine::log().error("testserver: cannot read the table {}", file.string());
                return json::array();
            }
            return doc[table];
        };
        for (const json& row : rows("BuildingUpgradeConfig"))
            d.upgrades_[{static_cast<int>(number(row, "id")), static_cast<int>(number(row, "currentLevel"))}] = row;
        for (const json& row : rows("secretaryConfig")) d.secretaries_[static_cast<int>(number(row, "id"))] = row;
        for (const json& row : rows("secretaryUpgrade"))
            d.secretaryUpgrades_[{static_cast<int>(number(row, "secretaryType")),
                                  static_cast<int>(number(row, "level"))}] = row;
        for (const json& row : rows("TechUpgradeConfig")) {
            const std::pair<int, int> key{static_cast<int>(number(row, "TypeId")),
                                          static_cast<int>(number(row, "level"))};
            d.techUpgrades_.emplace(key, row);  // the first row of a key wins
        }
        return d;
    }();
    return data;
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
    const auto it = secretaryUpgrades_.find({static_cast<int>(number(*config, "secretaryType")), level});
    return it == secretaryUpgrades_.end() ? nullptr : &it->second;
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
        registerSecretaries(t);
        registerResearch(t);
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
