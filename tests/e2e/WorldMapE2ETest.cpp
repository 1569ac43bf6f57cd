// The castle bonuses of a player in legion 12 after a device login: the server's castle holders list gives
// the legion a castle of the base's district whose territory covers the base, and the tip button opens the
// bonus list, drawn headless to a picture.
#include "tests/e2e/DeviceLogin.h"

#include <SDL_image.h>

#include "engine/render/SdlRenderer.h"
#include "proto/MessageIds.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Widgets.h"
#include "src/core/app/TextIds.h"
#include "src/core/app/TextTable.h"
#include "src/features/game_world/HomeScene.h"
#include "src/features/world_map/PopupSuperCastleIncrease.h"
#include "src/core/world/WorldLayer.h"
#include "src/features/game_world/GameWorldLayer.h"
#include "src/net/requests/LegionRequests.h"
#include "support/Screenshot.h"

namespace {

using korvane::LayerManager;
using korvane::TT;

class WorldMapE2ETest : public e2etest::DeviceLoginTest {
protected:
    testserver::TestServerOptions serverOptions() override {
        auto o = DeviceLoginTest::serverOptions();
        o.scenarioFile = testsupport::sourceDir() / "testserver/scenarios/legion12.json";
        return o;
    }
};

// Share of pixels that differ from the top-left one: a blank picture has none.
double busyShareWorldMapE2E(const std::string& file) {
    SDL_Surface* s = IMG_Load(file.c_str());
    if (!s) return 0;
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
    const auto* px = static_cast<const std::uint32_t*>(rgba->pixels);
    const int stride = rgba->pitch / 4;
    std::size_t differ = 0;
    for (int y = 0; y < rgba->h; ++y)
        for (int x = 0; x < rgba->w; ++x) differ += px[y * stride + x] != px[0];
    const double share = static_cast<double>(differ) / (rgba->w * rgba->h);
    SDL_FreeSurface(rgba);
    SDL_FreeSurface(s);
    return share;
}

TEST_F(WorldMapE2ETest, CastleBonusListOfTheBaseFromTheHoldersPush) {
    const auto r = useHeadlessRenderer();
    ASSERT_NE(r, nullptr);
    using ListenerId = korvane::EventDispatcher::ListenerId;
    int lines = 0, briefs = 0;
    ASSERT_NO_FATAL_FAILURE(start());
    auto& bus = korvane::globalDispatcher();
    bus.addEventListener(svr::S2C_TROOP_LINES, ListenerId::token("lines"), [&](auto&, const auto&) { ++lines; });
    bus.addEventListener(svr::S2C_GUILD_BRIEF_INFO, ListenerId::token("brief"), [&](auto&, const auto&) { ++briefs; });
    ASSERT_TRUE(frames(listIn));
    loginScene()->onStart();
    ASSERT_TRUE(frames([] { return inHome() || LayerManager::live("InputNameLayer"); }));
    if (auto creation = std::dynamic_pointer_cast<korvane::InputNameLayer>(LayerManager::live("InputNameLayer")))
        creation->onStart();
    ASSERT_TRUE(frames(inHome));
    auto& player = korvane::Player::instance();
    ASSERT_EQ(player.charInfo->guildid(), 12);
    // The scenario's own pushes: the holders list, then the march lines; the plates' legion brief on asking.
    ASSERT_TRUE(frames([&] { return lines > 0 && player.mapEmpireNodeOccupiedInfo.has_value(); }, 300));
    korvane::ProtoBuilder::sendC2SGetGuildBriefInfo(12);
    ASSERT_TRUE(frames([&] { return briefs > 0; }));

    // The super castle 37 (district 9, place 10, among others sub-districts 33 to 38) goes to legion 12, and
    // castle 36 of district 8, which the base's bonus leaves out.
    std::vector<int> holders(37, 0);
    holders[35] = holders[36] = 12;
    server->game().push("S2C_MAP_EMPIRE_NODE_OCCUPIED_INFO", {{"values", holders}});
    ASSERT_TRUE(frames([&] { return player.mapEmpireNodeOccupiedInfo == holders; }));
    const auto& world = korvane::currentWorldLayer();
    ASSERT_NE(world, nullptr);
    const auto buffs = world->getCastleBuff(12, player.charInfo->basex(), player.charInfo->basey());
    ASSERT_TRUE(buffs.has_value());
    const auto& row = *buffs->front();
    EXPECT_EQ(row.at("castleLocationCombination"), "10");

    auto home = std::dynamic_pointer_cast<korvane::game_world::HomeScene>(
        engine::Director::instance().findSceneView("HomeScene"));
    ASSERT_NE(home, nullptr);
    ASSERT_TRUE(frames([&] { return home->tipButtons->isButtonExist("btnCastleIncrease"); }, 120));
    home->openCastleBonus();
    auto popup = std::dynamic_pointer_cast<korvane::PopupSuperCastleIncrease>(
        LayerManager::getModal("PopupSuperCastleIncrease"));
    ASSERT_NE(popup, nullptr);
    seconds(0.5f);

    // The three super-castle rows, then the castle's rates above 0 with the bonus's name as source.
    const std::string name = row.at("buffName");
    using Row = korvane::PopupSuperCastleIncrease::Row;
    const std::vector<Row> expected{
        {"kuangjingshengji.png", TT(korvane::txt::worldmap::SuperCastleMinesYield).text(), std::nullopt},
        {"quanmiankaicai.png", TT(korvane::txt::worldmap::SuperCastleGatheringFaster).text(), std::nullopt},
        {"xingjun.png", TT(korvane::txt::worldmap::SuperCastleMarchesMove).text(), std::nullopt},
        {"kuangjingshengji.png", TT(korvane::txt::common::YieldSpeed).text() + "50%", name},
        {"quanmiankaicai.png", TT(korvane::txt::common::Shelter).text() + "20%", name},
        {"shanghaiqianghua.png", TT(korvane::txt::worldmap::GuardAttack).text() + "30%", name},
        {"fanrong.png", TT(korvane::txt::common::ProsperityLoss).text() + "10%", name},
    };
    EXPECT_EQ(popup->rows(), expected);
    auto list = popup->child<engine::ui::ListView>("list");
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->getItems().size(), expected.size());
    auto from = std::dynamic_pointer_cast<engine::ui::Text>(list->getItems()[3]->findChildByName("labFrom"));
    ASSERT_NE(from, nullptr);
    EXPECT_EQ(from->getString(), TT(korvane::txt::worldmap::From).text() + ":" + name);

