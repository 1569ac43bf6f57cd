// The world map's ground node: the refresh cycle as the map moves, tiles by layer, sprite reuse, fillers off
// the map, ripples, and the dominion name plates with their legion briefs.
#include <gtest/gtest.h>

#include <SDL.h>

#include <array>
#include <cmath>
#include <optional>
#include <set>
#include <string_view>
#include <vector>

#include "proto/ExternalCommonProtocol.pb.h"
#include "proto/MessageIds.h"
#include "src/core/app/Global.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/Renderer.h"
#include "engine/render/SdlRenderer.h"
#include "engine/render/Texture.h"
#include "src/core/app/Startup.h"
#include "support/TempDir.h"
#include "src/core/world/MapBackGroundData.h"
#include "src/features/world_map/WorldLayerView.h"
#include "src/core/event/EventDispatcher.h"
#include "src/core/model/Player.h"
#include "src/net/ProtoBuilder.h"
#include "tests/src/ui/ViewsFixture.h"

namespace {

using korvane::MapBackGroundData;
using korvane::WorldLayer;
using korvane::WorldLayerView;
using korvane::WorldMapBackground;

class WorldMapBackgroundTest : public viewstest::ViewsTest {
protected:
    void SetUp() override {
        ViewsTest::SetUp();
        engine::FileUtils::instance().addSearchPath((testsupport::sourceDir() / "res/UI").string() + "/");
        korvane::buildTextureIndex();
        ASSERT_TRUE(MapBackGroundData::instance().load());
        ground = WorldLayerView::create();
        world = ground;
        view->addChild(ground);
        bg = ground->mapBackground;
        korvane::ProtoBuilder::setTransport([this](int id, std::optional<std::string_view> body) {
            if (id != svr::C2S_GET_GUILD_BRIEF_INFO || !body) return;
            korvane::proto::IntValueProto v;
            v.ParseFromArray(body->data(), static_cast<int>(body->size()));
            briefsAsked.push_back(static_cast<int>(v.value()));
        });
    }
    // A map of one base gid with one tile set to its own pair of gids.
    static void useLayers(int tile, int ground, std::pair<int, int> at = {-1, -1}, int atTile = 0, int atGround = 0) {
        std::vector<int> t(360000, tile), g(360000, ground);
        const auto index = static_cast<std::size_t>((599 - at.first) * 600 + (599 - at.second));
        if (at.first >= 0) {
            t[index] = atTile;
            g[index] = atGround;
        }
        MapBackGroundData::instance().setLayers(std::move(t), std::move(g));
    }
    void brief(int guildId, const std::string& name) {
        auto m = std::make_shared<korvane::proto::GuildBriefInfoProto>();
        m->set_guildid(guildId);
        m->set_name(name);
        korvane::Player::instance().guildNameCache[guildId] = name;
        korvane::globalDispatcher().dispatchEvent(svr::S2C_GUILD_BRIEF_INFO, {engine::Value(engine::MessagePtr(m))});
    }
    // Every shown tile's centre lies in the draw area, and its sprite stands on that centre.
    void expectShownTilesInDrawArea() const {
        for (int x = 250; x < 350; ++x)
            for (int y = 250; y < 350; ++y) {
                auto* s = bg->tileSpriteAt(x, y);
                if (!s) continue;
                const auto c = WorldMapBackground::tileToScreen(x, y);
                EXPECT_TRUE(bg->inDrawArea(c)) << x << "," << y;
                EXPECT_NEAR(s->getPosition().x, c.x, 0.01) << x << "," << y;
                EXPECT_EQ(s->getLocalZOrder(), 1200 - x - y);
            }
    }

