// Skeletal figures of our own format: bone transforms at keyed and in-between times (linear and stepped),
// slot colours, the animations' lengths from the file, track events, broken files and the shipped figures.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/Log.h"
#include "engine/platform/FileUtils.h"
#include "engine/ui/Skeleton.h"
#include "support/TempDir.h"
#include "UiTestSupport.h"

using namespace engine;
using namespace engine::ui;

namespace {

// An arm 10 units right of the root, turning 90 degrees in its first second; its hand 20 units down the
// arm, jumping 5 units along it at 0.5 s (stepped); the hand's slot fades to half-transparent red.
constexpr const char* kSkeleton = R"({
  "size": [100, 200],
  "bones": [
    {"name": "root"},
    {"name": "arm", "parent": "root", "x": 10, "y": 0},
    {"name": "hand", "parent": "arm", "x": 0, "y": -20, "scaleX": 2}
  ],
  "slots": [
    {"name": "arm", "bone": "arm", "image": "limb"},
    {"name": "hand", "bone": "hand", "image": "limb", "width": 4, "height": 4}
  ],
  "animations": {
    "Wave": {
      "bones": {
        "arm": {"rotate": [{"time": 0, "angle": 0}, {"time": 1, "angle": 90}]},
        "hand": {"translate": [{"time": 0, "x": 0, "y": 0, "curve": "stepped"}, {"time": 0.5, "x": 5, "y": 0}],
                 "scale": [{"time": 0, "x": 1, "y": 1}, {"time": 1, "x": 1, "y": 3}]}
      },
      "slots": {"hand": {"color": [{"time": 0, "color": [1, 1, 1, 1]}, {"time": 1, "color": [1, 0, 0, 0.5]}]}}
    },
    "Rest": {"duration": 2.5, "bones": {"arm": {"rotate": [{"time": 0, "angle": 0}]}}}
  }
})";
constexpr const char* kAtlas = R"({"regions": {"limb": [0, 0, 8, 16]}})";

class SkeletonTest : public uitest::UiTest {
protected:
    std::shared_ptr<SkeletonFigure> figure() {
        auto data = SkeletonData::parse(kSkeleton, kAtlas, "", "test figure");
        EXPECT_NE(data, nullptr);
        auto f = SkeletonFigure::createWithData("arm", data);
        scene->addChild(f);
        return f;
    }
};

TEST_F(SkeletonTest, BonesAtKeyedAndInBetweenTimes) {
    auto f = figure();
    EXPECT_EQ(f->getContentSize(), Size(100, 200));
    EXPECT_FLOAT_EQ(f->animationLength("Wave"), 1);     // its last key
    EXPECT_FLOAT_EQ(f->animationLength("Rest"), 2.5f);  // given
    f->setAnimation(0, "Wave", false);
    struct Case {
        float time, armAngle, handShift, handScaleY;
        float alpha;
    };
    const Case cases[] = {
        {0, 0, 0, 1, 1},
        {0.25f, 22.5f, 0, 1.5f, 0.875f},
        {0.5f, 45, 5, 2, 0.75f},
        {0.75f, 67.5f, 5, 2.5f, 0.625f},
    };
    float at = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.time);
        frame(c.time - at);
        at = c.time;
        auto arm = f->bonePose("arm");
        ASSERT_TRUE(arm);
        EXPECT_NEAR(arm->rotation, c.armAngle, 1e-3);
        auto hand = f->bonePose("hand");
        EXPECT_NEAR(hand->position.x, c.handShift, 1e-4);
        EXPECT_NEAR(hand->position.y, -20, 1e-4);
        EXPECT_NEAR(hand->scale.x, 2, 1e-4);  // the setup's scale, times the key's 1
        EXPECT_NEAR(hand->scale.y, c.handScaleY, 1e-4);
        // In the box: the root at the bottom centre (50, 0), the arm 10 right of it, the hand 20 down the
        // turned arm and `handShift` along its x.
        const float r = c.armAngle * 3.14159265f / 180;
        auto world = f->boneWorld("hand");
        ASSERT_TRUE(world);
        const Vec2 origin = world->apply({0, 0});
        EXPECT_NEAR(origin.x, 60 + c.handShift * std::cos(r) + 20 * std::sin(r), 1e-3);
        EXPECT_NEAR(origin.y, c.handShift * std::sin(r) - 20 * std::cos(r), 1e-3);
        auto colour = f->slotColor("hand");
        ASSERT_TRUE(colour);
        EXPECT_NEAR((*colour)[0], 1, 1e-3);
        EXPECT_NEAR((*colour)[1], 1 - c.time, 1e-3);
        EXPECT_NEAR((*colour)[3], c.alpha, 1e-3);
    }
    EXPECT_FALSE(f->bonePose("leg"));
}

