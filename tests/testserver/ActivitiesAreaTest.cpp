// The test server's normal activities and gift codes: what the list, item lists and claims answer from the
// player's state, the reward counts after a claim, and codes that work once per account.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/testserver/AreaTurn.h"
#include "testserver/GameState.h"

namespace {

using nlohmann::json;
using testserver::ScenarioMessage;

constexpr std::int64_t kNow = 1'700'000'000'000;

testserver::PlayerState player(int commandCentreLevel, int paid) {
    testserver::PlayerState s;
    testserver::BuildingState cc;
    cc.id = 6;
    cc.instId = 1;
    cc.level = commandCentreLevel;
    s.buildings.push_back(cc);
    s.paidRMB = paid;
    return s;
}

TEST(ActivitiesAreaTest, StepsAreClaimedOnceWhenReachedAndTheCountsFollow) {
    auto s = player(10, 0);
    std::vector<ScenarioMessage> out;
    ASSERT_EQ(areatest::run(s, "C2S_NORMAL_ACTIVITY_GET_LIST", json::object(), kNow, &out),
              (std::vector<std::string>{"S2C_NORMAL_ACTIVITY_LIST", "S2C_ACTIVITY_REWARD_COUNT"}));
    // Steps 1 and 2 of the goal list are reached; nothing was recharged.
    EXPECT_EQ(out[1].body["values"][0], (json{{"id", 0}, {"value", 2}}));
    EXPECT_EQ(out[0].body["activities"].size(), 12u);  // with the sales area's packs and goal lists
    for (const auto& m : out) EXPECT_NO_THROW(testserver::encodeScenarioMessage(m, std::nullopt));

    areatest::run(s, "C2S_NORMAL_ACTIVITY_GET_ITEM_LIST", {{"value", 1207}}, kNow, &out);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].body["id"], 1207);
    EXPECT_FALSE(out[0].body.contains("endTime"));  // the goal list has no end
    ASSERT_EQ(out[0].body["items"].size(), 3u);
    EXPECT_EQ(out[0].body["items"][1]["value2"], 10);  // the command centre's level
    EXPECT_NO_THROW(testserver::encodeScenarioMessage(out[0], std::nullopt));

    struct Case {
        int activity, step;
        bool granted;
    };
    const Case cases[] = {{1207, 2, true},  {1207, 2, false},  // once
                          {1207, 3, false},                    // level 15 not reached
                          {1102, 1, false},                    // nothing recharged
                          {1402, 1, false},                    // not started
                          {9999, 1, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.activity) + "/" + std::to_string(c.step));
        const auto gold = s.gold();
        const auto sent = areatest::run(s, "C2S_NORMAL_ACTIVITY_GET_REWARD", {{"id", c.activity}, {"value", c.step}},
                                        kNow, &out);
        if (!c.granted) {
            EXPECT_TRUE(sent.empty());
            continue;
        }
        EXPECT_EQ(s.gold(), gold + 60);
        ASSERT_GE(sent.size(), 2u);
        EXPECT_EQ(sent[sent.size() - 2], "S2C_NORMAL_ACTIVITY_GOTTEN");
        ASSERT_EQ(sent.back(), "S2C_ACTIVITY_REWARD_COUNT");
        // The whole count first: step 1 of the goal list is still open.
        const json values = out.back().body["values"];
        EXPECT_EQ(values[0], (json{{"id", 0}, {"value", 1}}));
        EXPECT_NO_THROW(testserver::encodeScenarioMessage(out.back(), std::nullopt));
    }
}

TEST(ActivitiesAreaTest, AGiftCodeWorksOncePerAccountAndExactlyAsTyped) {
    auto s = player(5, 0);
    struct Case {
        const char* code;
        const char* answer;
    };
    const Case cases[] = {{"WELCOME", "S2C_GET_COUPON"},
                          {"WELCOME", "S2C_GET_COUPON_ERROR"},
                          {" KORVANE2026", "S2C_GET_COUPON_ERROR"},
                          {"KORVANE2026", "S2C_GET_COUPON"},
                          {"", "S2C_GET_COUPON_ERROR"}};
    for (const auto& c : cases) {
        const auto sent = areatest::run(s, "C2S_GET_COUPON", {{"value", c.code}}, kNow);
        ASSERT_FALSE(sent.empty()) << c.code;
        EXPECT_EQ(sent.back(), c.answer) << c.code;
    }
    EXPECT_EQ(s.itemCount(9104), 1);
    EXPECT_EQ(s.itemCount(9001), 2);
    EXPECT_EQ(s.gold(), 150);
}

}  // namespace
