// The test server's ladder arena, from the player's state: tokens bought within the cap and the VIP limit,
// challenges that need the ladder troop and a token and leave a box-4 mail, the daily reward claimed once and
// the points shop's goods paid in points.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "testserver/GameState.h"

namespace {

using nlohmann::json;
using testserver::PlayerState;
using Names = std::vector<std::string>;

Names run(PlayerState& s, const std::string& request, const json& body, json* last = nullptr) {
    const auto* handler = testserver::AreaHandlers::all().find(request);
    EXPECT_NE(handler, nullptr) << request;
    testserver::Turn turn{s, 1'700'000'000'000, {}};
    if (handler) (*handler)(body, turn);
    Names names;
    for (const auto& m : turn.out) names.push_back(m.message);
    if (last && !turn.out.empty()) *last = turn.out.back().body;
    return names;
}

PlayerState playerArenaArea() {
    PlayerState s = PlayerState::fromEnterGame(json{{"token", 0}, {"todayBoughtPVPTokenTimes", 0}});
    s.gold1 = 100;
    s.army.cid = 20001;
    s.army.name = "Rex";
    s.mail.players = {json{{"playerId", 20002}, {"name", "Brannoc"}, {"level", 9}},
                      json{{"playerId", 20003}, {"name", "Kestrel"}, {"level", 12}}};
    return s;
}

TEST(ArenaArea, TokensAreBoughtWithinTheCapAndTheDailyLimit) {
    PlayerState s = playerArenaArea();
    s.vip = 1;  // two a day
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(run(s, "C2S_BUY_TOKEN", {{"value", 1}}),
                  (Names{"S2C_GOLD1_CHANGE", "S2C_TOKEN_CHANGE", "S2C_PVP_TOKEN_BOUGHT_TIME_CHANGED"}));
    EXPECT_EQ(s.gold1, 60);
    EXPECT_TRUE(run(s, "C2S_BUY_TOKEN", {{"value", 1}}).empty());  // the limit of VIP 1
    s.vip = 5;
    s.arena.token = 5;
    EXPECT_TRUE(run(s, "C2S_BUY_TOKEN", {{"value", 1}}).empty());  // full
    json record;
    s.applyTo(record);
    EXPECT_EQ(record["token"], 5);
    EXPECT_EQ(record["todayBoughtPVPTokenTimes"], 2);
}

TEST(ArenaArea, AChallengeNeedsTheLadderTroopAndATokenAndFilesAReport) {
    PlayerState s = playerArenaArea();
    json list;
    EXPECT_EQ(run(s, "C2S_GET_LADDER_PVP_OPPONENT", {{"value", 0}}, &list), Names{"S2C_LADDER_PVP_OPPONENTS"});
    ASSERT_EQ(list["lists"].size(), 3u);
    const json& first = list["lists"][0];
    const json challenge{{"values", {first["playerid"], first["rank"]}}};
    s.arena.token = 1;
    EXPECT_TRUE(run(s, "C2S_START_LADDER_PVP_BATTLE", challenge).empty());  // no ladder troop
    s.army.staticTroops.push_back(
        {{"type", 3}, {"units", {{{"slotid", 0}, {"tankInfo", {{"id", 100001}, {"count", 5}}}}}}});
    json report;
    const Names answers = run(s, "C2S_START_LADDER_PVP_BATTLE", challenge, &report);
    ASSERT_FALSE(answers.empty());
    EXPECT_EQ(answers.front(), "S2C_TOKEN_CHANGE");
    EXPECT_EQ(answers.back(), "S2C_LADDER_PVP_BATTLE_FINISHED");
    EXPECT_EQ(s.arena.token, 0);
    EXPECT_EQ(report["attackerName"], "Rex");
    // Five of the weakest tanks lose to the opponent's defence; the report's side A is the ladder troop.
    EXPECT_EQ(report["result"], 1);
    std::vector<int> sideA;
    for (const json& f : report["battleResult"]["fighters"])
        if (f["id"].get<int>() < 6) sideA.push_back(f["tankId"].get<int>());
    EXPECT_EQ(sideA, std::vector<int>{100001});
    EXPECT_EQ(report["attackerTankCount"], 5);
    ASSERT_FALSE(s.mail.mails.empty());
    EXPECT_EQ(s.mail.mails.back()["type"], 10);
    // The opponent has the same battle as his defence report.
    ASSERT_EQ(s.mail.delivered[first["playerid"].get<int>()].size(), 1u);
    const json& defence = s.mail.delivered[first["playerid"].get<int>()][0];
    EXPECT_EQ(defence["type"], 11);
    EXPECT_EQ(defence["content"]["report"]["pvpBattleReport"]["battleResult"], report["battleResult"]);
    EXPECT_EQ(defence["content"]["report"]["pvpBattleReport"]["result"], 0);
    EXPECT_TRUE(run(s, "C2S_START_LADDER_PVP_BATTLE", challenge).empty());  // no token left
    // A strong ladder troop wins the same challenge.
    s.army.staticTroops.back()["units"] = {{{"slotid", 0}, {"tankInfo", {{"id", 100305}, {"count", 60}}}},
                                           {{"slotid", 1}, {"tankInfo", {{"id", 100205}, {"count", 60}}}},
                                           {{"slotid", 2}, {"tankInfo", {{"id", 100105}, {"count", 60}}}}};
    s.arena.token = 1;
    run(s, "C2S_START_LADDER_PVP_BATTLE", challenge, &report);
    EXPECT_EQ(report["result"], 0);
}

// The fight column of the opponents' list shows the power the opponent's card shows, with a power of its own
// or without one.
TEST(ArenaArea, AnOpponentsPowerInTheListIsThePowerOnHisCard) {
    PlayerState s = playerArenaArea();
    s.mail.players[1]["power"] = 4200;
    json list;
    run(s, "C2S_GET_LADDER_PVP_OPPONENT", {{"value", 0}}, &list);
    int opponents = 0;
    for (const json& entry : list["lists"]) {
        if (entry["playerid"] == 20001) continue;
        ++opponents;
        json card;
        EXPECT_EQ(run(s, "C2S_LOOKAT_OTHERPLAYERINFO", {{"value", entry["playerid"]}}, &card),
                  Names{"S2C_OTHERPLAYERINFO"});
        EXPECT_EQ(entry["rankValue"], card["power"]) << entry.dump();
        if (entry["playerid"] == 20003) {
            EXPECT_EQ(entry["rankValue"], 4200);
        }
    }
    EXPECT_EQ(opponents, 2);
}

TEST(ArenaArea, TheRewardIsClaimedOnceAndGoodsCostPoints) {
    PlayerState s = playerArenaArea();
    const std::int64_t before = s.arena.points;
    EXPECT_EQ(run(s, "C2S_CLAIM_DAILY_PVP_LADDER_POINT", {{"value", 0}}),
              (Names{"S2C_ITEM_NUM_CHANGE", "S2C_PVP_LADDER_SELFINFO"}));
    EXPECT_EQ(s.arena.points, before + 100);  // placed 3rd yesterday
    EXPECT_TRUE(run(s, "C2S_CLAIM_DAILY_PVP_LADDER_POINT", {{"value", 0}}).empty());
    // Good 5000 costs 100 points: exactly enough buys it, one point short does not.
    s.arena.points = 100;
    json self;
    EXPECT_EQ(run(s, "C2S_BUY_ITEM", {{"id", 5000}, {"value", 1}}, &self),
              (Names{"S2C_ITEM_NUM_CHANGE", "S2C_PVP_LADDER_SELFINFO"}));
    EXPECT_EQ(self["values"][0], 0);
    s.arena.points = 99;
    EXPECT_TRUE(run(s, "C2S_BUY_ITEM", {{"id", 5000}, {"value", 1}}).empty());
}

TEST(ArenaArea, TheSampleReportParsesWithSixUnitsASide) {
    // The JSON form the server pushes.
    const json j = testserver::sampleBattleReport();
    ASSERT_TRUE(j.contains("fighters"));
    EXPECT_EQ(j["fighters"].size(), 12u);
    EXPECT_EQ(j["battleRounds"].size(), 3u);
}

}  // namespace
