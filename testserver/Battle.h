#pragma once
// The test server's one battle engine: two sides of up to six tank stacks fight in rounds, each living stack
// in turn hitting the first living enemy stack from its own position on, until a side is gone or the rounds
// run out. It is deterministic: the same troops give the same battle. The stacks' numbers are the tank rows'
// ("TankPropertyConfig": atk, maxHp, armor) raised by the side's general card, the equipment worn on each
// troop position and the tank parts fitted to each tank type. The course is written as the battle report
// (BattleResultProto in protobuf's JSON form): side A, the attacker, at positions 0 to 5, side B at 6 to 11.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "testserver/GameState.h"

namespace testserver {

struct BattleStack {
    int slot = 0;  // troop position 0 to 5
    int tank = 0;
    std::int64_t count = 0;
    double attack = 0, life = 0;          // bonuses as fractions, from equipment and parts
    double flatAttack = 0, flatLife = 0;  // per tank, from equipment
};

struct BattleSide {
    std::vector<BattleStack> stacks;
    std::optional<GeneralCardState> general;  // the card's static id and level
};

struct BattleOutcome {
    bool attackerWon = false;
    std::vector<std::int64_t> attackerLost, defenderLost;  // by stack, in the sides' order
    std::int64_t attackerTanks = 0, defenderTanks = 0;     // at the start
    double attackerLostShare = 0;                          // of the attacker's tanks
    nlohmann::json report;
};

BattleOutcome fight(const BattleSide& attacker, const BattleSide& defender);

// A troop of the player (stacks by position, the general by its card's instance id as the troop requests name
// it, 0 or -1 for none) with the player's own numbers: that general card (none when the player holds no such
// card), the equipment worn on the troop's positions, the parts fitted to its tanks.
BattleSide playerSide(const PlayerState& s, const std::vector<BattleStack>& stacks, int generalCard);
// Stacks written "tank id*count" in the columns `prefix`0 to 5 (a mission's enemy) or 1 to 6 (a mine's
// guards) of a data row.
BattleSide rowSide(const nlohmann::json& row, const char* prefix, int first);

// The stacks of a troop record's units (TroopUnitProto in JSON form: slotid, tankInfo {id, count}), every unit
// with tanks in the record's order.
std::vector<BattleStack> unitStacks(const nlohmann::json& units);
// A troop of the player on the march (MovingTroopProto in JSON form) with its general card and the player's own
// numbers.
BattleSide troopSide(const PlayerState& s, const nlohmann::json& troop);
// The units lost, by stack, as the report lists them: [{tankInfo: {id, count}}], one entry per tank type.
nlohmann::json lostUnits(const std::vector<BattleStack>& stacks, const std::vector<std::int64_t>& lost);
// Takes the losses of unitStacks(units), in the same order, off a units list; units left with no tanks go.
void takeLosses(nlohmann::json& units, const std::vector<std::int64_t>& lost);

// The battle a report tells of, fought anew (BattleResultProto in JSON form): each side has the tanks of the
// kinds it lost (MapBattleReportProto's or LadderPVPBattleReportProto's lost units), sharing out the side's tank
// count by its losses (four times its losses when the report counts none), and its general; the side the
// report names the winner grows until it wins, so that the playback ends as the report says.
nlohmann::json reportBattle(const nlohmann::json& report, bool attackerWon);

// A march's battle on the world map: the player's troop on the march against the defender. The troop loses its
// dead (they wait for repair at the base, with the repair count's message) and its load shrinks with it; the
// report is the attacker's side of the map battle report (MapBattleReportProto in JSON form) with the battle,
// the losses and both generals; the target's fields are the caller's.
struct MarchBattle {
    BattleOutcome outcome;
    nlohmann::json report;
    bool troopGone = false;  // no tank of the troop is left
};
MarchBattle fightMarch(Turn& t, nlohmann::json& troop, const BattleSide& defender);
// The world battle's notice (S2C_WORLDMAP_BATTLE_RESULT): the target's kind, tile, level, whether the player won
// and the target's name (a castle's id as text).
void sendWorldBattleResult(Turn& t, const nlohmann::json& troop, int targetType, std::int64_t level, bool won,
                           const std::string& targetName);

}  // namespace testserver
