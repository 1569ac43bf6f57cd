/*
 * Drives a six-slot troop view through dispatched touches and direct calls, and checks what it
 * shows and reports. SetUp fills slots 2 and 5 and hooks two callbacks: one appends to hits, the
 * other counts swapEnds. The tests then drag, tap or load other records. A drop rearranges the
 * slots at once while the tiles are still sliding, so positions and swapEnds are checked only
 * after advance has let time pass.
 */
#include <gtest/gtest.h>

#include "engine/platform/FileUtils.h"
#include "engine/scene/Director.h"
#include "engine/scene/Label.h"
#include "engine/ui/Widgets.h"
#include "src/core/config/GameSettings.h"
#include "src/ui/widgets/TroopsView.h"
#include "src/core/data/GConfig.h"
#include "support/TempDir.h"
#include "tests/src/ui/ViewsFixture.h"

namespace {

using korvane::TroopsView;

class TroopsViewTest : public viewstest::ViewsTest {
protected:
    std::shared_ptr<TroopsView> troops;
    // Holds the slot number looked up at the moment of the event, not when the tile was created,
    // so a tile that has moved reports its new slot.
    std::vector<std::pair<int, engine::ui::TouchEventType>> hits;
    int swapEnds = 0;

    // The base set-up runs first because the troops are added to the inherited view. The search
    // paths are set before the config is initialised, and the callbacks are in place before touch
    // handling starts.
    void SetUp() override {
        viewstest::ViewsTest::SetUp();
        auto res = (testsupport::sourceDir() / "res").string();
        engine::FileUtils::instance().setSearchPaths({res + korvane::dataTableFolder("en") + "/", res + "/"});
        korvane::GConfig::_init();
        troops = TroopsView::create({record(2, 101, 30), record(5, 102, 7)});
        troops->setPosition(320, 400);
        troops->setHitCallback(
            [this](engine::Node& n, engine::ui::TouchEventType t) { hits.emplace_back(troops->getUnitIndex(n), t); });
        troops->_onSwapActionEnd = [this] { ++swapEnds; };
        view->addChild(troops);
        troops->initTouch();
        step(0);
    }
    static TroopsView::Troop record(int slot, int tank, int count) {
        TroopsView::Troop t;
        t.set_slotid(slot);
        t.mutable_tankinfo()->set_id(tank);
        t.mutable_tankinfo()->set_count(count);
        return t;
    }
    // Looks the slot up on every call, so after a swap it gives the centre of the tile that stands
    // there now. Half the content size is in the tile's own space and must be converted, since
    // touches are dispatched in screen space.
    engine::Vec2 centreOf(int slot) const {
        auto* n = troops->slotNode(slot);
        return n->convertToScreenSpace({n->getContentSize().width / 2, n->getContentSize().height / 2});
    }
    static void touch(engine::TouchPhase phase, engine::Vec2 at) {
        engine::Director::instance().getEventDispatcher().dispatchTouches(phase, {{0, at}});
    }
    // Moves in two steps, so a drag from (0, 0) to (100, 40) passes (50, 20) first. It returns
    // right after the release without advancing time; callers that need the tiles at rest must
    // advance themselves.
    void drag(engine::Vec2 from, engine::Vec2 to) {
        touch(engine::TouchPhase::Began, from);
        touch(engine::TouchPhase::Moved, from + (to - from) * 0.5f);
        touch(engine::TouchPhase::Moved, to);
        touch(engine::TouchPhase::Ended, to);
    }
};

TEST_F(TroopsViewTest, ShowsRecordsByTheirSlotsAndEmptiesTheRest) {
    for (int s : {1, 3, 4, 6}) EXPECT_TRUE(troops->isEmpty(s)) << s;
    EXPECT_FALSE(troops->isEmpty(2));
    troops->showTroops({record(1, 103, 1), record(4, 104, 2)});
    // Slots 2 and 5 were filled in SetUp; showing new records replaces the whole formation rather
    // than merging into it.
    for (int s : {2, 3, 5, 6}) EXPECT_TRUE(troops->isEmpty(s)) << s;
    auto shown = troops->getShowingTroops();
    // Empty slots are listed too, so the index is the slot number minus one: shown[3] is slot 4.
    ASSERT_EQ(shown.size(), 6u);
    EXPECT_EQ(shown[0].tankinfo().id(), 103);
    EXPECT_FALSE(shown[1].has_tankinfo());
    EXPECT_EQ(shown[3].slotid(), 4);
}

TEST_F(TroopsViewTest, DragSwapsSlotsTwoAndFive) {
    // The tiles are remembered by pointer to prove that the nodes themselves change places and
    // names, not just the records they display.
    engine::ui::ImageView* wasTwo = troops->slotNode(2);
    engine::ui::ImageView* wasFive = troops->slotNode(5);
    const engine::Vec2 homeTwo = wasTwo->getPosition(), homeFive = wasFive->getPosition();
    drag(centreOf(2), centreOf(5));
    EXPECT_EQ(troops->slotNode(2), wasFive);
    EXPECT_EQ(troops->slotNode(5), wasTwo);
    EXPECT_EQ(wasFive->getName(), "troop2");
    EXPECT_EQ(wasTwo->getName(), "troop5");
    auto shown = troops->getShowingTroops();
    EXPECT_EQ(shown[1].slotid(), 2);
    EXPECT_EQ(shown[1].tankinfo().id(), 102);
    EXPECT_EQ(shown[4].tankinfo().id(), 101);
    EXPECT_TRUE(hits.empty());
    // The swap already counts in the data here, but its end is reported only once the slide is
    // over.
    EXPECT_EQ(swapEnds, 0);
    advance(0.25f);
    // Two tiles slide, yet the end is reported once for the pair.
    EXPECT_EQ(swapEnds, 1);
    EXPECT_EQ(wasFive->getPosition(), homeTwo);
    EXPECT_EQ(wasTwo->getPosition(), homeFive);

    // An empty slot dragged onto a full one takes its tank.
    drag(centreOf(1), centreOf(2));
    // After the first drag slot 2 holds tank 102, so that is the tank slot 1 must now have.
    advance(0.25f);
    EXPECT_EQ(troops->getShowingTroops()[0].tankinfo().id(), 102);
    EXPECT_TRUE(troops->isEmpty(2));
}

TEST_F(TroopsViewTest, TapToleranceIsTenPixels) {
    const engine::Vec2 at = centreOf(3);
    touch(engine::TouchPhase::Began, at);
    // The offset (6, 8) has length 10, the square root of 36 + 64, so the limit itself still
    // counts as a tap.
    touch(engine::TouchPhase::Moved, at + engine::Vec2(6, 8));  // exactly 10 px
    touch(engine::TouchPhase::Ended, at + engine::Vec2(6, 8));
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0].first, 3);
    EXPECT_EQ(hits[0].second, engine::ui::TouchEventType::Ended);
    EXPECT_EQ(swapEnds, 0);  // a tap slides nothing
    // Beyond it: a drag dropped on no other slot slides home, no tap and no swap.
    const engine::Vec2 home = troops->slotNode(3)->getPosition();
    touch(engine::TouchPhase::Began, at);
    // One pixel past the limit turns the touch into a drag before the longer move follows.
    touch(engine::TouchPhase::Moved, at + engine::Vec2(0, 11));
    touch(engine::TouchPhase::Moved, at + engine::Vec2(0, 40));
    touch(engine::TouchPhase::Ended, at + engine::Vec2(0, 40));
    // Still the one hit from the tap above.
    EXPECT_EQ(hits.size(), 1u);
    EXPECT_NE(troops->slotNode(3)->getPosition(), home);
    advance(0.25f);
    EXPECT_EQ(troops->slotNode(3)->getPosition(), home);
    // Sliding home runs the same end callback as a swap, so a listener cannot take the call as
    // proof that slots changed.
    EXPECT_EQ(swapEnds, 1);
}

