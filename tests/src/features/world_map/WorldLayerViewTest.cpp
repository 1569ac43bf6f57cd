// The world map view through the real screen registry: area requests and answers, nodes drawn a few a
// frame, pools, touch (drag, tap, glide, edge notices), the tap dispatch with the base move, castles, and the
// cards it opens.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/Log.h"
#include "engine/scene/Director.h"
#include "engine/scene/Label.h"
#include "engine/ui/Widgets.h"
#include "proto/MessageIds.h"
#include "src/core/app/Global.h"
#include "src/core/app/TextIds.h"
#include "src/core/app/TextTable.h"
#include "src/ui/LayerManager.h"
#include "src/ui/dialogs/MessageBox.h"
#include "src/features/world_map/WorldCards.h"
#include "src/features/world_map/WorldLayerView.h"
#include "src/features/world_map/WorldRules.h"
#include "src/core/model/Enums.h"
#include "src/core/model/Player.h"
#include "src/core/data/GConfig.h"
#include "src/net/ProtoBuilder.h"
#include "tests/src/ui/ViewsFixture.h"

namespace {

using korvane::LayerManager;
using korvane::Player;
using korvane::TT;
using korvane::WorldLayerView;
using korvane::WorldMapBackground;
namespace proto = korvane::proto;
namespace Node = korvane::mdl::MapNodeType;

// The base tile put into the player's record by SetUp. Entering the map centres on it, so tests
// place their nodes by offset from it; offsets of up to nine tiles stay inside the area the view
// keeps.
constexpr int kBaseX = 312, kBaseY = 325;

// Runs a live world view in a test scene with the network replaced by a recorder. Tests drive it
// by calling its handlers directly or by dispatching message ids, as the server's pushes would
// arrive, and then read the view's cells, queues and pools, or the requests in `sent`.
class WorldLayerViewTest : public viewstest::ViewsTest {
protected:
    // The player's record and the recording transport must be in place before the view enters the
    // scene: entering reads the base tile and sends requests at once, and the first test counts
    // those.
    void SetUp() override {
        ViewsTest::SetUp();
        useSampleTables();
        auto c = std::make_shared<korvane::CharInfoProto>();
        c->set_cid(500001);
        c->set_basex(kBaseX);
        c->set_basey(kBaseY);
        c->set_gold1(500);
        c->set_diamondres(1000);
        Player::instance().charInfo = c;
        // Each request is stored with the state of the "ack" mask at the moment of sending, since
        // the mask may be gone by the time a test looks.
        korvane::ProtoBuilder::setTransport([this](int id, std::optional<std::string_view> body) {
            sent.push_back({id, body ? std::string(*body) : std::string(), ackMask()});
        });
        world = WorldLayerView::create();
        // The global shares ownership of the view, so TearDown has to reset it or the view would
        // outlive its test.
        korvane::currentWorldLayer() = world;
        view->addChild(world);
    }
    // The transport goes first because its lambda captures this fixture; a request sent during the
    // rest of the teardown must not reach it.
    void TearDown() override {
        korvane::ProtoBuilder::setTransport(nullptr);
        korvane::currentWorldLayer().reset();
        ViewsTest::TearDown();
        korvane::GConfig::reset();
    }
    // Finds the mask by its node name in the scene. It cannot tell which request raised it, so a
    // mask left by an earlier request also marks later ones as masked until a test removes it.
    static bool ackMask() { return scene().getChildByName("LoadingLayerack") != nullptr; }

    struct Sent {
        int id;
        std::string body;
        bool masked;
    };
    std::vector<Sent> sent;
    std::shared_ptr<WorldLayerView> world;

