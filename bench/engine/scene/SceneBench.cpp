// Frames of 10,000 and 40,000 sprites against plain loops over the same work, measured in the same run.
// Counters: "ratio" = frame time / baseline time (goals on the null renderer: 2x at 10,000 and 2.5x at
// 40,000; 1.5x on SDL). The sprites stand still, or their layer moves every frame (so every world matrix and
// corner is taken afresh, as the plain loop does); "replayed" = quads a frame sent from a still subtree's
// record. The world-map scene moves a few thousand nodes under a panning camera.
#include <benchmark/benchmark.h>

#include <SDL.h>

#include <chrono>
#include <algorithm>
#include <cmath>
#include <vector>

#include "bench/Alternating.h"
#include "engine/platform/Clock.h"
#include "engine/render/SdlRenderer.h"
#include "engine/scene/Director.h"
#include "engine/scene/Sprite.h"

using namespace engine;

namespace {

// Runs whole frames through the engine's shared Director and divides their time by that of a
// reference, in most cases a plain loop over the same geometry. Scenes are built from one small
// texture, handed to the director and stepped once before timing, because a new scene takes over
// on its first step. Both sides draw their positions from the same source, either layouts() or the
// WorldMap object, so they do matching work. The Director keeps its state between benchmarks, so
// each one resets it before building its scene.
constexpr int kSprites = 10000;

struct Layout {
    float x, y, angle;
};

// Spreads sprites by fixed arithmetic, not at random, so the scene and the plain loop get
// identical lists. Centres fall in x 10..629 and y 10..949, inside a 640x960 screen; sprite 20 is
// at (130, 130), turned 140 degrees.
std::vector<Layout> layouts(int count = kSprites) {
    std::vector<Layout> out;
    for (int i = 0; i < count; ++i)
        out.push_back({static_cast<float>((i * 37) % 620 + 10), static_cast<float>((i * 53) % 940 + 10),
                       static_cast<float>((i * 7) % 360)});
    return out;
}

// The 16x16 size is built into the plain loops: their corners at 16, their half size of 8 and the
// tile and flag offsets all change with it.
TexturePtr smallTexture() {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 16, 16, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, 200, 120, 40, 255));
    auto t = std::make_shared<Texture>(s, "bench");
    t->setKeepSurface(true);
    return t;
}

