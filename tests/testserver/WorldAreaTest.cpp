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

std::vector<std::string> runWorldArea(PlayerState& s, const std::string& request, const json& body,
                                      json* last = nullptr) {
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
    s.mail.players.push_back({{"playerId", 20002},
                              {"name", "Brannoc"},
                              {"level", 9},
                              {"photo", 2},
                              {"x", 316},
                              {"y", 322},
                              {"prosperity", 90},
                              {"totalProsperity", 110}});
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
    EXPECT_EQ(runWorldArea(none, "C2S_GET_EMPIRE_OCCUPIED_INFO", json::object()),
              (Names{"S2C_MAP_EMPIRE_NODE_OCCUPIED_INFO"}));
    for (const char* bad : {R"({"castleHolders": {"38": 1}})", R"({"castleHolders": {"x": 1}})",
                            R"({"castleHolders": [1]})", R"({"castleHolders": {"3": "7"}})"})
        EXPECT_THROW(testserver::Scenario::parse(json::parse(bad)), std::runtime_error) << bad;
}

TEST(WorldArea, BaseMovesPayWithTheItemFirstThenGoldAndNeverWithATroopOut) {
    struct Case {
        int items, gold, troops;
        Names answers;
    };
    for (const auto& c : std::vector<Case>{{1, 0, 0, {"S2C_ITEM_NUM_CHANGE", "S2C_PLAYER_BASE_MOVED"}},
                                           {0, 88, 0, {"S2C_GOLD1_CHANGE", "S2C_PLAYER_BASE_MOVED"}},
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
            EXPECT_EQ(s.sales.goldSpent, c.items ? 0 : 88);  // gold paid counts on the spending goals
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
    // An unknown player still gets an answer: the card of its id alone.
    EXPECT_EQ(runWorldArea(s, "C2S_LOOKAT_OTHERPLAYERINFO", {{"value", 1}}, &card), (Names{"S2C_OTHERPLAYERINFO"}));
    EXPECT_EQ(card["name"], "");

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

// Sends a troop of one stack from the base to a tile and brings the server's clock to its arrival: the answers
// of that turn, and the troop after it (null once it is gone).
struct March {
    std::vector<testserver::ScenarioMessage> out;
    json troop;
    const json* answer(const std::string& name) const {
        for (const auto& m : out)
            if (m.message == name) return &m.body;
        return nullptr;
    }
};

March march(PlayerState& s, int x, int y, int tank, int count) {
    s.army.energy = std::max(s.army.energy, 5);
    s.army.tanksAtBase.push_back({tank, count});
    EXPECT_EQ(runWorldArea(s, "C2S_MAP_SEND_TROOP_2_NODE", {{"values", {x, y, 1, 0, tank, count, -1, 999}}}).back(),
              "S2C_TROOP_SENT_OUT");
    const json sent = s.army.movingTroops.back();
    testserver::Turn arrival{s, sent["endTime"].get<std::int64_t>(), {}};
    testserver::AreaHandlers::all().runDue(arrival);
    March m{arrival.out, nullptr};
    for (const json& tr : s.army.movingTroops)
        if (tr["uniqid"] == sent["uniqid"]) m.troop = tr;
    return m;
}

const json* lastMailOf(const PlayerState& s, int type) {
    for (auto it = s.mail.mails.rbegin(); it != s.mail.mails.rend(); ++it)
        if ((*it)["type"] == type) return &*it;
    return nullptr;
}

bool fought(const json& report, int tank) {
    for (const json& f : report["battleResult"]["fighters"])
        if (f["tankId"] == tank) return true;
    return false;
}

// A march on another player's base fights its garrison: the report of the battle fought goes to both sides, the
// troop's dead wait for repair, a win carries off stores and a troop with no tank left is gone.
TEST(WorldArea, AMarchOnABaseFightsItsGarrisonAndBothSidesGetTheReport) {
    PlayerState s = playerWorldArea();
    s.commander.curProsperity = 900;
    March strong = march(s, 316, 322, 404, 300);  // Brannoc's base
    ASSERT_TRUE(strong.troop.is_object());
    EXPECT_EQ(strong.troop["status"], 3);
    const json* mail = lastMailOf(s, 4);
    ASSERT_NE(mail, nullptr);
    EXPECT_EQ(mail->value("extraParam2", ""), "Brannoc");
    const json& report = (*mail)["content"]["report"]["mapBattleReport"];
    EXPECT_EQ(report["result"], 0);
    EXPECT_EQ(report["defenderParam3"], 9);
    EXPECT_TRUE(fought(report, 404));  // the troop sent, against the base's own tanks
    EXPECT_TRUE(fought(report, 101));
    EXPECT_FALSE(report["defenderLostUnits"].empty());
    EXPECT_EQ(report["iron"], strong.troop["iron"]);
    EXPECT_GT(strong.troop["iron"].get<std::int64_t>(), 0);
    EXPECT_EQ(report["defenderProsperityChange"], -20);
    ASSERT_EQ(s.mail.delivered[20002].size(), 1u);
    EXPECT_EQ(s.mail.delivered[20002][0]["type"], 7);
    EXPECT_EQ(s.mail.delivered[20002][0]["content"]["report"]["mapBattleReport"]["result"], 1);
    const json* notice = strong.answer("S2C_WORLDMAP_BATTLE_RESULT");
    ASSERT_NE(notice, nullptr);
    EXPECT_EQ((*notice)["targetType"], 100);
    EXPECT_EQ((*notice)["result"], 1);
    EXPECT_NE(strong.answer("S2C_MAIL_NUM_CHANGE"), nullptr);
    json detail;
    runWorldArea(s, "C2S_MAIL_GET_INFO", {{"value", (*mail)["mailId"]}}, &detail);
    EXPECT_EQ(detail["content"]["report"]["mapBattleReport"]["battleResult"], report["battleResult"]);
    EXPECT_NO_THROW(testserver::encodeScenarioMessage({"S2C_MAIL_INFO", detail}, std::nullopt));
    EXPECT_NO_THROW(testserver::encodeScenarioMessage({"S2C_WORLDMAP_BATTLE_RESULT", *notice}, std::nullopt));
    // The troop home-bound goes into the next enter-game record as the client reads it.
    json record = json::object();
    s.army.applyTo(record);
    EXPECT_NO_THROW(testserver::encodeScenarioMessage(
        {"S2C_COMING_ATTACK_TROOPS", {{"movingTroops", record["movingTroopsQueue"]["movingTroops"]}}}, std::nullopt));

    // The garrison keeps what that battle left of it.
    std::int64_t left = 0;
    for (const json& u : s.world.garrisons[20002]) left += u["tankInfo"]["count"].get<std::int64_t>();
    EXPECT_LT(left, 270);
    // A weak troop on a strong base loses all it sent.
    const std::size_t mails = s.mail.mails.size();
    March weak = march(s, 100, 100, 101, 3);  // Far, level 30
    EXPECT_TRUE(weak.troop.is_null());
    ASSERT_EQ(s.mail.mails.size(), mails + 1);
    EXPECT_EQ(s.mail.mails.back()["content"]["report"]["mapBattleReport"]["result"], 1);
    const json* gone = weak.answer("S2C_TROOP_STATUS_CHANGED");
    ASSERT_NE(gone, nullptr);
    EXPECT_EQ((*gone)["values"][1], 6);
    bool damaged = false;
    for (const auto& [tank, count] : s.army.tanksToRepair) damaged = damaged || (tank == 101 && count == 3);
    EXPECT_TRUE(damaged);
    EXPECT_NE(weak.answer("S2C_REPAIR_TANK_COUNT_CHANGED"), nullptr);
}

TEST(WorldArea, AnEmptyTileSendsTheTroopBackWithItsNoticeAndAHeldMineIsFoughtFor) {
    PlayerState s = playerWorldArea();
    March empty = march(s, 330, 340, 101, 10);
    EXPECT_EQ(empty.troop["status"], 3);
    ASSERT_NE(lastMailOf(s, 8), nullptr);
    ASSERT_NE(empty.answer("S2C_WORLDMAP_BATTLE_RESULT"), nullptr);
    EXPECT_EQ((*empty.answer("S2C_WORLDMAP_BATTLE_RESULT"))["targetType"], 0);

    // The oil mine left of the base is held by the nearest player's troop (Brannoc's); a strong troop drives it
    // off and gathers.
    ASSERT_EQ(s.world.heldMines.size(), 1u);
    const auto [tile, holder] = *s.world.heldMines.begin();
    EXPECT_EQ(tile, (std::pair<int, int>{309, 327}));
    EXPECT_EQ(holder["senderName"], "Brannoc");
    // The spy sees who holds it and with what.
    s.diamond = 10'000;
    json spied;
    runWorldArea(s, "C2S_MAP_SPY_NODE", {{"values", {309, 327}}}, &spied);
    EXPECT_EQ(spied["content"]["report"]["spyReport"]["occupierName"], "Brannoc");
    EXPECT_EQ(spied["content"]["report"]["spyReport"]["units"], holder["units"]);
    March taken = march(s, 309, 327, 404, 200);
    EXPECT_EQ(taken.troop["status"], 2);
    EXPECT_TRUE(s.world.heldMines.empty());
    const json* mail = lastMailOf(s, 3);
    ASSERT_NE(mail, nullptr);
    EXPECT_EQ((*mail)["content"]["report"]["mapBattleReport"]["defenderParam2"], 3);
    EXPECT_EQ((*mail)["content"]["report"]["mapBattleReport"]["defenderParam3"], 9);
    EXPECT_EQ(s.mail.delivered[20002].back()["type"], 6);
    // A free mine is gathered without a battle.
    const std::size_t mails = s.mail.mails.size();
    EXPECT_EQ(march(s, 314, 323, 101, 10).troop["status"], 2);
    EXPECT_EQ(s.mail.mails.size(), mails);
}

// Every mine the world seeds has its row in the mine table, which gives its yield and energy.
TEST(WorldArea, TheSeededMinesHaveRowsInTheMineTable) {
    PlayerState s = playerWorldArea();
    runWorldArea(s, "C2S_MAP_GET_AREA_INFO", {{"values", {312, 325}}});
    int mines = 0;
    for (const json& n : s.world.nodes) {
        if (n["type"] < 1 || n["type"] > 5) continue;
        ++mines;
        bool row = false;
        for (const json& r : testserver::GameData::instance().rows("MapResourceConfig"))
            row = row || (r["typeId"] == n["type"] && r["level"] == n["prop"]);
        EXPECT_TRUE(row) << n.dump();
    }
    EXPECT_EQ(mines, 5);
}

}  // namespace
