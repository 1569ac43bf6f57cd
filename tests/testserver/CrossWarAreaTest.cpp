// The test server's cross-server war: the scenario's war, the room list and the open room's whole-map brief, the
// troop lists by tag, a troop sent to an edge fort and moved on (with the refusals in their order), what happens
// when a march arrives (a fort held, a fort taken: its holder, news and battle mail), and the rooms' timed states.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/testserver/AreaTurn.h"
#include "testserver/GameState.h"

namespace {

using nlohmann::json;
using testserver::num;
using testserver::PlayerState;
using Names = std::vector<std::string>;
using Out = std::vector<testserver::ScenarioMessage>;

constexpr std::int64_t kCrossWarAreaNow = 1'700'000'000'000;
constexpr std::int64_t kCid = 500001;

// Room 1 is at war and takes levels 1 to 30; room 2 starts in 60 s and gives its start as text, so
// times must be read from strings as well as numbers. Legion 12, the player's, holds fort 32 and
// legion 31 holds 35. Troops 1 and 2 name no owner and count as the player's: 1 stands on 32, 2
// reaches fort 1 in 5 s. Troop 3 is Raider's on 35. The ids and times expected below follow from
// these records.
json war() {
    return {
        {"status", 3},
        {"legions",
         {{{"guildId", 12}, {"name", "Iron"}, {"serverId", 1}, {"colorid", 24}},
          {{"guildId", 31}, {"name", "Wolves"}, {"serverId", 2}, {"colorid", 36}}}},
        {"rooms",
         {{{"roomid", 1},
           {"status", 1},
           {"startTime", kCrossWarAreaNow - 1000},
           {"endTime", kCrossWarAreaNow + 3'600'000},
           {"statusEndTime", kCrossWarAreaNow + 3'600'000},
           {"minPlayerLevel", 1},
           {"maxPlayerLevel", 30}},
          {{"roomid", 2},
           {"status", 0},
           {"startTime", std::to_string(kCrossWarAreaNow + 60000)},
           {"endTime", kCrossWarAreaNow + 120000},
           {"minPlayerLevel", 1},
           {"maxPlayerLevel", 99}}}},
        {"holders", {{"1", {{"32", 12}, {"35", 31}}}}},
        {"troops",
         {{{"uniqid", 1},
           {"roomid", 1},
           {"targetx", 32},
           {"units", {{{"slotid", 0}, {"tankInfo", {{"id", 101}, {"count", 100}}}}}}},
          {{"uniqid", 2},
           {"roomid", 1},
           {"status", 1},
           {"startx", 0},
           {"targetx", 1},
           {"startTime", kCrossWarAreaNow - 5000},
           {"endTime", kCrossWarAreaNow + 5000},
           {"units", {{{"slotid", 0}, {"tankInfo", {{"id", 102}, {"count", 5}}}}}}},
          {{"uniqid", 3},
           {"roomid", 1},
           {"ownerid", 770001},
           {"senderName", "Raider"},
           {"senderGuildId", 31},
           {"targetx", 35},
           {"units", {{{"slotid", 0}, {"tankInfo", {{"id", 101}, {"count", 70}}}}}}}}},
        {"news", {{{"roomid", 1}, {"type", 2}, {"time", kCrossWarAreaNow - 9000}, {"mapNodeId", 1}}}},
        {"mails",
         {{{"type", 26}, {"status", 1}, {"time", kCrossWarAreaNow - 100}, {"extraParam1", "1008"}, {"result", 1}}}}};
}

// The defaults fit room 1: level 10 is inside its band and 200 tanks of kind 101 cover a send of
// 80. A test passes another level, or false for a player in no legion, to break just one
// condition.
PlayerState playerCrossWarArea(int level = 10, bool inLegion = true) {
    PlayerState s;
    s.level = level;
    s.army.cid = kCid;
    s.army.name = "Tern";
    s.army.tanksAtBase = {{101, 200}, {102, 20}};
    if (inLegion) s.legion.full = {{"guildId", 12}, {"name", "Iron"}};
    testserver::seedCrossWar(s, war(), {{"cid", kCid}, {"name", "Tern"}});
    return s;
}

// Finds the first message of that name. The reference points into the vector and is good only
// until that is filled again, so read what you need before the next run. When nothing matches, the
// test is marked failed and a static null is returned, since a reference to a local would dangle.
const json& body(const Out& out, const std::string& name) {
    for (const auto& m : out)
        if (m.message == name) return m.body;
    ADD_FAILURE() << "no " << name;
    static const json none;
    return none;
}

// Puts the bodies through the real message encoding: a body can look right as JSON and still not
// be sendable. An empty list passes, so callers check for messages themselves.
void encodes(const Out& out) {
    for (const auto& m : out) EXPECT_NO_THROW(testserver::encodeScenarioMessage(m, std::nullopt)) << m.message;
}

// Runs the timers up to `at`, as the server's one timer per account would.
Out runUntil(PlayerState& s, std::int64_t at) {
    Out all;
    // Asks again after each turn, since one event can set up the next, as a room's end sets the
    // time of its next change. An event due exactly at the limit still runs. runDue must clear
    // what was due, or the loop would not end.
    while (auto due = testserver::AreaHandlers::all().nextDue(s)) {
        if (*due > at) break;
        // The turn gets the event's own due time, not the limit, so times counted from it come out
        // right in a late run too: a room ending at 120 s has its next change at 720 s.
        testserver::Turn t{s, *due, {}};
        testserver::AreaHandlers::all().runDue(t);
        all.insert(all.end(), t.out.begin(), t.out.end());
    }
    return all;
}

std::vector<std::int64_t> ids(const json& troops) {
    std::vector<std::int64_t> out;
    for (const json& t : troops) out.push_back(num(t, "uniqid"));
    return out;
}

TEST(CrossWarArea, TheScenarioSeedsTheWarAndTheSeasonFollowsTheEnterGame) {
    const auto scenario = testserver::Scenario::load(testserver::Scenario::defaultFile().parent_path() /
                                                     "crosswar.json");
    ASSERT_TRUE(scenario.crossWar.is_object());
    // Works on a copy, because substituteScenarioBody changes the body it is given and the loaded
    // scenario is const.
    json seeded = scenario.crossWar;
    testserver::substituteScenarioBody(seeded, std::nullopt);
    PlayerState s;
    s.legion.full = {{"guildId", 12}, {"name", "Iron"}};
    testserver::seedCrossWar(s, seeded, json::object());
    EXPECT_EQ(s.crossWar.rooms.size(), 1u);
    EXPECT_FALSE(s.crossWar.troops.empty());
    EXPECT_EQ(s.mail.mails.size(), 3u);
    // Every answer made of the scenario's records reaches the client as its message.
    s.army.cid = kCid;
    const std::pair<const char*, json> requests[] = {{"C2S_CROSS_GET_ROOM_LIST", {{"values", json::array()}}},
                                                     {"C2S_CROSS_OPEN_ROOM", {{"value", 1}}},
                                                     {"C2S_CROSS_GET_TROOPS_LIST", {{"values", {1, 4, 1}}}},
                                                     {"C2S_CROSS_GET_ROOM_NODE_INFO", {{"values", {1, 35}}}},
                                                     {"C2S_CROSS_ROOM_GET_MILITARY_INFO", {{"value", 1}}},
                                                     {"C2S_MAIL_GET_LIST", {{"value", 8}}}};
    for (const auto& [request, requestBody] : requests) {
        SCOPED_TRACE(request);
        Out out;
        // An empty answer would give the encoding check nothing to do and pass unseen, so each
        // request must first produce a message.
        EXPECT_FALSE(areatest::run(s, request, requestBody, kCrossWarAreaNow, &out).empty());
        encodes(out);
    }

    // The record names the season; a scenario with a war tells it after every enter-game record.
    s.crossWar = testserver::CrossWarState::fromEnterGame({{"crossWarActive", 3}});
    // The line above replaced the whole war state with what the record says, so the scenario has
    // to be seeded again before entering the game. Status 3 must then reach the client and also
    // come out of applyTo.
    testserver::seedCrossWar(s, seeded, json::object());
    testserver::Turn entered{s, kCrossWarAreaNow, {}};
    testserver::AreaHandlers::all().enteredGame(entered);
    EXPECT_EQ(body(entered.out, "S2C_CROSS_WAR_STATUS")["status"], 3);
    json record = json::object();
    s.applyTo(record);
    EXPECT_EQ(record["crossWarActive"], 3);

    // Without a war in the scenario nothing is told.
    PlayerState plain = PlayerState::fromEnterGame({{"crossWarActive", 0}});
    testserver::Turn quiet{plain, kCrossWarAreaNow, {}};
    testserver::AreaHandlers::all().enteredGame(quiet);
    for (const auto& m : quiet.out) EXPECT_NE(m.message, "S2C_CROSS_WAR_STATUS");
}

TEST(CrossWarArea, TheOpenRoomsBriefHoldsEveryFortAndTheMarches) {
    PlayerState s = playerCrossWarArea();
    Out out;
    EXPECT_EQ(areatest::run(s, "C2S_CROSS_GET_ROOM_LIST", {{"values", json::array()}}, kCrossWarAreaNow, &out),
              Names{"S2C_CROSS_ROOM_LIST"});
    EXPECT_EQ(body(out, "S2C_CROSS_ROOM_LIST")["rooms"].size(), 2u);
    encodes(out);

    EXPECT_EQ(areatest::run(s, "C2S_CROSS_OPEN_ROOM", {{"value", 1}}, kCrossWarAreaNow, &out),
              Names{"S2C_CROSS_ROOM_MAP_BRIEF_INFO"});
    const json& brief = body(out, "S2C_CROSS_ROOM_MAP_BRIEF_INFO");
    EXPECT_EQ(brief["roomBriefInfo"]["roomid"], 1);
    // One entry per fort, ids 0 to 56, and an entry's index is its node id; the checks on 35 and 3
    // rely on that. A held fort takes its name, server and colour from the legion list: holder 31
    // gives Wolves, server 2, colour 36.
    ASSERT_EQ(brief["nodeBriefInfos"].size(), 57u);
    const json& held = brief["nodeBriefInfos"][35];
    EXPECT_EQ(held["nodeid"], 35);
    EXPECT_EQ(held["lastWinnerGuildId"], 31);
    EXPECT_EQ(held["lastWinnerGuildName"], "Wolves");
    EXPECT_EQ(held["lastWinnerServerId"], 2);
    EXPECT_EQ(held["colorid"], 36);
    EXPECT_EQ(brief["nodeBriefInfos"][3]["lastWinnerGuildId"], 0);
    ASSERT_EQ(brief["troopLine"].size(), 1u);  // only the marching troop
    EXPECT_EQ(brief["troopLine"][0]["uniqid"], 2);
    EXPECT_EQ(brief["troopLine"][0]["playerId"], kCid);
    EXPECT_EQ(brief["troopLine"][0]["guildId"], 12);
    encodes(out);

    EXPECT_TRUE(areatest::run(s, "C2S_CROSS_OPEN_ROOM", {{"value", 9}}, kCrossWarAreaNow).empty());  // no such room
    EXPECT_EQ(areatest::run(s, "C2S_CROSS_CLOSE_ROOM", nullptr, kCrossWarAreaNow), Names{"S2C_ACK"});
    EXPECT_FALSE(s.crossWar.openRoom);

    // A closed season lists no room.
    s.crossWar.status = 0;
    areatest::run(s, "C2S_CROSS_GET_ROOM_LIST", {{"values", json::array()}}, kCrossWarAreaNow, &out);
    EXPECT_TRUE(body(out, "S2C_CROSS_ROOM_LIST")["rooms"].empty());
}

TEST(CrossWarArea, TroopListsAnswerByTagAndCarryTheTagBack) {
    PlayerState s = playerCrossWarArea();
    struct Case {
        // Room, tag, then the tag's arguments. Tag 1 picks by owner, 2 by legion, 4 takes the
        // whole room and 8 the listed troop ids; asking for 3 and 2 gives 2 and 3, so the result
        // follows the room's order and not the request's. An unknown troop id, or a room without
        // such troops, still gets an answer with an empty list.
        std::vector<std::int64_t> values;
        std::vector<std::int64_t> troops;
    };
    const Case cases[] = {
        {{1, 1, kCid}, {1, 2}}, {{1, 2, 31}, {3}}, {{1, 4, 1}, {1, 2, 3}},
        {{1, 8, 3, 2}, {2, 3}}, {{1, 8, 77}, {}},  {{2, 1, kCid}, {}},  // another room
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.values[1]);
        json request = {{"values", json::array()}};
        for (auto v : c.values) request["values"].push_back(std::to_string(v));  // longs come as text
        Out out;
        ASSERT_EQ(areatest::run(s, "C2S_CROSS_GET_TROOPS_LIST", request, kCrossWarAreaNow, &out),
                  Names{"S2C_CROSS_GET_TROOPS_LIST"});
        const json& reply = body(out, "S2C_CROSS_GET_TROOPS_LIST");
        EXPECT_EQ(reply["typetag"], c.values[1]);
        EXPECT_EQ(reply["roomid"], c.values[0]);
        EXPECT_EQ(ids(reply["movingTroops"]), c.troops);
        for (const json& t : reply["movingTroops"]) EXPECT_FALSE(t.contains("roomid"));
        encodes(out);
    }
    // Tag 3 and room 9 are not known, and unlike an empty result they get no message at all.
    EXPECT_TRUE(areatest::run(s, "C2S_CROSS_GET_TROOPS_LIST", {{"values", {1, 3, 0}}}, kCrossWarAreaNow).empty());
    EXPECT_TRUE(areatest::run(s, "C2S_CROSS_GET_TROOPS_LIST", {{"values", {9, 1, kCid}}}, kCrossWarAreaNow).empty());
}

