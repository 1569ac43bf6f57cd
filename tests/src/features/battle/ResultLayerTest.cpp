// The result screen: victory and defeat looks, the reward list and its panel, the statistics of a mission or
// an arena fight, the stars' timing and the close button.
#include <gtest/gtest.h>

#include "engine/ui/Widgets.h"
#include "src/core/app/TextIds.h"
#include "src/features/battle/ResultLayer.h"
#include "tests/src/features/battle/BattleFixture.h"

namespace {

using korvane::ResultLayer;

class ResultLayerTest : public battletest::BattleTest {
protected:
    // Builds the screen from the JSON fields and hangs it on the test's view, so that time and
    // taps reach it. Each call makes a new screen, and earlier ones stay until a test removes
    // them.
    std::shared_ptr<ResultLayer> open(const nlohmann::json& fields) {
        auto r = std::make_shared<ResultLayer>(engine::Value::fromJson(fields));
        view->addChild(r);
        return r;
    }
    static std::string label(const ResultLayer& r, const char* name) {
        auto t = r.child<engine::ui::Text>(name);
        return t ? t->getString() : "<none>";
    }
    // The name must exist on the screen, as the child is used without a null check.
    static bool shown(const ResultLayer& r, const std::string& name) { return r.child(name)->isVisible(); }
};

// Gold of 0 gets no entry, so the first list holds experience and two items. The panel is 70 high
// plus 110 for each started row of two: 3 rewards need 2 rows and 5 need 3.
TEST(ResultRewards, ExperienceThenGoldThenItemsAndTwoColumnsOfRows) {
    const auto list = ResultLayer::rewardList(
        {{"experience", 120},
         {"gold", 0},
         {"items", {{{"type", 1}, {"id", 9001}, {"num", 2}}, {{"type", 2}, {"id", 1001}, {"num", 1}}}}});
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0].id, "experience");
    EXPECT_EQ(list[1].itemId, 9001);
    EXPECT_EQ(list[2].type, 2);
    const auto withGold = ResultLayer::rewardList({{"experience", 5}, {"gold", 7}});
    ASSERT_EQ(withGold.size(), 2u);
    EXPECT_EQ(withGold[0].id, "experience");
    EXPECT_EQ(withGold[1].id, "gold");
    EXPECT_FLOAT_EQ(ResultLayer::rewardPanelHeight(0), 70);
    EXPECT_FLOAT_EQ(ResultLayer::rewardPanelHeight(3), 70 + 2 * 110);
    EXPECT_FLOAT_EQ(ResultLayer::rewardPanelHeight(5), 70 + 3 * 110);
}

// Experience takes cell 1 and the four items cells 2 to 5. The panel is 70 + 3 * 110 = 400 high,
// so the fifth cell, alone in row three, stands at x 0 and y 400 - 70 - 330 = 0, the panel's
// bottom edge.
TEST_F(ResultLayerTest, AFifthRewardStandsAloneInTheLeftColumn) {
    nlohmann::json items = nlohmann::json::array();
    for (int i = 0; i < 4; ++i) items.push_back({{"type", 1}, {"id", 9001 + i}, {"num", i + 1}});
    auto r = open({{"result", 0}, {"reward", {{"experience", 10}, {"items", items}}}});
    auto panel = r->child("panelReward");
    ASSERT_NE(panel, nullptr);
    const float height = panel->getContentSize().height, half = panel->getContentSize().width / 2;
    EXPECT_FLOAT_EQ(height, 70 + 3 * 110);
    auto fifth = panel->getChildByName("rewardCell5");
    ASSERT_NE(fifth, nullptr);
    EXPECT_FLOAT_EQ(fifth->getPosition().x, 0);
    EXPECT_FLOAT_EQ(fifth->getPosition().y, height - 70 - 3 * 110);
    EXPECT_FLOAT_EQ(panel->getChildByName("rewardCell2")->getPosition().x, half);
    auto name = std::dynamic_pointer_cast<engine::Label>(
        panel->getChildByName("rewardCell1")->getChildByName("labName"));
    EXPECT_EQ(name->getString(), korvane::TT(korvane::txt::things::Experience).text());
}

// A reward's name stands over its count inside the cell, whether it takes one line or several.
TEST_F(ResultLayerTest, RewardNamesStayOverTheirCountsInsideTheCell) {
    auto r = open({{"result", 0},
                   {"reward",
                    {{"experience", 10},
                     {"items", {{{"type", 1}, {"id", 9201}, {"num", 2}}, {{"type", 1}, {"id", 9402}, {"num", 3}}}}}}});
    auto panel = r->child("panelReward");
    ASSERT_NE(panel, nullptr);
    for (const char* cellName : {"rewardCell1", "rewardCell2", "rewardCell3"}) {
        auto cell = panel->getChildByName(cellName);
        ASSERT_NE(cell, nullptr) << cellName;
        // Both boxes are in the cell's coordinates, with y growing upwards: the name's lower edge
        // may touch the count's upper edge but not pass it. The half unit below allows for
        // rounding at the cell's edges.
        const auto name = cell->getChildByName("labName")->getBoundingBox();
        const auto count = cell->getChildByName("labNum")->getBoundingBox();
        EXPECT_GE(name.minY(), count.maxY()) << cellName;
        EXPECT_LE(name.maxY(), cell->getContentSize().height + 0.5f) << cellName;
        EXPECT_GE(count.minY(), -0.5f) << cellName;
    }
}