    const std::string file = testsupport::shootFrame(*r, "worldmap_castle_bonus.png",
                                                     [] { engine::Director::instance().step(0.016f); });
    ASSERT_FALSE(file.empty());
    EXPECT_GT(busyShareWorldMapE2E(file), 0.2);
    engine::Director::instance().setRenderer(nullptr);
}

// The world scene after the login shows the map's ground around the base, with the legion's plates once its
// castles are held around it.
TEST_F(WorldMapE2ETest, TheWorldSceneShowsTheGroundAroundTheBase) {
    const auto r = useHeadlessRenderer();
    ASSERT_NE(r, nullptr);
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_TRUE(frames(listIn));
    loginScene()->onStart();
    ASSERT_TRUE(frames([] { return inHome() || LayerManager::live("InputNameLayer"); }));
    if (auto creation = std::dynamic_pointer_cast<korvane::InputNameLayer>(LayerManager::live("InputNameLayer")))
        creation->onStart();
    ASSERT_TRUE(frames(inHome));
    auto& player = korvane::Player::instance();
    // The scenario's holders (its own push a second after the entry, and the answer to the world map view's
    // question, in whichever order they come) give legion 12 the super castle, whose territory covers the base's
    // sub-district, and castle 36.
    ASSERT_TRUE(frames([&] {
        const auto& held = player.mapEmpireNodeOccupiedInfo;
        return held && held->size() == 37 && (*held)[36] == 12 && (*held)[35] == 12;
    }));

    // The start-up popups and the world map's first-visit tour stand aside for the picture.
    closeStartupPopups(20, false);
    LayerManager::changeScene(korvane::SceneType::kWorld);
    if (auto* scene = engine::Director::instance().getRunningScene()) scene->removeChildByName("guideNode");
    auto gw = std::dynamic_pointer_cast<korvane::GameWorldLayer>(LayerManager::live("GameWorldLayer"));
    ASSERT_NE(gw, nullptr);
    ASSERT_NE(gw->worldLayer, nullptr);
    const auto& bg = gw->worldLayer->mapBackground;
    const auto& world = korvane::currentWorldLayer();
    EXPECT_EQ(world->curTileX, player.charInfo->basex());
    EXPECT_EQ(world->curTileY, player.charInfo->basey());
    seconds(1.0f);
    EXPECT_GT(bg->shownTiles(), 40u);
    EXPECT_TRUE(bg->tileSpriteAt(world->curTileX, world->curTileY));
    // The base's sub-districts belong to legion 12: its plates stand on the even tiles there.
    EXPECT_GT(bg->plateCount(), 0u);

    const std::string file = testsupport::shootFrame(*r, "worldmap_ground.png",
                                                     [] { engine::Director::instance().step(0.016f); });
    ASSERT_FALSE(file.empty());
    EXPECT_GT(busyShareWorldMapE2E(file), 0.5);

    // A pan a few districts' tiles away shows land with its own patches, woods and hills, not open sea.
    gw->worldLayer->gotoTile(world->curTileX + 12, world->curTileY - 9);
    seconds(1.0f);
    EXPECT_GT(bg->shownTiles(), 40u);
    const std::string panned = testsupport::shootFrame(*r, "worldmap_panned.png",
                                                       [] { engine::Director::instance().step(0.016f); });
    ASSERT_FALSE(panned.empty());
    EXPECT_GT(busyShareWorldMapE2E(panned), 0.5);
    engine::Director::instance().setRenderer(nullptr);
}

}  // namespace