json edgeSend(int fort, int room, int tank = 101, int count = 80) {
    // Fort and room come first, and the tank kind and its count are fifth and sixth. The malformed
    // case below stops after the fifth value, so it has a tank without a count.
    return {{"values", {fort, room, 1, 0, tank, count, 0, 999}}};
}

TEST(CrossWarArea, SendingToAnEdgeFortIsRefusedInOrderAndOtherwiseMarchesInFromOutside) {
    struct Case {
        const char* why;
        PlayerState state;
        json request;
    };
    // Each case has its own state and breaks one condition: levels 0 and 31 lie just outside 1 to
    // 30, 201 tanks are one more than the base has, and room 2 opens only in 60 s.
    Case refused[] = {
        {"malformed", playerCrossWarArea(), {{"values", {1, 1, 1, 0, 101}}}},
        {"no such room", playerCrossWarArea(), edgeSend(1, 7)},
        {"not an edge fort", playerCrossWarArea(), edgeSend(2, 1)},
        {"room not started", playerCrossWarArea(), edgeSend(1, 2)},
        {"no legion", playerCrossWarArea(10, false), edgeSend(1, 1)},
        {"below the band", playerCrossWarArea(0), edgeSend(1, 1)},
        {"above the band", playerCrossWarArea(31), edgeSend(1, 1)},
        {"not enough tanks", playerCrossWarArea(), edgeSend(1, 1, 101, 201)},
    };
    for (auto& c : refused) {
        SCOPED_TRACE(c.why);
        const auto before = c.state.crossWar.troops.size();
        EXPECT_TRUE(areatest::run(c.state, "C2S_CROSS_SEND_TROOP_2_EDGENODE", c.request, kCrossWarAreaNow).empty());
        // A refusal must leave nothing half done: no troop added and the 200 tanks still at the
        // base.
        EXPECT_EQ(c.state.crossWar.troops.size(), before);
        EXPECT_EQ(c.state.army.tanksAt(101), 200);
    }

    // At the band's ends the troop goes: the tanks leave the base and the march starts beyond the map.
    for (int level : {1, 30}) {
        PlayerState s = playerCrossWarArea(level);
        Out out;
        EXPECT_EQ(areatest::run(s, "C2S_CROSS_SEND_TROOP_2_EDGENODE", edgeSend(3, 1), kCrossWarAreaNow, &out),
                  (Names{"S2C_BASE_TANK_COUNT_CHANGED", "S2C_CROSS_ROOM_TROOPS_CHANGED"}));
        // 80 of the 200 tanks leave with the troop. In the march, starty 1 marks a start outside
        // the map; the move between two forts in a later test has starty 0.
        EXPECT_EQ(s.army.tanksAt(101), 120);
        const json& troop = body(out, "S2C_CROSS_ROOM_TROOPS_CHANGED")["movingTroops"][0];
        EXPECT_EQ(troop["status"], 1);
        EXPECT_EQ(troop["starty"], 1);
        EXPECT_EQ(troop["targetx"], 3);
        EXPECT_EQ(troop["type"], 20);
        EXPECT_EQ(troop["senderGuildName"], "Iron");
        EXPECT_EQ(troop["si"], 1);
        encodes(out);
    }
}

