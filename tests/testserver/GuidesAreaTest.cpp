// The test server's guide answers from the player's state: the novice phases move the step on (never back) and
// carry it into the next enter-game, the tutorial's battle is won whatever the troop while its phase is due,
// and a chapter's talk-finished moves the chapter's status on or answers with the status kept.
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

TEST(GuidesArea, NovicePhasesMoveTheStepOnAndTheNextEnterGameCarriesIt) {
    PlayerState s = PlayerState::fromEnterGame(json{{"guideStep", 1}});
    const struct {
        json body;
        int step;  // answered; 0: refused
    } cases[] = {
        {{{"value", 1}}, 2}, {{{"value", 1}}, 2}, {{{"value", 2}}, 3}, {{{"value", 3}}, 4},
        {{{"value", 0}}, 0}, {{{"value", 4}}, 0}, {json::object(), 0},
    };
    for (const auto& k : cases) {
        std::vector<testserver::ScenarioMessage> out;
        const auto names = areatest::run(s, "C2S_GUIDE_NEXT", k.body, 0, &out);
        if (k.step == 0) {
            EXPECT_TRUE(names.empty()) << k.body.dump();
            continue;
        }
        ASSERT_EQ(names, Names{"S2C_GUIDE_STEP_CHANGE"}) << k.body.dump();
        EXPECT_EQ(out[0].body["value"], k.step) << k.body.dump();
    }
    json record;
    s.applyTo(record);
    EXPECT_EQ(record["guideStep"], 4);
    // A record without a step keeps none.
    json none;
    PlayerState::fromEnterGame(json::object()).applyTo(none);
    EXPECT_FALSE(none.contains("guideStep"));
}

TEST(GuidesArea, TheTutorialsBattleIsWonWithoutTanksOrEnergyOnlyWhileItsPhaseIsDue) {
    const json battle{{"values", {10101, 0, 0, -1, -1}}};
    const json chapters{{"chapters", json::array({{{"id", 101}, {"type", 1}, {"lastFinishedInstanceId", 0}}})}};
    PlayerState s = PlayerState::fromEnterGame(json{{"guideStep", 1}, {"energy", 0}, {"chapters", chapters}});
    std::vector<testserver::ScenarioMessage> out;
    const auto names = areatest::run(s, "C2S_ENTER_INSTANCE", battle, 0, &out);
    ASSERT_FALSE(names.empty());
    EXPECT_EQ(names.back(), "S2C_INSTANCE_BATTLE_FINISHED");
    EXPECT_EQ(out.back().body["result"], 0);
    EXPECT_EQ(out.back().body["star"], 3);
    EXPECT_EQ(s.army.energy, 0);
    EXPECT_EQ((*s.campaign.chapter(101))["lastFinishedInstanceId"], 10101);

    for (int step : {2, 7}) {
        PlayerState later = PlayerState::fromEnterGame(
            json{{"guideStep", step}, {"energy", 5}, {"chapters", chapters}});
        EXPECT_TRUE(areatest::run(later, "C2S_ENTER_INSTANCE", battle, 0).empty()) << step;
    }
    // Another mission is no tutorial battle.
    PlayerState other = PlayerState::fromEnterGame(json{{"guideStep", 1}, {"energy", 5}, {"chapters", chapters}});
    EXPECT_TRUE(areatest::run(other, "C2S_ENTER_INSTANCE", json{{"values", {10102, 0, 0, -1, -1}}}, 0).empty());
}

TEST(GuidesArea, ATalkFinishedMovesTheChapterOnOrAnswersWithTheStatusKept) {
    PlayerState s = PlayerState::fromEnterGame(
        json{{"storyQuests", {{"quests", json::array()}, {"storyChapterStatus", {{"id", 1}, {"value", 0}}}}}});
    const struct {
        std::vector<int> values;
        Names answers;
        int status;  // kept afterwards
    } cases[] = {
        {{2, 1}, {"S2C_STORY_QUEST_CHAPTER_STATUS_CHANGED"}, 0},  // not the current chapter
        {{1, 1}, {"S2C_STORY_QUEST_CHAPTER_STATUS_CHANGED"}, 1},
        {{1, 1}, {"S2C_ACK"}, 1},  // heard already
        {{1}, {}, 1},
    };
    for (const auto& k : cases) {
        std::vector<testserver::ScenarioMessage> out;
        EXPECT_EQ(areatest::run(s, "C2S_GUIDE_CHAPTER_TALK_FINISHED", json{{"values", k.values}}, 0, &out), k.answers);
        EXPECT_EQ(s.storyChapterStatus["value"], k.status);
        if (!out.empty() && out[0].message == "S2C_STORY_QUEST_CHAPTER_STATUS_CHANGED") {
            EXPECT_EQ(out[0].body["id"], 1);
            EXPECT_EQ(out[0].body["value"], k.status);
        }
    }
}

}  // namespace
