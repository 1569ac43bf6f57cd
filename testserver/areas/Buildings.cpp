// Buildings: upgrades (with resources, started or finished with gold, given up, sped up for free, with gold or
// by items), fields built and
// demolished, builder seats bought. Upgrades end on the account's timer with the finished message.
#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

#include "testserver/GameState.h"
#include "testserver/Rewards.h"

namespace testserver {
namespace {

using nlohmann::json;

// The building whose level limits the others. It is exempt from that limit itself, or it could not
// rise.
constexpr int kCommandCentre = 6;
constexpr int kSpeedupBuilding = 1;

// By VIP level 0 to 12: most builder seats, free speed-up minutes.
constexpr std::array<int, 13> kSeats{2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7, 7, 7};
// Both tables have 13 entries and must be read through vipIndex, which keeps levels outside 0 to
// 12 within them.
constexpr std::array<int, 13> kFreeMinutes{5, 10, 11, 12, 13, 14, 15, 17, 20, 25, 30, 40, 60};

int vipIndex(const PlayerState& s) { return std::clamp(s.vip, 0, 12); }
// At VIP 0 this is 5 * 60,000 = 300,000 milliseconds.
std::int64_t freeMs(const PlayerState& s) { return std::int64_t{kFreeMinutes[vipIndex(s)]} * 60'000; }

// Seconds of an upgrade after the build-time bonuses (technology and VIP).
double realSeconds(const PlayerState& s, const json& row) {
    const int vip = s.vip;
    // The bonuses are added and then divide the time; they are not taken off as percentages. With
    // buildingRefine 4 and VIP 3 the divisor is 1 + 0.2 + 0.4 = 1.6, so 3600 seconds become 2250.
    const double vipFactor = vip >= 9 ? 0.6 : vip >= 3 ? 0.4 : vip >= 1 ? 0.2 : 0;
    return static_cast<double>(tableNumber(row, "reqTime")) / (1 + 0.05 * s.buildingRefine + vipFactor);
}

// One gold for every started minute.
std::int64_t goldOfSeconds(double seconds) {
    // 60 seconds cost 1 gold and 61 cost 2. Zero or negative time is free, which speedupRequest
    // relies on when the free minutes cover the rest.
    return seconds <= 0 ? 0 : static_cast<std::int64_t>(std::ceil(seconds / 60));
}

// Empty for a missing value and also for one that is not an integer, such as a number sent as a
// string; the callers then refuse as for an unknown building.
std::optional<int> intValue(const json& body) {
    if (!body.is_object() || !body.contains("value") || !body["value"].is_number_integer()) return std::nullopt;
    return body["value"].get<int>();
}

void startUpgrade(Turn& t, BuildingState& b, const json& row) {
    // Does no checks and takes no payment; callers do both first. Setting the end time is what
    // makes the building count as upgrading and occupies a builder.
    b.startMs = t.nowMs;
    b.endMs = t.nowMs + static_cast<std::int64_t>(realSeconds(t.state, row) * 1000);
    t.send("S2C_BUILDING_UPGRADE_STARTED",
           {{"values", {{{"id", b.instId}, {"value", b.startMs}}, {{"value", b.endMs}}}}});
}

void finish(Turn& t, BuildingState& b) {
    // Clearing the times frees the builder, as busyWorkers counts running upgrades. The spent
    // amounts go too, so that a later cancel cannot pay back an upgrade that was completed.
    b.startMs = b.endMs = 0;
    b.spentIron = b.spentOil = b.spentCopper = 0;
    ++b.level;
    t.send("S2C_BUILDING_UPGRADE_FINISHED", {{"id", b.instId}, {"value", b.level}});
    // Quests and secretaries come after the level has risen, so the state they are handed already
    // holds the new level.
    countQuests(t, b.id);
    openSecretaries(t);
}

// The building a start request names and its upgrade row when it may start now; else the request is refused
// and both are null. It may start below the top level, when not upgrading, with a free builder and the
// command centre high enough.
std::pair<BuildingState*, const json*> startable(const char* name, const json& body, Turn& t) {
    PlayerState& s = t.state;
    BuildingState* b = intValue(body) ? s.building(*intValue(body)) : nullptr;
    // The row is chosen by the present level and describes the step to the next one; null means
    // there is no further step.
    const json* row = b ? GameData::instance().upgradeRow(b->id, b->level) : nullptr;
    const char* why = nullptr;
    // The first reason that applies is the one reported. The order also protects the later tests,
    // which use b and row and would fail on null.
    if (!b) why = "no such building";
    else if (!row) why = "at the top level";
    else if (b->upgrading()) why = "already upgrading";
    else if (s.busyWorkers() >= s.workerSeats) why = "no free builder";
    else if (b->id != kCommandCentre && s.commandCenterLevel() < tableNumber(*row, "reqCommandCenterLevel"))
        why = "command centre too low";
    if (!why) return {b, row};
    t.refuse(name, why);
    return {nullptr, nullptr};
}

void startUpgradeRequest(const json& body, Turn& t) {
    const char* name = "C2S_BUILDING_START_UPGRADE";
    PlayerState& s = t.state;
    const auto [b, row] = startable(name, body, t);
    if (!b) return;
    const std::int64_t iron = tableNumber(*row, "reqIron"), oil = tableNumber(*row, "reqOil"),
                       copper = tableNumber(*row, "reqCopper");
    // All three amounts are tested before one is taken, so a refusal costs nothing.
    if (s.iron < iron || s.oil < oil || s.copper < copper) return t.refuse(name, "not enough resources");
    s.iron -= iron;
    s.oil -= oil;
    s.copper -= copper;
    // Noted so that cancelRequest can give back exactly what was paid, whatever the table says for
    // the level.
    b->spentIron = iron;
    b->spentOil = oil;
    b->spentCopper = copper;
    sendResources(t);
    startUpgrade(t, *b, *row);
}

// Gold in place of the resources: the row's gold is spent and the upgrade runs on a builder as usual (the
// time is not bought, so nothing ends at once).
void goldStartRequest(const json& body, Turn& t) {
    const char* name = "C2S_BUILDING_START_UPGRADE_USING_GOLD";
    PlayerState& s = t.state;
    const auto [b, row] = startable(name, body, t);
    if (!b) return;
    const std::int64_t price = tableNumber(*row, "reqGold");
    if (s.gold() < price) return t.refuse(name, "not enough gold");
    spendGold(t, price);
    // The spent amounts are not set on this path, so cancelling an upgrade started with gold
    // returns no resources and no gold.
    startUpgrade(t, *b, *row);
}

void goldUpgradeRequest(const json& body, Turn& t) {
    const char* name = "C2S_UPGRADE_BUILDING_USE_GOLD";
    PlayerState& s = t.state;
    BuildingState* b = intValue(body) ? s.building(*intValue(body)) : nullptr;
    if (!b) return t.refuse(name, "no such building");
    const json* row = GameData::instance().upgradeRow(b->id, b->level);
    if (!row) return t.refuse(name, "at the top level");
    // No free builder is asked for, since the upgrade is finished within this request and never
    // occupies one.
    if (b->upgrading()) return t.refuse(name, "already upgrading");
    if (b->id != kCommandCentre && b->level >= s.commandCenterLevel())
        return t.refuse(name, "not below the command centre's level");
    // The free minutes come off the time before it is priced. At VIP 0 an upgrade of 930 seconds
    // leaves 630 to pay, which is 11 gold on top of the row's reqGold. The max keeps a short
    // upgrade from lowering the price.
    const double seconds = realSeconds(s, *row) - static_cast<double>(freeMs(s)) / 1000;
    const std::int64_t price = tableNumber(*row, "reqGold") + goldOfSeconds(std::max(0.0, seconds));
    if (s.gold() < price) return t.refuse(name, "not enough gold");
    spendGold(t, price);
    finish(t, *b);
}

void cancelRequest(const json& body, Turn& t) {
    const char* name = "C2S_BUILDING_CANCEL_UPGRADE";
    PlayerState& s = t.state;
    BuildingState* b = intValue(body) ? s.building(*intValue(body)) : nullptr;
    if (!b || !b->upgrading()) return t.refuse(name, "no running upgrade");
    s.iron += b->spentIron;
    s.oil += b->spentOil;
    s.copper += b->spentCopper;
    // Must be worked out before the amounts are cleared below. It spares the client a resource
    // message when nothing was given back.
    const bool refund = b->spentIron || b->spentOil || b->spentCopper;
    b->startMs = b->endMs = 0;
    b->spentIron = b->spentOil = b->spentCopper = 0;
    if (refund) sendResources(t);
    t.send("S2C_BUILDING_UPGRADE_CANCELED", {{"id", b->instId}});
}

// The speed-up the building screens and the speed-up dialog send: free within the VIP level's free minutes,
// else the minutes beyond them are paid in gold (one per started minute, as the dialog prices it). The
// upgrade then ends at once.
void speedupRequest(const json& body, Turn& t) {
    const char* name = "C2S_BUILDING_SPEEDUP_UPGRADE";
    PlayerState& s = t.state;
    BuildingState* b = intValue(body) ? s.building(*intValue(body)) : nullptr;
    if (!b || !b->upgrading()) return t.refuse(name, "no running upgrade");
    // Counts from now to the end, less the free time. With 12 minutes left at VIP 0 there are 7 to
    // pay, so 7 gold; with 4 left the result is negative and the price 0.
    const double paidSeconds = static_cast<double>(b->endMs - t.nowMs - freeMs(s)) / 1000;
    const std::int64_t price = goldOfSeconds(paidSeconds);
    if (s.gold() < price) return t.refuse(name, "not enough gold");
    spendGold(t, price);
    b->endMs = t.nowMs;
    // Sent before finish, which sets endMs to 0; afterwards the message would carry no end time.
    t.send("S2C_SPEEDUP_SUCCEEDED", {{"speedupType", kSpeedupBuilding}, {"target", b->instId}, {"endTime", b->endMs}});
    finish(t, *b);
}

// A new field or plot starts at level 0 and is built to level 1 at once, at no resource cost.
void addRequest(const json& body, Turn& t) {
    const char* name = "C2S_BUILDING_ADD";
    PlayerState& s = t.state;
    if (!body.is_object() || !body.contains("values") || body["values"].size() < 2)
        return t.refuse(name, "needs a type and a position");
    const int type = body["values"][0].get<int>(), position = body["values"][1].get<int>();
    if (type < 1 || type > 5) return t.refuse(name, "not a field type");
    // Asks for any field on that plot, not just one of the same type, because all five types share
    // the plots.
    if (s.buildingAt(type, position)) return t.refuse(name, "the plot is taken");
    const json* row = GameData::instance().upgradeRow(type, 0);
    if (!row) return t.refuse(name, "no build row");
    // A new field needs a builder like any other upgrade, and it is stored only after the last
    // check has passed.
    if (s.busyWorkers() >= s.workerSeats) return t.refuse(name, "no free builder");
    if (s.commandCenterLevel() < tableNumber(*row, "reqCommandCenterLevel"))
        return t.refuse(name, "command centre too low");
    BuildingState b;
    b.id = type;
    b.instId = s.newInstId();
    b.positionId = position;
    s.buildings.push_back(b);
    // The client learns the new instId here, so this has to go out before the upgrade message that
    // refers to it.
    t.send("S2C_BUILDING_ADDED", {{"values", {b.id, b.instId, 0, b.positionId}}});
    // Works on the stored element, not on the local b, which is only a copy by now. Adding to the
    // list may also have moved the other buildings, so older pointers into it no longer hold.
    startUpgrade(t, s.buildings.back(), *row);
}

void removeBuildingRequest(const json& body, Turn& t) {
    const char* name = "C2S_BUILDING_REMOVE";
    PlayerState& s = t.state;
    BuildingState* b = intValue(body) ? s.building(*intValue(body)) : nullptr;
    if (!b) return t.refuse(name, "no such building");
    if (b->id < 1 || b->id > 3) return t.refuse(name, "only iron, copper and oil fields are removed");
    // A running upgrade has to be cancelled first, which is also where its resources are paid
    // back.
    if (b->upgrading()) return t.refuse(name, "upgrading");
    // Copied out because b points into the list that the next line erases from; the message after
    // it needs the number.
    const int instId = b->instId;
    std::erase_if(s.buildings, [&](const auto& one) { return one.instId == instId; });
    t.send("S2C_BUILDING_REMOVED", {{"value", instId}});
}

void buyWorkerRequest(const json&, Turn& t) {
    const char* name = "C2S_BUY_BUILDING_WORKER_COUNT";
    PlayerState& s = t.state;
    // At VIP 0 the limit is 2 seats, so the third needs VIP 1.
    if (s.workerSeats >= kSeats[vipIndex(s)]) return t.refuse(name, "the VIP level allows no more seats");
    const int next = s.workerSeats + 1;
    // The price depends on the seat being bought: the third costs 1 gold, the fourth 50 and other
    // seats 500.
    const std::int64_t price = next == 3 ? 1 : next == 4 ? 50 : 500;
    if (s.gold() < price) return t.refuse(name, "not enough gold");
    spendGold(t, price);
    s.workerSeats = next;
    t.send("S2C_BUY_BUILDING_WORKER_COUNT", {{"value", s.workerSeats}});
}

// The earliest end of the running upgrades, or empty when none runs. It is registered together
// with finishDueUpgrades.
std::optional<std::int64_t> nextUpgradeEnd(const PlayerState& s) {
    std::optional<std::int64_t> first;
    for (const BuildingState& b : s.buildings)
        if (b.upgrading() && (!first || b.endMs < *first)) first = b.endMs;
    return first;
}

void finishDueUpgrades(Turn& t) {
    for (BuildingState& b : t.state.buildings)
        if (b.upgrading() && b.endMs <= t.nowMs) finish(t, b);
}

}  // namespace

bool shortenBuilding(Turn& t, std::int64_t instId, std::int64_t ms) {
    BuildingState* b = t.state.building(static_cast<int>(instId));
    if (!b || !b->upgrading()) return false;
    // The end never falls before now: taking 15 minutes off an upgrade with 10 left ends it at
    // nowMs, and it is finished below. False means that no upgrade was running and nothing
    // changed.
    b->endMs = std::max(t.nowMs, b->endMs - ms);
    t.send("S2C_SPEEDUP_SUCCEEDED", {{"speedupType", kSpeedupBuilding}, {"target", b->instId}, {"endTime", b->endMs}});
    if (b->endMs <= t.nowMs) finish(t, *b);
    return true;
}

bool buildingUpgrading(const PlayerState& s, std::int64_t instId) {
    for (const BuildingState& b : s.buildings)
        if (b.instId == instId) return b.upgrading();
    return false;
}

BuildingsState BuildingsState::fromEnterGame(const json& c) {
    BuildingsState s;
    s.workerSeats = static_cast<int>(num(c, "buildingWorkerCount"));
    for (const json& b : recordList(c, "buildings", "buildings")) {
        BuildingState one;
        one.id = static_cast<int>(num(b, "id"));
        one.instId = static_cast<int>(num(b, "instId"));
        one.level = static_cast<int>(num(b, "level"));
        one.positionId = static_cast<int>(num(b, "positionId"));
        one.startMs = num(b, "upgradeStartTime");
        one.endMs = num(b, "upgradeEndTime");
        s.buildings.push_back(one);
    }
    return s;
}

// Writes the same field names that fromEnterGame reads, so the two must be changed together.
void BuildingsState::applyTo(json& c) const {
    c["buildingWorkerCount"] = workerSeats;
    json list = json::array();
    for (const BuildingState& b : buildings)
        list.push_back({{"id", b.id},
                        {"instId", b.instId},
                        {"level", b.level},
                        {"positionId", b.positionId},
                        {"upgradeStartTime", b.startMs},
                        {"upgradeEndTime", b.endMs}});
    c["buildings"] = {{"buildings", std::move(list)}};
}

// The pointer goes into the buildings list and holds only until a building is added or removed.
BuildingState* BuildingsState::building(int instId) { return recordWith(buildings, &BuildingState::instId, instId); }

const BuildingState* BuildingsState::buildingAt(int type, int positionId) const {
    // Fields (types 1 to 5) share the outside plots; base buildings have positions of their own.
    const bool field = type >= 1 && type <= 5;
    for (const BuildingState& b : buildings)
        if (b.positionId == positionId && (b.id >= 1 && b.id <= 5) == field) return &b;
    return nullptr;
}

// Counted from the running upgrades and not stored, so no code has to hand a builder back when an
// upgrade ends or is cancelled.
int BuildingsState::busyWorkers() const {
    return static_cast<int>(
        std::count_if(buildings.begin(), buildings.end(), [](const auto& b) { return b.upgrading(); }));
}

// Gives the first building of the type in list order, which suits types that stand once; 0 when
// there is none.
int BuildingsState::buildingLevel(int type) const {
    for (const BuildingState& b : buildings)
        if (b.id == type) return b.level;
    return 0;
}

int BuildingsState::commandCenterLevel() const { return buildingLevel(kCommandCentre); }

int BuildingsState::newInstId() const {
    // One above the highest number in use: 3 and 7 give 8, an empty list gives 1. Once building 7
    // is removed, its number can be handed out again if it was the highest.
    int top = 0;
    for (const BuildingState& b : buildings) top = std::max(top, b.instId);
    return top + 1;
}

void registerBuildings(AreaHandlers& table) {
    table.on("C2S_BUILDING_START_UPGRADE", startUpgradeRequest);
    table.on("C2S_UPGRADE_BUILDING_USE_GOLD", goldUpgradeRequest);
    table.on("C2S_BUILDING_START_UPGRADE_USING_GOLD", goldStartRequest);
    table.on("C2S_BUILDING_CANCEL_UPGRADE", cancelRequest);
    table.on("C2S_BUILDING_SPEEDUP_UPGRADE", speedupRequest);
    table.on("C2S_BUILDING_ADD", addRequest);
    table.on("C2S_BUILDING_REMOVE", removeBuildingRequest);
    table.on("C2S_BUY_BUILDING_WORKER_COUNT", buyWorkerRequest);
    // Upgrades that run their full time are finished through this pair; the gold and speed-up
    // requests call finish themselves.
    table.onTime(nextUpgradeEnd, finishDueUpgrades);
}

}  // namespace testserver