TEST(CrossWarArea, AMarchThatBeatsTheGarrisonTakesTheFortWithNewsAndAMail) {
    PlayerState s = playerCrossWarArea();
    areatest::run(s, "C2S_CROSS_OPEN_ROOM", {{"value", 1}}, kCrossWarAreaNow);
    areatest::run(s, "C2S_CROSS_SEND_TROOP_2_EDGENODE", edgeSend(3, 1),
                  kCrossWarAreaNow);  // 80 tanks on a garrison of 40
    // The march from outside takes 30 s. This run stops at 29 s to show that until then only troop
    // 2's arrival at 5 s has sent anything; the next run adds the last second, in which the fort
    // falls.
    Out out = runUntil(s, kCrossWarAreaNow + 29000);
    Names names;
    for (const auto& m : out) names.push_back(m.message);
    // Troop 2 (5 tanks) fell at fort 1 on the way: a lost attack's mail.
    EXPECT_EQ(names, (Names{"S2C_MAIL_NUM_CHANGE", "S2C_CROSS_ROOM_TROOPS_CHANGED"}));
    EXPECT_EQ(body(out, "S2C_CROSS_ROOM_TROOPS_CHANGED")["movingTroops"][0]["status"], 6);

    out = runUntil(s, kCrossWarAreaNow + 30000);
    encodes(out);
    const json& changed = body(out, "S2C_CROSS_ROOM_MAP_NODE_CHANGED");
    EXPECT_EQ(changed["roomid"], 1);
    EXPECT_EQ(changed["briefs"][0]["nodeid"], 3);
    // Fort 3 had no holder; it goes to the sender's legion, and colour 24 is that of legion 12 in
    // the scenario. Status 7 then marks a troop that holds a fort, as 6 marked the one that fell.
    EXPECT_EQ(changed["briefs"][0]["lastWinnerGuildId"], 12);
    EXPECT_EQ(changed["briefs"][0]["colorid"], 24);
    EXPECT_EQ(body(out, "S2C_CROSS_ROOM_TROOPS_CHANGED")["movingTroops"][0]["status"], 7);

    // The fort holds the troop now and no garrison.
    areatest::run(s, "C2S_CROSS_GET_ROOM_NODE_INFO", {{"values", {1, 3}}}, kCrossWarAreaNow + 31000, &out);
    const json& node = body(out, "S2C_CROSS_ROOM_NODE_INFO");
    ASSERT_EQ(node["movingTroops"].size(), 1u);
    EXPECT_EQ(node["movingTroops"][0]["ownerid"], kCid);

    // News newest first: the fort taken, the troop sent, then the scenario's.
    areatest::run(s, "C2S_CROSS_ROOM_GET_MILITARY_INFO", {{"value", 1}}, kCrossWarAreaNow + 31000, &out);
    const json& infos = body(out, "S2C_CROSS_ROOM_MILITARY_INFO")["infos"];
    // Three items, not four: the attack lost at fort 1 makes a mail but no news.
    ASSERT_EQ(infos.size(), 3u);
    EXPECT_EQ(infos[0]["type"], 1);
    EXPECT_EQ(infos[0]["mapNodeId"], 3);
    EXPECT_EQ(infos[0]["attackerName"], "Tern");
    EXPECT_EQ(infos[0]["attackerGuildName"], "Iron");
    EXPECT_EQ(infos[1]["type"], 2);
    encodes(out);

    // Box 8 lists the scenario's mail and the two attacks, each with its room, fort and result.
    areatest::run(s, "C2S_MAIL_GET_LIST", {{"value", 8}}, kCrossWarAreaNow + 31000, &out);
    // A set, so the order of the mails doesn't matter. The text is the room times 1000 plus the
    // fort, so room 1 and fort 3 give 1003; result 0 stands for the fort taken and 1 for the
    // attack lost.
    std::set<std::pair<std::string, int>> mails;
    for (const json& b : body(out, "S2C_MAIL_LIST")["mailBriefs"])
        mails.insert({b["extraParam1"].get<std::string>(), static_cast<int>(num(b, "result"))});
    EXPECT_EQ(mails, (std::set<std::pair<std::string, int>>{{"1008", 1}, {"1001", 1}, {"1003", 0}}));
    encodes(out);
}

