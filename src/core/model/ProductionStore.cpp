/*
 * Applies tank and item production messages to the lists inside the player record. Counts of tanks
 * at the base and under repair are upserted by tank id, while jobs are appended when they start
 * and later looked up by the key functions below. A time change rewrites the start time, which is
 * part of that key, so later messages about the job must carry the new one. The store holds no
 * state but the reference to its player.
 */
#include "src/core/model/ProductionStore.h"

#include "proto/ExternalCommonProtocol.pb.h"
#include "src/core/model/Player.h"
#include "src/core/model/PlayerListOps.h"

namespace korvane {

using namespace listops;

namespace {

// Production jobs have no id: a job is the one of that content and start time.
auto tankJobKey(int tankId, int count, int factoryInstId, std::int64_t startTime) {
    // Captured by value, since the returned predicate outlives this function's parameters. All
    // four fields must agree; two jobs alike in all of them cannot be told apart, and the search
    // settles for the first.
    return [=](const proto::TankInBuildProto& j) {
        return j.tankinfo().id() == tankId && j.tankinfo().count() == count && j.factoryinstid() == factoryInstId &&
               j.starttime() == startTime;
    };
}
auto itemJobKey(int itemMadeId, int count, std::int64_t startTime) {
    return [=](const proto::ItemInBuildProto& j) {
        return j.itemmadeid() == itemMadeId && j.count() == count && j.starttime() == startTime;
    };
}

}  // namespace

std::int64_t ProductionStore::onBaseTankCountChanged(int tankId, int tankCount) {
    if (!player_.charInfo) return 0;
    return upsertCount(
        player_.charInfo->mutable_tanksatbase()->mutable_tanks(), tankId, tankCount,
        [](const auto& t) { return t.count(); }, [](auto& t, int c) { t.set_count(c); });
}

void ProductionStore::onRepairTankCountChanged(int tankId, int tankCount) {
    if (!player_.charInfo) return;
    auto* tanks = player_.charInfo->mutable_tankstorepair()->mutable_tanks();
    // The count is ignored for id 0, and the early return keeps that id from being entered as a
    // tank of its own.
    if (tankId == 0) {
        tanks->Clear();
        return;
    }
    upsertCount(
        tanks, tankId, tankCount, [](const auto& t) { return t.count(); }, [](auto& t, int c) { t.set_count(c); });
}

// Shared by building and upgrading, which differ only in the isUpgrade mark. The job is appended
// without a search for an equal one, so a start message applied twice leaves two entries.
void ProductionStore::startTankJob(int tankId, int count, int factoryInstId, std::int64_t startTime,
                                   std::int64_t endTime, int isUpgrade) {
    if (!player_.charInfo) return;
    auto* job = player_.charInfo->mutable_buildingtanks()->add_buildingtanks();
    job->set_starttime(startTime);
    job->set_endtime(endTime);
    job->mutable_tankinfo()->set_id(tankId);
    job->mutable_tankinfo()->set_count(count);
    job->set_factoryinstid(factoryInstId);
    job->set_isupgrade(isUpgrade);
}

void ProductionStore::onTankJobEnded(int tankId, int count, int factoryInstId, std::int64_t startTime, std::int64_t) {
    // The presence check comes first because the mutable accessor would otherwise create an empty
    // queue in the record just to search it. The end time is no part of the key, so a job is found
    // whatever end the message names.
    if (!player_.charInfo || !player_.charInfo->has_buildingtanks()) return;
    removeFirst(player_.charInfo->mutable_buildingtanks()->mutable_buildingtanks(),
                tankJobKey(tankId, count, factoryInstId, startTime));
}

void ProductionStore::onCreateTanksStarted(int tankId, int count, int factoryInstId, std::int64_t startTime,
                                           std::int64_t endTime) {
    startTankJob(tankId, count, factoryInstId, startTime, endTime, 0);
}

void ProductionStore::onUpgradeTanksStarted(int tankId, int count, int factoryInstId, std::int64_t startTime,
                                            std::int64_t endTime) {
    startTankJob(tankId, count, factoryInstId, startTime, endTime, 1);
}

// The old start time finds the job and the new one then becomes its key. A job started at 1000 and
// moved to 940 is found by onTankJobEnded only with 940. An unknown job is left alone, not added.
void ProductionStore::onTanksCreateUpgradeTimeChanged(int tankId, int count, int factoryInstId, std::int64_t startTime,
                                                      std::int64_t, std::int64_t newStartTime,
                                                      std::int64_t newEndTime) {
    if (!player_.charInfo || !player_.charInfo->has_buildingtanks()) return;
    if (auto* job = findFirst(player_.charInfo->mutable_buildingtanks()->mutable_buildingtanks(),
                              tankJobKey(tankId, count, factoryInstId, startTime))) {
        job->set_starttime(newStartTime);
        job->set_endtime(newEndTime);
    }
}

// Looks at the start time alone, across all factories, so of two jobs begun at the same moment the
// first in the queue is returned. The pointer is into the record: writing through it changes the
// queue, and it must not be kept once jobs are removed.
proto::TankInBuildProto* ProductionStore::findBuildingTanksWithStartTime(std::int64_t startTime) const {
    if (!player_.charInfo || !player_.charInfo->has_buildingtanks()) return nullptr;
    return findFirst(player_.charInfo->mutable_buildingtanks()->mutable_buildingtanks(),
                     [&](const auto& j) { return j.starttime() == startTime; });
}

// Items have one queue without a factory, so content and start time are all that later identifies
// the job.
void ProductionStore::onItemBuildStarted(int itemMadeId, int count, std::int64_t startTime, std::int64_t endTime) {
    if (!player_.charInfo) return;
    auto* job = player_.charInfo->mutable_itemsinbuild()->add_itemsinbuild();
    job->set_starttime(startTime);
    job->set_endtime(endTime);
    job->set_itemmadeid(itemMadeId);
    job->set_count(count);
}

void ProductionStore::onItemJobEnded(int itemMadeId, int count, std::int64_t startTime, std::int64_t) {
    if (!player_.charInfo || !player_.charInfo->has_itemsinbuild()) return;
    removeFirst(player_.charInfo->mutable_itemsinbuild()->mutable_itemsinbuild(),
                itemJobKey(itemMadeId, count, startTime));
}

// As with tanks, the job is matched by its old start time, and later messages must use the new
// one.
void ProductionStore::onItemBuildTimeChanged(int itemMadeId, int count, std::int64_t startTime, std::int64_t,
                                             std::int64_t newStartTime, std::int64_t newEndTime) {
    if (!player_.charInfo || !player_.charInfo->has_itemsinbuild()) return;
    if (auto* job = findFirst(player_.charInfo->mutable_itemsinbuild()->mutable_itemsinbuild(),
                              itemJobKey(itemMadeId, count, startTime))) {
        job->set_starttime(newStartTime);
        job->set_endtime(newEndTime);
    }
}

}  // namespace korvane
