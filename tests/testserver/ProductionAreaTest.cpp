// The test server's tank, refit and item jobs, answered from the player's state: what an order spends, the
// queue it waits in, what a cancel gives back, the gold of a speed-up, what the timer grants, and the jobs
// queued behind one that ended early.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "testserver/GameState.h"
#include "tests/testserver/AreaTurn.h"

namespace {

using nlohmann::json;
using testserver::PlayerState;
using testserver::Turn;

constexpr std::int64_t kProductionAreaNow = 1'000'000'000;

// Factories 2 (level 10) and 3 (level 0), a refit factory 4 (level 10); 20 tanks 101 and 3 tanks 104 at base.
PlayerState playerProductionArea(int vip) {
    return PlayerState::fromEnterGame(
        json{{"ironres", 10000},
             {"oilres", 10000},
             {"copperres", 10000},
             {"sires", 10000},
             {"diamondres", 100},
             {"gold1", 50},
             {"gold2", 0},
             {"vip", {{"level", vip}}},
             {"buildings",
              {{"buildings",
                {{{"id", 8}, {"instId", 2}, {"level", 10}, {"positionId", 2}},
                 {{"id", 8}, {"instId", 3}, {"level", 0}, {"positionId", 3}},
                 {{"id", 9}, {"instId", 4}, {"level", 10}, {"positionId", 4}}}}}},
             {"tanksAtBase", {{"tanks", {{{"id", 101}, {"count", 20}}, {{"id", 104}, {"count", 3}}}}}},
             {"items", {{"items", {{{"id", 9501}, {"num", 3}}}}}}});
}

std::vector<std::string> runProductionArea(PlayerState& s, const std::string& request, const json& body,
                                           std::int64_t now = kProductionAreaNow,
                                           std::vector<testserver::ScenarioMessage>* out = nullptr) {
    return areatest::run(s, request, body, now, out);
}

using Names = std::vector<std::string>;

TEST(ProductionArea, TankOrdersQueueCancelAndSpeedUp) {
    PlayerState s = playerProductionArea(2);
    // Tank 101: 50 iron, 40 oil, 30 copper, 10 silicon and 20 s each; level 10 and VIP 2: 20 / 1.5 s.
    EXPECT_EQ(runProductionArea(s, "C2S_TANK_START_CREATE", {{"values", {101, 3, 2}}}),
              (Names{"S2C_RESOURCE_CHANGED", "S2C_TANK_CREATE_STARTED"}));
    EXPECT_EQ(s.iron, 10000 - 150);
    EXPECT_EQ(s.si, 10000 - 30);
    ASSERT_EQ(s.tankJobs.size(), 1u);
    EXPECT_EQ(s.tankJobs[0].startMs, kProductionAreaNow);
    EXPECT_EQ(s.tankJobs[0].endMs, kProductionAreaNow + 40000);
    runProductionArea(s, "C2S_TANK_START_CREATE", {{"values", {102, 1, 2}}});
    ASSERT_EQ(s.tankJobs.size(), 2u);
    EXPECT_EQ(s.tankJobs[1].startMs, kProductionAreaNow + 40000);  // behind the first
    // VIP 2 gives two places; a level-0 factory builds nothing; an unaffordable count is refused.
    for (const auto& body : {json{{"values", {101, 1, 2}}}, json{{"values", {101, 1, 3}}}})
        EXPECT_TRUE(runProductionArea(s, "C2S_TANK_START_CREATE", body).empty()) << body.dump();
    PlayerState poor = playerProductionArea(2);
    poor.iron = 49;
    EXPECT_TRUE(runProductionArea(poor, "C2S_TANK_START_CREATE", {{"values", {101, 1, 2}}}).empty());

    // Cancelling the running job gives back its resources and moves only the one behind it forward.
    std::vector<testserver::ScenarioMessage> out;
    EXPECT_EQ(runProductionArea(s, "C2S_TANK_CANCEL_CREATE", {{"values", {101, 3, 2, kProductionAreaNow}}},
                                kProductionAreaNow + 1000, &out),
              (Names{"S2C_RESOURCE_CHANGED", "S2C_TANK_CREATE_CANCELED", "S2C_TANK_CREATE_UPGRADE_TIME_CHANGED"}));
    EXPECT_EQ(s.iron, 10000 - 50);
    ASSERT_EQ(s.tankJobs.size(), 1u);
    EXPECT_EQ(s.tankJobs[0].startMs, kProductionAreaNow + 1000);
    EXPECT_EQ(out[2].body["values"][3]["value"], kProductionAreaNow + 1000);
    EXPECT_TRUE(runProductionArea(s, "C2S_TANK_CANCEL_CREATE", {{"values", {101, 3, 2, kProductionAreaNow}}})
                    .empty());  // gone already

    // The gold speed-up covers the whole time left (13.3 s: 1 gold) and ends the job at once.
    EXPECT_EQ(runProductionArea(s, "C2S_TANK_SPEEDUP_CREATE", {{"values", {102, 1, 2, kProductionAreaNow + 1000}}},
                                kProductionAreaNow + 1000),
              (Names{"S2C_GOLD1_CHANGE", "S2C_SPEEDUP_SUCCEEDED", "S2C_BASE_TANK_COUNT_CHANGED",
                     "S2C_TANK_CREATE_FINISHED"}));
    EXPECT_EQ(s.gold1, 49);
    EXPECT_EQ(s.tanks(102), 1);
    EXPECT_TRUE(s.tankJobs.empty());
}

TEST(ProductionArea, RefitsUseSourceTanksAndTheTimerGrantsTheResult) {
    PlayerState s = playerProductionArea(12);
    // 204 from 104 needs a tank factory of level 6: factory 2 is level 10.
    EXPECT_TRUE(
        runProductionArea(s, "C2S_TANK_START_UPGRADE", {{"values", {204, 4, 4}}}).empty());  // 3 source tanks only
    EXPECT_EQ(runProductionArea(s, "C2S_TANK_START_UPGRADE", {{"values", {204, 3, 4}}}),
              (Names{"S2C_RESOURCE_CHANGED", "S2C_BASE_TANK_COUNT_CHANGED", "S2C_TANK_UPGRADE_STARTED"}));
    EXPECT_EQ(s.tanks(104), 0);
    const auto& all = testserver::AreaHandlers::all();
    EXPECT_EQ(all.nextDue(s), s.tankJobs[0].endMs);
    Turn t{s, s.tankJobs[0].endMs, {}};
    all.runDue(t);
    ASSERT_EQ(t.out.size(), 2u);
    EXPECT_EQ(t.out[1].message, "S2C_TANK_UPGRADE_FINISHED");
    EXPECT_EQ(s.tanks(204), 3);
    // A tank factory below the row's level refuses the refit.
    PlayerState low = playerProductionArea(12);
    low.building(2)->level = 5;
    EXPECT_TRUE(runProductionArea(low, "C2S_TANK_START_UPGRADE", {{"values", {204, 1, 4}}}).empty());
}

TEST(ProductionArea, ItemJobsSpendMaterialAndFinishWhenSpedUp) {
    PlayerState s = playerProductionArea(12);
    // Recipe 1: 1 material 9501 and 5 diamonds per unit, 600 s each.
    EXPECT_TRUE(runProductionArea(s, "C2S_BUFFITEM_START_CREATE", {{"values", {1, 4}}}).empty());  // 3 material only
    EXPECT_EQ(runProductionArea(s, "C2S_BUFFITEM_START_CREATE", {{"values", {1, 2}}}),
              (Names{"S2C_RESOURCE_CHANGED", "S2C_ITEM_NUM_CHANGE", "S2C_BUFFITEM_CREATE_STARTED"}));
    EXPECT_EQ(s.diamond, 90);
    EXPECT_EQ(s.itemCount(9501), 1);
    runProductionArea(s, "C2S_BUFFITEM_START_CREATE", {{"values", {1, 1}}});
    ASSERT_EQ(s.itemJobs.size(), 2u);
    EXPECT_EQ(s.itemJobs[1].startMs, kProductionAreaNow + 1'200'000);
    // 61 s left costs 2 gold; the job behind moves forward.
    const std::int64_t at = kProductionAreaNow + 1'200'000 - 61'000;
    EXPECT_EQ(runProductionArea(s, "C2S_BUFFITEM_SPEEDUP_CREATE", {{"values", {1, kProductionAreaNow}}}, at),
              (Names{"S2C_GOLD1_CHANGE", "S2C_ITEM_NUM_CHANGE", "S2C_BUFFITEM_CREATE_FINISHED",
                     "S2C_BUFFITEM_CREATE_TIME_CHANGED"}));
    EXPECT_EQ(s.gold1, 48);
    EXPECT_EQ(s.itemCount(9201), 2);
    EXPECT_EQ(s.itemJobs[0].startMs, at);
    EXPECT_EQ(runProductionArea(s, "C2S_BUFFITEM_CANCEL_CREATE", {{"values", {1, at}}}, at),
              (Names{"S2C_RESOURCE_CHANGED", "S2C_ITEM_NUM_CHANGE", "S2C_BUFFITEM_CREATE_CANCELED"}));
    EXPECT_EQ(s.itemCount(9501), 1);
    EXPECT_EQ(s.diamond, 90);  // the cancelled job's 5 back

    // The jobs and holdings are written back into the next enter-game record.
    runProductionArea(s, "C2S_TANK_START_CREATE", {{"values", {101, 1, 2}}});
    json record;
    s.applyTo(record);
    const PlayerState again = PlayerState::fromEnterGame(record);
    ASSERT_EQ(again.tankJobs.size(), 1u);
    EXPECT_EQ(again.tankJobs[0].tankId, 101);
    EXPECT_EQ(again.itemCount(9201), 2);
    EXPECT_EQ(again.tanks(101), 20);
}

}  // namespace
