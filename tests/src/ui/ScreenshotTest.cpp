// A screen with a word notice over it and a spinning mask, drawn headless to a PNG to look at.
#include <gtest/gtest.h>

#include "support/Screenshot.h"

#include <SDL_image.h>

#include <filesystem>

#include "engine/render/SdlRenderer.h"
#include "src/ui/LayerManager.h"
#include "src/ui/StandInScreen.h"
#include "tests/src/ui/ViewsFixture.h"

namespace {

using korvane::LayerManager;

// Renders one composed frame without a window and reads the PNG back, which proves that layer,
// notice and mask can be drawn together through the SDL renderer.
class ViewsScreenshot : public viewstest::ViewsTest {};

TEST_F(ViewsScreenshot, ScreenNoticeAndMask) {
    engine::SdlRenderer::Options o;
    o.headless = true;
    std::shared_ptr<engine::SdlRenderer> r = engine::SdlRenderer::create(o);
    ASSERT_NE(r, nullptr);
    // Set before the layers are created, so all that follows works with this renderer.
    engine::Director::instance().setRenderer(r);
    LayerManager::add<korvane::StandIn<"TankFactoryLayer", true>>("TankFactoryLayer", "StandInScreen.csb");
    LayerManager::createLayer("TankFactoryLayer", nullptr, engine::Value::record({{"id", 3}, {"level", 7}}));
    LayerManager::createNotice({korvane::TextEntry("Not enough gold to speed this up")});
    LayerManager::showLoading();
    // A word notice stays for 1.5 s and moves only in its last half second, so at 0.6 s it is
    // still up and at rest.
    advance(0.6f);
    const std::string file = testsupport::shootFrame(*r, "views_screen_notice_mask.png", [&] { step(0.016f); });
    ASSERT_FALSE(file.empty());
    SDL_Surface* s = IMG_Load(file.c_str());
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->w, 640);
    SDL_FreeSurface(s);
    // The renderer belongs to this case alone, so the director is reset before another one runs.
    engine::Director::instance().reset();
}

}  // namespace