TEST(CrossWarArea, MovesFollowTheLinksOfTheFortTheTroopHolds) {
    struct Case {
        const char* why;
        std::vector<std::int64_t> values;  // from, target, room, troop
    };
    // Troop 1 holds fort 32, so moving it to 33 in room 1 would be allowed, and the rows depart
    // from that in one respect each. Every row runs on a fresh player, so none depends on the one
    // before.
    const Case refused[] = {
        {"malformed", {32, 33, 1}},
        {"no link from 32 to 1", {32, 1, 1, 1}},
        {"not the fort it holds", {33, 34, 1, 1}},
        {"marching", {0, 1, 1, 2}},
        {"another player's", {35, 36, 1, 3}},
        {"no such room", {32, 33, 5, 1}},
        {"room not started", {32, 33, 2, 1}},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.why);
        PlayerState s = playerCrossWarArea();
        json request = {{"values", c.values}};
        EXPECT_TRUE(areatest::run(s, "C2S_CROSS_MOVE_TROOP_2_NODE", request, kCrossWarAreaNow).empty());
    }

    // Troop 1 (100 tanks) holds 32; 32 links to 33 (no holder: the garrison of 100 holds) and to 47.
    PlayerState s = playerCrossWarArea();
    Out out;
    EXPECT_EQ(
        areatest::run(s, "C2S_CROSS_MOVE_TROOP_2_NODE", {{"values", {"32", "47", "1", "1"}}}, kCrossWarAreaNow, &out),
        Names{"S2C_CROSS_ROOM_TROOPS_CHANGED"});
    const json& moving = body(out, "S2C_CROSS_ROOM_TROOPS_CHANGED")["movingTroops"][0];
    EXPECT_EQ(moving["startx"], 32);
    EXPECT_EQ(moving["starty"], 0);
    EXPECT_EQ(moving["targetx"], 47);
    EXPECT_EQ(num(moving, "endTime"), kCrossWarAreaNow + 20000);
    // 47 is nobody's: its garrison of 100 is not beaten by 100, the troop falls.
    out = runUntil(s, kCrossWarAreaNow + 20000);
    // Troop 2 falls at fort 1 within the same 20 s, so only messages about troop 1 count. Starting
    // from 0 makes a missing message fail the check. 100 against 100 is a tie, and a tie goes to
    // the defender.
    std::int64_t lastStatus = 0;
    for (const auto& m : out)
        if (m.message == "S2C_CROSS_ROOM_TROOPS_CHANGED" && num(m.body["movingTroops"][0], "uniqid") == 1)
            lastStatus = num(m.body["movingTroops"][0], "status");
    EXPECT_EQ(lastStatus, 6);
    // The client hears of status 6, and the troop is dropped from the war's list instead of
    // staying there as fallen.
    EXPECT_TRUE(std::none_of(s.crossWar.troops.begin(), s.crossWar.troops.end(),
                             [](const json& t) { return num(t, "uniqid") == 1; }));
}

