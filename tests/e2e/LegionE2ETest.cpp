// The legion base after a device login against the legion-12 scenario: base site 10 asks for the legion's
// record and enters the legion scene on its arrival, with the levels on the badges at once; drawn headless.
// Then the legion is left for the base, and the list page founds a new one against the server's state.
#include <gtest/gtest.h>

#include <SDL_image.h>

#include "engine/render/SdlRenderer.h"
#include "engine/ui/ScrollView.h"
#include "src/core/app/HttpHelpers.h"
#include "src/features/game_world/BaseLayer.h"
#include "src/features/game_world/GameWorldLayer.h"
#include "src/ui/LayerManager.h"
#include "src/features/legion/LegionListLayer.h"
#include "src/features/legion/LegionLayer.h"
#include "src/net/requests/LegionRequests.h"
#include "support/Screenshot.h"
#include "tests/e2e/DeviceLogin.h"
#include "tests/e2e/PictureChecks.h"

namespace {

using korvane::LayerManager;
using korvane::SceneType;

class LegionE2ETest : public e2etest::DeviceLoginTest {
protected:
    testserver::TestServerOptions serverOptions() override {
        auto o = DeviceLoginTest::serverOptions();
        o.scenarioFile = testsupport::sourceDir() / "testserver/scenarios/legion12.json";
        return o;
    }
};

TEST_F(LegionE2ETest, BaseSiteTenEntersTheLegionBaseWithItsBuildings) {
    const auto r = useHeadlessRenderer();
    ASSERT_NE(r, nullptr);
    toQuietHome();
    // The start-up popups and a first-visit tour stand aside for the tap.
    closeStartupPopups();
    auto w = world();
    ASSERT_NE(w, nullptr);
    tapSite(*w->baseLayer, 10);
    ASSERT_TRUE(frames([&] { return w->legionLayer != nullptr; }));
    EXPECT_EQ(LayerManager::showSceneType(), SceneType::kLegion);
    auto legion = std::dynamic_pointer_cast<korvane::LegionLayer>(w->legionLayer);
    ASSERT_NE(legion, nullptr);
    // The record that switched the scene also reached the new view.
    EXPECT_EQ(legion->levelText("btnHall"), "3");
    EXPECT_EQ(legion->levelText("btnScience"), "2");
    seconds(0.5f);
    const auto screen = engine::Director::instance().getVisibleSize();
    for (const auto& b : korvane::LegionLayer::buildings()) {
        SCOPED_TRACE(b.node);
        auto node = legion->buildingNode(b.node);
        ASSERT_NE(node, nullptr);
        EXPECT_TRUE(node->isVisibleInTree());
        const auto size = node->getContentSize();
        const auto at = node->convertToWorldSpace({size.width / 2, size.height / 2});
        EXPECT_TRUE(at.x > 0 && at.x < screen.width && at.y > 0 && at.y < screen.height) << at.x << "," << at.y;
    }
    const std::string file = testsupport::shootFrame(*r, "legion_base.png", [&] { seconds(0.016f); });
    ASSERT_FALSE(file.empty());
    SDL_Surface* pic = IMG_Load(file.c_str());
    ASSERT_NE(pic, nullptr);
    EXPECT_GT(e2etest::busyShare(pic), 0.05);
    SDL_FreeSurface(pic);

    // Leaving goes back to the base; the list page then founds a legion from the server's state.
    korvane::ProtoBuilder::sendC2SQuitGuild(12);
    ASSERT_TRUE(frames([&] { return LayerManager::showSceneType() == SceneType::kBase; }));
    EXPECT_EQ(w->legionLayer, nullptr);
    ASSERT_TRUE(state() && state()->legion.full.is_null());
    LayerManager::removeLoadingEx("ack");
    LayerManager::createLayer("ArmyGroupLayer");
    auto page = std::dynamic_pointer_cast<korvane::LegionListLayer>(LayerManager::live("ArmyGroupLayer"));
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(frames([&] { return page->entryCount() == 2; }));  // the scenario names legions 12 and 7
    // Every listed legion has its level and its members, whichever answer of the scenario named it first.
    for (std::size_t i = 0; i < page->entryCount(); ++i) {
        const auto& row = page->list()->getItem(static_cast<int>(i));
        ASSERT_NE(row, nullptr);
        auto level = std::dynamic_pointer_cast<engine::ui::Text>(findNamed(*row, "labLevel"));
        auto members = std::dynamic_pointer_cast<engine::ui::Text>(findNamed(*row, "labMembers"));
        ASSERT_TRUE(level && members);
        EXPECT_NE(level->getString(), "0");
        EXPECT_NE(members->getString(), "0");
    }
    seconds(0.3f);
    EXPECT_FALSE(testsupport::shootFrame(*r, "legion_list.png", [&] { seconds(0.016f); }).empty());
    // The page's first-visit tour stands aside for the form and a legion's card.
    if (auto* scene = engine::Director::instance().getRunningScene()) scene->removeChildByName("guideNode");
    page->openRow(0);
    seconds(0.3f);
    EXPECT_FALSE(testsupport::shootFrame(*r, "legion_card.png", [&] { seconds(0.016f); }).empty());
    if (auto card = page->getChildByName("OtherGuildScan")) card->removeFromParent();
    page->switchToPage(2);
    seconds(0.3f);
    EXPECT_FALSE(testsupport::shootFrame(*r, "legion_found.png", [&] { seconds(0.016f); }).empty());
    engine::Director::instance().reset();
}

}  // namespace