TEST_F(TroopsViewTest, SlotButtonReportsTheSlotItStandsForNow) {
    engine::ui::ImageView* wasFive = troops->slotNode(5);
    auto button = wasFive->getChildByName("btnUnit");
    ASSERT_NE(button, nullptr);
    troops->hitBtnUnit(*button, engine::ui::TouchEventType::Began);
    drag(centreOf(2), centreOf(5));
    advance(0.25f);
    // The tile moved into slot 2, and its button goes with it.
    troops->hitBtnUnit(*button, engine::ui::TouchEventType::Ended);
    auto stray = engine::Node::create();
    troops->hitBtnUnit(*stray, engine::ui::TouchEventType::Ended);
    // The whole list is compared, so it also shows that the drag and the stray node, which belongs
    // to no slot, added no hit.
    EXPECT_EQ(hits, (std::vector<std::pair<int, engine::ui::TouchEventType>>{{5, engine::ui::TouchEventType::Began},
                                                                             {2, engine::ui::TouchEventType::Ended}}));
}

TEST_F(TroopsViewTest, HiddenViewLeavesTheTouchToWhatIsBelow) {
    troops->setVisible(false);
    bool below = false;
    auto under = engine::ui::Layout::create();
    under->setContentSize({640, 960});
    under->setTouchEnabled(true);
    under->addTouchEventListener([&](engine::ui::Widget*, engine::ui::TouchEventType) { below = true; });
    // The negative order puts the layout beneath the troops, so it gets the tap only if the hidden
    // view lets it through.
    view->addChild(under, -1);
    step(0);
    tapAt(centreOf(2));
    EXPECT_TRUE(below);
    EXPECT_TRUE(hits.empty());
}

