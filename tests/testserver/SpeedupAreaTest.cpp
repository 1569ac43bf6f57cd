// Speed-ups at the test server: an item used from the bag, or bought and used, takes its time off a building
// upgrade, a research, or a tank or refit job (finishing it when nothing is left, and moving the queue behind
// it up); the gold finish of a building pays only the minutes beyond the free ones.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "testserver/GameState.h"
#include "tests/testserver/AreaTurn.h"

namespace {

using nlohmann::json;
using testserver::PlayerState;
using Names = std::vector<std::string>;

constexpr std::int64_t kSpeedupAreaNow = 1'000'000'000;
constexpr std::int64_t kMinute = 60'000;

// VIP 0 (5 free minutes), 40 gold. Tank factory 2 upgrading for 30 more minutes, research 1 under way for 30
// more minutes, two tank jobs in factory 2's queue (the second waits behind the first), 1- and 480-minute
// items of each kind.
PlayerState playerSpeedupArea() {
    PlayerState s = PlayerState::fromEnterGame(json{{"gold1", 40},
                                                    {"gold2", 0},
                                                    {"vip", {{"level", 0}}},
                                                    {"buildings",
                                                     {{"buildings",
                                                       {{{"id", 8},
                                                         {"instId", 2},
                                                         {"level", 4},
                                                         {"positionId", 2},
                                                         {"upgradeStartTime", kSpeedupAreaNow - kMinute},
                                                         {"upgradeEndTime", kSpeedupAreaNow + 30 * kMinute}}}}}},
                                                    {"items",
                                                     {{"items",
                                                       {{{"id", 9001}, {"num", 2}},
                                                        {{"id", 9006}, {"num", 1}},
                                                        {{"id", 9007}, {"num", 1}},
                                                        {{"id", 9013}, {"num", 1}}}}}}});
    testserver::TechState tech;
    tech.id = 1;
    tech.startMs = kSpeedupAreaNow - kMinute;
    tech.endMs = kSpeedupAreaNow + 30 * kMinute;
    s.techs.push_back(tech);
    testserver::TankJobState first, second;
    first.tankId = second.tankId = 101;
    first.count = second.count = 1;
    first.factoryInstId = second.factoryInstId = 2;
    first.startMs = kSpeedupAreaNow - kMinute;
    first.endMs = kSpeedupAreaNow + 10 * kMinute;
    second.startMs = first.endMs;
    second.endMs = first.endMs + 10 * kMinute;
    s.tankJobs = {first, second};
    return s;
}

json values(std::vector<std::int64_t> v) { return {{"values", v}}; }

TEST(SpeedupArea, ItemsTakeTheirTimeOffTheJobTheyServe) {
    const struct {
        const char* what;
        json body;
        Names answers;
        std::int64_t newEnd;  // of the job sped up, ms after now
    } cases[] = {
        {"a minute off the upgrade",
         values({9001, 1, 2}),
         {"S2C_ITEM_NUM_CHANGE", "S2C_SPEEDUP_SUCCEEDED", "S2C_ITEM_CONSUMED"},
         29 * kMinute},
        {"two minutes for two items",
         values({9001, 2, 2}),
         {"S2C_ITEM_NUM_CHANGE", "S2C_SPEEDUP_SUCCEEDED", "S2C_ITEM_CONSUMED"},
         28 * kMinute},
        {"eight hours finish the upgrade",
         values({9006, 1, 2}),
         {"S2C_ITEM_NUM_CHANGE", "S2C_SPEEDUP_SUCCEEDED", "S2C_BUILDING_UPGRADE_FINISHED", "S2C_ITEM_CONSUMED"},
         0},
        {"a minute off the research",
         values({9013, 1, 1}),
         {"S2C_ITEM_NUM_CHANGE", "S2C_SPEEDUP_SUCCEEDED", "S2C_ITEM_CONSUMED"},
         29 * kMinute},
        // The job behind it starts a minute earlier.
        {"a minute off the tank job",
         values({9007, 1, kSpeedupAreaNow - kMinute}),
         {"S2C_ITEM_NUM_CHANGE", "S2C_SPEEDUP_SUCCEEDED", "S2C_TANK_CREATE_UPGRADE_TIME_CHANGED", "S2C_ITEM_CONSUMED"},
         9 * kMinute},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        PlayerState s = playerSpeedupArea();
        std::vector<testserver::ScenarioMessage> out;
        ASSERT_EQ(areatest::run(s, "C2S_USE_ITEM", c.body, kSpeedupAreaNow, &out), c.answers);
        const json& sped = out[1].body;
        EXPECT_EQ(sped["endTime"].get<std::int64_t>(), kSpeedupAreaNow + c.newEnd);
        const auto id = c.body["values"][0].get<int>();
        EXPECT_EQ(s.itemCount(id), playerSpeedupArea().itemCount(id) - c.body["values"][1].get<int>());
        if (id == 9007) {
            EXPECT_EQ(s.tankJobs[0].endMs, kSpeedupAreaNow + c.newEnd);
            EXPECT_EQ(s.tankJobs[1].startMs, kSpeedupAreaNow + c.newEnd);
        }
    }
    PlayerState s = playerSpeedupArea();
    areatest::run(s, "C2S_USE_ITEM", values({9006, 1, 2}), kSpeedupAreaNow);
    EXPECT_EQ(s.building(2)->level, 5);
    EXPECT_FALSE(s.building(2)->upgrading());
}

// A march item takes its share of the leg off a troop on its way, with the troop's new times; a share that
// is more than is left ends the leg now, and a troop that is not marching takes none.
TEST(SpeedupArea, AMarchItemTakesItsShareOfTheLegOff) {
    PlayerState s = playerSpeedupArea();
    s.items[9022] = 2;  // 50 %
    s.items[9024] = 1;  // 100 %
    s.army.movingTroops.push_back({{"uniqid", 7001},
                                   {"type", 1},
                                   {"status", 1},
                                   {"startTime", kSpeedupAreaNow - 10 * kMinute},
                                   {"endTime", kSpeedupAreaNow + 30 * kMinute},
                                   {"targetx", 10},
                                   {"targety", 10}});
    std::vector<testserver::ScenarioMessage> out;
    ASSERT_EQ(areatest::run(s, "C2S_USE_ITEM", values({9022, 1, 7001}), kSpeedupAreaNow, &out),
              (Names{"S2C_ITEM_NUM_CHANGE", "S2C_SPEEDUP_SUCCEEDED", "S2C_TROOP_STATUS_CHANGED", "S2C_ITEM_CONSUMED"}));
    EXPECT_EQ(out[1].body["speedupType"], 4);
    EXPECT_EQ(out[1].body["target"], 7001);
    EXPECT_EQ(out[1].body["endTime"], kSpeedupAreaNow + 10 * kMinute);  // half of the 40-minute leg
    EXPECT_EQ(out[2].body["values"][3], kSpeedupAreaNow + 10 * kMinute);
    EXPECT_EQ(s.army.movingTroops[0]["endTime"], kSpeedupAreaNow + 10 * kMinute);
    EXPECT_EQ(s.itemCount(9022), 1);

    areatest::run(s, "C2S_USE_ITEM", values({9024, 1, 7001}), kSpeedupAreaNow);
    EXPECT_EQ(s.army.movingTroops[0]["endTime"], kSpeedupAreaNow);

    s.army.movingTroops[0]["status"] = 2;  // gathering
    testserver::Turn t{s, kSpeedupAreaNow};
    (*testserver::AreaHandlers::all().find("C2S_USE_ITEM"))(values({9022, 1, 7001}), t);
    EXPECT_TRUE(t.out.empty());
    EXPECT_FALSE(t.refusals.empty());
    EXPECT_EQ(s.itemCount(9022), 1);
}

TEST(SpeedupArea, BuyAndUsePaysTheShopPriceAndLeavesTheBag) {
    PlayerState s = playerSpeedupArea();
    // Shop entry 9001 sells item 9001 (one minute) for 1 gold.
    EXPECT_EQ(areatest::run(s, "C2S_BUY_AND_USE_ITEM", values({9001, 9001, 1, 2}), kSpeedupAreaNow),
              (Names{"S2C_GOLD1_CHANGE", "S2C_SPEEDUP_SUCCEEDED"}));
    EXPECT_EQ(s.gold(), 39);
    EXPECT_EQ(s.itemCount(9001), 2);
    // Gold paid anywhere counts on the gold spending list.
    EXPECT_EQ(testserver::saleProgress(s, 1802, kSpeedupAreaNow), 1);
    EXPECT_EQ(s.building(2)->endMs, kSpeedupAreaNow + 29 * kMinute);
}

TEST(SpeedupArea, RefusedWithoutARunningJobOrTheGoldAndNothingIsSpent) {
    const struct {
        const char* what;
        const char* request;
        json body;
    } cases[] = {
        {"no target", "C2S_USE_ITEM", values({9001, 1})},
        {"a building that is not upgrading", "C2S_USE_ITEM", values({9001, 1, 3})},
        {"a building item on a research", "C2S_USE_ITEM", values({9001, 1, 1})},
        {"a tank job that is not there", "C2S_USE_ITEM", values({9007, 1, kSpeedupAreaNow})},
        {"bought for a job that is not there", "C2S_BUY_AND_USE_ITEM", values({9013, 9013, 1, 7})},
        {"bought under another item's entry", "C2S_BUY_AND_USE_ITEM", values({9002, 9001, 1, 2})},
        {"bought short of gold", "C2S_BUY_AND_USE_ITEM", values({9017, 9017, 1, 1})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        PlayerState s = playerSpeedupArea();
        testserver::Turn t{s, kSpeedupAreaNow};
        (*testserver::AreaHandlers::all().find(c.request))(c.body, t);
        EXPECT_TRUE(t.out.empty());
        EXPECT_FALSE(t.refusals.empty());
        EXPECT_EQ(s.itemCount(9001), 2);
        EXPECT_EQ(s.gold(), 40);
        EXPECT_EQ(s.building(2)->endMs, kSpeedupAreaNow + 30 * kMinute);
    }
}

TEST(SpeedupArea, TheGoldFinishOfABuildingPaysTheMinutesBeyondTheFreeOnes) {
    PlayerState s = playerSpeedupArea();
    // 30 minutes left, 5 free at VIP 0: 25 gold.
    EXPECT_EQ(areatest::run(s, "C2S_BUILDING_SPEEDUP_UPGRADE", {{"value", 2}}, kSpeedupAreaNow),
              (Names{"S2C_GOLD1_CHANGE", "S2C_SPEEDUP_SUCCEEDED", "S2C_BUILDING_UPGRADE_FINISHED"}));
    EXPECT_EQ(s.gold(), 15);
    EXPECT_EQ(s.building(2)->level, 5);
    // Within the free minutes it costs nothing.
    PlayerState free = playerSpeedupArea();
    free.building(2)->endMs = kSpeedupAreaNow + 5 * kMinute;
    EXPECT_EQ(areatest::run(free, "C2S_BUILDING_SPEEDUP_UPGRADE", {{"value", 2}}, kSpeedupAreaNow),
              (Names{"S2C_SPEEDUP_SUCCEEDED", "S2C_BUILDING_UPGRADE_FINISHED"}));
    EXPECT_EQ(free.gold(), 40);
}

}  // namespace
