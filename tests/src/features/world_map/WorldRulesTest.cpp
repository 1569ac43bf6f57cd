// The world map's node-free rules: picture names from server numbers, line colours, taps, glides, spy
// prices, bars and the base arrow.
#include <gtest/gtest.h>

#include <cmath>

#include "src/features/world_map/WorldRules.h"

namespace {

namespace world_map = korvane::world_map;
using korvane::MapPoint;

TEST(WorldRules, PicturesByLevelAndCheckedNumbers) {
    struct Case {
        int level, stage, band;
    };
    for (const auto& c : std::vector<Case>{{1, 2, 0},
                                           {20, 2, 0},
                                           {21, 3, 1},
                                           {40, 3, 1},
                                           {41, 4, 2},
                                           {60, 4, 2},
                                           {81, 6, 2},
                                           {100, 6, 2},
                                           {0, 2, 0},
                                           {-5, 2, 0}}) {
        EXPECT_EQ(world_map::baseStage(c.level), c.stage) << c.level;
        EXPECT_EQ(world_map::mineBand(c.level), c.band) << c.level;
    }
    EXPECT_EQ(world_map::mineFrame(1, 0), "worldIron0.png");
    EXPECT_EQ(world_map::mineFrame(5, 7), "worldCrys2.png");
    EXPECT_EQ(world_map::mineFrame(6, 0), "");
    EXPECT_EQ(world_map::basePicture(9), "WorldPlayer02.png");  // out of range: the default picture
    EXPECT_EQ(world_map::worldPlayerPicture(30), "WorldPlayer03.png");
    EXPECT_EQ(world_map::worldPlayerPicture(30, 100, 300), "WorldPlayer01.png");
    EXPECT_EQ(world_map::worldPlayerPicture(30, 260, 1000), "WorldPlayer03.png");
    EXPECT_EQ(world_map::worldPlayerPicture(30, 100, 0), "WorldPlayer01.png");
    EXPECT_EQ(world_map::realPhotoId(9), 0);
    EXPECT_EQ(world_map::realPhotoId(3), 4);
    EXPECT_EQ(world_map::subPhoto(9), "headGift9.png");
    EXPECT_FALSE(world_map::subPhoto(10));
    EXPECT_FALSE(world_map::subPhoto(0));
}

TEST(WorldRules, SpyCostsByLevel) {
    for (auto [level, cost] : {std::pair{1, 110}, {5, 180}, {10, 540}, {12, 780}})
        EXPECT_EQ(world_map::spyCost(level), cost);
}

TEST(WorldRules, MarchLinesByOwnerAndStatus) {
    EXPECT_EQ(world_map::lineColor(5, 0, 5, 0), 1);
    EXPECT_EQ(world_map::lineColor(6, 7, 5, 7), 2);
    EXPECT_EQ(world_map::lineColor(6, 0, 5, 0), 3);  // a stranger, both outside legions
    EXPECT_EQ(world_map::lineColor(0, 0, 5, 0), 4);
    EXPECT_EQ(world_map::lineColor(6, 8, 5, 7), 3);
    EXPECT_EQ(world_map::lineRunsOut(1), true);
    EXPECT_EQ(world_map::lineRunsOut(3), false);
    EXPECT_FALSE(world_map::lineRunsOut(2));
    // A march is drawn from the edge of the picture on the tile it leaves: 130 px along a long line, a third of
    // a short one, and from its tile when it goes nowhere.
    struct Case {
        MapPoint from, to, drawnFrom;
    };
    for (const auto& [from, to, drawnFrom] :
         {Case{{0, 0}, {0, 1000}, {0, 130}}, Case{{100, 100}, {-500, -700}, {22, -4}}, Case{{0, 0}, {300, 0}, {100, 0}},
          Case{{5, 5}, {5, 5}, {5, 5}}}) {
        const auto at = world_map::takeOffPoint(from, to);
        EXPECT_NEAR(at.x, drawnFrom.x, 1e-9) << from.x << "," << from.y << " to " << to.x << "," << to.y;
        EXPECT_NEAR(at.y, drawnFrom.y, 1e-9) << from.x << "," << from.y << " to " << to.x << "," << to.y;
    }
}

TEST(WorldRules, TapsFlingsAndBounces) {
    EXPECT_TRUE(world_map::isTap({100, 100}, {115, 115}));
    EXPECT_FALSE(world_map::isTap({100, 100}, {116, 100}));
    EXPECT_FALSE(world_map::isTap({100, 100}, {100, 84}));
    EXPECT_FALSE(world_map::Glide::start({0, 0}, {5, 0}, 0.01f));
    auto g = world_map::Glide::start({0, 0}, {300, 0}, 0.1f);
    ASSERT_TRUE(g);
    EXPECT_FLOAT_EQ(g->speed, 2500);
    EXPECT_NEAR(g->duration(), 3.125, 1e-5);
    // The distance of each step is the exact distance under constant braking.
    double covered = 0;
    while (auto d = g->step(1.0f / 64)) covered += *d;
    EXPECT_NEAR(covered, 2500.0 * 2500 / (2 * 800), 30);
    EXPECT_FALSE(g->running);
    auto slow = world_map::Glide::start({0, 0}, {100, 0}, 0.5f);
    ASSERT_TRUE(slow);
    EXPECT_FLOAT_EQ(slow->speed, 200);
    slow->bounce();
    EXPECT_FLOAT_EQ(slow->acceleration, -2000);
    EXPECT_FLOAT_EQ(slow->dir.x, -1);
    slow->bounce();
    EXPECT_FLOAT_EQ(slow->acceleration, -5000);
}

TEST(WorldRules, ProsperityBarsAndTimerBars) {
    struct Case {
        double current, total;
        const char *nearby, *card;
    };
    for (const auto& c : std::vector<Case>{{80, 100, "t_TankBloodY.png", "t_TankBloodG.png"},
                                           {81, 100, "t_TankBloodG.png", "t_TankBloodG.png"},
                                           {41, 100, "t_TankBloodR.png", "t_TankBloodG.png"},
                                           {200, 100, "t_TankBloodG.png", "t_TankBloodG.png"},
                                           {20, 100, "t_TankBloodR.png", "t_TankBloodY.png"},
                                           {5, 100, "t_TankBloodR.png", "t_TankBloodR.png"},
                                           {50, 0, "t_TankBloodR.png", "t_TankBloodR.png"}}) {
        const double r = world_map::prosperityRatio(c.current, c.total);
        EXPECT_EQ(world_map::nearbyBarImage(r), c.nearby) << c.current << "/" << c.total;
        EXPECT_EQ(world_map::cardBarImage(r), c.card) << c.current << "/" << c.total;
    }
    EXPECT_EQ(world_map::prosperityRatio(200, 100), 1);
    EXPECT_EQ(world_map::prosperityRatio(50, 0), 0);

    // 599 and 600 seconds of a 600-second count.
    auto run = world_map::runFromTo(1000'000, 1600'000, 1001);
    EXPECT_NEAR(run.startScale, 1.0 / 600, 1e-6);
    EXPECT_EQ(run.labelSeconds, 599);
    run = world_map::runFromTo(1000'000, 1600'000, 1600);
    EXPECT_EQ(run.startScale, 1);
    EXPECT_EQ(run.labelSeconds, 0);
    run = world_map::runFromTo(2000'000, 2100'000, 1900);  // starts in the future: empty until then
    EXPECT_EQ(run.startScale, 0);
    EXPECT_EQ(run.waitSeconds, 100);
    EXPECT_EQ(run.fillSeconds, 100);
    run = world_map::runFromTo(2000'000, 1000'000, 1500);  // a past end: full, never wider
    EXPECT_EQ(run.startScale, 1);
    auto tribute = world_map::tributeRun(30'000, 120);
    EXPECT_FLOAT_EQ(tribute.startScale, 0.75f);
    EXPECT_EQ(tribute.fillSeconds, 30);
    EXPECT_FLOAT_EQ(world_map::tributeRun(30'000, 0).startScale, 0);  // a scale never below empty
    EXPECT_FLOAT_EQ(world_map::tributeRun(std::nullopt, 120).startScale, 1);
}

TEST(WorldRules, TheBaseArrowStandsOnTheOutlineWithItsDistance) {
    world_map::GroundProjection p;
    // The base in the middle of the view: no arrow.
    EXPECT_FALSE(world_map::arrowPlace(p, {0, 0}, {320, 700}, 0));
    const auto far = world_map::arrowPlace(p, {0, 0}, {320, 100000}, 50);
    ASSERT_TRUE(far);
    EXPECT_DOUBLE_EQ(far->distance, 400);  // 30 and 40 tiles: 50 tiles, 8 km a tile
    EXPECT_GT(far->at.y, 480);
    EXPECT_NEAR(far->rotation, -45, 1);  // straight up
    EXPECT_TRUE(world_map::segmentIntersect({0, 0}, {2, 2}, {0, 2}, {2, 0}));
    EXPECT_FALSE(world_map::segmentIntersect({0, 0}, {1, 1}, {3, 0}, {3, 5}));
}

TEST(WorldRules, TheBaseArrowMovesInwardOffTheControls) {
    const engine::Vec2 centre{320, 480};
    const std::vector<engine::Rect> controls{{0, 560, 90, 90}, {430, 500, 210, 110}};
    // Clear already: it stays on its outline.
    EXPECT_EQ(world_map::shiftClearOf({200, 700, 80, 80}, centre, controls), engine::Vec2());
    // Over the left button: moved toward the centre just until it is clear of it, no farther.
    const engine::Rect overButton{20, 620, 80, 80};
    const auto shift = world_map::shiftClearOf(overButton, centre, controls);
    const engine::Rect moved(overButton.origin + shift, overButton.size);
    EXPECT_FALSE(moved.intersects(controls[0]));
    EXPECT_GT(shift.x, 0);
    EXPECT_LT(shift.y, 0);
    const engine::Rect stepBack(moved.origin - (centre - engine::Vec2(60, 660)) / 20, moved.size);
    EXPECT_TRUE(stepBack.intersects(controls[0]));
    // A control that half the way does not clear leaves the arrow where the outline puts it.
    EXPECT_EQ(world_map::shiftClearOf({20, 620, 80, 80}, centre, {{0, 0, 640, 960}}), engine::Vec2());
}

}  // namespace
