// Particle emitters read from effect files: count, positions, colours and sizes at fixed times of the
// manual clock in both modes, the spread of the variances, duration and finish, and broken files.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/Log.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/ValueMap.h"
#include "engine/scene/FramePacing.h"
#include "engine/ui/Timeline.h"
#include "engine/ui/Particles.h"
#include "support/TempDir.h"
#include "UiTestSupport.h"

using namespace engine;
using namespace engine::ui;

namespace {

class ParticlesTest : public uitest::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        FileUtils::instance().addSearchPath(dir.str());
    }
    // Writes an effect file from a record and makes its system.
    std::shared_ptr<ParticleSystem> effect(const std::string& name, const Value& settings) {
        dir.write(name, toPropertyList(settings));
        return ParticleSystem::create(name);
    }
    // The particle born first (the oldest).
    static const ParticleSystem::Particle& oldest(const ParticleSystem& p) {
        const auto& all = p.particles();
        return *std::max_element(all.begin(), all.end(), [](auto& a, auto& b) { return a.age < b.age; });
    }
    testsupport::TempDir dir;
};

// Ten particles a second straight up at 100 units a second against a gravity of 100 downwards, red to
// transparent blue, 10 to 30 units over their one-second life.
Value fountain() {
    return Value::record({{"mode", "gravity"},
                          {"emissionRate", 10.0},
                          {"life", 1.0},
                          {"speed", 100.0},
                          {"angle", 90.0},
                          {"gravity", Value::list({0.0, -100.0})},
                          {"startSize", 10.0},
                          {"endSize", 30.0},
                          {"startColor", Value::list({1.0, 0.0, 0.0, 1.0})},
                          {"endColor", Value::list({0.0, 0.0, 1.0, 0.0})},
                          {"duration", 2.0},
                          {"blend", "alpha"}});
}

TEST_F(ParticlesTest, GravityEmitterAtFixedTimes) {
    auto p = effect("fountain.plist", fountain());
    EXPECT_EQ(p->config().blend, BlendMode::Alpha);
    scene->addChild(p);
    // Steps of 0.1 s: one particle each step; the first is 0.1 s younger than the time passed.
    struct Case {
        int steps;
        std::size_t count;
        float oldestAge;
    };
    const Case cases[] = {{1, 1, 0.f}, {5, 5, 0.4f}, {10, 10, 0.9f}, {15, 10, 0.9f}};
    int done = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.steps);
        for (; done < c.steps; ++done) frame(0.1f);
        ASSERT_EQ(p->particleCount(), c.count);
        const auto& o = oldest(*p);
        const float t = o.age;
        EXPECT_NEAR(t, c.oldestAge, 1e-4);
        // Velocity first, then position, per step: y = sum of 0.1 * (100 - 10 k) for k = 1..n.
        const int n = static_cast<int>(std::lround(t / 0.1f));
        float y = 0;
        for (int k = 1; k <= n; ++k) y += 0.1f * (100.f - 10.f * static_cast<float>(k));
        EXPECT_NEAR(o.pos.x, 0, 1e-3);
        EXPECT_NEAR(o.pos.y, y, 1e-2);
        EXPECT_NEAR(o.color[0], 1 - t, 1e-3);
        EXPECT_NEAR(o.color[2], t, 1e-3);
        EXPECT_NEAR(o.color[3], 1 - t, 1e-3);
        EXPECT_NEAR(o.size, 10 + 20 * t, 1e-2);
    }
    // Two seconds of emission, then the last ones die within their life and the system finishes.
    bool finished = false;
    p->setFinishedCallback([&](ParticleSystem*) { finished = true; });
    for (int i = 0; i < 6; ++i) frame(0.1f);
    EXPECT_FALSE(p->isActive());
    EXPECT_FALSE(finished);
    for (int i = 0; i < 11; ++i) frame(0.1f);
    EXPECT_EQ(p->particleCount(), 0u);
    EXPECT_TRUE(finished);
}

