// The login scene and character creation drawn headless to PNGs to look at.
#include <gtest/gtest.h>

#include "support/Screenshot.h"

#include "tests/src/app/views/ViewsFixture.h"
#include "engine/render/SdlRenderer.h"
#include "src/app/MyApp.h"
#include "src/app/views/LayerManager.h"
#include "src/app/views/login/LoginScene.h"
#include "src/event/EventDispatcher.h"

namespace {

// Draws real frames without a window. The pictures are for a person to look at: a test fails when
// no picture results, not when it looks different.
class LoginShots : public viewstest::ViewsTest {
protected:
    void SetUp() override {
        ViewsTest::SetUp();
        renderer = engine::SdlRenderer::create({.headless = true});
        ASSERT_NE(renderer, nullptr);
        engine::Director::instance().setRenderer(renderer);
        scene = std::make_shared<korvane::LoginScene>();
        // Silences the scene, and has to come before it is shown.
        scene->music = [](korvane::LoginScene::MusicOp, const std::string&) {};
        scene->showWithScene();
        step(0);
    }
    void TearDown() override {
        // The scene, the listeners and the director's renderer go before the base fixture is taken
        // down.
        scene.reset();
        korvane::globalDispatcher().removeAllListeners();
        engine::Director::instance().reset();
        ViewsTest::TearDown();
    }
    // The callback advances one frame of 16 ms for the picture; an empty result means that none
    // was made.
    void shoot(const std::string& name) {
        EXPECT_FALSE(testsupport::shootFrame(*renderer, name, [&] { step(0.016f); }).empty());
    }
    std::shared_ptr<engine::SdlRenderer> renderer;
    std::shared_ptr<korvane::LoginScene> scene;
};

TEST_F(LoginShots, LoginScene) {
    advance(1.5f);
    shoot("login_scene.png");
}

TEST_F(LoginShots, CharacterCreation) {
    korvane::LayerManager::createLayer("InputNameLayer");
    advance(0.5f);
    shoot("login_input_name.png");
}

}  // namespace
