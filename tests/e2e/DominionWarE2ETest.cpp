// The dominion map after a device login as a legion member against a scenario with castle holders: the world
// view, the castle-war board's battle button, the district view of the own base and the nine-district overview,
// drawn headless; the held districts show their legions' colours.
#include <SDL.h>

#include <filesystem>
#include <fstream>

#include "engine/render/Texture.h"
#include "engine/scene/Director.h"
#include "engine/ui/ScrollView.h"
#include "src/features/game_world/GameWorldLayer.h"
#include "src/features/home/HomeLayer.h"
#include "src/ui/LayerManager.h"
#include "src/features/dominion/DominionWar.h"
#include "src/features/world_map/WorldLayerView.h"
#include "src/core/model/Player.h"
#include "support/Screenshot.h"
#include "tests/e2e/DeviceLogin.h"

namespace {

using korvane::LayerManager;
namespace dm = korvane::dominion;

class DominionWarE2ETest : public e2etest::DeviceLoginTest {
protected:
    // The legion-12 player (base in district 9) with castle holders of its own: the own legion holds the super
    // castle, Steel (7) places 1 and 2 of district 5 and Rook (31) its middle castle.
    testserver::TestServerOptions serverOptions() override {
        auto o = DeviceLoginTest::serverOptions();
        std::ifstream in(testsupport::sourceDir() / "testserver/scenarios/legion12.json");
        auto doc = nlohmann::json::parse(in);
        auto& push = doc["push"];
        for (auto it = push.begin(); it != push.end();)
            it = it->value("message", "") == "S2C_MAP_EMPIRE_NODE_OCCUPIED_INFO" ? push.erase(it) : it + 1;
        doc["castleHolders"] = {{"37", 12}, {"17", 7}, {"18", 7}, {"33", 31}};
        doc["legions"] = nlohmann::json::array({{{"guildId", 31}, {"name", "Rook"}}});
        scenario = std::make_unique<testsupport::TempDir>();
        scenario->write("dominion.json", doc.dump());
        o.scenarioFile = std::filesystem::path(scenario->str()) / "dominion.json";
        return o;
    }
    std::unique_ptr<testsupport::TempDir> scenario;
};

// The pixel under a design point of a picture the size of the visible screen.
engine::Color3B pixelAtDominionWarE2E(const std::string& file, engine::Vec2 at) {
    SDL_Surface* loaded = engine::loadSurfaceFromFile(file);
    if (!loaded) return {};
    SDL_Surface* s = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    const auto visible = engine::Director::instance().getVisibleSize();
    const int x = static_cast<int>(at.x * static_cast<float>(s->w) / visible.width);
    const int y = s->h - 1 - static_cast<int>(at.y * static_cast<float>(s->h) / visible.height);
    engine::Color3B c;
    if (x >= 0 && y >= 0 && x < s->w && y < s->h) {
        const auto* p = static_cast<const Uint8*>(s->pixels) + y * s->pitch + x * 4;
        c = {p[0], p[1], p[2]};
    }
    SDL_FreeSurface(s);
    return c;
}

int distance2DominionWarE2E(engine::Color3B a, engine::Color3B b) {
    const int r = a.r - b.r, g = a.g - b.g, bl = a.b - b.b;
    return r * r + g * g + bl * bl;
}

TEST_F(DominionWarE2ETest, TheBattleButtonOpensTheMapInTheHoldersColours) {
    const e2etest::MissingArt missing;  // the map asks for no art that nothing provides
    const auto r = e2etest::useHeadlessRenderer();
    ASSERT_NE(r, nullptr);
    ASSERT_NO_FATAL_FAILURE(toQuietHome());
    // The start-up popups stand aside for the pictures.
    closeStartupPopups(20, false);
    auto& player = korvane::Player::instance();
    LayerManager::changeScene(korvane::SceneType::kWorld);
    if (auto* scene = engine::Director::instance().getRunningScene()) scene->removeChildByName("guideNode");
    // The world view asks for the holders; the answer names the holding legions.
    std::vector<int> holders(37, 0);
    holders[36] = 12;
    holders[16] = holders[17] = 7;
    holders[32] = 31;
    ASSERT_TRUE(frames([&] {
        return player.mapEmpireNodeOccupiedInfo == holders && player.guildNameCache.count(31) &&
               player.guildNameCache.count(12);
    }));
    EXPECT_EQ(player.guildNameCache.at(31), "Rook");

    // The legion's record with its members' bases, the player's own from its base.
    ASSERT_TRUE(frames([&] {
        const auto* m = player.guildInfo.getAllMembers();
        return m && m->size() == 4;
    }));
    const auto self = player.guildInfo.getMember(player.charInfo->cid());
    ASSERT_NE(self, nullptr);
    EXPECT_EQ(std::pair(self->x(), self->y()), std::pair(player.charInfo->basex(), player.charInfo->basey()));

    auto gw = std::dynamic_pointer_cast<korvane::GameWorldLayer>(LayerManager::live("GameWorldLayer"));
    ASSERT_NE(gw, nullptr);
    auto hud = std::dynamic_pointer_cast<korvane::HomeLayer>(gw->homeLayer);
    ASSERT_NE(hud, nullptr);
    ASSERT_NE(hud->castleWarBoard.buttonBattle, nullptr);
    tap(*hud->castleWarBoard.buttonBattle);
    std::shared_ptr<korvane::DominionWar> map;
    ASSERT_TRUE(frames([&] {
        map = std::dynamic_pointer_cast<korvane::DominionWar>(LayerManager::live("DominionWar"));
        return map != nullptr;
    }));
    seconds(0.5f);
    if (auto box = LayerManager::getModal("Popup11")) box->removeFromParent();  // the move-base offer
    EXPECT_EQ(map->currentDistrict(), 9);
    // Steel (the leader), the player and Anvil have their bases in district 9, Flint in district 6.
    EXPECT_EQ(map->districtBubbles().size(), 3u);
    EXPECT_EQ(map->colours(), (std::map<int, int>{{12, dm::kOwnColour}, {7, dm::kPalette[0]}, {31, dm::kPalette[1]}}));

    std::string file = testsupport::shootFrame(*r, "dominion_district.png",
                                               [] { engine::Director::instance().step(0.016f); });
    ASSERT_FALSE(file.empty());
    EXPECT_GT(e2etest::colours(std::filesystem::absolute(file).string()), 50u);
    // The super castle's territory in the own legion's colour around the middle of the district.
    EXPECT_TRUE(map->gridCell(45)->isVisible());
    EXPECT_EQ(map->gridCell(45)->getColor(), dm::colourOf(dm::kOwnColour));

    // The overview, panned so that district 9 and the left half of district 5 are in view.
    map->gotoNineDistrict();
    EXPECT_TRUE(map->leaderBubble()->isVisible());
    EXPECT_EQ(map->memberBubbles().size(), 2u);
    auto scroll = map->child<engine::ui::ScrollView>("scroll");
    const float h = engine::Director::instance().getVisibleSize().height;
    scroll->setInnerContainerPosition({-1130, -(680 - h / 2)});
    seconds(0.2f);
    file = testsupport::shootFrame(*r, "dominion_overview.png", [] { engine::Director::instance().step(0.016f); });
    ASSERT_FALSE(file.empty());
    const std::string path = std::filesystem::absolute(file).string();
    struct Case {
        int district, cell, colour;
    };
    const std::vector<engine::Color3B> legions = {dm::colourOf(dm::kOwnColour), dm::colourOf(dm::kPalette[0]),
                                                  dm::colourOf(dm::kPalette[1])};
    for (const auto& c : std::vector<Case>{{9, 5, dm::kOwnColour},
                                           {5, 1, dm::kPalette[0]},
                                           {5, 2, dm::kPalette[0]},
                                           {5, 3, dm::kPalette[0]},
                                           {5, 5, dm::kPalette[1]}}) {
        auto cell = map->overviewCell(c.district, c.cell);
        ASSERT_TRUE(cell->isVisible()) << c.district << "/" << c.cell;
        // A cell's middle, or right of it where a castle stands, clear of its mark, label and title.
        const auto size = cell->getContentSize();
        const float dx = c.cell == 2 ? 0 : 70;
        const auto at = cell->convertToWorldSpace({size.width / 2 + dx, size.height / 2 + 2});
        const auto seen = pixelAtDominionWarE2E(path, at);
        const auto want = dm::colourOf(c.colour);
        for (const auto& other : legions) {
            if (other == want) continue;
            EXPECT_LT(distance2DominionWarE2E(seen, want), distance2DominionWarE2E(seen, other))
                << c.district << "/" << c.cell << " at " << at.x << "," << at.y << " seen " << int(seen.r) << ","
                << int(seen.g) << "," << int(seen.b);
        }
    }

    // The super castle's own panel names the holder the map shows, on the world map and in the player record.
    LayerManager::removeLayer("DominionWar");
    seconds(0.1f);
    EXPECT_EQ(player.charInfo->empiremainbldginfo().curoccupyguildinfo().guildid(), 12);
    auto world = gw->worldLayer;
    world->gotoTile(300, 300);
    ASSERT_TRUE(frames([&] {
        const auto* at = world->cell(300, 300);
        return at && at->detail != nullptr;
    }));
    world->onTileClicked(300, 300);
    ASSERT_TRUE(frames([] { return LayerManager::isShowing("SuperCastleLayer"); }));
    auto panel = LayerManager::live("SuperCastleLayer");
    ASSERT_TRUE(frames([&] {
        auto holder = std::dynamic_pointer_cast<engine::ui::Text>(panel->child("labHolder"));
        return holder && holder->getString() == "Iron";
    }));
    seconds(0.3f);
    EXPECT_FALSE(testsupport::shootFrame(*r, "dominion_super_castle.png", [] {
                     engine::Director::instance().step(0.016f);
                 }).empty());
    EXPECT_EQ(missing.lines(), std::vector<std::string>{});
    engine::Director::instance().setRenderer(nullptr);
}

}  // namespace
