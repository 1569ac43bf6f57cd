#pragma once
// The tanks at the base and under repair, and the production queues of tanks (built or upgraded, per factory)
// and of items, kept in the player record. The player model owns one (Player.production); the production
// branches hand it their messages. Every update does nothing before the first enter-game. Jobs have no id:
// they are found by their content and start time.
#include <cstdint>

#include "proto/ProtocolForward.h"

namespace korvane {

class Player;

class ProductionStore {
public:
    explicit ProductionStore(Player& player) : player_(player) {}

    // Change of the count at the base.
    std::int64_t onBaseTankCountChanged(int tankId, int tankCount);
    // Tank type 0 empties the repair list.
    void onRepairTankCountChanged(int tankId, int tankCount);
    void onCreateTanksStarted(int tankId, int count, int factoryInstId, std::int64_t startTime, std::int64_t endTime);
    void onUpgradeTanksStarted(int tankId, int count, int factoryInstId, std::int64_t startTime, std::int64_t endTime);
    // A build or refit job that finished or was cancelled leaves the queue.
    void onTankJobEnded(int tankId, int count, int factoryInstId, std::int64_t startTime, std::int64_t endTime);
    void onTanksCreateUpgradeTimeChanged(int tankId, int count, int factoryInstId, std::int64_t startTime,
                                         std::int64_t endTime, std::int64_t newStartTime, std::int64_t newEndTime);
    void onItemBuildStarted(int itemMadeId, int count, std::int64_t startTime, std::int64_t endTime);
    // An item job that finished or was cancelled leaves the queue.
    void onItemJobEnded(int itemMadeId, int count, std::int64_t startTime, std::int64_t endTime);
    void onItemBuildTimeChanged(int itemMadeId, int count, std::int64_t startTime, std::int64_t endTime,
                                std::int64_t newStartTime, std::int64_t newEndTime);
    proto::TankInBuildProto* findBuildingTanksWithStartTime(std::int64_t startTime) const;

private:
    void startTankJob(int tankId, int count, int factoryInstId, std::int64_t startTime, std::int64_t endTime,
                      int isUpgrade);

    Player& player_;
};

}  // namespace korvane