// A long tank name breaks only at its spaces and shrinks until every line stays inside the tile.
TEST_F(TroopsViewTest, LongNamesWrapAtSpacesAndFitTheTile) {
    for (int tank : {101, 304, 100308}) {
        troops->showTroops({record(1, tank, 5)});
        auto name = std::dynamic_pointer_cast<engine::ui::Text>(troops->slotNode(1)->getChildByName("labName"));
        ASSERT_TRUE(name);
        const std::string text = name->getString();
        std::string joined;
        for (const auto& line : name->getLabel()->getLines()) {
            EXPECT_LE(line.width, 104.f) << text << ": " << line.text;
            // Lines are rejoined with one space: "AB" and "CD" give "AB CD". A word cut in the
            // middle would gain a space and no longer match the text.
            joined += (joined.empty() ? "" : " ") + line.text;
        }
        EXPECT_EQ(joined, text) << "a word was cut";
        EXPECT_LE(name->getLabel()->getLines().size(), 2u) << text << ": a third line runs onto the frame";
        EXPECT_LE(name->getFontSize(), 20.f);
    }
    // A short name keeps the layout's size.
    troops->showTroops({record(1, 101, 5)});
    // This comes after the longer names on the same slot, so it also shows that a shrunken size
    // does not stick.
    auto name = std::dynamic_pointer_cast<engine::ui::Text>(troops->slotNode(1)->getChildByName("labName"));
    EXPECT_FLOAT_EQ(name->getFontSize(), 20.f);
}

TEST_F(TroopsViewTest, GeneralQualityTwoShowsFrameThree) {
    troops->showGeneral(200001);
    EXPECT_EQ(troops->getShowingGeneralStaticId(), 200001);
    auto card = troops->getChildByName("general");
    auto frame = std::dynamic_pointer_cast<engine::ui::ImageView>(card->getChildByName("qualityBg"));
    EXPECT_EQ(frame->getImage(), "generalQualityFrame3.png");
    troops->resetGeneral();
    // The frame is still held by the pointer taken above, so the reset can be seen to hide it.
    EXPECT_FALSE(troops->getShowingGeneralStaticId());
    EXPECT_FALSE(frame->isVisible());
}

}  // namespace
