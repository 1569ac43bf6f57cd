/*
 * Converts enter-game records to and from a player's state, loads the client's sample tables, and
 * keeps the registry through which the areas' code is reached. Both conversions walk one list of
 * parts, and a compile-time check decides whether a part is read, written or both. The registry
 * and the table data are built on first use and handed out as const references; further tables
 * join a cache under a lock. A timer turn asks the registered areas for their due times, runs
 * those that are due and then settles. The JSON readers at the end turn absent or malformed fields
 * into zero, empty or a fallback.
 */
#include "testserver/GameState.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "engine/core/Log.h"
#include "proto/MessageIds.h"

#ifndef KORVANE_TESTSERVER_SOURCE_DIR
// With this fallback readTable's path starts at the working directory: ./../res/configEN.
#define KORVANE_TESTSERVER_SOURCE_DIR "."
#endif

namespace testserver {
namespace {

using nlohmann::json;

// A part without a fitting fromEnterGame makes this false instead of failing the build, which lets
// the conversion below skip it.
template <class Part>
constexpr bool kReadsRecord = requires(const json& c) {
    Part::fromEnterGame(c);
};
template <class Part>
constexpr bool kWritesRecord = requires(const Part& p, json& c) {
    p.applyTo(c);
};

// Stops the build when a listed part has neither function; without this both conversions would
// pass over it silently.
template <class Part>
constexpr void checkRecordPart() {
    static_assert(kReadsRecord<Part> || kWritesRecord<Part>, "a record part reads or writes the record");
}

}  // namespace

PlayerState PlayerState::fromEnterGame(const json& c) {
    PlayerState s;
    eachRecordPart(s, [&c]<class Part>(Part& part) {
        checkRecordPart<Part>();
        // For a base such as CoreState the lambda gets a CoreState&, so the assignment replaces
        // that base's fields and leaves the rest of `s` alone. A part that cannot read the record,
        // such as LegionState, keeps its defaults.
        if constexpr (kReadsRecord<Part>) part = Part::fromEnterGame(c);
    });
    return s;
}

void PlayerState::applyTo(json& c) const {
    // The parts share one record in list order, so a part's applyTo sees what the earlier ones
    // wrote.
    eachRecordPart(*this, [&c]<class Part>(const Part& part) {
        checkRecordPart<Part>();
        if constexpr (kWritesRecord<Part>) part.applyTo(c);
    });
}

int PlayerState::tanks(int tankId) const { return static_cast<int>(army.tanksAt(tankId)); }

namespace {
// One of the client's sample tables (res/configEN/<name>.json): its row array, empty (with a log line) when
// the file is missing or holds no such table. The names the server writes into mail and reports (forts,
// castles, places) are those of the English tables, the client's default language.
// The file of a table, for the tables that share a file or whose file is named otherwise.
std::string tableFile(const std::string& name) {
    // Only the file differs, not the key inside it: "levelConfigs" is read from
    // humanLevelsConfig.json, where readTable still looks for an array named "levelConfigs".
    if (name == "consecutiveRewards" || name == "cumulativeRewards") return "contSignTemplates";
    if (name == "levelConfigs") return "humanLevelsConfig";
    if (name == "ranksConfigs") return "humanRanksConfig";
    return name;
}

json readTable(const std::string& name) {
    const auto file = std::filesystem::path(KORVANE_TESTSERVER_SOURCE_DIR) / ".." / "res" / "configEN" /
                      (tableFile(name) + ".json");
    std::ifstream in(file);
    // With exceptions off, bad JSON parses to a discarded value, and a missing file gives null.
    // Neither is an object, so the check below covers both.
    json doc = in ? json::parse(in, nullptr, false) : json();
    if (!doc.is_object() || !doc.contains(name) || !doc[name].is_array()) {
        engine::log().error("testserver: cannot read the table {}", file.string());
        return json::array();
    }
    // doc[name] is a reference, so without the move the whole table would be copied.
    return std::move(doc[name]);
}
}  // namespace

const GameData& GameData::instance() {
    static const GameData data;
    return data;
}

GameData::GameData() {
    // Assigning through [] lets the last row of a key win, here and in the two secretary tables,
    // unlike the emplace for research rows below.
    for (const json& row : readTable("BuildingUpgradeConfig"))
        upgrades_[{static_cast<int>(num(row, "id")), static_cast<int>(num(row, "currentLevel"))}] = row;
    for (const json& row : readTable("secretaryConfig")) secretaries_[static_cast<int>(num(row, "id"))] = row;
    for (const json& row : readTable("secretaryUpgrade"))
        secretaryUpgrades_[{static_cast<int>(num(row, "secretaryType")), static_cast<int>(num(row, "level"))}] = row;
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

// Goes from the id to the secretary's type and then to that type's row, so secretaries of one type
// share their upgrade rows.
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
    // Held during the file read too, so two callers cannot load the same table twice.
    const std::lock_guard<std::mutex> lock(tablesMutex_);
    auto it = tables_.find(table);
    // A table that fails to load is stored as an empty array, so its error is logged once and the
    // file is not tried again.
    if (it == tables_.end()) it = tables_.emplace(table, readTable(table)).first;
    return it->second;
}

// Scans from the first row on each call. A row without the key reads as 0, so an id of 0 matches
// it.
const json* GameData::row(const std::string& table, const char* key, std::int64_t id) const {
    for (const json& r : rows(table))
        if (num(r, key) == id) return &r;
    return nullptr;
}

// Leaves `out` and the state alone and does not end the handler, which has to return by itself.
void Turn::refuse(const std::string& request, const std::string& why) {
    engine::log().info("testserver: {} refused: {}", request, why);
    refusals.push_back(request + ": " + why);
}

const AreaHandlers& AreaHandlers::all() {
    // The order of these calls is the order in which timers, seeds, enter-game hooks and settle
    // hooks run. A register function must not call all(), since the static is still being
    // initialised.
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
        registerClock(t);
        registerPower(t);
        registerNeighbours(t);
        return t;
    }();
    return table;
}

