// The test server's castle war: a castle's node detail with its state, garrison and levy slots, the levy taken
// by a troop sent with a slot and freed by its recall, the castles' phases and their pushes, and the own
// legion's brief.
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

constexpr std::int64_t kCastleWarsAreaNow = 1'700'000'000'000;

PlayerState playerCastleWarsArea() {
    PlayerState s;
    s.level = 30;
    s.army.cid = 500001;
    s.army.name = "Tern";
    s.army.baseX = 312;
    s.army.baseY = 325;
    s.army.energy = 10;
    s.army.tanksAtBase = {{101, 500}};
    s.legion.full = {{"guildId", 12},
                     {"name", "Iron"},
                     {"level", 4},
                     {"detail", {{"members", {{{"playerId", 500001}, {"playerName", "Tern"}},
                                              {{"playerId", 1001}, {"playerName", "Steel"}}}}}}};
    testserver::seedCastleHolders(s, {{"1", 12}, {"2", 7}});
    return s;
}

json answer(const std::vector<testserver::ScenarioMessage>& out, const std::string& name) {
    for (const auto& m : out)
        if (m.message == name) return m.body;
    ADD_FAILURE() << "no " << name;
    return json();
}

json detail(PlayerState& s, int x, int y, std::int64_t now = kCastleWarsAreaNow) {
    std::vector<testserver::ScenarioMessage> out;
    areatest::run(s, "C2S_MAP_GET_NODE_FULL_INFO", {{"values", {x, y}}}, now, &out);
    return answer(out, "S2C_MAP_GET_NODE_FULL_INFO");
}

