// Buildings, build workers, production queues and storage caps.
#include <gmock/gmock.h>

#include "engine/core/Log.h"
#include "proto/ExternalCommonProtocol.pb.h"
#include "tests/src/core/model/RulesFixture.h"
#include "src/core/model/Enums.h"
#include "src/core/model/PlayerRules.h"

namespace rulestest {
namespace {

using namespace korvane;
namespace BType = mdl::BuildingType;

// The helpers write buildings and tank jobs straight into the player's data, so a test can set up
// states by hand, such as two factories with different levels or a job that has not started.
class CapacityTest : public RulesTest {
protected:
    static proto::BuildingProto* building(CharInfoProto& r, int type, int instId, int level, bool upgrading = false) {
        auto* b = r.mutable_buildings()->add_buildings();
        b->set_id(type);
        b->set_instid(instId);
        b->set_level(level);
        // Both times are set only for a building under upgrade; the others keep the default of 0
        // and occupy no worker.
        if (upgrading) {
            b->set_upgradestarttime(1000);
            b->set_upgradeendtime(2000);
        }
        return b;
    }
    static void tankJob(CharInfoProto& r, int factory, std::int64_t startTime, int isUpgrade, int tankId = 101) {
        auto* j = r.mutable_buildingtanks()->add_buildingtanks();
        j->set_factoryinstid(factory);
        j->set_starttime(startTime);
        j->set_isupgrade(isUpgrade);
        j->mutable_tankinfo()->set_id(tankId);
    }
};

TEST_F(CapacityTest, BusyAndFreeBuilders) {
    struct Case {
        int workers, upgrading, busy, free;
    };
    // Busy workers are capped at the number owned, so the free count does not go below 0: 4
    // upgrades with 3 workers give 3 busy and 0 free, and 2 upgrades with no worker give 0 and 0.
    for (const auto& c : std::vector<Case>{{3, 4, 3, 0}, {3, 1, 1, 2}, {2, 0, 0, 2}, {0, 2, 0, 0}}) {
        start([&](CharInfoProto& r) {
            r.set_buildingworkercount(c.workers);
            building(r, BType::CommandCenter, 6, 5);
            for (int i = 0; i < c.upgrading; ++i) building(r, BType::IronFactory, 100 + i, 1, true);
        });
        EXPECT_EQ(PlayerRules::getTotalBuildingWorkerCount(player), c.workers);
        EXPECT_EQ(PlayerRules::getBusyBuildingWorkerCount(player), c.busy) << c.workers << "/" << c.upgrading;
        EXPECT_EQ(PlayerRules::getFreeBuildingWorkerCount(player), c.free) << c.workers << "/" << c.upgrading;
    }
    start([](CharInfoProto& r) { r.set_buildingworkercount(2); });
    EXPECT_EQ(PlayerRules::getBusyBuildingWorkerCount(player), 0);
}

TEST_F(CapacityTest, OutsideFieldsByCommandCentreLevel) {
    struct Case {
        int centre, fields;
    };
    // The steps are uneven (13 fields at level 19, 15 at level 20), level 0 counts like level 1,
    // and from 66 on the rows stay at 42.
    for (const auto& c :
         std::vector<Case>{{0, 2}, {1, 2}, {2, 3}, {3, 4}, {10, 9}, {19, 13}, {20, 15}, {66, 42}, {70, 42}, {99, 42}}) {
        start([&](CharInfoProto& r) {
            building(r, BType::CommandCenter, 6, c.centre);
            building(r, BType::IronFactory, 100, 1);
            building(r, BType::DiamondFactory, 101, 1);
            building(r, BType::Storage, 102, 1);
        });
        EXPECT_EQ(PlayerRules::getOutsideFieldNum(player), c.fields) << c.centre;
        // The iron and diamond factories each take a field while the storage takes none, hence 2
        // less. At centre level 0 that leaves exactly 0.
        EXPECT_EQ(PlayerRules::getOutsideFreeFieldNum(player), c.fields - 2) << c.centre;
    }
}

TEST_F(CapacityTest, BuildingLevelsSingleOrListed) {
    start([](CharInfoProto& r) {
        building(r, BType::CommandCenter, 6, 12);
        building(r, BType::ScienceCenter, 7, 4);
        building(r, BType::OilFactory, 100, 3);
        building(r, BType::OilFactory, 101, 5);
    });
    using Levels = std::vector<int>;
    EXPECT_EQ(PlayerRules::getCommandCenterLevel(player), 12);
    // Takes no player: the command centre has the fixed instance id 6, which is why the tests
    // build it under that id.
    EXPECT_EQ(PlayerRules::getCommandCenterInstId(), 6);
    // The result is a variant. A type that stands once gives its level as an int, 0 when unbuilt;
    // a type that may stand several times gives a vector, empty when there is none. std::get
    // throws on the wrong alternative, so the kind of answer is tested too.
    EXPECT_EQ(std::get<int>(PlayerRules::getBuildingCurrentLv(player, BType::ScienceCenter)), 4);
    EXPECT_EQ(std::get<int>(PlayerRules::getBuildingCurrentLv(player, BType::EquipFactory)), 0);
    EXPECT_EQ(std::get<Levels>(PlayerRules::getBuildingCurrentLv(player, BType::OilFactory)), (Levels{3, 5}));
    EXPECT_EQ(std::get<Levels>(PlayerRules::getBuildingCurrentLv(player, BType::CopperFactory)), Levels{});
    EXPECT_EQ(std::get<Levels>(PlayerRules::getBuildingCurrentLv(player, BType::Storage)), Levels{});
}

TEST_F(CapacityTest, QueuePlacesByVipLevel) {
    struct Case {
        int vip, places;
    };
    // Technologies and item builds have the same number of places, each with its own queue. One
    // entry occupies a place in either, so VIP 3 leaves 3 - 1 = 2 in both.
    for (const auto& c : std::vector<Case>{{0, 1}, {3, 3}, {12, 7}}) {
        start([&](CharInfoProto& r) {
            r.mutable_vip()->set_level(c.vip);
            auto* t = r.mutable_technologies()->add_techs();
            t->set_upgradestarttime(1);
            t->set_upgradeendtime(2);
            r.mutable_technologies()->add_techs()->set_upgradeendtime(5);  // not researching
            r.mutable_itemsinbuild()->add_itemsinbuild();
        });
        EXPECT_EQ(PlayerRules::getFreeTechQueueIdlenessNum(player), c.places - 1) << c.vip;
        EXPECT_EQ(PlayerRules::getFreeItemsBuildQueueIdlenessNum(player), c.places - 1) << c.vip;
    }
}

TEST_F(CapacityTest, TankQueuesCountFactoriesAndJobs) {
    table("BuildingConfig", nlohmann::json::array({{{"id", 8}, {"maxCount", 5}}}));
    start([](CharInfoProto& r) {
        r.mutable_vip()->set_level(3);  // 3 places per factory
        building(r, BType::TankFactory, 80, 2);
        building(r, BType::TankFactory, 81, 0);  // still unbuilt
        tankJob(r, 80, 1000, 0);
        tankJob(r, 80, 0, 0);     // not started: counts for the player, not for its factory
        tankJob(r, 80, 2000, 1);  // a refit
        tankJob(r, 81, 3000, 0, 102);
    });
    // Both factories count, even the one at level 0: 2 times 3 places.
    EXPECT_EQ(PlayerRules::getPlaneFactoryQueueCapacity(player), 6);
    // Four jobs were added and the refit is left out.
    EXPECT_EQ(PlayerRules::getTotalTankCreatingQueueLen(player), 3);
    // The value is not the capacity of 6 less 3 jobs. It matches the 3 places of the one built
    // factory less those 3 jobs.
    EXPECT_EQ(PlayerRules::getFreePlaneFactoryQueueIdlenessNum(player), 0);
    EXPECT_EQ(PlayerRules::getTankCreatingQueueLength(player, 80), 1);
    EXPECT_EQ(PlayerRules::getTankCreatingQueueLength(player, 81), 1);
    ASSERT_NE(PlayerRules::getTankCreateItem(player, 102, 3000, 81), nullptr);
    // A refit with this tank, start time and factory does exist, but the lookup passes over
    // refits.
    EXPECT_EQ(PlayerRules::getTankCreateItem(player, 101, 2000, 80), nullptr);
}

TEST_F(CapacityTest, TankFactoriesStopAtTheMostABaseMayHave) {
    table("BuildingConfig", nlohmann::json::array({{{"id", 8}, {"maxCount", 2}}}));
    start([](CharInfoProto& r) {
        building(r, BType::TankFactory, 80, 0);
        // Together with the unbuilt one there are four factories, but maxCount holds the capacity
        // to 2, one place for each factory counted.
        for (int i = 1; i < 4; ++i) building(r, BType::TankFactory, 80 + i, 1);
    });
    EXPECT_EQ(PlayerRules::getPlaneFactoryQueueCapacity(player), 2);
    EXPECT_EQ(PlayerRules::getFreePlaneFactoryQueueIdlenessNum(player), 2);
}

TEST_F(CapacityTest, FreeSpeedUpTime) {
    start();
    EXPECT_EQ(PlayerRules::getFreeSpeedupTime(player), 300);
    start([](CharInfoProto& r) { r.mutable_vip()->set_level(12); });
    EXPECT_EQ(PlayerRules::getFreeSpeedupTime(player), 3600);
    // A player without a VIP record gets 0, not the 300 seconds of the default player above.
    start([](CharInfoProto& r) { r.clear_vip(); });
    EXPECT_EQ(PlayerRules::getFreeSpeedupTime(player), 0);
}

TEST_F(CapacityTest, StorageCapsWithResourceProtection) {
    table("BuildingResourceConfig", nlohmann::json::array({
                                        {{"id", 1}, {"level", 1}, {"cap", 1000}},
                                        {{"id", 2}, {"level", 1}, {"cap", 7}},
                                        {{"id", 6}, {"level", 3}, {"cap", 500}},
                                        {{"id", 11}, {"level", 1}, {"cap", 100}},
                                        {{"id", 11}, {"level", 2}, {"cap", 200}},
                                    }));
    start([](CharInfoProto& r) {
        building(r, BType::CommandCenter, 6, 3);
        building(r, BType::IronFactory, 100, 1);
        building(r, BType::CopperFactory, 101, 1);
        building(r, BType::Storage, 110, 2);
        building(r, BType::Storage, 111, 1);
        building(r, BType::Storage, 112, 2);      // a third storage is not protected
        // A level without a row in the table gives a capacity of 0 and so adds nothing to the
        // totals below.
        building(r, BType::IronFactory, 102, 9);  // no data row
    });
    EXPECT_DOUBLE_EQ(PlayerRules::getResourceCapacity(player, 100), 1000);
    EXPECT_DOUBLE_EQ(PlayerRules::getResourceCapacity(player, 102), 0);
    // Only the first two storages count: 200 + 100.
    EXPECT_DOUBLE_EQ(PlayerRules::getProtectedResourceCapacity(player), 300);
    // The total is the factories of that resource, the command centre and all three storages: 1000
    // + 0 + 500 + 500 for iron, and 7 + 500 + 500 for copper.
    EXPECT_DOUBLE_EQ(PlayerRules::getAllBuildingsResourceCapacity(player, mdl::ResourceType::Iron), 2000);
    EXPECT_DOUBLE_EQ(PlayerRules::getAllBuildingsResourceCapacity(player, mdl::ResourceType::Copper), 1007);

    // The live player is changed without another start(), so the calls below must read the
    // technology anew. The bonus scales each capacity, totals and protected amount included: 2000
    // becomes 2400.
    auto* t = player.charInfo->mutable_technologies()->add_techs();
    t->set_id(mdl::TechType::StorageRefine);
    t->set_level(4);  // +20 %
    EXPECT_DOUBLE_EQ(PlayerRules::getResourceCapacity(player, 100), 1200);
    EXPECT_DOUBLE_EQ(PlayerRules::getResCapacityByIDAndLevel(player, BType::IronFactory, 1), 1200);
    EXPECT_DOUBLE_EQ(PlayerRules::getProtectedResourceCapacity(player), 360);
    EXPECT_DOUBLE_EQ(PlayerRules::getAllBuildingsResourceCapacity(player, mdl::ResourceType::Iron), 2400);
}

TEST_F(CapacityTest, CapacityOfAnUnknownBuildingIsZeroWithALogLine) {
    start();
    // The capture has to exist before the call that logs. The text is matched literally, with its
    // spelling, so rewording the log message breaks the check.
    engine::LogCapture log;
    EXPECT_DOUBLE_EQ(PlayerRules::getResourceCapacity(player, 4242), 0);
    EXPECT_TRUE(log.contains("invaild instId"));
}

TEST_F(CapacityTest, GoldAndProsperityRecovery) {
    struct Case {
        int current, total, gold;
    };
    // One gold restores 50 points and a started 50 costs a whole gold: 1000 missing cost 20, 1001
    // cost 21, and nothing missing costs 0.
    for (const auto& c : std::vector<Case>{{0, 1000, 20}, {0, 1001, 21}, {500, 500, 0}, {1, 51, 1}, {10, 60, 1}}) {
        start([&](CharInfoProto& r) {
            r.set_curprosperity(c.current);
            r.set_totalprosperity(c.total);
        });
        EXPECT_EQ(PlayerRules::getGoldRecoveryProsperityNeed(player), c.gold) << c.current << "/" << c.total;
    }
    start([](CharInfoProto& r) {
        // Each amount fits in 32 bits but their sum of 4000000000 does not, so the addition has to
        // be done in 64 bits.
        r.set_gold1(2000000000);
        r.set_gold2(2000000000);
    });
    EXPECT_EQ(PlayerRules::getGold(player), 4000000000LL);
}

}  // namespace
}  // namespace rulestest
