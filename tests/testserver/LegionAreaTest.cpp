// The test server's legions: the own legion seeded from a scenario, founding with its prices and waits,
// joining, leaving, the ranking by power and the full record, all from the player's state.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/testserver/AreaTurn.h"
#include "testserver/GameState.h"

namespace {

using nlohmann::json;
using testserver::PlayerState;
using Names = std::vector<std::string>;

// Every request in these tests is given a time based on this fixed one, in milliseconds, so the
// waits after leaving come out the same on each run and never depend on the real clock.
constexpr std::int64_t kLegionAreaNow = 1'700'000'000'000;

// A player outside any legion who knows three of them, each set up for a different join result: 7
// is open, 8 approves its members, 9 asks for more than this player has. Tests read legion 7 as
// legions[0], so the order of the array matters.
PlayerState playerLegionArea(int level = 20) {
    PlayerState s;
    s.level = level;
    s.army.cid = 500001;
    s.army.name = "Steel";
    // Neither balance alone covers the 50 gold for founding, but the two together do: 30 + 30 - 50
    // leaves 10.
    s.gold1 = 30;
    s.gold2 = 30;
    s.iron = s.copper = s.oil = s.si = s.diamond = 500000;
    s.legion.maxPower = 9000;
    // Total power is stored as text. Compared as numbers the order is 8, 9, 7; compared as text,
    // "80000" would come before "500000" and put 7 ahead of 9.
    s.social.legions = json::array({
        {{"guildId", 7},
         {"name", "Iron"},
         {"level", 2},
         {"memberCount", 5},
         {"allMemberPower", "80000"},
         {"joinType", 0},
         {"joinReqLevel", 0},
         {"joinReqMaxPower", "0"}},
        {{"guildId", 8},
         {"name", "Wolves"},
         {"level", 4},
         {"memberCount", 9},
         {"allMemberPower", "990000"},
         {"joinType", 1},
         {"joinReqLevel", 0},
         {"joinReqMaxPower", "0"}},
        {{"guildId", 9},
         {"name", "Giants"},
         {"level", 4},
         {"memberCount", 9},
         {"allMemberPower", "500000"},
         {"joinType", 0},
         {"joinReqLevel", 30},
         {"joinReqMaxPower", "5000000000"}},
    });
    return s;
}

// Builds the founding request. createType 0 pays 50 gold and 1 pays with resources, 400000 iron
// among them.
json create(const std::string& name, int joinType, int createType) {
    return {{"name", name}, {"joinType", joinType}, {"createType", createType}};
}

TEST(LegionAreaTest, TheOwnLegionIsSeededFromTheScenariosAnswer) {
    const auto s = testserver::Scenario::load(testserver::Scenario::defaultFile().parent_path() / "legion12.json");
    json own = testserver::scenarioOwnLegion(s);
    ASSERT_TRUE(own.is_object());
    // The maxPower here differs from the helper's 9000, so the check below shows that seeding
    // takes the value from the record.
    const json record = {{"guildId", 12}, {"lastQuitGuildTime", "0"}, {"maxPower", 4200}};
    PlayerState p = playerLegionArea();
    testserver::seedLegion(p, own, record);
    EXPECT_EQ(testserver::num(p.legion.full, "guildId"), 12);
    EXPECT_FALSE(p.legion.full["detail"]["members"].empty());
    EXPECT_EQ(p.legion.maxPower, 4200);

    // A player in a legion the scenario gives no record of leads what its brief says; one in none has none.
    PlayerState briefOnly = playerLegionArea();
    // With no full record the id is looked up among the known legions: 8 finds Wolves, and the
    // player is entered as its owner.
    testserver::seedLegion(briefOnly, nullptr, {{"guildId", 8}});
    EXPECT_EQ(briefOnly.legion.full.value("name", ""), "Wolves");
    EXPECT_EQ(testserver::num(briefOnly.legion.full, "ownerHumanId"), 500001);
    PlayerState none = playerLegionArea();
    // The record decides membership: a full legion is passed in, yet guildId 0 leaves the player
    // without one. The quit time arrives as text and is kept as a number.
    testserver::seedLegion(none, own, {{"guildId", 0}, {"lastQuitGuildTime", "1234"}});
    EXPECT_TRUE(none.legion.full.is_null());
    EXPECT_EQ(none.legion.leftAtMs, 1234);
    // Outside a legion this request still gets a plain acknowledgement, unlike the joins and quits
    // below that are met with silence.
    EXPECT_EQ(areatest::run(none, "C2S_GET_SELF_GUILD_FULL_INFO", {{"value", 0}}, kLegionAreaNow), Names{"S2C_ACK"});
    std::vector<testserver::ScenarioMessage> out;
    EXPECT_EQ(areatest::run(p, "C2S_GET_SELF_GUILD_FULL_INFO", {{"value", 0}}, kLegionAreaNow, &out),
              Names{"S2C_GUILD_FULL_INFO"});
    // Encoding without a throw shows that the seeded record has the fields and types the message
    // needs, which comparing names alone would not.
    EXPECT_NO_THROW(testserver::encodeScenarioMessage(out[0], std::nullopt));
}

TEST(LegionAreaTest, FoundingChargesItsPriceAndRefusesWhatTheServerWould) {
    // One founding attempt. Empty answers mean the request is dropped in silence; a reason is set
    // only where a failure message is expected.
    struct Case {
        const char* what;
        int level;
        std::int64_t gold1, gold2, iron;
        std::int64_t leftAgoMs;  // 0: never left
        json body;
        Names answers;
        // Codes used here: 1 for an empty name, 2 for a taken one, 3 when the price cannot be
        // paid. Code 4, already in a legion, is checked after the table.
        std::optional<int> reason;
    };
    // The short cases sit one unit below the price: 30 + 19 is 49 of 50 gold, and 399999 of 400000
    // iron. The wait is still running at exactly 600 seconds and is over at 601.
    const Case cases[] = {
        {"gold, bought gold first",
         20,
         30,
         30,
         500000,
         0,
         create("Rooks", 0, 0),
         {"S2C_GOLD1_CHANGE", "S2C_GOLD2_CHANGE", "S2C_CREATE_GUILD_SUCCEEDED"},
         {}},
        {"gold short", 20, 30, 19, 500000, 0, create("Rooks", 0, 0), {"S2C_CREATE_GUILD_FAILED"}, 3},
        {"resources",
         20,
         0,
         0,
         400000,
         0,
         create("Rooks", 1, 1),
         {"S2C_RESOURCE_CHANGED", "S2C_CREATE_GUILD_SUCCEEDED"},
         {}},
        {"iron short", 20, 100, 0, 399999, 0, create("Rooks", 1, 1), {"S2C_CREATE_GUILD_FAILED"}, 3},
        {"a taken name in other letters", 20, 100, 0, 500000, 0, create("iRON", 0, 0), {"S2C_CREATE_GUILD_FAILED"}, 2},
        {"an empty name", 20, 100, 0, 500000, 0, create("", 0, 0), {"S2C_CREATE_GUILD_FAILED"}, 1},
        {"level 11", 11, 100, 0, 500000, 0, create("Rooks", 0, 0), {}, {}},
        {"left 600 s ago", 20, 100, 0, 500000, 600000, create("Rooks", 0, 0), {}, {}},
        {"left 601 s ago",
         20,
         100,
         0,
         500000,
         601000,
         create("Rooks", 0, 0),
         {"S2C_GOLD1_CHANGE", "S2C_CREATE_GUILD_SUCCEEDED"},
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh player for each case, so gold spent or a legion founded in one row cannot affect
        // the next.
        PlayerState s = playerLegionArea(c.level);
        s.gold1 = c.gold1;
        s.gold2 = c.gold2;
        s.iron = c.iron;
        // Zero has to stay zero. Subtracting it from the clock would give the present moment, and
        // a player who never left would be held by the wait.
        s.legion.leftAtMs = c.leftAgoMs ? kLegionAreaNow - c.leftAgoMs : 0;
        std::vector<testserver::ScenarioMessage> out;
        EXPECT_EQ(areatest::run(s, "C2S_CREATE_GUILD", c.body, kLegionAreaNow, &out), c.answers);
        if (c.reason) {
            EXPECT_EQ(out.back().body["value"], *c.reason);
        }
        const bool made = !c.answers.empty() && c.answers.back() == "S2C_CREATE_GUILD_SUCCEEDED";
        // Checked for refusals too: a refused founding must leave no legion behind.
        EXPECT_EQ(s.legion.full.is_object(), made);
        if (!made) continue;
        // One sum covers both prices because only one of them is charged: the first case ends at
        // 60 + 500000 - 50 = 500010, the resources case at 400000 - 400000 = 0.
        EXPECT_EQ(s.gold() + s.iron, c.gold1 + c.gold2 + c.iron - (c.body["createType"] == 0 ? 50 : 400000));
        EXPECT_EQ(testserver::num(s.legion.full, "ownerHumanId"), 500001);
        EXPECT_EQ(testserver::num(s.legion.full["detail"]["members"][0], "guildRank"), 100);
        // Founded once: the next founding is refused as already in a legion.
        EXPECT_EQ(areatest::run(s, "C2S_CREATE_GUILD", create("Other", 0, 0), kLegionAreaNow, &out),
                  Names{"S2C_CREATE_GUILD_FAILED"});
        // After the first case only 10 gold is left, too little for a second founding, yet the
        // answer is 4 and not 3: membership is checked before the price.
        EXPECT_EQ(out.back().body["value"], 4);
    }
}

// One player goes through all the steps up to the founder's part, so each step relies on the state
// left by the one before.
TEST(LegionAreaTest, JoiningLeavingAndTheRanking) {
    PlayerState s = playerLegionArea();
    // A legion that approves keeps the player waiting; one that asks more than the player has refuses.
    EXPECT_TRUE(areatest::run(s, "C2S_JOIN_GUILD", {{"value", 8}}, kLegionAreaNow).empty());
    // Legion 9 wants level 30 and 5000000000 power; the player has level 20 and 9000. That power
    // does not fit in 32 bits.
    EXPECT_TRUE(areatest::run(s, "C2S_JOIN_GUILD", {{"value", 9}}, kLegionAreaNow).empty());
    // No known legion has id 44, so the request is dropped like the others.
    EXPECT_TRUE(areatest::run(s, "C2S_JOIN_GUILD", {{"value", 44}}, kLegionAreaNow).empty());
    EXPECT_TRUE(s.legion.full.is_null());
    EXPECT_EQ(areatest::run(s, "C2S_JOIN_GUILD", {{"value", 7}}, kLegionAreaNow), Names{"S2C_JOINED_GUILD"});
    EXPECT_EQ(testserver::num(s.legion.full, "guildId"), 7);
    // Joining also raises the count in the list of known legions, from 5 to 6, not just in the
    // player's own record.
    EXPECT_EQ(testserver::num(s.social.legions[0], "memberCount"), 6);

    std::vector<testserver::ScenarioMessage> out;
    // The second value is the place to start from, counted from 0, and the third limits the page.
    ASSERT_EQ(areatest::run(s, "C2S_GET_GUILD_RANKING_LIST", {{"values", {0, 0, 10}}}, kLegionAreaNow, &out),
              Names{"S2C_GUILD_RANKING_LIST"});
    const json& list = out[0].body["list"];
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0]["guildInfo"]["guildId"], 8);  // by total power
    EXPECT_EQ(list[2]["guildInfo"]["guildId"], 7);
    // Ranks count from 0, so the third and last legion has rank 2. The player's own entry below
    // carries the same rank.
    EXPECT_EQ(list[2]["rank"], 2);
    EXPECT_EQ(out[0].body["selfEntry"]["rank"], 2);
    EXPECT_NO_THROW(testserver::encodeScenarioMessage(out[0], std::nullopt));
    // Starting at place 1 skips legion 8, so the page holds legion 9 alone.
    areatest::run(s, "C2S_GET_GUILD_RANKING_LIST", {{"values", {0, 1, 1}}}, kLegionAreaNow, &out);
    ASSERT_EQ(out[0].body["list"].size(), 1u);
    EXPECT_EQ(out[0].body["list"][0]["guildInfo"]["guildId"], 9);
    areatest::run(s, "C2S_GET_GUILD_RANKING_LIST", {{"values", {0, 3, 10}}}, kLegionAreaNow, &out);
    // A start past the last legion still gets an answer, with an empty list.
    EXPECT_TRUE(out[0].body["list"].empty());

