/*
 * Runs a widget test on a scene stepped by hand: time passes only as a test calls `frames` or
 * `drag`, and touches go straight to the director's event dispatcher, one touch per call. The
 * on-screen keyboard is a shared singleton, so it is reset on both sides of a test to keep its
 * state from leaking into the next one.
 */
#pragma once
// The scene fixture with the keyboard stand-in reset, and touches by screen point.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/scene/SceneTestSupport.h"
#include "engine/ui/TextField.h"
#include "engine/ui/Widget.h"

namespace uitest {

class UiTest : public scenetest::SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        engine::ui::SoftKeyboard::instance().reset();
        director().step(0);
    }
    void TearDown() override {
        engine::ui::SoftKeyboard::instance().reset();
        SceneTest::TearDown();
    }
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
            // With the default six steps, a drag from y 400 to 550 moves by 25 a frame; the last
            // move already lands on `to`, so the release adds no distance.
            move(from + (to - from) * (static_cast<float>(i) / static_cast<float>(steps)));
        }
        release(to);
    }
};

// Records touch events of a widget as text.
inline std::vector<std::string>& recordTouches(engine::ui::Widget& w, std::vector<std::string>& out) {
    w.addTouchEventListener([&out](engine::ui::Widget*, engine::ui::TouchEventType t) {
        // Indexed by the enum's value, so the order must match TouchEventType.
        static const char* names[] = {"began", "moved", "ended", "cancelled"};
        out.push_back(names[static_cast<int>(t)]);
    });
    return out;
}

}  // namespace uitest
