// The test server's dominion map: marches on castles that turn home and end, the attacks on the legion's
// castles that arrive and clear the legion's flag, the castles' attack stages, and the base relocations (free
// token, item, bought item) into a district of the player's level.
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

constexpr std::int64_t kDominionAreaNow = 1'700'000'000'000;

// The district of a tile: rows of y 1 5 2, 6 9 7, 3 8 4.
int district(int x, int y) {
    // Each district is 200 tiles square and x and y run from 0 to 599; a larger value would index
    // past the table. The base at 312, 325 gives row 1, column 1, the centre district 9.
    static const int ids[3][3] = {{1, 5, 2}, {6, 9, 7}, {3, 8, 4}};
    return ids[y / 200][x / 200];
}

const json& castle(int id) {
    for (const json& row : testserver::GameData::instance().rows("castleConfig"))
        if (testserver::num(row, "castleId") == id) return row;
    static const json none;
    ADD_FAILURE() << "no castle " << id;
    return none;
}

// Anvil has been under way to castle 37 for 20 s and arrives in 10 s. Flint is already going home
// (status 3) and has no start tile, so seeding must supply one. Rook's attack on 36 lands in 60 s,
// that of NPC city 5 on 37 in 120 s. The attack stages of castle 36 began 1300 s ago and those of
// 37 begin now.
json dominion() {
    return {{"marches",
             {{{"playerId", 1003},
               {"name", "Anvil"},
               {"guildId", 12},
               {"startx", 330},
               {"starty", 340},
               {"castleId", 37},
               {"startTime", kDominionAreaNow - 20000},
               {"endTime", kDominionAreaNow + 10000}},
              {{"playerId", 1004},
               {"name", "Flint"},
               {"guildId", 12},
               {"castleId", 36},
               {"status", 3},
               {"startTime", kDominionAreaNow - 30000},
               {"endTime", kDominionAreaNow + 90000}}}},
            {"incoming",
             {{{"castleId", 36},
               {"ownerid", 2002},
               {"senderName", "Rook"},
               {"senderPhoto", 4},
               {"senderGuildId", 7},
               {"senderGuildName", "Steel"},
               {"startx", 250},
               {"starty", 470},
               {"startTime", kDominionAreaNow - 60000},
               {"endTime", kDominionAreaNow + 60000}},
              {{"castleId", 37},
               {"ownerid", 0},
               {"npcCityId", 5},
               {"senderName", ""},
               {"startx", 280},
               {"starty", 350},
               {"startTime", kDominionAreaNow - 30000},
               {"endTime", kDominionAreaNow + 120000}},
              {{"castleId", 999}, {"ownerid", 3}}}},  // no such castle: left out
            {"npcAttacks", {{"36", kDominionAreaNow - 1'300'000}, {"37", kDominionAreaNow}}}};
}

PlayerState playerDominionArea(int level = 1) {
    PlayerState s;
    s.level = level;
    s.army.cid = 500001;
    s.army.name = "Tern";
    s.army.baseX = 312;
    s.army.baseY = 325;
    s.gold1 = 30;
    s.gold2 = 30;
    // The legion must be in place before seeding, because seedDominion sets the coming-attack flag
    // in it and leaves a missing legion missing.
    s.legion.full = {{"guildId", 12}, {"name", "Iron"}};
    testserver::seedDominion(s, dominion(), {{"moveToken", 1}});
    return s;
}

// Returns a copy, so the result stays good when the vector is filled again by the next run. Only
// the first message of that name is found.
json bodyDominionArea(const std::vector<testserver::ScenarioMessage>& out, const std::string& name) {
    for (const auto& m : out)
        if (m.message == name) return m.body;
    ADD_FAILURE() << "no " << name;
    return json();
}

