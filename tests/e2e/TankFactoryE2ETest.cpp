// The tank factory at base site 2, reached as a player would: device login against the test server, a tap
// on the site and on the queue tab; drawn headless to a picture. Then an order through the picker is
// answered from the server's state. The science centre shows its research list the same way.
#include <gtest/gtest.h>

#include <algorithm>

#include <SDL_image.h>

#include "engine/render/SdlRenderer.h"
#include "engine/scene/Director.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Widgets.h"
#include "src/core/app/TextIds.h"
#include "src/features/buildings/ChariotProduceLayer.h"
#include "src/features/buildings/ManuFactoryLayer.h"
#include "src/features/buildings/RefitLayer.h"
#include "src/features/buildings/TankFactoryLayer.h"
#include "src/features/buildings/TechnologyLayer.h"
#include "src/features/game_world/BaseLayer.h"
#include "src/features/game_world/GameWorldLayer.h"
#include "src/ui/LayerManager.h"
#include "src/core/model/Player.h"
#include "support/Screenshot.h"
#include "tests/e2e/DeviceLogin.h"
#include "tests/e2e/PictureChecks.h"

namespace {

using e2etest::busyShare;
using korvane::LayerManager;
using korvane::Player;

class TankFactoryE2ETest : public e2etest::DeviceLoginTest {
protected:
};

TEST_F(TankFactoryE2ETest, QueuePageOfSiteTwoAndAnOrderAnswered) {
    const auto r = useHeadlessRenderer();
    ASSERT_NE(r, nullptr);
    toQuietHome();

    auto world = std::dynamic_pointer_cast<korvane::GameWorldLayer>(LayerManager::live("GameWorldLayer"));
    ASSERT_NE(world, nullptr);
    ASSERT_NE(world->baseLayer, nullptr);
    tapSite(*world->baseLayer, 2);
    seconds(0.8f);
    auto screen = std::dynamic_pointer_cast<korvane::TankFactoryLayer>(LayerManager::live("TankFactoryLayer"));
    ASSERT_NE(screen, nullptr);
    ASSERT_TRUE(LayerManager::isShowing("TankFactoryLayer"));
    EXPECT_EQ(screen->instId(), 2);
    tap(*screen->child("btnProducing"));
    seconds(0.2f);
    EXPECT_EQ(screen->shownPage(), 3);
    EXPECT_EQ(screen->child<engine::ui::Button>("btnProducing")->getTitleText(),
              korvane::TT(korvane::txt::production::Queue).text());
    const auto rows = screen->queueRows();
    ASSERT_EQ(rows.size(), 1u);  // the default player's 5 tanks 101
    EXPECT_EQ(rows[0]->job().tankinfo().id(), 101);
    EXPECT_EQ(rows[0]->job().tankinfo().count(), 5);

    const std::string file = testsupport::shootFrame(*r, "tank_factory_queue.png", [&] { seconds(0.016f); });
    ASSERT_FALSE(file.empty());
    SDL_Surface* s = IMG_Load(file.c_str());
    ASSERT_NE(s, nullptr);
    EXPECT_GT(busyShare(s), 0.05);
    SDL_FreeSurface(s);

    // The production list and the picker of its first row.
    tap(*screen->child("btnProduced"));
    seconds(0.1f);
    EXPECT_EQ(screen->shownPage(), 2);
    EXPECT_FALSE(testsupport::shootFrame(*r, "tank_factory_list.png", [&] { seconds(0.016f); }).empty());
    tap(*screen->productionList()->getItems().front()->findChildByName("btnProduce"));
    seconds(0.1f);
    auto picker = std::dynamic_pointer_cast<korvane::ChariotProduceLayer>(
        LayerManager::getModal("ChariotProduceLayer"));
    ASSERT_NE(picker, nullptr);
    EXPECT_FALSE(testsupport::shootFrame(*r, "tank_count_picker.png", [&] { seconds(0.016f); }).empty());
    tap(*picker->child("btnClose"));
    seconds(0.1f);
    EXPECT_EQ(LayerManager::getModal("ChariotProduceLayer"), nullptr);
    tap(*screen->child("btnBuild"));
    seconds(0.1f);
    EXPECT_FALSE(testsupport::shootFrame(*r, "tank_factory_upgrade.png", [&] { seconds(0.016f); }).empty());

    // Factory 3 has room at VIP 2: an order of 4 tanks 101 spends their resources and comes back as a row.
    LayerManager::removeLayer("TankFactoryLayer");
    tapSite(*world->baseLayer, 3);
    seconds(0.8f);
    ASSERT_EQ(screen->instId(), 3);
    const auto iron = Player::instance().charInfo->ironres();
    screen->switchToPage(2);
    screen->produceTank(engine::Value::record({{"tankId", 101}, {"tankCount", 4}}));
    ASSERT_TRUE(frames([&] { return screen->queueRows().size() == 1; }));
    EXPECT_EQ(screen->shownPage(), 3);
    EXPECT_EQ(screen->queueRows()[0]->job().tankinfo().count(), 4);
    ASSERT_TRUE(frames([&] { return Player::instance().charInfo->ironres() == iron - 4 * 50; }));
    engine::Director::instance().reset();
}

// The refit factory's queue (the default player's refit of 2 tanks 204) and the item factory's recipes and
// picker, from base sites 4 and 6.
TEST_F(TankFactoryE2ETest, RefitAndItemFactoryFromTheirSites) {
    const auto r = useHeadlessRenderer();
    ASSERT_NE(r, nullptr);
    toQuietHome();
    auto world = std::dynamic_pointer_cast<korvane::GameWorldLayer>(LayerManager::live("GameWorldLayer"));
    ASSERT_NE(world, nullptr);

    // The screens as their sites open them (the sites' own taps are covered by the base view's tests).
    const auto open = [](const char* name, int instId) {
        const auto* b = Player::instance().findBuildingWithInstId(instId);
        ASSERT_NE(b, nullptr);
        LayerManager::createLayer(
            name, nullptr,
            engine::Value::record(
                {{"level", b->level()}, {"instId", b->instid()}, {"posId", b->positionid()}, {"id", b->id()}}));
        seconds(0.8f);
    };
    open("RefitLayer", 4);
    auto refit = std::dynamic_pointer_cast<korvane::RefitLayer>(LayerManager::live("RefitLayer"));
    ASSERT_NE(refit, nullptr);
    EXPECT_FALSE(testsupport::shootFrame(*r, "refit_upgrade.png", [&] { seconds(0.016f); }).empty());
    tap(*refit->child("btnProducing"));
    seconds(0.2f);
    ASSERT_EQ(refit->entries().size(), 1u);
    EXPECT_EQ(refit->entries()[0].tankId, 204);
    EXPECT_FALSE(testsupport::shootFrame(*r, "refit_queue.png", [&] { seconds(0.016f); }).empty());
    tap(*refit->child("btnRefit"));
    seconds(0.2f);
    EXPECT_FALSE(testsupport::shootFrame(*r, "refit_list.png", [&] { seconds(0.016f); }).empty());
    LayerManager::removeLayer("RefitLayer");
    seconds(0.1f);

    open("ManuFactoryLayer", 6);
    auto items = std::dynamic_pointer_cast<korvane::ManuFactoryLayer>(LayerManager::live("ManuFactoryLayer"));
    ASSERT_NE(items, nullptr);
    ASSERT_TRUE(items->production());
    EXPECT_FALSE(testsupport::shootFrame(*r, "item_factory_info.png", [&] { seconds(0.016f); }).empty());
    tap(*items->child("btnManu"));
    seconds(0.2f);
    EXPECT_EQ(items->shownPage(), 2);
    EXPECT_FALSE(testsupport::shootFrame(*r, "item_factory_recipes.png", [&] { seconds(0.016f); }).empty());
    tap(*items->child("btnProducing"));
    seconds(1.2f);
    ASSERT_EQ(items->records().size(), 1u);
    EXPECT_FALSE(testsupport::shootFrame(*r, "item_factory_queue.png", [&] { seconds(0.016f); }).empty());
    // VIP 2 leaves a second place: the picker of the first recipe, then an order the server starts.
    items->produce(0);
    seconds(0.2f);
    ASSERT_NE(LayerManager::getModal("ResProduceLayer"), nullptr);
    EXPECT_FALSE(testsupport::shootFrame(*r, "item_order_picker.png", [&] { seconds(0.016f); }).empty());
    LayerManager::getModal("ResProduceLayer")->removeFromParent();
    items->createBuff(engine::Value::record({{"itemId", 1}, {"itemCount", 2}}));
    ASSERT_TRUE(frames([&] { return items->records().size() == 2; }));
    EXPECT_EQ(items->shownPage(), 3);
    engine::Director::instance().reset();
}

TEST_F(TankFactoryE2ETest, ResearchListOfTheScienceCentre) {
    const auto r = useHeadlessRenderer();
    ASSERT_NE(r, nullptr);
    toQuietHome();

    // Site 5 lies outside the base's first view: the screen opens as the site would open it, on the player's
    // first science centre.
    LayerManager::createLayer("TechnologyLayer", nullptr, engine::Value::record({}));
    ASSERT_TRUE(frames([] { return LayerManager::live("TechnologyLayer") != nullptr; }));
    auto screen = std::dynamic_pointer_cast<korvane::TechnologyLayer>(LayerManager::live("TechnologyLayer"));
    ASSERT_NE(screen, nullptr);
    seconds(0.5f);
    tap(*screen->child("btnStudy"));
    seconds(0.2f);
    EXPECT_EQ(screen->page(), 2);
    ASSERT_FALSE(screen->rows().empty());
    const std::string file = testsupport::shootFrame(*r, "research_list.png", [&] { seconds(0.016f); });
    ASSERT_FALSE(file.empty());
    SDL_Surface* s = IMG_Load(file.c_str());
    ASSERT_NE(s, nullptr);
    EXPECT_GT(busyShare(s), 0.05);
    SDL_FreeSurface(s);
    // The scenario's running research (technology 13), further down the list.
    if (auto list = std::dynamic_pointer_cast<engine::ui::ListView>(screen->findChildByName("LvProduce"))) {
        const auto rows = list->getItems().size();
        if (rows > 1) list->jumpToPercentVertical(std::min(100.f, 100.f * 11 / static_cast<float>(rows - 1)));
        seconds(0.2f);
        EXPECT_FALSE(testsupport::shootFrame(*r, "research_list_running.png", [&] { seconds(0.016f); }).empty());
    }
}

}  // namespace
