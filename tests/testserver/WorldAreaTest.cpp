// The test server's world map answers from the player's state: areas around a centre, castle details, the
// base move paid by the item or gold and refused with a troop out, other players' cards, the nearby list,
// bookmarks and spying paid in crystal.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "testserver/GameState.h"
#include "testserver/Scenario.h"

namespace {

using nlohmann::json;
using testserver::PlayerState;
using Names = std::vector<std::string>;

std::vector<std::string> runWorldArea(PlayerState& s, const std::string& request, const json& body, json* last = nullptr) {
    const auto* handler = testserver::AreaHandlers::all().find(request);
    EXPECT_NE(handler, nullptr) << request;
    testserver::Turn turn{s, 1'700'000'000'000, {}};
    if (handler) (*handler)(body, turn);
    std::vector<std::string> names;
    for (const auto& m : turn.out) names.push_back(m.message);
    if (last && !turn.out.empty()) *last = turn.out.back().body;
    return names;
}

PlayerState playerWorldArea() {
    PlayerState s;
    s.army.cid = 500001;
    s.army.name = "Steel";
    s.army.baseX = 312;
    s.army.baseY = 325;
    s.level = 20;
    s.mail.players.push_back({{"playerId", 20002}, {"name", "Brannoc"}, {"level", 9}, {"photo", 2}, {"x", 316},
                              {"y", 322}, {"prosperity", 90}, {"totalProsperity", 110}});
    s.mail.players.push_back({{"playerId", 20009}, {"name", "Far"}, {"level", 30}, {"x", 100}, {"y", 100}});
    return s;
}

bool hasNode(const json& area, int x, int y, int type) {
    for (const json& n : area["nodes"])
        if (n["x"] == x && n["y"] == y && n["type"] == type) return true;
    return false;
}

TEST(WorldArea, AnAreaHoldsTheBasesMinesAndCastlesNearItsCentre) {
    PlayerState s = playerWorldArea();
    json area;
    EXPECT_EQ(runWorldArea(s, "C2S_MAP_GET_AREA_INFO", {{"values", {312, 325}}}, &area), (Names{"S2C_MAP_AREA_INFO"}));
    EXPECT_TRUE(hasNode(area, 312, 325, 100));
    EXPECT_TRUE(hasNode(area, 316, 322, 100));
    EXPECT_FALSE(hasNode(area, 100, 100, 100));  // far away
    int mines = 0, cities = 0;
    for (const json& n : area["nodes"]) {
        mines += n["type"] >= 1 && n["type"] <= 5;
        cities += n["type"] == 6;
    }
    EXPECT_GE(mines, 3);
    EXPECT_EQ(cities, 1);
    runWorldArea(s, "C2S_MAP_GET_AREA_INFO", {{"values", {300, 300}}}, &area);
    EXPECT_TRUE(hasNode(area, 300, 300, 20));  // the super castle
    EXPECT_TRUE(runWorldArea(s, "C2S_MAP_GET_AREA_INFO", {{"values", {600, 3}}}).empty());
}

TEST(WorldArea, CastleDetailsCarryTheirMainBuildingInfo) {
    PlayerState s = playerWorldArea();
    json detail;
    runWorldArea(s, "C2S_MAP_GET_NODE_FULL_INFO", {{"values", {300, 300}}}, &detail);
    EXPECT_EQ(detail["castleId"], 37);
    EXPECT_EQ(detail["specialNodeInfo"]["mainBldgInfo"]["castleId"], 37);
    runWorldArea(s, "C2S_MAP_GET_NODE_FULL_INFO", {{"values", {10, 10}}}, &detail);
    EXPECT_FALSE(detail.contains("specialNodeInfo"));
}

TEST(WorldArea, CastleHoldersComeFromTheScenarioWithTheNamesOfTheirLegions) {
    const auto scenario = testserver::Scenario::parse(json::parse(R"({"castleHolders": {"37": 12, "5": 7, "6": 40}})"));
    PlayerState s = playerWorldArea();
    testserver::seedCastleHolders(s, scenario.castleHolders);
    s.legion.full = {{"guildId", 12}, {"name", "Iron"}};
    s.social.legions = json::array({{{"guildId", 7}, {"name", "Steel"}}});
    const auto holders = [&] {
        testserver::Turn turn{s, 1'700'000'000'000, {}};
        (*testserver::AreaHandlers::all().find("C2S_GET_EMPIRE_OCCUPIED_INFO"))(json::object(), turn);
        return turn.out;
    };
    auto out = holders();
    ASSERT_EQ(out.size(), 2u);
    std::vector<int> expected(37, 0);
    expected[36] = 12;
    expected[4] = 7;
    expected[5] = 40;
    EXPECT_EQ(out[0].message, "S2C_MAP_EMPIRE_NODE_OCCUPIED_INFO");
    EXPECT_EQ(out[0].body["values"], json(expected));
    // The names the server knows, in castle order; legion 40 has none.
    EXPECT_EQ(out[1].message, "S2C_GUILD_NAME_LIST");
    EXPECT_EQ(out[1].body, (json{{"guildIds", {7, 12}}, {"names", {"Steel", "Iron"}}}));
    // The world's first map request keeps them.
    runWorldArea(s, "C2S_MAP_GET_AREA_INFO", {{"values", {312, 325}}});
    EXPECT_EQ(holders()[0].body["values"], json(expected));
    // Without holders nobody is named.
    PlayerState none = playerWorldArea();
    EXPECT_EQ(runWorldArea(none, "C2S_GET_EMPIRE_OCCUPIED_INFO", json::object()), (Names{"S2C_MAP_EMPIRE_NODE_OCCUPIED_INFO"}));
    for (const char* bad : {R"({"castleHolders": {"38": 1}})", R"({"castleHolders": {"x": 1}})",
                            R"({"castleHolders": [1]})", R"({"castleHolders": {"3": "7"}})"})
        EXPECT_THROW(testserver::Scenario::parse(json::parse(bad)), std::runtime_error) << bad;
}

TEST(WorldArea, BaseMovesPayWithTheItemFirstThenGoldAndNeverWithATroopOut) {
    struct Case {
        int items, gold, troops;
        Names answers;
    };
    for (const auto& c : std::vector<Case>{
             {1, 0, 0, {"S2C_ITEM_NUM_CHANGE", "S2C_PLAYER_BASE_MOVED"}},
             {0, 88, 0, {"S2C_GOLD1_CHANGE", "S2C_GOLD2_CHANGE", "S2C_PLAYER_BASE_MOVED"}},
             {0, 87, 0, {}},
             {1, 500, 1, {}}}) {
        PlayerState s = playerWorldArea();
        if (c.items) s.setItemCount(9103, c.items);
        s.gold1 = c.gold;
        for (int i = 0; i < c.troops; ++i) s.army.movingTroops.push_back({{"uniqid", 9001}});
        SCOPED_TRACE(testing::Message() << c.items << "/" << c.gold << "/" << c.troops);
        EXPECT_EQ(runWorldArea(s, "C2S_MOVE_BASE_TO", {{"values", {330, 340}}}), c.answers);
        const bool moved = !c.answers.empty();
        EXPECT_EQ(s.army.baseX, moved ? 330 : 312);
        if (moved) {
            EXPECT_EQ(s.itemCount(9103) + s.gold(), c.items + c.gold - (c.items ? 1 : 88));
            // The old tile is reported empty, so the client drops the base left there.
            json area;
            runWorldArea(s, "C2S_MAP_GET_AREA_INFO", {{"values", {312, 325}}}, &area);
            EXPECT_TRUE(hasNode(area, 312, 325, 0));
            EXPECT_FALSE(hasNode(area, 312, 325, 100));
            json record;
            s.applyTo(record);
            EXPECT_EQ(record["basex"], 330);
        }
    }
    PlayerState s = playerWorldArea();
    s.gold1 = 500;
    EXPECT_TRUE(runWorldArea(s, "C2S_MOVE_BASE_TO", {{"values", {316, 322}}}).empty());  // another base stands there
    // Bought gold goes first, then the given gold.
    s.gold1 = 50;
    s.gold2 = 50;
    runWorldArea(s, "C2S_MOVE_BASE_TO", {{"values", {330, 340}}});
    EXPECT_EQ(s.gold1, 0);
    EXPECT_EQ(s.gold2, 12);
}

TEST(WorldArea, PlayerCardsNearbyListBookmarksAndSpying) {
    PlayerState s = playerWorldArea();
    json card;
    EXPECT_EQ(runWorldArea(s, "C2S_LOOKAT_OTHERPLAYERINFO", {{"value", 20002}}, &card), (Names{"S2C_OTHERPLAYERINFO"}));
    EXPECT_EQ(card["name"], "Brannoc");
    EXPECT_EQ(card["totalProsperity"], 110);
    EXPECT_TRUE(runWorldArea(s, "C2S_LOOKAT_OTHERPLAYERINFO", {{"value", 1}}).empty());

    json nearby;
    runWorldArea(s, "C2S_MAP_GET_NEARBY_NODES", {{"values", {312, 325}}}, &nearby);
    ASSERT_FALSE(nearby["nearByNodes"].empty());
    EXPECT_EQ(nearby["nearByNodes"][0]["x"], 312);  // nearest first: the own base

    json list;
    runWorldArea(s, "C2S_ADD_2_FAVORITE", {{"values", {316, 322, 2}}}, &list);
    runWorldArea(s, "C2S_ADD_2_FAVORITE", {{"values", {316, 322, 6}}}, &list);
    ASSERT_EQ(list["favorites"].size(), 1u);
    EXPECT_EQ(list["favorites"][0]["tag"], 6);

    // Brannoc is level 9: 440 crystal.
    s.diamond = 439;
    EXPECT_TRUE(runWorldArea(s, "C2S_MAP_SPY_NODE", {{"values", {316, 322}}}).empty());
    s.diamond = 450;
    json report;
    EXPECT_EQ(runWorldArea(s, "C2S_MAP_SPY_NODE", {{"values", {316, 322}}}, &report),
              (Names{"S2C_RESOURCE_CHANGED", "S2C_MAP_NODE_SPY_REPORT"}));
    EXPECT_EQ(s.diamond, 10);
    // What the spy saw of the base, filed in the report box under the id the report came with.
    const json& spy = report["content"]["report"]["spyReport"];
    EXPECT_EQ(spy["nodeType"], 100);
    EXPECT_EQ(spy["location"], "Brannoc");
    EXPECT_EQ(spy["param3"], 9);
    EXPECT_EQ(spy["units"].size(), 3u);
    ASSERT_FALSE(s.mail.mails.empty());
    EXPECT_EQ(s.mail.mails.back()["mailId"], report["mailId"]);
    EXPECT_EQ(s.mail.mails.back()["type"], 5);
    EXPECT_TRUE(runWorldArea(s, "C2S_MAP_SPY_NODE", {{"values", {1, 1}}}).empty());  // nothing there
}

}  // namespace
