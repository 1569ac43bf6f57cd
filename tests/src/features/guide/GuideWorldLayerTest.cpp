// The staged world map: its background's geometry, refresh region and sprite pools; its march lines and
// planes by id; the build tour's dropped stops and the cinematics' timings.
#include <gtest/gtest.h>

#include <set>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "engine/platform/FileUtils.h"
#include "engine/platform/Random.h"
#include "engine/scene/SpriteFrame.h"
#include "proto/ExternalCommonProtocol.pb.h"
#include "src/core/app/Startup.h"
#include "src/features/guide/GuideWorldLayer.h"
#include "src/core/world/MapBackGroundData.h"
#include "src/core/model/Player.h"
#include "tests/src/ui/ViewsFixture.h"

namespace {

using korvane::GuideLinePainter;
using korvane::GuideWorldLayer;
using korvane::GuideWorldMapBackground;
using korvane::MapBackGroundData;
using korvane::MapTile;

// Fixture for tests that build a staged map. It puts the shipped pictures and map data in place,
// and lets a test swap the tile layers for flat ground and choose the player's base.
class GuideWorldLayerTest : public viewstest::ViewsTest {
protected:
    void SetUp() override {
        ViewsTest::SetUp();
        engine::FileUtils::instance().addSearchPath((testsupport::sourceDir() / "res/UI").string() + "/");
        korvane::buildTextureIndex();
        ASSERT_TRUE(MapBackGroundData::instance().load());
        // With a fixed seed the random picks come out the same on each run, so a failure can be
        // repeated.
        engine::Random::seed(7);
    }
    // Every tile flat ground of gid 1 with no ground image, except the one tile given.
    static void useFlatLayers(std::pair<int, int> at = {-1, -1}, int atTile = 1, int atGround = 0) {
        // The map is 600 by 600 tiles, so each layer holds 360000 entries. Tile 1 is the plain
        // ground used here; a 0 in the ground layer means no image.
        std::vector<int> t(360000, 1), g(360000, 0);
        if (at.first >= 0) {
            // The layers are stored from the far corner: (599, 599) is entry 0 and (0, 0) is the
            // last, 359999. x picks the run of 600 and y the place in it, so (10, 12) gives 589 *
            // 600 + 587 = 353987.
            const auto index = static_cast<std::size_t>((599 - at.first) * 600 + (599 - at.second));
            t[index] = atTile;
            g[index] = atGround;
        }
        // The map data is a single shared object, so this has to run before the map is made for
        // its first refresh to draw the flat layers.
        MapBackGroundData::instance().setLayers(std::move(t), std::move(g));
    }
    // Makes a map for a player whose base and guide step are given. The record must be in Player
    // before create() runs, because a map that is not fake takes its base from it; a fake one
    // stands at (50, 50) whatever base is passed.
    std::shared_ptr<GuideWorldLayer> makeMap(bool fake, MapTile base = {120, 140}, int step = 3) {
        auto info = std::make_shared<korvane::proto::CharInfoProto>();
        info->set_basex(base.x);
        info->set_basey(base.y);
        info->set_guidestep(step);
        korvane::Player::instance().charInfo = info;
        auto map = GuideWorldLayer::create(fake);
        view->addChild(map);
        return map;
    }
};

TEST_F(GuideWorldLayerTest, TileAndPointConvertBothWays) {
    // The four corners show an offset of one tile at either end of the range; the uneven pair
    // (123, 456) would show x and y being swapped.
    for (const MapTile t : {MapTile{0, 0}, MapTile{0, 599}, MapTile{599, 0}, MapTile{599, 599}, MapTile{300, 300},
                            MapTile{50, 50}, MapTile{123, 456}}) {
        const auto p = GuideWorldMapBackground::tileToScreen(t.x, t.y);
        EXPECT_EQ(GuideWorldMapBackground::screenToTile(p.x, p.y), t) << t.x << "," << t.y;
    }
}

TEST_F(GuideWorldLayerTest, MapIdsAtAPositionAndOffTheMap) {
    // The flat layers are overridden at one tile: base tile 0 there makes no sprite, while ground
    // image 120 does.
    useFlatLayers({10, 12}, 0, 120);  // no base tile there, but a ground image
    auto map = makeMap(false, {10, 12});
    auto& bg = *map->mapBackground;
    EXPECT_EQ(bg.tileAt(10, 12), nullptr);
    ASSERT_NE(bg.groundAt(10, 12), nullptr);
    // Ground images are ordered 2200 above base tiles. Even the lowest, at (599, 599), gets 3400 -
    // 1198 = 2202, more than the 1200 of the highest tile at (0, 0), so no tile can cover a ground
    // image.
    EXPECT_EQ(bg.groundAt(10, 12)->getLocalZOrder(), 1200 + 1200 - 10 - 12 + 1000);
    ASSERT_NE(bg.tileAt(11, 12), nullptr);
    // Draw order falls as x + y grows: tile (11, 12) gets 1200 - 23 = 1177, and the tiles with a
    // smaller sum are drawn over it.
    EXPECT_EQ(bg.tileAt(11, 12)->getLocalZOrder(), 1200 - 11 - 12);
    // Near the corner the view is clamped; positions beyond the edge in view show tile 19 and no ground.
    map->gotoTile(0, 0);
    const auto water = engine::SpriteFrameCache::instance().getSpriteFrameByName("maptile_19.png");
    int offMap = 0;
    for (const auto& t : GuideWorldMapBackground::refreshRegion(0, 0)) {
        // Around (0, 0) the region runs past the low edges only, so a negative x or y is enough to
        // pick out the positions off the map.
        if (t.x >= 0 && t.y >= 0) continue;
        if (auto* s = bg.tileAt(t.x, t.y)) {
            ++offMap;
            EXPECT_EQ(s->getSpriteFrame(), water);
        }
        EXPECT_EQ(bg.groundAt(t.x, t.y), nullptr);
    }
    // Without this count the loop would also pass if no sprite had been shown beyond the edge.
    EXPECT_GT(offMap, 0);
}

// The pool counts are asked for gid 1, the one tile picture the flat layers use. Moving between
// two places far apart replaces the whole view, so made, shown and free sprites can be compared
// after each move.
TEST_F(GuideWorldLayerTest, ARefreshVisits208PositionsAndReusesPooledSprites) {
    useFlatLayers();
    const auto region = GuideWorldMapBackground::refreshRegion(200, 210);
    EXPECT_EQ(region.size(), 208u);
    std::set<std::pair<int, int>> unique;
    for (const auto& t : region) unique.insert({t.x, t.y});
    // A set drops repeats, so equal sizes mean that no position is visited twice in one refresh.
    EXPECT_EQ(unique.size(), region.size());

    auto map = makeMap(false, {200, 210});
    auto& bg = *map->mapBackground;
    EXPECT_EQ(bg.visitedLastRefresh(), 208u);
    const auto shown = bg.shownTiles();
    ASSERT_GT(shown, 0u);
    // Far away the new region is shown before the old one is recycled; back again, and away once more, the
    // freed sprites are taken again.
    map->gotoTile(400, 420);
    const auto made = bg.spritesMade(1);
    // More sprites exist than are on view, because the new region took its sprites while the old
    // region still held its own.
    EXPECT_GT(made, shown);
    map->gotoTile(200, 210);
    // The second move finds enough sprites in the pool, so the number made stays where the first
    // move left it.
    EXPECT_EQ(bg.spritesMade(1), made);
    EXPECT_EQ(bg.shownTiles(), shown);
    map->gotoTile(400, 420);
    EXPECT_EQ(bg.spritesMade(1), made);
    // A sprite is either shown or waiting in the pool. If this sum fails, a sprite was lost or
    // recycled twice.
    EXPECT_EQ(bg.freeSprites(1), made - bg.shownTiles());
    map->gotoTile(200, 210);
    for (const auto& t : region)
        if (bg.tileAt(t.x, t.y)) {
            // A sprite still standing at a position of this region has to count as on screen, or
            // recycling and the screen test would disagree.
            EXPECT_TRUE(bg.isInScreen(t.x, t.y));
        }
}

// Valid tiles run from 0 to 599 on both axes. The cases take the first value outside at each end,
// and the corner (0, 599) as one that is still accepted.
TEST_F(GuideWorldLayerTest, ANodeOnATileOffTheMapIsNotAdded) {
    useFlatLayers();
    auto map = makeMap(false);
    auto& bg = *map->mapBackground;
    for (const auto& [x, y, added] :
         {std::tuple{-1, 5, false}, std::tuple{600, 5, false}, std::tuple{5, -1, false}, std::tuple{0, 599, true}}) {
        auto node = engine::Node::create();
        EXPECT_EQ(bg.addChildAtTile(node, x, y), added) << x << "," << y;
        // The return value and the parent have to agree: a refused node is left without a parent,
        // not attached somewhere out of view.
        EXPECT_EQ(node->getParent() != nullptr, added);
    }
    // The building helper keeps the same limit and answers with null, so a caller has to check the
    // result.
    EXPECT_EQ(map->createBuildingDirectlyAt(1, 600, 5), nullptr);
}

TEST_F(GuideWorldLayerTest, AFreshMapCentresOnItsOwnBase) {
    useFlatLayers();
    // Both maps are made with the player's base at (120, 140). Only the real one centres there;
    // the fake one keeps its fixed base at (50, 50).
    for (const auto& [fake, base] : {std::pair{false, MapTile{120, 140}}, std::pair{true, MapTile{50, 50}}}) {
        auto map = makeMap(fake, {120, 140});
        EXPECT_EQ(map->_playerBase, base);
        EXPECT_EQ(map->curTileX, base.x);
        EXPECT_EQ(map->curTileY, base.y);
        ASSERT_NE(map->_playerBaseImage, nullptr);
        const auto p = GuideWorldMapBackground::tileToScreen(base.x, base.y);
        // The base picture stands at its tile's point in the background's own coordinates, the
        // same conversion the tile sprites' tests rely on.
        EXPECT_NEAR(map->_playerBaseImage->getPosition().x, p.x, 0.01);
        EXPECT_NE(map->mapBackground->getChildByName("building1"), nullptr);  // the castle
        // The loop makes a second map under the same view, so the first is taken out before that.
        map->removeFromParent();
    }
}

TEST_F(GuideWorldLayerTest, PlanePicturesAndFlipsByHeading) {
    // A heading in degrees, the number of the picture expected for it, and whether that picture is
    // mirrored.
    struct Case {
        double heading;
        int image;
        bool mirrored;
    };
    auto& cache = engine::SpriteFrameCache::instance();
    // Headings fall into eight sectors of 45 degrees, and a border belongs to the sector after it:
    // 22.5 is already picture 2 and 337.5 is picture 1 again. Five pictures serve all eight, as 2,
    // 3 and 4 are mirrored on one side. A negative heading wraps round, so -90 is read as 270 and
    // gives picture 3.
    for (const Case c : {Case{0, 1, false}, Case{359, 1, false}, Case{22.5, 2, true}, Case{67.5, 3, true},
                         Case{112.5, 4, true}, Case{157.5, 5, false}, Case{202.5, 4, false}, Case{247.5, 3, false},
                         Case{-90, 3, false}, Case{292.5, 2, false}, Case{337.5, 1, false}}) {
        auto plane = korvane::createPlane(c.heading);
        EXPECT_EQ(plane->getSpriteFrame(), cache.getSpriteFrameByName(fmt::format("new_plane_group_{}.png", c.image)))
            << c.heading;
        EXPECT_EQ(plane->isFlippedX(), c.mirrored) << c.heading;
        auto shadow = std::dynamic_pointer_cast<engine::Sprite>(plane->getChildByName("shadow"));
        ASSERT_NE(shadow, nullptr);
        // The shadow is a sprite of its own, so it has to be mirrored along with the plane or it
        // would point the other way. Order -1 puts it behind its parent.
        EXPECT_EQ(shadow->isFlippedX(), c.mirrored);
        EXPECT_EQ(shadow->getLocalZOrder(), -1);
        EXPECT_FLOAT_EQ(plane->getScale(), 1.1f);
    }
}

// A line has two stages: initLine only records its ends and colour under an id, and showLine makes
// the dots that run along it. Frames that pass between the two create nothing.
TEST_F(GuideWorldLayerTest, LinesByIdAndTheirDots) {
    useFlatLayers();
    auto map = makeMap(false, {120, 140});
    auto& lines = *map->guideLineRoot;
    lines.initLine(5, {120, 140}, {126, 140}, GuideLinePainter::kRed);
    lines.initLine(5, {1, 1}, {9, 9}, GuideLinePainter::kGreen);  // an id in use changes nothing
    // This reference points into the painter's own record, so it must not be used once
    // removeLineById has run.
    auto& l = lines.getLineById(5);
    EXPECT_EQ(l.tile1, (MapTile{120, 140}));
    EXPECT_EQ(l.color, GuideLinePainter::kRed);
    EXPECT_TRUE(l.dots.empty());  // registered only
    step(1.f / 60);
    EXPECT_TRUE(l.dots.empty());
    ASSERT_NE(lines.showLine(5), nullptr);
    ASSERT_FALSE(l.dots.empty());
    const auto first = l.dots.front()->getPosition();
    step(1.f / 60);
    // nor is the line's direction, and a dot moves two units along it in a frame of a sixtieth of
    // a second.
    EXPECT_NEAR(l.dots.front()->getPosition().x - first.x, 2 * l.nor.x, 1e-3);  // flows toward the end
    EXPECT_EQ(lines.showLine(6), nullptr);
    // The two lookups fail differently: showLine gives null for an unknown id, while getLineById
    // throws. Code that is not sure of an id should ask hasLine first.
    EXPECT_THROW(lines.getLineById(6), std::out_of_range);
    for (const auto& [colour, frame] :
         {std::pair{0, "batchSpriteArrowDotG.png"}, std::pair{4, "batchSpriteArrowDotG.png"},
          std::pair{2, "batchSpriteArrowDotR.png"}, std::pair{3, "batchSpriteArrowDotY.png"}})
        EXPECT_STREQ(GuideLinePainter::dotFrame(colour), frame);
    // Hiding a line keeps its dots and its record; only removeLineById frees the id.
    lines.setLineVisible(5, false);
    for (auto& d : l.dots) EXPECT_FALSE(d->isVisible());
    lines.removeLineById(5);
    EXPECT_FALSE(lines.hasLine(5));
}

TEST_F(GuideWorldLayerTest, PlanesByIdReplaceAndOperationsWithoutALineDoNothing) {
    useFlatLayers();
    auto map = makeMap(false, {120, 140});
    // A plane takes its place from the line of the same id, so without that line the call makes
    // nothing.
    map->showPlane(7, 0);  // no line 7
    EXPECT_EQ(map->planesNode->planeCount(), 0u);
    map->guideLineRoot->initLine(7, {120, 140}, {130, 140});
    map->showPlane(7, 0);
    auto old = map->planesNode->getPlane(7);
    // The same id again, halfway along the line: the new plane takes the old one's entry, so the
    // count stays at 1. The test's own pointer keeps the old plane alive to look at its parent.
    map->showPlane(7, 0.5);
    EXPECT_EQ(map->planesNode->planeCount(), 1u);
    EXPECT_EQ(old->getParent(), nullptr);  // replaced, not left on the map
    bool arrived = false;
    map->runPlaneMove(7, 1, 1, false, [&] { arrived = true; });
    // The move lasts one second, so 0.9 s is just short of the end and 1.1 s is past it; the
    // callback may come only at the end.
    advance(0.9f);
    EXPECT_FALSE(arrived);
    advance(0.2f);
    EXPECT_TRUE(arrived);
    // Fraction 1 is the far end of the line, so a finished plane stands there to within half a
    // unit.
    const auto end = map->pointOnLine(7, 1);
    EXPECT_NEAR(map->planesNode->getPlane(7)->getPosition().x, end.x, 0.5);
}

TEST_F(GuideWorldLayerTest, TourStopsNearTheEdgeAreDroppedAndTheTimingsFollow) {
    useFlatLayers();
    // saved is the time the tour loses through stops that are left out, at 1.8 s a stop.
    struct Case {
        MapTile base;
        float saved;
    };
    // (1, 300): x - 6 and x itself lie below 3, so only the three stops at x + 6 are left.
    for (const Case c : {Case{{300, 300}, 0}, Case{{1, 300}, 5 * 1.8f}, Case{{5, 595}, 5 * 1.8f}}) {
        auto map = makeMap(false, c.base);
        bool done = false;
        // The tour has eight stops around the base, six tiles out. For (5, 595), x - 6 = -1 and y
        // + 6 = 601 both leave the map. That drops a column and a row of three stops sharing one
        // corner, five in all, so 9 s are saved.
        const auto tour = map->createBuildAction(c.base.x, c.base.y, [&] { done = true; });
        EXPECT_NEAR(tour.saved, c.saved, 1e-4) << c.base.x << "," << c.base.y;
        // The full tour takes 8 * 1.8 = 14.4 s; with five stops dropped 5.4 s are left.
        const float runs = 14.4f - tour.saved;
        float elapsed = 0;
        // The limit of 20 s ends the loop if the callback never comes, so a broken tour fails the
        // check below instead of hanging.
        while (!done && elapsed < 20) {
            step(1.f / 60);
            elapsed += 1.f / 60;
        }
        // A frame at most for each of the tour's glides and pauses to begin.
        EXPECT_NEAR(elapsed, runs, 0.3f) << c.base.x << "," << c.base.y;
        // The result and the map share one list of tiles, not two copies, so what one holder
        // changes the other sees.
        EXPECT_EQ(tour.tiles.get(), map->_buildPosList.get());
        // Each stop kept adds nine tiles: 8 stops give 72, and 3 give 27. The cast cuts off the
        // fraction, so 0.5 is added to keep 26.9999 from turning into 26.
        EXPECT_EQ(tour.tiles->size(), static_cast<std::size_t>((8 - tour.saved / 1.8f) * 9 + 0.5f));
        map->removeFromParent();
    }
    auto edge = makeMap(false, {1, 300});
    // The time this cinematic returns contains the tour's, so the five dropped stops shorten it as
    // well: 19.1 - 9 = 10.1 s.
    EXPECT_NEAR(edge->guideAnimation101(), 19.1f - 5 * 1.8f, 1e-4);
    EXPECT_NEAR(edge->guideAnimation104(), 14.4f, 1e-4);  // around the world centre
}

TEST_F(GuideWorldLayerTest, RandomFlatTilesNearATile) {
    useFlatLayers({10, 10}, 10, 0);  // water at (10, 10)
    auto map = makeMap(false);
    // Asking for the whole square gives every flat tile in order.
    const auto all = map->getRandomNodeNearby(10, 10, 1, 9);
    // A radius of 1 covers 3 * 3 = 9 tiles. The water in the middle is not flat, so 8 remain
    // although 9 were asked for: the count is an upper limit.
    ASSERT_EQ(all.size(), 8u);
    EXPECT_EQ(all.front(), (MapTile{9, 9}));
    EXPECT_EQ(all.back(), (MapTile{11, 11}));
    // A radius of 2 covers 25 tiles, 24 of them flat, so nine have to be drawn at random, with
    // none repeated and never the water tile.
    const auto some = map->getRandomNodeNearby(10, 10, 2, 9);
    EXPECT_EQ(some.size(), 9u);
    std::set<std::pair<int, int>> unique;
    for (const auto& t : some) {
        unique.insert({t.x, t.y});
        EXPECT_FALSE(t.x == 10 && t.y == 10);
    }
    EXPECT_EQ(unique.size(), 9u);
}

TEST_F(GuideWorldLayerTest, LineFractions) {
    // Only the two end points are filled in; the fractions need neither a map nor a registered
    // line. On this length of 4000 they mark the points 1200, 3000 and 3700 from the start.
    GuideLinePainter::Line l;
    l.p1 = {0, 0};
    l.p2 = {0, 4000};
    const auto f = GuideWorldLayer::getPercent(l);
    EXPECT_DOUBLE_EQ(f.per1, 0.3);
    EXPECT_DOUBLE_EQ(f.per2, 0.75);
    EXPECT_DOUBLE_EQ(f.per3, 0.925);
}

TEST_F(GuideWorldLayerTest, TheComicsCinematicsNeedTheirEnemyList) {
    useFlatLayers();
    auto map = makeMap(true);
    // The second part works on the list of enemies that the first part leaves in lineids. Called
    // alone it has no list, so even 12 s later there is no line.
    map->guideAnimation99_2();  // without 99_1: nothing
    advance(12);
    EXPECT_EQ(map->guideLineRoot->lineCount(), 0u);
    // A cinematic returns how many seconds it lasts, and the caller has to let that time pass
    // before starting the next.
    EXPECT_FLOAT_EQ(map->guideAnimation99_1(), 3);
    advance(3);
    ASSERT_TRUE(map->lineids.has_value());
    ASSERT_FALSE(map->lineids->empty());
    EXPECT_EQ(map->lineids->front().first, 1100);
    const auto enemies = map->lineids->size();
    map->guideAnimation99_2();
    // Enemies set out in groups of ten, a tenth of a second apart. Adding 9 before the integer
    // division rounds up: 25 enemies make (25 + 9) / 10 = 3 groups, or 0.3 s. The last 0.05 s is
    // slack for whole frames.
    advance(0.5f + 0.1f * static_cast<float>((enemies + 9) / 10) + 0.05f);
    EXPECT_EQ(map->guideLineRoot->lineCount(), enemies);
    EXPECT_EQ(map->planesNode->planeCount(), enemies);
    advance(10.5f);
    EXPECT_EQ(map->guideLineRoot->lineCount(), 0u);  // every plane has landed
    // The base picture has to show this frame at the end of the attack.
    auto base = std::dynamic_pointer_cast<engine::Sprite>(map->_playerBaseImage);
    EXPECT_EQ(base->getSpriteFrame(), engine::SpriteFrameCache::instance().getSpriteFrameByName("WorldPlayer01.png"));
}

TEST_F(GuideWorldLayerTest, TutorialCinematicsKeepTheirLinesAndPlanes) {
    useFlatLayers();
    auto map = makeMap(false, {120, 140});
    EXPECT_FLOAT_EQ(map->guideAnimation100(), 1.9f);
    advance(3);
    EXPECT_EQ(map->planesNode->planeCount(), 1u);
    EXPECT_NE(map->planesNode->getPlane(100), nullptr);
    EXPECT_TRUE(map->guideLineRoot->hasLine(100));
    EXPECT_FLOAT_EQ(map->guideAnimation103(), 1.2f);
    advance(1.1f);
    EXPECT_FALSE(map->guideLineRoot->hasLine(100));
    // 103 again, without plane 100: the view stays and a new line 100 would stay shown.
    map->guideLineRoot->initLine(100, {300, 300}, {120, 140});
    map->gotoTile(200, 200);
    map->guideAnimation103();
    advance(1.5f);
    EXPECT_TRUE(map->guideLineRoot->hasLine(100));
    EXPECT_TRUE(map->guideLineRoot->getLineById(100).visible);
    EXPECT_FLOAT_EQ(map->guideAnimation106(), 3);
    advance(3);
    EXPECT_TRUE(map->guideLineRoot->hasLine(1061));
    EXPECT_NE(map->planesNode->getPlane(1061), nullptr);
    EXPECT_FLOAT_EQ(map->guideAnimation107(), 3);
    advance(3);
    EXPECT_FALSE(map->guideLineRoot->hasLine(1061));
    EXPECT_TRUE(map->guideLineRoot->hasLine(1062));
    EXPECT_EQ(map->planesNode->getPlane(1062), nullptr);
    // A name without a cinematic gives an empty result, which a caller can tell from a cinematic
    // of zero seconds.
    EXPECT_EQ(map->runCinematic("109"), std::nullopt);
}

TEST_F(GuideWorldLayerTest, TheRedFrameComesAndGoes) {
    useFlatLayers();
    auto map = makeMap(true);
    map->redFrameAction();
    ASSERT_NE(map->redAlertFrame, nullptr);
    // Out to nothing in half a second, back to full in the next half.
    advance(0.5f);
    // The fade moves in whole frames, so the opacity may be a step or so away from the exact value
    // at these moments.
    EXPECT_NEAR(map->redAlertFrame->getOpacity(), 0, 2);
    advance(0.5f);
    EXPECT_NEAR(map->redAlertFrame->getOpacity(), 255, 2);
    map->removeRedFrameAction();
    EXPECT_EQ(map->getChildByName("redAlertFrame"), nullptr);
}

}  // namespace
