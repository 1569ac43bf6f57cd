#pragma once
// A clean director with a running scene, a manual clock and the null renderer; touches by screen point.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/platform/Clock.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/Texture.h"
#include "engine/scene/Director.h"
#include "engine/scene/SpriteFrame.h"
#include "engine/ui/TextField.h"
#include "engine/ui/Widget.h"

namespace uitest {

class UiTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Director::instance().reset();
        engine::FileUtils::instance().reset();
        engine::TextureCache::instance().reset();
        engine::SpriteFrameCache::instance().reset();
        engine::ui::SoftKeyboard::instance().reset();
        clock = std::make_shared<engine::ManualClock>();
        engine::Clock::install(clock);
        null = std::make_shared<engine::NullRenderer>();
        director().setRenderer(null);
        scene = engine::Scene::create();
        director().runWithScene(scene);
        director().step(0);
    }
    void TearDown() override {
        engine::ui::SoftKeyboard::instance().reset();
        engine::Director::instance().reset();
        engine::TextureCache::instance().reset();
        engine::SpriteFrameCache::instance().reset();
        engine::FileUtils::instance().reset();
        engine::Clock::install(nullptr);
    }
    engine::Director& director() { return engine::Director::instance(); }
    engine::EventDispatcher& events() { return director().getEventDispatcher(); }
    void frames(int n, float dt = 1.f / 60) {
        for (int i = 0; i < n; ++i) director().step(dt);
    }
    void press(engine::Vec2 at, int id = 0) { events().dispatchTouches(engine::TouchPhase::Began, {{id, at}}); }
    void move(engine::Vec2 at, int id = 0) { events().dispatchTouches(engine::TouchPhase::Moved, {{id, at}}); }
    void release(engine::Vec2 at, int id = 0) { events().dispatchTouches(engine::TouchPhase::Ended, {{id, at}}); }
    void cancel(engine::Vec2 at, int id = 0) { events().dispatchTouches(engine::TouchPhase::Cancelled, {{id, at}}); }
    void tap(engine::Vec2 at) {
        press(at);
        release(at);
    }
    // A drag in `steps` moves, one frame apart.
    void drag(engine::Vec2 from, engine::Vec2 to, int steps = 6) {
        press(from);
        for (int i = 1; i <= steps; ++i) {
            frames(1);
            move(from + (to - from) * (static_cast<float>(i) / static_cast<float>(steps)));
        }
        release(to);
    }

    std::shared_ptr<engine::ManualClock> clock;
    std::shared_ptr<engine::NullRenderer> null;
    std::shared_ptr<engine::Scene> scene;
};

// Records touch events of a widget as text.
inline std::vector<std::string>& recordTouches(engine::ui::Widget& w, std::vector<std::string>& out) {
    w.addTouchEventListener([&out](engine::ui::Widget*, engine::ui::TouchEventType t) {
        static const char* names[] = {"began", "moved", "ended", "cancelled"};
        out.push_back(names[static_cast<int>(t)]);
    });
    return out;
}

}  // namespace uitest
