/*
 * Turns a battle result message into a Reading: usable fighters first, then the attack actions in
 * report order with their start times and the skills they use. Fighters have to be read before the
 * actions, because attackers, casters and targets are checked against their positions. Each
 * action's length depends on the skill of the attacker's tank type, looked up through a callable
 * that by default reads the tank table. Bad entries are logged and dropped one by one, so the rest
 * of the report still plays.
 */
#include "src/features/battle/BattleReport.h"

#include <algorithm>
#include <map>

#include "engine/core/Log.h"
#include "src/core/data/GConfig.h"

namespace korvane::battle {
namespace {

// Fractions are cut toward zero (2.9 gives 2). Text is read by its leading number, so "12abc"
// gives 12, while text without a number or out of range gives none, as does any other JSON type.
std::optional<std::int64_t> wholeOf(const nlohmann::json& v) {
    if (v.is_number_integer()) return v.get<std::int64_t>();
    if (v.is_number()) return static_cast<std::int64_t>(v.get<double>());
    if (v.is_string()) {
        try {
            return std::stoll(v.get<std::string>());
        } catch (const std::exception&) {
            return std::nullopt;
        }
    }
    return std::nullopt;
}

}  // namespace

SkillOfTank skillFromTankTable() {
    return [](int tankId) -> std::optional<std::int64_t> {
        const nlohmann::json* row = GConfig::getTankProperty(tankId);
        if (!row || !row->contains("skill")) return std::nullopt;
        return wholeOf((*row)["skill"]);
    };
}

std::vector<double> numberList(const nlohmann::json* row, const char* column) {
    std::vector<double> out;
    if (!row || !row->contains(column)) return out;
    const nlohmann::json& v = (*row)[column];
    if (v.is_array()) {
        for (const auto& e : v)
            if (e.is_number()) out.push_back(e.get<double>());
    } else if (v.is_number()) {
        out.push_back(v.get<double>());
    } else if (v.is_string()) {
        std::string text = v.get<std::string>(), part;
        for (std::size_t i = 0; i <= text.size(); ++i) {
            // The loop runs one step past the text so that the last part is stored too. Empty or
            // non-numeric parts are dropped, not kept as 0: "0.5||x|2" gives {0.5, 2}, so later
            // values move up.
            if (i == text.size() || text[i] == '|') {
                if (!part.empty()) {
                    try {
                        out.push_back(std::stod(part));
                    } catch (const std::exception&) {}
                }
                part.clear();
            } else {
                part += text[i];
            }
        }
    }
    return out;
}

double calculateFireDelayTime(std::int64_t skillId) {
    const nlohmann::json* row = GConfig::getFightEffect(skillId);
    if (!row || !row->contains("figureAttackHit")) return kPlainActionSeconds;
    // An unreadable figureAttackHit falls back to -1 and so counts as no strike.
    return wholeOf((*row)["figureAttackHit"]).value_or(-1) == -1 ? kPlainActionSeconds : kStrikeActionSeconds;
}

namespace {

std::vector<Fighter> readReportFighters(const proto::BattleResultProto& report) {
    std::vector<Fighter> fighters;
    fighters.reserve(static_cast<std::size_t>(report.fighters_size()));
    for (const auto& f : report.fighters()) {
        if (f.id() < 0 || f.id() >= kPositions) {
            engine::log().warn("battle report: fighter at position {} outside 0 to 11 skipped", f.id());
            continue;
        }
        // The first fighter at a position wins; together with the range check this keeps at most
        // kPositions entries with unique ids.
        if (std::any_of(fighters.begin(), fighters.end(), [&](const Fighter& g) { return g.id == f.id(); })) {
            engine::log().warn("battle report: a second fighter at position {} skipped", f.id());
            continue;
        }
        fighters.push_back({f.id(), f.tankid(), f.tankcount(), f.maxhp()});
    }
    return fighters;
}

// The report's fighters by position, and the skill each one's tank uses.
struct ReportFighters {
    std::map<int, const Fighter*> at;
    const SkillOfTank& skillOf;
    std::int64_t skillAt(int posid) const {
        // 0 stands both for a position without fighter and for a tank type without skill.
        auto it = at.find(posid);
        return it == at.end() ? 0 : skillOf(it->second->tankId).value_or(0);
    }
    bool known(int posid) const { return at.count(posid) > 0; }
};

// One action: its attack start and the effects that follow it; none without a start.
std::optional<AttackAction> readReportAction(const proto::BattleActionProto& act, int round,
                                             const ReportFighters& fighters) {
    std::optional<AttackAction> action;
    for (const auto& msg : act.battlemessages()) {
        if (msg.type() == 1) {
            proto::StartSkillProto start;
            if (!start.ParseFromString(msg.data())) {
                engine::log().warn("battle report: round {}: an attack start that does not parse skipped", round);
                continue;
            }
            if (!fighters.known(start.actorid())) {
                engine::log().warn("battle report: round {}: an attack by position {} without fighter skipped", round,
                                   start.actorid());
                // Dropping the action also makes the effects that follow be skipped, so they can't
                // be credited to an earlier attacker. A start that doesn't parse, in contrast,
                // leaves the earlier action in place.
                action.reset();
                continue;
            }
            // A second start replaces the attacker and drops the hits read so far.
            action = AttackAction{start.actorid(), start.skillid(), fighters.skillAt(start.actorid()), {}};
        } else if (msg.type() == 2) {
            proto::BeEffectProto effect;
            if (!effect.ParseFromString(msg.data())) {
                engine::log().warn("battle report: round {}: an effect that does not parse skipped", round);
                continue;
            }
            if (!action) {
                engine::log().warn("battle report: round {}: an effect before its attack start skipped", round);
                continue;
            }
            if (!fighters.known(effect.actorid()) || !fighters.known(effect.casterid())) {
                engine::log().warn(
                    "battle report: round {}: an effect on position {} by {} without fighter "
                    "skipped",
                    round, effect.actorid(), effect.casterid());
                continue;
            }
            // The skill is looked up for the effect's own caster, who need not be the action's
            // attacker.
            action->hitMessages.push_back({effect.actorid(), effect.casterid(), effect.type(), effect.changehp(),
                                           effect.curhp(), effect.curcount(), effect.skillid(), effect.hitpoint(),
                                           fighters.skillAt(effect.casterid())});
        }
    }
    return action;
}

}  // namespace

Reading readReport(const proto::BattleResultProto& report, const SkillOfTank& skillOf) {
    Reading r;
    r.winner = report.winner();
    r.fighters = readReportFighters(report);
    ReportFighters fighters{{}, skillOf};
    // The map points into r.fighters, so that vector must not grow or be reordered while actions
    // are read.
    for (const auto& f : r.fighters) fighters.at[f.id] = &f;

    // Each kept action appends its end time, which is the next one's start. Lengths 2, 3.2 and 2
    // give {0, 2, 5.2, 7.2}, where the last entry is the end of the last action.
    r.actionsDelayTime.push_back(0);
    auto useSkill = [&r](std::int64_t id) {
        if (std::find(r.skills.begin(), r.skills.end(), id) == r.skills.end()) r.skills.push_back(id);
    };
    int round = 0;
    for (const auto& rd : report.battlerounds()) {
        ++round;
        for (const auto& act : rd.battleactions()) {
            auto action = readReportAction(act, round, fighters);
            // A skipped action adds neither time nor skill, so the entries of actions and
            // actionsDelayTime stay aligned by index.
            if (!action) {
                engine::log().warn("battle report: round {}: an action without attack start skipped", round);
                continue;
            }
            useSkill(action->skillId);
            r.actionsDelayTime.push_back(r.actionsDelayTime.back() + calculateFireDelayTime(action->skillId));
            r.actions.push_back(std::move(*action));
        }
    }
    return r;
}

}  // namespace korvane::battle
