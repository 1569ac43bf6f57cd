// The legion base's fingers: taps and their travel, pans, pinches and the clamps that keep the content over
// the screen.
#include <gtest/gtest.h>

#include "src/features/legion/LegionLayerTouch.h"

namespace {

using korvane::legion::LegionTouch;
using Mode = LegionTouch::Mode;

constexpr engine::Size kScreen{640, 960}, kContent{1280, 1440};

// One building: the square (100, 100) to (300, 300) of the screen.
LegionTouch base(engine::Vec2 at = {-320, -240}, float scale = 1) {
    return LegionTouch(kScreen, kContent, at, scale, [](engine::Vec2 p) -> std::optional<int> {
        if (p.x >= 100 && p.x <= 300 && p.y >= 100 && p.y <= 300) return 4;
        return std::nullopt;
    });
}

TEST(LegionTouch, ATapOpensItsBuildingUnlessItTravelsMoreThan20Points) {
    struct Case {
        const char* what;
        engine::Vec2 end;
        bool cancelled;
        std::optional<int> opens;
    };
    const Case cases[] = {
        {"still", {200, 200}, false, 4},
        {"20 points", {220, 200}, false, 4},
        {"21 points", {221, 200}, false, std::nullopt},
        {"cancelled like an end", {205, 205}, true, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto t = base();
        t.began(1, {200, 200});
        EXPECT_EQ(t.mode(), Mode::Hit);
        t.moved(1, c.end);
        EXPECT_EQ(t.ended(1), c.opens);
        EXPECT_EQ(t.mode(), Mode::None);
    }
    // Off the buildings a finger pans at once.
    auto t = base();
    t.began(1, {500, 800});
    EXPECT_EQ(t.mode(), Mode::Move);
    t.moved(1, {510, 790});
    EXPECT_EQ(t.position(), (engine::Vec2{-310, -250}));
    EXPECT_EQ(t.ended(1), std::nullopt);
}

TEST(LegionTouch, ASecondFingerDuringATapPinchesAndOpensNothing) {
    auto t = base();
    t.began(1, {200, 200});
    t.began(2, {400, 600});
    EXPECT_EQ(t.mode(), Mode::Zoom);
    EXPECT_EQ(t.building(), std::nullopt);
    t.moved(2, {420, 640});
    EXPECT_EQ(t.ended(2), std::nullopt);
    // Lifting one of two fingers goes on as a pan with the other.
    EXPECT_EQ(t.mode(), Mode::Move);
    const auto before = t.position();
    t.moved(1, {190, 195});
    EXPECT_EQ(t.position(), before + engine::Vec2(-10, -5));
    EXPECT_EQ(t.ended(1), std::nullopt);
    EXPECT_EQ(t.mode(), Mode::None);
}

TEST(LegionTouch, ThePinchZoomsAboutItsCentreWithinTheLimits) {
    auto t = base();
    EXPECT_FLOAT_EQ(t.minScale(), 960.0f / 1440.0f);  // the larger of 0.5 and 0.667
    EXPECT_FLOAT_EQ(t.maxScale(), std::min(2.5f, 2.5f * t.minScale()));
    t.began(1, {300, 480});
    t.began(2, {340, 480});
    // From 40 to 44 points apart: 1.1 times, the midpoint (320, 480) staying put.
    t.moved(2, {344, 480});
    EXPECT_NEAR(t.scale(), 1.1f, 1e-4);
    const engine::Vec2 mid = (engine::Vec2{320, 480} - t.position()) / t.scale();
    EXPECT_NEAR(mid.x, 640, 0.5);
    EXPECT_NEAR(mid.y, 720, 0.5);
    // Far apart: held at the cap; close together: held at the floor.
    for (int i = 0; i < 20; ++i) t.moved(2, {344.0f + 200.0f * static_cast<float>(i + 1), 480});
    EXPECT_FLOAT_EQ(t.scale(), t.maxScale());
    t.moved(1, {4000, 480});
    t.moved(2, {4001, 480});
    EXPECT_FLOAT_EQ(t.scale(), t.minScale());
}

TEST(LegionTouch, TheContentNeverShowsItsEdge) {
    auto t = base({0, 0});
    t.began(1, {500, 800});
    t.moved(1, {900, 1200});  // right and up: stopped at the left and bottom edges
    EXPECT_EQ(t.position(), (engine::Vec2{0, 0}));
    t.moved(1, {-2000, -2000});
    EXPECT_EQ(t.position(), (engine::Vec2{640 - 1280, 960 - 1440}));
    t.ended(1);
    // A start outside the room is pulled in, and a start scale below the floor raised.
    auto far = base({500, -5000}, 0.1f);
    EXPECT_FLOAT_EQ(far.scale(), far.minScale());
    EXPECT_EQ(far.position().x, 0);
    EXPECT_NEAR(far.position().y, 960 - 1440 * far.scale(), 1e-3);
}

}  // namespace
