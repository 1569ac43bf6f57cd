#pragma once
// A clean director with a running scene, a manual clock and the null renderer recording quads.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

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

// What the null renderer was handed, quad by quad: the same textures, corners, colours, blends and clips.
inline bool sameSubmitted(const engine::NullRenderer::Submitted& x, const engine::NullRenderer::Submitted& y) {
    if (x.texture != y.texture || x.quad.source != y.quad.source || !(x.quad.color == y.quad.color) ||
        x.quad.blend != y.quad.blend || !(x.clip == y.clip) || x.toTarget != y.toTarget)
        return false;
    for (int i = 0; i < 4; ++i)
        if (x.quad.pos[i] != y.quad.pos[i] || x.quad.uv[i] != y.quad.uv[i]) return false;
    return true;
}

inline bool sameFrames(const std::vector<engine::NullRenderer::Submitted>& x,
                       const std::vector<engine::NullRenderer::Submitted>& y) {
    return std::equal(x.begin(), x.end(), y.begin(), y.end(), sameSubmitted);
}

// The scene visited from nothing, as the director's frame would visit it: below a recording no node replays
// or records its own.
inline std::vector<engine::NullRenderer::Submitted> visitedFromNothing(engine::Node& scene, bool culling = true) {
    auto& d = engine::Director::instance();
    engine::NullRenderer r;
    r.setRecording(true);
    r.beginFrame({});
    engine::VisitState st;
    st.renderer = &r;
    const engine::Size v = d.getVisibleSize();
    st.cullRect = engine::Rect(0, 0, v.width, v.height);
    st.culling = culling;
    st.eyeDistance = d.getZEye();
    st.eyeCenter = {v.width / 2, v.height / 2};
    st.recording = true;
    scene.visit(st, engine::Mat4::identity(), 255, engine::Color3B::white());
    return r.submitted();
}

// Writes a w x h PNG of one colour (or a left/right split) into the folder.
inline std::string writePng(const testsupport::TempDir& dir, const std::string& name, int w, int h, SDL_Color left,
                            SDL_Color right) {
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
