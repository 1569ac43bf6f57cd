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
    s.legion.full = {
        {"guildId", 12},
        {"name", "Iron"},
        {"level", 4},
        {"detail",
         {{"members",
           {{{"playerId", 500001}, {"playerName", "Tern"}}, {{"playerId", 1001}, {"playerName", "Steel"}}}}}}};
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
    EXPECT_EQ(detail(s, 35, 165,
                     kCastleWarsAreaNow +
                         400'000)["specialNodeInfo"]["mainBldgInfo"]["curOccupyGuildInfo"]["continueOccupyTimeToNow"],
              700'000);
    // Nobody holds castle 3: its garrison is its NPC defenders, of no legion and no player.
    const json free = detail(s, 40, 40);
    ASSERT_EQ(free["movingTroops"].size(), 2u);
    for (const json& npc : free["movingTroops"]) {
        EXPECT_EQ(npc["status"], 7);
        EXPECT_EQ(npc["senderGuildId"], 0);
        EXPECT_EQ(npc["ownerid"], 0);
        EXPECT_FALSE(npc["units"].empty());
    }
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
    areatest::run(s, "C2S_MAP_SEND_TROOP_2_NODE", {{"values", {300, 300, 1, 1, 101, 50, 4, 6}}}, kCastleWarsAreaNow,
                  &out);
    const json sent = answer(out, "S2C_TROOP_SENT_OUT");
    EXPECT_EQ(sent["generalCard"]["instId"], 4);
    EXPECT_EQ(sent["generalCard"]["staticId"], 500001);
    EXPECT_EQ(sent["generalCard"]["level"], 6);
    EXPECT_EQ(sent["generalCard"]["movingTroopUniqId"], sent["uniqid"]);
}

// A general on the march is busy: no second troop takes it, and it is free once its troop is home.
TEST(CastleWarsArea, AMarchingGeneralIsBusyUntilItsTroopIsHome) {
    PlayerState s = playerCastleWarsArea();
    testserver::GeneralCardState card;
    card.staticId = 500001;
    card.instId = 4;
    card.level = 6;
    card.usage = 0;
    s.generalCards.push_back(card);
    std::vector<testserver::ScenarioMessage> out;
    const json march = {{"values", {310, 330, 1, 1, 101, 50, 4, 6}}};
    areatest::run(s, "C2S_MAP_SEND_TROOP_2_NODE", march, kCastleWarsAreaNow, &out);
    const auto uniqid = answer(out, "S2C_TROOP_SENT_OUT")["uniqid"].get<std::int64_t>();
    // The card's new state comes before the troop, as the client checks the troop's general against it.
    ASSERT_GE(out.size(), 2u);
    EXPECT_EQ(out[out.size() - 2].message, "S2C_GENERAL_CARD_STATE_CHANGED");
    EXPECT_EQ(out[out.size() - 2].body["movingTroopUniqId"], uniqid);
    EXPECT_EQ(out[out.size() - 2].body["generalUsage"]["usage"], 1);
    EXPECT_FALSE(s.generalCard(4)->free());

    EXPECT_EQ(areatest::run(s, "C2S_MAP_SEND_TROOP_2_NODE", march, kCastleWarsAreaNow + 1000), Names{});
    EXPECT_EQ(s.army.movingTroops.size(), 1u);

    areatest::run(s, "C2S_MAP_RETURN_TROOP_NOW", {{"value", uniqid}}, kCastleWarsAreaNow + 2000);
    const auto home = testserver::AreaHandlers::all().nextDue(s);
    ASSERT_TRUE(home);
    testserver::Turn turn{s, *home, {}};
    testserver::AreaHandlers::all().runDue(turn);
    EXPECT_TRUE(s.army.movingTroops.empty());
    EXPECT_TRUE(s.generalCard(4)->free());
    EXPECT_EQ(s.generalCard(4)->movingTroopUniqId, 0);
    EXPECT_EQ(answer(turn.out, "S2C_GENERAL_CARD_STATE_CHANGED")["movingTroopUniqId"], 0);
}

TEST(CastleWarsArea, ALevyTroopTakesItsSlotAndItsRecallFreesIt) {
    PlayerState s = playerCastleWarsArea();
    detail(s, 35, 165);
    const auto send = [&](int x, int y, int slot) {
        std::vector<testserver::ScenarioMessage> out;
        // Tile, one stack (slot 1, tank 101, 50 of them), no general, no level, the levy slot.
        areatest::run(s, "C2S_MAP_SEND_TROOP_2_NODE", {{"values", {x, y, 1, 1, 101, 50, 0, 0, slot}}},
                      kCastleWarsAreaNow, &out);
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

// Sends a troop of one stack to a tile (with a levy slot, or none) and brings the clock to its arrival.
std::vector<testserver::ScenarioMessage> arrive(PlayerState& s, int x, int y, int tank, int count, int slot = -1) {
    s.army.tanksAtBase.push_back({tank, count});
    s.army.energy = 10;
    json values = {x, y, 1, 0, tank, count, -1};
    if (slot >= 0) values.push_back(0), values.push_back(slot);
    else values.push_back(999);
    std::vector<testserver::ScenarioMessage> out;
    areatest::run(s, "C2S_MAP_SEND_TROOP_2_NODE", {{"values", values}}, kCastleWarsAreaNow, &out);
    testserver::Turn arrival{s, answer(out, "S2C_TROOP_SENT_OUT")["endTime"].get<std::int64_t>(), {}};
    testserver::AreaHandlers::all().runDue(arrival);
    return arrival.out;
}

const json* mailOf(const PlayerState& s, int type) {
    for (auto it = s.mail.mails.rbegin(); it != s.mail.mails.rend(); ++it)
        if ((*it)["type"] == type) return &*it;
    return nullptr;
}

std::int64_t garrisonTanks(const json& detail) {
    std::int64_t n = 0;
    for (const json& tr : detail["movingTroops"])
        if (tr["ownerid"] == 0)
            for (const json& u : tr["units"]) n += u["tankInfo"]["count"].get<std::int64_t>();
    return n;
}

// A troop at a castle nobody holds fights its NPC defenders: a weak one loses and leaves them fewer, a strong one
// takes the castle for the player's legion and holds it; either way the castle report is filed in the legion box.
TEST(CastleWarsArea, AnAttackOnACastleFightsItsDefendersAndAWinTakesIt) {
    PlayerState s = playerCastleWarsArea();
    const std::int64_t before = garrisonTanks(detail(s, 40, 40));
    ASSERT_GT(before, 0);
    auto weak = arrive(s, 40, 40, 101, 60);
    const json* lost = mailOf(s, 14);
    ASSERT_NE(lost, nullptr);
    EXPECT_EQ((*lost)["extraParam1"], "3");
    const json& report = (*lost)["content"]["report"]["mapBattleReport"];
    EXPECT_EQ(report["result"], 1);
    EXPECT_EQ(report["defenderName"], "system");
    EXPECT_EQ(report["defenderGuildName"], "none");
    EXPECT_EQ(answer(weak, "S2C_WORLDMAP_BATTLE_RESULT")["targetName"], "3");
    EXPECT_EQ(answer(weak, "S2C_WORLDMAP_BATTLE_RESULT")["result"], 0);
    const std::int64_t left = garrisonTanks(detail(s, 40, 40));
    EXPECT_LT(left, before);
    EXPECT_GT(left, 0);
    EXPECT_EQ(s.world.castleHolders[2], 0);

    auto strong = arrive(s, 40, 40, 404, 400);
    EXPECT_EQ(answer(strong, "S2C_WORLDMAP_BATTLE_RESULT")["result"], 1);
    EXPECT_EQ(s.world.castleHolders[2], 12);
    EXPECT_EQ(answer(strong, "S2C_MAP_EMPIRE_MAIN_BLDG_INFO")["curOccupyGuildInfo"]["guildId"], 12);
    EXPECT_EQ(answer(strong, "S2C_MAP_EMPIRE_NODE_OCCUPIED_INFO")["values"][2], 12);
    EXPECT_EQ(mailOf(s, 14)->at("content")["report"]["mapBattleReport"]["result"], 0);
    // The winner holds the castle, as its garrison shows, until its stay ends and it turns home.
    const json held = detail(s, 40, 40);
    ASSERT_EQ(held["movingTroops"].size(), 1u);
    EXPECT_EQ(held["movingTroops"][0]["ownerid"], 500001);
    EXPECT_EQ(held["movingTroops"][0]["status"], 7);
    EXPECT_EQ(held["movingTroops"][0]["senderGuildId"], 12);
    EXPECT_NO_THROW(testserver::encodeScenarioMessage({"S2C_MAP_GET_NODE_FULL_INFO", held}, std::nullopt));
    const json troop = s.army.movingTroops.back();
    testserver::Turn stayOver{s, troop["endTime"].get<std::int64_t>(), {}};
    testserver::AreaHandlers::all().runDue(stayOver);
    EXPECT_EQ(s.army.movingTroops.back()["status"], 3);
}

// A castle held by another legion is fought for against that legion's troops, whose owners get the defence
// report; a protected castle sends the troop back with its notice mail.
TEST(CastleWarsArea, AnotherLegionsCastleIsDefendedByItsTroopsAndAProtectedOneSendsTheTroopBack) {
    PlayerState s = playerCastleWarsArea();
    detail(s, 165, 165);  // castle 2, legion 7's
    arrive(s, 165, 165, 404, 400);
    EXPECT_EQ(s.world.castleHolders[1], 12);
    EXPECT_EQ(mailOf(s, 14)->at("content")["report"]["mapBattleReport"]["result"], 0);
    std::size_t defenceMails = 0;
    for (const auto& [player, mails] : s.mail.delivered)
        for (const json& m : mails) defenceMails += m["type"] == 15;
    EXPECT_EQ(defenceMails, 2u);

    s.castleWar.castles[3]["status"] = 0;
    s.castleWar.castles[3]["curStatusEndTime"] = kCastleWarsAreaNow + 24 * 3600 * 1000;
    const auto out = arrive(s, 40, 40, 404, 10);
    ASSERT_NE(mailOf(s, 18), nullptr);
    EXPECT_EQ(s.army.movingTroops.back()["status"], 3);
    EXPECT_EQ(s.world.castleHolders[2], 0);
}

// A levy troop gathers the castle's levy for its stay (castle 1 yields copper, at the rate of the attack stage),
// then comes home with it within its load, leaving its slot, with the levy's mail.
TEST(CastleWarsArea, ALevyTroopBringsItsLevyHome) {
    PlayerState s = playerCastleWarsArea();
    s.dominion.npcAttackSince[1] = kCastleWarsAreaNow - 1'000'000;  // the castle's NPC attacks are in stage 1
    detail(s, 35, 165);
    arrive(s, 35, 165, 101, 50, 0);
    json troop = s.army.movingTroops.back();
    ASSERT_EQ(troop["status"], 8);
    const std::int64_t load = troop["collectCapacity"].get<std::int64_t>();
    ASSERT_GT(load, 0);
    testserver::Turn stayOver{s, troop["endTime"].get<std::int64_t>(), {}};
    testserver::AreaHandlers::all().runDue(stayOver);
    troop = s.army.movingTroops.back();
    EXPECT_EQ(troop["status"], 3);
    EXPECT_EQ(troop["copper"], load);  // an hour at stage 1 or more yields more than 50 tanks carry
    EXPECT_EQ(answer(stayOver.out, "S2C_MAP_EMPIRE_MAIN_BLDG_INFO")["benefitTroops"], json::array({0, 0}));
    const json* mail = mailOf(s, 22);
    ASSERT_NE(mail, nullptr);
    EXPECT_EQ((*mail)["content"]["report"]["resourceSettlementReport"]["castleId"], 1);
    EXPECT_EQ((*mail)["content"]["report"]["resourceSettlementReport"]["copper"], load);
    const std::int64_t copper = s.copper;
    testserver::Turn home{s, troop["endTime"].get<std::int64_t>(), {}};
    testserver::AreaHandlers::all().runDue(home);
    EXPECT_EQ(s.copper, copper + load);
}

// A troop sent into a levy slot that another troop took comes back from the castle with the busy-slot mail.
TEST(CastleWarsArea, ALevyIntoATakenSlotComesBackWithItsMail) {
    PlayerState s = playerCastleWarsArea();
    detail(s, 35, 165);
    arrive(s, 35, 165, 101, 50, 0);
    EXPECT_EQ(s.army.movingTroops.back()["status"], 8);  // gathering the levy
    const auto uniqid = s.army.movingTroops.back()["uniqid"];
    arrive(s, 35, 165, 101, 50, 0);
    EXPECT_EQ(s.army.movingTroops.back()["status"], 3);
    ASSERT_NE(mailOf(s, 24), nullptr);
    EXPECT_EQ(detail(s, 35, 165)["specialNodeInfo"]["mainBldgInfo"]["benefitTroops"], json::array({uniqid, 0}));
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
    EXPECT_EQ(areatest::run(s, "C2S_GET_GUILD_BRIEF_INFO", {{"value", 12}}, kCastleWarsAreaNow, &out),
              Names{"S2C_GUILD_BRIEF_INFO"});
    EXPECT_EQ(answer(out, "S2C_GUILD_BRIEF_INFO")["name"], "Iron");
    EXPECT_EQ(areatest::run(s, "C2S_GET_GUILD_BRIEF_INFO", {{"value", 99}}, kCastleWarsAreaNow), Names{});
}

}  // namespace