    EXPECT_EQ(areatest::run(s, "C2S_QUIT_GUILD", {{"value", 0}}, kLegionAreaNow), Names{"S2C_LEFT_GUILD"});
    EXPECT_TRUE(s.legion.full.is_null());
    EXPECT_EQ(testserver::num(s.social.legions[0], "memberCount"), 5);
    // The player is already out, so a second quit is ignored and cannot lower the count again.
    EXPECT_TRUE(areatest::run(s, "C2S_QUIT_GUILD", {{"value", 0}}, kLegionAreaNow).empty());
    // The next enter-game record says so, and the wait holds a new join.
    json record = {{"guildId", 7}};
    // The record still names legion 7; applying the state must overwrite that with 0 and add the
    // quit time.
    s.legion.applyTo(record);
    EXPECT_EQ(record["guildId"], 0);
    EXPECT_EQ(testserver::num(record, "lastQuitGuildTime"), kLegionAreaNow);
    // The same limit as for founding: 600 seconds after quitting is still too early, 601 is
    // enough.
    EXPECT_TRUE(areatest::run(s, "C2S_JOIN_GUILD", {{"value", 7}}, kLegionAreaNow + 600000).empty());
    EXPECT_EQ(areatest::run(s, "C2S_JOIN_GUILD", {{"value", 7}}, kLegionAreaNow + 601000), Names{"S2C_JOINED_GUILD"});

    // A founder who leaves alone takes the legion with them.
    PlayerState founder = playerLegionArea();
    areatest::run(founder, "C2S_CREATE_GUILD", create("Rooks", 0, 0), kLegionAreaNow);
    // Founding adds the new legion to the three known ones. Quitting as its sole member removes
    // that entry, whereas legion 7 above stayed listed after the player left.
    EXPECT_EQ(founder.social.legions.size(), 4u);
    areatest::run(founder, "C2S_QUIT_GUILD", {{"value", 0}}, kLegionAreaNow);
    EXPECT_EQ(founder.social.legions.size(), 3u);
}

}  // namespace