TEST(DominionArea, TheScenarioSeedsMarchesAttacksAndTheLegionsFlag) {
    const auto scenario = testserver::Scenario::load(testserver::Scenario::defaultFile().parent_path() /
                                                     "legion12.json");
    ASSERT_TRUE(scenario.dominion.is_object());
    json seeded = scenario.dominion;
    testserver::substituteScenarioBody(seeded, std::nullopt);
    PlayerState fromScenario = playerDominionArea();
    // Drops the marches and attacks seeded by the helper, so that the two counts of 3 come from
    // the scenario file alone.
    fromScenario.dominion = {};
    testserver::seedDominion(fromScenario, seeded, json::object());
    EXPECT_EQ(fromScenario.dominion.marches.size(), 3u);
    EXPECT_EQ(fromScenario.dominion.incoming.size(), 3u);

    PlayerState s = playerDominionArea();
    EXPECT_EQ(s.dominion.marches.size(), 2u);
    // Three attacks are seeded but castle 999 doesn't exist, so that one is dropped rather than
    // kept without a target.
    ASSERT_EQ(s.dominion.incoming.size(), 2u);
    EXPECT_EQ(s.legion.full["hasAttackComing"], 1);
    EXPECT_EQ(s.dominion.moveToken, 1);
    // Targets are the castles' tiles; a march without a start tile starts at the own base.
    EXPECT_EQ(s.dominion.incoming[1]["targetx"], castle(37)["castleX"]);
    // The NPC city's attack gets type 2 and the other player's type 3; the seed data names no
    // type, so seeding works it out from the attack.
    EXPECT_EQ(s.dominion.incoming[1]["type"], 2);
    EXPECT_EQ(s.dominion.incoming[0]["type"], 3);
    EXPECT_EQ(s.dominion.marches[1]["startx"], 312);
    // A player in no legion has no legion flag to set.
    PlayerState alone;
    // The record here has no moveToken, and that must stay apart from a token of 0: the optional
    // is left empty. The legion record is likewise left null and not created just to hold the
    // flag.
    testserver::seedDominion(alone, dominion(), json::object());
    EXPECT_TRUE(alone.legion.full.is_null());
    EXPECT_FALSE(alone.dominion.moveToken.has_value());
}

TEST(DominionArea, MarchesTurnHomeAtTheCastleAndEndAtHome) {
    {
        PlayerState s = playerDominionArea();
        // The player's own march on a castle is a line too; one on a mine is not.
        s.army.movingTroops.push_back({{"uniqid", 9001},
                                       {"status", 1},
                                       {"targetx", castle(5)["castleX"]},
                                       {"targety", castle(5)["castleY"]},
                                       {"startTime", kDominionAreaNow},
                                       {"endTime", kDominionAreaNow + 5000}});
        // Tile 1, 1 is no castle's, so this troop is left out and the count below stays at 5.
        s.army.movingTroops.push_back({{"uniqid", 9002},
                                       {"status", 1},
                                       {"targetx", 1},
                                       {"targety", 1},
                                       {"startTime", kDominionAreaNow},
                                       {"endTime", kDominionAreaNow + 1}});
        std::vector<testserver::ScenarioMessage> out;
        EXPECT_EQ(areatest::run(s, "C2S_GET_EMPIRE_TROOPS_ON_MAP", nullptr, kDominionAreaNow, &out),
                  Names{"S2C_EMPIRE_TROOPS_ON_MAP"});
        json lines = bodyDominionArea(out, "S2C_EMPIRE_TROOPS_ON_MAP")["lines"];
        // Marches come first, then attacks, then the player's own troops, and the index checks
        // below rely on that order.
        ASSERT_EQ(lines.size(), 5u);  // two marches, two attacks, the own march on castle 5
        EXPECT_EQ(lines[2]["playerId"], 2002);
        EXPECT_EQ(lines[3]["playerId"], 0);  // the NPC city's
        EXPECT_EQ(lines[4]["playerId"], 500001);
        EXPECT_EQ(lines[4]["guildId"], 12);
        EXPECT_NO_THROW(testserver::encodeScenarioMessage(out[0], std::nullopt));
    }

    PlayerState s = playerDominionArea();
    std::vector<testserver::ScenarioMessage> out;
    // Anvil reaches castle 37 after 10 s and needs 30 s home; the open map hears of the castle.
    EXPECT_EQ(testserver::AreaHandlers::all().nextDue(s), kDominionAreaNow + 10000);
    testserver::Turn due{s, kDominionAreaNow + 10000, {}};
    testserver::AreaHandlers::all().runDue(due);
    ASSERT_EQ(due.out.size(), 1u);
    EXPECT_EQ(due.out[0].message, "S2C_BROADCAST_CHANGED_EMPIRE_NODE_IDS");
    EXPECT_EQ(due.out[0].body["values"], json::array({37}));
    EXPECT_EQ(s.dominion.marches[0]["status"], 3);
    // The way home takes as long as the way out: from 20 s before the start to 10 s after it is 30
    // s, so turning at 10 s means home at 40 s.
    EXPECT_EQ(testserver::num(s.dominion.marches[0], "endTime"), kDominionAreaNow + 40000);
    // Long after, every march is home and gone, and so are the attacks.
    areatest::run(s, "C2S_GET_EMPIRE_TROOPS_ON_MAP", nullptr, kDominionAreaNow + 3'600'000, &out);
    // The test runs no timer itself before this request; asking an hour later is enough to find
    // the finished marches and attacks gone.
    EXPECT_TRUE(bodyDominionArea(out, "S2C_EMPIRE_TROOPS_ON_MAP")["lines"].empty());
    EXPECT_TRUE(s.dominion.marches.empty());
}

