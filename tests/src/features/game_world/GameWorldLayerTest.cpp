// The game-world container: the legion view made per visit, the cross-war view kept with one close-room
// request per visible leave (the room and its marches forgotten first), the tutorial's map over the views, and
// the popup queue resumed on the base only.
#include <gtest/gtest.h>

#include "proto/MessageIds.h"
#include "src/core/app/AppHooks.h"
#include "src/features/game_world/GameWorldLayer.h"
#include "src/features/guide/GuideView.h"
#include "src/features/guide/GuideWorldLayer.h"
#include "src/features/home/HomeLayer.h"
#include "src/features/cross_war/CrossWarLayer.h"
#include "src/features/cross_war/CrossWarPlaneController.h"
#include "src/features/cross_war/CrossWarTroopLinePainter.h"
#include "src/features/world_map/WorldLayerView.h"
#include "src/net/ProtoBuilder.h"
#include "tests/src/features/game_world/GameWorldFixture.h"

namespace {

using korvane::LayerManager;
using korvane::SceneType;

class GameWorldLayerTest : public gameworldtest::GameWorldTest {
protected:
    // The transport is replaced before the world is entered, so requests sent on entry land in the
    // list too. They are then cleared, and each test starts in the base scene with an empty list.
    void SetUp() override {
        GameWorldTest::SetUp();
        // Only the message id is kept and the payload is dropped, so the tests can check which
        // requests go out and in what order, not what they carry.
        korvane::ProtoBuilder::setTransport([this](int id, std::optional<std::string_view>) { sent.push_back(id); });
        enter(record(13));
        sent.clear();
    }
    // Ids sent since the last clear, oldest first. Comparing the whole list also proves that
    // nothing else was sent.
    std::vector<int> sent;
};

TEST_F(GameWorldLayerTest, LegionViewIsMadeOncePerVisitAndGoesWhenLeft) {
    LayerManager::changeScene(SceneType::kLegion);
    // This pointer keeps the first view alive after the world lets go of it. Its parent can still
    // be read then, and the second visit's view cannot reuse its address, which would spoil the
    // last comparison.
    auto first = world->legionLayer;
    ASSERT_NE(first, nullptr);
    // Built from the registry's class, outside its stack.
    EXPECT_NE(std::dynamic_pointer_cast<korvane::ViewBase>(first), nullptr);
    EXPECT_EQ(first->getName(), "legoinLayer");
    EXPECT_EQ(korvane::LayerManager::live("LegoinLayer"), nullptr);
    // Showing the legion view while it is already up must keep the same object. Only leaving the
    // scene drops it.
    world->showLegionLayer();
    EXPECT_EQ(world->legionLayer, first);
    LayerManager::changeScene(SceneType::kBase);
    EXPECT_EQ(world->legionLayer, nullptr);
    EXPECT_EQ(first->getParent(), nullptr);
    LayerManager::changeScene(SceneType::kLegion);
    EXPECT_NE(world->legionLayer, first);
}

TEST_F(GameWorldLayerTest, CrossWarViewIsKeptAndEachVisibleLeaveClosesTheRoomOnce) {
    LayerManager::changeScene(SceneType::kCrossWar);
    auto view = world->crossWarLayer;
    ASSERT_NE(view, nullptr);
    LayerManager::changeScene(SceneType::kBase);
    EXPECT_EQ(sent, std::vector<int>{svr::C2S_CROSS_CLOSE_ROOM});
    EXPECT_FALSE(view->isVisible());
    world->hideCrossWarLayer();  // already hidden: no second request
    EXPECT_EQ(sent.size(), 1u);
    LayerManager::changeScene(SceneType::kCrossWar);
    EXPECT_EQ(world->crossWarLayer, view);
    EXPECT_TRUE(view->isVisible());
    // With true the view is dropped as well as hidden. It was visible, so this leave sends the
    // second request, and the local pointer keeps the view readable for the parent check.
    world->hideCrossWarLayer(true);
    EXPECT_EQ(sent.size(), 2u);
    EXPECT_EQ(world->crossWarLayer, nullptr);
    EXPECT_EQ(view->getParent(), nullptr);
}

TEST_F(GameWorldLayerTest, TheDisplaysLeaveButtonEndsAMoveChoiceAndTheRoomGoesBeforeItIsClosed) {
    auto map = std::dynamic_pointer_cast<korvane::CrossWarLayer>(LayerManager::changeScene(SceneType::kCrossWar));
    ASSERT_NE(map, nullptr);
    korvane::proto::CrossRoomBriefProto room;
    room.set_roomid(5);
    room.set_endtime(9'000'000'000'000);
    map->init(&room);
    korvane::proto::CrossRoomMovingTroopsProto marches;
    marches.set_roomid(5);
    // The march belongs to room 5, the room just opened, and gives the painter exactly one line.
    // The later check for no lines therefore starts from a filled map.
    auto* troop = marches.add_movingtroops();
    troop->set_uniqid(77);
    troop->set_status(1);
    troop->set_startx(0);
    troop->set_targetx(56);
    map->onTroopsChanged(marches);
    ASSERT_EQ(map->linePainter()->lines().size(), 1u);
    // 77 is the id of the march added above.
    map->enterMoveTroopStatus(5, 0, 77);
    ASSERT_TRUE(map->inMoveMode());
    // Drops whatever opening the scene and the room sent, so the final comparison sees only what
    // the tap causes.
    sent.clear();

    auto hud = std::dynamic_pointer_cast<korvane::HomeLayer>(world->homeLayer);
    ASSERT_NE(hud, nullptr);
    auto leave = std::dynamic_pointer_cast<engine::ui::Widget>(hud->findChildByName("btnLeaveLegoin"));
    ASSERT_NE(leave, nullptr);
    LayerManager::removeLoadingEx("ack");  // the room's requests get no answer here
    // The tap goes through the display's own button rather than a direct call to hide the view, so
    // the button's handler is tested too.
    tap(*leave);
    EXPECT_FALSE(map->inMoveMode());
    EXPECT_FALSE(map->isVisible());
    // The view object outlives the leave, so its room, lines and planes have to be emptied
    // explicitly. Otherwise the next visit would open on the old room.
    EXPECT_EQ(map->roomId(), std::nullopt);
    EXPECT_TRUE(map->linePainter()->lines().empty());
    EXPECT_TRUE(map->planes()->planes().empty());
    EXPECT_EQ(sent, std::vector<int>{svr::C2S_CROSS_CLOSE_ROOM});
}

TEST_F(GameWorldLayerTest, TutorialMapHidesTheDisplayAndItsRemovalAlwaysShowsItAgain) {
    auto map = world->showGuideWorldLayer();
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->getParent(), world.get());
    EXPECT_EQ(map->getLocalZOrder(), 0);
    EXPECT_FALSE(world->homeLayer->isVisible());
    EXPECT_FALSE(world->distanceTip->isVisible());
    // The staged map with its lines and planes carries over to the next showing.
    auto staged = std::dynamic_pointer_cast<korvane::GuideWorldLayer>(map);
    ASSERT_NE(staged, nullptr);
    // The line and the plane share the key 102. Both are looked up again after the second showing
    // to prove that the map was not rebuilt.
    staged->guideLineRoot->initLine(102, {10, 10}, {10, 18});
    staged->showPlane(102, 0);
    // Hidden by hand, not removed: the next show call must return this same map and make it
    // visible.
    map->setVisible(false);
    EXPECT_EQ(world->showGuideWorldLayer(), map);
    EXPECT_TRUE(map->isVisible());
    EXPECT_TRUE(staged->guideLineRoot->hasLine(102));
    EXPECT_NE(staged->planesNode->getPlane(102), nullptr);
    world->removeGuideWorldLayer();
    EXPECT_EQ(world->guideWorldLayer, nullptr);
    EXPECT_EQ(map->getParent(), nullptr);
    EXPECT_TRUE(world->homeLayer->isVisible());
    EXPECT_TRUE(world->distanceTip->isVisible());
    // The display is hidden here without any tutorial map, so the removal has to show it even when
    // there is nothing to remove.
    world->homeLayer->setVisible(false);
    world->removeGuideWorldLayer();  // without a tutorial map
    EXPECT_TRUE(world->homeLayer->isVisible());
}

