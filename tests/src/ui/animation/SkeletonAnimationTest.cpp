// The character figures: ids, scales, the unknown id, and the looping "Loop" the screens play.
#include <gtest/gtest.h>

#include "src/ui/animation/SkeletonAnimation.h"
#include "tests/src/ui/ViewsFixture.h"

namespace {

using korvane::SkeletonAnimation;

class Characters : public viewstest::ViewsTest {};

TEST_F(Characters, IdsGiveTheirFiguresAtDefaultOrGivenScale) {
    struct Case {
        int id;
        std::optional<float> scale;
        const char* figure;
        float expected;
    };
    // With no scale given, ids 1 and 3 fall back to 1.2 while 4 and 5 fall back to 1. A given
    // scale replaces the default and is not multiplied with it: id 1 with 1 gives 1, not 1.2.
    const Case cases[] = {
        {1, std::nullopt, "eff_UI_Main_nanjunguan", 1.2f}, {1, 1.f, "eff_UI_Main_nanjunguan", 1.f},
        {2, 1.4f, "eff_UI_Main_nvjunguan", 1.4f},          {3, std::nullopt, "eff_UI_Main_nvmishu", 1.2f},
        {4, std::nullopt, "eff_UI_Main_canmou", 1.f},      {4, 1.4f, "eff_UI_Main_canmou", 1.4f},
        {5, std::nullopt, "eff_UI_Main_heiguafu", 1.f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        auto figure = SkeletonAnimation::instance().newCharacterAni(c.id, c.scale);
        ASSERT_NE(figure, nullptr);  // the files are absent here: still a figure
        EXPECT_EQ(figure->getFigureName(), c.figure);
        EXPECT_FLOAT_EQ(figure->getScale(), c.expected);
    }
}

TEST_F(Characters, UnknownIdsGiveNone) {
    // Covers both neighbours of the valid range 1 to 5 and a negative id.
    for (int id : {0, 6, -1}) EXPECT_EQ(SkeletonAnimation::instance().newCharacterAni(id), nullptr) << id;
}

TEST_F(Characters, LoopOnTrackZeroKeepsPlaying) {
    auto figure = SkeletonAnimation::instance().newAnimation("spine/x/x.json", "spine/x/x.atlas", 2.f);
    EXPECT_FLOAT_EQ(figure->getScale(), 2.f);
    // The figure has to be in the running scene, because advance moves time through the director.
    scene().addChild(figure);
    int completes = 0, ends = 0;
    using Event = engine::ui::SkeletonFigure::EventType;
    figure->setEventListener([&](engine::ui::SkeletonFigure*, int, const std::string&, Event e) {
        // Each comparison adds 1 when it matches and 0 otherwise.
        completes += e == Event::Complete;
        ends += e == Event::End;
    });
    figure->setAnimation(0, "Loop", true);
    advance(2.5f);
    const auto* current = figure->getCurrent(0);
    ASSERT_NE(current, nullptr);
    EXPECT_EQ(current->animation, "Loop");
    EXPECT_TRUE(current->loop);
    // A looping track reports Complete after every pass, so 2.5 seconds must hold at least two
    // passes. End would mean that the track had been cleared or replaced, so it must not occur.
    EXPECT_GE(completes, 2);
    EXPECT_EQ(ends, 0);
}

}  // namespace
