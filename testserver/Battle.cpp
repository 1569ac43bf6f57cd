/*
 * Fights battles between two sides of tank stacks and writes each as a report in JSON. The side
 * builders gather stacks and bonuses from the player's state, data rows or troop records; fight
 * turns the stacks into units, plays the rounds and hands units and protobuf record to outcomeOf.
 * reportBattle goes the other way, staging rounds that lead to losses already listed, with the
 * same action format. fightMarch joins the parts for a march: it fights, then writes the losses
 * into the troop and the repair list. Losses are matched to stacks by index alone, so the order of
 * stacks must hold from building a side to taking its losses.
 */
#include "testserver/Battle.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <string>

#include <google/protobuf/util/json_util.h>

#include "engine/core/Log.h"
#include "proto/ExternalCommonProtocol.pb.h"

namespace testserver {
namespace {

using nlohmann::json;
namespace pb = korvane::proto;

// The cap bounds the length of the report. Each hit takes at least one hit point, so a battle
// would end without it, but perhaps only after very many rounds.
constexpr int kRounds = 8;
// A caster's skill id in the report is this base plus its unit id: unit 7 uses skill 107.
constexpr int kSkillBase = 100;

// One stack in the fight. The id is side * 6 + slot, so id / 6 gives the side back: id 8 is the
// defender's slot 2.
struct Unit {
    int id = 0, tank = 0;
    std::int64_t count = 0, startCount = 0;
    double hpPerTank = 1, atkPerTank = 0, armor = 0;
    // The hit points of the whole stack. They decide whether it lives, and the tank count is
    // worked out from them after each hit.
    std::int64_t hp = 0, maxHp = 0;
    bool alive() const { return hp > 0; }
};

Unit unitOf(const BattleStack& s, int side) {
    Unit u;
    u.id = side * 6 + s.slot;
    u.tank = s.tank;
    u.count = u.startCount = s.count;
    const json* row = GameData::instance().row("TankPropertyConfig", "id", s.tank);
    // A tank without a row still becomes a unit, with attack 1, one hit point and no armor.
    // Dropping it would shift the losses against the side's stacks.
    if (!row) engine::log().warn("testserver: battle: tank {} has no row; fights with the least numbers", s.tank);
    const double atk = row ? realNum(*row, "atk") : 1, maxHp = row ? realNum(*row, "maxHp") : 1;
    u.armor = row ? realNum(*row, "armor") : 0;
    // The flat bonus is added before the fraction is applied: atk 100, flat 20 and attack 0.5 give
    // 120 * 1.5 = 180.
    u.atkPerTank = (atk + s.flatAttack) * (1 + s.attack);
    // At least 1, because strike divides by it.
    u.hpPerTank = std::max(1.0, (maxHp + s.flatLife) * (1 + s.life));
    // Rounded once for the stack, not per tank: 5 tanks of 10.4 make 52 hit points, not 50.
    u.hp = u.maxHp = static_cast<std::int64_t>(std::llround(u.hpPerTank * static_cast<double>(s.count)));
    return u;
}

json toJson(const google::protobuf::Message& m) {
    std::string text;
    google::protobuf::util::JsonPrintOptions options;
    options.preserve_proto_field_names = false;
    (void)google::protobuf::util::MessageToJsonString(m, &text, options);
    // The false turns parse exceptions off: text that is not JSON comes back as a discarded value
    // instead of throwing.
    return json::parse(text, nullptr, false);
}

// The inner message travels as serialized bytes, so the type is what tells a reader how to parse
// it: 1 for StartSkillProto, 2 for BeEffectProto.
void message(pb::BattleActionProto* act, int type, const google::protobuf::Message& m) {
    auto* msg = act->add_battlemessages();
    msg->set_type(type);
    msg->set_data(m.SerializeAsString());
}

// Weighs stacks by their hit points: 300 of 400 and 0 of 100 give 300 / 500 = 0.6, not the mean of
// the two shares. A side without stacks has 0.
double hpShare(const std::vector<Unit>& units, int side) {
    std::int64_t hp = 0, maxHp = 0;
    for (const Unit& u : units)
        if (u.id / 6 == side) {
            hp += u.hp;
            maxHp += u.maxHp;
        }
    return maxHp > 0 ? static_cast<double>(hp) / static_cast<double>(maxHp) : 0;
}

// False for a side without stacks, so a fight against nobody plays no rounds.
bool sideAlive(const std::vector<Unit>& units, int side) {
    return std::any_of(units.begin(), units.end(), [&](const Unit& u) { return u.id / 6 == side && u.alive(); });
}

// The general's bonuses by the kinds of its properties (GeneralProperty), each times the card's level.
void generalBonus(const GeneralCardState& card, double& attack, double& life) {
    const json* row = GameData::instance().row("GeneralConfig", "id", card.staticId);
    if (!row || !row->contains("property") || !(*row)["property"].is_string()) return;
    // The property cell is a list of GeneralProperty ids parted by bars, such as "3|7".
    const std::string text = (*row)["property"].get<std::string>();
    std::size_t at = 0;
    // Each pass reads one piece and steps past its bar: for "3|7" the position goes 0, 2, 4 and
    // the loop ends. An empty piece makes stoll throw, and the catch below skips just that piece.
    while (at <= text.size()) {
        const std::size_t bar = std::min(text.find('|', at), text.size());
        try {
            const json* p = GameData::instance().row("GeneralProperty", "id", std::stoll(text.substr(at, bar - at)));
            const std::string type = p && (*p)["propertyType"].is_string() ? (*p)["propertyType"].get<std::string>()
                                                                           : "";
            // A level below 1 counts as 1, so the card still gives its base value. A value of 0.02
            // at level 3 adds 0.06.
            const double value = p ? realNum(*p, "propertyValue") * std::max(1, card.level) : 0;
            if (type == "Atk") attack += value;
            if (type == "MaxHP") life += value;
        } catch (const std::exception&) {}
        at = bar + 1;
    }
}

// The report's opening: every fighter at full strength and the generals on each side.
void openReport(pb::BattleResultProto& r, const std::vector<Unit>& units, const BattleSide& attacker,
                const BattleSide& defender) {
    // Has to run before the first strike, since the tank count written here is the live one that
    // strikes lower.
    for (const Unit& u : units) {
        auto* f = r.add_fighters();
        f->set_id(u.id);
        f->set_tankid(u.tank);
        f->set_tankcount(static_cast<int>(u.count));
        f->set_maxhp(u.maxHp);
    }
    if (attacker.general) {
        r.mutable_leftsidegeneral()->set_staticid(attacker.general->staticId);
        r.mutable_leftsidegeneral()->set_level(attacker.general->level);
    }
    if (defender.general) {
        r.mutable_rightsidegeneral()->set_staticid(defender.general->staticId);
        r.mutable_rightsidegeneral()->set_level(defender.general->level);
    }
}

// The action that shows one attack in a round: the caster's skill, then its effect on the target.
void addAttackAction(pb::BattleRoundProto* rd, int caster, int target, bool crit, std::int64_t change,
                     std::int64_t hpLeft, std::int64_t countLeft) {
    auto* act = rd->add_battleactions();
    // The two messages belong together and carry the same skill id. Both fight and reportBattle
    // write their hits through here, so their reports share one form.
    pb::StartSkillProto start;
    start.set_actorid(caster);
    start.set_skillid(kSkillBase + caster);
    message(act, 1, start);
    pb::BeEffectProto e;
    e.set_actorid(target);
    e.set_casterid(caster);
    e.set_type(crit ? 1 : 0);
    e.set_changehp(change);
    e.set_curhp(hpLeft);
    e.set_curcount(static_cast<int>(countLeft));
    e.set_skillid(kSkillBase + caster);
    message(act, 2, e);
}

// One attack: the damage taken from the target, and the action that shows it in the round.
void strike(Unit& a, Unit& target, bool crit, pb::BattleRoundProto* rd) {
    // Armor is subtracted, but a fifth of the attack gets through at least: attack 100 against
    // armor 30 does 70, against armor 90 it does 20 and not 10. It is multiplied by the attacker's
    // present count, so a stack already hit in this round strikes more weakly.
    const double perTank = std::max(a.atkPerTank * 0.2, a.atkPerTank - target.armor);
    auto damage = static_cast<std::int64_t>(std::llround(perTank * static_cast<double>(a.count) * (crit ? 1.5 : 1.0)));
    // The target must be alive: std::clamp needs its lower bound, 1, to be no greater than the
    // target's hit points. The upper bound keeps them from going below zero.
    damage = std::clamp<std::int64_t>(damage, 1, target.hp);
    target.hp -= damage;
    // A tank partly shot up still counts as a whole one: 250 hit points at 100 per tank leave 3
    // tanks.
    target.count = target.hp == 0
                       ? 0
                       : std::min(target.startCount, static_cast<std::int64_t>(
                                                         std::ceil(static_cast<double>(target.hp) / target.hpPerTank)));
    addAttackAction(rd, a.id, target.id, crit, damage, target.hp, target.count);
}

// The outcome once the rounds are over: the winner, each stack's losses and the attacker's lost share.
BattleOutcome outcomeOf(const std::vector<Unit>& units, pb::BattleResultProto& r) {
    BattleOutcome out;
    // An attacker with no living stack cannot win, even against an empty defender.
    const bool aAlive = sideAlive(units, 0), bAlive = sideAlive(units, 1);
    // When the rounds run out, the side with the larger share of its hit points left wins; the defender holds
    // on a tie.
    out.attackerWon = aAlive && (!bAlive || hpShare(units, 0) > hpShare(units, 1));
    r.set_winner(out.attackerWon ? 0 : 1);
    // The units are in the order of the sides' stacks, so attackerLost[k] belongs to
    // attacker.stacks[k]; lostUnits, takeLosses and fightMarch rely on that.
    for (const Unit& u : units) {
        (u.id < 6 ? out.attackerLost : out.defenderLost).push_back(u.startCount - u.count);
        (u.id < 6 ? out.attackerTanks : out.defenderTanks) += u.startCount;
    }
    std::int64_t lost = 0;
    for (std::int64_t l : out.attackerLost) lost += l;
    out.attackerLostShare = out.attackerTanks > 0 ? static_cast<double>(lost) / static_cast<double>(out.attackerTanks)
                                                  : 0;
    // The JSON is a copy of the record as it stands, so it is made after the winner is set.
    out.report = toJson(r);
    return out;
}

}  // namespace

BattleOutcome fight(const BattleSide& attacker, const BattleSide& defender) {
    std::vector<Unit> units;
    for (const BattleStack& s : attacker.stacks) units.push_back(unitOf(s, 0));
    for (const BattleStack& s : defender.stacks) units.push_back(unitOf(s, 1));
    pb::BattleResultProto r;
    openReport(r, units, attacker, defender);
    // Null for a position without a stack. Ids must be unique, as the first match is returned, and
    // the pointers stay good because units no longer grows.
    auto at = [&](int id) -> Unit* {
        for (Unit& u : units)
            if (u.id == id) return &u;
        return nullptr;
    };
    // Counts both sides' attacks over the whole battle and is not reset between rounds.
    int attacks = 0;
    for (int round = 0; round < kRounds && sideAlive(units, 0) && sideAlive(units, 1); ++round) {
        auto* rd = r.add_battlerounds();
        // The sides alternate slot by slot, the attacker first: units 0, 6, 1, 7 and so on.
        for (int slot = 0; slot < 6; ++slot)
            for (int side = 0; side < 2; ++side) {
                Unit* a = at(side * 6 + slot);
                // Checked at the unit's own turn, because it may have fallen earlier in the same
                // round.
                if (!a || !a->alive()) continue;
                Unit* target = nullptr;
                // The search starts opposite the shooter and wraps round: slot 4 tries 4, 5, 0, 1,
                // 2, 3.
                for (int k = 0; k < 6 && !target; ++k) {
                    Unit* u = at((1 - side) * 6 + (slot + k) % 6);
                    if (u && u->alive()) target = u;
                }
                // The enemy can be wiped out in mid-round. The turns left then pass without a hit
                // and do not move the critical-hit count on.
                if (!target) continue;
                // Every fourth attack of the battle is a critical hit.
                const bool crit = ++attacks % 4 == 0;
                strike(*a, *target, crit, rd);
            }
    }
    return outcomeOf(units, r);
}

BattleSide playerSide(const PlayerState& s, const std::vector<BattleStack>& stacks, int generalCard) {
    BattleSide side;
    side.stacks = stacks;
    double attack = 0, life = 0;
    // A card number of 0 or below means no general. Only the first matching card is taken, so its
    // bonus is not added twice.
    for (const GeneralCardState& card : s.generalCards)
        if (generalCard > 0 && card.instId == generalCard && !side.general) {
            side.general = card;
            generalBonus(card, attack, life);
        }
    for (BattleStack& st : side.stacks) {
        // Added to what the stack already carries, so a caller may pass in stacks with bonuses of
        // their own.
        st.attack += attack;
        st.life += life;
        for (const EquipState& e : s.equips) {
            // Equipment positions count from 1 and slots from 0: position 1 is worn by slot 0.
            if (e.position != st.slot + 1) continue;
            const json* row = GameData::instance().row("equipsDataConfig", "id", e.id);
            if (!row) continue;
            // Level 1 gives the bare base value: base 50 and factor 5 at level 4 make 50 + 5 * 3 =
            // 65.
            st.flatAttack += realNum(*row, "baseattack") + realNum(*row, "attackfactor") * (e.level - 1);
            st.flatLife += realNum(*row, "baselife") + realNum(*row, "lifefactor") * (e.level - 1);
        }
        const json* tankRow = GameData::instance().row("TankPropertyConfig", "id", st.tank);
        const std::int64_t type = tankRow ? num(*tankRow, "type") : 0;
        for (const PartsState::Part& p : s.parts.parts) {
            // A part at position 0 is not fitted and gives no bonus.
            if (p.position == 0) continue;
            const json* row = GameData::instance().row("PartsConfig", "id", p.staticId);
            if (!row || num(*row, "tankType") != type) continue;
            // Here the level counts in full, unlike with equipment: base 0.1 and 0.02 a level make
            // 0.16 at level 3. The part helps each stack whose tank type matches, whatever its
            // slot.
            st.attack += realNum(*row, "atkBase") + realNum(*row, "atkReinforce") * p.level;
            st.life += realNum(*row, "hpBase") + realNum(*row, "hpReinforce") * p.level;
        }
    }
    return side;
}

BattleSide rowSide(const json& row, const char* prefix, int first) {
    BattleSide side;
    for (int slot = 0; slot < 6; ++slot) {
        // The first number shifts the columns and not the slots: with first 1, slot 0 reads the
        // prefix followed by 1.
        const std::string key = prefix + std::to_string(first + slot);
        const auto it = row.find(key);
        // A missing column, or one that is not text, leaves its position empty; the stacks after
        // it keep their own slots.
        if (it == row.end() || !it->is_string()) continue;
        const std::string cell = it->get<std::string>();
        const auto star = cell.find('*');
        if (star == std::string::npos) continue;
        try {
            // "101*20" is 20 tanks of id 101. A half that does not start with a number, or is too
            // large, throws and costs only this cell.
            const int tank = std::stoi(cell.substr(0, star));
            const std::int64_t count = std::stoll(cell.substr(star + 1));
            if (count > 0) side.stacks.push_back({slot, tank, count});
        } catch (const std::exception&) {
            engine::log().warn("testserver: battle: cell {} \"{}\" is no \"tank*count\"; left out", key, cell);
        }
    }
    return side;
}

std::vector<BattleStack> unitStacks(const json& units) {
    std::vector<BattleStack> out;
    if (!units.is_array()) return out;
    for (const json& u : units) {
        const json info = u.value("tankInfo", json::object());
        // takeLosses skips units by this same test. Change both together, or losses land on the
        // wrong units.
        if (num(info, "count") <= 0) continue;
        // Clamped to 0 to 5 because fight builds unit ids from the slot: a defender's slot 7 would
        // give id 13, outside both sides.
        out.push_back({static_cast<int>(std::clamp<std::int64_t>(num(u, "slotid"), 0, 5)),
                       static_cast<int>(num(info, "id")), num(info, "count")});
    }
    return out;
}

BattleSide troopSide(const PlayerState& s, const json& troop) {
    const json card = troop.value("generalCard", json::object());
    return playerSide(s, unitStacks(troop.value("units", json::array())), static_cast<int>(num(card, "staticId")));
}

// Merges stacks of one tank type, in the order the types first appear: losses of 3 and 2 from two
// stacks of tank 101 become one entry of 5.
json lostUnits(const std::vector<BattleStack>& stacks, const std::vector<std::int64_t>& lost) {
    std::vector<std::pair<int, std::int64_t>> byTank;
    for (std::size_t k = 0; k < stacks.size() && k < lost.size(); ++k) {
        if (lost[k] <= 0) continue;
        auto it = std::find_if(byTank.begin(), byTank.end(), [&](const auto& e) { return e.first == stacks[k].tank; });
        if (it == byTank.end()) byTank.emplace_back(stacks[k].tank, lost[k]);
        else it->second += lost[k];
    }
    json out = json::array();
    for (const auto& [tank, count] : byTank) out.push_back({{"tankInfo", {{"id", tank}, {"count", count}}}});
    return out;
}

void takeLosses(json& units, const std::vector<std::int64_t>& lost) {
    if (!units.is_array()) return;
    std::size_t k = 0;
    for (json& u : units) {
        // The index moves on only for units that unitStacks would have listed. With counts 5, 0, 8
        // and losses 2, 3 the units end at 3, 0 and 5.
        if (!u.contains("tankInfo") || num(u["tankInfo"], "count") <= 0) continue;
        if (k < lost.size()) u["tankInfo"]["count"] = std::max<std::int64_t>(0, num(u["tankInfo"], "count") - lost[k]);
        ++k;
    }
    // Removal waits until the losses are matched. It also drops units that had no tanks to begin
    // with.
    units.erase(
        std::remove_if(units.begin(), units.end(),
                       [](const json& u) { return !u.contains("tankInfo") || num(u["tankInfo"], "count") <= 0; }),
        units.end());
}

namespace {

// Guesses a side's starting stacks from its losses, one stack per tank type, with the type's place
// in the list as its slot.
std::vector<BattleStack> lostSide(const json& lost, std::int64_t total) {
    std::vector<std::pair<int, std::int64_t>> kinds;
    std::int64_t sum = 0;
    for (const BattleStack& st : unitStacks(lost)) {
        auto it = std::find_if(kinds.begin(), kinds.end(), [&](const auto& k) { return k.first == st.tank; });
        // A side has six positions, so further tank types are left out, and their losses stay out
        // of the sum as well.
        if (it == kinds.end() && kinds.size() < 6) it = kinds.insert(kinds.end(), {st.tank, 0});
        if (it == kinds.end()) continue;
        it->second += st.count;
        sum += st.count;
    }
    if (kinds.empty()) {  // a side that lost nothing fought with the first tanks
        kinds = {{101, 1}};
        sum = 1;
    }
    // Without a tank count the side gets four times its losses, taken as at least 10: losses of 30
    // give 120 tanks, losses of 5 give 40.
    if (total <= 0) total = 4 * std::max<std::int64_t>(sum, 10);
    std::vector<BattleStack> out;
    // Shares go by losses: a total of 100 with losses 30 and 10 gives 75 and 25. Division rounds
    // down, but each stack keeps at least one tank. The sum cannot be zero here, since listed
    // stacks have tanks and the empty case sets it to 1.
    for (std::size_t k = 0; k < kinds.size(); ++k)
        out.push_back({static_cast<int>(k), kinds[k].first, std::max<std::int64_t>(1, total * kinds[k].second / sum)});
    return out;
}

// No card when the key is absent, is not an object or has no positive staticId; the report then
// shows no general on that side.
std::optional<GeneralCardState> cardOf(const json& report, const char* key) {
    if (!report.contains(key) || !report[key].is_object() || num(report[key], "staticId") <= 0) return std::nullopt;
    GeneralCardState card;
    card.staticId = static_cast<int>(num(report[key], "staticId"));
    card.level = std::max(1, static_cast<int>(num(report[key], "level")));
    return card;
}

constexpr int kReportRounds = 3;

// The loss is what the stack must have lost by the end, and left is what still stands. The count
// is never below the loss, so left cannot go negative.
struct ReportStack {
    int id, tank;
    std::int64_t count, loss, left;
    double hpPerTank;
};

// Both sides' stacks, the attacker's ids 0 to 5 and the defender's 6 to 11.
std::vector<ReportStack> reportStacks(const json& report) {
    std::vector<ReportStack> stacks;
    for (int side = 0; side < 2; ++side) {
        const json& lost = report.value(side == 0 ? "attackerLostUnits" : "defenderLostUnits", json::array());
        const std::int64_t total = num(report, side == 0 ? "attackerTankCount" : "defenderTankCount");
        const std::vector<BattleStack> start = lostSide(lost, total);
        std::map<int, std::int64_t> losses;
        // Read from the list again, because lostSide returns starting counts and not losses.
        for (const BattleStack& st : unitStacks(lost)) losses[st.tank] += st.count;
        for (const BattleStack& st : start) {
            const json* row = GameData::instance().row("TankPropertyConfig", "id", st.tank);
            const std::int64_t loss = losses.count(st.tank) ? losses[st.tank] : 0;
            // The reported total can be smaller than the losses. With a total of 10 and 30 lost of
            // one type, the stack starts with 30.
            const std::int64_t count = std::max(st.count, loss);
            stacks.push_back(
                {side * 6 + st.slot, st.tank, count, loss, count, std::max(1.0, row ? realNum(*row, "maxHp") : 1.0)});
        }
    }
    return stacks;
}

void reportFighters(pb::BattleResultProto& r, const std::vector<ReportStack>& stacks, const json& report) {
    for (const ReportStack& st : stacks) {
        auto* f = r.add_fighters();
        f->set_id(st.id);
        f->set_tankid(st.tank);
        f->set_tankcount(static_cast<int>(st.count));
        // Uses the same hit points per tank as reportHit, so the hit points shown after a hit
        // agree with this maximum.
        f->set_maxhp(std::llround(st.hpPerTank * static_cast<double>(st.count)));
    }
    if (const auto a = cardOf(report, "attackerGeneralCard")) {
        r.mutable_leftsidegeneral()->set_staticid(a->staticId);
        r.mutable_leftsidegeneral()->set_level(a->level);
    }
    if (const auto d = cardOf(report, "defenderGeneralCard")) {
        r.mutable_rightsidegeneral()->set_staticid(d->staticId);
        r.mutable_rightsidegeneral()->set_level(d->level);
    }
}

// Shooter `a` kills `kill` tanks of stack `d` (already taken off it).
void reportHit(pb::BattleRoundProto* rd, const ReportStack& a, const ReportStack& d, std::int64_t kill, bool crit) {
    addAttackAction(rd, a.id, d.id, crit, std::llround(d.hpPerTank * static_cast<double>(kill)),
                    std::llround(d.hpPerTank * static_cast<double>(d.left)), d.left);
}

// One round: every stack still standing takes its due share of its losses, fired on by the other side in turn.
void reportRound(pb::BattleRoundProto* rd, std::vector<ReportStack>& stacks, std::map<int, std::int64_t>& taken,
                 int& attacks, int round, bool attackerWon) {
    std::map<int, std::int64_t> atStart;  // a stack alive when the round began still fires in it
    for (const ReportStack& st : stacks) atStart[st.id] = st.left;
    std::size_t turn[2] = {0, 0};           // whose turn it is to fire, by side
    const int first = attackerWon ? 0 : 1;  // the winner is hit first: the loser fires before it falls
    for (int hitSide : {first, 1 - first})
        for (ReportStack& d : stacks) {
            if (d.id / 6 != hitSide || d.left <= 0) continue;
            // By the end of round n, n thirds of the stack's losses are taken.
            const std::int64_t dueBy = round + 1 == kReportRounds ? d.loss : (d.loss * (round + 1) + 2) / 3;
            // Thirds are rounded up and earlier losses taken off: a loss of 10 is due at 4, 7 and
            // 10, so the rounds kill 4, 3 and 3. A loss of 1 falls in the first round, and the
            // others show no hit.
            const std::int64_t kill = dueBy - taken[d.id];
            if (kill <= 0) continue;
            std::vector<const ReportStack*> shooters;
            for (const ReportStack& a : stacks)
                if (a.id / 6 != hitSide && atStart[a.id] > 0) shooters.push_back(&a);
            // With nobody to fire, the losses stay untaken; what is still missing after the last
            // round is what reportBattle warns about.
            if (shooters.empty()) continue;
            // The firing side's stacks take turns within the round: two shooters and three targets
            // give the order first, second, first.
            const ReportStack& a = *shooters[turn[1 - hitSide]++ % shooters.size()];
            // Both tallies change before reportHit, which writes the tanks left after the hit.
            taken[d.id] += kill;
            d.left -= kill;
            const bool crit = ++attacks % 4 == 0;
            reportHit(rd, a, d, kill, crit);
        }
}

}  // namespace

json reportBattle(const json& report, bool attackerWon) {
    // The report's own battle: each side's stacks start with its tank count shared out by its losses, and the
    // rounds take exactly the losses the report lists off them (a third of each stack's a round, each hit
    // fired by the other side's stacks in turn), so that the playback shows the report's troops, counts,
    // losses, generals and winner.
    std::vector<ReportStack> stacks = reportStacks(report);
    pb::BattleResultProto r;
    reportFighters(r, stacks, report);
    std::map<int, std::int64_t> taken;  // by stack id, so far
    int attacks = 0;
    for (int round = 0; round < kReportRounds; ++round)
        reportRound(r.add_battlerounds(), stacks, taken, attacks, round, attackerWon);
    for (const ReportStack& st : stacks)
        if (taken[st.id] != st.loss)
            engine::log().warn("testserver: the battle of a report takes {} of the {} tanks {} lost", taken[st.id],
                               st.loss, st.tank);
    // The winner comes from the caller and is not worked out from the tanks left.
    r.set_winner(attackerWon ? 0 : 1);
    return toJson(r);
}

MarchBattle fightMarch(Turn& t, json& troop, const BattleSide& defender) {
    PlayerState& s = t.state;
    MarchBattle out;
    // Built before the losses are taken. Its stacks keep the starting order, by which the losses
    // are read further down.
    const BattleSide attacker = troopSide(s, troop);
    out.outcome = fight(attacker, defender);
    const BattleOutcome& o = out.outcome;
    json units = troop.value("units", json::array());
    takeLosses(units, o.attackerLost);
    troop["units"] = units;
    // The tanks lost come home damaged: they wait for repair.
    std::map<int, std::int64_t> damaged;
    // Summed by tank type first, so each type sends one message even when several stacks lost
    // tanks of it.
    for (std::size_t k = 0; k < attacker.stacks.size() && k < o.attackerLost.size(); ++k)
        if (o.attackerLost[k] > 0) damaged[attacker.stacks[k].tank] += o.attackerLost[k];
    for (const auto& [tank, count] : damaged) {
        auto& list = s.army.tanksToRepair;
        const int tankId = tank;  // a structured binding cannot be captured before C++20 in clang 14
        auto it = std::find_if(list.begin(), list.end(), [&](const auto& e) { return e.first == tankId; });
        if (it == list.end()) it = list.insert(list.end(), {tank, 0});
        it->second += count;
        // The value sent is the new total waiting for repair, not the number just added.
        t.send("S2C_REPAIR_TANK_COUNT_CHANGED", {{"id", tank}, {"value", it->second}});
    }
    double load = 0;
    // Runs over the units after their losses, so only surviving tanks carry load. The fraction is
    // cut off at the end: 1250.7 becomes 1250.
    for (const BattleStack& st : unitStacks(units)) {
        const json* row = GameData::instance().row("TankPropertyConfig", "id", st.tank);
        load += (row ? realNum(*row, "load") : 0) * static_cast<double>(st.count);
    }
    troop["collectCapacity"] = static_cast<std::int64_t>(load);
    // takeLosses has removed the units without tanks, so an empty list means that the whole troop
    // is lost.
    out.troopGone = units.empty();

    const json own = s.legion.full.is_object() ? s.legion.full : json::object();
    // Here result is 0 when the attacker won, like the winner in the battle record;
    // sendWorldBattleResult sends 1 for a win.
    json r{{"attackerName", s.army.name},
           {"attackerMapX", s.army.baseX},
           {"attackerMapY", s.army.baseY},
           {"mapx", num(troop, "targetx")},
           {"mapy", num(troop, "targety")},
           {"attackerParam1", s.commander.curProsperity},
           {"attackerParam2", s.commander.totalProsperity},
           {"attackerParam3", s.level},
           {"attackerProsperityChange", 0},
           {"defenderProsperityChange", 0},
           {"time", t.nowMs},
           {"result", o.attackerWon ? 0 : 1},
           {"honorChange", 0},
           {"attackerVip", s.vip},
           {"attackerLostUnits", lostUnits(attacker.stacks, o.attackerLost)},
           {"defenderLostUnits", lostUnits(defender.stacks, o.defenderLost)},
           {"iron", 0},
           {"copper", 0},
           {"oil", 0},
           {"si", 0},
           {"diamond", 0},
           {"battleResult", o.report}};
    if (own.contains("name") && own["name"].is_string()) r["attackerGuildName"] = own["name"];
    if (attacker.general)
        r["attackerGeneralCard"] = {{"staticId", attacker.general->staticId}, {"level", attacker.general->level}};
    if (defender.general)
        r["defenderGeneralCard"] = {{"staticId", defender.general->staticId}, {"level", defender.general->level}};
    out.report = std::move(r);
    return out;
}

// The tile is read from the troop at the time of the call, so the troop must still hold the target
// it fought for.
void sendWorldBattleResult(Turn& t, const json& troop, int targetType, std::int64_t level, bool won,
                           const std::string& targetName) {
    t.send("S2C_WORLDMAP_BATTLE_RESULT", {{"targetType", targetType},
                                          {"x", num(troop, "targetx")},
                                          {"y", num(troop, "targety")},
                                          {"lv", level},
                                          {"result", won ? 1 : 0},
                                          {"targetName", targetName}});
}

}  // namespace testserver