TEST(DominionArea, AttacksOnTheLegionLeaveTheListAsTheyArriveAndTheLastClearsTheFlag) {
    PlayerState s = playerDominionArea();
    std::vector<testserver::ScenarioMessage> out;
    EXPECT_EQ(areatest::run(s, "C2S_GET_GUILD_COMING_ATTACK_TROOPS", nullptr, kDominionAreaNow, &out),
              Names{"S2C_GUILD_COMING_ATTACK_TROOPS"});
    json troops = out[0].body["movingTroops"];
    ASSERT_EQ(troops.size(), 2u);
    EXPECT_EQ(troops[1]["npcCityId"], 5);
    EXPECT_EQ(troops[1]["ownerid"], 0);
    EXPECT_EQ(troops[0]["senderGuildName"], "Steel");
    EXPECT_NO_THROW(testserver::encodeScenarioMessage(out[0], std::nullopt));

    // An attack whose end time is exactly now has arrived, so Rook's is gone at 60 s. The NPC
    // city's attack is still on its way and keeps the flag at 1.
    areatest::run(s, "C2S_GET_GUILD_COMING_ATTACK_TROOPS", nullptr, kDominionAreaNow + 60000, &out);
    EXPECT_EQ(out[0].body["movingTroops"].size(), 1u);
    EXPECT_EQ(s.legion.full["hasAttackComing"], 1);
    // The last arrival clears the flag, and the client hears of that before it gets the list it
    // asked for: first the attack message with value 2, then the empty list.
    EXPECT_EQ(areatest::run(s, "C2S_GET_GUILD_COMING_ATTACK_TROOPS", nullptr, kDominionAreaNow + 120000, &out),
              (Names{"S2C_ATTACK_IS_COMING", "S2C_GUILD_COMING_ATTACK_TROOPS"}));
    EXPECT_EQ(out[0].body["value"], 2);
    EXPECT_EQ(s.legion.full["hasAttackComing"], 0);
    EXPECT_TRUE(out[1].body["movingTroops"].empty());

    // The two attacks are still in the state; without a legion they are not shown, but the request
    // still gets its answer.
    PlayerState left = playerDominionArea();
    left.legion.full = nullptr;
    areatest::run(left, "C2S_GET_GUILD_COMING_ATTACK_TROOPS", nullptr, kDominionAreaNow, &out);
    EXPECT_TRUE(out[0].body["movingTroops"].empty());
}