    // Returns copies in sending order, so a result stays valid when `sent` grows or is cleared
    // afterwards.
    std::vector<Sent> sentOf(int id) const {
        std::vector<Sent> out;
        for (const auto& s : sent)
            if (s.id == id) out.push_back(s);
        return out;
    }
    static std::vector<std::int64_t> ints(const std::string& body) {
        proto::IntValuesProto v;
        v.ParseFromString(body);
        return {v.values().begin(), v.values().end()};
    }
    // Builds a node as an area answer carries it. The player fields are filled for a base and
    // ignored for other types. A `playerId` of 0 derives one from the tile, for example 20000 +
    // 312 * 7 + 325 = 22509 at the base; tests that depend on the id pass their own.
    static engine::Value node(int x, int y, int type, int prop = 1, int level = 1, int playerId = 0) {
        auto n = std::make_shared<proto::MapNodeProto>();
        n->set_x(x);
        n->set_y(y);
        n->set_type(type);
        n->set_prop(prop);
        if (type == Node::PlayerBase) {
            n->set_playerid(playerId ? playerId : 20000 + x * 7 + y);
            n->set_playername("P" + std::to_string(x));
            n->set_playerlevel(level);
        }
        return engine::Value(engine::MessagePtr(n));
    }
    // A troop line with a fixed route from (5, 5) to (8, 9). The tests that use it count queued
    // lines, so the route does not matter to them.
    static engine::Value line(std::int64_t id, int status, int playerId = 1, int guildId = 0) {
        auto l = std::make_shared<proto::TroopLineProto>();
        l->set_uniqid(id);
        l->set_startx(5);
        l->set_starty(5);
        l->set_targetx(8);
        l->set_targety(9);
        l->set_status(status);
        l->set_playerid(playerId);
        l->set_guildid(guildId);
        return engine::Value(engine::MessagePtr(l));
    }
    // Hands an area answer straight to the view, without a request before it. Nodes and lines are
    // only queued here; a test must step frames before it can expect cells or drawn nodes.
    void answer(engine::ValueList nodes, engine::ValueList lines = {}) { world->onMapAreaInfo(nodes, lines); }
    // A touch from `from` moving by `by` in `steps` moves, then lifted `hold` seconds after it began.
    void drag(engine::Vec2 from, engine::Vec2 by, int steps = 4, int id = 0) {
        engine::Touch t(id, from);
        world->onTouchBegan(t);
        for (int i = 1; i <= steps; ++i) {
            // Every position is measured from the start, not added to the last one, so rounding
            // does not build up and the touch ends exactly at `from + by`. No frame passes between
            // the moves.
            t.moveTo(from + by * (static_cast<float>(i) / steps));
            world->onTouchMoved(t);
        }
        world->onTouchEnded(t);
    }
    // Compares by displayed text, because the notice list keeps strings and not text ids.
    int notices(int text) const {
        const auto& all = LayerManager::notices();
        return static_cast<int>(std::count(all.begin(), all.end(), TT(text).text()));
    }
    // Half a tile's width and height make one tile's step along a map axis on the slanted grid.
    // The map follows the finger, so a drag by (-kHalfTileW, -kHalfTileH) raises the centre's x by
    // one.
    static constexpr float kHalfTileW = static_cast<float>(korvane::WorldMapGeometry::kTileWidth / 2);
    static constexpr float kHalfTileH = static_cast<float>(korvane::WorldMapGeometry::kTileHeight / 2);
};

// SetUp has already entered the map, so the first area request is there before the body does
// anything. It carries the centre tile as x, y.
TEST_F(WorldLayerViewTest, EnteringGoesToTheBaseAndRequestsOnlyWhenTheCentreMoves) {
    EXPECT_EQ(world->curTileX, kBaseX);
    EXPECT_EQ(world->curTileY, kBaseY);
    auto areas = sentOf(svr::C2S_MAP_GET_AREA_INFO);
    ASSERT_EQ(areas.size(), 1u);
    EXPECT_EQ(ints(areas[0].body), (std::vector<std::int64_t>{kBaseX, kBaseY}));
    EXPECT_FALSE(areas[0].masked);
    EXPECT_EQ(sentOf(svr::C2S_GET_EMPIRE_OCCUPIED_INFO).size(), 1u);

    world->gotoTile(kBaseX, kBaseY);  // the request centre: nothing
    EXPECT_EQ(sentOf(svr::C2S_MAP_GET_AREA_INFO).size(), 1u);
    // A jump asks again even for a shift of one tile, whereas a drag of one tile does not; the
    // drag test below holds that other half of the rule.
    world->gotoTile(kBaseX + 1, kBaseY);
    EXPECT_EQ(sentOf(svr::C2S_MAP_GET_AREA_INFO).size(), 2u);
    // Leaving and entering again with the centre where it was asks for nothing new.
    world->removeFromParent(false);
    view->addChild(world);
    EXPECT_EQ(sentOf(svr::C2S_MAP_GET_AREA_INFO).size(), 2u);
}

TEST_F(WorldLayerViewTest, AnswersDropFarNodesAndDrawTenNodesAndTwoLinesAFrame) {
    // The limit is nine tiles on each axis separately: (+9, +9) is kept although it is 18 steps
    // away, while (+10, 0) is dropped. Free space is dropped here because no cell is known on that
    // tile that it could empty.
    answer({node(kBaseX + 10, kBaseY, Node::IronMine), node(kBaseX + 9, kBaseY + 9, Node::IronMine),
            node(kBaseX + 1, kBaseY, Node::FREE_SPACE, 0)});
    EXPECT_EQ(world->queuedNodes(), 1u);  // the far mine and the bare free space are dropped
    step(0.016f);
    ASSERT_NE(world->cell(kBaseX + 9, kBaseY + 9), nullptr);

    engine::ValueList many;
    // 25 different tiles, nine to a row, from (-4, -4) off the base, all well inside the kept
    // area. At ten a frame the queue goes 25, 15, 5, 0.
    for (int i = 0; i < 25; ++i) many.push_back(node(kBaseX - 4 + i % 9, kBaseY - 4 + i / 9, Node::CopperMine, 5));
    answer(many, {line(1, korvane::mdl::TroopStatus::OnWay2Target), line(2, korvane::mdl::TroopStatus::OnWayBackBase),
                  line(3, korvane::mdl::TroopStatus::OnWay2Target)});
    for (std::size_t left : {15u, 5u, 0u}) {
        step(0.016f);
        EXPECT_EQ(world->queuedNodes(), left);
    }
    EXPECT_EQ(world->queuedLines(), 0u);
    // The three lines above were drawn along with the nodes, so their pace did not show. With no
    // nodes queued, one frame takes two of these three and the next frame takes the last.
    answer({}, {line(4, 1), line(5, 1), line(6, 1)});
    step(0.016f);
    EXPECT_EQ(world->queuedLines(), 1u);
    step(0.016f);
    EXPECT_EQ(world->queuedLines(), 0u);
}

// Extreme tiles from the server: no arithmetic on them overflows (the ci build's UBSan stops on one), an
// off-map node is dropped with a log line, and a moved base lands on the map's edge.
TEST_F(WorldLayerViewTest, OffMapTilesAreDroppedOrHeldOnTheMap) {
    engine::LogCapture log;
    constexpr int kMax = std::numeric_limits<int>::max(), kMin = std::numeric_limits<int>::min();
    // The third node looks harmless but is chosen with care: a key formed as x * 1000 + y would
    // give 300300 both for (0, 300300) and for the super castle at (300, 300).
    answer({node(kMin, kMin, Node::IronMine), node(kMax, 3, Node::CopperMine), node(0, 300300, Node::IronMine)});
    EXPECT_EQ(world->queuedNodes(), 0u);
    EXPECT_TRUE(log.contains("is off the map; dropped"));
    step(0.016f);

    // The arguments are the new x and y, then the old ones. Each new coordinate is held on its
    // own: the largest int becomes the last tile, the smallest becomes 0.
    korvane::globalDispatcher().dispatch(svr::S2C_PLAYER_BASE_MOVED, kMax, kMin, kBaseX, kBaseY);
    step(0.016f);
    EXPECT_EQ(world->curTileX, korvane::world_map::kWorldTiles - 1);
    EXPECT_EQ(world->curTileY, 0);
    EXPECT_TRUE(log.contains("tile x 2147483647 from the server is out of range"));
    // No tile off the map shares a key with one on it (the super castle's square is 300, 300).
    EXPECT_EQ(korvane::world_map::cellKey(0, 300300), korvane::world_map::kOffMapKey);
    EXPECT_EQ(korvane::world_map::cellKey(kMax, kMax), korvane::world_map::kOffMapKey);
    EXPECT_EQ(korvane::world_map::cellKey(300, 300), korvane::world_map::kSuperCastleKey);
    // Looking up an off-map tile must answer null and not the cell of some other tile.
    EXPECT_EQ(world->cell(kMax, 3), nullptr);
}

// Emptying a tile and leaving it behind are different things: free space turns the record into
// free space, while distance takes away the drawn node and keeps the record for a later return.
TEST_F(WorldLayerViewTest, FreeSpaceRemovesABaseAndFarCellsLoseTheirDisplayOnly) {
    answer({node(kBaseX + 2, kBaseY, Node::PlayerBase, 1, 20)});
    step(0.016f);
    auto* base = world->cell(kBaseX + 2, kBaseY);
    ASSERT_NE(base, nullptr);
    ASSERT_NE(base->rootNode, nullptr);
    // Tiles with a smaller x + y get a higher order. Here that is 2 * (1200 - 314 - 325) = 1122.
    EXPECT_EQ(base->rootNode->getLocalZOrder(), 2 * (1200 - (kBaseX + 2) - kBaseY));
    answer({node(kBaseX + 2, kBaseY, Node::FREE_SPACE, 0)});
    // Unlike bare free space on an unknown tile, this one has to be queued, because a base is
    // recorded there and must be taken off.
    EXPECT_EQ(world->queuedNodes(), 1u);
    step(0.016f);
    base = world->cell(kBaseX + 2, kBaseY);
    ASSERT_NE(base, nullptr);
    EXPECT_EQ(base->type, Node::FREE_SPACE);
    EXPECT_EQ(base->rootNode, nullptr);

    answer({node(kBaseX - 3, kBaseY, Node::OilMine, 7)});
    step(0.016f);
    ASSERT_NE(world->cell(kBaseX - 3, kBaseY)->rootNode, nullptr);
    // The mine is now 15 tiles from the centre, beyond the nine that are kept, so the empty answer
    // that follows must find it without its drawn node.
    world->gotoTile(kBaseX + 12, kBaseY);
    answer({});
    ASSERT_NE(world->cell(kBaseX - 3, kBaseY), nullptr);  // the record stays
    EXPECT_EQ(world->cell(kBaseX - 3, kBaseY)->rootNode, nullptr);
}

// Drawn bases are borrowed from a pool chosen by the stage of their level: 20 still belongs to
// pool 2, 21 to pool 3 and 41 to pool 4. The counts prove that each borrowed node returns to the
// pool it came from.
TEST_F(WorldLayerViewTest, BasesComeFromThePoolOfTheirStageAndGoBack) {
    EXPECT_EQ(world->pooled(2), 120u);
    EXPECT_EQ(world->pooled(3), 25u);
    EXPECT_EQ(world->pooledNpc("NPC1_20.png"), 4u);
    // An 11 by 11 block from (-9, -9) gives 121 bases of one stage, one more than pool 2 holds,
    // and the base after the loop takes one from pool 3.
    engine::ValueList bases;
    for (int i = 0; i < 121; ++i)
        bases.push_back(node(kBaseX - 9 + i % 11, kBaseY - 9 + i / 11, Node::PlayerBase, 1, 20));
    bases.push_back(node(kBaseX + 9, kBaseY + 9, Node::PlayerBase, 1, 21));
    answer(bases);
    // 122 nodes at ten a frame need 13 frames: twelve take 120 and the last takes two.
    for (int i = 0; i < 13; ++i) step(0.016f);
    EXPECT_EQ(world->pooled(2), 0u);  // the 121st was built on the spot
    EXPECT_EQ(world->pooled(3), 24u);
    // A base whose level rises into the next stage changes its node.
    answer({node(kBaseX + 9, kBaseY + 9, Node::PlayerBase, 1, 41)});
    // One frame is enough for the single node. The old node goes back to pool 3 as the new one is
    // taken from pool 4, so neither count may drift.
    step(0.016f);
    EXPECT_EQ(world->pooled(3), 25u);
    EXPECT_EQ(world->pooled(4), 24u);
    // Far from everything drawn so far, the view gives its bases back. Pool 2 ends at 120 and not
    // 121: the base built beyond the pool does not enlarge it.
    world->gotoTile(100, 100);
    answer({});
    EXPECT_EQ(world->pooled(2), 120u);
    EXPECT_EQ(world->pooled(4), 25u);
}

TEST_F(WorldLayerViewTest, DragsAskForAnAreaAfterTwoTilesAndTheEdgeWarnsThreeTimes) {
    LayerManager::removeLoadingEx("ack");  // the occupied-info request's
    // Without this, the mask still up from entering would make the later area request look masked,
    // as the recorder notes whatever mask is up when a request goes out.
    const auto before = sentOf(svr::C2S_MAP_GET_AREA_INFO).size();
    drag({320, 400}, {-kHalfTileW, -kHalfTileH});  // one tile in x
    EXPECT_EQ(world->curTileX, kBaseX + 1);
    EXPECT_EQ(sentOf(svr::C2S_MAP_GET_AREA_INFO).size(), before);
    // The distance counts from the last requested centre and not from the start of the touch: one
    // tile from the first drag and two from this one make three, and the whole drag may send just
    // one request.
    drag({320, 400}, {-2 * kHalfTileW, -2 * kHalfTileH});  // two more
    EXPECT_EQ(world->curTileX, kBaseX + 3);
    const auto areas = sentOf(svr::C2S_MAP_GET_AREA_INFO);
    ASSERT_EQ(areas.size(), before + 1);
    EXPECT_FALSE(areas.back().masked);

    // At x = 0 a drag towards the lower right asks for a negative x at once, so each of the six
    // moves below runs against the edge, yet three notices are the most one touch gives.
    world->gotoTile(0, 300);
    engine::Touch t(0, {320, 400});
    world->onTouchBegan(t);
    for (int i = 1; i <= 6; ++i) {
        t.moveTo(engine::Vec2(320, 400) + engine::Vec2(kHalfTileW, kHalfTileH) * static_cast<float>(i));
        world->onTouchMoved(t);
    }
    EXPECT_EQ(notices(8030), 3);
    EXPECT_EQ(world->curTileX, 0);
    world->onTouchEnded(t);
}

// The view follows a single touch by its id. The return value of onTouchBegan tells whether the
// touch was taken, and an end from another finger must leave the running drag alone.
TEST_F(WorldLayerViewTest, OneTouchAtATimeAndTapsWithinFifteenPoints) {
    // A second finger is ignored while the first drags, and its lifting ends nothing.
    engine::Touch first(0, {300, 400}), second(1, {100, 100});
    EXPECT_TRUE(world->onTouchBegan(first));
    EXPECT_FALSE(world->onTouchBegan(second));
    world->onTouchEnded(second);
    first.moveTo({300 - kHalfTileW, 400 - kHalfTileH});
    world->onTouchMoved(first);
    EXPECT_EQ(world->curTileX, kBaseX + 1);
    // A cancelled touch lets the next one in.
    world->onTouchCancelled(first);
    EXPECT_TRUE(world->onTouchBegan(second));
    world->onTouchCancelled(second);

    // A tap on an empty tile offers the base move; a 16-point move is no tap.
    drag({320, 400}, {16, 0}, 1);
    EXPECT_EQ(scene().getChildByName("HomeScene")->getChildByName("Popup11"), nullptr);
    // The tap limit holds per axis: (15, 15) still counts as a tap although the finger travelled
    // about 21 points, while 16 points along x alone does not.
    drag({320, 400}, {15, 15}, 1);
    EXPECT_NE(view->getChildByName("Popup11"), nullptr);
}

// The tap point projected onto the tilted ground is where the ground layer shows that point.
TEST_F(WorldLayerViewTest, TapsLandOnTheGroundPointDrawnUnderTheFinger) {
    // Points near the corners are included besides the middle, since an error in the perspective
    // grows with the distance from the centre. Going to the ground and back must return within
    // half a point.
    for (engine::Vec2 p : {engine::Vec2{320, 480}, {10, 20}, {600, 900}, {200, 700}, {500, 100}}) {
        const auto ground = world->screenTouchPoint2GroundLayerTouchPoint(p);
        const auto back = world->groundLayer->layerToScreen(ground);
        EXPECT_NEAR(back.x, p.x, 0.5) << p.x << "," << p.y;
        EXPECT_NEAR(back.y, p.y, 0.5) << p.x << "," << p.y;
    }
    const auto& z = world->perspective();
    // With the ground tilted by 30 degrees, the factor at half the height is 1 + height * tan(30)
    // / (2 * eye). The formula is worked out here separately, so the view's own is not checked
    // against itself.
    const double d = z.eye + z.height * std::tan(30 * 3.14159265358979 / 180) / 2;
    EXPECT_NEAR(z.rowFactor(z.height / 2), d / z.eye, 1e-9);
}

// The speed of a fling comes from the distance and the time of the touch, so frames must pass
// between its beginning and its move.
TEST_F(WorldLayerViewTest, FlingsGlideAndBounceOffTheEdge) {
    engine::Touch t(0, {320, 400});
    world->onTouchBegan(t);
    for (int i = 0; i < 6; ++i) step(1.0f / 60);  // held 0.1 s
    t.moveTo({320 - 300, 400});
    world->onTouchMoved(t);
    world->onTouchEnded(t);
    ASSERT_TRUE(world->gliding());
    // 300 points in 0.1 s would be 3000 points a second; 2500 is the cap.
    EXPECT_FLOAT_EQ(world->glide().speed, 2500);
    EXPECT_NEAR(world->glide().duration(), 3.125, 1e-4);
    const auto before = sentOf(svr::C2S_MAP_GET_AREA_INFO).size();
    // No finger is down now, so new area requests can only come from the glide carrying the centre
    // along.
    advance(1);
    EXPECT_GT(sentOf(svr::C2S_MAP_GET_AREA_INFO).size(), before);
    // A jump has to end the glide, or the next frames would carry the map away from the requested
    // tile.
    world->gotoTile(kBaseX, kBaseY);
    EXPECT_FALSE(world->gliding());
}

TEST_F(WorldLayerViewTest, SuperCastleSquareAndTheBaseMove) {
    auto& c = *Player::instance().charInfo;
    c.mutable_empiremainbldginfo()->set_status(korvane::mdl::EmpireBldgStatus::Protected);
    // The super castle covers its centre (300, 300) and one tile around it, so (301, 299) opens
    // the war screen and (302, 300) does not. Layers are cleared before each tap so that a screen
    // from the previous one cannot pass the check.
    for (auto [x, y, opens] : {std::tuple{301, 299, true}, {300, 300, true}, {302, 300, false}}) {
        LayerManager::removeAllLayers();
        world->onTileClicked(x, y);
        EXPECT_EQ(LayerManager::isShowing("GuildWarLayer"), opens) << x << "," << y;
    }
    // A tap beside the castle can leave the base move box open; it must go, because the cases
    // below look the box up by the same name.
    view->removeChildByName("Popup11");

    // What the player owns before the tap, then what confirming must lead to: the text the box
    // opens with, whether the move is sent, and whether the prompt for missing gold appears.
    struct Case {
        int items, gold, troops, text;
        bool moves, goldPrompt;
    };
    // A move item is used before gold, so the first case needs none. Without an item the price is
    // 88: 87 brings up the gold prompt and exactly 88 is enough. In the last case a troop on the
    // road stops the move although item and gold are both there.
    for (const auto& k : std::vector<Case>{{1, 0, 0, 8032, true, false},
                                           {0, 87, 0, 8031, false, true},
                                           {0, 88, 0, 8031, true, false},
                                           {1, 500, 1, 8032, false, false}}) {
        SCOPED_TRACE(testing::Message() << k.items << "/" << k.gold << "/" << k.troops);
        c.clear_items();
        if (k.items) {
            auto* it = c.mutable_items()->add_items();
            it->set_id(9103);
            it->set_num(k.items);
        }
        c.set_gold1(k.gold);
        c.clear_movingtroopsqueue();
        if (k.troops) c.mutable_movingtroopsqueue()->add_movingtroops()->set_uniqid(9001);
        sent.clear();
        world->onTileClicked(100, 100);
        auto box = std::dynamic_pointer_cast<korvane::MessageBox>(view->getChildByName("Popup11"));
        ASSERT_NE(box, nullptr);
        const std::string head = k.text == 8031 ? korvane::TF(korvane::txt::worldview::SpendGoldMoveBase, {88}).text()
                                                : TT(korvane::txt::worldview::UseBaseMoveItem).text();
        // Checks that the text starts with the sentence, as the box may add more after it.
        EXPECT_EQ(box->text().rfind(head, 0), 0u) << box->text();
        // The conditions are judged on confirming, not on the tap: the box appears in all four
        // cases, also in those where the move is then refused.
        box->confirm();
        EXPECT_EQ(sentOf(svr::C2S_MOVE_BASE_TO).size(), k.moves ? 1u : 0u);
        EXPECT_EQ(LayerManager::getModal("GoldNotEnoughLayer") != nullptr, k.goldPrompt);
        // Takes down the prompt and the loading mask of this case so that the next one starts from
        // a clear screen.
        if (auto gold = LayerManager::getModal("GoldNotEnoughLayer")) gold->removeFromParent();
        LayerManager::removeLoading();
    }
    // The count runs over all four cases, so the notice about troops came from the last one alone.
    EXPECT_EQ(notices(8034), 1);
}

TEST_F(WorldLayerViewTest, CastlesCountTheOccupationDownForTenMinutes) {
    // Castle 1 of the sample table stands at (35, 165).
    world->gotoTile(35, 165);
    answer({node(35, 165, Node::EmpireBuff1Bldg)});
    // Cleared after the answer and before the frame, so the detail request counted below is the
    // one sent as the castle is drawn.
    sent.clear();
    step(0.016f);
    ASSERT_EQ(sentOf(svr::C2S_MAP_GET_NODE_FULL_INFO).size(), 1u);
    Player::instance().guildNameCache[12] = "Iron Wolves";
    // Ten minutes are 600 s and the end is exclusive: at 599 s the bar still counts, at 600 s it
    // is hidden, while the holder's board stays in both. The message carries milliseconds.
    for (auto [held, countDown] : {std::pair{599, true}, {600, false}}) {
        auto detail = std::make_shared<proto::MapNodeDetailProto>();
        detail->set_x(35);
        detail->set_y(165);
        auto* main = detail->mutable_specialnodeinfo()->mutable_mainbldginfo();
        main->set_castleid(1);
        main->mutable_curoccupyguildinfo()->set_guildid(12);
        main->mutable_curoccupyguildinfo()->set_continueoccupytimetonow(held * 1000LL);
        world->onNodeDetail(detail);
        const auto* c = world->cell(35, 165);
        ASSERT_NE(c->rootNode, nullptr);
        EXPECT_EQ(c->rootNode->getChildByName("progress")->isVisible(), countDown) << held;
        EXPECT_TRUE(c->rootNode->getChildByName("guildBoard")->isVisible());
    }
    // A tap waits for the tapped castle's detail (another castle's does not open it) and opens the castle
    // screen two frames after it.
    korvane::Global.isCastleEmpireWarOpen = true;
    // The tap is one tile off the castle's centre on both axes and must still count as a tap on
    // the castle at (35, 165).
    world->onTileClicked(36, 164);
    auto other = std::make_shared<proto::MapNodeDetailProto>();
    other->set_x(250);
    other->set_y(250);
    world->onNodeDetail(other);
    EXPECT_FALSE(world->pendingCastleScreen());
    auto detail = std::make_shared<proto::MapNodeDetailProto>();
    detail->set_x(35);
    detail->set_y(165);
    world->onNodeDetail(detail);
    // The value is a countdown in frames. The first step brings it to 1 and opens nothing, the
    // second opens the screen.
    EXPECT_EQ(world->pendingCastleScreen(), 2);
    step(0.016f);
    EXPECT_FALSE(LayerManager::isShowing("SuperCastleLayer"));
    step(0.016f);
    EXPECT_TRUE(LayerManager::isShowing("SuperCastleLayer"));
}

// The bars of a castle follow its detail: the stage bar by stage and holder (the length of the next stage,
// never beyond the tenth), the tribute bar by the time left of its hold; the super castle's protection, board
// and occupation line follow its status; a state message without an id or a row changes nothing.
TEST_F(WorldLayerViewTest, CastleBarsFollowTheDetailAndTheSuperCastleStatus) {
    namespace St = korvane::mdl::EmpireBldgStatus;
    const std::int64_t now = Player::instance().getServerTime();
    Player::instance().guildNameCache[12] = "Iron Wolves";
    auto shown = [](const engine::Node& castle, const char* part) {
        auto n = castle.getChildByName(part);
        return n && n->isVisible();
    };
    // Gives an empty string when the bar or its label is missing, so the comparison fails with a
    // readable message instead of a crash.
    auto line = [](const engine::Node& castle, const char* part) {
        auto bar = castle.getChildByName(part);
        auto ex = bar ? std::dynamic_pointer_cast<engine::Label>(bar->getChildByName("exLab")) : nullptr;
        return ex ? ex->getString() : std::string();
    };
    // The filled share is the bar's horizontal scale, from 0 to 1. The part must exist, so call
    // this just for bars expected to be shown.
    auto fill = [](const engine::Node& castle, const char* part) {
        return castle.getChildByName(part)->getChildByName("bar")->getScaleX();
    };

    // Castle 1 (35, 165): a hold of 7200 s, stage n lasting 600 n s.
    world->gotoTile(35, 165);
    answer({node(35, 165, Node::EmpireBuff1Bldg)});
    step(0.016f);
    struct StageCase {
        int stage, holder;
        std::optional<std::int64_t> tributeMs;
        bool stageBar;
        float stageFill;
        bool tributeBar;
        float tributeFill;
    };
    // Without stage and holder both bars are hidden. At stage 0 with a holder, 300 s of the 600 s
    // of stage 1 are over, which fills 0.5, and 30 s left of 7200 s fill 7170 / 7200. At stage 10
    // the length stays at 6000 s, so the same 300 s fill 0.05, and with the full 7200 s still to
    // wait the tribute bar is hidden.
    for (const auto& k : std::vector<StageCase>{{0, 0, std::nullopt, false, 0, false, 0},
                                                {0, 12, 30'000, true, 300.f / 600, true, (7200.f - 30) / 7200},
                                                {10, 12, 7'200'000, true, 300.f / 6000, false, 0}}) {
        SCOPED_TRACE(testing::Message() << "stage " << k.stage << " holder " << k.holder);
        auto detail = std::make_shared<proto::MapNodeDetailProto>();
        detail->set_x(35);
        detail->set_y(165);
        auto* special = detail->mutable_specialnodeinfo();
        special->set_attackstage(k.stage);
        // Server time is in seconds while the message fields are in milliseconds, hence the factor
        // of 1000 here and in the super castle's times below.
        special->set_laststagechangedtime((now - 300) * 1000);
        auto* main = special->mutable_mainbldginfo();
        main->set_castleid(1);
        main->mutable_curoccupyguildinfo()->set_guildid(k.holder);
        main->mutable_curoccupyguildinfo()->set_continueoccupytimetonow(3'600'000);
        if (k.tributeMs) main->set_gettributecd(*k.tributeMs);
        world->onNodeDetail(detail);
        const auto& castle = *world->cell(35, 165)->rootNode;
        EXPECT_EQ(shown(castle, "collectProgress"), k.stageBar);
        if (k.stageBar) {
            EXPECT_EQ(line(castle, "collectProgress"), korvane::TF(korvane::txt::worldview::Stage, {k.stage}).text());
            EXPECT_NEAR(fill(castle, "collectProgress"), k.stageFill, 1e-4);
        }
        EXPECT_EQ(shown(castle, "subProgress"), k.tributeBar);
        if (k.tributeBar) {
            EXPECT_NEAR(fill(castle, "subProgress"), k.tributeFill, 1e-4);
        }
        EXPECT_EQ(shown(castle, "guildBoard"), k.holder > 0);
    }

    // The super castle (300, 300).
    world->gotoTile(300, 300);
    answer({node(300, 300, Node::EmpireMainBldg)});
    step(0.016f);
    auto detail = std::make_shared<proto::MapNodeDetailProto>();
    detail->set_x(300);
    detail->set_y(300);
    detail->mutable_specialnodeinfo()->mutable_mainbldginfo()->set_castleid(37);
    // The first detail gives the cell a record to work on; the status messages in the loop then
    // change its building info.
    world->onNodeDetail(detail);
    ASSERT_NE(world->cell(300, 300)->rootNode, nullptr);
    struct StatusCase {
        int status, holder, ownLegion;
        bool protection, bar, board;
        int text;
    };
    // Protection shows while the castle is protected, and during preparation for players outside
    // the holding legion: legion 12 facing its own castle sees none, legion 5 does. Once open, the
    // bar needs a holder, so the last case shows nothing.
    for (const auto& k : std::vector<StatusCase>{{St::Protected, 0, 0, true, true, false, 10015},
                                                 {St::Preparing, 12, 12, false, true, true, 10016},
                                                 {St::Preparing, 12, 5, true, true, true, 10016},
                                                 {St::OpenNoBattle, 12, 5, false, true, true, 10017},
                                                 {St::OpenNoBattle, 0, 5, false, false, false, 0}}) {
        SCOPED_TRACE(testing::Message() << "status " << k.status << " holder " << k.holder);
        Player::instance().charInfo->set_guildid(k.ownLegion);
        // This message names the castle by id and carries no tile, so the view has to find the
        // place through the castle's table row.
        proto::EmpireMainBldgNodeProto info;
        info.set_castleid(37);
        info.set_status(k.status);
        info.set_curstatusstarttime((now - 100) * 1000);
        info.set_curstatusendtime((now + 300) * 1000);
        info.mutable_curoccupyguildinfo()->set_guildid(k.holder);
        world->onMapEmpireMainBldgInfo(info);
        const auto& castle = *world->cell(300, 300)->rootNode;
        EXPECT_EQ(shown(castle, "protection"), k.protection);
        EXPECT_EQ(shown(castle, "progress"), k.bar);
        EXPECT_EQ(shown(castle, "guildBoard"), k.board);
        if (k.bar) {
            EXPECT_EQ(line(castle, "progress"), TT(k.text).text());
            // The status began 100 s ago and ends in 300 s, so 100 of 400 s have passed and the
            // bar is a quarter full.
            EXPECT_NEAR(fill(castle, "progress"), 100.f / 400, 1e-4);
        }
    }
    const auto before = world->cell(300, 300)->detail->specialnodeinfo().mainbldginfo().status();
    engine::LogCapture log;
    proto::EmpireMainBldgNodeProto noId;
    // A status different from the one in the cell, so that applying this message by mistake would
    // show in the final comparison.
    noId.set_status(St::Protected);
    world->onMapEmpireMainBldgInfo(noId);
    proto::EmpireMainBldgNodeProto noRow;
    noRow.set_castleid(999);
    world->onMapEmpireMainBldgInfo(noRow);
    EXPECT_TRUE(log.contains("Worldlayer:onMapEmpireMainBldgInfo castleId = nil"));
    EXPECT_TRUE(log.contains("can not get the config for castleId = 999"));
    EXPECT_EQ(world->cell(300, 300)->detail->specialnodeinfo().mainbldginfo().status(), before);
}

// Player info arrives some time after the tap. The view remembers whom it asked about, and an
// answer for someone else neither opens a card nor ends the wait.
TEST_F(WorldLayerViewTest, ThePlayerCardOpensOnlyForThePlayerAskedFor) {
    answer({node(kBaseX + 2, kBaseY, Node::PlayerBase, 1, 20, 20002)});
    step(0.016f);
    world->onTileClicked(kBaseX + 2, kBaseY);
    ASSERT_EQ(sentOf(svr::C2S_LOOKAT_OTHERPLAYERINFO).size(), 1u);
    proto::OtherPlayerInfoProto other;
    other.set_id(20003);
    world->onOtherPlayerInfo(other);
    EXPECT_EQ(view->getChildByName("PlayerScanPop"), nullptr);
    EXPECT_TRUE(world->waitsForPlayerInfo());
    proto::OtherPlayerInfoProto info;
    info.set_id(20002);
    info.set_name("Brannoc");
    info.set_level(25);
    info.set_curprosperity(10);
    info.set_totalprosperity(0);
    world->onOtherPlayerInfo(info);
    auto card = std::dynamic_pointer_cast<korvane::PlayerScanPop>(view->getChildByName("PlayerScanPop"));
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->showType(), 2);
    EXPECT_TRUE(card->canActOnBase());
    // The answer is newer than the map node, so its level 25 replaces the 20 the base was drawn
    // with.
    EXPECT_EQ(world->cell(kBaseX + 2, kBaseY)->tiledata->playerlevel(), 25);
    EXPECT_FLOAT_EQ(card->child("imgBlood")->getScaleX(), 0);  // a maximum of 0 shows the bar empty
}

TEST_F(WorldLayerViewTest, OwnTroopMarksFollowTheTroopsStatus) {
    auto& c = *Player::instance().charInfo;
    // Points into the player's own record, so setting its status later changes what the view finds
    // there. It must not be used once the queue is cleared.
    auto* troop = c.mutable_movingtroopsqueue()->add_movingtroops();
    troop->set_uniqid(9001);
    troop->set_targetx(kBaseX + 3);
    troop->set_targety(kBaseY);
    troop->set_status(korvane::mdl::TroopStatus::OnWay2Target);
    answer({node(kBaseX + 3, kBaseY, Node::OilMine, 4)});
    step(0.016f);
    auto* cell = world->cell(kBaseX + 3, kBaseY);
    ASSERT_NE(cell->rootNode, nullptr);
    auto mark = std::dynamic_pointer_cast<engine::Sprite>(cell->rootNode->getChildByName("statusImg"));
    ASSERT_NE(mark, nullptr);
    EXPECT_EQ(mark->getLocalZOrder(), -1);
    // Gathering: the blue mark beside the point; then the troop is gone and so is the mark.
    troop->set_status(korvane::mdl::TroopStatus::CollectingResource);
    // Clears the requests from entering, so the one counted below comes from the status change.
    sent.clear();
    korvane::globalDispatcher().dispatch(svr::S2C_TROOP_STATUS_CHANGED,
                                         engine::ValueList{engine::Value(9001), engine::Value(2)}, engine::Value(1));
    EXPECT_FLOAT_EQ(cell->rootNode->getChildByName("statusImg")->getPosition().x, 90);
    ASSERT_EQ(sentOf(svr::C2S_MAP_GET_AREA_INFO).size(), 1u);  // the status changed: masked, at the current tile
    EXPECT_TRUE(sentOf(svr::C2S_MAP_GET_AREA_INFO)[0].masked);
    // The troop leaves the player's record before the message goes out, so the view finds no troop
    // for this tile and takes the mark off.
    c.clear_movingtroopsqueue();
    korvane::globalDispatcher().dispatch(svr::S2C_TROOP_STATUS_CHANGED,
                                         engine::ValueList{engine::Value(9001), engine::Value(1000)}, engine::Value());
    EXPECT_EQ(cell->rootNode->getChildByName("statusImg"), nullptr);
    EXPECT_FALSE(cell->isImg);
}

TEST_F(WorldLayerViewTest, TheSpyReportOpensUnderTheMaskAndBasesMoveHome) {
    // Stands for the mask raised while the report is awaited; the report's arrival must take it
    // down, or the new screen would stay blocked.
    LayerManager::showLoading();
    auto mail = std::make_shared<proto::MailProto>();
    mail->set_mailid(77);
    korvane::globalDispatcher().dispatch(svr::S2C_MAP_NODE_SPY_REPORT, engine::Value(engine::MessagePtr(mail)));
    EXPECT_TRUE(LayerManager::isShowing("MailSpyReportLayer"));
    EXPECT_EQ(scene().getChildByName("LoadingLayer"), nullptr);

    // The player's record is moved first and the message follows, so both name the same new tile
    // when the view reacts.
    Player::instance().charInfo->set_basex(100);
    Player::instance().charInfo->set_basey(120);
    korvane::globalDispatcher().dispatch(svr::S2C_PLAYER_BASE_MOVED, 100, 120, kBaseX, kBaseY);
    EXPECT_EQ(world->curTileX, 100);
    EXPECT_EQ(world->curTileY, 120);
    EXPECT_EQ(notices(8035), 1);
    // A name change reaches the own base's title; other statuses change nothing.
    answer({node(100, 120, Node::PlayerBase, 1, 30, 500001)});
    step(0.016f);
    // The first argument is the result of the rename: 1 leaves the name as it was, 0 applies the
    // new one. The base counts as the player's own because its player id 500001 equals the cid
    // from SetUp.
    korvane::globalDispatcher().dispatch(svr::S2C_NAME_CHANGED, 1, std::string("Other"));
    EXPECT_EQ(world->cell(100, 120)->tiledata->playername(), "P100");
    korvane::globalDispatcher().dispatch(svr::S2C_NAME_CHANGED, 0, std::string("Renamed"));
    // The title is checked after a frame, as changes to a node are drawn through the queue and not
    // at once.
    step(0.016f);
    EXPECT_EQ(world->cell(100, 120)->tiledata->playername(), "Renamed");
    auto title = world->cell(100, 120)->rootNode->getChildByName("title");
    EXPECT_EQ(std::dynamic_pointer_cast<engine::Label>(title->getChildByName("name"))->getString(), "Renamed");
}

}  // namespace