TEST_F(SkeletonTest, TracksReportStartCompleteAndEndAtTheFilesLengths) {
    auto f = figure();
    std::vector<std::string> seen;
    f->setEventListener([&](SkeletonFigure*, int track, const std::string& a, SkeletonFigure::EventType t) {
        static const char* names[] = {"start", "end", "complete"};
        seen.push_back(std::to_string(track) + ":" + a + ":" + names[static_cast<int>(t)]);
    });
    f->setAnimation(0, "Wave", false);
    f->setAnimation(1, "Rest", true);
    EXPECT_EQ(seen, (std::vector<std::string>{"0:Wave:start", "1:Rest:start"}));
    for (int i = 0; i < 9; ++i) frame(0.1f);
    EXPECT_EQ(seen.size(), 2u);
    frame(0.15f);
    EXPECT_EQ(seen, (std::vector<std::string>{"0:Wave:start", "1:Rest:start", "0:Wave:complete", "0:Wave:end"}));
    EXPECT_EQ(f->getCurrent(0), nullptr);
    f->setTimeScale(2);
    frame(0.7f);  // 1.05 + 1.4 = 2.45 s of Rest: not yet
    EXPECT_EQ(seen.size(), 4u);
    frame(0.05f);
    EXPECT_EQ(seen.back(), "1:Rest:complete");
    ASSERT_NE(f->getCurrent(1), nullptr);
    EXPECT_NEAR(f->getCurrent(1)->elapsed, 0.05f, 1e-3);
    // The one-shot ended, so the arm is back in its setup pose under the looping track.
    EXPECT_NEAR(f->bonePose("arm")->rotation, 0, 1e-4);
}

TEST_F(SkeletonTest, DrawsItsSlotsFromTheSheetInOrder) {
    auto f = figure();
    f->setPosition(200, 300);
    frame(0.016f);
    std::vector<NullRenderer::Submitted> mine;
    for (const auto& s : null->submitted())
        if (s.quad.source == f.get()) mine.push_back(s);
    ASSERT_EQ(mine.size(), 2u);
    // The hand's 4 x 4 image, twice as wide by its bone's scale, centred on the hand at (60, -20) of the box.
    const Vec2 centre = f->convertToWorldSpace({60, -20});
    const auto& hand = mine[1].quad;
    EXPECT_NEAR(hand.pos[0].x, centre.x - 4, 1e-3);
    EXPECT_NEAR(hand.pos[2].x, centre.x + 4, 1e-3);
    EXPECT_NEAR(hand.pos[0].y, centre.y - 2, 1e-3);
    EXPECT_NEAR(hand.pos[2].y, centre.y + 2, 1e-3);
}

TEST_F(SkeletonTest, BrokenFilesGiveNoDataWithTheFault) {
    struct Case {
        const char* skeleton;
        const char* atlas;
        const char* fault;
    };
    const Case cases[] = {
        {R"({"bones": []})", kAtlas, "no bones"},
        {R"({"bones": [{"name": "a", "parent": "b"}]})", kAtlas, "names parent \"b\""},
        {R"({"bones": [{"name": "a"}], "slots": [{"name": "s", "bone": "a", "image": "x"}]})", kAtlas,
         "not in the atlas"},
        {R"({"bones": [{"name": "a"}], "animations": {"A": {"bones": {"a": {"spin": []}}}}})", kAtlas,
         "unknown \"spin\""},
        {R"({"bones": [{"name": "a"}], "animations": {"A": {"bones": {"a": )"
         R"({"rotate": [{"time": 0, "curve": "bezier"}]}}}}})",
         kAtlas, "unknown curve"},
        {"{", kAtlas, "parse error"},
        {R"({"bones": [{"name": "a"}]})", R"({"regions": {"r": [1, 2]}})", "not 4 numbers"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fault);
        LogCapture logs;
        EXPECT_EQ(SkeletonData::parse(c.skeleton, c.atlas, "", "bad.json"), nullptr);
        EXPECT_TRUE(logs.contains(c.fault)) << (logs.texts().empty() ? "" : logs.texts().back());
    }
    LogCapture logs;
    EXPECT_EQ(SkeletonData::load("spine/none/none.json", "spine/none/none.atlas"), nullptr);
    EXPECT_TRUE(logs.contains("missing file \"spine/none/none.json\""));
    auto still = SkeletonFigure::createWithData("none", nullptr);
    EXPECT_FALSE(still->hasData());
    EXPECT_FLOAT_EQ(still->animationLength("Loop"), 1);
}

// The five characters the client names breathe and blink in "Loop" and have the other animations too.
TEST_F(SkeletonTest, ShippedFiguresLoadAndBlink) {
    FileUtils::instance().addSearchPath((testsupport::sourceDir() / "res").string() + "/");
    for (const char* name : {"eff_UI_Main_nanjunguan", "eff_UI_Main_nvjunguan", "eff_UI_Main_nvmishu",
                             "eff_UI_Main_canmou", "eff_UI_Main_heiguafu"}) {
        SCOPED_TRACE(name);
        const std::string base = std::string("spine/") + name + "/" + name;
        LogCapture logs;
        auto data = SkeletonData::load(base + ".json", base + ".atlas");
        ASSERT_NE(data, nullptr);
        EXPECT_EQ(logs.texts(), std::vector<std::string>{});
        ASSERT_NE(data->sheet, nullptr);
        for (const char* anim : {"Loop", "Talk", "Salute"}) EXPECT_TRUE(data->animations.count(anim)) << anim;
        auto f = SkeletonFigure::createWithData(name, data);
        scene->addChild(f);
        f->setAnimation(0, "Loop", true);
        EXPECT_NEAR(f->animationLength("Loop"), 2.4f, 1e-4);
        frame(1.0f);
        const float chestAt1 = f->bonePose("torso")->scale.y;
        EXPECT_GT(chestAt1, 1.f);  // breathing in
        frame(0.75f);
        EXPECT_LT(f->bonePose("eyes")->scale.y, 0.5f);  // the lids are shut
        frame(0.2f);
        EXPECT_GT(f->bonePose("eyes")->scale.y, 0.9f);
    }
}

}  // namespace