TEST(CrossWarArea, AFortHeldByAnotherLegionFallsToALargerTroopAndItsHoldersAreRemoved) {
    PlayerState s = playerCrossWarArea();
    s.crossWar.holders[1][34] = 12;  // a fort of the own legion next to the Wolves' 35
    // Puts troop 1 straight onto 34. The holder set above and the troop's place have to agree, as
    // a move must start from the fort the troop holds.
    s.crossWar.troops[0]["targetx"] = 34;
    areatest::run(s, "C2S_CROSS_OPEN_ROOM", {{"value", 1}}, kCrossWarAreaNow);
    ASSERT_FALSE(
        areatest::run(s, "C2S_CROSS_MOVE_TROOP_2_NODE", {{"values", {34, 35, 1, 1}}}, kCrossWarAreaNow).empty());
    Out out = runUntil(s, kCrossWarAreaNow + 20000);
    // Later messages overwrite earlier ones, so the map ends with each troop's last status. 100
    // tanks beat Raider's 70: troop 3 ends with 1000 and troop 1 with 7.
    std::map<std::int64_t, std::int64_t> statuses;
    for (const auto& m : out)
        if (m.message == "S2C_CROSS_ROOM_TROOPS_CHANGED")
            for (const json& t : m.body["movingTroops"]) statuses[num(t, "uniqid")] = num(t, "status");
    EXPECT_EQ(statuses[3], 1000);  // Raider's 70 are gone
    EXPECT_EQ(statuses[1], 7);
    EXPECT_EQ(body(out, "S2C_CROSS_ROOM_MAP_NODE_CHANGED")["briefs"][0]["lastWinnerGuildId"], 12);

    // Holding a fort of the own legion is no fight: the troop moves back and holds.
    ASSERT_FALSE(areatest::run(s, "C2S_CROSS_MOVE_TROOP_2_NODE", {{"values", {35, 34, 1, 1}}}, kCrossWarAreaNow + 21000)
                     .empty());
    // Sent at 21 s, the troop arrives at 41 s. Fort 34 still belongs to legion 12, so no fort
    // changes hands and no change is sent; only the troop's own status goes to 7.
    out = runUntil(s, kCrossWarAreaNow + 41000);
    for (const auto& m : out) EXPECT_NE(m.message, "S2C_CROSS_ROOM_MAP_NODE_CHANGED");
    EXPECT_EQ(body(out, "S2C_CROSS_ROOM_TROOPS_CHANGED")["movingTroops"][0]["status"], 7);
}

