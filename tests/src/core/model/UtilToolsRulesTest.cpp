// VIP table, time and price rules of the shared utility table.
#include <gmock/gmock.h>

#include "tests/src/core/model/RulesFixture.h"
#include "src/core/app/UtilToolsRules.h"
#include "src/core/model/Enums.h"

namespace rulestest {
namespace {

using namespace korvane;
namespace UT = korvane::UtilTools;

class UtilToolsRulesTest : public RulesTest {};

// Seconds are rounded up to whole minutes at one gold each: 60 costs 1, 61 costs 2, and 59.5 still
// costs 1. Negative or missing seconds cost nothing. The -999 only labels the missing case in a
// failure message.
TEST_F(UtilToolsRulesTest, TimeOfGoldChargesEveryStartedMinute) {
    struct Case {
        std::optional<double> seconds;
        int gold;
    };
    for (const auto& c : std::vector<Case>{{0, 0}, {1, 1}, {60, 1}, {61, 2}, {59.5, 1}, {-5, 0}, {std::nullopt, 0}})
        EXPECT_EQ(UT::timeOfGold(c.seconds), c.gold) << c.seconds.value_or(-999);
}

// With refine level 4 and VIP 3 the divisor is 1 + 0.2 + 0.4 = 1.6, so 3600 becomes 2250. The
// bonuses are added before one division; dividing by 1.2 and then by 1.4 would give a shorter
// time.
TEST_F(UtilToolsRulesTest, BuildingTimeDividesByRefineTechnologyAndVipFactors) {
    struct Case {
        int refineLevel;
        int vip;
        double seconds;
    };
    // 3600 / (1 + 0.05 x refine + VIP factor 0 / 0.2 from 1 / 0.4 from 3 / 0.6 from 9).
    for (const auto& c : std::vector<Case>{{4, 3, 2250},
                                           {0, 0, 3600},
                                           {0, 1, 3000},
                                           {0, 2, 3000},
                                           {0, 8, 3600 / 1.4},
                                           {0, 9, 2250},
                                           {2, 12, 3600 / 1.7},
                                           {0, 15, 2250},
                                           {0, -1, 3600}}) {
        start([&](CharInfoProto& r) {
            r.mutable_vip()->set_level(c.vip);
            auto* t = r.mutable_technologies()->add_techs();
            t->set_id(mdl::TechType::BuildingRefine);
            t->set_level(c.refineLevel);
        });
        EXPECT_DOUBLE_EQ(UT::getRealNeedTime(3600), c.seconds) << c.refineLevel << " VIP " << c.vip;
    }
}

// Centre level 10 with VIP 11 gives 1 + 0.5 + 0.5 = 2, so 1000 falls to 500. The VIP steps differ
// from those of the building time, so the two rules can't share one factor list.
TEST_F(UtilToolsRulesTest, ResearchTimeDividesByScienceCentreAndVipFactors) {
    struct Case {
        int centreLevel;
        int vip;
        double seconds;
    };
    // 1000 / (1 + 0.05 x centre + VIP factor 0 below 5 / 0.2 from 5 / 0.4 from 7 / 0.5 from 11).
    for (const auto& c : std::vector<Case>{{10, 11, 500},
                                           {0, 4, 1000},
                                           {0, 5, 1000 / 1.2},
                                           {0, 7, 1000 / 1.4},
                                           {0, 10, 1000 / 1.4},
                                           {20, 12, 1000 / 2.5}}) {
        start([&](CharInfoProto& r) {
            r.mutable_vip()->set_level(c.vip);
            auto* b = r.mutable_buildings()->add_buildings();
            b->set_id(mdl::BuildingType::ScienceCenter);
            b->set_instid(7);
            b->set_level(c.centreLevel);
        });
        EXPECT_DOUBLE_EQ(UT::getRealTechNeedTime(1000), c.seconds) << c.centreLevel << " VIP " << c.vip;
    }
}

// VIP 3 is worth 0.4 to building, so 1400 / 1.4 = 1000, but nothing to research, whose first step
// is VIP 5.
TEST_F(UtilToolsRulesTest, TimeRulesWithoutTheTechnologyOrBuildingCountLevelZero) {
    start([](CharInfoProto& r) { r.mutable_vip()->set_level(3); });
    EXPECT_DOUBLE_EQ(UT::getRealNeedTime(1400), 1000);
    EXPECT_DOUBLE_EQ(UT::getRealTechNeedTime(1400), 1400);
}

// The price follows the builders owned: 1 with two, 50 with three, 500 with four, six or seven,
// and it is filled in even when nothing can be bought. The type also depends on VIP: six builders
// are the limit at VIP 8, while VIP 20 counts as the last row and may buy a seventh. Seven at VIP
// 12 is MAX_LEVEL, since no higher row could add a builder.
TEST_F(UtilToolsRulesTest, BuilderOfferByVipAndBuilders) {
    struct Case {
        int vip;
        int workers;
        UT::BuildMsgType type;
        int buyable;
        int price;
    };
    using T = UT::BuildMsgType;
    for (const auto& c : std::vector<Case>{{0, 2, T::VIP_UP, 0, 1},
                                           {1, 2, T::CAN_BUY, 1, 1},
                                           {3, 3, T::CAN_BUY, 1, 50},
                                           {5, 4, T::CAN_BUY, 1, 500},
                                           {8, 6, T::VIP_UP, 0, 500},
                                           {12, 7, T::MAX_LEVEL, 0, 500},
                                           {20, 6, T::CAN_BUY, 1, 500}}) {
        start([&](CharInfoProto& r) {
            r.mutable_vip()->set_level(c.vip);
            r.set_buildingworkercount(c.workers);
        });
        const auto offer = UT::buildWorkerOffer();
        EXPECT_EQ(UT::getBuildMsgType(), c.type) << "VIP " << c.vip << " workers " << c.workers;
        EXPECT_EQ(offer.type, c.type);
        EXPECT_EQ(offer.owned, c.workers);
        EXPECT_EQ(offer.buyable, c.buyable);
        EXPECT_EQ(offer.price, c.price);
    }
}

// The rows run from 0 to 12, so 13 reads row 12 and -3 reads row 0 instead of running off the
// table.
TEST_F(UtilToolsRulesTest, VipLevelsOutsideTheTableTakeTheNearestRow) {
    EXPECT_EQ(UT::VIP::row(0).waitingQueueCount, 1);
    EXPECT_EQ(UT::VIP::row(12).vipExp, 1000000);
    EXPECT_EQ(UT::VIP::row(13).vipExp, 1000000);
    EXPECT_EQ(UT::VIP::row(-3).freeSpeedUpTime, 5);
    EXPECT_EQ(UT::VIP::row(9).buyBuildingSeatCount, 7);
}

TEST_F(UtilToolsRulesTest, MaxLevelCheckAndUpgradeGold) {
    const auto buildings = nlohmann::json::array({{{"id", 3}, {"maxLevel", 10}}, {{"id", 4}, {"maxLevel", 5}}});
    // True means the level is still below maxLevel: 10 of 10 is false, and so is 6 of 5. A level
    // given as text is compared as a number, since as text "5" would sort after "10". An unknown
    // id gives nullopt, which is neither answer.
    EXPECT_EQ(UT::checkIsMaxLevel(buildings, 3, 10), false);
    EXPECT_EQ(UT::checkIsMaxLevel(buildings, 3, "5"), true);
    EXPECT_EQ(UT::checkIsMaxLevel(buildings, 4, 6), false);
    EXPECT_EQ(UT::checkIsMaxLevel(buildings, 9, 1), std::nullopt);

    const auto upgrades = nlohmann::json::array({{{"id", 3}, {"currentLevel", 2}, {"reqGold", 40}},
                                                 {{"id", 3}, {"currentLevel", 2}, {"reqGold", 99}},
                                                 {{"id", 4}, {"currentLevel", 2}, {"reqGold", 7}}});
    // Id and current level must both match, and of two matching rows the first counts, so 40 and
    // not 99.
    EXPECT_EQ(UT::getReqGoldOfBuilding(upgrades, 3, 2), 40);
    EXPECT_EQ(UT::getReqGoldOfBuilding(upgrades, 4, 2), 7);
    EXPECT_EQ(UT::getReqGoldOfBuilding(upgrades, 4, 3), std::nullopt);
}

// A building counts when its start and end times are both non-zero: here the first and the last of
// the four. A null list counts as 0.
TEST_F(UtilToolsRulesTest, BusyBuildersNeedBothUpgradeTimes) {
    proto::BuildingsProto list;
    auto add = [&](std::int64_t start, std::int64_t end) {
        auto* b = list.add_buildings();
        b->set_upgradestarttime(start);
        b->set_upgradeendtime(end);
    };
    add(1, 2);
    add(0, 2);
    add(1, 0);
    add(5, 9);
    EXPECT_EQ(UT::getBuildCount(&list.buildings()), 2);
    EXPECT_EQ(UT::getBuildCount(nullptr), 0);
}

}  // namespace
}  // namespace rulestest
