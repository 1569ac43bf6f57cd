// The player model's branches of the base's tank, item and repair jobs.
#include <array>
#include <functional>
#include <optional>
#include <tuple>
#include <utility>
#include <vector>

#include "src/core/model/branches/BranchKit.h"

namespace korvane::branchkit {

// Binds the messages about the base's tank, item and repair jobs to handlers on b. A handler
// checks that the message is long enough or has its id, unpacks it into plain numbers, passes them
// to player().production and raises an event with the same numbers, so listeners run after the
// store has changed. Start, finish and cancel messages share one layout per kind of job and are
// registered from tables; the time changes carry two more positions and have their own handlers.
// The tank count reminder changes nothing in the model.
void productionBranches(MessageBranches& b) {
    // ((tank id, count), (factory instance id, start), (-, end)) for all six job messages.
    using TankJob = void (ProductionStore::*)(int, int, int, std::int64_t, std::int64_t);
    // Starting to create and starting to upgrade have methods of their own, while all four finish
    // and cancel messages share onTankJobEnded. The store therefore is not told which of the four
    // it was; only the event's id says so.
    const std::array<std::pair<int, TankJob>, 6> tankJobs{{
        {svr::S2C_TANK_CREATE_STARTED, &ProductionStore::onCreateTanksStarted},
        {svr::S2C_TANK_CREATE_FINISHED, &ProductionStore::onTankJobEnded},
        {svr::S2C_TANK_CREATE_CANCELED, &ProductionStore::onTankJobEnded},
        {svr::S2C_TANK_UPGRADE_STARTED, &ProductionStore::onUpgradeTanksStarted},
        {svr::S2C_TANK_UPGRADE_FINISHED, &ProductionStore::onTankJobEnded},
        {svr::S2C_TANK_UPGRADE_CANCELED, &ProductionStore::onTankJobEnded},
    }};
    for (const auto& [id, op] : tankJobs) {
        b.on<VariableValuesProto>(id, [id = id, op = op](const auto& m) {
            // values(2) is read below, so a message with fewer than three positions is dropped
            // before the store or a listener sees it.
            if (!hasPositions(*m, 3, id)) return;
            // For example, ((12, 5), (3, 1000), (-, 1600)) becomes tank 12, count 5, factory 3,
            // start 1000 and end 1600.
            const int tank = m->values(0).id(), count = static_cast<int>(m->values(0).value());
            const int factory = m->values(1).id();
            // The times stay 64-bit, unlike the count, which is narrowed to int.
            const std::int64_t start = m->values(1).value(), end = m->values(2).value();
            (player().production.*op)(tank, count, factory, start, end);
            raise(id, tank, count, factory, start, end);
        });
    }
    b.on<VariableValuesProto>(svr::S2C_TANK_CREATE_UPGRADE_TIME_CHANGED, [](const auto& m) {
        // Five positions are needed here: the three of the job messages and a second pair of times
        // in positions 3 and 4.
        if (!hasPositions(*m, 5, svr::S2C_TANK_CREATE_UPGRADE_TIME_CHANGED)) return;
        const int tank = m->values(0).id(), count = static_cast<int>(m->values(0).value());
        const int factory = m->values(1).id();
        const std::int64_t s = m->values(1).value(), e = m->values(2).value();
        // All four times have the same type, so a mix-up of the two pairs would compile; the store
        // and the event both take them in the order they were sent.
        const std::int64_t ns = m->values(3).value(), ne = m->values(4).value();
        player().production.onTanksCreateUpgradeTimeChanged(tank, count, factory, s, e, ns, ne);
        raise(svr::S2C_TANK_CREATE_UPGRADE_TIME_CHANGED, tank, count, factory, s, e, ns, ne);
    });
    b.on<VariableValueProto>(svr::S2C_BASE_TANK_COUNT_CHANGED, [](const auto& m) {
        if (!hasId(*m, svr::S2C_BASE_TANK_COUNT_CHANGED)) return;
        const int count = static_cast<int>(m->value());
        // The message holds only the count. The change comes from the store's update, so that call
        // must come before the event.
        const std::int64_t change = player().production.onBaseTankCountChanged(m->id(), count);
        raise(svr::S2C_BASE_TANK_COUNT_CHANGED, m->id(), count, change);
    });
    b.on<VariableValueProto>(svr::S2C_REPAIR_TANK_COUNT_CHANGED, [](const auto& m) {
        // An absent id is a damaged body, not the 0 that empties the list.
        if (!hasId(*m, svr::S2C_REPAIR_TANK_COUNT_CHANGED)) return;
        const int count = static_cast<int>(m->value());
        // This update gives back no difference, so the event carries only the id and the count.
        player().production.onRepairTankCountChanged(m->id(), count);
        raise(svr::S2C_REPAIR_TANK_COUNT_CHANGED, m->id(), count);
    });
    // Only for the gain pop-ups: no model change.
    positional<3>(
        b, svr::S2C_SHOW_TANK_COUNT_REMINDER, [](Player&, int, int, int) {}, NeedsPlayer::No);

    // ((made item id, count), (-, start), (-, end)) for the three job messages.
    using ItemJob = void (ProductionStore::*)(int, int, std::int64_t, std::int64_t);
    // As with the tanks, finish and cancel share one method and differ only in the event's id.
    const std::array<std::pair<int, ItemJob>, 3> itemJobs{{
        {svr::S2C_BUFFITEM_CREATE_STARTED, &ProductionStore::onItemBuildStarted},
        {svr::S2C_BUFFITEM_CREATE_FINISHED, &ProductionStore::onItemJobEnded},
        {svr::S2C_BUFFITEM_CREATE_CANCELED, &ProductionStore::onItemJobEnded},
    }};
    for (const auto& [id, op] : itemJobs) {
        b.on<VariableValuesProto>(id, [id = id, op = op](const auto& m) {
            if (!hasPositions(*m, 3, id)) return;
            // For example, ((40, 2), (-, 500), (-, 800)) becomes item 40, count 2, start 500 and
            // end 800. There is no factory here, so the id in position 1 is ignored.
            const int item = m->values(0).id(), count = static_cast<int>(m->values(0).value());
            const std::int64_t start = m->values(1).value(), end = m->values(2).value();
            (player().production.*op)(item, count, start, end);
            raise(id, item, count, start, end);
        });
    }
    b.on<VariableValuesProto>(svr::S2C_BUFFITEM_CREATE_TIME_CHANGED, [](const auto& m) {
        // values(4) is the last position read, so all five must be there or nothing happens.
        if (!hasPositions(*m, 5, svr::S2C_BUFFITEM_CREATE_TIME_CHANGED)) return;
        const int item = m->values(0).id(), count = static_cast<int>(m->values(0).value());
        const std::int64_t s = m->values(1).value(), e = m->values(2).value();
        // The second pair of times follows the first, and the ids of positions 1 to 4 are not
        // read.
        const std::int64_t ns = m->values(3).value(), ne = m->values(4).value();
        player().production.onItemBuildTimeChanged(item, count, s, e, ns, ne);
        raise(svr::S2C_BUFFITEM_CREATE_TIME_CHANGED, item, count, s, e, ns, ne);
    });
}

}  // namespace korvane::branchkit