TEST(CrossWarArea, AFortNobodyHoldsShowsItsGarrisonAsAnNpcTroop) {
    PlayerState s = playerCrossWarArea();
    Out out;
    EXPECT_EQ(areatest::run(s, "C2S_CROSS_GET_ROOM_NODE_INFO", {{"values", {1, 40}}}, kCrossWarAreaNow, &out),
              Names{"S2C_CROSS_ROOM_NODE_INFO"});
    const json& node = body(out, "S2C_CROSS_ROOM_NODE_INFO");
    EXPECT_EQ(node["nodeid"], 40);
    ASSERT_EQ(node["movingTroops"].size(), 1u);
    EXPECT_EQ(node["movingTroops"][0]["status"], 7);
    // For a garrison these two fields must be absent, not present with an empty value.
    EXPECT_FALSE(node["movingTroops"][0].contains("senderGuildName"));
    EXPECT_FALSE(node["movingTroops"][0].contains("si"));
    encodes(out);
    // A held fort shows its holders only.
    areatest::run(s, "C2S_CROSS_GET_ROOM_NODE_INFO", {{"values", {1, 35}}}, kCrossWarAreaNow, &out);
    EXPECT_EQ(ids(body(out, "S2C_CROSS_ROOM_NODE_INFO")["movingTroops"]), (std::vector<std::int64_t>{3}));
    // Fort ids end at 56, so 57 is the first one past the map and gets no answer.
    EXPECT_TRUE(areatest::run(s, "C2S_CROSS_GET_ROOM_NODE_INFO", {{"values", {1, 57}}}, kCrossWarAreaNow).empty());
}

