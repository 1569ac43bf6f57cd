// The message box and the speed-up dialog drawn headless to PNGs to look at.
#include <gtest/gtest.h>

#include "proto/ExternalCommonProtocol.pb.h"
#include "support/Screenshot.h"

#include <filesystem>

#include "engine/render/SdlRenderer.h"
#include "src/ui/LayerManager.h"
#include "src/ui/dialogs/SpeedUpPopup.h"
#include "src/core/model/Player.h"
#include "src/core/data/GConfig.h"
#include "tests/src/ui/dialogs/DataTables.h"
#include "tests/src/ui/ViewsFixture.h"

namespace {

using korvane::LayerManager;

// Fixture that opens dialogs in front of a headless SdlRenderer handed to the Director. A test
// opens its dialog, advances the clock a little and then calls shoot, so the picture shows the
// dialog after it has settled.
class DialogShots : public viewstest::ViewsTest {
protected:
    void shoot(const std::string& name) {
        // The callback steps one 16 ms frame for shootFrame to capture. An empty result counts as
        // a failure, but a non-fatal one.
        EXPECT_FALSE(testsupport::shootFrame(*renderer, name, [&] { step(0.016f); }).empty());
    }
    void SetUp() override {
        ViewsTest::SetUp();
        engine::SdlRenderer::Options o;
        o.headless = true;
        renderer = engine::SdlRenderer::create(o);
        // A fatal failure here leaves SetUp before the null renderer reaches the Director, and the
        // test body is skipped.
        ASSERT_NE(renderer, nullptr);
        engine::Director::instance().setRenderer(renderer);
    }
    void TearDown() override {
        // The Director is reset while the fixture still holds its own reference to the renderer.
        engine::Director::instance().reset();
        ViewsTest::TearDown();
    }
    std::shared_ptr<engine::SdlRenderer> renderer;
};

TEST_F(DialogShots, ConfirmBox) {
    LayerManager::createModal("Popup11",
                              engine::Value::record({{"str",
                                                      "Spend 12 gold to finish this research now? The research centre "
                                                      "keeps its queue.\nSecond paragraph."},
                                                     {"btnVisible", true}}));
    advance(0.1f);
    shoot("dialogs_popup11.png");
}

TEST_F(DialogShots, SpeedupDialog) {
    auto& player = korvane::Player::instance();
    player.charInfo = std::make_shared<korvane::proto::CharInfoProto>();
    const auto now = player.getServerTime();
    auto* b = player.charInfo->mutable_buildings()->add_buildings();
    b->set_id(1);
    b->set_instid(7);
    b->set_level(3);
    // Server time is in seconds, the stored times in milliseconds. 200 s of a 600 s job have
    // passed, so it is one third done.
    b->set_upgradestarttime((now - 200) * 1000);
    b->set_upgradeendtime((now + 400) * 1000);
    viewstest::loadDataTables();

    // The list is kind, then id: kind 1 is a building, and 7 is its instid, not its id 1.
    LayerManager::createModal("Popup02", engine::Value::list({1, 7}));
    advance(0.6f);
    shoot("dialogs_popup02.png");
}

}  // namespace