TEST_F(ParticlesTest, RadialEmitterCirclesFromItsStartToItsEndRadius) {
    auto p = effect("ring.plist", Value::record({{"mode", "radial"},
                                                 {"emissionRate", 4.0},
                                                 {"life", 2.0},
                                                 {"angle", 0.0},
                                                 {"startRadius", 50.0},
                                                 {"endRadius", 150.0},
                                                 {"rotatePerSecond", 90.0}}));
    scene->addChild(p);
    frame(0.25f);
    ASSERT_EQ(p->particleCount(), 1u);
    EXPECT_NEAR(p->particles()[0].pos.x, 50, 1e-3);  // born on the start radius at angle 0
    for (int i = 0; i < 4; ++i) frame(0.25f);        // one second later: a quarter turn, half way out
    const auto& o = oldest(*p);
    EXPECT_NEAR(o.age, 1.f, 1e-4);
    EXPECT_NEAR(o.pos.x, 0, 1e-2);
    EXPECT_NEAR(o.pos.y, 100, 1e-2);
    EXPECT_EQ(p->getDuration(), -1);  // not given: forever
}

TEST_F(ParticlesTest, VariancesSpreadWithinTheirRangeAndASeedRepeatsThem) {
    Value spread = fountain();
    spread["speedVar"] = 20.0;
    spread["angleVar"] = 30.0;
    spread["gravity"] = Value::list({0.0, 0.0});
    spread["sourceVar"] = Value::list({5.0, 0.0});
    spread["emissionRate"] = 200.0;
    spread["maxParticles"] = 50;
    auto a = effect("spread.plist", spread);
    auto b = ParticleSystem::create("spread.plist");
    a->setSeed(7);
    b->setSeed(7);
    a->simulate(0.5f);
    b->simulate(0.5f);
    ASSERT_EQ(a->particleCount(), 50u);  // capped
    ASSERT_EQ(b->particleCount(), 50u);
    float minAngle = 180, maxAngle = 0;
    for (std::size_t i = 0; i < a->particleCount(); ++i) {
        const auto& p = a->particles()[i];
        const float speed = p.dir.length();
        EXPECT_GE(speed, 80 - 1e-3);
        EXPECT_LE(speed, 120 + 1e-3);
        const float angle = std::atan2(p.dir.y, p.dir.x) * 180 / 3.14159265f;
        minAngle = std::min(minAngle, angle), maxAngle = std::max(maxAngle, angle);
        EXPECT_EQ(p.pos.x, b->particles()[i].pos.x);
        EXPECT_EQ(p.dir.y, b->particles()[i].dir.y);
    }
    EXPECT_GE(minAngle, 60 - 1e-3);
    EXPECT_LE(maxAngle, 120 + 1e-3);
    EXPECT_LT(minAngle, 75);  // the spread is used, not only its centre
    EXPECT_GT(maxAngle, 105);
}

TEST_F(ParticlesTest, DrawsOneQuadPerParticleWithTheEffectsTextureAndColour) {
    scenetest::writePng(dir, "dot.png", 8, 8, {255, 255, 255, 255}, {255, 255, 255, 255});
    Value v = fountain();
    v["texture"] = "dot.png";
    v["blend"] = "additive";
    auto p = effect("tex.plist", v);
    p->setPosition(100, 200);
    scene->addChild(p);
    for (int i = 0; i < 3; ++i) frame(0.1f);
    null->setRecording(true);
    frame(0.1f);
    int mine = 0;
    for (const auto& s : null->submitted()) {
        if (s.quad.source != p.get()) continue;
        ++mine;
        ASSERT_NE(s.texture, nullptr);
        EXPECT_EQ(s.texture->name(), "dot.png");
        EXPECT_EQ(s.quad.blend, BlendMode::Additive);
        EXPECT_GE(s.quad.pos[0].y, 200 - 15.f);  // about the emitter, above it
        EXPECT_GT(s.quad.color.r, s.quad.color.b);
    }
    EXPECT_EQ(mine, static_cast<int>(p->particleCount()));
    EXPECT_EQ(mine, 4);
}

