// The test server's research and secretary areas, answered from the player's state: the researches waiting
// behind one that was given up or finished early move up, and a card that a secretary takes is busy.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "testserver/GameState.h"
#include "tests/testserver/AreaTurn.h"

namespace {

using nlohmann::json;
using testserver::PlayerState;
using Names = std::vector<std::string>;

constexpr std::int64_t kResearchAreaNow = 1'000'000'000;

using areatest::run;

// VIP 2 (two researches at once), a science centre of level 10, technologies 1 to 3 at level 0; secretary 1 at
// level 1 with card 2 in slot 0, card 3 free, card 4 leading a troop.
PlayerState playerResearchArea() {
    return PlayerState::fromEnterGame(
        json{{"ironres", 100000},
             {"oilres", 100000},
             {"copperres", 100000},
             {"sires", 100000},
             {"diamondres", 100},
             {"gold1", 100},
             {"vip", {{"level", 2}}},
             {"buildings", {{"buildings", {{{"id", 7}, {"instId", 5}, {"level", 10}, {"positionId", 5}}}}}},
             {"technologies",
              {{"techs", {{{"id", 1}, {"level", 0}}, {{"id", 2}, {"level", 0}}, {{"id", 3}, {"level", 0}}}}}},
             {"secretaries", {{"secretary", {{{"id", 1}, {"level", 1}, {"generals", {{{"id", 0}, {"value", 2}}}}}}}}},
             {"generalCards",
              {{"generalCards",
                {{{"staticId", 500001},
                  {"instId", 2},
                  {"level", 1},
                  {"generalUsage", {{"usage", 2}}},
                  {"secretaryBrief", 1}},
                 {{"staticId", 500002}, {"instId", 3}, {"level", 1}, {"generalUsage", {{"usage", 0}}}},
                 {{"staticId", 500003}, {"instId", 4}, {"level", 1}, {"movingTroopUniqId", 77}}}}}}});
}

// Technologies 1 and 2 started at kNow: 2 waits behind 1 (60 s / 1.5 = 40 s each).
PlayerState twoQueued() {
    PlayerState s = playerResearchArea();
    run(s, "C2S_TECH_START_UPGRADE", {{"value", 1}}, kResearchAreaNow);
    run(s, "C2S_TECH_START_UPGRADE", {{"value", 2}}, kResearchAreaNow);
    EXPECT_EQ(s.tech(2)->startMs, kResearchAreaNow + 40000);
    return s;
}

TEST(ResearchArea, ResearchesBehindOneThatLeftEarlyMoveUp) {
    struct Case {
        const char* what;
        const char* request;
        int tech;
        std::int64_t at;
        Names answers;
        std::int64_t newStart;  // of technology 2
    };
    const Case cases[] = {
        {"the running one given up",
         "C2S_TECH_CANCEL_UPGRADE",
         1,
         kResearchAreaNow + 1000,
         {"S2C_RESOURCE_CHANGED", "S2C_TECH_UPGRADE_CANCELED", "S2C_TECH_UPGRADE_TIME_CHANGED"},
         kResearchAreaNow + 1000},
        {"the running one finished for gold",
         "C2S_TECH_SPEEDUP_UPGRADE",
         1,
         kResearchAreaNow + 1000,
         {"S2C_GOLD1_CHANGE", "S2C_SPEEDUP_SUCCEEDED", "S2C_TECH_UPGRADE_FINISHED", "S2C_TECH_UPGRADE_TIME_CHANGED"},
         kResearchAreaNow + 1000},
        // Nothing waits behind the last one: no time changes.
        {"the waiting one given up",
         "C2S_TECH_CANCEL_UPGRADE",
         2,
         kResearchAreaNow + 1000,
         {"S2C_RESOURCE_CHANGED", "S2C_TECH_UPGRADE_CANCELED"},
         0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        PlayerState s = twoQueued();
        std::vector<testserver::ScenarioMessage> out;
        EXPECT_EQ(run(s, c.request, {{"value", c.tech}}, c.at, &out), c.answers);
        EXPECT_EQ(s.tech(2)->startMs, c.newStart);
        if (c.newStart == 0) continue;
        EXPECT_EQ(s.tech(2)->endMs, c.newStart + 40000);  // the length stays
        const json& values = out.back().body["values"];
        EXPECT_EQ(values[0]["id"], 2);
        EXPECT_EQ(values[0]["value"], kResearchAreaNow + 40000);  // old start, old end, new start, new end
        EXPECT_EQ(values[1]["value"], kResearchAreaNow + 80000);
        EXPECT_EQ(values[2]["value"], c.newStart);
        EXPECT_EQ(values[3]["value"], c.newStart + 40000);
    }
}

TEST(SecretaryArea, ACardThatServesIsBusyUntilItIsTakenOut) {
    PlayerState s = playerResearchArea();
    std::vector<testserver::ScenarioMessage> out;
    // Card 3 into secretary 1's slot 0 is refused while card 2 sits there; take card 2 out first.
    EXPECT_TRUE(run(s, "C2S_SECRETARY_GENERAL_OPERATE", {{"values", {1, 1, 0, 3}}}, kResearchAreaNow).empty());
    EXPECT_EQ(run(s, "C2S_SECRETARY_GENERAL_OPERATE", {{"values", {2, 1, 0, 2}}}, kResearchAreaNow, &out),
              (Names{"S2C_GENERAL_CARD_STATE_CHANGED", "S2C_SECRETARY_GENERAL_CHANGED"}));
    EXPECT_EQ(out[0].body["instId"], 2);
    EXPECT_EQ(out[0].body["generalUsage"]["usage"], 0);
    EXPECT_FALSE(out[0].body.contains("secretaryBrief"));
    EXPECT_TRUE(s.generalCard(2)->free());

    EXPECT_EQ(run(s, "C2S_SECRETARY_GENERAL_OPERATE", {{"values", {1, 1, 0, 3}}}, kResearchAreaNow, &out),
              (Names{"S2C_GENERAL_CARD_STATE_CHANGED", "S2C_SECRETARY_GENERAL_CHANGED"}));
    EXPECT_EQ(out[0].body["instId"], 3);
    EXPECT_EQ(out[0].body["generalUsage"]["usage"], 2);
    EXPECT_EQ(out[0].body["secretaryBrief"], 1);
    EXPECT_FALSE(s.generalCard(3)->free());

    // A card leading a troop is not free to serve.
    s.secretary(1)->level = 10;  // slot 1 opens at level 10
    EXPECT_TRUE(run(s, "C2S_SECRETARY_GENERAL_OPERATE", {{"values", {1, 1, 1, 4}}}, kResearchAreaNow).empty());
    EXPECT_TRUE(s.secretary(1)->generals.count(1) == 0);
}

}  // namespace
