// Army and troops: marches to a tile that leave with tanks from the base and come back on the account's
// timer (their general busy until then), recalls, gold and item speed-ups, standing troops, repairs paid in
// gold or crystal (priced from the tank table), and the troops coming at the base.
#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>

#include "engine/core/Log.h"
#include "testserver/GameState.h"
#include "testserver/Rewards.h"

#ifndef KORVANE_TESTSERVER_SOURCE_DIR
// Fallback when the build sets no source directory. tankRows climbs one folder up from it, so with
// "." the tank table is looked for in ../res/config, relative to the directory the server was
// started in.
#define KORVANE_TESTSERVER_SOURCE_DIR "."
#endif

namespace testserver {
namespace {

using nlohmann::json;

// The status field of a moving troop. kRemoved is never stored in movingTroops here:
// finishDueMarches writes it into a copy, to tell the client that the troop is gone.
constexpr int kOnWay2Target = 1, kCollecting = 2, kOnWayBackBase = 3, kAllDead = 6, kHolding = 7, kCastleCollecting = 8,
              kRemoved = 1000;
// The order is a contract: finishDueMarches picks the name by mine type less one (type 1 is iron,
// type 5 diamond) and pairs the same index with its list of stores. sendStatus sends the amounts
// in this order too.
constexpr const char* kCarried[5] = {"iron", "copper", "oil", "si", "diamond"};
constexpr int kNormal = 1;
constexpr int kUsageFree = 0, kUsageNormalTroop = 1;
// Stands for "no benefit slot" in a send request; any other number hands the troop to
// castleLevySent.
constexpr int kBenefitSlotNull = 999;
// Troops of one kind on the march by VIP level 0 to 12.
constexpr std::array<int, 13> kTroopCaps{3, 3, 4, 4, 5, 5, 6, 6, 7, 7, 8, 8, 8};

// Reads the flat number list of a request. Integers may also come as strings: "12" gives 12 and
// "abc" gives 0. Entries of another kind, such as fractions or null, are dropped, which moves the
// later ones forward. A body without the list gives an empty one, which the callers' size checks
// refuse.
std::vector<std::int64_t> values(const json& body) {
    std::vector<std::int64_t> out;
    if (!body.is_object() || !body.contains("values") || !body["values"].is_array()) return out;
    for (const json& v : body["values"]) {
        if (v.is_number_integer()) out.push_back(v.get<std::int64_t>());
        else if (v.is_string()) out.push_back(std::strtoll(v.get<std::string>().c_str(), nullptr, 10));
    }
    return out;
}

// Empty when the body has no value at all, so that callers can tell a missing uniqid from uniqid
// 0.
std::optional<std::int64_t> longValue(const json& body) {
    if (!body.is_object() || !body.contains("value")) return std::nullopt;
    return num(body, "value");
}

// The client's tank table, read once: per tank id its row.
const std::map<int, json>& tankRows() {
    // The lambda runs on the first call and its result is kept for the life of the process. A
    // failed read is kept as well: the table then stays empty until a restart and tankField
    // answers 0 for any tank.
    static const std::map<int, json> rows = [] {
        std::map<int, json> m;
        const auto file = std::filesystem::path(KORVANE_TESTSERVER_SOURCE_DIR) / ".." / "res" / "config" /
                          "TankPropertyConfig.json";
        std::ifstream in(file);
        // Parsing with exceptions off turns broken text into a discarded value, which fails the
        // object check below just as a missing file does.
        json doc = in ? json::parse(in, nullptr, false) : json();
        if (!doc.is_object() || !doc.contains("TankPropertyConfig")) {
            engine::log().error("testserver: cannot read the tank table {}", file.string());
            return m;
        }
        for (const json& row : doc["TankPropertyConfig"]) m[static_cast<int>(num(row, "id"))] = row;
        return m;
    }();
    return rows;
}

// An unknown tank, a missing key and a value that is not a number all give 0. Such a tank adds no
// load to a march, and its repair falls to the least price in repairRequest.
double tankField(int id, const char* key) {
    const auto& rows = tankRows();
    const auto it = rows.find(id);
    if (it == rows.end() || !it->second.contains(key) || !it->second[key].is_number()) return 0;
    return it->second[key].get<double>();
}

// Sends the new total, not the change, so it must come after changeTankStack. A stack that was
// used up is sent as 0.
void sendBaseCount(Turn& t, int id) {
    t.send("S2C_BASE_TANK_COUNT_CHANGED", {{"id", id}, {"value", t.state.army.tanksAt(id)}});
}

struct Unit {
    int slot = 0, tank = 0;
    std::int64_t count = 0;
};

// n, then n triples from `at`; none when the list is cut short or a slot repeats.
std::optional<std::vector<Unit>> units(const std::vector<std::int64_t>& v, std::size_t at, std::size_t* next) {
    // Besides the units it reports through next the index just past them, where the caller's own
    // fields go on. With at = 2 and n = 2 the list needs at least 9 numbers, and next becomes 9.
    // On failure next is left as it was.
    if (v.size() <= at) return std::nullopt;
    const std::int64_t n = v[at];
    // The range of n is tested first, because a negative n cast to an unsigned size would make the
    // length test meaningless. Six is also the number of slots, 0 to 5.
    if (n < 0 || n > 6 || v.size() < at + 1 + 3 * static_cast<std::size_t>(n)) return std::nullopt;
    std::vector<Unit> out;
    for (std::int64_t k = 0; k < n; ++k) {
        const std::size_t i = at + 1 + 3 * static_cast<std::size_t>(k);
        Unit u{static_cast<int>(v[i]), static_cast<int>(v[i + 1]), v[i + 2]};
        // A count of zero or less is refused here, since taking away a negative count from the
        // base would add tanks to it.
        if (u.slot < 0 || u.slot > 5 || u.count <= 0) return std::nullopt;
        for (const Unit& o : out)
            if (o.slot == u.slot) return std::nullopt;
        out.push_back(u);
    }
    *next = at + 1 + 3 * static_cast<std::size_t>(n);
    return out;
}

bool fitsStock(const ArmyState& a, const std::vector<Unit>& list) {
    // Counts are summed per tank before the comparison, as one tank may stand in several slots.
    // With 8 in stock, two slots of 5 would each fit alone, but the sum of 10 does not.
    std::map<int, std::int64_t> wanted;
    for (const Unit& u : list) wanted[u.tank] += u.count;
    for (const auto& [tank, count] : wanted)
        if (a.tanksAt(tank) < count) return false;
    return true;
}

// Builds the shape that sendStatus and finishDueMarches read back: slotid beside a tankInfo with
// id and count.
json unitsJson(const std::vector<Unit>& list) {
    json out = json::array();
    for (const Unit& u : list) out.push_back({{"slotid", u.slot}, {"tankInfo", {{"id", u.tank}, {"count", u.count}}}});
    return out;
}

// Seconds of a march from the base: floor(180 + 8 d) shared out by the VIP speed bonus.
std::int64_t marchSeconds(const PlayerState& s, int x, int y) {
    // For a tile 30 and 40 away d is 50, so the base time is 180 + 400 = 580 seconds. VIP 2 to 7
    // divides it by 1.2, giving 483, and VIP 8 and up by 1.4, giving 414.
    const double dx = s.army.baseX - x, dy = s.army.baseY - y;
    const double base = std::floor(180 + 8 * std::sqrt(dx * dx + dy * dy));
    const double bonus = s.vip >= 8 ? 0.4 : s.vip >= 2 ? 0.2 : 0;
    return static_cast<std::int64_t>(std::floor(base / (1 + bonus)));
}

// Both type and level must match; null tells the callers that the tile has no mine they can price
// or gather from.
const json* mineRow(std::int64_t type, std::int64_t level) {
    for (const json& r : GameData::instance().rows("MapResourceConfig"))
        if (num(r, "typeId") == type && num(r, "level") == level) return &r;
    return nullptr;
}

// The pointer goes into movingTroops, so it holds only until a troop is added to or erased from
// that list.
json* troop(ArmyState& a, std::int64_t uniqid) {
    for (json& t : a.movingTroops)
        if (num(t, "uniqid") == uniqid) return &t;
    return nullptr;
}

// The whole record: uniqid, status, times, the five amounts carried, the load, the units, yield limit and
// the time of the last amount update.
void sendStatus(Turn& t, const json& tr) {
    // The message is one flat list, so the order of the pushes is its layout: ten numbers, the
    // count of units, three numbers per unit, then two more. Two units make 10 + 1 + 6 + 2 = 19
    // numbers.
    std::vector<std::int64_t> v;
    for (const char* k :
         {"uniqid", "status", "startTime", "endTime", "iron", "copper", "oil", "si", "diamond", "collectCapacity"})
        v.push_back(num(tr, k));
    const json list = tr.value("units", json::array());
    v.push_back(static_cast<std::int64_t>(list.size()));
    for (const json& u : list) {
        const json info = u.value("tankInfo", json::object());
        v.push_back(num(u, "slotid"));
        v.push_back(num(info, "id"));
        v.push_back(num(info, "count"));
    }
    v.push_back(num(tr, "yieldLimit"));
    v.push_back(num(tr, "lastResourceUpdateTime"));
    t.send("S2C_TROOP_STATUS_CHANGED", {{"values", v}});
}

// The troop turns home now, taking as long as it has been out (a march), or a march back (elsewhere).
void turnHome(Turn& t, json& tr) {
    // The old start and status are read before they are overwritten below, as the way back depends
    // on both. A troop recalled 90 seconds after leaving is home in 90 seconds, however far its
    // target was.
    const std::int64_t start = num(tr, "startTime");
    const std::int64_t back =
        num(tr, "status") == kOnWay2Target
            ? std::max<std::int64_t>(0, t.nowMs - start)
            : marchSeconds(t.state, static_cast<int>(num(tr, "targetx")), static_cast<int>(num(tr, "targety"))) * 1000;
    tr["status"] = kOnWayBackBase;
    tr["startTime"] = t.nowMs;
    tr["endTime"] = t.nowMs + back;
    sendStatus(t, tr);
}

void sendTroopRequest(const json& body, Turn& t) {
    const char* name = "C2S_MAP_SEND_TROOP_2_NODE";
    PlayerState& s = t.state;
    ArmyState& a = s.army;
    const auto v = values(body);
    std::size_t next = 0;
    // The request is x, y, the units from index 2, then the general, one more number and,
    // optionally, the benefit slot. The size test below makes sure that v[next] and v[next + 1]
    // exist.
    const auto list = units(v, 2, &next);
    if (!list || v.size() < next + 2) return t.refuse(name, "malformed troop");
    if (list->empty()) return t.refuse(name, "no tanks");
    const int x = static_cast<int>(v[0]), y = static_cast<int>(v[1]);
    if (x < 0 || x > 599 || y < 0 || y > 599) return t.refuse(name, "tile outside the map");
    // From here to the energy payment the code only checks, so a refused march leaves tanks,
    // energy and general as they were.
    if (!fitsStock(a, *list)) return t.refuse(name, "not enough tanks at base");
    // Troops of other types do not count against the cap, and a normal troop counts until its
    // record is erased, so also while it gathers or walks home.
    const auto normal = std::count_if(a.movingTroops.begin(), a.movingTroops.end(),
                                      [](const json& m) { return num(m, "type") == kNormal; });
    // The level is clamped to 0 to 12 to stay inside the table; a higher one gets the last entry,
    // 8 troops.
    if (normal >= kTroopCaps[static_cast<std::size_t>(std::clamp(s.vip, 0, 12))])
        return t.refuse(name, "troops at the VIP level's cap");
    if (a.energy <= 0) return t.refuse(name, "no energy");
    const std::int64_t general = v[next];
    // Zero or less means a march without a general. A positive number must name a card of this
    // account, and that card must be free.
    GeneralCardState* card = general > 0 ? s.generalCard(static_cast<int>(general)) : nullptr;
    if (general > 0 && !card) return t.refuse(name, "no such general card");
    if (card && !card->free()) return t.refuse(name, "the general is busy");
    const std::int64_t slot = v.size() > next + 2 ? v[next + 2] : kBenefitSlotNull;
    if (v[next + 1] == kBenefitSlotNull && v.size() > next + 2) return t.refuse(name, "malformed benefit slot");
    // A march costs the energy of the mine it goes to (its "MapResourceConfig" row), else one.
    const json* node = worldNode(s, x, y);
    const std::int64_t nodeType = node ? num(*node, "type") : 0, nodeLevel = node ? num(*node, "prop") : 0;
    // Node types 1 to 5 are the mines. For other nodes and for empty tiles mine stays null, and
    // the march costs one energy.
    const json* mine = nodeType >= 1 && nodeType <= 5 ? mineRow(nodeType, nodeLevel) : nullptr;
    // A mine row that asks for 0 energy still costs 1.
    const int energy = mine ? static_cast<int>(std::max<std::int64_t>(1, num(*mine, "reqEnergy"))) : 1;
    if (a.energy < energy) return t.refuse(name, "not enough energy");
    a.energy -= energy;
    t.send("S2C_ENERGY_CHANGE", {{"value", a.energy}});
    // Summed as a fraction and cut to a whole number once, when the record is built, so that
    // fractions of single stacks are not lost.
    double load = 0;
    for (const Unit& u : *list) {
        // The tanks leave the stock at departure, so a second request cannot send them again. The
        // units in the record are what finishDueMarches later puts back.
        changeTankStack(a.tanksAtBase, u.tank, -u.count);
        load += tankField(u.tank, "load") * static_cast<double>(u.count);
        sendBaseCount(t, u.tank);
    }
    // The post-increment gives this troop the current number and leaves the next one for its
    // successor. That uniqid ties together the record, the general's card and the client's later
    // requests.
    json tr{{"uniqid", a.nextUniqid++},
            {"type", kNormal},
            {"status", kOnWay2Target},
            {"startTime", t.nowMs},
            {"endTime", t.nowMs + marchSeconds(s, x, y) * 1000},
            {"targetx", x},
            {"targety", y},
            {"targetType", nodeType},
            {"targetLevel", nodeLevel},
            {"collectCapacity", static_cast<std::int64_t>(load)},
            {"units", unitsJson(*list)}};
    if (card) {
        // The troop's card as the client draws it: which general, at which level. The card is busy while it
        // marches, so that no other troop takes it.
        card->movingTroopUniqId = num(tr, "uniqid");
        card->usage = kUsageNormalTroop;
        // Has to be added before tr is copied into movingTroops below, or the stored record would
        // lack its general.
        tr["generalCard"] = {{"instId", general},
                             {"movingTroopUniqId", num(tr, "uniqid")},
                             {"staticId", card->staticId},
                             {"level", card->level}};
        t.send("S2C_GENERAL_CARD_STATE_CHANGED", card->toJson());
    }
    if (slot != kBenefitSlotNull)
        engine::log().info("testserver: troop {} marches into benefit slot {}", num(tr, "uniqid"), slot);
    a.movingTroops.push_back(tr);
    t.send("S2C_TROOP_SENT_OUT", tr);
    // Comes last, when the troop is already in movingTroops and announced to the client.
    if (slot != kBenefitSlotNull) castleLevySent(t, tr, slot);
}

void returnRequest(const json& body, Turn& t) {
    const char* name = "C2S_MAP_RETURN_TROOP_NOW";
    const auto uniqid = longValue(body);
    // The castle levy is asked first. When it takes the recall the request is finished, and the
    // ordinary search below is not made.
    if (uniqid && castleLevyRecall(t, *uniqid)) return;
    json* tr = uniqid ? troop(t.state.army, *uniqid) : nullptr;
    if (!tr) return t.refuse(name, "no such troop");
    // A second recall would otherwise take the branch for standing troops in turnHome and start a
    // full march home from the target again.
    if (num(*tr, "status") == kOnWayBackBase) return t.refuse(name, "already on its way home");
    turnHome(t, *tr);
}

void speedupRequest(const json& body, Turn& t) {
    const char* name = "C2S_MAP_SPEEDUP_TROOP_MOVE";
    const auto uniqid = longValue(body);
    json* tr = uniqid ? troop(t.state.army, *uniqid) : nullptr;
    if (!tr) return t.refuse(name, "no such troop");
    const auto status = num(*tr, "status");
    if (status != kOnWay2Target && status != kOnWayBackBase) return t.refuse(name, "not marching");
    if (num(*tr, "type") != kNormal) return t.refuse(name, "only normal troops are sped up with gold");
    // One gold per started minute of the whole march, as the dialog shows it.
    const std::int64_t march = num(*tr, "endTime") / 1000 - num(*tr, "startTime") / 1000;
    const std::int64_t price = march <= 0 ? 0 : (march + 59) / 60;
    if (t.state.gold() < price) return t.refuse(name, "not enough gold");
    spendGold(t, price);
    (*tr)["endTime"] = t.nowMs;
    sendStatus(t, *tr);
}

void setStaticTroopRequest(const json& body, Turn& t) {
    const char* name = "C2S_SET_STATIC_TROOP";
    ArmyState& a = t.state.army;
    const auto v = values(body);
    std::size_t next = 0;
    // The type comes first, so the units begin at index 1. After them come two numbers for the
    // general, which must be present even when no general is set.
    const auto list = units(v, 1, &next);
    if (v.empty() || !list || v.size() < next + 2) return t.refuse(name, "malformed troop");
    const int type = static_cast<int>(v[0]);
    if (type < 1 || type > 3) return t.refuse(name, "unknown standing troop type");
    // The stock is compared but not reduced: a standing troop is a plan, and its tanks stay at the
    // base. An empty unit list passes and is stored as a troop without tanks.
    if (!fitsStock(a, *list)) return t.refuse(name, "not enough tanks at base");
    json record{{"type", type}, {"units", unitsJson(*list)}};
    const std::int64_t general = v[next];
    if (general > 0) record["generalCard"] = {{"instId", general}, {"level", v[next + 1]}};
    // Removing the old record first keeps at most one standing troop per type.
    std::erase_if(a.staticTroops, [&](const json& r) { return num(r, "type") == type; });
    a.staticTroops.push_back(record);
    t.send("S2C_STATIC_TROOP_WAS_SET", record);
}

void baseDefenceRequest(const json&, Turn& t) {
    // Type 1 is the base's defence. When none was set the client still gets an answer, a troop
    // without units.
    for (const json& r : t.state.army.staticTroops)
        if (num(r, "type") == 1) return t.send("S2C_BASE_DEFENSE_TROOP", r);
    t.send("S2C_BASE_DEFENSE_TROOP", {{"type", 1}, {"units", json::array()}});
}

void repairRequest(const json& body, Turn& t) {
    const char* name = "C2S_REPAIR_TANK";
    PlayerState& s = t.state;
    ArmyState& a = s.army;
    const auto v = values(body);
    if (v.size() < 2) return t.refuse(name, "malformed request");
    const int id = static_cast<int>(v[0]);
    // The second number chooses the currency: 1 is gold, anything else crystal.
    const bool gold = v[1] == 1;
    // A copy, because changeTankStack erases the emptied stacks from tanksToRepair while the loop
    // at the end still needs their ids and counts. Id 0 takes all damaged tanks and may find none;
    // a named tank must be there.
    std::vector<std::pair<int, std::int64_t>> fixed;
    for (const auto& st : a.tanksToRepair)
        if (id == 0 || st.first == id) fixed.push_back(st);
    if (id != 0 && fixed.empty()) return t.refuse(name, "no such damaged tank");
    std::int64_t price = 0;
    for (const auto& [tank, count] : fixed) {
        // The least price applies per kind of tank, not per tank or per request. At 0.3 gold a
        // tank, two tanks come to 0.6 and cost 1. At 1.2 crystal, three come to 3.6 and cost 5,
        // while ten cost 12.
        const double each = tankField(tank, gold ? "repairMoney" : "repairDiamond") * static_cast<double>(count);
        price += gold ? (each < 1 ? 1 : static_cast<std::int64_t>(std::floor(each)))
                      : (each < 5 ? 5 : static_cast<std::int64_t>(std::floor(each)));
    }
    // The sum over all stacks has to be covered before anything is paid, so a repair is done whole
    // or not at all.
    if (gold ? s.gold() < price : s.diamond < price) return t.refuse(name, "cannot pay the repair");
    if (gold) {
        spendGold(t, price);
    } else {
        s.diamond -= price;
        sendResources(t);
    }
    for (const auto& [tank, count] : fixed) {
        changeTankStack(a.tanksAtBase, tank, count);
        changeTankStack(a.tanksToRepair, tank, -count);
        sendBaseCount(t, tank);
        // A repair of one tank reports that tank's damaged count as 0. A repair of all sends one
        // message with id 0 after the loop instead.
        if (id != 0) t.send("S2C_REPAIR_TANK_COUNT_CHANGED", {{"id", tank}, {"value", 0}});
    }
    if (id == 0) t.send("S2C_REPAIR_TANK_COUNT_CHANGED", {{"id", 0}, {"value", 0}});
}

void comingAttacksRequest(const json&, Turn& t) {
    t.send("S2C_COMING_ATTACK_TROOPS", {{"movingTroops", t.state.army.incoming}});
}

// What a gathering troop brings home: its load, within the mine's limit.
std::int64_t gatherTotal(const json& tr) {
    // A limit of zero or less means no limit. With a load of 5000 and a limit of 3000 the troop
    // brings 3000. startGathering must set yieldLimit before it calls this.
    const std::int64_t capacity = num(tr, "collectCapacity"), limit = num(tr, "yieldLimit");
    return limit > 0 ? std::min(capacity, limit) : capacity;
}

// A troop that reached a mine gathers at the mine's yield a minute (its "MapResourceConfig" row) until it
// carries its load or the mine's limit; false when no mine lies at its target.
bool startGathering(Turn& t, json& tr) {
    // The tile is looked up again on arrival, since it may have changed since the troop left; the
    // type and level found now replace those noted at departure.
    const json* node = worldNode(t.state, static_cast<int>(num(tr, "targetx")), static_cast<int>(num(tr, "targety")));
    const std::int64_t type = node ? num(*node, "type") : 0;
    const json* mine = type >= 1 && type <= 5 ? mineRow(type, num(*node, "prop")) : nullptr;
    // Returns before the record is touched, so the caller can still send the troop home. The yield
    // test also keeps the division below from dividing by zero.
    if (!mine || num(*mine, "yield") <= 0 || num(tr, "collectCapacity") <= 0) return false;
    // Gathering is counted from the planned arrival and not from nowMs, so a late timer costs the
    // troop no time.
    const std::int64_t arrived = num(tr, "endTime");
    tr["targetType"] = type;
    tr["targetLevel"] = num(*node, "prop");
    tr["yieldLimit"] = num(*mine, "yieLimit");
    const std::int64_t total = gatherTotal(tr);
    tr["status"] = kCollecting;
    tr["startTime"] = arrived;
    tr["lastResourceUpdateTime"] = arrived;
    // Adding yield - 1 rounds the time up, so the troop does not leave before its load is full.
    // For 100 units at 7 a minute, 6,000,000 / 7 becomes 857,143 milliseconds.
    tr["endTime"] = arrived + (total * 60'000 + num(*mine, "yield") - 1) / num(*mine, "yield");
    return true;
}

std::optional<std::int64_t> nextMarchEnd(const PlayerState& s) {
    // The earliest end among the troops that finishDueMarches can move on; empty when there is
    // none. The statuses tested here and the branches there must be kept in step, or a troop has
    // no due time or comes due with nothing to handle it.
    std::optional<std::int64_t> first;
    for (const json& tr : s.army.movingTroops) {
        const auto status = num(tr, "status");
        if (status != kOnWay2Target && status != kOnWayBackBase && status != kCollecting && status != kHolding &&
            status != kCastleCollecting)
            continue;
        const auto end = num(tr, "endTime");
        if (!first || end < *first) first = end;
    }
    return first;
}

// Marches that arrive fight what holds their target (areas/World.cpp), gather at a free mine or turn home;
// troops that stayed at a castle turn home when their stay ends; troops home again return their tanks.
void finishDueMarches(Turn& t) {
    ArmyState& a = t.state.army;
    // The first loop changes records in place and only notes who is home or dead, because erasing
    // there would break the loop. A troop takes one step per call: one whose gathering ended long
    // ago starts home now and is unloaded in a later call.
    std::vector<std::int64_t> home, dead;
    for (json& tr : a.movingTroops) {
        if (num(tr, "endTime") > t.nowMs) continue;
        if (num(tr, "status") == kOnWay2Target) {
            const std::int64_t length = std::max<std::int64_t>(0, num(tr, "endTime") - num(tr, "startTime"));
            // The length of the march out is kept because startGathering overwrites both times,
            // and the way home after gathering takes as long. A march that was sped up counts with
            // its shortened length.
            tr["marchMs"] = length;
            // The order decides: marchArrived has the first word, a free mine comes second, and a
            // troop neither of them takes goes home.
            if (!marchArrived(t, tr) && !startGathering(t, tr)) sendTroopHome(tr);
            sendStatus(t, tr);
            // The status is read again, as the arrival may have changed it. The client has been
            // told by then, so the record can be erased after the loop.
            if (num(tr, "status") == kAllDead) dead.push_back(num(tr, "uniqid"));
        } else if (num(tr, "status") == kHolding || num(tr, "status") == kCastleCollecting) {
            // Called while the record still has its castle status and its stay times, before
            // sendTroopHome changes it.
            if (num(tr, "status") == kCastleCollecting) castleStayOver(t, tr);
            sendTroopHome(tr);
            sendStatus(t, tr);
        } else if (num(tr, "status") == kCollecting) {
            // Full: home with what it carries, as long as the march out took.
            const auto kind = static_cast<std::size_t>(std::clamp<std::int64_t>(num(tr, "targetType"), 1, 5) - 1);
            tr[kCarried[kind]] = gatherTotal(tr);
            tr["lastResourceUpdateTime"] = num(tr, "endTime");
            tr["status"] = kOnWayBackBase;
            // The start must be set before the end, because both come from the old end time.
            // Swapped, the march home would begin at its own arrival.
            tr["startTime"] = num(tr, "endTime");
            tr["endTime"] = num(tr, "endTime") + num(tr, "marchMs");
            sendStatus(t, tr);
        } else if (num(tr, "status") == kOnWayBackBase) {
            home.push_back(num(tr, "uniqid"));
        }
    }
    std::erase_if(a.movingTroops,
                  [&](const json& m) { return std::count(dead.begin(), dead.end(), num(m, "uniqid")) > 0; });
    for (std::int64_t uniqid : home) {
        // Looked up afresh in each round, since the erase at the end of the round before shifts
        // the records in the list.
        json* tr = troop(a, uniqid);
        if (!tr) continue;
        if (tr->contains("units"))
            for (const json& u : (*tr)["units"]) {
                const int id = static_cast<int>(num(u.value("tankInfo", json::object()), "id"));
                changeTankStack(a.tanksAtBase, id, num(u.value("tankInfo", json::object()), "count"));
                sendBaseCount(t, id);
            }
        // What it carried goes into the stores.
        std::int64_t* stores[5] = {&t.state.iron, &t.state.copper, &t.state.oil, &t.state.si, &t.state.diamond};
        bool carried = false;
        for (int k = 0; k < 5; ++k)
            if (const auto n = num(*tr, kCarried[k]); n > 0) {
                *stores[k] += n;
                carried = true;
            }
        // The new totals of all five go out in one message, and only when the troop carried
        // something.
        if (carried)
            t.send("S2C_RESOURCE_CHANGED",
                   {{"values", {t.state.iron, t.state.copper, t.state.oil, t.state.si, t.state.diamond}}});
        // The last status goes out on a copy, while the record still exists to be copied.
        json gone = *tr;
        gone["status"] = kRemoved;
        sendStatus(t, gone);
        // Its general is free again.
        for (GeneralCardState& card : t.state.generalCards)
            if (card.movingTroopUniqId == uniqid) {
                card.movingTroopUniqId = 0;
                card.usage = kUsageFree;
                t.send("S2C_GENERAL_CARD_STATE_CHANGED", card.toJson());
            }
        // Has to be the last step of the round: tr points into this list and is no longer valid
        // after the erase.
        std::erase_if(a.movingTroops, [&](const json& m) { return num(m, "uniqid") == uniqid; });
    }
}

std::vector<std::pair<int, std::int64_t>> stacks(const json& c, const char* key) {
    std::vector<std::pair<int, std::int64_t>> out;
    for (const json& t : recordList(c, key, "tanks")) out.emplace_back(static_cast<int>(num(t, "id")), num(t, "count"));
    return out;
}

// Puts the list under "tanks", the same inner key that stacks names when it reads one.
json stacksJson(const std::vector<std::pair<int, std::int64_t>>& list) {
    json out = json::array();
    for (const auto& [id, count] : list) out.push_back({{"id", id}, {"count", count}});
    return {{"tanks", out}};
}

}  // namespace

ArmyState ArmyState::fromEnterGame(const json& c) {
    ArmyState a;
    a.cid = num(c, "cid");
    if (c.contains("name") && c["name"].is_string()) a.name = c["name"].get<std::string>();
    a.photo = static_cast<int>(num(c, "photo"));
    a.baseX = static_cast<int>(num(c, "basex"));
    a.baseY = static_cast<int>(num(c, "basey"));
    a.energy = static_cast<int>(num(c, "energy"));
    a.tanksAtBase = stacks(c, "tanksAtBase");
    a.tanksToRepair = stacks(c, "tanksToRepair");
    for (const json& t : recordList(c, "movingTroopsQueue", "movingTroops")) {
        json tr = t;
        // Stores these fields as num reads them, so that later code works with plain numbers; a
        // field the record lacks is not added.
        for (const char* k : {"uniqid", "startTime", "endTime", "lastResourceUpdateTime"})
            if (tr.contains(k)) tr[k] = num(t, k);
        // Keeps new numbers above the loaded ones. After troops 7 and 12 the next is at least 13;
        // a repeated number would make troop find the wrong record.
        a.nextUniqid = std::max(a.nextUniqid, num(t, "uniqid") + 1);
        a.movingTroops.push_back(std::move(tr));
    }
    for (const json& t : recordList(c, "staticTroopTemplate", "troops")) a.staticTroops.push_back(t);
    return a;
}

void ArmyState::applyTo(json& c) const {
    c["energy"] = energy;
    c["basex"] = baseX;  // a relocation holds across reconnects
    c["basey"] = baseY;
    c["tanksAtBase"] = stacksJson(tanksAtBase);
    c["tanksToRepair"] = stacksJson(tanksToRepair);
    // A copy, so that dropping marchMs below leaves the live record alone; finishDueMarches still
    // needs it for the way home.
    json troops = movingTroops;
    for (json& tr : troops) tr.erase("marchMs");  // the server's own note, no field of the record
    c["movingTroopsQueue"] = {{"movingTroops", troops}};
    c["staticTroopTemplate"] = {{"troops", staticTroops}};
}

std::int64_t ArmyState::tanksAt(int tankId) const {
    for (const auto& [id, count] : tanksAtBase)
        if (id == tankId) return count;
    return 0;
}

// Keeps the rule that no stack holds zero or less. From 10, a change of -10 removes the stack, and
// so does -12 without leaving a debt. A negative change to an absent tank does nothing, so callers
// check the stock beforehand.
void changeTankStack(std::vector<std::pair<int, std::int64_t>>& stacks, int tankId, std::int64_t change) {
    const auto it = std::find_if(stacks.begin(), stacks.end(), [&](const auto& st) { return st.first == tankId; });
    if (it != stacks.end()) it->second += change;
    else if (change > 0) stacks.emplace_back(tankId, change);
    std::erase_if(stacks, [](const auto& st) { return st.second <= 0; });
}

// True only for a normal troop on its way out or home. A gathering or holding troop and an unknown
// uniqid give false.
bool troopMarching(const PlayerState& s, std::int64_t uniqid) {
    for (const json& tr : s.army.movingTroops)
        if (num(tr, "uniqid") == uniqid) {
            const auto status = num(tr, "status");
            return num(tr, "type") == kNormal && (status == kOnWay2Target || status == kOnWayBackBase);
        }
    return false;
}

bool shortenMarch(Turn& t, std::int64_t uniqid, double share) {
    json* tr = troop(t.state.army, uniqid);
    if (!tr || !troopMarching(t.state, uniqid) || share <= 0) return false;
    const std::int64_t length = std::max<std::int64_t>(0, num(*tr, "endTime") - num(*tr, "startTime"));
    // The share is of the whole march, not of the time left. For a march of 600 seconds a share of
    // 0.25 cuts 150; with 100 seconds left the troop is due now, as the end never falls before
    // nowMs. Shares above 1 count as 1.
    const auto cut = static_cast<std::int64_t>(std::llround(std::min(share, 1.0) * static_cast<double>(length)));
    (*tr)["endTime"] = std::max(t.nowMs, num(*tr, "endTime") - cut);
    t.send("S2C_SPEEDUP_SUCCEEDED", {{"speedupType", 4}, {"target", uniqid}, {"endTime", num(*tr, "endTime")}});
    sendStatus(t, *tr);
    return true;
}

void registerArmy(AreaHandlers& table) {
    table.on("C2S_MAP_SEND_TROOP_2_NODE", sendTroopRequest);
    table.on("C2S_MAP_RETURN_TROOP_NOW", returnRequest);
    table.on("C2S_MAP_SPEEDUP_TROOP_MOVE", speedupRequest);
    table.on("C2S_SET_STATIC_TROOP", setStaticTroopRequest);
    table.on("C2S_GET_BASE_DEFENSE_TROOP", baseDefenceRequest);
    table.on("C2S_REPAIR_TANK", repairRequest);
    table.on("C2S_GET_COMING_ATTACK_TROOPS", comingAttacksRequest);
    // The two belong together: the first names the moment the next troop is due, the second
    // handles all that are due by then.
    table.onTime(nextMarchEnd, finishDueMarches);
}

}  // namespace testserver
