// 2,000 live particles: one frame of the emitter's simulation (the per-frame path of every effect on
// screen), against a bare loop that only moves 2,000 points by their velocity. "vs_bare" is the ratio and
// "frame_us" the cost of one frame in microseconds (goal: well under 1,000).
// Smoke: the software renderer's blend of a frame of the login scene's smoke (soft dots stretched from their kept
// copies, tinted, faded, alpha and added) into a 640 x 960 frame, against a bare copy of the same rows.
// "ns_box_px" is the cost per pixel of the particles' boxes (the aim: about 1 ns), "vs_one_pixel" the one-pixel
// loop's time over it.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <vector>

#include "bench/Alternating.h"
#include "engine/core/Log.h"
#include "engine/render/BlendLoop.h"
#include "engine/ui/Particles.h"

namespace {

constexpr int kLive = 2000;

// A fountain that keeps 2,000 particles alive: 1,000 a second for 2 s each, every variance in use.
engine::ui::ParticleConfig fountain() {
    engine::ui::ParticleConfig c;
    c.emissionRate = 1000;
    c.maxParticles = kLive;
    c.life = 2;
    c.lifeVar = 0;
    c.sourceVar = {40, 10};
    c.speed = 120, c.speedVar = 40, c.angle = 90, c.angleVar = 30;
    c.gravity = {0, -60};
    c.radialAccel = 5, c.tangentialAccel = 10, c.tangentialAccelVar = 5;
    c.startSize = 24, c.startSizeVar = 8, c.endSize = 6;
    c.startSpin = 0, c.startSpinVar = 90, c.endSpin = 180;
    c.startColorVar[0] = 0.1f, c.endColorVar[3] = 0.1f;
    return c;
}

struct Point {
    engine::Vec2 pos, vel;
};

void BM_ParticleFrame(benchmark::State& state) {
    engine::setConsoleLevel(spdlog::level::off);
    auto system = engine::ui::ParticleSystem::createWithConfig(fountain(), "bench");
    for (int i = 0; i < 300; ++i) system->simulate(1.f / 60);  // filled up to its steady 2,000
    std::vector<Point> bare(kLive, Point{{0, 0}, {1, 2}});
    using clock = std::chrono::steady_clock;
    clock::duration sim{}, base{};
    const float dt = 1.f / 60;
    for (auto _ : state) {
        auto t0 = clock::now();
        for (auto& p : bare) p.pos += p.vel * dt;
        benchmark::DoNotOptimize(bare.data());
        auto t1 = clock::now();
        system->simulate(dt);
        benchmark::DoNotOptimize(system->particles().data());
        auto t2 = clock::now();
        base += t1 - t0;
        sim += t2 - t1;
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["live"] = static_cast<double>(system->particleCount());
    state.counters["frame_us"] = std::chrono::duration<double, std::micro>(sim).count() / n;
    state.counters["vs_bare"] = std::chrono::duration<double>(sim) / std::chrono::duration<double>(base);
}
BENCHMARK(BM_ParticleFrame);

void BM_SmokeBlend(benchmark::State& state) {
    constexpr int kSide = 64, kWidth = 640, kHeight = 960;
    std::vector<std::uint32_t> dot(kSide * kSide);
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) {
            const float r = std::hypot(static_cast<float>(x) - 31.5f, static_cast<float>(y) - 31.5f) / 32.f;
            const auto a = static_cast<std::uint32_t>(r < 1 ? 255 * (1 - r) * (1 - r) : 0);
            dot[y * kSide + x] = a << 24 | 0xb0a090;
        }
    const auto spans = engine::blend::rowSpans(dot.data(), kSide, kSide);
    std::vector<engine::blend::Job> jobs;
    for (int i = 0; i < 45; ++i) {
        const int size = 70 + (i * 37) % 120;
        const engine::blend::PixelRect at{(i * 97) % 560 - 40, 300 + (i * 61) % 520, size, size};
        jobs.push_back({dot.data(),
                        kSide,
                        kSide,
                        spans.data(),
                        at,
                        {0, 0, kWidth, kHeight},
                        {200, 190, static_cast<std::uint32_t>(150 + i)},
                        static_cast<std::uint32_t>(30 + i * 4),
                        i % 3 == 0,
                        true,
                        false});
    }
    std::vector<std::uint32_t> frame(kWidth * kHeight, 0x302820), copy(frame.size());
    auto blendAll = [&](auto&& loop) {
        for (const auto& j : jobs) loop(frame.data(), kWidth * 4, j);
        benchmark::DoNotOptimize(frame.data());
    };
    auto vector = [&] { blendAll(engine::blend::blendInto); };
    // The bare work: each box's rows copied once.
    auto bare = [&] {
        for (const auto& j : jobs)
            for (int y = std::max(0, j.at.y); y < std::min(kHeight, j.at.y + j.at.h); ++y) {
                const int x0 = std::max(0, j.at.x), x1 = std::min(kWidth, j.at.x + j.at.w);
                if (x0 < x1) std::memcpy(&copy[y * kWidth + x0], &frame[y * kWidth + x0], (x1 - x0) * 4u);
            }
        benchmark::DoNotOptimize(copy.data());
    };
    long pixels = 0;
    for (const auto& j : jobs) {
        const int w = std::min(kWidth, j.at.x + j.at.w) - std::max(0, j.at.x);
        const int h = std::min(kHeight, j.at.y + j.at.h) - std::max(0, j.at.y);
        pixels += static_cast<long>(std::max(0, w)) * std::max(0, h);
    }
    const auto times = korvanebench::alternating(state, vector, bare);
    using clock = std::chrono::steady_clock;
    auto t0 = clock::now();
    for (int i = 0; i < 3; ++i) vector();
    auto t1 = clock::now();
    for (int i = 0; i < 3; ++i) blendAll(engine::blend::blendScalar);
    auto t2 = clock::now();
    for (int i = 0; i < 3; ++i)
        blendAll([](std::uint32_t* d, std::ptrdiff_t p, const engine::blend::Job& j) {
            engine::blend::blendVector(d, p, j, false);
        });
    auto t3 = clock::now();
    const double n = static_cast<double>(state.iterations());
    state.counters["box_px"] = static_cast<double>(pixels);
    state.counters["ns_box_px"] = times.pathSeconds / n / static_cast<double>(pixels) * 1e9;
    state.counters["vs_bare"] = times.ratio();
    state.counters["vs_one_pixel"] = std::chrono::duration<double>(t2 - t1) / std::chrono::duration<double>(t1 - t0);
    // Where the processor has AVX2, blendInto takes four pixels at a time: this is its gain over two.
    state.counters["vs_two_pixels"] = std::chrono::duration<double>(t3 - t2) / std::chrono::duration<double>(t1 - t0);
}
BENCHMARK(BM_SmokeBlend)->Unit(benchmark::kMillisecond)->Repetitions(3)->DisplayAggregatesOnly(true);

}  // namespace