    std::shared_ptr<WorldLayer> world;
    std::shared_ptr<WorldLayerView> ground;
    std::shared_ptr<WorldMapBackground> bg;
    std::vector<int> briefsAsked;
};

TEST_F(WorldMapBackgroundTest, RefreshCycleByTheSizeOfAMove) {
    ground->gotoTile(300, 300);
    // The first placement draws the whole window at once and leaves the clean-up for the next frame.
    EXPECT_EQ(bg->refreshStep(), 1);
    EXPECT_GT(bg->shownTiles(), 40u);
    step(0.016f);
    EXPECT_EQ(bg->refreshStep(), 0);
    auto at = bg->getPosition();
    struct Move {
        float dx;
        int stepAfter;  // the cycle after the move, before the next frame
    };
    // 5 px draws nothing; 6 px draws; a second move within the frame finds the cycle at its last step and ends
    // it; 51 px restarts a running cycle.
    for (const auto& m : std::vector<Move>{{5, 0}, {6, 1}, {6, 0}, {6, 1}, {51, 1}}) {
        at.x += m.dx;
        bg->setMapPosition(at);
        EXPECT_EQ(bg->refreshStep(), m.stepAfter) << m.dx;
    }
    // Between the last two moves the cycle was at 1; only a forced restart leaves it at 1 after two steps.
    at.x += 30;
    bg->setMapPosition(at);
    EXPECT_EQ(bg->refreshStep(), 0);
    at.x += 60;
    bg->setMapPosition(at);
    EXPECT_EQ(bg->refreshStep(), 1);
    step(0.016f);
    expectShownTilesInDrawArea();
}

TEST_F(WorldMapBackgroundTest, PanningReusesTheSpritesOfEachGid) {
    useLayers(1, 0);
    ground->gotoTile(300, 300);
    step(0.016f);
    const auto shown = bg->shownTiles();
    ASSERT_GT(shown, 40u);
    std::size_t most = 0;
    for (int round = 0; round < 3; ++round)
        for (int x = 290; x <= 310; ++x) {
            ground->gotoTile(x, 300 + (x % 3));
            step(0.016f);
            most = std::max(most, bg->shownTiles());
            expectShownTilesInDrawArea();
        }
    // A move draws the new window before the next frame recycles the old one: at most twice the tiles shown.
    EXPECT_LE(bg->spritesOfGid(1), 2 * most + 10);
    const auto made = bg->spritesOfGid(1);
    for (int x = 290; x <= 310; ++x) {
        ground->gotoTile(x, 300 + (x % 3));
        step(0.016f);
    }
    EXPECT_EQ(bg->spritesOfGid(1), made);
}

TEST_F(WorldMapBackgroundTest, BaseAndGroundImagesByLayer) {
    struct Case {
        int tile, ground;
        bool base, overlay;
    };
    for (const auto& c : std::vector<Case>{{3, 0, true, false},
                                           {3, 45, false, true},
                                           {3, 90, false, true},
                                           {3, 91, true, true},
                                           {3, 98, true, true},
                                           {3, 120, true, true},
                                           {0, 0, false, false},
                                           {3, 4000, true, false}}) {
        SCOPED_TRACE(testing::Message() << c.tile << "/" << c.ground);
        view->removeAllChildren();
        useLayers(1, 0, {300, 301}, c.tile, c.ground);
        ground = WorldLayerView::create();
        world = ground;
        view->addChild(ground);
        bg = ground->mapBackground;
        ground->gotoTile(300, 300);
        EXPECT_EQ(bg->tileSpriteAt(300, 301) != nullptr, c.base);
        auto* overlay = bg->groundSpriteAt(300, 301);
        EXPECT_EQ(overlay != nullptr, c.overlay);
        if (overlay) {
            EXPECT_EQ(overlay->getLocalZOrder(), 1200 + 1200 - 601 + 1000);
        }
        EXPECT_TRUE(bg->hasGroundRecord(300, 301));
    }
}

// The tiles are drawn into pieces of the plane, not into the frame: a piece is drawn once when the draw area
// reaches it and again only when a tile is placed on it; a move that places nothing draws none; pieces the area
// left serve again, and a map not drawn for a while gives them all back.
TEST_F(WorldMapBackgroundTest, TheGroundIsDrawnIntoPiecesOnlyWhereTilesArePlaced) {
    auto* null = dynamic_cast<engine::NullRenderer*>(&engine::Director::instance().getRenderer());
    ASSERT_NE(null, nullptr);
    useLayers(1, 0);
    ground->gotoTile(300, 300);
    step(0.016f);
    step(0.016f);
    ASSERT_GT(bg->chunkCount(), 0u);
    for (int x = 290; x <= 310; ++x)
        for (int y = 290; y <= 310; ++y)
            if (bg->tileSpriteAt(x, y)) {
                const auto c = WorldMapBackground::tileToScreen(x, y);
                EXPECT_NE(bg->chunkAt(c.x, c.y), nullptr) << x << "," << y;
            }
    // One frame's quads: tiles drawn on the screen, quads drawn into pieces, pieces drawn on the screen.
    auto framed = [&] {
        std::set<const void*> tiles;
        for (int x = 280; x <= 340; ++x)
            for (int y = 280; y <= 320; ++y)
                if (auto* s = bg->tileSpriteAt(x, y)) tiles.insert(s);
        null->setRecording(true);
        step(0.016f);
        null->setRecording(false);
        std::array<std::size_t, 3> n{};
        for (const auto& q : null->submitted()) {
            if (q.toTarget) ++n[1];
            else if (tiles.contains(q.quad.source)) ++n[0];
            else if (q.texture && q.texture->renderTarget) ++n[2];
        }
        return n;
    };
    // The pieces beyond the screen are drawn over the next frames, a few a frame.
    for (int i = 0; i < 60 && bg->waitingChunks() > 0; ++i) step(0.016f);
    ASSERT_EQ(bg->waitingChunks(), 0u);
    const auto drawn = bg->chunkDraws();
    auto at = bg->getPosition();
    at.x += 4;  // within the 5 px that place nothing
    bg->setMapPosition(at);
    const auto still = framed();
    EXPECT_EQ(still[0], 0u);  // no tile reaches the frame itself
    EXPECT_EQ(still[1], 0u);  // and no piece is drawn again
    EXPECT_GT(still[2], 0u);  // the pieces on the screen, one quad each
    EXPECT_EQ(bg->chunkDraws(), drawn);

    // Across the map: the pieces in use stay those of the draw area, and those it left are reused.
    const auto shown = bg->chunkCount();
    for (int x = 300; x <= 330; ++x) {
        ground->gotoTile(x, 300);
        step(0.016f);
        EXPECT_LE(bg->chunkCount(), shown + 12) << x;
        EXPECT_LE(bg->spareChunks(), static_cast<std::size_t>(WorldMapBackground::kSpareChunks));
    }
    const auto c = WorldMapBackground::tileToScreen(330, 300);
    EXPECT_NE(bg->chunkAt(c.x, c.y), nullptr);
    EXPECT_EQ(bg->chunkAt(WorldMapBackground::tileToScreen(300, 300).x, WorldMapBackground::tileToScreen(300, 300).y),
              nullptr);
    // One tile further: the pieces the tiles placed lie on and those the area reaches anew are drawn, not all.
    const auto before = bg->chunkDraws();
    ground->gotoTile(331, 300);
    step(0.016f);
    step(0.016f);
    EXPECT_GT(bg->chunkDraws(), before);
    EXPECT_LT(bg->chunkDraws() - before, static_cast<long>(bg->chunkCount()));

    ground->setVisible(false);
    advance(static_cast<float>(WorldMapBackground::kChunkIdleSeconds) + 1);
    EXPECT_EQ(bg->chunkCount(), 0u);
    EXPECT_EQ(bg->spareChunks(), 0u);
    ground->setVisible(true);
    step(0.016f);
    EXPECT_GT(bg->chunkCount(), 0u);
}

// A pan brings in a row of pieces at a time: those the screen shows are drawn before their frame, the others at most
// a few a frame, so that no frame pays for the row. What the screen shows, mid-pan and once every piece is drawn, is
// the ground drawn from nothing at the same place: no piece late, stale or missing (tiles taken off included); and
// the water beneath the pieces is not drawn.
TEST_F(WorldMapBackgroundTest, APannedGroundLooksAsTheGroundDrawnFromNothing) {
    engine::SdlRenderer::Options o;
    o.headless = true;
    std::shared_ptr<engine::SdlRenderer> r = engine::SdlRenderer::create(o);
    ASSERT_NE(r, nullptr);
    engine::Director::instance().setRenderer(r);
    ground->gotoTile(300, 300);
    step(0.016f);
    bg->getChildByName("ripples")->setVisible(false);  // they drift by the clock
    const int w = static_cast<int>(r->outputSize().width), h = static_cast<int>(r->outputSize().height);
    auto pixels = [&] {
        // Only the map: the scene's other layers (a wait for the server's answer turning) are not its ground.
        for (const auto& layer : engine::Director::instance().getRunningScene()->getChildren())
            if (layer != view) layer->setVisible(false);
        step(0.016f);
        std::vector<Uint32> out(static_cast<std::size_t>(w * h));
        EXPECT_EQ(SDL_RenderReadPixels(r->sdl(), nullptr, SDL_PIXELFORMAT_RGBA32, out.data(), w * 4), 0);
        return out;
    };
    // The same place with every piece given back and drawn afresh.
    auto fromNothing = [&] {
        ground->setVisible(false);
        advance(static_cast<float>(WorldMapBackground::kChunkIdleSeconds) + 1);
        EXPECT_EQ(bg->chunkCount(), 0u);
        ground->setVisible(true);
        step(0.016f);
        return pixels();
    };
    auto differing = [](const std::vector<Uint32>& a, const std::vector<Uint32>& b) {
        long n = 0;
        for (std::size_t i = 0; i < a.size(); ++i) n += a[i] != b[i];
        return n;
    };
    long most = 0;
    float angle = 0;
    bool checkedMidPan = false;
    for (int i = 1; i <= 150; ++i) {
        if (i % 30 == 0) angle += 1.3f;
        const long before = bg->chunkDrawsAhead();
        ground->setWorldPosition(bg->getPosition() + engine::Vec2(std::cos(angle), std::sin(angle)) * 14);
        ground->calculateTilePos();
        step(0.016f);
        EXPECT_EQ(bg->waitingChunks(true), 0u) << "frame " << i;
        EXPECT_FALSE(bg->showsWater()) << "frame " << i;
        most = std::max(most, bg->chunkDrawsAhead() - before);
        if (i >= 60 && !checkedMidPan && bg->waitingChunks() > 0) {  // pieces still to draw beyond the screen
            checkedMidPan = true;
            const auto panned = pixels();
            EXPECT_EQ(differing(panned, fromNothing()), 0) << "mid-pan, frame " << i;
        }
    }
    EXPECT_TRUE(checkedMidPan);
    EXPECT_EQ(most, WorldMapBackground::kChunksAhead);  // pieces off the screen waited their turn
    for (int i = 0; i < 100 && bg->waitingChunks() > 0; ++i) step(0.016f);
    EXPECT_EQ(bg->waitingChunks(), 0u);
    const auto settled = pixels();
    const auto again = fromNothing();
    EXPECT_EQ(differing(settled, again), 0) << "settled";
}

TEST_F(WorldMapBackgroundTest, FillersBeyondTheEdgeComeFromThePoolAndGoBack) {
    useLayers(1, 0);
    ground->gotoTile(2, 300);
    step(0.016f);
    const auto& port = bg->viewPort();
    EXPECT_EQ(port.left, -3);
    std::size_t fillers = 0;
    for (int x = -3; x <= -1; ++x)
        for (int y = port.bottom; y <= port.top; ++y) {
            const bool in = bg->inDrawArea(WorldMapBackground::tileToScreen(x, y));
            EXPECT_EQ(bg->fillerAt(x, y) != nullptr, in) << x << "," << y;
            fillers += in;
        }
    ASSERT_GT(fillers, 0u);
    EXPECT_EQ(bg->shownFillers(), fillers);
    EXPECT_EQ(bg->fillersInPool() + fillers, 30u);
    ground->gotoTile(40, 300);
    step(0.016f);
    EXPECT_EQ(bg->shownFillers(), 0u);
    EXPECT_EQ(bg->fillersInPool(), 30u);
}

TEST_F(WorldMapBackgroundTest, RipplesOnEveryFifthWaterDiagonal) {
    useLayers(19, 0);
    ground->gotoTile(300, 300);
    step(0.016f);
    ASSERT_GT(bg->shownRipples(), 0u);
    for (int x = 290; x <= 315; ++x)
        for (int y = 290; y <= 315; ++y)
            if (bg->hasRipple(x, y)) {
                EXPECT_EQ((x + y) % 5, 1) << x << "," << y;
                EXPECT_TRUE(bg->inDrawArea(WorldMapBackground::tileToScreen(x, y)));
            }
    // Land carries none.
    view->removeAllChildren();
    useLayers(1, 0);
    ground = WorldLayerView::create();
    view->addChild(ground);
    ground->gotoTile(300, 300);
    EXPECT_EQ(ground->mapBackground->shownRipples(), 0u);
}

class DominionPlatesTest : public WorldMapBackgroundTest {
protected:
    void SetUp() override {
        WorldMapBackgroundTest::SetUp();
        korvane::Global.dominionAreaVisible = true;
        // Legion 7 rules all of district 9 (tiles 200 to 399 both ways).
        world->setDominion(7, 9, {nullptr});
    }
    std::size_t platesBetween(int x0, int x1, int y0, int y1) const {
        std::size_t n = 0;
        for (int x = x0; x <= x1; ++x)
            for (int y = y0; y <= y1; ++y) n += bg->plateAt(x, y) != nullptr;
        return n;
    }
};

TEST_F(DominionPlatesTest, PlatesOnEvenTilesWithinTheWindowElevenAFrame) {
    ground->gotoTile(300, 300);
    EXPECT_EQ(bg->candidateCount(), 25u * 25u);
    step(0.016f);
    EXPECT_EQ(bg->plateCount(), 11u);
    for (int i = 0; i < 10; ++i) step(0.016f);
    const auto& port = bg->viewPort();
    // The 15 x 15 window (295 to 309 both ways) holds 7 even columns by 7 even rows.
    EXPECT_EQ(bg->plateCount(), 7u * 7u);
    EXPECT_EQ(bg->nextCandidate(), 0);
    for (int x = port.left; x <= port.right; ++x)
        for (int y = port.bottom; y <= port.top; ++y)
            EXPECT_EQ(bg->plateAt(x, y) != nullptr, x % 2 == 0 && y % 2 == 0) << x << "," << y;
    auto* plate = bg->plateAt(300, 300);
    ASSERT_NE(plate, nullptr);
    EXPECT_EQ(plate->getLocalZOrder(), 2 * (1200 - 600) + 1);
    EXPECT_NEAR(plate->getPosition().y, WorldMapBackground::tileToScreen(300, 300).y - 45, 0.01);
    // The name is asked for once while its wait lasts.
    EXPECT_EQ(bg->plateText(300, 300), "-");
    EXPECT_EQ(briefsAsked, std::vector<int>{7});
}

TEST_F(DominionPlatesTest, ABriefRelabelsEveryPlateOfItsLegionAlsoAfterTheWait) {
    std::int64_t now = 1000;
    bg->deviceSeconds = [&] { return now; };
    ground->gotoTile(300, 300);
    for (int i = 0; i < 8; ++i) step(0.016f);
    ASSERT_TRUE(bg->waitsForBrief(7));
    now += 6;
    step(0.016f);
    EXPECT_FALSE(bg->waitsForBrief(7));
    brief(7, "Iron");
    EXPECT_EQ(bg->plateText(300, 300), "[Iron]");
    EXPECT_EQ(bg->plateText(296, 308), "[Iron]");
    // A brief of another legion changes no plate.
    brief(8, "Other");
    EXPECT_EQ(bg->plateText(300, 300), "[Iron]");
}

TEST_F(DominionPlatesTest, PlatesFollowTheLegionAndTheWindow) {
    korvane::Player::instance().guildNameCache[7] = "Iron";
    korvane::Player::instance().guildNameCache[9] = "Coal";
    ground->gotoTile(300, 300);
    for (int i = 0; i < 8; ++i) step(0.016f);
    EXPECT_EQ(bg->plateText(300, 300), "[Iron]");
    EXPECT_TRUE(briefsAsked.empty());
    // District 9 passes to legion 9: the rebuilt list relabels the plates.
    world->clearDominion();
    world->setDominion(9, 9, {nullptr});
    bg->showGuildCorner();
    for (int i = 0; i < 8; ++i) step(0.016f);
    EXPECT_EQ(bg->plateText(300, 300), "[Coal]");
    // No legion: plates go and wait for reuse.
    world->clearDominion();
    bg->showGuildCorner();
    for (int i = 0; i < 8; ++i) step(0.016f);
    EXPECT_EQ(bg->plateCount(), 0u);
}

TEST_F(DominionPlatesTest, CandidateListIsRebuiltOnlyOnLargerMovesAndVisibilityToggles) {
    ground->gotoTile(300, 300);
    for (int i = 0; i < 8; ++i) step(0.016f);
    ASSERT_EQ(bg->nextCandidate(), 0);
    struct Move {
        int x, y;
        bool rebuilt;
    };
    for (const auto& m : std::vector<Move>{{303, 300, false}, {304, 300, true}, {304, 305, false}, {304, 306, true}}) {
        for (int i = 0; i < 10; ++i) step(0.016f);
        ground->gotoTile(m.x, m.y);
        EXPECT_EQ(bg->nextCandidate() == 1, m.rebuilt) << m.x << "," << m.y;
    }
    for (int i = 0; i < 10; ++i) step(0.016f);
    const bool before = korvane::Global.dominionAreaVisible;
    EXPECT_EQ(bg->changeDominionAreaVisible(), !before);
    EXPECT_FALSE(bg->plateAt(304, 306)->isVisible());
    // Plates made while hidden are hidden.
    ground->gotoTile(320, 320);
    for (int i = 0; i < 10; ++i) step(0.016f);
    ASSERT_NE(bg->plateAt(320, 320), nullptr);
    EXPECT_FALSE(bg->plateAt(320, 320)->isVisible());
    EXPECT_EQ(bg->changeDominionAreaVisible(), before);
    EXPECT_TRUE(bg->plateAt(320, 320)->isVisible());
}

}  // namespace
