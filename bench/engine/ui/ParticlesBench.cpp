// 2,000 live particles: one frame of the emitter's simulation (the per-frame path of every effect on
// screen), against a bare loop that only moves 2,000 points by their velocity. "vs_bare" is the ratio and
// "frame_us" the cost of one frame in microseconds (goal: well under 1,000).
#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

#include "engine/core/Log.h"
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

}  // namespace