void AreaHandlers::on(const std::string& request, Handler handler) {
    const auto* id = korvane::proto::findMessageId(request);
    // Throws at registration, because a handler under a misspelt name would otherwise sit in the
    // table without a word.
    if (!id || id->direction != korvane::proto::Direction::Request)
        throw std::logic_error("testserver: no request named " + request);
    if (!handlers_.emplace(request, std::move(handler)).second)
        throw std::logic_error("testserver: a second handler for " + request);
}

// Stores the question, not a time: `next` is asked again on each pass, so a cancelled or shortened
// job needs no change here.
void AreaHandlers::onTime(NextDue next, RunDue run) { timers_.emplace_back(std::move(next), std::move(run)); }

void AreaHandlers::onEnterGame(RunDue run) { enterGame_.push_back(std::move(run)); }

void AreaHandlers::enteredGame(Turn& turn) const {
    for (const RunDue& run : enterGame_) run(turn);
}

void AreaHandlers::onSeed(Seed seed) { seeds_.push_back(std::move(seed)); }

// Seeds run in registration order on the same state and record, so a later one sees what earlier
// ones changed.
void AreaHandlers::seeded(PlayerState& state, json& enterGameChar) const {
    for (const Seed& seed : seeds_) seed(state, enterGameChar);
}

void AreaHandlers::onSettle(RunDue settle) { settles_.push_back(std::move(settle)); }

void AreaHandlers::settle(Turn& turn) const {
    for (const RunDue& s : settles_) s(turn);
}

const AreaHandlers::Handler* AreaHandlers::find(const std::string& request) const {
    const auto it = handlers_.find(request);
    return it == handlers_.end() ? nullptr : &it->second;
}

std::optional<std::int64_t> AreaHandlers::nextDue(const PlayerState& state) const {
    std::optional<std::int64_t> first;
    // Timers with nothing running are skipped: with ends of 5000, none and 3000 the result is
    // 3000.
    for (const auto& [next, run] : timers_)
        if (const auto due = next(state); due && (!first || *due < *first)) first = due;
    return first;
}

void AreaHandlers::runDue(Turn& turn) const {
    // Due times are asked during the loop, so a job changed by an earlier run counts for the
    // timers after it. A timer runs at most once per call, and a job ending exactly at nowMs is
    // due.
    for (const auto& [next, run] : timers_)
        if (const auto due = next(turn.state); due && *due <= turn.nowMs) run(turn);
    // Runs even when no timer was due.
    settle(turn);
}

double realNum(const json& row, const char* key) {
    if (!row.is_object()) return 0;
    const auto it = row.find(key);
    if (it == row.end()) return 0;
    if (it->is_number()) return it->get<double>();
    if (it->is_string()) {
        try {
            // stod takes a leading number, so "1.5x" gives 1.5; text without one throws and ends
            // at the 0 below.
            return std::stod(it->get<std::string>());
        } catch (const std::exception&) {}
    }
    return 0;
}

std::int64_t num(const json& record, const char* key) {
    if (!record.is_object()) return 0;
    const auto it = record.find(key);
    if (it == record.end()) return 0;
    // Fractions are cut toward zero: 2.9 gives 2, and stoll below reads "12.7" as 12.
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

std::string rowText(const json& row, const char* key) {
    if (!row.is_object()) return {};
    const auto it = row.find(key);
    return it != row.end() && it->is_string() ? it->get<std::string>() : std::string();
}

const json& recordList(const json& record, const char* block, const char* field) {
    // A shared empty array lets every path return a reference. A list that is found lies inside
    // `record`, which must outlive the result.
    static const json none = json::array();
    if (!record.is_object()) return none;
    const auto outer = record.find(block);
    if (outer == record.end() || !outer->is_object()) return none;
    const auto list = outer->find(field);
    return list != outer->end() && list->is_array() ? *list : none;
}

std::int64_t tableNumber(const json& row, const char* key, std::int64_t fallback) {
    const auto it = row.find(key);
    return it != row.end() && it->is_number() ? it->get<std::int64_t>() : fallback;
}

std::optional<std::int64_t> bodyValue(const json& body) {
    if (!body.is_object() || !body.contains("value")) return std::nullopt;
    return num(body, "value");
}

std::vector<std::int64_t> bodyValues(const json& body) {
    std::vector<std::int64_t> out;
    if (!body.is_object() || !body.contains("values") || !body["values"].is_array()) return out;
    // Wrapping the element in an object applies num's rules to it. An unreadable element becomes 0
    // instead of being dropped, so positions hold.
    for (const json& v : body["values"]) out.push_back(num(json{{"v", v}}, "v"));
    return out;
}

int serverDay(std::int64_t nowMs) {
    // Shifts to UTC+8 before dividing: 57600000 ms (16:00 UTC) gives 86400 s and day 1, one
    // millisecond less gives 86399 s and day 0.
    const std::int64_t s = nowMs / 1000 + 28800;
    // Integer division cuts toward zero, so negative seconds are moved down first: -1 gives day
    // -1, not 0.
    return static_cast<int>(s >= 0 ? s / 86400 : (s - 86399) / 86400);
}

}  // namespace testserver
