/*
 * Checks free helper functions that work on the shared Global state and the visible screen size:
 * key building, screen anchors, the projection between ground and screen, segment intersection and
 * the game reset. The inputs are set directly on the globals before each call. For the projection,
 * measureScreen has to run after the screen size is set, since the eye distances it computes enter
 * the expected values.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "tests/src/core/app/AppStateFixture.h"
#include "src/core/app/AppHooks.h"
#include "src/core/app/GlobalHelpers.h"

using namespace korvane;

namespace {

class GlobalHelpersTest : public apptest::AppStateTest {};

TEST_F(GlobalHelpersTest, AccountKeysJoinServerPassportAndParts) {
    // No passport is set yet; its place stays between the two separators, so the key keeps its
    // shape.
    Global.latelyService = {{"id", 3}, {"name", "s"}};
    EXPECT_EQ(_KK("guild2Color"), "3&&guild2Color");
    UtilTools::userid = "p";
    Global.latelyService = {{"id", 12}, {"name", "s"}};
    EXPECT_EQ(_KK("skipBattle"), "12&p&skipBattle");
    EXPECT_EQ(_KK("a", "b"), "12&p&a&b");
}

TEST_F(GlobalHelpersTest, ScreenAnchors) {
    visibleScreen() = {640, 1136};
    // Offsets are added to the anchor and y grows upwards: the top edge is 1136, so Dlt with -20
    // gives 1116, and Drc with 2 gives 568 + 2 = 570.
    EXPECT_EQ(Dce(0, 0), (Point{320, 568}));
    EXPECT_EQ(Dlt(10, -20), (Point{10, 1116}));
    EXPECT_EQ(Dbr(-5, 7), (Point{635, 7}));
    EXPECT_EQ(Drc(-1, 2), (Point{639, 570}));
}

TEST_F(GlobalHelpersTest, GroundProjectionOnATallScreen) {
    visibleScreen() = {640, 1136};
    Global.measureScreen(1136);
    EXPECT_NEAR(Global.ZEYE, 983.80, 0.01);
    EXPECT_NEAR(Global.EYE2GROUNDCENTER, 1136, 1e-9);

    const double centre = 568 / GlobalTable::COSGROUNDROTATION;
    Point mid = pGroundToScreenForPerps(320, centre);
    EXPECT_NEAR(mid.x, 320, 1e-9);
    EXPECT_NEAR(mid.y, 568, 1e-9);

    // 100 across and 100 further out on the ground shrink to 84.74 across and 81.85 up on the
    // screen.
    Point screen = pGroundToScreenForPerps(420, centre + 100);
    EXPECT_NEAR(screen.x, 404.74, 0.01);
    EXPECT_NEAR(screen.y, 649.85, 0.01);
    // Not an exact inverse: the point comes back a little further out.
    Point back = pScreenToGroundForPerps(screen.x, screen.y);
    EXPECT_NEAR(back.x, 420.08, 0.01);
    EXPECT_NEAR(back.y, 688.11, 0.01);

    // The centre row lies between its neighbour rows, like every other row, not on the centre column.
    const Point above = pScreenToGroundForPerps(100, 567), row = pScreenToGroundForPerps(100, 568),
                below = pScreenToGroundForPerps(100, 569);
    // In numbers 320 - 220 * 1136 / 983.80, about 65.97: an offset from the centre column is wider
    // on the ground than on the screen.
    EXPECT_NEAR(row.x, 320 - 220 * Global.EYE2GROUNDCENTER / Global.ZEYE, 1e-9);
    EXPECT_LT(row.x, 320);
    EXPECT_NEAR(row.x, (above.x + below.x) / 2, 1e-3);
    EXPECT_NEAR(row.y, centre, 1e-9);
    EXPECT_NEAR(pScreenToGroundForPerps(320, 568).x, 320, 1e-9);  // the screen centre itself
}

TEST_F(GlobalHelpersTest, SegmentIntersections) {
    auto hit = pGetSegmentIntersect({0, 0}, {10, 10}, {0, 10}, {10, 0});
    ASSERT_TRUE(hit);
    EXPECT_NEAR(hit->x, 5, 1e-9);
    EXPECT_NEAR(hit->y, 5, 1e-9);
    auto touch = pGetSegmentIntersect({0, 0}, {4, 0}, {4, 0}, {4, 5});  // meeting at an end point
    ASSERT_TRUE(touch);
    EXPECT_NEAR(touch->x, 4, 1e-9);
    EXPECT_FALSE(pGetSegmentIntersect({0, 0}, {1, 1}, {0, 1}, {1, 2}));   // parallel
    // The lines would meet at (2, 0), but the first segment ends at x = 1.
    EXPECT_FALSE(pGetSegmentIntersect({0, 0}, {1, 0}, {2, -1}, {2, 1}));  // crossing beyond the first
    // The point lies on the other segment, and still there is no hit.
    EXPECT_FALSE(pGetSegmentIntersect({1, 1}, {1, 1}, {0, 0}, {2, 2}));   // a segment without length
}

TEST_F(GlobalHelpersTest, GameResetRunsItsThreeStepsInOrderAndLeavesGlobal) {
    // Each hook notes its name, so one comparison checks both the order and that no step runs
    // twice.
    std::vector<std::string> steps;
    AppHooks.layerManagerReSet = [&] { steps.push_back("screens"); };
    AppHooks.talkMgrClean = [&] { steps.push_back("chat"); };
    AppHooks.guildInfoReSet = [&] { steps.push_back("legion"); };
    Global.latelyService = {{"id", 4}, {"name", "d"}};
    Global.isInLoginScreen = false;
    OnGameRest();
    EXPECT_EQ(steps, (std::vector<std::string>{"screens", "chat", "legion"}));
    // The chosen server and the login flag must outlast the reset.
    EXPECT_EQ(Global.selectedServerId(), 4);
    EXPECT_FALSE(Global.isInLoginScreen);
}

}  // namespace
