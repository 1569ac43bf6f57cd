// The command centre's secretaries, reached as a player would: device login against the test server, a tap
// on base site 1 and one on the secretaries tab; drawn headless to a picture.
#include <gtest/gtest.h>

#include <SDL_image.h>

#include "engine/render/SdlRenderer.h"
#include "src/features/buildings/CommandLayer.h"
#include "src/features/game_world/BaseLayer.h"
#include "src/features/game_world/GameWorldLayer.h"
#include "src/ui/LayerManager.h"
#include "support/Screenshot.h"
#include "tests/e2e/DeviceLogin.h"
#include "tests/e2e/PictureChecks.h"

namespace {

using korvane::LayerManager;

class CommandLayerE2ETest : public e2etest::DeviceLoginTest {};

TEST_F(CommandLayerE2ETest, SecretariesPageFromBaseSiteOne) {
    const auto r = useHeadlessRenderer();
    ASSERT_NE(r, nullptr);
    toQuietHome();

    auto world = std::dynamic_pointer_cast<korvane::GameWorldLayer>(LayerManager::live("GameWorldLayer"));
    ASSERT_NE(world, nullptr);
    ASSERT_NE(world->baseLayer, nullptr);
    ASSERT_TRUE(world->baseLayer->isVisible());
    // The command centre stands in view at the start; a site takes taps inside its building's rectangle.
    auto& base = *world->baseLayer;
    const auto rect = base.buildingBtnRect().at(base.site(1).name);
    tapAt(base.imgBase().convertToScreenSpace(
        {rect.origin.x + rect.size.width / 2, rect.origin.y + rect.size.height / 2}));
    seconds(0.6f);
    auto page = std::dynamic_pointer_cast<korvane::CommandLayer>(LayerManager::live("CommandLayer"));
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->buildingType(), 6);
    EXPECT_EQ(page->currentLevel(), 10);
    tap(*page->child("btnSec"));
    seconds(0.1f);
    ASSERT_EQ(page->page(), 2);
    // The default player's secretary 1 holds card 2 in slot 0.
    EXPECT_EQ(page->slot(1, 0).kind, korvane::CommandLayer::SlotState::Filled);
    EXPECT_EQ(page->slot(1, 0).card, 2);

    const std::string file = testsupport::shootFrame(*r, "command_layer_secretaries.png", [&] { seconds(0.016f); });
    ASSERT_FALSE(file.empty());
    SDL_Surface* s = IMG_Load(file.c_str());
    ASSERT_NE(s, nullptr);
    EXPECT_GT(e2etest::busyShare(s), 0.05);
    SDL_FreeSurface(s);
    engine::Director::instance().reset();
}

}  // namespace