// A scene of rotated sprites under one layer; returns the layer.
std::shared_ptr<Node> buildScene(const TexturePtr& tex, Vec2 offset = {}, int count = kSprites) {
    auto& d = Director::instance();
    auto scene = Scene::create();
    auto layer = Node::create();
    layer->setPosition(offset);
    scene->addChild(layer);
    for (auto& l : layouts(count)) {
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
class PlainTransforms {
public:
    // Works out the local matrices ahead of time, so round() pays for products and corners but not
    // for sines and cosines.
    explicit PlainTransforms(int count = kSprites) {
        for (auto& l : layouts(count)) {
            float r = l.angle * 3.14159265f / 180, c = std::cos(r), s = std::sin(r);
            Mat4 m;
            m.m[0] = c;
            m.m[1] = -s;
            m.m[4] = s;
            m.m[5] = c;
            // Shifts the quad so that its centre (8, 8) lands on the sprite's position after the
            // turn. At 90 degrees c = 0 and s = 1, so x = 130 gives m[12] = 122, and the centre
            // maps to 8 + 122 = 130.
            m.m[12] = l.x - (c * 8 + s * 8);
            m.m[13] = l.y - (-s * 8 + c * 8);
            local_.push_back(m);
        }
        // round() writes through a bare pointer with no bounds check, so this must stay at four
        // corners per matrix.
        corners_.resize(local_.size() * 4);
    }
    void setParent(const Mat4& parent) { parent_ = parent; }
    void round() {
        Vec2* out = corners_.data();
        for (auto& m : local_) {
            Mat4 w;
            // Parent times local, written out for just the six entries that a flat transform uses.
            w.m[0] = parent_.m[0] * m.m[0] + parent_.m[4] * m.m[1];
            w.m[1] = parent_.m[1] * m.m[0] + parent_.m[5] * m.m[1];
            w.m[4] = parent_.m[0] * m.m[4] + parent_.m[4] * m.m[5];
            w.m[5] = parent_.m[1] * m.m[4] + parent_.m[5] * m.m[5];
            w.m[12] = parent_.m[0] * m.m[12] + parent_.m[4] * m.m[13] + parent_.m[12];
            w.m[13] = parent_.m[1] * m.m[12] + parent_.m[5] * m.m[13] + parent_.m[13];
            for (Vec2 p : {Vec2(0, 0), Vec2(16, 0), Vec2(16, 16), Vec2(0, 16)}) *out++ = w.transform2(p);
        }
        // Makes the compiler treat the corners as read; otherwise it could drop the whole loop as
        // having no effect.
        benchmark::DoNotOptimize(corners_.data());
        benchmark::ClobberMemory();
    }

private:
    std::vector<Mat4> local_;
    Mat4 parent_ = Mat4::translation(0, 0);
    std::vector<Vec2> corners_;
};

// Mean seconds for one round, with the parent left at a zero translation. A shifted layer costs
// the same arithmetic, so the figure also serves for scenes placed elsewhere.
double plainTransforms(int rounds) {
    PlainTransforms plain;
    auto start = std::chrono::steady_clock::now();
    for (int r = 0; r < rounds; ++r) plain.round();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / rounds;
}

// Clocks each frame by itself and returns the mean in seconds, the same unit as the baselines, so
// the two can be divided directly.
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

// Args: sprites, and whether their layer moves every frame (a step of a few units, all on screen).
void BM_FrameNullRenderer(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    const bool moving = state.range(1) != 0;
    auto& d = Director::instance();
    d.reset();
    auto tex = smallTexture();
    auto layer = buildScene(tex, {}, count);
    PlainTransforms plain(count);
    int pathFrame = 0, plainFrame = 0;
    // Cycles through 35 positions; frame 8 gives (1, 3). Two frames in a row never share an
    // offset, so the layer really moves each time.
    auto offset = [](int frame) { return Vec2(static_cast<float>(frame % 7), static_cast<float>(frame % 5)); };
    auto frame = [&] {
        // The two sides count frames separately because their order swaps every iteration. Each
        // runs once per iteration, so both still use the same offset within it.
        if (moving) layer->setPosition(offset(++pathFrame));
        d.step(0.016f);
    };
    auto baseline = [&] {
        if (moving) {
            const Vec2 at = offset(++plainFrame);
            plain.setParent(Mat4::translation(at.x, at.y));
        }
        plain.round();
    };
    // Comes after buildScene, which has already stepped a frame, to keep that frame out of the
    // averages below.
    d.getRenderer().resetStats();
    state.counters["ratio"] = korvanebench::alternating(state, frame, baseline).ratio();
    const RenderStats& stats = d.getRenderer().stats();
    state.counters["quads"] = static_cast<double>(stats.quads) / static_cast<double>(stats.frames);
    state.counters["replayed"] = static_cast<double>(stats.replayed) / static_cast<double>(stats.frames);
    state.counters["sprite_bytes"] = sizeof(Sprite);
    // The stats are read through a reference into the renderer, so the reset waits until the
    // counters are filled.
    d.reset();
}
BENCHMARK(BM_FrameNullRenderer)
    ->ArgNames({"sprites", "moving"})
    ->ArgsProduct({{10000, 40000}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(3)
    ->DisplayAggregatesOnly(true);

// The world map's shape: 2,400 ground tiles and 600 marching troops (a body and a flag each) on a map
// layer that the camera pans every frame, while every troop moves. Baseline: the same compositions in a
// plain loop (camera times tile; camera times troop times part), four corners each.
struct WorldMap {
    static constexpr int kTiles = 2400, kTroops = 600;
    std::shared_ptr<Node> map;
    std::vector<std::shared_ptr<Node>> troops;
    std::vector<Vec2> tilePos, troopPos;
    int frame = 0;

    explicit WorldMap(const TexturePtr& tex) {
        auto& d = Director::instance();
        auto scene = Scene::create();
        map = Node::create();
        scene->addChild(map);
        for (int i = 0; i < kTiles; ++i) {
            auto tile = Sprite::createWithTexture(tex);
            tile->setScale(4);
            // A grid of 60 columns and 40 rows; tile 61 is at (64, 48). Tiles are 64 units square
            // once scaled, so neighbouring rows overlap by 16.
            tilePos.emplace_back(static_cast<float>((i % 60) * 64), static_cast<float>((i / 60) * 48));
            tile->setPosition(tilePos.back());
            map->addChild(tile);
        }
        for (int i = 0; i < kTroops; ++i) {
            auto troop = Node::create();
            // Scatters the troops over 3800x1900, just inside the 3840x1920 that the tile steps
            // span.
            troopPos.emplace_back(static_cast<float>((i * 131) % 3800), static_cast<float>((i * 71) % 1900));
            troop->setPosition(troopPos.back());
            auto body = Sprite::createWithTexture(tex);
            body->setRotation(static_cast<float>(i % 360));
            troop->addChild(body);
            auto flag = Sprite::createWithTexture(tex);
            flag->setPosition(0, 20);
            flag->setScale(0.5f);
            troop->addChild(flag);
            map->addChild(troop, 1);
            troops.push_back(troop);
        }
        d.runWithScene(scene);
        d.step(0);
    }
    // Pans two units left and one down a frame, a pure function of the frame number. The axes wrap
    // separately: at frame 600 x is back at 0 while y is at -200.
    Vec2 camera() const { return {-static_cast<float>(frame % 600) * 2.f, -static_cast<float>(frame % 400)}; }
    // Drifts from the start position and snaps back, x after 50 frames and y after 30; at frame 70
    // the shift is (20, 10). The plain loop calls this too, so both sides place troops alike.
    Vec2 troopAt(int i) const {
        return {troopPos[i].x + static_cast<float>(frame % 50), troopPos[i].y + static_cast<float>(frame % 30)};
    }
    void step() {
        // Only this advances the frame; the plain loop just reads it. When the baseline goes first
        // in an iteration, it therefore works on the previous frame's positions, which is the same
        // amount of work.
        ++frame;
        map->setPosition(camera());
        for (int i = 0; i < kTroops; ++i) troops[i]->setPosition(troopAt(i));
        Director::instance().step(0.016f);
    }
};

// The same compositions and corner projections, with the same culling test, as a plain loop.
struct WorldMapPlain {
    // Held by reference to follow the frame counter, so the WorldMap must outlive this object.
    const WorldMap& world;
    std::vector<Vec2> corners;
    // (2400 + 2 * 600) * 4 = 14,400 corners, exactly what one round() writes.
    explicit WorldMapPlain(const WorldMap& w) : world(w), corners((WorldMap::kTiles + 2 * WorldMap::kTroops) * 4) {}
    // Tests the bounding box of the four corners against the 640x960 screen. Touching an edge
    // counts as visible: a quad ending at x = 0 is kept, one ending at -1 is not.
    static bool onScreen(const Vec2* c) {
        float minX = c[0].x, maxX = c[0].x, minY = c[0].y, maxY = c[0].y;
        for (int k = 1; k < 4; ++k) {
            minX = std::min(minX, c[k].x), maxX = std::max(maxX, c[k].x);
            minY = std::min(minY, c[k].y), maxY = std::max(maxY, c[k].y);
        }
        return !(maxX < 0 || minX > 640 || maxY < 0 || minY > 960);
    }
    void round() {
        const Mat4 cam = Mat4::translation(world.camera().x, world.camera().y);
        Vec2* out = corners.data();
        int seen = 0;
        auto quad = [&](const Mat4& m) {
            for (Vec2 p : {Vec2(0, 0), Vec2(16, 0), Vec2(16, 16), Vec2(0, 16)}) *out++ = m.transform2(p);
            // out has already moved past this quad, so its corners start four back.
            seen += onScreen(out - 4);
        };
        for (const Vec2& t : world.tilePos) {
            // The tile is scaled by 4 about its centre, so its corner lies 16 * 4 / 2 = 32 before
            // its position: the tile at (64, 48) covers x 32..96 and y 16..80.
            Mat4 local = Mat4::translation(t.x - 32, t.y - 32);
            local.m[0] = local.m[5] = 4;
            quad(cam * local);
        }
        for (int i = 0; i < WorldMap::kTroops; ++i) {
            const Vec2 at = world.troopAt(i);
            const Mat4 troop = cam * Mat4::translation(at.x, at.y);
            // Unlike in PlainTransforms, the sine and cosine are taken inside the timed round.
            const float r = static_cast<float>(i % 360) * 3.14159265f / 180, c = std::cos(r), s = std::sin(r);
            Mat4 body;
            body.m[0] = c, body.m[1] = -s, body.m[4] = s, body.m[5] = c;
            body.m[12] = -(c * 8 + s * 8), body.m[13] = -(-s * 8 + c * 8);
            quad(troop * body);
            // The flag's centre is at (0, 20) and it is 8 units wide at half scale, so its corner
            // is at (-4, 16).
            Mat4 flag = Mat4::translation(-4, 16);
            flag.m[0] = flag.m[5] = 0.5f;
            quad(troop * flag);
        }
        // Keeps the count in use, so the compiler cannot remove the culling test.
        benchmark::DoNotOptimize(seen);
        benchmark::ClobberMemory();
    }
};

void BM_WorldMapScene(benchmark::State& state) {
    auto& d = Director::instance();
    d.reset();
    auto tex = smallTexture();
    WorldMap world(tex);
    WorldMapPlain plain(world);
    state.counters["ratio"] = korvanebench::alternating(
                                  state, [&] { world.step(); }, [&] { plain.round(); })
                                  .ratio();
    const RenderStats& stats = d.getRenderer().stats();
    state.counters["quads"] = static_cast<double>(stats.quads) / static_cast<double>(stats.frames);
    // 2,400 tiles plus a troop node, body and flag for each of 600 troops makes 4,200; the scene
    // and the map layer are not counted.
    state.counters["nodes"] = WorldMap::kTiles + 3 * WorldMap::kTroops;
    d.reset();
}
BENCHMARK(BM_WorldMapScene)->Unit(benchmark::kMillisecond)->Repetitions(3)->DisplayAggregatesOnly(true);

void BM_FrameSdlOffscreen(benchmark::State& state) {
    // SDL reads this hint when its video system starts, so it must be set before the renderer is
    // created.
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    auto& d = Director::instance();
    d.reset();
    SdlRenderer::Options o;
    o.headless = true;
    std::shared_ptr<SdlRenderer> r = SdlRenderer::create(o);
    if (!r) {
        // Marks the benchmark as skipped and leaves before anything is installed in the Director.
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
            // SDL measures y downwards from the top and the layouts measure it upwards from the
            // bottom, hence 960 - y; the 8s turn a centre into a corner. A sprite at (130, 130)
            // goes to (122, 822). SDL turns clockwise, as the plain matrices do, so the angle
            // passes unchanged.
            SDL_FRect dst{l.x - 8, 960 - l.y - 8, 16, 16};
            SDL_RenderCopyExF(r->sdl(), raw, nullptr, &dst, l.angle, nullptr, SDL_FLIP_NONE);
        }
        SDL_RenderPresent(r->sdl());
    };
    // An untimed first frame keeps one-off costs out of the mean of the ten that follow.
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
    // The empty scene is measured first, and the step lets it take over before the clock starts.
    d.runWithScene(Scene::create());
    d.step(0);
    double empty = perFrame();
    auto layer = buildScene(tex);
    // buildScene has already stepped one frame with the layer visible, so hiding it takes effect
    // on a scene that has been drawn once.
    layer->setVisible(false);
    double hidden = perFrame();
    // Feeds only the library's own time column; the counter comes from the two longer runs above.
    // A value near 1 means the 10,000 hidden sprites add almost nothing to an empty frame.
    for (auto _ : state) d.step(0.016f);
    state.counters["hidden_over_empty"] = hidden / empty;
    d.reset();
}
BENCHMARK(BM_HiddenSubtree)->Unit(benchmark::kMicrosecond);

void BM_OffscreenSprites(benchmark::State& state) {
    auto& d = Director::instance();
    d.reset();
    auto tex = smallTexture();
    // Centres start at x = 2010, far beyond the right edge at 640 even with a turned sprite's
    // corners.
    buildScene(tex, {2000, 0});  // every sprite far right of the screen
    double baseline = plainTransforms(50);
    double frame = timed(state, [&] { d.step(0.016f); });
    state.counters["ratio"] = frame / baseline;
    // A total, not a mean per frame, so even one sprite that gets past the culling shows up
    // however many frames ran.
    state.counters["quads"] = static_cast<double>(d.getRenderer().stats().quads);
    d.reset();
}
BENCHMARK(BM_OffscreenSprites)->Unit(benchmark::kMillisecond);

}  // namespace
