#pragma once
// A clean director with a running scene, a manual clock and the null renderer recording quads.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include <memory>
#include <string>

#include "engine/platform/Clock.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/Font.h"
#include "engine/render/Texture.h"
#include "engine/scene/Director.h"
#include "engine/scene/SpriteFrame.h"
#include "support/TempDir.h"

namespace scenetest {

class SceneTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Director::instance().reset();
        engine::FileUtils::instance().reset();
        engine::TextureCache::instance().reset();
        engine::SpriteFrameCache::instance().reset();
        engine::AnimationCache::instance().reset();
        clock = std::make_shared<engine::ManualClock>();
        engine::Clock::install(clock);
        null = std::make_shared<engine::NullRenderer>();
        null->setRecording(true);
        director().setRenderer(null);
        scene = engine::Scene::create();
        director().runWithScene(scene);
        director().restartFrameClock();
    }
    void TearDown() override {
        engine::Director::instance().reset();
        engine::TextureCache::instance().reset();
        engine::SpriteFrameCache::instance().reset();
        engine::FileUtils::instance().reset();
        engine::Clock::install(nullptr);
    }
    engine::Director& director() { return engine::Director::instance(); }
    // Advances the manual clock and runs one frame through the real loop.
    void frame(float dt) {
        clock->advance(dt);
        director().mainLoop();
    }

    std::shared_ptr<engine::ManualClock> clock;
    std::shared_ptr<engine::NullRenderer> null;
    std::shared_ptr<engine::Scene> scene;
};

// Writes a w x h PNG of one colour (or a left/right split) into the folder.
inline std::string writePng(const testsupport::TempDir& dir, const std::string& name, int w, int h,
                            SDL_Color left, SDL_Color right) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_Rect l{0, 0, w / 2, h}, r{w / 2, 0, w - w / 2, h};
    SDL_FillRect(s, &l, SDL_MapRGBA(s->format, left.r, left.g, left.b, left.a));
    SDL_FillRect(s, &r, SDL_MapRGBA(s->format, right.r, right.g, right.b, right.a));
    auto path = dir.path() / name;
    std::filesystem::create_directories(path.parent_path());
    IMG_SavePNG(s, path.string().c_str());
    SDL_FreeSurface(s);
    return path.string();
}

}  // namespace scenetest
