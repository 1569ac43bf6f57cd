// The incoming-attacks popup after a device login into legion 12: the legion's record says attacks are
// coming, the main scene's tip opens the popup, the server lists the troops on the legion's castles, and a tap
// on a castle shows it on the world map and removes the popup; drawn headless.
#include <gtest/gtest.h>

#include <SDL_image.h>

#include "engine/render/SdlRenderer.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Widgets.h"
#include "src/core/app/TextIds.h"
#include "src/core/app/TextTable.h"
#include "src/features/game_world/HomeScene.h"
#include "src/features/game_world/TipButtonsStack.h"
#include "src/ui/LayerManager.h"
#include "src/features/castle_war/AttackFortressLayer.h"
#include "src/ui/ViewNodes.h"
#include "src/features/world_map/WorldLayerView.h"
#include "src/core/data/GConfig.h"
#include "src/core/model/GuideTables.h"
#include "src/core/model/Player.h"
#include "support/Screenshot.h"
#include "tests/e2e/DeviceLogin.h"
#include "tests/e2e/PictureChecks.h"

namespace {

using korvane::LayerManager;

class AttackFortressE2ETest : public e2etest::DeviceLoginTest {
protected:
    testserver::TestServerOptions serverOptions() override {
        auto o = DeviceLoginTest::serverOptions();
        o.scenarioFile = testsupport::sourceDir() / "testserver/scenarios/legion12.json";
        return o;
    }
    static engine::NodePtr tipButton() {
        auto home = korvane::game_world::HomeScene::current();
        if (!home || !home->tipButtons) return nullptr;
        for (const auto& b : home->tipButtons->getButtons())
            if (b->getName() == "btnGuildAttacked") return b;
        return nullptr;
    }
    static std::shared_ptr<korvane::AttackFortressLayer> popup() {
        return std::dynamic_pointer_cast<korvane::AttackFortressLayer>(LayerManager::getModal("AttackFortressLayer"));
    }
    static std::string text(engine::Node& row, const std::string& name) {
        auto* t = dynamic_cast<engine::ui::Text*>(korvane::viewnodes::findIn(&row, name));
        return t ? t->getString() : std::string();
    }
};

TEST_F(AttackFortressE2ETest, TheTipOpensTheListAndACastleTapShowsItOnTheWorldMap) {
    const auto r = useHeadlessRenderer();
    ASSERT_NE(r, nullptr);
    ASSERT_NO_FATAL_FAILURE(toQuietHome());
    // The legion's full record says attacks are coming: the tip stands in the main scene's column.
    ASSERT_TRUE(frames([] { return tipButton() != nullptr; }));
    // Whatever the start-up still opened over the scene (the daily offers' popups) goes first.
    seconds(0.5f);
    for (const auto& name : std::vector<std::string>(LayerManager::stack()))
        if (name != "HomeLayer" && name != "GameWorldLayer") LayerManager::removeLayer(name);
    if (auto scene = LayerManager::getCurrentScene()) {
        std::vector<engine::NodePtr> popups;
        for (const auto& c : scene->getChildren())
            if (!c->getName().empty() && LayerManager::getModal(c->getName()) == c) popups.push_back(c);
        for (const auto& c : popups) c->removeFromParent();
    }
    seconds(0.1f);
    tap(*tipButton());
    ASSERT_TRUE(frames([] {
        auto p = popup();
        return p && p->troops().size() == 3;
    }));
    LayerManager::removeLoadingEx("ack");
    seconds(0.5f);
    auto p = popup();
    const auto rows = p->child<engine::ui::ListView>("lvNearby")->getItems();
    ASSERT_EQ(rows.size(), 3u);
    // The scenario's order: Rook of legion Steel on castle 36, NPC city 5 without owner on the super castle,
    // Kestrel of the Giants on castle 36.
    const auto* c36 = korvane::GCfg("castleConfig").byPosition(36);
    const auto* city5 = korvane::GCfg("NpcCity").byKey(std::int64_t{5});
    ASSERT_NE(c36, nullptr);
    ASSERT_NE(city5, nullptr);
    const std::string at36 = c36->value("castleName", std::string()) + "(" + std::to_string(c36->value("castleX", 0)) +
                             "," + std::to_string(c36->value("castleY", 0)) + ")";
    EXPECT_EQ(text(*rows[0], "labAttackName"), "Rook");
    EXPECT_EQ(text(*rows[0], "labCorpsName"), "Steel");
    EXPECT_EQ(text(*rows[0], "labAttackPosName"), at36);
    EXPECT_EQ(text(*rows[1], "labAttackName"), city5->value("name", std::string()));
    EXPECT_EQ(text(*rows[1], "labCorpsName"), korvane::TT(korvane::txt::attackfortress::NoneText).text());
    EXPECT_EQ(text(*rows[1], "labAttackPosName").rfind(")"), text(*rows[1], "labAttackPosName").size() - 1);
    EXPECT_EQ(text(*rows[2], "labCorpsName"), "Giants");

    const std::string file = testsupport::shootFrame(*r, "attack_fortress.png", [] { seconds(0.016f); });
    ASSERT_FALSE(file.empty());
    SDL_Surface* pic = IMG_Load(file.c_str());
    ASSERT_NE(pic, nullptr);
    EXPECT_GT(e2etest::busyShare(pic), 0.05);
    SDL_FreeSurface(pic);

    // The first row's castle: the world view shows it, centred on its tile, and the popup is gone. (A first
    // visit's world tour would show the base first: this player has had it.)
    const auto tour = korvane::GuideName::subGuideType(korvane::GuideName::World);
    ASSERT_TRUE(tour.has_value());
    korvane::Player::instance().charInfo->mutable_subguidestats()->add_values(*tour);
    auto* target = korvane::viewnodes::findIn(rows[0].get(), "labAttackPosName");
    ASSERT_NE(target, nullptr);
    tap(*target);
    seconds(0.3f);
    EXPECT_EQ(popup(), nullptr);
    auto world = korvane::currentWorldView();
    ASSERT_NE(world, nullptr);
    EXPECT_TRUE(world->isVisible());
    EXPECT_EQ(world->curTileX, c36->value("castleX", 0));
    EXPECT_EQ(world->curTileY, c36->value("castleY", 0));
    EXPECT_FALSE(testsupport::shootFrame(*r, "attack_fortress_world.png", [] { seconds(0.016f); }).empty());
}

}  // namespace