TEST(CastleWarsArea, TheNodeDetailCarriesTheCastlesStateAndGarrison) {
    PlayerState s = playerCastleWarsArea();
    const json held = detail(s, 35, 165);
    const json& main = held["specialNodeInfo"]["mainBldgInfo"];
    EXPECT_EQ(main["castleId"], 1);
    EXPECT_EQ(main["status"], 2);
    EXPECT_EQ(main["curOccupyGuildInfo"]["guildId"], 12);
    EXPECT_EQ(main["curOccupyGuildInfo"]["continueOccupyTimeToNow"], 300'000);
    EXPECT_EQ(main["benefitTroops"], json::array({0, 0}));
    ASSERT_EQ(held["movingTroops"].size(), 2u);
    // The own legion's garrison is its other members'.
    EXPECT_EQ(held["movingTroops"][0]["senderName"], "Steel");
    EXPECT_EQ(held["movingTroops"][0]["status"], 7);
    EXPECT_EQ(held["movingTroops"][0]["senderGuildId"], 12);
    // Held longer as time goes on.
    EXPECT_EQ(detail(s, 35, 165, kCastleWarsAreaNow + 400'000)["specialNodeInfo"]["mainBldgInfo"]["curOccupyGuildInfo"]
                    ["continueOccupyTimeToNow"],
              700'000);
    // Nobody holds castle 3: no garrison, and its state says so.
    const json free = detail(s, 40, 40);
    EXPECT_TRUE(free["movingTroops"].empty());
    EXPECT_EQ(free["specialNodeInfo"]["mainBldgInfo"]["curOccupyGuildInfo"]["guildId"], 0);
    EXPECT_EQ(free["specialNodeInfo"]["mainBldgInfo"]["tributeNumber"], 0);
    EXPECT_NO_THROW(testserver::encodeScenarioMessage({"S2C_MAP_GET_NODE_FULL_INFO", held}, std::nullopt));
}

// The marching troop's card names its general and level, so the troop's details can draw it.
TEST(CastleWarsArea, AMarchingTroopCarriesItsGeneralsCard) {
    PlayerState s = playerCastleWarsArea();
    testserver::GeneralCardState card;
    card.staticId = 500001;
    card.instId = 4;
    card.level = 6;
    s.generalCards.push_back(card);
    std::vector<testserver::ScenarioMessage> out;
    // Tile, one stack, general card 4 at level 6, no levy slot.
    areatest::run(s, "C2S_MAP_SEND_TROOP_2_NODE", {{"values", {300, 300, 1, 1, 101, 50, 4, 6}}}, kCastleWarsAreaNow, &out);
    const json sent = answer(out, "S2C_TROOP_SENT_OUT");
    EXPECT_EQ(sent["generalCard"]["instId"], 4);
    EXPECT_EQ(sent["generalCard"]["staticId"], 500001);
    EXPECT_EQ(sent["generalCard"]["level"], 6);
    EXPECT_EQ(sent["generalCard"]["movingTroopUniqId"], sent["uniqid"]);
}

TEST(CastleWarsArea, ALevyTroopTakesItsSlotAndItsRecallFreesIt) {
    PlayerState s = playerCastleWarsArea();
    detail(s, 35, 165);
    const auto send = [&](int x, int y, int slot) {
        std::vector<testserver::ScenarioMessage> out;
        // Tile, one stack (slot 1, tank 101, 50 of them), no general, no level, the levy slot.
        areatest::run(s, "C2S_MAP_SEND_TROOP_2_NODE", {{"values", {x, y, 1, 1, 101, 50, 0, 0, slot}}}, kCastleWarsAreaNow, &out);
        return out;
    };
    auto out = send(35, 165, 1);
    ASSERT_FALSE(out.empty());
    const auto uniqid = answer(out, "S2C_TROOP_SENT_OUT")["uniqid"].get<std::int64_t>();
    EXPECT_EQ(answer(out, "S2C_MAP_EMPIRE_MAIN_BLDG_INFO")["benefitTroops"], json::array({0, uniqid}));
    EXPECT_EQ(answer(out, "S2C_BROADCAST_CHANGED_EMPIRE_NODE_IDS")["values"], json::array({1}));
    // Once arrived it gathers in the castle, listed in the detail with its stay.
    const std::int64_t arrive = answer(out, "S2C_TROOP_SENT_OUT")["endTime"].get<std::int64_t>();
    const json later = detail(s, 35, 165, arrive + 1000);
    ASSERT_EQ(later["movingTroops"].size(), 3u);
    EXPECT_EQ(later["movingTroops"][2]["status"], 8);
    EXPECT_EQ(later["movingTroops"][2]["ownerid"], 500001);
    EXPECT_EQ(later["movingTroops"][2]["endTime"], arrive + 3600 * 1000);
    // The slot is taken now, and castle 2 is another legion's: neither takes a slot.
    send(35, 165, 1);
    send(165, 165, 0);
    EXPECT_EQ(detail(s, 35, 165)["specialNodeInfo"]["mainBldgInfo"]["benefitTroops"], json::array({0, uniqid}));
    EXPECT_EQ(detail(s, 165, 165)["specialNodeInfo"]["mainBldgInfo"]["benefitTroops"], json::array({0, 0}));

    std::vector<testserver::ScenarioMessage> back;
    const auto names = areatest::run(s, "C2S_MAP_RETURN_TROOP_NOW", {{"value", uniqid}}, arrive + 2000, &back);
    EXPECT_EQ(names.front(), "S2C_RETURN_GUILD_TROOP_SUCCEED");
    EXPECT_EQ(answer(back, "S2C_RETURN_GUILD_TROOP_SUCCEED")["value"], uniqid);
    EXPECT_EQ(answer(back, "S2C_TROOP_STATUS_CHANGED")["values"][1], 3);  // the troop turns home
    EXPECT_EQ(detail(s, 35, 165)["specialNodeInfo"]["mainBldgInfo"]["benefitTroops"], json::array({0, 0}));
}

TEST(CastleWarsArea, CastlesTurnProtectedAndOpenAgainAndTheSuperCastleGoesThroughItsPhases) {
    PlayerState s = playerCastleWarsArea();
    detail(s, 35, 165);
    const auto& all = testserver::AreaHandlers::all();
    EXPECT_EQ(s.castleWar.castles[37]["status"], 1);
    // The super castle prepares for an hour, then opens; the ordinary castles close after two.
    testserver::Turn hour{s, kCastleWarsAreaNow + 3600 * 1000, {}};
    all.runDue(hour);
    EXPECT_EQ(s.castleWar.castles[37]["status"], 2);
    EXPECT_EQ(s.castleWar.castles[1]["status"], 2);
    testserver::Turn two{s, kCastleWarsAreaNow + 2 * 3600 * 1000, {}};
    all.runDue(two);
    EXPECT_EQ(s.castleWar.castles[1]["status"], 0);
    EXPECT_EQ(answer(two.out, "S2C_MAP_EMPIRE_MAIN_BLDG_INFO")["status"], 0);
    testserver::Turn reopened{s, kCastleWarsAreaNow + 2 * 3600 * 1000 + 600 * 1000, {}};
    all.runDue(reopened);
    EXPECT_EQ(s.castleWar.castles[1]["status"], 2);
    // The super castle's record goes into the next enter-game record.
    json record = json::object();
    s.castleWar.applyTo(record);
    EXPECT_EQ(record["empireMainBldgInfo"]["castleId"], 37);
}

TEST(CastleWarsArea, TheOwnLegionsBriefIsAnswered) {
    PlayerState s = playerCastleWarsArea();
    std::vector<testserver::ScenarioMessage> out;
    EXPECT_EQ(areatest::run(s, "C2S_GET_GUILD_BRIEF_INFO", {{"value", 12}}, kCastleWarsAreaNow, &out), Names{"S2C_GUILD_BRIEF_INFO"});
    EXPECT_EQ(answer(out, "S2C_GUILD_BRIEF_INFO")["name"], "Iron");
    EXPECT_EQ(areatest::run(s, "C2S_GET_GUILD_BRIEF_INFO", {{"value", 99}}, kCastleWarsAreaNow), Names{});
}

}  // namespace
