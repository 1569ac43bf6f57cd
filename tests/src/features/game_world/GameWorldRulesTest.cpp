// The game-world rules without nodes: camera steps, parallax rates, jump percentages, bar refresh timing and
// fills, free marks, the special tank choice, outside plot counts, the war notice's day store and the tip
// stack's placement.
#include <gtest/gtest.h>

#include <map>

#include "engine/platform/UserDefault.h"
#include "engine/scene/Node.h"
#include "src/features/game_world/BaseRules.h"
#include "src/features/game_world/TipButtonsStack.h"
#include "support/TempDir.h"
#include "engine/platform/FileUtils.h"

namespace {

using namespace korvane::game_world;

ZoomCamera camera() {
    ZoomCamera c;
    c.origInnerSize = {2000, 1400};
    c.minScrollInnerScale = 0.5f;
    c.maxScrollInnerScale = 1.25f;  // 2.5 x min
    c.nowScale = 0.6f;
    c.centerZoomPoint = {1000, 700};
    return c;
}

TEST(ZoomCameraTest, StepsOutsideTheLimitsAreDroppedNotClamped) {
    for (float s : {0.49f, 1.26f, 3.0f}) {
        auto c = camera();
        EXPECT_FALSE(c.zoomTo(s, {-100, -50}, {640, 960})) << s;
        EXPECT_FLOAT_EQ(c.nowScale, 0.6f);
    }
    auto c = camera();
    EXPECT_TRUE(c.zoomTo(0.5f, {-100, -50}, {640, 960}));
    EXPECT_TRUE(c.zoomTo(1.25f, {-100, -50}, {640, 960}));
}

TEST(ZoomCameraTest, OffsetMovesByTheZoomDifferenceAboutThePivotAndIsClamped) {
    auto c = camera();
    c.centerZoomPoint = {400, 1000};
    // px' = px - (s - s0) cx, py' = py - (s - s0)(H0 - cy)
    auto p = c.zoomTo(0.8f, {-300, -100}, {640, 500});
    ASSERT_TRUE(p);
    EXPECT_NEAR(p->x, -300 - 0.2f * 400, 1e-3);
    EXPECT_NEAR(p->y, -100 - 0.2f * 400, 1e-3);
    EXPECT_FLOAT_EQ(c.nowScale, 0.8f);
    // Zooming out near a corner pulls the content back so that it still covers the view.
    c.centerZoomPoint = {0, 0};
    p = c.zoomTo(0.5f, {-1000, -700}, {640, 960});
    ASSERT_TRUE(p);
    EXPECT_FLOAT_EQ(p->x, 640 - 2000 * 0.5f);
    EXPECT_FLOAT_EQ(p->y, std::min(960 - 1400 * 0.5f, 0.0f));
}

TEST(ZoomCameraTest, FirstPinchMoveOnlyRecordsTheDistance) {
    auto c = camera();
    EXPECT_FALSE(c.pinchMove(100));
    auto s = c.pinchMove(150);
    ASSERT_TRUE(s);
    EXPECT_FLOAT_EQ(*s, 0.9f);
    EXPECT_FLOAT_EQ(c.touchDistance, 150);
}

TEST(ParallaxTest, GroupSpansTheViewAtTheRightEndAndStartsAtItsOffsetAtTheLeft) {
    struct Row {
        float contentW0, groupW, s;
    };
    for (auto r : {Row{2000, 2400, 0.686f}, Row{2000, 2400, 1.7f}, Row{2000, 1000, 1}, Row{3000, 3400, 0.5f}}) {
        SCOPED_TRACE(r.s);
        const float W = r.contentW0 * r.s;
        const auto g = parallaxGroup(W, r.groupW, r.s);
        EXPECT_FLOAT_EQ(g.ox, -580 * r.s * g.rate);
        // At the right end of the pan (px = 640 - W) the group's right edge meets the view's.
        const float left = g.rate * (640 - W) + g.ox;
        EXPECT_NEAR(left + r.groupW * r.s, 640, 1e-2);
        EXPECT_FLOAT_EQ(g.rate * 0 + g.ox, g.ox);
    }
    // A content whose pan range cancels the shared offset: no division by zero, the group stays put.
    const float s = 640.0f / (2000 + 580);
    EXPECT_FLOAT_EQ(parallaxGroup(2000 * s, 2400, s).rate, 1);
}

TEST(SiteTargetTest, JumpPercentIsLimitedAndRoundedHalvesUp) {
    struct Row {
        float target, scale, content, view;
        int percent;
    };
    for (auto r : {Row{100, 1, 2000, 640, 0},    // left of half a view: 0
                   Row{1000, 1, 2000, 640, 50},  // (1000 - 320) / 1360
                   Row{1986.8f, 1, 2000, 640, 100}, Row{3000, 1, 2000, 640, 100},
                   Row{333.6f, 1, 1000, 640, 4},  // 13.6 / 360 = 3.78 %
                   Row{370, 1, 1040, 640, 13},    // 12.5 %: a half rounds up
                   Row{400, 2, 1600, 640, 50}, Row{500, 1, 640, 640, 0}, Row{500, 1, 300, 640, 0}}) {
        SCOPED_TRACE(r.target);
        EXPECT_EQ(jumpPercent(r.target, r.scale, r.content, r.view), r.percent);
    }
    EXPECT_STREQ(jumpSiteNode("MilitarySchool"), "btnWarSchool");
    EXPECT_EQ(jumpSiteNode("plane"), nullptr);  // the tutorial's scroll only
    EXPECT_EQ(siteFocus("MilitarySchool"), nullptr);
    ASSERT_NE(siteFocus("plane"), nullptr);
    EXPECT_FALSE(siteFocus("plane")->overlay);
    EXPECT_EQ(siteFocus("5"), nullptr);
    EXPECT_STREQ(jumpSiteNode("12"), "btnEquip");
}

TEST(TankRowsTest, SpecialTankIsThePresentOneOfHighestPriorityTheEarlierOnATie) {
    const std::map<int, std::int64_t> base{{1, 4}, {2, 1}, {3, 9}, {4, 0}, {5, 2}};
    auto count = [&base](int id) -> std::int64_t {
        auto it = base.find(id);
        return it == base.end() ? 0 : it->second;
    };
    struct Row {
        std::vector<SpecialTank> candidates;
        int chosen;
    };
    for (const auto& r : std::vector<Row>{{{{1, 3}, {2, 7}, {3, 5}}, 2},
                                          {{{3, 7}, {2, 7}}, 3},  // equal priority: the earlier in the table
                                          {{{4, 9}, {1, 2}}, 1},  // a count of 0 is not at the base
                                          {{{6, 9}, {7, 3}}, 0},  // none present
                                          {{{5, 0}}, 0},          // a priority of 0 never wins
                                          {{}, 0}}) {
        SCOPED_TRACE(r.chosen);
        EXPECT_EQ(chooseSpecialTank(r.candidates, count), r.chosen);
    }
    EXPECT_EQ(baseTankId(1, 1), 100001);
    EXPECT_EQ(baseTankId(1, 5), 100005);
    EXPECT_EQ(baseTankId(2, 3), 100103);
    EXPECT_EQ(baseTankId(4, 5), 100305);
}

TEST(BarRulesTest, RefreshNeedsStrictlyMoreThan500Ms) {
    RefreshClock clock;
    EXPECT_TRUE(clock.due(501));
    EXPECT_FALSE(clock.due(1001));
    EXPECT_TRUE(clock.due(1001.5));
}

TEST(BarRulesTest, FillFollowsTheRemainingTimeAndAZeroLengthShowsFull) {
    auto v = barAt(1000 + 300, 600, 1000);
    ASSERT_TRUE(v.fraction);
    EXPECT_FLOAT_EQ(*v.fraction, 0.5f);
    EXPECT_FALSE(v.ended);
    v = barAt(1000, 600, 1000);
    EXPECT_EQ(v.time, "00m00s");
    EXPECT_TRUE(v.ended);
    EXPECT_FALSE(barAt(2000, 600, 1000).fraction);  // not started yet: the fill stays
    v = barAt(1000, 0, 1000);                       // no length: full, never a division by zero
    ASSERT_TRUE(v.fraction);
    EXPECT_FLOAT_EQ(*v.fraction, 1.0f);
}

TEST(BarRulesTest, FreeMarkBoundaries) {
    EXPECT_TRUE(baseFreeMark(599, 600));
    EXPECT_FALSE(baseFreeMark(600, 600));
    EXPECT_TRUE(outsideFreeMark(600, 600));
    EXPECT_FALSE(outsideFreeMark(601, 600));
    EXPECT_FALSE(baseFreeMark(0, 0));  // no VIP: no free time
}

TEST(OutsidePlotsTest, OpenPlotsByCommandCentreLevel) {
    struct Row {
        int level, fields, sis;
        bool gem;
    };
    for (auto r :
         {Row{0, 2, 0, false}, Row{1, 2, 0, false}, Row{3, 3, 0, true}, Row{9, 6, 0, true}, Row{10, 7, 1, true},
          Row{60, 32, 6, true}, Row{65, 34, 6, true}, Row{66, 35, 6, true}, Row{80, 35, 6, true}}) {
        SCOPED_TRACE(r.level);
        EXPECT_EQ(openFieldPlots(r.level), r.fields);
        EXPECT_EQ(openSiPlots(r.level), r.sis);
        EXPECT_EQ(gemPlotOpen(r.level), r.gem);
    }
}

TEST(SiteRulesTest, LockTextsByCommandCentreLevel) {
    EXPECT_EQ(siteLockText(8, 12), 8009);
    EXPECT_EQ(siteLockText(8, 13), std::nullopt);
    EXPECT_EQ(siteLockText(7, 5), 8014);
    EXPECT_EQ(siteLockText(6, 6), 8008);
    EXPECT_EQ(siteLockText(6, 7), std::nullopt);
    EXPECT_EQ(siteLockText(1, 0), std::nullopt);
    EXPECT_FALSE(arrowPosition(6));
    EXPECT_FALSE(arrowPosition(9));
    EXPECT_TRUE(arrowPosition(8));
}

class WarNoticeRulesTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::UserDefault::instance().reset();
        engine::FileUtils::instance().setWritablePath(dir.str());
    }
    void TearDown() override {
        engine::UserDefault::instance().reset();
        engine::FileUtils::instance().reset();
    }
    testsupport::TempDir dir;
};

