// The march line painter as a node: lines and their times, the plane along the march, dots clipped to the
// visible part of the map plane, status changes and the line-times message.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "proto/ExternalCommonProtocol.pb.h"
#include "engine/platform/FileUtils.h"
#include "src/core/app/Startup.h"
#include "support/TempDir.h"
#include "src/features/game_world/SharedAnimations.h"
#include "src/features/world_map/TroopLinesPainter.h"
#include "tests/src/ui/ViewsFixture.h"

namespace {

using korvane::TroopLinesPainter;

class TroopLinesPainterTest : public viewstest::ViewsTest {
protected:
    void SetUp() override {
        ViewsTest::SetUp();
        engine::FileUtils::instance().addSearchPath((testsupport::sourceDir() / "res/UI").string() + "/");
        korvane::buildTextureIndex();
        korvane::game_world::putSharedAnimations();
        // The painter's parent stands for the map background: its position sets the visible part.
        background = engine::Node::create();
        painter = TroopLinesPainter::create();
        painter->serverTime = [this] { return now; };
        background->addChild(painter);
        painter->setTimer();
    }
    void frame(float dt) {
        now += dt;
        painter->update(dt);
    }
    static std::vector<engine::Vec2> dots(const TroopLinesPainter::Line& l) {
        std::vector<engine::Vec2> out;
        for (const auto& d : l.objs) out.push_back(d->getPosition());
        return out;
    }

    double now = 1000;
    engine::NodePtr background;
    std::shared_ptr<TroopLinesPainter> painter;
};

TEST_F(TroopLinesPainterTest, LinesLiveUntilTheirEndAndKeepTheirPoints) {
    painter->drawDotted(1, {0, 100}, {300, 100}, 990, 999, std::nullopt, TroopLinesPainter::kOwn);
    painter->drawDotted(2, {0, 200}, {300, 200}, 990, 1100, std::string("Hawk"), TroopLinesPainter::kLegion);
    ASSERT_EQ(painter->lineCount(), 2u);
    const auto dotsOfFirst = painter->line(1)->objs.size();
    ASSERT_GT(dotsOfFirst, 0u);
    // A march that has ended goes at the next frame, its dots back to their colour's list.
    frame(0.016f);
    EXPECT_EQ(painter->line(1), nullptr);
    EXPECT_EQ(painter->freeDots(TroopLinesPainter::kOwn), dotsOfFirst);
    // A second draw of a known march takes only the new times.
    painter->drawDotted(2, {500, 500}, {900, 900}, 1000, 1200, std::nullopt, TroopLinesPainter::kOther);
    const auto* l = painter->line(2);
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->x1, 0);
    EXPECT_EQ(l->y2, 200);
    EXPECT_EQ(l->color, TroopLinesPainter::kLegion);
    EXPECT_EQ(l->end, 1200);
    // The line-times message moves its times (milliseconds), and passes over unknown marches.
    korvane::proto::TroopLinesProto times;
    auto* entry = times.add_lines();
    entry->set_uniqid(2);
    entry->set_starttime(1'001'000);
    entry->set_endtime(1'500'500);
    times.add_lines()->set_uniqid(77);
    painter->onTroopLines(times);
    EXPECT_DOUBLE_EQ(painter->line(2)->end, 1500.5);
    EXPECT_EQ(painter->lineCount(), 1u);
}

TEST_F(TroopLinesPainterTest, PlaneFollowsTheMarchInStepsOfTwenty) {
    painter->drawDotted(1, {0, 100}, {1000, 100}, 1010, 1110, std::nullopt, TroopLinesPainter::kOwn);
    const auto* l = painter->line(1);
    // Before its start it waits at the start point, 20 px above the line; its shadow 20 px below it.
    EXPECT_EQ(l->plane->getPosition(), engine::Vec2(0, 120));
    EXPECT_EQ(l->shadow->getPosition(), engine::Vec2(0, 100));
    EXPECT_EQ(l->sector, 3);
    // 60 px behind its target: 20 px this frame, then the 40 px left at once.
    now = 1016;
    painter->setTimer();
    frame(0);
    EXPECT_NEAR(l->plane->getPosition().x, 20, 1e-3);
    frame(0);
    EXPECT_NEAR(l->plane->getPosition().x, 60, 1e-3);
    // A march whose end equals its start stands at its end.
    painter->drawDotted(2, {0, 0}, {400, 300}, 1016, 1016, std::nullopt, TroopLinesPainter::kOther);
    EXPECT_EQ(painter->line(2)->plane->getPosition(), engine::Vec2(400, 320));
}

