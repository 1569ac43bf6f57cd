// The test server's campaign, from the player's state: missions fought in order with the troop sent by the
// battle engine (energy, losses to the repair list, the row's reward, the chapter record before the battle
// result), refusals that change nothing, star boxes claimed once at their threshold, venture entries bought
// within the VIP cap and given back by the day roll.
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

PlayerState playerCampaignArea() {
    PlayerState s = PlayerState::fromEnterGame(json{
        {"energy", 5},
        {"tanksAtBase",
         {{"tanks",
           json::array(
               {{{"id", 100001}, {"count", 40}}, {{"id", 100101}, {"count", 8}}, {{"id", 100301}, {"count", 40}}})}}},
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
    PlayerState s = playerCampaignArea();
    std::vector<testserver::ScenarioMessage> out;
    const auto names = areatest::run(s, "C2S_ENTER_INSTANCE", fight(10101, {100001, 40, 100101, 8}), 0, &out);
    ASSERT_FALSE(names.empty());
    EXPECT_EQ(names.front(), "S2C_CHAPTER_STATUS_CHANGED");
    EXPECT_EQ(names.back(), "S2C_INSTANCE_BATTLE_FINISHED");
    for (const char* m : {"S2C_ENERGY_CHANGE", "S2C_BASE_TANK_COUNT_CHANGED", "S2C_REPAIR_TANK_COUNT_CHANGED"})
        EXPECT_NE(std::find(names.begin(), names.end(), m), names.end()) << m;
    const json& result = out.back().body;
    EXPECT_EQ(result["result"], 0);
    const int stars = result["star"].get<int>();
    EXPECT_GE(stars, 1);
    EXPECT_EQ(s.army.energy, 4);
    // What the base lost went to the repair list.
    const std::int64_t lost = 48 - s.army.tanksAt(100001) - s.army.tanksAt(100101);
    EXPECT_GT(lost, 0);
    std::int64_t repairing = 0;
    for (const auto& [tank, count] : s.army.tanksToRepair) repairing += count;
    EXPECT_EQ(repairing, lost);
    EXPECT_EQ(result["attackerTankCount"], 48);
    EXPECT_EQ(result["defenderTankCount"], 25);  // the row's five slots of 5
    // The row's reward: "60 experience, 5 gold and a general medal".
    EXPECT_EQ(result["reward"]["experience"], 60);
    EXPECT_EQ(result["reward"]["gold"], 5);
    ASSERT_EQ(result["reward"]["items"].size(), 1u);
    EXPECT_EQ(result["reward"]["items"][0]["id"], 9601);
    EXPECT_EQ(s.itemCount(9601), 1);
    EXPECT_EQ(s.gold2, 5);
    ASSERT_NE(s.campaign.chapter(101), nullptr);
    EXPECT_EQ((*s.campaign.chapter(101))["lastFinishedInstanceId"], 10101);
    EXPECT_EQ((*s.campaign.chapter(101))["starsAchieved"], stars);
    json record;
    s.applyTo(record);
    EXPECT_EQ(record["chapters"]["chapters"][0]["instances"][0]["starsNum"], stars);
}

// The battle is the troop that was sent against the mission's enemy: the report's side A is the troop (its
// general too), side B the row's stacks; the same troop fights the same battle, a weak one loses it.
TEST(CampaignArea, TheBattleIsFoughtByTheTroopSent) {
    auto battle = [](std::vector<std::int64_t> troop, std::int64_t general = -1) {
        PlayerState s = playerCampaignArea();
        testserver::GeneralCardState card;
        card.staticId = 500001;
        card.instId = 1;
        card.level = 5;
        s.generalCards.push_back(card);
        json body = fight(10101, std::move(troop));
        body["values"][body["values"].size() - 2] = general;
        std::vector<testserver::ScenarioMessage> out;
        areatest::run(s, "C2S_ENTER_INSTANCE", body, 0, &out);
        return out.empty() ? json() : out.back().body;
    };
    const json weak = battle({100001, 2});
    EXPECT_EQ(weak["result"], 1);
    EXPECT_EQ(weak["star"], 0);
    EXPECT_EQ(weak["reward"]["experience"], 0);
    // The troop names its general by the card's instance id.
    const json strong = battle({100301, 30, 100001, 10}, 1);
    EXPECT_EQ(strong["result"], 0);
    EXPECT_GT(strong["star"], 0);
    EXPECT_EQ(battle({100301, 30, 100001, 10}, 1), strong);
    const json& report = strong["battleResult"];
    EXPECT_EQ(report["leftSideGeneral"]["staticId"], 500001);
    EXPECT_FALSE(weak["battleResult"].contains("leftSideGeneral"));
    std::vector<std::pair<int, int>> sideA, sideB;
    for (const json& f : report["fighters"])
        (f["id"].get<int>() < 6 ? sideA : sideB).emplace_back(f["tankId"].get<int>(), f["tankCount"].get<int>());
    EXPECT_EQ(sideA, (std::vector<std::pair<int, int>>{{100301, 30}, {100001, 10}}));
    EXPECT_EQ(sideB,
              (std::vector<std::pair<int, int>>{{100101, 5}, {100201, 5}, {100301, 5}, {100001, 5}, {100101, 5}}));
    EXPECT_FALSE(report["battleRounds"].empty());
}

// The mission request's second number asks for the playback or not: a skipped battle (a ticked "skip" box, every
// sweep round) is still fought and rewarded, but its result comes without the report to replay.
TEST(CampaignArea, ASkippedBattleComesWithoutItsReport) {
    struct Case {
        const char* what;
        std::int64_t skip;
        bool report;
    } cases[] = {{"watched", 0, true}, {"skipped", 1, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PlayerState s = playerCampaignArea();
        json body = fight(10101, {100301, 30, 100001, 10});
        body["values"][1] = c.skip;
        std::vector<testserver::ScenarioMessage> out;
        const auto names = areatest::run(s, "C2S_ENTER_INSTANCE", body, 0, &out);
        ASSERT_FALSE(names.empty());
        ASSERT_EQ(names.back(), "S2C_INSTANCE_BATTLE_FINISHED");
        const json& result = out.back().body;
        EXPECT_EQ(result.contains("battleResult"), c.report);
        EXPECT_EQ(result["result"], 0);
        EXPECT_GT(result["star"], 0);
        EXPECT_EQ(result["reward"]["experience"], 60);
        EXPECT_EQ(s.army.energy, 4);
        EXPECT_EQ((*s.campaign.chapter(101))["lastFinishedInstanceId"], 10101);
    }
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
        PlayerState s = playerCampaignArea();
        s.army.energy = k.energy;
        EXPECT_TRUE(areatest::run(s, "C2S_ENTER_INSTANCE", k.body, 0).empty()) << k.what;
        EXPECT_EQ(s.army.energy, k.energy) << k.what;
        EXPECT_EQ(s.army.tanksAt(100001), 40) << k.what;
    }
    // A general out on a march does not fight the mission.
    PlayerState s = playerCampaignArea();
    testserver::GeneralCardState card;
    card.staticId = 500001;
    card.instId = 1;
    card.usage = 1;
    card.movingTroopUniqId = 5001;
    s.generalCards.push_back(card);
    json body = fight(10101, {100001, 10});
    body["values"][body["values"].size() - 2] = 1;
    EXPECT_TRUE(areatest::run(s, "C2S_ENTER_INSTANCE", body, 0).empty());
    EXPECT_EQ(s.army.energy, 5);
    EXPECT_EQ(s.army.tanksAt(100001), 40);
}

TEST(CampaignArea, AVentureChapterSpendsAnEntryPerWinAndSellsMoreWhenUsedUp) {
    PlayerState s = playerCampaignArea();
    s.vip = 1;                                                                                    // one purchase a day
    EXPECT_TRUE(areatest::run(s, "C2S_CHAPTER_BUY_ENTER_TIME", {{"values", {201}}}, 0).empty());  // entries left
    EXPECT_FALSE(areatest::run(s, "C2S_ENTER_INSTANCE", fight(20101, {100301, 40, 100001, 40, 100101, 8}), 0).empty());
    json& r = *s.campaign.chapter(201);
    EXPECT_EQ(r["remainedTimes"], 4);
    r["remainedTimes"] = 0;
    EXPECT_TRUE(areatest::run(s, "C2S_ENTER_INSTANCE", fight(20102, {100301, 30}), 0).empty());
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
    PlayerState s = playerCampaignArea();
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

// The day roll at 00:00 UTC+8 gives the venture chapters their entries back and clears the day's quest
// activity, also for a player who stays connected; before the day's end it does nothing.
TEST(DayRoll, TheServerDaysStartGivesTheDailyCountsBack) {
    constexpr std::int64_t kDayMs = 86'400'000, kOffsetMs = 28'800'000;
    const std::int64_t dayStart = 20'000 * kDayMs - kOffsetMs;
    PlayerState s = playerCampaignArea();
    s.campaign.chapters.push_back({{"id", 201}, {"type", 2}, {"remainedTimes", 0}, {"todayBoughtEnterTimes", 1}});
    s.dailyPoints = 40;
    s.dailyBoxes = 6;
    s.clock.held = true;  // only the day's timer runs
    testserver::Turn enter{s, dayStart + 1000};
    testserver::AreaHandlers::all().enteredGame(enter);
    EXPECT_EQ(testserver::AreaHandlers::all().nextDue(s), dayStart + kDayMs);
    testserver::Turn early{s, dayStart + kDayMs - 1};
    testserver::AreaHandlers::all().runDue(early);
    EXPECT_EQ(s.dailyPoints, 40);
    testserver::Turn roll{s, dayStart + kDayMs};
    testserver::AreaHandlers::all().runDue(roll);
    EXPECT_EQ(s.dailyPoints, 0);
    EXPECT_EQ(s.dailyBoxes, 0);
    EXPECT_EQ((*s.campaign.chapter(201))["remainedTimes"], 5);
    EXPECT_EQ((*s.campaign.chapter(201))["todayBoughtEnterTimes"], 0);
    Names names;
    for (const auto& m : roll.out) names.push_back(m.message);
    EXPECT_NE(std::find(names.begin(), names.end(), "S2C_DAILY_QUEST_ACTIVE_VALUE_CHANGED"), names.end());
    EXPECT_NE(std::find(names.begin(), names.end(), "S2C_CHAPTER_STATUS_CHANGED"), names.end());
    EXPECT_EQ(testserver::AreaHandlers::all().nextDue(s), dayStart + 2 * kDayMs);
}

}  // namespace
