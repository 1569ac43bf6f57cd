// The test server's sign-in gifts and growth fund, from the player's state: each consecutive day once when the
// run reaches it, cumulative rewards in day order, the fund bought once with the VIP level and gold it needs,
// and its gold once per reached level; the new block or record before the claim's own answer.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/testserver/AreaTurn.h"
#include "testserver/GameState.h"

namespace {

using nlohmann::json;
using testserver::PlayerState;
using Names = std::vector<std::string>;
constexpr std::int64_t kSignInAreaNow = 1'700'000'000'000;

PlayerState signedIn(int consecutive, int flag, int cumulative, int earned) {
    PlayerState s;
    s.signIn.consecutiveNum = consecutive;
    s.signIn.consecutiveFlag = flag;
    s.signIn.cumulativeNum = cumulative;
    s.signIn.cumulativeRewardNum = earned;
    return s;
}

TEST(SignInArea, ConsecutiveGiftsOnceEachForEveryReachedDay) {
    struct Case {
        int count, flag, index;
        bool granted;
        int flagAfter;
    };
    const Case cases[] = {
        {3, 5, 1, true, 7},     // day 2 of days 1 and 3 claimed
        {3, 5, 0, false, 5},    // day 1 claimed already
        {3, 5, 3, false, 5},    // day 4 not reached
        {7, 0, 6, true, 64},    // a run above five days claims too
        {3, 0, -1, false, 0},   // no such day
        {40, 0, 35, false, 0},  // past the flag's days
        {9, 0, 8, false, 0},    // past the table's eight days
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        PlayerState s = signedIn(c.count, c.flag, 0, 0);
        std::vector<testserver::ScenarioMessage> out;
        const Names names = areatest::run(s, "C2S_CONTSIGN_RECEIVE_CONSECUTIVE_SIGN_REWARD", {{"value", c.index}},
                                          kSignInAreaNow, &out);
        EXPECT_EQ(s.signIn.consecutiveFlag, c.flagAfter);
        if (!c.granted) {
            EXPECT_TRUE(names.empty());
            continue;
        }
        ASSERT_GE(names.size(), 2u);
        EXPECT_EQ(Names(names.end() - 2, names.end()),
                  (Names{"S2C_CONTSIGN", "S2C_CONTSIGN_CONSECUTIVE_REWARD_RECEIVED"}));
        EXPECT_EQ(out[out.size() - 2].body["consecutiveReceiveFlag"], c.flagAfter);
        EXPECT_EQ(out.back().body["value"], c.index);
        EXPECT_EQ(s.gold2, 10 * (c.index + 1));  // the row's gold
    }
    // Day 2's item: two of item 9003.
    PlayerState s = signedIn(3, 5, 0, 0);
    areatest::run(s, "C2S_CONTSIGN_RECEIVE_CONSECUTIVE_SIGN_REWARD", {{"value", 1}}, kSignInAreaNow);
    EXPECT_EQ(s.itemCount(9003), 2);
    // 200 experience, rank experience as the calendar names it; the commander's level stays.
    EXPECT_EQ(s.commander.rankExp, 200);
    EXPECT_EQ(s.level, 1);
}

TEST(SignInArea, CumulativeRewardsGoInDayOrderUntilNoneIsEarned) {
    PlayerState s = signedIn(0, 0, 3, 2);  // days 2 and 3 earned
    std::vector<testserver::ScenarioMessage> out;
    Names names = areatest::run(s, "C2S_CONTSIGN_RECEIVE_CUMULATIVE_SIGN_REWARD", json::object(), kSignInAreaNow, &out);
    ASSERT_GE(names.size(), 2u);
    EXPECT_EQ(Names(names.end() - 2, names.end()), (Names{"S2C_CONTSIGN", "S2C_CONTSIGN_CUMULATIVE_REWARD_RECEIVED"}));
    EXPECT_EQ(out[out.size() - 2].body["cumulativeRewardNum"], 1);
    EXPECT_EQ(s.gold2, 40);  // day 2's row
    EXPECT_EQ(s.commander.rankExp, 100);
    areatest::run(s, "C2S_CONTSIGN_RECEIVE_CUMULATIVE_SIGN_REWARD", json::object(), kSignInAreaNow);
    EXPECT_EQ(s.gold2, 40 + 60);  // then day 3's
    EXPECT_EQ(s.signIn.cumulativeRewardNum, 0);
    EXPECT_TRUE(
        areatest::run(s, "C2S_CONTSIGN_RECEIVE_CUMULATIVE_SIGN_REWARD", json::object(), kSignInAreaNow).empty());
    PlayerState past = signedIn(0, 0, 31, 1);  // day 31 of a 30-day table
    EXPECT_TRUE(
        areatest::run(past, "C2S_CONTSIGN_RECEIVE_CUMULATIVE_SIGN_REWARD", json::object(), kSignInAreaNow).empty());
    EXPECT_EQ(past.signIn.cumulativeRewardNum, 1);
}

TEST(SignInArea, GrowthFundNeedsVipTwoAndTheGoldAndSellsOnce) {
    struct Case {
        int vip;
        std::int64_t gold1, gold2;
        Names answers;
    };
    const Case cases[] = {
        {1, 5000, 0, {}},
        {2, 0, 987, {}},
        {2, 0, 988, {"S2C_GOLD2_CHANGE", "S2C_GROWTH_FUND_REWARD_GOTTEN_INFO"}},
        {3, 500, 600, {"S2C_GOLD1_CHANGE", "S2C_GOLD2_CHANGE", "S2C_GROWTH_FUND_REWARD_GOTTEN_INFO"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.vip * 10000 + c.gold1 + c.gold2);
        PlayerState s;
        s.vip = c.vip;
        s.gold1 = c.gold1;
        s.gold2 = c.gold2;
        std::vector<testserver::ScenarioMessage> out;
        EXPECT_EQ(areatest::run(s, "C2S_BUY_GROWTH_FUND", json::object(), kSignInAreaNow, &out), c.answers);
        if (c.answers.empty()) {
            EXPECT_EQ(s.gold(), c.gold1 + c.gold2);
            EXPECT_EQ(s.signIn.fundBoughtMs, 0);
            continue;
        }
        EXPECT_EQ(s.gold(), c.gold1 + c.gold2 - 988);
        EXPECT_GT(testserver::num(out.back().body, "buyGrowthFundTime"), 0);
        EXPECT_TRUE(areatest::run(s, "C2S_BUY_GROWTH_FUND", json::object(), kSignInAreaNow).empty());  // once
    }
}

TEST(SignInArea, GrowthFundGoldOncePerReachedLevelAndIntoTheNextRecord) {
    PlayerState s;
    s.buildings.push_back({6, 1, 10});  // command centre at level 10
    EXPECT_TRUE(areatest::run(s, "C2S_GET_GROWTH_FUND_REWARD", {{"value", 5}}, kSignInAreaNow).empty());  // not bought
    s.signIn.fundBoughtMs = kSignInAreaNow;
    struct Case {
        int level;
        bool granted;
    };
    const Case cases[] = {{10, true}, {10, false}, {5, true}, {15, false}, {7, false}};
    std::int64_t gold = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        std::vector<testserver::ScenarioMessage> out;
        const Names names = areatest::run(s, "C2S_GET_GROWTH_FUND_REWARD", {{"value", c.level}}, kSignInAreaNow, &out);
        if (!c.granted) {
            EXPECT_TRUE(names.empty());
            continue;
        }
        EXPECT_EQ(names, (Names{"S2C_GOLD2_CHANGE", "S2C_GROWTH_FUND_REWARD_GOTTEN_INFO",
                                "S2C_GET_GROWTH_FUND_REWARD_SUCCEED"}));
        EXPECT_EQ(out.back().body["value"], c.level);
        gold += c.level == 10 ? 300 : 200;
        EXPECT_EQ(s.gold2, gold);
    }
    json record = json::object();
    s.signIn.applyTo(record);
    EXPECT_EQ(record["growthFundation"]["growthFundGotten"], json::array({10, 5}));
    const auto again = testserver::SignInState::fromEnterGame(record);
    EXPECT_EQ(again.fundClaimed, (std::vector<int>{10, 5}));
    EXPECT_EQ(again.fundBoughtMs, kSignInAreaNow);
}

TEST(SignInArea, AnEnterGameOnALaterDayCountsAsASignIn) {
    constexpr std::int64_t kDay = 86'400'000;
    PlayerState s = signedIn(2, 3, 5, 1);
    auto enter = [&](std::int64_t now) {
        testserver::Turn t{s, now, {}};
        testserver::AreaHandlers::all().enteredGame(t);
        return std::count_if(t.out.begin(), t.out.end(), [](const auto& m) { return m.message == "S2C_CONTSIGN"; });
    };
    struct Case {
        std::int64_t at;
        bool sent;
        int consecutive, flag, cumulative, earned;
    };
    const Case cases[] = {
        {kSignInAreaNow, false, 2, 3, 5, 1},              // the record's day
        {kSignInAreaNow + 3'600'000, false, 2, 3, 5, 1},  // the same day again
        {kSignInAreaNow + kDay, true, 3, 3, 6, 2},        // the next day: the run goes on
        {kSignInAreaNow + 3 * kDay, true, 1, 0, 7, 3},    // after a gap: a new run
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.at);
        EXPECT_EQ(enter(c.at), c.sent ? 1 : 0);
        EXPECT_EQ(s.signIn.consecutiveNum, c.consecutive);
        EXPECT_EQ(s.signIn.consecutiveFlag, c.flag);
        EXPECT_EQ(s.signIn.cumulativeNum, c.cumulative);
        EXPECT_EQ(s.signIn.cumulativeRewardNum, c.earned);
    }
}

}  // namespace