TEST(DominionArea, CastleDetailsCarryTheirAttackStageAndTheTroopsOnThem) {
    // One state serves all four cases in table order. The third asks an hour on, when the marches
    // and attacks are over, so no troop is left; the fourth goes back to the start time but asks
    // about castle 5, which the seeded data doesn't mention.
    PlayerState s = playerDominionArea();
    struct Case {
        int castle;
        std::int64_t at;
        // Stages of 600, 1200 and 1800 s end 600, 1800 and 3600 s after the start. 1300 s lies
        // past the first end only, which gives 1; 3600 s is exactly the third and gives 3. Castle
        // 5 has no start time and stays at 0.
        int stage;
        std::size_t troops;
    };
    // Stage n lasts 600 n s: 1300 s after the start castle 36 is in stage 1; castle 37 began now.
    for (const Case& c : {Case{36, kDominionAreaNow, 1, 1}, Case{37, kDominionAreaNow, 0, 1},
                          Case{37, kDominionAreaNow + 3'600'000, 3, 0}, Case{5, kDominionAreaNow, 0, 0}}) {
        SCOPED_TRACE(c.castle);
        std::vector<testserver::ScenarioMessage> out;
        areatest::run(s, "C2S_MAP_GET_NODE_FULL_INFO",
                      {{"values", {castle(c.castle)["castleX"], castle(c.castle)["castleY"]}}}, c.at, &out);
        const json detail = bodyDominionArea(out, "S2C_MAP_GET_NODE_FULL_INFO");
        EXPECT_EQ(detail["castleId"], c.castle);
        EXPECT_EQ(detail["specialNodeInfo"]["attackStage"], c.stage);
        // The troops on the castle besides the defenders that hold it for nobody.
        std::size_t troops = 0;
        for (const json& tr : detail["movingTroops"]) troops += !(tr["status"] == 7 && tr.value("ownerid", 0) == 0);
        EXPECT_EQ(troops, c.troops);
        EXPECT_NO_THROW(testserver::encodeScenarioMessage(out.back(), std::nullopt));
    }
}