TEST(CrossWarArea, RoomsStartEndAndHandOutAwardsOnTime) {
    PlayerState s = playerCrossWarArea();
    // Without troops only the room timers are left, so each run below can expect exactly one
    // message; troop 2's arrival at 5 s would add more. Room 1 ends after an hour, beyond the last
    // step.
    s.crossWar.troops.clear();
    Out out = runUntil(s, kCrossWarAreaNow + 60000);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].message, "S2C_CROSS_ROOM_STATUS_CHANGED");
    EXPECT_EQ(out[0].body["roomid"], 2);
    EXPECT_EQ(out[0].body["status"], 1);
    out = runUntil(s, kCrossWarAreaNow + 120000);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].body["status"], 2);
    // The end at 120 s is followed by 600 s for the awards, so the next change is due at 720 s.
    // Room 2 thus has status 1 from 60 s, 2 from 120 s and 4 from 720 s.
    EXPECT_EQ(num(out[0].body, "statusEndTime"), kCrossWarAreaNow + 120000 + 600000);
    out = runUntil(s, kCrossWarAreaNow + 720000);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].body["status"], 4);
    encodes(out);
    // A room no longer at war takes no troop.
    EXPECT_TRUE(areatest::run(s, "C2S_CROSS_SEND_TROOP_2_EDGENODE", edgeSend(1, 2), kCrossWarAreaNow + 720000).empty());
}

}  // namespace