TEST_F(WarNoticeRulesTest, OncePerServerDayPerStage) {
    using S = int;
    const S preparing = 1, openNoBattle = 2, openInBattle = 3, isProtected = 0;
    EXPECT_EQ(warNoticeKey(preparing, 5, 5, 61), "GuildWarTipDate&Preparing");
    EXPECT_EQ(warNoticeKey(preparing, 5, 6, 61), std::nullopt);  // another legion won
    EXPECT_EQ(warNoticeKey(openNoBattle, 5, 6, 61), "GuildWarTipDate&Battle");
    EXPECT_EQ(warNoticeKey(openInBattle, 5, 0, 61), "GuildWarTipDate&Battle");
    EXPECT_EQ(warNoticeKey(openInBattle, 5, 0, 60), std::nullopt);
    EXPECT_EQ(warNoticeKey(openInBattle, 0, 0, 90), std::nullopt);
    EXPECT_EQ(warNoticeKey(isProtected, 5, 5, 90), std::nullopt);

    EXPECT_TRUE(takeWarNoticeDay("GuildWarTipDate&Preparing", 100));
    EXPECT_FALSE(takeWarNoticeDay("GuildWarTipDate&Preparing", 100));
    EXPECT_TRUE(takeWarNoticeDay("GuildWarTipDate&Battle", 100));  // the other stage has its own day
    EXPECT_TRUE(takeWarNoticeDay("GuildWarTipDate&Preparing", 101));
}