TEST(DominionArea, RelocationsMoveTheBaseIntoADistrictOfThePlayersLevel) {
    struct Case {
        const char* what;
        const char* request;
        json values;
        // A token of 1 is a free move still to use, 2 is one already used, and a negative number
        // stands for a player without one and becomes an empty optional below.
        int level, token, itemsHeld, troopsOut;
        std::int64_t gold1, gold2;
        Names answers;
        std::vector<int> districts;
    };
    // The corner districts are the outer ones, the four at the sides the middle, and 9 is the
    // centre. Level 1 goes to the corners, 25 to the sides, and 75 to the sides or the centre.
    const std::vector<int> outer{1, 2, 3, 4}, middle{5, 6, 7, 8}, upper{5, 6, 7, 8, 9};
    // A bought move costs 40, paid from gold1 and gold2 together: 30 and 30 leave 20, 0 and 60
    // touch gold2 alone, and 20 with 19 is one short. Troops out stop the item and the purchase
    // but not the free move. Another item or a count of 2 is refused even though the gold would
    // cover one move.
    const Case cases[] = {
        {"free move, troops out",
         "C2S_USE_MOVE_BASE_TOKEN",
         nullptr,
         1,
         1,
         0,
         1,
         0,
         0,
         {"S2C_PLAYER_BASE_MOVED"},
         outer},
        {"free move used up", "C2S_USE_MOVE_BASE_TOKEN", nullptr, 1, 2, 0, 0, 0, 0, {}, {}},
        {"free move never had", "C2S_USE_MOVE_BASE_TOKEN", nullptr, 1, -1, 0, 0, 0, 0, {}, {}},
        {"item, level 25",
         "C2S_USE_ITEM",
         {9102, 1},
         25,
         0,
         2,
         0,
         0,
         0,
         {"S2C_ITEM_NUM_CHANGE", "S2C_PLAYER_BASE_MOVED", "S2C_ITEM_CONSUMED"},
         middle},
        {"item, troops out", "C2S_USE_ITEM", {9102, 1}, 25, 0, 2, 1, 0, 0, {}, {}},
        {"bought, level 75 takes row 70",
         "C2S_BUY_AND_USE_ITEM",
         {406, 9102, 1},
         75,
         0,
         0,
         0,
         30,
         30,
         {"S2C_GOLD1_CHANGE", "S2C_GOLD2_CHANGE", "S2C_PLAYER_BASE_MOVED"},
         upper},
        {"bought with given gold only",
         "C2S_BUY_AND_USE_ITEM",
         {406, 9102, 1},
         1,
         0,
         0,
         0,
         0,
         60,
         {"S2C_GOLD2_CHANGE", "S2C_PLAYER_BASE_MOVED"},
         outer},
        {"bought, too poor", "C2S_BUY_AND_USE_ITEM", {406, 9102, 1}, 1, 0, 0, 0, 20, 19, {}, {}},
        {"bought, troops out", "C2S_BUY_AND_USE_ITEM", {406, 9102, 1}, 1, 0, 0, 1, 30, 30, {}, {}},
        {"bought, another item", "C2S_BUY_AND_USE_ITEM", {406, 9103, 1}, 1, 0, 0, 0, 30, 30, {}, {}},
        {"bought, two at once", "C2S_BUY_AND_USE_ITEM", {406, 9102, 2}, 1, 0, 0, 0, 30, 30, {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        PlayerState s = playerDominionArea(c.level);
        s.dominion.moveToken = c.token >= 0 ? std::optional<int>(c.token) : std::nullopt;
        if (c.itemsHeld) s.setItemCount(9102, c.itemsHeld);
        if (c.troopsOut) s.army.movingTroops.push_back({{"uniqid", 1}, {"status", 2}});
        s.gold1 = c.gold1;
        s.gold2 = c.gold2;
        std::vector<testserver::ScenarioMessage> out;
        const json sent = c.values.is_null() ? json(nullptr) : json{{"values", c.values}};
        EXPECT_EQ(areatest::run(s, c.request, sent, kDominionAreaNow, &out), c.answers);
        const bool moved = !c.answers.empty();
        // The base has to leave 312, 325 exactly when messages are expected, so a refusal that
        // moved it anyway, or an answer without a move, fails here.
        EXPECT_EQ(std::pair(s.army.baseX, s.army.baseY) != std::pair(312, 325), moved);
        if (!moved) continue;
        const json at = bodyDominionArea(out, "S2C_PLAYER_BASE_MOVED")["values"];
        EXPECT_EQ(at, json::array({s.army.baseX, s.army.baseY}));
        EXPECT_NE(std::find(c.districts.begin(), c.districts.end(), district(s.army.baseX, s.army.baseY)),
                  c.districts.end())
            << s.army.baseX << "," << s.army.baseY;
        // Comparing the char pointers with == would compare addresses, so the text goes into a
        // string first.
        const std::string request = c.request;
        if (request == "C2S_BUY_AND_USE_ITEM") {
            EXPECT_EQ(s.gold(), c.gold1 + c.gold2 - 40);
        }
        if (request == "C2S_USE_ITEM") {
            EXPECT_EQ(s.itemCount(9102), c.itemsHeld - 1);
        }
        // The free move is spent for the next enter-game record too.
        json record = json::object();
        s.applyTo(record);
        if (c.token == 1) {
            // 2 marks the free move as used, the same value that is refused in the second case.
            EXPECT_EQ(record["moveToken"], 2);
        }
        // The tile left is free space again on the world map.
        EXPECT_TRUE(testserver::baseTileFree(s, 312, 325));
    }
}

}  // namespace

namespace {

// A shipped scenario that pushes castle holders keeps the same holders itself, so that the super castle's panel
// and a castle's detail name the legion that the dominion map colours.
TEST(DominionAreaTest, EveryShippedScenarioKeepsTheCastleHoldersItPushes) {
    for (const char* file : {"default.json", "guide.json", "legion12.json", "legionwar.json", "crosswar.json"}) {
        SCOPED_TRACE(file);
        const auto s = testserver::Scenario::load(testserver::Scenario::defaultFile().parent_path() / file);
        for (const auto& p : s.push) {
            if (p.message.message != "S2C_MAP_EMPIRE_NODE_OCCUPIED_INFO") continue;
            const json& values = p.message.body["values"];
            for (std::size_t i = 0; i < values.size(); ++i) {
                // The pushed list starts at index 0 while castle ids start at 1 and are text keys,
                // so the first value belongs to the key 1.
                const std::string id = std::to_string(i + 1);
                // A castle without an entry, or a scenario with no holder object at all, counts as
                // 0. So a pushed 0 needs no entry, while any other pushed legion must also be
                // kept.
                const int kept = s.castleHolders.is_object() ? s.castleHolders.value(id, 0) : 0;
                EXPECT_EQ(values[i].get<int>(), kept) << "castle " << id;
            }
        }
    }
}

}  // namespace
