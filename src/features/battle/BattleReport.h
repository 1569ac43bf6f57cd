#pragma once
// Reading a battle report into the playback's ordered attack actions, each with its hits and its start time.
// The reading checks the report first: what breaks the form the playback relies on is skipped with a log line.
// Skipped: positions outside 0 to 11 or without a fighter, message data that does not parse, effects before their
// attack's start and actions without one. A report without a usable fighter goes straight to its end.
#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <vector>

#include <nlohmann/json.hpp>

#include "proto/ExternalCommonProtocol.pb.h"

namespace korvane::battle {

inline constexpr int kPositions = 12;  // 0 to 5 side A (attacking), 6 to 11 side B
inline constexpr double kPlainActionSeconds = 2.0, kStrikeActionSeconds = 3.2;

inline bool isSideA(int posid) { return posid >= 0 && posid < 6; }

struct Fighter {
    int id = 0;
    int tankId = 0;
    int tankCount = 0;
    std::int64_t maxHp = 0;
};

struct Hit {
    int targetId = 0;
    int attackerId = 0;
    int type = 0;  // 0 hit, 1 critical hit, 2 miss
    std::int64_t changeHp = 0, curHp = 0;
    int curCount = 0;
    int skillType = 0;  // the message's own skill number
    int hitPoint = 0;
    std::int64_t skillId = 0;  // the attacker's tank type's skill: this selects every effect
};

struct AttackAction {
    int attackerId = 0;
    int skillType = 0;
    std::int64_t skillId = 0;
    std::vector<Hit> hitMessages;
};

struct Reading {
    int winner = 0;
    std::vector<Fighter> fighters;  // the usable ones, in report order
    std::vector<AttackAction> actions;
    std::vector<double> actionsDelayTime;  // one more than actions; the first is 0
    std::vector<std::int64_t> skills;      // every skill the actions use, once, in first use
    bool usable() const { return !fighters.empty(); }
};

// The skill of a tank type (its "skill" column); none for a type without row or skill.
using SkillOfTank = std::function<std::optional<std::int64_t>(int tankId)>;
SkillOfTank skillFromTankTable();

// Length of one action: 2 s when the skill has no strike (figureAttackHit -1 or no row), otherwise 3.2 s.
double calculateFireDelayTime(std::int64_t skillId);

Reading readReport(const proto::BattleResultProto& report, const SkillOfTank& skillOf = skillFromTankTable());

// A number list column of an effect row (already split by the table loader, or text joined by "|").
std::vector<double> numberList(const nlohmann::json* row, const char* column);

}  // namespace korvane::battle
