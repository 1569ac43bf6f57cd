// A frame of the world map's ground while the camera pans: the map background moved to the next position,
// its refresh step and plate pass, the march painter, and the frame drawn, at the map's centre, at its edge
// (fillers beyond it), in its corner, and on a sweep across the whole map. Baseline in the same run: the
// director's frame over a bare tilted layer with as many sprites as the ground shows, moved the same way.
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <new>

#include "bench/Alternating.h"
#include "engine/core/Log.h"
#include "engine/platform/FileUtils.h"
#include "engine/scene/Director.h"
#include "engine/scene/Sprite.h"
#include "src/core/app/Startup.h"
#include "src/core/world/MapBackGroundData.h"
#include "src/features/world_map/WorldLayerView.h"
#include "src/core/data/GConfig.h"

// Every allocation of the process is counted, so the run shows what a panning frame allocates.
namespace {
std::atomic<std::int64_t> allocations{0};
}
// Kept out of line: inlined into this file's own code, operator new reads to GCC as malloc and
// operator delete as free, and each pair as a mismatched allocation and release.
[[gnu::noinline]] void* operator new(std::size_t n) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
[[gnu::noinline]] void operator delete(void* p) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete(void* p, std::size_t) noexcept { std::free(p); }

using namespace korvane;

namespace {

const std::string kRes = std::string(KORVANE_SOURCE_DIR) + "/res";

void setUp() {
    static bool done = false;
    if (done) return;
    done = true;
    engine::setConsoleLevel(spdlog::level::err);
    engine::FileUtils::instance().setSearchPaths({kRes + "/", kRes + "/UI/"});
    buildTextureIndex();
    MapBackGroundData::instance().load();
}

struct Pan {
    MapTile start;
    bool sweep = false;
    int frame = 0;
    // The view's position for the next frame: a circle of 600 px about the start (8 px a frame), or a line
    // from tile (40, 40) to (560, 560) and back.
    engine::Vec2 next(float width, float height) {
        ++frame;
        MapPoint p;
        if (sweep) {
            const double t = std::fmod(frame * 0.0004, 2.0);
            const double k = 40 + 520 * (t < 1 ? t : 2 - t);
            p = WorldMapBackground::tileToScreen(k, k);
        } else {
            const double a = frame * (8.0 / 600);
            p = WorldMapBackground::tileToScreen(start.x, start.y);
            p.x += 600 * std::cos(a);
            p.y += 600 * std::sin(a);
        }
        return {static_cast<float>(width / 2 - p.x), static_cast<float>(height / 2 - p.y)};
    }
};

void BM_WorldGroundPanning(benchmark::State& state) {
    setUp();
    auto& d = engine::Director::instance();
    d.reset();
    const auto screen = d.getVisibleSize();
    auto scene = engine::Scene::create();
    auto ground = korvane::WorldLayerView::create();
    ground->setDominion(7, 9, {nullptr});  // legion plates over the middle district
    scene->addChild(ground);
    static const MapTile kStarts[] = {{300, 300}, {300, 3}, {3, 3}, {300, 300}};
    Pan pan{kStarts[state.range(0)], state.range(0) == 3};
    ground->gotoTile(pan.start.x, pan.start.y);
    d.runWithScene(scene);
    d.step(0.016f);

    // The bare layer: the sprites the ground shows now, standing still on a tilted layer that only moves.
    auto bare = engine::Node::create();
    bare->setContentSize(screen);
    bare->setAnchorPoint({0.5f, 0});
    bare->setPosition(screen.width / 2, 0);
    bare->setRotation3D({-WorldLayer::groundLayerRotateAngleInDegree, 0, 0});
    auto plane = engine::Node::create();
    bare->addChild(plane);
    const auto& bg = ground->mapBackground;
    std::size_t sprites = 0;
    for (int x = 0; x < 600; ++x)
        for (int y = 0; y < 600; ++y)
            for (auto* s : {bg->tileSpriteAt(x, y), bg->groundSpriteAt(x, y)})
                if (s) {
                    auto copy = engine::Sprite::createWithSpriteFrame(s->getSpriteFrame());
                    copy->setPosition(s->getPosition());
                    copy->setScale(WorldMapBackground::kTileScale);
                    plane->addChild(copy);
                    ++sprites;
                }
    plane->setPosition(bg->getPosition());
    bare->setVisible(false);
    scene->addChild(bare);

    double shown = 0;
    std::int64_t frames = 0;
    Pan barePan = pan;
    std::int64_t groundAllocations = 0, bareAllocations = 0;
    auto groundFrame = [&] {
        const auto before = allocations.load(std::memory_order_relaxed);
        ground->setVisible(true);
        bare->setVisible(false);
        bg->resume();
        ground->linePainter->resume();
        ground->setWorldPosition(pan.next(ground->width, ground->height));
        d.step(0.016f);
        shown += static_cast<double>(bg->shownTiles() + bg->shownGrounds() + bg->shownFillers());
        ++frames;
        groundAllocations += allocations.load(std::memory_order_relaxed) - before;
    };
    auto bareFrame = [&] {
        ground->setVisible(false);
        bare->setVisible(true);
        bg->pause();
        ground->linePainter->pause();
        const auto before = allocations.load(std::memory_order_relaxed);
        plane->setPosition(barePan.next(ground->width, ground->height));
        d.step(0.016f);
        bareAllocations += allocations.load(std::memory_order_relaxed) - before;
    };
    const auto times = korvanebench::alternating(state, groundFrame, bareFrame);
    state.counters["ratio"] = times.ratio();
    state.counters["frame_us"] = times.pathSeconds * 1e6 / static_cast<double>(frames);
    state.counters["tiles_shown"] = shown / static_cast<double>(frames);
    state.counters["bare_sprites"] = static_cast<double>(sprites);
    // The director's frame allocates on its own (the bare frame shows how much); the rest is the ground's.
    state.counters["allocs_per_frame"] = static_cast<double>(groundAllocations) / static_cast<double>(frames);
    state.counters["bare_allocs_per_frame"] = static_cast<double>(bareAllocations) / static_cast<double>(frames);
    d.reset();
}
// 0: the map's centre, 1: its edge, 2: its corner, 3: a sweep across the whole map.
BENCHMARK(BM_WorldGroundPanning)
    ->DenseRange(0, 3)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(3)
    ->DisplayAggregatesOnly(true);

// The world map view panning for 600 frames with its cell cache full: every area the view travels into is
// answered with a node on every other tile (bases from the pools, mines, NPC cities), drawn 10 a frame, and
// the cells left behind release their nodes. Baseline in the same run: the map background alone, moved the
// same way in a tilted layer of its own. Run at the map's centre and on a sweep across the whole map, the
// frame cost should stay the same.
engine::ValueList areaAround(int cx, int cy) {
    engine::ValueList nodes;
    for (int x = cx - 9; x <= cx + 9; ++x)
        for (int y = cy - 9; y <= cy + 9; ++y) {
            if ((x + y) % 2 || x < 0 || y < 0 || x >= 600 || y >= 600) continue;
            auto n = std::make_shared<proto::MapNodeProto>();
            n->set_x(x);
            n->set_y(y);
            const int kind = (x * 7 + y * 3) % 5;
            n->set_type(kind < 3 ? 100 : kind == 3 ? 1 + x % 5 : 6);
            n->set_prop(1 + (x + y) % 60);
            n->set_npccityid(1 + x % 10);
            n->set_playerid(10000 + x * 600 + y);
            n->set_playername("P" + std::to_string(x));
            n->set_playerlevel(1 + (x * y) % 100);
            nodes.emplace_back(engine::MessagePtr(n));
        }
    return nodes;
}

void BM_WorldViewPanningWithCells(benchmark::State& state) {
    setUp();
    static const bool tables = [] {
        engine::FileUtils::instance().addSearchPath(kRes + "/configEN/");
        GConfig::_init();
        return true;
    }();
    (void)tables;
    auto& d = engine::Director::instance();
    d.reset();
    const auto screen = d.getVisibleSize();
    auto scene = engine::Scene::create();
    auto view = WorldLayerView::create();
    scene->addChild(view);
    static const MapTile kStarts[] = {{300, 300}, {300, 300}};
    Pan pan{kStarts[state.range(0)], state.range(0) == 1};
    view->gotoTile(pan.start.x, pan.start.y);
    d.runWithScene(scene);
    view->onMapAreaInfo(areaAround(pan.start.x, pan.start.y), {});
    for (int i = 0; i < 20; ++i) d.step(0.016f);

    auto bareLayer = engine::ui::TiltedLayer::create(WorldLayer::groundLayerRotateAngleInDegree);
    bareLayer->setContentSize(screen);
    bareLayer->setPosition(screen.width / 2, 0);
    auto bareBg = WorldMapBackground::create();
    bareLayer->addChild(bareBg);
    bareLayer->setVisible(false);
    scene->addChild(bareLayer);
    Pan barePan = pan;

    using clock = std::chrono::steady_clock;
    clock::duration framed{0}, base{0};
    std::int64_t frames = 0;
    double cells = 0;
    MapTile asked = pan.start;
    for (auto _ : state) {
        const auto t0 = clock::now();
        view->setVisible(true);
        bareLayer->setVisible(false);
        view->setWorldPosition(pan.next(view->width, view->height));
        view->calculateTilePos();
        if (std::abs(view->curTileX - asked.x) >= 3 || std::abs(view->curTileY - asked.y) >= 3) {
            asked = {view->curTileX, view->curTileY};
            view->onMapAreaInfo(areaAround(asked.x, asked.y), {});
        }
        d.step(0.016f);
        const auto t1 = clock::now();
        view->setVisible(false);
        bareLayer->setVisible(true);
        bareBg->setMapPosition(barePan.next(view->width, view->height));
        d.step(0.016f);
        const auto t2 = clock::now();
        framed += t1 - t0;
        base += t2 - t1;
        cells += static_cast<double>(view->cellCount());
        ++frames;
    }
    state.counters["ratio"] = std::chrono::duration<double>(framed) / std::chrono::duration<double>(base);
    state.counters["frame_us"] = std::chrono::duration<double, std::micro>(framed).count() /
                                 static_cast<double>(frames);
    state.counters["cells"] = cells / static_cast<double>(frames);
    d.reset();
}
// 0: a circle about the map's centre, 1: a sweep across the whole map; 600 frames each.
BENCHMARK(BM_WorldViewPanningWithCells)
    ->DenseRange(0, 1)
    ->Iterations(600)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(3)
    ->DisplayAggregatesOnly(true);

}  // namespace