TEST_F(TroopLinesPainterTest, DotsStayWithinTheVisiblePartAndFlowTowardTheEnd) {
    // The visible part with the background at (0, 0): x from -600 to 1200, y from 0 to 2000.
    painter->drawDotted(1, {-1000, 100}, {2000, 100}, 900, 5000, std::nullopt, TroopLinesPainter::kNpc);
    const auto* l = painter->line(1);
    EXPECT_EQ(l->sx, -600);
    EXPECT_EQ(l->tx, 1200);
    const auto first = dots(*l);
    ASSERT_EQ(first.size(), 61u);
    for (const auto& p : first) {
        EXPECT_GE(p.x, -600);
        EXPECT_LE(p.x, 1200);
    }
    EXPECT_EQ(first.front(), engine::Vec2(1200, 100));
    frame(0.5f);
    frame(0.5f);
    // Every dot moved 10 px a frame toward the end; the front one, past the edge, went back to the list.
    const auto after = dots(*l);
    EXPECT_NEAR(after[0].x, first[1].x + 20, 1e-3);
    EXPECT_EQ(painter->freeDots(TroopLinesPainter::kNpc), 1u);

    // A march wholly outside keeps no dots; a vertical one is re-clipped only after a view move above 100 px.
    painter->drawDotted(2, {5000, 0}, {6000, 500}, 900, 5000, std::nullopt, TroopLinesPainter::kOther);
    EXPECT_TRUE(painter->line(2)->objs.empty());
    painter->drawDotted(3, {0, -1000}, {0, 3000}, 900, 5000, std::nullopt, TroopLinesPainter::kOther);
    EXPECT_EQ(painter->line(3)->sy, 0);
    frame(0);
    background->setPosition(0, -100);
    frame(0);
    EXPECT_EQ(painter->line(3)->sy, 0);
    background->setPosition(0, -101);
    frame(0);
    EXPECT_EQ(painter->line(3)->sy, 101);
    EXPECT_EQ(painter->line(3)->ty, 2101);
}

TEST_F(TroopLinesPainterTest, StatusChangesRemoveOwnMarchesThatLeaveTheWayAndRemovedOnes) {
    struct Case {
        int status;
        std::optional<int> old;
        bool removed;
    };
    for (const auto& c : std::vector<Case>{{2, 1, true},
                                           {1000, 3, true},
                                           {1000, std::nullopt, true},
                                           {2, std::nullopt, false},
                                           {3, 2, false},
                                           {1, 1, false}}) {
        painter->drawDotted(9, {0, 0}, {100, 100}, 900, 5000, std::nullopt, TroopLinesPainter::kOther);
        painter->troopStatusChange(9, c.status, c.old);
        EXPECT_EQ(painter->line(9) == nullptr, c.removed) << c.status << " from " << c.old.value_or(-1);
        painter->troopStatusChange(9, 1000, std::nullopt);
    }
    // A change for a march without a line changes nothing.
    painter->troopStatusChange(42, 1000, std::nullopt);
    EXPECT_EQ(painter->lineCount(), 0u);
}

TEST_F(TroopLinesPainterTest, ClockFollowsTheServerTimeOnlyWhenOffByMoreThanTheSlack) {
    frame(0);
    struct Case {
        double serverJump;
        bool reset;
    };
    for (const auto& c : std::vector<Case>{{1.2, false}, {1.3, true}, {-1.2, false}, {-1.3, true}}) {
        painter->setTimer();
        const double before = painter->clock();
        now += c.serverJump;
        painter->update(0);
        EXPECT_DOUBLE_EQ(painter->clock(), c.reset ? now : before) << c.serverJump;
    }
}

}  // namespace