TEST_F(ParticlesTest, BrokenOrMissingFilesKeepDefaultsWithALogLine) {
    LogCapture logs;
    Value v = fountain();
    v["speed"] = "fast";
    v["mode"] = "swirl";
    auto p = effect("broken.plist", v);
    EXPECT_TRUE(logs.contains("\"speed\" is not a number"));
    EXPECT_TRUE(logs.contains("unknown mode \"swirl\""));
    EXPECT_EQ(p->config().speed, ParticleConfig{}.speed);
    EXPECT_EQ(p->config().emissionRate, 10);  // the rest of the file still counts

    // An absurd rate fills the system to its cap in one frame and no more.
    Value flood = fountain();
    flood["emissionRate"] = 1e12;
    auto full = effect("flood.plist", flood);
    full->simulate(1);
    EXPECT_EQ(full->particleCount(), static_cast<std::size_t>(ParticleConfig{}.maxParticles));

    auto missing = ParticleSystem::create("nowhere.plist", 0.5f);
    EXPECT_TRUE(logs.contains("nowhere.plist is missing"));
    EXPECT_EQ(missing->getDuration(), 0.5f);
    scene->addChild(missing);
    frames(20);
    EXPECT_GT(missing->particleCount(), 0u);  // a glow stands in
}

// Every effect the client names is shipped and reads without a complaint.
TEST_F(ParticlesTest, ShippedEffectsReadCleanly) {
    FileUtils::instance().addSearchPath((testsupport::sourceDir() / "res").string() + "/");
    FileUtils::instance().addSearchPath((testsupport::sourceDir() / "res" / "Particles").string() + "/");
    for (const char* name : {"Loading_1.plist", "Loading_2.plist", "Loading_3.plist", "Loading_4.plist",
                             "Particles/huodedaojuguangxian.plist", "Particles/huodedaojuxingxing.plist",
                             "baokaihuoxing.plist", "baokaiguangyun.plist", "effect10.plist"}) {
        SCOPED_TRACE(name);
        LogCapture logs;
        auto p = ParticleSystem::create(name);
        EXPECT_EQ(logs.texts(), std::vector<std::string>{});
        EXPECT_FALSE(p->config().texture.empty());
        p->simulate(0.5f);
        EXPECT_GT(p->particleCount(), 0u);
    }
}

// A frame at rest may be drawn at the slower pace: motion without an end (an emitter that never stops, a
// looped timeline) leaves it at rest; a burst and a timeline played once keep it lively until they end.
TEST_F(ParticlesTest, EndlessEmittersAndLoopedTimelinesLeaveAFrameAtRest) {
    const auto lively = [this](float dt) {
        frame(dt);
        return livelyActionsStepped() > 0;
    };
    Value endless = fountain();
    endless["duration"] = -1.0;
    auto smoke = effect("smoke.plist", endless);
    scene->addChild(smoke);
    EXPECT_FALSE(lively(0.1f));
    EXPECT_FALSE(lively(0.1f));
    smoke->stopSystem();  // what is left of it dies out as the player watches
    EXPECT_TRUE(lively(0.5f));
    EXPECT_TRUE(lively(0.6f));  // the last die in this frame
    ASSERT_EQ(smoke->particleCount(), 0u);
    EXPECT_FALSE(lively(0.1f));

    Value once = fountain();
    once["duration"] = 0.3;
    auto burst = effect("burst.plist", once);
    auto marked = Node::create();
    scene->addChild(marked);
    markAmbient(marked);
    marked->addChild(burst);  // inside a part marked ambient it never counts
    EXPECT_FALSE(lively(0.2f));
    burst->removeFromParent();
    burst->resetSystem();
    scene->addChild(burst);
    EXPECT_TRUE(lively(0.2f));
    EXPECT_TRUE(lively(0.2f));  // emission is over; its particles still fly
    EXPECT_TRUE(lively(1.0f));
    ASSERT_EQ(burst->particleCount(), 0u);
    EXPECT_FALSE(lively(0.1f));

    auto jet = Node::create();
    scene->addChild(jet);
    auto timeline = Timeline::create();
    Timeline::Track track;
    track.property = Timeline::Property::Position;
    track.keys.resize(2);
    track.keys[1].frame = 30;
    track.keys[1].a = 10;
    timeline->addTrack(track);
    jet->runAction(timeline);
    EXPECT_FALSE(lively(0.1f));  // nothing plays yet
    timeline->playFrames(0, 30, true);
    EXPECT_FALSE(lively(0.3f));
    EXPECT_FALSE(lively(0.3f));
    timeline->playFrames(0, 30, false);
    EXPECT_TRUE(lively(0.3f));
    EXPECT_TRUE(lively(0.3f));  // it reaches its end in this frame
    EXPECT_FALSE(timeline->isPlaying());
    EXPECT_FALSE(lively(0.3f));
    EXPECT_FLOAT_EQ(jet->getPosition().x, 10);
}

}  // namespace
