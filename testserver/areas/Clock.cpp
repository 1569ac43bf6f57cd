// The world's clock: every tick the five stores grow by the yields the warehouse shows (the command centre's
// and the fields' "yield" per hour, raised by the yield buffs, the refine technologies, the held super castle,
// the commander's skills and the secretaries with their generals), each up to its capacity (the fields',
// storages' and command centre's "cap", raised by the protection bonuses); energy and prosperity come back one
// point at a time up to their caps, at the scenario's rates. Each change goes out as the client's model follows
// it (S2C_RESOURCE_CHANGED, S2C_ENERGY_CHANGE, S2C_PLAYER_PROSPERITY_CHANGED), at every tick and when the
// client comes back to the foreground.
#include <algorithm>
#include <atomic>
#include <cmath>

#include "testserver/GameState.h"

namespace testserver {
namespace {

using nlohmann::json;

// Building ids as they stand in BuildingResourceConfig and in the player's building list; the ids
// 1 to 5 are the fields themselves, numbered like the resource they yield.
constexpr int kCommandCentre = 6, kStorage = 11;
constexpr int kStorageRefine = 15, kLegionStorageTech = 6;
constexpr int kCastleProtected = 3;  // the super castle's status after its war: its winner's yields are doubled

// By resource 1 to 5 (iron, copper, oil, silicon, diamond): the refine technology and the secretary.
constexpr int kRefineTech[5] = {1, 7, 4, 10, 14};
// Indexed by resource - 1, so copper (2) belongs to secretary 3 and oil (3) to secretary 2.
constexpr int kSecretary[5] = {1, 3, 2, 4, 5};

// Read once by seedClock for each state it seeds; changing it later does not touch clocks that
// already exist.
std::atomic<bool> newClocksHeld{false};

// A linear scan of the table; the result is null when no row has this type and level.
const json* resourceRow(int type, int level) {
    for (const json& row : GameData::instance().rows("BuildingResourceConfig"))
        if (tableNumber(row, "id") == type && tableNumber(row, "level") == level) return &row;
    return nullptr;
}

// A missing row counts as 0, so a building without table data adds nothing to a yield or a
// capacity.
double rowOf(int type, int level, const char* key) {
    const json* row = resourceRow(type, level);
    return row ? realNum(*row, key) : 0;
}

int techLevel(const PlayerState& s, int id) {
    for (const TechState& t : s.techs)
        if (t.id == id) return t.level;
    return 0;
}

// Each level of the legion's technology gives 0.01, so level 3 returns 0.03. Without a legion, or
// when its detail lacks the technology, the bonus is 0.
double legionTech(const PlayerState& s, int techId) {
    if (!s.legion.full.is_object()) return 0;
    // Both branches give a temporary, a copy of the detail or a null value, which the reference
    // keeps alive until the function returns.
    const json& detail = s.legion.full.contains("detail") ? s.legion.full["detail"] : json();
    if (!detail.is_object() || !detail.contains("techs") || !detail["techs"].is_array()) return 0;
    for (const json& t : detail["techs"])
        if (num(t, "techId") == techId) return 0.01 * static_cast<double>(num(t, "level"));
    return 0;
}

bool superCastleWon(const PlayerState& s) {
    const std::int64_t guild = s.legion.full.is_object() ? num(s.legion.full, "guildId") : 0;
    // Without this test a player with no legion (id 0) would match a castle whose last winner is
    // also 0.
    if (guild <= 0) return false;
    const auto it = s.castleWar.castles.find(37);
    return it != s.castleWar.castles.end() && num(it->second, "status") == kCastleProtected &&
           num(it->second, "lastWinnerGuildId") == guild;
}

// The rate is the secretary's own "property" at its level plus the "resourceAddition" of each
// general assigned to it. The slots hold card instances, so each is looked up among the player's
// cards first to find the staticId that GeneralConfig knows.
double secretaryRate(const PlayerState& s, int resource) {
    const int id = kSecretary[resource - 1];
    for (const SecretaryState& sec : s.secretaries) {
        if (sec.id != id) continue;
        double rate = 0;
        if (const json* row = GameData::instance().secretaryUpgradeRow(id, sec.level)) rate = realNum(*row, "property");
        for (const auto& [slot, card] : sec.generals)
            for (const GeneralCardState& c : s.generalCards)
                if (c.instId == card)
                    if (const json* g = GameData::instance().row("GeneralConfig", "id", c.staticId))
                        rate += realNum(*g, "resourceAddition");
        return rate;
    }
    return 0;
}

// The bonuses add up before they multiply the capacity: refine level 4 and legion level 3 give 1 +
// 0.2 + 0.03 = 1.23.
double protection(const PlayerState& s) {
    return 1 + 0.05 * techLevel(s, kStorageRefine) + legionTech(s, kLegionStorageTech);
}

// The resource must be 1 to 5; nothing checks it here. The order of the pointers has to match the
// resource numbers.
std::int64_t* store(PlayerState& s, int resource) {
    std::int64_t* stores[] = {&s.iron, &s.copper, &s.oil, &s.si, &s.diamond};
    return stores[resource - 1];
}

void growEnergy(Turn& t) {
    ClockState& c = t.state.clock;
    ArmyState& a = t.state.army;
    // An interval of 0 or less switches the recovery off and also keeps the division below from
    // dividing by zero.
    if (c.energyEveryMs <= 0) return;
    if (c.energyAtMs == 0 || a.energy >= c.energyMax) {
        c.energyAtMs = t.nowMs;  // a full bar starts counting when it is used
        return;
    }
    const std::int64_t points = (t.nowMs - c.energyAtMs) / c.energyEveryMs;
    if (points <= 0) return;
    // Only the time that was turned into points is consumed. With one point a minute and 150 s
    // passed, 2 points are given and the stamp moves 120 s, leaving 30 s towards the next point.
    c.energyAtMs += points * c.energyEveryMs;
    a.energy = static_cast<int>(std::min<std::int64_t>(c.energyMax, a.energy + points));
    t.send("S2C_ENERGY_CHANGE", {{"value", a.energy}});
}

// Works as growEnergy does, but the cap is the commander's own totalProsperity, and the message
// carries both the current value and the cap.
void growProsperity(Turn& t) {
    ClockState& c = t.state.clock;
    CommanderState& m = t.state.commander;
    if (c.prosperityEveryMs <= 0) return;
    if (c.prosperityAtMs == 0 || m.curProsperity >= m.totalProsperity) {
        c.prosperityAtMs = t.nowMs;
        return;
    }
    const std::int64_t points = (t.nowMs - c.prosperityAtMs) / c.prosperityEveryMs;
    if (points <= 0) return;
    c.prosperityAtMs += points * c.prosperityEveryMs;
    m.curProsperity = static_cast<int>(std::min<std::int64_t>(m.totalProsperity, m.curProsperity + points));
    t.send("S2C_PLAYER_PROSPERITY_CHANGED", {{"values", {m.curProsperity, m.totalProsperity}}});
}

void tick(Turn& t) {
    growStores(t);
    growEnergy(t);
    growProsperity(t);
}

// The next tick is counted from grownAtMs, which growStores moves forward. A held clock, one not
// yet started by enteredGame, or one without an interval asks for no tick.
std::optional<std::int64_t> nextTick(const PlayerState& s) {
    if (s.clock.held || s.clock.grownAtMs == 0 || s.clock.tickMs <= 0) return std::nullopt;
    return s.clock.grownAtMs + s.clock.tickMs;
}

void enteredGame(Turn& t) {
    ClockState& c = t.state.clock;
    // The first entry only starts the three stamps. Growing from a stamp of 0 would count all the
    // time since the epoch.
    if (c.grownAtMs == 0) {
        c.grownAtMs = t.nowMs;
        c.energyAtMs = t.nowMs;
        c.prosperityAtMs = t.nowMs;
        return;
    }
    // Back after a while: what grew meanwhile comes at once.
    if (!c.held) tick(t);
}

void foreground(const json&, Turn& t) {
    if (!t.state.clock.held) tick(t);
    t.send("S2C_ENTER_FOREGROUND", {{"values", json::array()}});
}

}  // namespace

// Takes only the buffs' end times from the record; the stamps and intervals keep their defaults
// until seedClock, readJson or enteredGame set them.
ClockState ClockState::fromEnterGame(const json& c) {
    ClockState s;
    for (const json& b : recordList(c, "buffEffects", "buffs"))
        s.buffEnds[static_cast<int>(num(b, "buffId"))] = num(b, "buffEndTime");
    return s;
}

void ClockState::applyTo(json& c) const {
    json buffs = json::array();
    for (const auto& [id, end] : buffEnds) buffs.push_back({{"buffId", id}, {"buffEndTime", std::to_string(end)}});
    c["buffEffects"] = {{"buffs", buffs}};
}

// The carry is saved along with the stamps, so parts of a unit survive a reload. The buffs are not
// in here; applyTo writes those.
json ClockState::toJson() const {
    return {{"held", held},
            {"tickMs", tickMs},
            {"energyEveryMs", energyEveryMs},
            {"energyMax", energyMax},
            {"grownAtMs", grownAtMs},
            {"energyAtMs", energyAtMs},
            {"prosperityEveryMs", prosperityEveryMs},
            {"prosperityAtMs", prosperityAtMs},
            {"carry", {carry[0], carry[1], carry[2], carry[3], carry[4]}}};
}

// A key that is missing from the save leaves the field as it was. The carry is taken only as a
// list of exactly five, with 0 for an entry that is not a number.
void ClockState::readJson(const json& saved) {
    if (!saved.is_object()) return;
    held = saved.value("held", held);
    tickMs = saved.value("tickMs", tickMs);
    energyEveryMs = saved.value("energyEveryMs", energyEveryMs);
    energyMax = saved.value("energyMax", energyMax);
    grownAtMs = saved.value("grownAtMs", grownAtMs);
    energyAtMs = saved.value("energyAtMs", energyAtMs);
    prosperityEveryMs = saved.value("prosperityEveryMs", prosperityEveryMs);
    prosperityAtMs = saved.value("prosperityAtMs", prosperityAtMs);
    if (saved.contains("carry") && saved["carry"].is_array() && saved["carry"].size() == 5)
        for (std::size_t i = 0; i < 5; ++i)
            carry[i] = saved["carry"][i].is_number() ? saved["carry"][i].get<double>() : 0;
}

void holdNewClocks(bool held) { newClocksHeld = held; }

void seedClock(PlayerState& state, const json& clock, std::int64_t) {
    ClockState& c = state.clock;
    c.held = newClocksHeld.load();
    if (!clock.is_object()) return;
    // The scenario can hold a clock, but it cannot release one that holdNewClocks has held.
    c.held = c.held || clock.value("held", false);
    // A missing or non-positive tickMs keeps the default, and the result is at least one second:
    // 250 becomes 1000.
    c.tickMs = std::max<std::int64_t>(1000, num(clock, "tickMs") > 0 ? num(clock, "tickMs") : c.tickMs);
    if (clock.contains("energyEveryMs")) c.energyEveryMs = num(clock, "energyEveryMs");
    if (clock.contains("energyMax")) c.energyMax = static_cast<int>(num(clock, "energyMax"));
    if (clock.contains("prosperityEveryMs"))
        c.prosperityEveryMs = std::max<std::int64_t>(0, num(clock, "prosperityEveryMs"));
}

// Bonuses are summed into one rate and not multiplied with each other. A base of 1000 with a buff
// (0.5), refine level 4 (0.2) and skill level 10 (0.1) gives 1000 * 1.8 = 1800 an hour. The castle
// therefore adds one more base, whatever the other bonuses are.
double yieldPerHour(const PlayerState& s, int resource, std::int64_t nowMs) {
    if (resource < 1 || resource > 5) return 0;
    double base = rowOf(kCommandCentre, s.commandCenterLevel(), "yield");
    for (const BuildingState& b : s.buildings)
        if (b.id == resource) base += rowOf(resource, b.level, "yield");
    double rate = 1;
    if (const auto it = s.clock.buffEnds.find(resource); it != s.clock.buffEnds.end() && nowMs < it->second)
        rate += 0.5;
    rate += 0.05 * techLevel(s, kRefineTech[resource - 1]);
    if (superCastleWon(s)) rate += 1;
    // The skills with ids 13 to 17 belong to the resources 1 to 5, at 1% a level.
    if (const auto it = s.commander.skills.find(resource + 12); it != s.commander.skills.end() && it->second > 0)
        rate += 0.01 * it->second;
    rate += secretaryRate(s, resource);
    return base * rate;
}

// Sums the matching field, the storages and the command centre; each building in the list counts
// at its own level, so two storages add twice.
double storeCapacity(const PlayerState& s, int resource) {
    double cap = 0;
    for (const BuildingState& b : s.buildings)
        if (b.id == resource || b.id == kStorage || b.id == kCommandCentre) cap += rowOf(b.id, b.level, "cap");
    return cap * protection(s);
}

// Grows the stores for the time since grownAtMs, using the yield as it is at nowMs for the whole
// span. A change of yield made before this call therefore also counts for the time already passed.
// A second call at the same time does nothing.
void growStores(Turn& t) {
    PlayerState& s = t.state;
    ClockState& c = s.clock;
    if (c.grownAtMs == 0 || t.nowMs <= c.grownAtMs) return;
    const double hours = static_cast<double>(t.nowMs - c.grownAtMs) / 3'600'000.0;
    bool changed = false;
    for (int r = 1; r <= 5; ++r) {
        std::int64_t& amount = *store(s, r);
        const double cap = std::floor(storeCapacity(s, r));
        double& carry = c.carry[r - 1];
        // An amount already above the capacity is left as it is, not cut down.
        if (static_cast<double>(amount) >= cap) {
            carry = 0;  // a full store grows nothing, nor keeps a part of a unit
            continue;
        }
        // At 1800 an hour and a tick of one second, grown is 0.5: the first tick only fills the
        // carry, the second reaches 1.0 and adds a unit. Dropping the carry would leave such a
        // store at a standstill.
        const double grown = yieldPerHour(s, r, t.nowMs) * hours + carry;
        const double whole = std::floor(grown);
        carry = grown - whole;
        const auto next = static_cast<std::int64_t>(std::min(cap, static_cast<double>(amount) + whole));
        if (next != amount) changed = true;
        if (next >= static_cast<std::int64_t>(cap)) carry = 0;
        amount = next;
    }
    // Moved only after the loop, and in full, because the carries already hold what the span left
    // over.
    c.grownAtMs = t.nowMs;
    if (changed) t.send("S2C_RESOURCE_CHANGED", {{"values", {s.iron, s.copper, s.oil, s.si, s.diamond, 0}}});
}

void registerClock(AreaHandlers& table) {
    table.onEnterGame(enteredGame);
    table.onTime(nextTick, tick);
    table.on("C2S_CLIENT_ENTER_FOREGROUND", foreground);
}

}  // namespace testserver
