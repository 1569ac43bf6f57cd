// The test server's campaign, from the player's state: missions fought in order with the troop sent (energy,
// losses to the repair list, the chapter record before the battle result), refusals that change nothing, star
// boxes claimed once at their threshold and venture entries bought within the VIP cap.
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

PlayerState player() {
    PlayerState s = PlayerState::fromEnterGame(
        json{{"energy", 5},
             {"tanksAtBase",
              {{"tanks", json::array({{{"id", 100001}, {"count", 40}}, {{"id", 100101}, {"count", 8}}})}}},
             {"chapters", {{"chapters", json::array({{{"id", 101}, {"type", 1}, {"lastFinishedInstanceId", 0}}})}}}});
    s.gold1 = 200;
    return s;
}

json fight(std::int64_t mission, std::vector<std::int64_t> troop) {
    std::vector<std::int64_t> v{mission, 0, static_cast<std::int64_t>(troop.size() / 2)};
    for (std::size_t i = 0; i < troop.size(); i += 2) {
        v.push_back(static_cast<std::int64_t>(i / 2));
        v.push_back(troop[i]);
        v.push_back(troop[i + 1]);
    }
    v.push_back(-1);
    v.push_back(-1);
    return {{"values", v}};
}

TEST(CampaignArea, AMissionWonMovesTheChapterOnBeforeItsResult) {
    PlayerState s = player();
    std::vector<testserver::ScenarioMessage> out;
    const auto names = areatest::run(s, "C2S_ENTER_INSTANCE", fight(10101, {100001, 30}), 0, &out);
    ASSERT_FALSE(names.empty());
    EXPECT_EQ(names.front(), "S2C_CHAPTER_STATUS_CHANGED");
    EXPECT_EQ(names.back(), "S2C_INSTANCE_BATTLE_FINISHED");
    for (const char* m : {"S2C_ENERGY_CHANGE", "S2C_BASE_TANK_COUNT_CHANGED", "S2C_REPAIR_TANK_COUNT_CHANGED"})
        EXPECT_NE(std::find(names.begin(), names.end(), m), names.end()) << m;
    const json& result = out.back().body;
    EXPECT_EQ(result["result"], 0);
    EXPECT_EQ(result["star"], 2);  // 25 enemy tanks against 30: a fifth lost
    EXPECT_EQ(s.army.energy, 4);
    EXPECT_EQ(s.army.tanksAt(100001), 34);
    ASSERT_NE(s.campaign.chapter(101), nullptr);
    EXPECT_EQ((*s.campaign.chapter(101))["lastFinishedInstanceId"], 10101);
    EXPECT_EQ((*s.campaign.chapter(101))["starsAchieved"], 2);
    json record;
    s.applyTo(record);
    EXPECT_EQ(record["chapters"]["chapters"][0]["instances"][0]["starsNum"], 2);
    EXPECT_EQ(record["tanksToRepair"]["tanks"][0]["count"], 6);
}

TEST(CampaignArea, RefusedMissionsChangeNothing) {
    const struct {
        const char* what;
        json body;
        int energy;
    } cases[] = {{"not the next mission", fight(10103, {100001, 10}), 5},
                 {"more tanks than at base", fight(10101, {100101, 9}), 5},
                 {"no energy", fight(10101, {100001, 10}), 0},
                 {"no such mission", fight(99999, {100001, 10}), 5},
                 {"no troop", json{{"values", {10101, 0, 0, -1, -1}}}, 5}};
    for (const auto& k : cases) {
        PlayerState s = player();
        s.army.energy = k.energy;
        EXPECT_TRUE(areatest::run(s, "C2S_ENTER_INSTANCE", k.body, 0).empty()) << k.what;
        EXPECT_EQ(s.army.energy, k.energy) << k.what;
        EXPECT_EQ(s.army.tanksAt(100001), 40) << k.what;
    }
}

TEST(CampaignArea, AVentureChapterSpendsAnEntryPerWinAndSellsMoreWhenUsedUp) {
    PlayerState s = player();
    s.vip = 1;  // one purchase a day
    EXPECT_TRUE(areatest::run(s, "C2S_CHAPTER_BUY_ENTER_TIME", {{"values", {201}}}, 0).empty());  // entries left
    EXPECT_FALSE(areatest::run(s, "C2S_ENTER_INSTANCE", fight(20101, {100001, 40}), 0).empty());
    json& r = *s.campaign.chapter(201);
    EXPECT_EQ(r["remainedTimes"], 4);
    r["remainedTimes"] = 0;
    EXPECT_TRUE(areatest::run(s, "C2S_ENTER_INSTANCE", fight(20102, {100001, 30}), 0).empty());
    EXPECT_EQ(areatest::run(s, "C2S_CHAPTER_BUY_ENTER_TIME", {{"values", {201}}}, 0),
              (Names{"S2C_GOLD1_CHANGE", "S2C_CHAPTER_STATUS_CHANGED"}));
    EXPECT_EQ(s.gold1, 50);
    EXPECT_EQ((*s.campaign.chapter(201))["remainedTimes"], 5);
    (*s.campaign.chapter(201))["remainedTimes"] = 0;
    s.gold1 = 1000;
    EXPECT_TRUE(areatest::run(s, "C2S_CHAPTER_BUY_ENTER_TIME", {{"values", {201}}}, 0).empty());  // the cap
    EXPECT_TRUE(areatest::run(s, "C2S_CHAPTER_BUY_ENTER_TIME", {{"values", {101}}}, 0).empty());  // main line
}

TEST(CampaignArea, AStarBoxIsClaimedOnceAtItsThreshold) {
    PlayerState s = player();
    json& r = *s.campaign.chapter(101);
    r["starsAchieved"] = 7;
    EXPECT_TRUE(areatest::run(s, "C2S_CHAPTER_CLAIM_STAR_REWARD", {{"values", {101, 1}}}, 0).empty());
    r["starsAchieved"] = 8;
    const auto names = areatest::run(s, "C2S_CHAPTER_CLAIM_STAR_REWARD", {{"values", {101, 1}}}, 0);
    ASSERT_FALSE(names.empty());
    EXPECT_EQ(names.back(), "S2C_CHAPTER_STATUS_CHANGED");
    EXPECT_EQ((*s.campaign.chapter(101))["levelOneRewardClaimed"], true);
    EXPECT_EQ(s.gold(), 230);  // the box's 30 gold
    EXPECT_TRUE(areatest::run(s, "C2S_CHAPTER_CLAIM_STAR_REWARD", {{"values", {101, 1}}}, 0).empty());
    EXPECT_TRUE(areatest::run(s, "C2S_CHAPTER_CLAIM_STAR_REWARD", {{"values", {102, 1}}}, 0).empty());  // no record
}

}  // namespace