TEST_F(ResultLayerTest, DefeatShowsNoStarsAndKeepsRewardsAndStatistics) {
    auto r = open({{"result", 1},
                   {"reward", {{"gold", 30}}},
                   {"lostPercent", 40.5},
                   {"critRate", 7},
                   {"dodgeRate", 0.07},
                   {"attackerTankCount", 300},
                   {"defenderTankCount", 250}});
    EXPECT_FALSE(r->victory());
    EXPECT_TRUE(shown(*r, "imgDefeat"));
    EXPECT_FALSE(shown(*r, "imgTou"));
    // The third star of a victory lands after 1 s, so by now any star would be showing.
    advance(2);
    for (int i = 1; i <= 3; ++i) EXPECT_FALSE(shown(*r, "imgStar_" + std::to_string(i)));
    EXPECT_EQ(label(*r, "labLost"), "40.5%");
    EXPECT_EQ(label(*r, "labCrit"), "7%");
    EXPECT_EQ(label(*r, "labDodge"), "0.07%");
    EXPECT_EQ(label(*r, "labAtkCount"), "300");
    EXPECT_EQ(label(*r, "labDefCount"), "250");
    EXPECT_NE(r->child("panelReward")->getChildByName("rewardCell1"), nullptr);
}

// The arena's fields carry the attacker prefix, yet fill the same labels as a mission's. With the
// defender's count absent, both counts read "-", even though the attacker's 100 was given.
TEST_F(ResultLayerTest, AnArenaFightWithoutTheDefendersCountKeepsBothCountLabels) {
    auto r = open({{"result", 0},
                   {"attackerLostPercent", 12},
                   {"attackerCritRate", 3},
                   {"attackerDodgeRate", 4},
                   {"attackerTankCount", 100}});
    EXPECT_EQ(label(*r, "labLost"), "12%");
    EXPECT_EQ(label(*r, "labDodge"), "4%");
    EXPECT_EQ(label(*r, "labAtkCount"), "-");
    EXPECT_EQ(label(*r, "labDefCount"), "-");
    auto none = open({{"result", 0}});
    auto stat = none->child("panelStat");
    // Without any statistics the panel may be hidden or not exist at all; both are accepted.
    EXPECT_TRUE(!stat || !stat->isVisible());
}

// Star i lands at 0.1 + 0.3 * i seconds, which gives 0.4, 0.7 and 1.0. A victory without a star
// field gets all three, and 5 is cut to three.
TEST_F(ResultLayerTest, StarsLandEveryThreeTenthsAfterATenth) {
    const struct {
        std::optional<int> star;
        std::vector<float> at;
    } cases[] = {{1, {0.4f}}, {std::nullopt, {0.4f, 0.7f, 1.0f}}, {5, {0.4f, 0.7f, 1.0f}}};
    for (const auto& c : cases) {
        nlohmann::json fields{{"result", 0}};
        if (c.star) fields["star"] = *c.star;
        auto r = open(fields);
        float now = 0;
        for (std::size_t i = 0; i < c.at.size(); ++i) {
            const std::string name = "imgStar_" + std::to_string(i + 1);
            // Looks 0.02 s before and after each landing; now holds the time already passed on
            // this screen. For the second star the first step is 0.7 - 0.02 - 0.42 = 0.26, which
            // reaches 0.68, and the next reaches 0.72.
            advance(c.at[i] - 0.02f - now);
            EXPECT_FALSE(shown(*r, name)) << name;
            advance(0.04f);
            EXPECT_TRUE(shown(*r, name)) << name;
            now = c.at[i] + 0.02f;
        }
        if (c.at.size() < 3) {
            // Takes the one-star case from 0.42 s to 1.92 s, long past 0.7 s, when a second star
            // would have landed.
            advance(1.5f);
            EXPECT_FALSE(shown(*r, "imgStar_" + std::to_string(c.at.size() + 1)));
        }
        // The next case opens its own screen on the same view, so this one is taken off first.
        r->removeFromParent();
    }
}

TEST_F(ResultLayerTest, OnlyTheCloseButtonLeaves) {
    int closed = 0;
    auto r = open({{"result", 0}});
    // Counts the calls, so a tap on the mask that closed the screen, or a button that closed it
    // twice, would both be noticed.
    r->setOnShutdown([&] { ++closed; });
    tap(*r->child("mask"));
    EXPECT_EQ(closed, 0);
    tap(*r->child("btnClose"));
    EXPECT_EQ(closed, 1);
}

}  // namespace