TEST_F(GameWorldLayerTest, ShownAgainResumesThePopupQueueOnlyOverTheBase) {
    // The base comes last because the fixture already starts there; in this order every step is a
    // real change of scene.
    for (auto type :
         {SceneType::kWorld, SceneType::kOutSide, SceneType::kLegion, SceneType::kCrossWar, SceneType::kBase}) {
        LayerManager::changeScene(type);
        // Pausing first means that a running queue can only come from the call below, not from the
        // scene change or the previous round.
        LayerManager::popChain().pause();
        world->onShowAgain();
        // Checks both directions: the queue must run for the base and must stay stopped for the
        // other four scenes.
        EXPECT_EQ(LayerManager::popChain().status() == korvane::PopChain::ALIVE, type == SceneType::kBase);
    }
}

}  // namespace

// The world view takes touches only while the world scene shows; leaving it stops its glide too, and the
// display's, the tutorial's and the army's "go to a tile" all reach it.
namespace {
TEST_F(GameWorldLayerTest, TheWorldViewTracksTouchesOnlyWhileShownAndTakesEveryGoTo) {
    auto view = world->worldLayer;
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(korvane::currentWorldLayer(), view);
    // The view exists from entry on, but the base is showing, so it must not take touches yet.
    EXPECT_FALSE(view->tracksTouch());
    LayerManager::changeScene(SceneType::kWorld);
    EXPECT_TRUE(view->tracksTouch());
    EXPECT_TRUE(view->isVisible());
    LayerManager::changeScene(SceneType::kBase);
    EXPECT_FALSE(view->tracksTouch());
    EXPECT_FALSE(view->isVisible());
    EXPECT_FALSE(view->gliding());
    // Called through the interface type, the way code that knows only the interface reaches the
    // world view.
    static_cast<korvane::GameWorldViews&>(*world).gotoTile(40, 41);
    EXPECT_EQ(view->curTileX, 40);
    // A different tile from the call before: had this one not arrived, the row would still be 41
    // and the next check would fail.
    korvane::WorldGuideMap::instance().gotoTile(42, 43);
    EXPECT_EQ(view->curTileY, 43);
    EXPECT_TRUE(korvane::WorldGuideMap::instance().cellDetail(42, 43).isNull());
    std::optional<std::pair<double, double>> p = korvane::AppHooks.tileToScreen(1, 1);
    EXPECT_TRUE(p.has_value());
}
}  // namespace
