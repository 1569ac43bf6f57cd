// The player model's branches of buildings, research, skills, the secretary and speed-ups.
#include <array>
#include <functional>
#include <optional>
#include <tuple>
#include <utility>
#include <vector>

#include "src/core/model/branches/BranchKit.h"

namespace korvane::branchkit {

// Messages that fit a common layout are registered in one line. The others have their own handler,
// mostly because their event carries something the body lacks, such as the old level or a result
// of the update. In each handler the update runs before raise, so listeners find the model already
// changed.
void buildingBranches(MessageBranches& b) {
    positional<4>(b, svr::S2C_BUILDING_ADDED, &Player::onBuildingAdded);
    single(b, svr::S2C_BUILDING_REMOVED, &Player::onBuildingRemoved);
    keyTimes(b, svr::S2C_BUILDING_UPGRADE_STARTED, &Player::onBuildingUpgradeStarted);
    b.on<VariableValueProto>(svr::S2C_BUILDING_UPGRADE_FINISHED, [](const auto& m) {
        if (!hasId(*m, svr::S2C_BUILDING_UPGRADE_FINISHED)) return;
        const auto* building = player().findBuildingWithInstId(m->id());
        // Must be read before the update, which is handed the new level. A building going from 4
        // to 5 raises (id, 5, 4); one the model does not know reports 0 as its old level.
        const int oldLevel = building ? building->level() : 0;
        const int newLevel = static_cast<int>(m->value());
        player().onBuildingUpgradeFinished(m->id(), newLevel);
        raise(svr::S2C_BUILDING_UPGRADE_FINISHED, m->id(), newLevel, oldLevel);
    });
    keyOnly(b, svr::S2C_BUILDING_UPGRADE_CANCELED, &Player::onBuildingUpgradeCanceled);
    keyTimes(b, svr::S2C_TECH_UPGRADE_STARTED, &Player::onTechUpgradeStarted);
    keyLevel(b, svr::S2C_TECH_UPGRADE_FINISHED, &Player::onTechUpgradeFinished);
    keyOnly(b, svr::S2C_TECH_UPGRADE_CANCELED, &Player::onTechUpgradeCanceled);
    b.on<VariableValuesProto>(svr::S2C_TECH_UPGRADE_TIME_CHANGED, [](const auto& m) {
        if (!hasPositions(*m, 4, svr::S2C_TECH_UPGRADE_TIME_CHANGED)) return;
        // The key is taken from the first pair; the other three pairs contribute just their
        // values. In wire order these are the first start and end, then the second start and end.
        const int tech = m->values(0).id();
        const std::int64_t s = m->values(0).value(), e = m->values(1).value();
        const std::int64_t ns = m->values(2).value(), ne = m->values(3).value();
        player().onTechUpgradeTimeChanged(tech, s, e, ns, ne);
        raise(svr::S2C_TECH_UPGRADE_TIME_CHANGED, tech, s, e, ns, ne);
    });
    keyLevel(b, svr::S2C_PLAYERSKILL_UPGRADE_FINISHED, &Player::onPlayerSkillUpgradeFinished);
    b.on<SpeedupSucceededProto>(svr::S2C_SPEEDUP_SUCCEEDED, [](const auto& m) {
        // The body has no change in it: the update works it out and returns it, and it goes out as
        // the last event value.
        const std::int64_t change = player().onSpeedupSucceeded(m->speeduptype(), m->target(), m->endtime());
        raise(svr::S2C_SPEEDUP_SUCCEEDED, m->speeduptype(), m->target(), m->endtime(), change);
    });
    b.on<SecretaryProto>(svr::S2C_SECRETARY_UPGRADED, [](const auto& m) {
        // The update tells whether the secretary is new. The flag goes ahead of the record in the
        // event, so listeners must read the values in that order.
        const bool isNew = player().generals.onSecretaryUpgraded(*m);
        raise(svr::S2C_SECRETARY_UPGRADED, isNew, engine::MessagePtr(m));
    });
    b.on<SecretaryProto>(svr::S2C_SECRETARY_GENERAL_CHANGED, [](const auto& m) {
        player().generals.onSecretaryGeneralChanged(*m);
        raise(svr::S2C_SECRETARY_GENERAL_CHANGED, engine::MessagePtr(m));
    });
}

}  // namespace korvane::branchkit
