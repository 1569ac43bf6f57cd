// Frames of 10,000 sprites against plain loops over the same work, measured in the same run.
// Counters: "ratio" = frame time / baseline time (goals: 3x on the null renderer, 1.5x on SDL).
#include <benchmark/benchmark.h>

#include <SDL.h>

#include <chrono>
#include <cmath>
#include <vector>

#include "engine/platform/Clock.h"
#include "engine/render/SdlRenderer.h"
#include "engine/scene/Director.h"
#include "engine/scene/Sprite.h"

using namespace engine;

namespace {

constexpr int kSprites = 10000;

struct Layout {
    float x, y, angle;
};

std::vector<Layout> layouts() {
    std::vector<Layout> out;
    for (int i = 0; i < kSprites; ++i)
        out.push_back({static_cast<float>((i * 37) % 620 + 10), static_cast<float>((i * 53) % 940 + 10),
                       static_cast<float>((i * 7) % 360)});
    return out;
}

TexturePtr smallTexture() {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 16, 16, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, 200, 120, 40, 255));
    auto t = std::make_shared<Texture>(s, "bench");
    t->setKeepSurface(true);
    return t;
}

// A scene of 10,000 rotated sprites under one layer; returns the layer.
std::shared_ptr<Node> buildScene(const TexturePtr& tex, Vec2 offset = {}) {
    auto& d = Director::instance();
    auto scene = Scene::create();
    auto layer = Node::create();
    layer->setPosition(offset);
    scene->addChild(layer);
    for (auto& l : layouts()) {
        auto s = Sprite::createWithTexture(tex);
        s->setPosition(l.x, l.y);
        s->setRotation(l.angle);
        layer->addChild(s);
    }
    d.runWithScene(scene);
    d.step(0);  // the switch happens on the first frame
    return layer;
}

// The same transforms in a plain loop: parent times local, four corners each.
double plainTransforms(int rounds) {
    auto ls = layouts();
    std::vector<Mat4> local;
    for (auto& l : ls) {
        float r = l.angle * 3.14159265f / 180, c = std::cos(r), s = std::sin(r);
        Mat4 m;
        m.m[0] = c;
        m.m[1] = -s;
        m.m[4] = s;
        m.m[5] = c;
        m.m[12] = l.x - (c * 8 + s * 8);
        m.m[13] = l.y - (-s * 8 + c * 8);
        local.push_back(m);
    }
    Mat4 parent = Mat4::translation(0, 0);
    std::vector<Vec2> corners(local.size() * 4);
    auto start = std::chrono::steady_clock::now();
    for (int r = 0; r < rounds; ++r) {
        Vec2* out = corners.data();
        for (auto& m : local) {
            Mat4 w;
            w.m[0] = parent.m[0] * m.m[0] + parent.m[4] * m.m[1];
            w.m[1] = parent.m[1] * m.m[0] + parent.m[5] * m.m[1];
            w.m[4] = parent.m[0] * m.m[4] + parent.m[4] * m.m[5];
            w.m[5] = parent.m[1] * m.m[4] + parent.m[5] * m.m[5];
            w.m[12] = parent.m[0] * m.m[12] + parent.m[4] * m.m[13] + parent.m[12];
            w.m[13] = parent.m[1] * m.m[12] + parent.m[5] * m.m[13] + parent.m[13];
            for (Vec2 p : {Vec2(0, 0), Vec2(16, 0), Vec2(16, 16), Vec2(0, 16)}) *out++ = w.transform2(p);
        }
        benchmark::DoNotOptimize(corners.data());
        benchmark::ClobberMemory();
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / rounds;
}

template <class F>
double timed(benchmark::State& state, F&& frame) {
    double total = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        frame();
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    return total / static_cast<double>(state.iterations());
}

void BM_FrameNullRenderer(benchmark::State& state) {
    auto& d = Director::instance();
    d.reset();
    auto tex = smallTexture();
    auto layer = buildScene(tex);
    double baseline = plainTransforms(50);
    double frame = timed(state, [&] { d.step(0.016f); });
    state.counters["ratio"] = frame / baseline;
    const RenderStats& stats = d.getRenderer().stats();
    state.counters["quads"] = static_cast<double>(stats.quads) / static_cast<double>(stats.frames);
    d.reset();
}
BENCHMARK(BM_FrameNullRenderer)->Unit(benchmark::kMillisecond);

void BM_FrameSdlOffscreen(benchmark::State& state) {
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    auto& d = Director::instance();
    d.reset();
    SdlRenderer::Options o;
    o.headless = true;
    std::shared_ptr<SdlRenderer> r = SdlRenderer::create(o);
    if (!r) {
        state.SkipWithError("no SDL renderer");
        return;
    }
    d.setRenderer(r);
    auto tex = smallTexture();
    buildScene(tex);

    // Raw SDL: the same sprites as RenderCopyEx calls.
    SDL_Texture* raw = r->nativeTexture(*tex);
    auto ls = layouts();
    auto rawFrame = [&] {
        SDL_SetRenderDrawColor(r->sdl(), 0, 0, 0, 255);
        SDL_RenderClear(r->sdl());
        for (auto& l : ls) {
            SDL_FRect dst{l.x - 8, 960 - l.y - 8, 16, 16};
            SDL_RenderCopyExF(r->sdl(), raw, nullptr, &dst, l.angle, nullptr, SDL_FLIP_NONE);
        }
        SDL_RenderPresent(r->sdl());
    };
    rawFrame();
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < 10; ++i) rawFrame();
    double baseline = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / 10;
    double frame = timed(state, [&] { d.step(0.016f); });
    state.counters["ratio"] = frame / baseline;
    d.reset();
}
BENCHMARK(BM_FrameSdlOffscreen)->Unit(benchmark::kMillisecond);

// Hidden subtrees and off-screen sprites against an empty scene and the plain transforms.
void BM_HiddenSubtree(benchmark::State& state) {
    auto& d = Director::instance();
    d.reset();
    auto tex = smallTexture();
    // Both sides timed alike: a run of frames under one clock reading.
    auto perFrame = [&] {
        auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < 10000; ++i) d.step(0.016f);
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / 10000;
    };
    d.runWithScene(Scene::create());
    d.step(0);
    double empty = perFrame();
    auto layer = buildScene(tex);
    layer->setVisible(false);
    double hidden = perFrame();
    for (auto _ : state) d.step(0.016f);
    state.counters["hidden_over_empty"] = hidden / empty;
    d.reset();
}
BENCHMARK(BM_HiddenSubtree)->Unit(benchmark::kMicrosecond);

void BM_OffscreenSprites(benchmark::State& state) {
    auto& d = Director::instance();
    d.reset();
    auto tex = smallTexture();
    buildScene(tex, {2000, 0});  // every sprite far right of the screen
    double baseline = plainTransforms(50);
    double frame = timed(state, [&] { d.step(0.016f); });
    state.counters["ratio"] = frame / baseline;
    state.counters["quads"] = static_cast<double>(d.getRenderer().stats().quads);
    d.reset();
}
BENCHMARK(BM_OffscreenSprites)->Unit(benchmark::kMillisecond);

}  // namespace