engine::NodePtr button(float h) {
    auto n = engine::Node::create();
    n->setContentSize({80, h});
    return n;
}

TEST(TipButtonsStackTest, OrdersByPriorityAndStacksEdgeToEdge) {
    auto stack = TipButtonsStack::create();
    stack->publishToView();  // empty: nothing
    auto castle = button(100), march = button(60), attacked = button(80);
    stack->pushButton(castle, "btnCastleIncrease", 4);
    EXPECT_EQ(castle->getPosition(), engine::Vec2(0, 0));  // one button: at the origin
    stack->pushButton(march, "btnMarch", 1);
    EXPECT_EQ(march->getPosition(), engine::Vec2(0, 0));
    EXPECT_EQ(castle->getPosition(), engine::Vec2(0, 30 + 50));  // march's top + half the castle's height
    stack->pushButton(attacked, "btnAttacked", 3);
    EXPECT_EQ(attacked->getPosition().y, 30 + 40);
    EXPECT_EQ(castle->getPosition().y, 30 + 80 + 50);
    EXPECT_EQ(stack->getButtons(), (std::vector<engine::NodePtr>{march, attacked, castle}));

    // Removing the bottom button moves the others down; an unknown key changes nothing but re-places.
    stack->removeButton("btnMarch");
    EXPECT_EQ(march->getParent(), nullptr);
    EXPECT_EQ(attacked->getPosition().y, 0);
    EXPECT_EQ(castle->getPosition().y, 40 + 50);
    stack->removeButton("nothing");
    EXPECT_EQ(stack->getButtons().size(), 2u);

    // Keys are not unique; one removal takes both.
    stack->pushButton(button(10), "btnAttacked", 3);
    EXPECT_EQ(stack->entries().size(), 3u);
    stack->removeButton("btnAttacked");
    EXPECT_FALSE(stack->isButtonExist("btnAttacked"));
    EXPECT_EQ(stack->getButtons(), std::vector<engine::NodePtr>{castle});
}

}  // namespace
