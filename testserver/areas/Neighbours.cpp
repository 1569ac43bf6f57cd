// The other side: the scenario's neighbours (the other players of its mailbox with a base on the map) march on
// the player's base from time to time. A march shows in the incoming list and raises the base's alarm
// (S2C_ATTACK_IS_COMING); when it arrives the base's defence troop, or else the largest stacks at the base,
// fights it with the battle engine. The player's losses wait for repair; a beaten base loses a share of its
// unprotected stores (within the attacker's load) and some prosperity, and one whose prosperity falls to zero
// is moved to a free tile elsewhere. Each side gets its report: the
// defender's in the player's box, the attacker's in the neighbour's.
#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "testserver/Battle.h"
#include "testserver/GameState.h"

namespace testserver {
namespace {

using nlohmann::json;

// The first two are mail types for the attacker's and the defender's report; both lie in box 2 and
// both can be shared (Mail.cpp).
constexpr int kAttackBase = 4, kDefendBase = 7, kTroopNormal = 1, kOnWay = 1;
// Three minutes from setting out to arriving.
constexpr std::int64_t kMarchMs = 180'000;

// Advances the given state and returns a mixed value. The state is the neighbours' saved "random",
// so each extra or missing call shifts every later choice of attacker and tank count.
std::uint64_t draw(std::uint64_t& state) {
    // splitmix64: small, and the same sequence from the same seed on every machine
    std::uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

// The pointers lead into the player list itself, so they hold only as long as that list is not
// changed.
std::vector<const json*> attackers(const PlayerState& s) {
    std::vector<const json*> out;
    for (const json& p : s.mail.players)
        if (p.contains("x") && p.contains("y") && !p.value("isInNoWarProtection", false)) out.push_back(&p);
    return out;
}

// Tells when something is next due: the earlier of the next setting out and the first arrival.
// With an attack planned at 500 and a march ending at 300 it gives 300. A time of 0 means none,
// and while held nothing is due at all.
std::optional<std::int64_t> nextMove(const PlayerState& s) {
    const NeighbourState& n = s.neighbours;
    if (n.held) return std::nullopt;
    std::optional<std::int64_t> first;
    if (n.nextAttackMs > 0) first = n.nextAttackMs;
    for (const json& troop : s.army.incoming)
        if (const std::int64_t end = num(troop, "endTime"); end > 0 && (!first || end < *first)) first = end;
    return first;
}

// Starts one march: picks a neighbour, builds its troop and puts it on the incoming list, where
// move finds it when its end time comes.
void setOut(Turn& t) {
    PlayerState& s = t.state;
    NeighbourState& n = s.neighbours;
    // Counted from the planned time and not from now, so late calls do not shift the rhythm:
    // 600000 with a period of 900000 gives 1500000. Without a period the time becomes 0 and no
    // attack follows. It comes before the early return, or an attack without attackers would stay
    // due forever.
    n.nextAttackMs = n.everyMs > 0 ? n.nextAttackMs + n.everyMs : 0;
    const auto from = attackers(s);
    if (from.empty()) return;
    // The list is known not to be empty here, which the remainder needs.
    const json& p = *from[draw(n.random) % from.size()];
    const std::int64_t level = std::max<std::int64_t>(1, num(p, "level"));
    // A neighbour sends about half the tanks its base keeps, a little more each time.
    json units = json::array();
    int slot = 0;
    for (const json& u : levelGarrison(level)) {
        // With 40 tanks in the garrison, 3 earlier attacks and a draw of 2 this gives 20 + 6 + 2 =
        // 28. The lower bound of 1 keeps an empty stack out of the troop.
        const std::int64_t count = std::max<std::int64_t>(
            1, num(u["tankInfo"], "count") / 2 + n.attacks * 2 + static_cast<std::int64_t>(draw(n.random) % 5));
        units.push_back({{"slotid", slot++}, {"tankInfo", {{"id", num(u["tankInfo"], "id")}, {"count", count}}}});
    }
    // Raised after the loop, so the first attack has no extra tanks and all stacks of one march
    // get the same addition.
    ++n.attacks;
    const std::int64_t start = t.nowMs;
    // The march carries the sender's name, level, tile and troop with it, and arrive reads them
    // from here; later changes to the neighbour's entry do not alter them.
    t.state.army.incoming.push_back({{"uniqid", std::to_string(s.dominion.nextUniqid++)},
                                     {"type", kTroopNormal},
                                     {"status", kOnWay},
                                     {"startTime", std::to_string(start)},
                                     {"endTime", std::to_string(start + kMarchMs)},
                                     {"targetx", s.army.baseX},
                                     {"targety", s.army.baseY},
                                     {"targetType", 100},
                                     {"targetLevel", s.level},
                                     {"targetName", s.army.name},
                                     {"units", units},
                                     {"senderName", p.value("name", "")},
                                     {"senderLevel", level},
                                     {"senderPhoto", num(p, "photo")},
                                     {"senderSubPhoto", num(p, "subphoto")},
                                     {"ownerid", num(p, "playerId")},
                                     {"senderGuildId", num(p, "guildId")},
                                     {"senderGuildName", p.value("guildName", "")},
                                     {"sourcex", num(p, "x")},
                                     {"sourcey", num(p, "y")}});
    engine::log().info("testserver: {} marches on the base of {}", p.value("name", ""), s.army.name);
    // Raises the alarm; move takes it back with 0 when no march is left.
    t.send("S2C_ATTACK_IS_COMING", {{"value", 1}});
}

// The base's defenders: its defence troop as far as the base has the tanks, else its six largest stacks.
std::vector<BattleStack> defenders(const PlayerState& s, int& generalCard) {
    std::vector<BattleStack> out;
    generalCard = 0;
    for (const json& r : s.army.staticTroops) {
        // Of the stored troops only those of type 1 take part in the defence.
        if (num(r, "type") != 1) continue;
        for (BattleStack st : unitStacks(r.value("units", json::array()))) {
            st.count = std::min(st.count, s.army.tanksAt(st.tank));
            if (st.count > 0) out.push_back(st);
        }
        if (r.contains("generalCard")) generalCard = static_cast<int>(num(r["generalCard"], "instId"));
    }
    // The fallback below is used only if the defence troop has no tank left at the base.
    if (!out.empty()) return out;
    // Works on a copy, so the base's own order stays. The stable sort keeps equal stacks in that
    // order, which makes the choice repeatable.
    auto stacks = s.army.tanksAtBase;
    std::stable_sort(stacks.begin(), stacks.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
    for (std::size_t i = 0; i < stacks.size() && out.size() < 6; ++i)
        if (stacks[i].second > 0) out.push_back({static_cast<int>(out.size()), stacks[i].first, stacks[i].second});
    // May be empty if the base has no tanks; arrive then fights with no defending stacks.
    return out;
}

// Returns a copy, or an empty object if the player is no longer listed, so that the march can
// still be fought and reported.
json playerOf(const PlayerState& s, std::int64_t id) {
    for (const json& p : s.mail.players)
        if (num(p, "playerId") == id) return p;
    return json::object();
}

// Wraps a battle report as an unread mail without an id, which fileMail or deliverMail adds. The
// two parameters are the opponent's level and name as seen by the receiver.
json reportOf(int type, json report, std::int64_t now, const std::string& param1, const std::string& param2) {
    return {{"type", type},
            {"subtype", 0},
            {"status", 0},
            {"time", now},
            {"extraParam1", param1},
            {"extraParam2", param2},
            {"content", {{"report", {{"mapBattleReport", std::move(report)}}}}}};
}

// The defender's tanks lost at the base go to the repair list; each changed count is sent.
void takeDefenderLosses(Turn& t, const BattleSide& defender, const BattleOutcome& o) {
    PlayerState& s = t.state;
    for (std::size_t k = 0; k < defender.stacks.size() && k < o.defenderLost.size(); ++k) {
        const std::int64_t lost = std::min(o.defenderLost[k], s.army.tanksAt(defender.stacks[k].tank));
        if (lost <= 0) continue;
        const int tank = defender.stacks[k].tank;
        changeTankStack(s.army.tanksAtBase, tank, -lost);
        changeTankStack(s.army.tanksToRepair, tank, lost);
        t.send("S2C_BASE_TANK_COUNT_CHANGED", {{"id", tank}, {"value", s.army.tanksAt(tank)}});
        std::int64_t damaged = 0;
        for (const auto& [id, count] : s.army.tanksToRepair)
            if (id == tank) damaged = count;
        t.send("S2C_REPAIR_TANK_COUNT_CHANGED", {{"id", tank}, {"value", damaged}});
    }
}

// The battle report as the attacker sees it, before any plunder.
json baseBattleReport(const Turn& t, const json& troop, const json& p, const BattleSide& attacker,
                      const BattleSide& defender, const BattleOutcome& o) {
    const PlayerState& s = t.state;
    json r{{"attackerName", troop.value("senderName", "")},
           {"attackerMapX", num(troop, "sourcex")},
           {"attackerMapY", num(troop, "sourcey")},
           {"mapx", s.army.baseX},
           {"mapy", s.army.baseY},
           {"attackerParam1", num(p, "prosperity")},
           {"attackerParam2", num(p, "totalProsperity")},
           {"attackerParam3", num(troop, "senderLevel")},
           {"attackerVip", num(p, "vip")},
           {"defenderName", s.army.name},
           {"location", s.army.name},
           {"defenderParam1", s.commander.curProsperity},
           {"defenderParam2", s.commander.totalProsperity},
           {"defenderParam3", s.level},
           {"defenderVip", s.vip},
           {"attackerProsperityChange", 0},
           {"defenderProsperityChange", 0},
           {"time", t.nowMs},
           {"result", o.attackerWon ? 0 : 1},
           {"honorChange", 0},
           {"attackerLostUnits", lostUnits(attacker.stacks, o.attackerLost)},
           {"defenderLostUnits", lostUnits(defender.stacks, o.defenderLost)},
           {"iron", 0},
           {"copper", 0},
           {"oil", 0},
           {"si", 0},
           {"diamond", 0},
           {"battleResult", o.report}};
    if (const std::string g = troop.value("senderGuildName", ""); !g.empty()) r["attackerGuildName"] = g;
    if (s.legion.full.is_object() && s.legion.full.contains("name")) r["defenderGuildName"] = s.legion.full["name"];
    if (defender.general)
        r["defenderGeneralCard"] = {{"staticId", defender.general->staticId}, {"level", defender.general->level}};
    return r;
}

// What the surviving attackers carry off: an even share of the stores above the protected amount, within their
// load. The report gets the amounts taken.
void plunderStores(Turn& t, const json& troop, const BattleOutcome& o, json& r) {
    PlayerState& s = t.state;
    double load = 0;
    json units = troop.value("units", json::array());
    takeLosses(units, o.attackerLost);
    for (const BattleStack& st : unitStacks(units))
        if (const json* row = GameData::instance().row("TankPropertyConfig", "id", st.tank))
            load += static_cast<double>(tableNumber(*row, "load")) * static_cast<double>(st.count);
    double safe = 0;
    int storages = 0;
    for (const BuildingState& b : s.buildings)
        if (b.id == 11 && storages++ < 2)
            for (const json& row : GameData::instance().rows("BuildingResourceConfig"))
                if (tableNumber(row, "id") == 11 && tableNumber(row, "level") == b.level)
                    safe += static_cast<double>(tableNumber(row, "cap"));
    std::int64_t* stores[5] = {&s.iron, &s.copper, &s.oil, &s.si, &s.diamond};
    const char* kinds[5] = {"iron", "copper", "oil", "si", "diamond"};
    double open[5], sum = 0;
    for (int k = 0; k < 5; ++k) sum += open[k] = std::max(0.0, static_cast<double>(*stores[k]) - safe);
    const double share = sum > 0 ? std::min(1.0, load / sum) : 0;
    for (int k = 0; k < 5; ++k) {
        const auto taken = static_cast<std::int64_t>(std::floor(open[k] * share));
        *stores[k] -= taken;
        r[kinds[k]] = taken;
    }
    if (sum > 0) t.send("S2C_RESOURCE_CHANGED", {{"values", {s.iron, s.copper, s.oil, s.si, s.diamond, 0}}});
}

// A lost defence costs prosperity; the defeat that takes the last of it moves the base to a free tile
// elsewhere, and says so.
void loseProsperity(Turn& t, json& r) {
    PlayerState& s = t.state;
    const int lost = std::min(20, s.commander.curProsperity);
    s.commander.curProsperity -= lost;
    r["defenderProsperityChange"] = -lost;
    t.send("S2C_PLAYER_PROSPERITY_CHANGED", {{"values", {s.commander.curProsperity, s.commander.totalProsperity}}});
    if (lost > 0 && s.commander.curProsperity == 0) {
        if (const auto at = relocationTile(s, t.nowMs)) {
            moveBase(t, at->first, at->second);
            t.send("S2C_PROS_ZERO_FORCE_MOVE");
        } else {
            engine::log().warn("testserver: no free tile to move a base whose prosperity fell to zero");
        }
    }
}

void arrive(Turn& t, const json& troop) {
    PlayerState& s = t.state;
    const json p = playerOf(s, num(troop, "ownerid"));
    BattleSide attacker;
    attacker.stacks = unitStacks(troop.value("units", json::array()));
    int card = 0;
    const std::vector<BattleStack> stacks = defenders(s, card);
    const BattleSide defender = playerSide(s, stacks, card);
    const BattleOutcome o = fight(attacker, defender);
    takeDefenderLosses(t, defender, o);
    json r = baseBattleReport(t, troop, p, attacker, defender, o);
    if (o.attackerWon) {
        plunderStores(t, troop, o, r);
        loseProsperity(t, r);
    }
    // The attacker's own report, and the defender's: the same battle, the result from the defender's side.
    const std::string name = troop.value("senderName", "");
    const std::int64_t level = num(troop, "senderLevel");
    deliverMail(s, num(troop, "ownerid"), reportOf(kAttackBase, r, t.nowMs, std::to_string(s.level), s.army.name));
    json mine = r;
    mine["result"] = o.attackerWon ? 1 : 0;
    fileMail(t, reportOf(kDefendBase, mine, t.nowMs, std::to_string(level), name));
}

// The step that runs when nextMove's time has come: first a due setting out, then the arrivals.
void move(Turn& t) {
    PlayerState& s = t.state;
    // A march started here ends three minutes from now, so it cannot arrive within the same call.
    if (s.neighbours.nextAttackMs > 0 && s.neighbours.nextAttackMs <= t.nowMs) setOut(t);
    std::vector<json> arrived;
    // Takes the arrived marches off the list before any is fought, and keeps copies. The fights
    // then do not run while the list is being walked, and no march can arrive twice.
    std::erase_if(s.army.incoming, [&](const json& troop) {
        const std::int64_t end = num(troop, "endTime");
        if (end <= 0 || end > t.nowMs) return false;
        arrived.push_back(troop);
        return true;
    });
    for (const json& troop : arrived) arrive(t, troop);
    // The alarm ends only when the last march is gone; if another is still on its way, or has just
    // set out, it stays on.
    if (!arrived.empty() && s.army.incoming.empty()) t.send("S2C_ATTACK_IS_COMING", {{"value", 0}});
}

}  // namespace

// The random state is written as text because a reader that takes JSON numbers as doubles would
// lose the low digits of a 64-bit value.
json NeighbourState::toJson() const {
    return {{"held", held},
            {"nextAttackMs", nextAttackMs},
            {"everyMs", everyMs},
            {"random", std::to_string(random)},
            {"attacks", attacks}};
}

// A key missing from the saved record leaves the present value, so what seedNeighbours set stays
// in force for it.
void NeighbourState::readJson(const json& saved) {
    if (!saved.is_object()) return;
    held = saved.value("held", held);
    nextAttackMs = saved.value("nextAttackMs", nextAttackMs);
    everyMs = saved.value("everyMs", everyMs);
    attacks = saved.value("attacks", attacks);
    if (saved.contains("random") && saved["random"].is_string())
        random = std::stoull(saved["random"].get<std::string>());
}

void seedNeighbours(PlayerState& state, const json& neighbours, std::int64_t nowMs) {
    NeighbourState& n = state.neighbours;
    const bool held = state.clock.held;  // a held clock holds the other side too (seedClock runs first)
    // Set before the early return, so a held clock counts even for a scenario that describes no
    // neighbours.
    n.held = held;
    if (!neighbours.is_object()) return;
    n.held = held || neighbours.value("held", false);
    n.random = static_cast<std::uint64_t>(num(neighbours, "seed"));
    // Without this key no first attack is planned here. The delay counts from now: 60000 at time
    // 1000000 plans the attack for 1060000, and a negative delay means at once.
    if (neighbours.contains("firstAttackAfterMs"))
        n.nextAttackMs = nowMs + std::max<std::int64_t>(0, num(neighbours, "firstAttackAfterMs"));
    // Zero or less means the first attack is not repeated, see setOut.
    n.everyMs = std::max<std::int64_t>(0, num(neighbours, "everyMs"));
}

// The two work as a pair: nextMove names the time and move does what is due by then, so a new kind
// of event has to be added to both.
void registerNeighbours(AreaHandlers& table) { table.onTime(nextMove, move); }

}  // namespace testserver
