// Tank factories, the refit factory and the item factory: orders spend resources (and source tanks or
// material), jobs of one queue run one after another, a cancel gives back what was taken, a gold speed-up
// ends the job at once, and the account's timer finishes what is due and grants its tanks or items. A job
// that ends early moves the jobs queued behind it forward.
#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <vector>

#include "testserver/GameState.h"
#include "testserver/areas/JobQueue.h"
#include "testserver/Rewards.h"

namespace testserver {
namespace {

using nlohmann::json;

// Both numbers are compared with BuildingState::id, the kind of building. The factory number in
// requests and jobs is a different thing: it names one built instance and is what s.building()
// looks up.
constexpr int kTankFactory = 8;
constexpr int kRefitFactory = 9;
// Goes out as speedupType for tank jobs, creation and refit alike; the item speed-up sends no such
// message.
constexpr int kSpeedupPlane = 2;
// Places of one production queue by VIP level 0 to 12.
constexpr std::array<int, 13> kQueue{1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7};

// The clamp keeps the index inside the table: a VIP level below 0 counts as 0 and one above 12 as
// 12, so the result lies between 1 and 7.
int queuePlaces(const PlayerState& s) { return kQueue[static_cast<std::size_t>(std::clamp(s.vip, 0, 12))]; }

// The values of an IntValuesProto or LongValuesProto body (64-bit numbers may come as text).
std::vector<std::int64_t> valuesProduction(const json& body) {
    // A body of the wrong shape gives an empty list rather than an error. Callers must check the
    // size before they read by position.
    std::vector<std::int64_t> out;
    if (!body.is_object() || !body.contains("values") || !body["values"].is_array()) return out;
    for (const json& v : body["values"]) {
        if (v.is_number_integer()) out.push_back(v.get<std::int64_t>());
        else if (v.is_string()) try {
                out.push_back(std::stoll(v.get<std::string>()));
            } catch (const std::exception&) {
                // One unreadable text empties the whole list, so the request is refused for
                // missing values instead of being read with the later values in the wrong places.
                return {};
            }
    }
    return out;
}

// The first row whose key column equals the id wins. With nullptr the start requests refuse, and
// finishItemJob grants nothing.
const json* productionRowOf(const char* table, const char* key, std::int64_t id) {
    for (const json& row : GameData::instance().rows(table))
        if (tableNumber(row, key) == id) return &row;
    return nullptr;
}

// The share of the time that is cut off: 20% for VIP 4 to 10, 40% for VIP 11 and 50% from VIP 12.
// Research has its own thresholds and applies them differently, so the two can't share this
// function.
double vipFactor(int vip) { return vip >= 12 ? 0.5 : vip >= 11 ? 0.4 : vip >= 4 ? 0.2 : 0; }

// The length of a whole job in milliseconds. The VIP cut is taken off first and the factory level
// then divides the rest. With reqTime 100, VIP 4, factory level 20 and 3 tanks: 100 * 0.8 / 2 = 40
// seconds a tank, so 120000 ms.
std::int64_t jobMs(const PlayerState& s, const json& row, int factoryLevel, int count, bool refit) {
    double t = static_cast<double>(tableNumber(row, "reqTime")) * (1 - vipFactor(s.vip)) / (1 + 0.05 * factoryLevel);
    // The floor of one second applies to one tank, before the count is multiplied in. A refit is
    // raised to it from any shorter time, while a creation is raised only from exactly 0 and
    // keeps, say, half a second.
    if (refit ? t < 1 : t == 0) t = 1;
    return static_cast<std::int64_t>(t * count * 1000);
}

// Drops the odd milliseconds first, then rounds up to whole minutes: 60999 ms is 60 seconds and
// costs 1 gold, 61000 ms costs 2. Less than one full second left costs nothing, and so does a job
// already due.
std::int64_t goldOfMs(std::int64_t ms) { return ms <= 0 ? 0 : (ms / 1000 + 59) / 60; }

// The one place where this area changes the tanks at base. A tank the player never had gets an
// entry first, the count can't fall below 0, and the client is sent the new total, not the
// difference.
void addTanks(Turn& t, int tankId, int delta) {
    auto& base = t.state.army.tanksAtBase;
    auto it = std::find_if(base.begin(), base.end(), [&](const auto& e) { return e.first == tankId; });
    if (it == base.end()) it = base.insert(base.end(), {tankId, 0});
    it->second = std::max<std::int64_t>(0, it->second + delta);
    t.send("S2C_BASE_TANK_COUNT_CHANGED", {{"id", tankId}, {"value", it->second}});
}

// Works like addTanks: delta may be negative, the count stops at 0 and the message carries the new
// total.
void addItems(Turn& t, int itemId, int delta) {
    const std::int64_t count = std::max<std::int64_t>(0, t.state.itemCount(itemId) + delta);
    t.state.setItemCount(itemId, count);
    t.send("S2C_ITEM_NUM_CHANGE", {{"id", itemId}, {"value", count}});
}

// The client reads these by position: tank and count, then factory and start, then the end in an
// entry without an id. The started, canceled and finished messages all use this body, so a change
// here reaches all three.
json tankJobBody(const TankJobState& j) {
    return {{"values",
             {{{"id", j.tankId}, {"value", j.count}},
              {{"id", j.factoryInstId}, {"value", j.startMs}},
              {{"value", j.endMs}}}}};
}

// Shorter than the tank body, since item jobs have no factory: recipe and count, then the start,
// then the end.
json itemJobBody(const ItemJobState& j) {
    return {{"values", {{{"id", j.itemMadeId}, {"value", j.count}}, {{"value", j.startMs}}, {{"value", j.endMs}}}}};
}

// A queue is one factory instance together with the kind of work. Two tank factories therefore run
// side by side, while jobs in the same one wait for each other.
bool sameQueue(const TankJobState& a, int factory, bool refit) {
    return a.factoryInstId == factory && a.refit == refit;
}

// The earliest moment a new job may start: now for an empty queue, otherwise the latest end in it.
// If it is 1000 and the last job ends at 5000, the new one starts at 5000.
std::int64_t queueEnd(const PlayerState& s, int factory, bool refit, std::int64_t now) {
    std::int64_t end = now;
    for (const TankJobState& j : s.tankJobs)
        if (sameQueue(j, factory, refit)) end = std::max(end, j.endMs);
    return end;
}

// Call this after the ended job has been removed, otherwise that job would still hold its place.
// Only jobs of the same factory and kind are collected, so other queues keep their times.
void closeTankQueue(Turn& t, int factory, bool refit) {
    // These pointers lead into the state's own list, so that closeQueue can write the new times
    // there. Nothing may add or remove tank jobs until it returns, as that would leave the
    // pointers dangling.
    std::vector<TankJobState*> queue;
    for (TankJobState& j : t.state.tankJobs)
        if (sameQueue(j, factory, refit)) queue.push_back(&j);
    closeQueue(std::move(queue), t.nowMs, [&t](const TankJobState& j, std::int64_t oldStart, std::int64_t oldEnd) {
        // The old times come as arguments because the job itself already holds the new ones. The
        // client gets both.
        t.send("S2C_TANK_CREATE_UPGRADE_TIME_CHANGED", {{"values",
                                                         {{{"id", j.tankId}, {"value", j.count}},
                                                          {{"id", j.factoryInstId}, {"value", oldStart}},
                                                          {{"value", oldEnd}},
                                                          {{"value", j.startMs}},
                                                          {{"value", j.endMs}}}}});
    });
}

// Item jobs have no factory, so every one of them belongs to a single queue for the account. The
// same rule on pointers holds as in closeTankQueue.
void closeItemQueue(Turn& t) {
    std::vector<ItemJobState*> queue;
    for (ItemJobState& j : t.state.itemJobs) queue.push_back(&j);
    closeQueue(std::move(queue), t.nowMs, [&t](const ItemJobState& j, std::int64_t oldStart, std::int64_t oldEnd) {
        t.send("S2C_BUFFITEM_CREATE_TIME_CHANGED", {{"values",
                                                     {{{"id", j.itemMadeId}, {"value", j.count}},
                                                      {{"value", oldStart}},
                                                      {{"value", oldEnd}},
                                                      {{"value", j.startMs}},
                                                      {{"value", j.endMs}}}}});
    });
}

// Gives 0 when no tank factory stands. Refits use it, because their level requirement is measured
// against the best tank factory and not against the refit factory.
int topTankFactoryLevel(const PlayerState& s) {
    int top = 0;
    for (const BuildingState& b : s.buildings)
        if (b.id == kTankFactory) top = std::max(top, b.level);
    return top;
}

// ---- tanks ----

void startTankJob(const json& body, Turn& t, bool refit) {
    const char* name = refit ? "C2S_TANK_START_UPGRADE" : "C2S_TANK_START_CREATE";
    PlayerState& s = t.state;
    const auto v = valuesProduction(body);
    // The order is tank, count, factory. A count below 1 must stop here, since a negative one
    // would turn the costs below into gains.
    if (v.size() < 3 || v[1] < 1) return t.refuse(name, "needs a tank, a count and a factory");
    const int tankId = static_cast<int>(v[0]), count = static_cast<int>(v[1]), factory = static_cast<int>(v[2]);
    const BuildingState* b = s.building(factory);
    if (!b || b->id != (refit ? kRefitFactory : kTankFactory) || b->level < 1)
        return t.refuse(name, "no such factory built");
    // A refit row is found by the tank that comes out; the tank that goes in is the row's
    // reqTankId, read further down.
    const json* row = productionRowOf(refit ? "TankUpgradeConfig" : "TankBuildConfig", "tankId", tankId);
    if (!row) return t.refuse(name, "no such tank row");
    const int needLevel = static_cast<int>(tableNumber(*row, "reqFactLevel"));
    // A creation is held to the level of the chosen factory itself, a refit to the player's
    // highest tank factory.
    if ((refit ? topTankFactoryLevel(s) : b->level) < needLevel) return t.refuse(name, "factory level too low");
    // Counts running and waiting jobs together, so a player with VIP level 0 has one job and
    // nothing behind it.
    const auto queued = std::count_if(s.tankJobs.begin(), s.tankJobs.end(),
                                      [&](const auto& j) { return sameQueue(j, factory, refit); });
    if (queued >= queuePlaces(s)) return t.refuse(name, "the queue is full");
    TankJobState j;
    j.tankId = tankId;
    j.count = count;
    j.factoryInstId = factory;
    j.refit = refit;
    // The amounts are kept on the job so that a cancel can give back exactly what was taken
    // without reading the table again.
    j.spentIron = tableNumber(*row, "reqIron") * count;
    j.spentOil = tableNumber(*row, "reqOil") * count;
    j.spentCopper = tableNumber(*row, "reqCopper") * count;
    j.spentSi = tableNumber(*row, "reqSi") * count;
    // All four resources, and for a refit the source tanks, are checked before anything is
    // subtracted. A refused request thus leaves the state as it was.
    if (s.iron < j.spentIron || s.oil < j.spentOil || s.copper < j.spentCopper || s.si < j.spentSi)
        return t.refuse(name, "not enough resources");
    if (refit) {
        j.sourceTankId = static_cast<int>(tableNumber(*row, "reqTankId"));
        if (s.tanks(j.sourceTankId) < count) return t.refuse(name, "not enough source tanks");
    }
    s.iron -= j.spentIron;
    s.oil -= j.spentOil;
    s.copper -= j.spentCopper;
    s.si -= j.spentSi;
    sendResources(t);
    // Source tanks leave the base at the start, not at the end, so they can't be put into a second
    // refit meanwhile.
    if (refit) addTanks(t, j.sourceTankId, -count);
    // Taken while the new job is still outside the list, so only the jobs ahead of it count.
    j.startMs = queueEnd(s, factory, refit, t.nowMs);
    // Here the level of the factory doing the work counts, for refits too, although their
    // requirement was checked against another building.
    j.endMs = j.startMs + jobMs(s, *row, b->level, count, refit);
    s.tankJobs.push_back(j);
    t.send(refit ? "S2C_TANK_UPGRADE_STARTED" : "S2C_TANK_CREATE_STARTED", tankJobBody(j));
}

// Jobs carry no number of their own, so the client names one by tank, count, factory and start
// time. The pointer is good only until the list of jobs changes.
TankJobState* findTankJob(PlayerState& s, const std::vector<std::int64_t>& v, bool refit) {
    if (v.size() < 4) return nullptr;
    for (TankJobState& j : s.tankJobs)
        if (j.refit == refit && j.tankId == v[0] && j.count == v[1] && j.factoryInstId == v[2] && j.startMs == v[3])
            return &j;
    return nullptr;
}

// Compares addresses, not contents, so exactly one job goes even if another looks the same.
// Afterwards the pointer no longer leads to that job, so callers copy the job first.
void removeTankJob(PlayerState& s, const TankJobState* job) {
    std::erase_if(s.tankJobs, [job](const auto& j) { return &j == job; });
}

void cancelTankJob(const json& body, Turn& t, bool refit) {
    const char* name = refit ? "C2S_TANK_CANCEL_UPGRADE" : "C2S_TANK_CANCEL_CREATE";
    PlayerState& s = t.state;
    TankJobState* j = findTankJob(s, valuesProduction(body), refit);
    if (!j) return t.refuse(name, "no such job");
    // The copy feeds the refund and the messages after the original has left the list.
    const TankJobState job = *j;
    removeTankJob(s, j);
    // The refund is complete, however far the job has got.
    s.iron += job.spentIron;
    s.oil += job.spentOil;
    s.copper += job.spentCopper;
    s.si += job.spentSi;
    sendResources(t);
    // A source tank of 0 means that none is recorded on the job, so there is nothing to return.
    if (refit && job.sourceTankId) addTanks(t, job.sourceTankId, job.count);
    t.send(refit ? "S2C_TANK_UPGRADE_CANCELED" : "S2C_TANK_CREATE_CANCELED", tankJobBody(job));
    // Comes last, because the jobs behind can only move up once this one is out of the list.
    closeTankQueue(t, job.factoryInstId, refit);
}

// Creation and refit end alike, by adding the new tank; a refit's source tanks were already taken
// at its start.
void finishTankJob(Turn& t, const TankJobState& job) {
    addTanks(t, job.tankId, job.count);
    t.send(job.refit ? "S2C_TANK_UPGRADE_FINISHED" : "S2C_TANK_CREATE_FINISHED", tankJobBody(job));
}

// The gold covers the whole time left, so the job ends now.
void speedupTankJob(const json& body, Turn& t, bool refit) {
    const char* name = refit ? "C2S_TANK_SPEEDUP_UPGRADE" : "C2S_TANK_SPEEDUP_CREATE";
    PlayerState& s = t.state;
    TankJobState* j = findTankJob(s, valuesProduction(body), refit);
    if (!j) return t.refuse(name, "no such job");
    // Counts up to the job's end, so a job still waiting also pays for its waiting time. With 90
    // seconds left the price is (90 + 59) / 60 = 2 gold.
    const std::int64_t price = goldOfMs(j->endMs - t.nowMs);
    if (s.gold() < price) return t.refuse(name, "not enough gold");
    spendGold(t, price);
    TankJobState job = *j;
    removeTankJob(s, j);
    // Set before the messages are built, so both of them report the job as ended now.
    job.endMs = t.nowMs;
    // The target is the start time, the same value by which shortenTankJob finds a tank job.
    t.send("S2C_SPEEDUP_SUCCEEDED", {{"speedupType", kSpeedupPlane}, {"target", job.startMs}, {"endTime", job.endMs}});
    finishTankJob(t, job);
    closeTankQueue(t, job.factoryInstId, refit);
}

// ---- items ----

// A recipe's material: "item:<id>:<count>".
std::optional<std::pair<int, int>> material(const json& recipe) {
    const auto it = recipe.find("reqItems");
    if (it == recipe.end() || !it->is_string()) return std::nullopt;
    const std::string text = it->get<std::string>();
    // For "item:9001:3" the colons are at 4 and 9, which gives the id 9001 and the count 3.
    // Without a first colon the second search starts at npos and finds nothing either.
    const auto a = text.find(':'), b = text.find(':', a == std::string::npos ? a : a + 1);
    if (a == std::string::npos || b == std::string::npos || text.substr(0, a) != "item") return std::nullopt;
    // std::stoi throws on text without a number and on one too large for an int; both count as a
    // recipe without material.
    try {
        return std::pair{std::stoi(text.substr(a + 1, b - a - 1)), std::stoi(text.substr(b + 1))};
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

void startItemJob(const json& body, Turn& t) {
    const char* name = "C2S_BUFFITEM_START_CREATE";
    PlayerState& s = t.state;
    const auto v = valuesProduction(body);
    if (v.size() < 2 || v[1] < 1) return t.refuse(name, "needs a recipe and a count");
    const json* recipe = productionRowOf("ItemMade", "id", v[0]);
    if (!recipe) return t.refuse(name, "no such recipe");
    const auto mat = material(*recipe);
    if (!mat) return t.refuse(name, "the recipe names no item material");
    // All item jobs share one queue, so the whole list is counted against the VIP places.
    if (static_cast<int>(s.itemJobs.size()) >= queuePlaces(s)) return t.refuse(name, "the queue is full");
    const int count = static_cast<int>(v[1]);
    ItemJobState j;
    j.itemMadeId = static_cast<int>(v[0]);
    j.count = count;
    j.materialId = mat->first;
    // Material and diamonds are both stored for the whole batch, as cancelItemJob returns them
    // from the job and not from the recipe.
    j.spentMaterial = std::int64_t{mat->second} * count;
    j.spentDiamond = tableNumber(*recipe, "reqDiamond") * count;
    if (s.diamond < j.spentDiamond) return t.refuse(name, "not enough diamonds");
    if (s.itemCount(j.materialId) < j.spentMaterial) return t.refuse(name, "not enough material");
    s.diamond -= j.spentDiamond;
    sendResources(t);
    addItems(t, j.materialId, -static_cast<int>(j.spentMaterial));
    j.startMs = t.nowMs;
    // Starts at the latest end in the list, or now if that is later or the list is empty.
    for (const ItemJobState& other : s.itemJobs) j.startMs = std::max(j.startMs, other.endMs);
    // Neither VIP level nor factory level shortens an item job: a reqTime of 60 and a count of 3
    // always give 180000 ms.
    j.endMs = j.startMs + tableNumber(*recipe, "reqTime") * count * 1000;
    s.itemJobs.push_back(j);
    t.send("S2C_BUFFITEM_CREATE_STARTED", itemJobBody(j));
}

// Recipe and start time are enough to name an item job. As with findTankJob, the pointer dies with
// the next change to the list.
ItemJobState* findItemJob(PlayerState& s, const std::vector<std::int64_t>& v) {
    if (v.size() < 2) return nullptr;
    for (ItemJobState& j : s.itemJobs)
        if (j.itemMadeId == v[0] && j.startMs == v[1]) return &j;
    return nullptr;
}

void removeItemJob(PlayerState& s, const ItemJobState* job) {
    std::erase_if(s.itemJobs, [job](const auto& j) { return &j == job; });
}

void cancelItemJob(const json& body, Turn& t) {
    PlayerState& s = t.state;
    ItemJobState* j = findItemJob(s, valuesProduction(body));
    if (!j) return t.refuse("C2S_BUFFITEM_CANCEL_CREATE", "no such job");
    // Copied before the removal for the same reason as in cancelTankJob: refund, message and queue
    // all follow it.
    const ItemJobState job = *j;
    removeItemJob(s, j);
    s.diamond += job.spentDiamond;
    sendResources(t);
    if (job.materialId) addItems(t, job.materialId, static_cast<int>(job.spentMaterial));
    t.send("S2C_BUFFITEM_CREATE_CANCELED", itemJobBody(job));
    closeItemQueue(t);
}

// The product is looked up only now, by the recipe's id, and each unit of the count yields one
// item. If the row is gone, nothing is granted but the client still hears that the job has ended.
void finishItemJob(Turn& t, const ItemJobState& job) {
    if (const json* recipe = productionRowOf("ItemMade", "id", job.itemMadeId))
        addItems(t, static_cast<int>(tableNumber(*recipe, "productItemId")), job.count);
    t.send("S2C_BUFFITEM_CREATE_FINISHED", itemJobBody(job));
}

// The price is the client's: one gold per started minute to the job's end, the waiting time included.
void speedupItemJob(const json& body, Turn& t) {
    const char* name = "C2S_BUFFITEM_SPEEDUP_CREATE";
    PlayerState& s = t.state;
    ItemJobState* j = findItemJob(s, valuesProduction(body));
    if (!j) return t.refuse(name, "no such job");
    // Each time is cut to whole seconds before subtracting, which can differ from goldOfMs. With
    // the end at 121500 ms and now at 60900 ms this gives 121 - 60 = 61 seconds and 2 gold; the
    // difference of 60600 ms would give 60 seconds and 1 gold.
    const std::int64_t seconds = j->endMs / 1000 - t.nowMs / 1000;
    const std::int64_t price = seconds <= 0 ? 0 : (seconds + 59) / 60;
    if (s.gold() < price) return t.refuse(name, "not enough gold");
    spendGold(t, price);
    const ItemJobState job = *j;
    removeItemJob(s, j);
    finishItemJob(t, job);
    closeItemQueue(t);
}

// ---- the timer ----

std::optional<std::int64_t> nextJobEnd(const PlayerState& s) {
    // Waiting jobs are looked at too, which does no harm, as they end after the ones ahead of
    // them. An empty result means that there is nothing to wait for.
    std::optional<std::int64_t> first;
    for (const TankJobState& j : s.tankJobs)
        if (!first || j.endMs < *first) first = j.endMs;
    for (const ItemJobState& j : s.itemJobs)
        if (!first || j.endMs < *first) first = j.endMs;
    return first;
}

// Due jobs are first moved out of the list and only then granted, so none can be granted twice.
// The queues need no closing here, because the next job was already planned to start where the
// finished one ended.
void finishDueJobs(Turn& t) {
    std::vector<TankJobState> tanks;
    std::erase_if(t.state.tankJobs, [&](const TankJobState& j) {
        // A job that ends exactly now is due, which fits a timer set to that very moment.
        if (j.endMs > t.nowMs) return false;
        tanks.push_back(j);
        return true;
    });
    for (const TankJobState& j : tanks) finishTankJob(t, j);
    std::vector<ItemJobState> items;
    std::erase_if(t.state.itemJobs, [&](const ItemJobState& j) {
        if (j.endMs > t.nowMs) return false;
        items.push_back(j);
        return true;
    });
    for (const ItemJobState& j : items) finishItemJob(t, j);
}

}  // namespace

// Takes ms off the job that starts at startMs and returns false, with nothing changed, if there is
// none.
bool shortenTankJob(Turn& t, std::int64_t startMs, std::int64_t ms) {
    PlayerState& s = t.state;
    const auto it = std::find_if(s.tankJobs.begin(), s.tankJobs.end(),
                                 [&](const TankJobState& j) { return j.startMs == startMs; });
    if (it == s.tankJobs.end()) return false;
    // The end can fall neither before now nor before the job's own start. With now at 100000 and a
    // job from 40000 to 160000, 30000 ms off gives 130000, while 90000 ms off gives 100000 and
    // finishes it. A waiting job can shrink to zero length but still waits its turn.
    it->endMs = std::max(std::max(t.nowMs, it->startMs), it->endMs - ms);
    // The copy outlives the removal below and is still needed for closing the queue.
    TankJobState job = *it;
    t.send("S2C_SPEEDUP_SUCCEEDED", {{"speedupType", kSpeedupPlane}, {"target", job.startMs}, {"endTime", job.endMs}});
    if (job.endMs <= t.nowMs) {
        removeTankJob(s, &*it);
        finishTankJob(t, job);
    }
    // Runs even if the job goes on, since an earlier end also lets the jobs behind it start
    // earlier.
    closeTankQueue(t, job.factoryInstId, job.refit);
    return true;
}

// Uses the same key as shortenTankJob, so it tells beforehand whether that call would find a job.
bool tankJobAt(const PlayerState& s, std::int64_t startMs) {
    return std::any_of(s.tankJobs.begin(), s.tankJobs.end(),
                       [&](const TankJobState& j) { return j.startMs == startMs; });
}

// Rebuilds the jobs from the enter-game record. What was spent and the source tank are not read
// from it, so those fields keep the defaults of their types.
ProductionState ProductionState::fromEnterGame(const json& c) {
    ProductionState s;
    for (const json& j : recordList(c, "buildingTanks", "buildingTanks")) {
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
    for (const json& j : recordList(c, "itemsInBuild", "itemsInBuild")) {
        ItemJobState i;
        i.itemMadeId = static_cast<int>(num(j, "itemMadeId"));
        i.count = static_cast<int>(num(j, "count"));
        i.startMs = num(j, "startTime");
        i.endMs = num(j, "endTime");
        s.itemJobs.push_back(i);
    }
    return s;
}

// Writes back the fields that fromEnterGame reads, under the same names, and replaces both lists
// whole. A field added to one side must be added to the other.
void ProductionState::applyTo(json& c) const {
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
}

// Creation and refit share their handlers and differ only in the last argument, so a change to one
// handler affects both requests.
void registerProduction(AreaHandlers& table) {
    table.on("C2S_TANK_START_CREATE", [](const json& b, Turn& t) { startTankJob(b, t, false); });
    table.on("C2S_TANK_CANCEL_CREATE", [](const json& b, Turn& t) { cancelTankJob(b, t, false); });
    table.on("C2S_TANK_SPEEDUP_CREATE", [](const json& b, Turn& t) { speedupTankJob(b, t, false); });
    table.on("C2S_TANK_START_UPGRADE", [](const json& b, Turn& t) { startTankJob(b, t, true); });
    table.on("C2S_TANK_CANCEL_UPGRADE", [](const json& b, Turn& t) { cancelTankJob(b, t, true); });
    table.on("C2S_TANK_SPEEDUP_UPGRADE", [](const json& b, Turn& t) { speedupTankJob(b, t, true); });
    table.on("C2S_BUFFITEM_START_CREATE", startItemJob);
    table.on("C2S_BUFFITEM_CANCEL_CREATE", cancelItemJob);
    table.on("C2S_BUFFITEM_SPEEDUP_CREATE", speedupItemJob);
    // The pair works together: the first names the next moment something ends, the second finishes
    // everything due by then.
    table.onTime(nextJobEnd, finishDueJobs);
}

}  // namespace testserver
