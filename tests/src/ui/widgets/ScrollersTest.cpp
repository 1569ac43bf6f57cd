/*
 * Checks two scrolling widgets: a list that builds rows only for the part of its data near the
 * visible window, and a pager that turns its pages in a ring. The list tests store each datum in
 * its row's tag, so the tags read back from the rows show which data are on screen and in what
 * order. The pager tests start a turn, let time advance past the movement, and then compare the
 * index with the page resting at x = 0. Positions in both widgets count from 1, while the vectors
 * in the tests count from 0.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "engine/scene/Director.h"
#include "engine/ui/Layout.h"
#include "src/ui/widgets/CustomListView.h"
#include "src/ui/widgets/CustomPageView.h"
#include "tests/src/ui/ViewsFixture.h"

namespace {

using korvane::CustomListView;
using korvane::CustomPageView;

// The list is 500 high and its rows 100, so five rows fill the view and a sixth is built beyond
// it.
class RecyclingListTest : public viewstest::ViewsTest {
protected:
    std::shared_ptr<CustomListView> list = CustomListView::create();
    void SetUp() override {
        viewstest::ViewsTest::SetUp();
        list->setContentSize({400, 500});
        auto row = engine::ui::Layout::create();
        row->setContentSize({400, 100});
        list->setItemModel(row);
        // The model and this function have to be set before data is pushed, because pushing builds
        // rows at once.
        list->setItemInitfunction(
            [](engine::ui::Widget& r, const engine::Value& d) { r.setTag(static_cast<int>(d.asInt())); });
        view->addChild(list);
    }
    // The values run from 1, so each value equals its position in the list and a row's tag can be
    // compared directly with the window bounds.
    void fill(int count) {
        for (int i = 1; i <= count; ++i) list->pushItem(engine::Value(i));
    }
    std::vector<int> shownTags() const {
        std::vector<int> tags;
        for (auto* r : list->getShowItems()) tags.push_back(r->getTag());
        return tags;
    }
    // A positive amount moves the content up, toward the end of the data; a negative one moves
    // back toward the start.
    void scrollBy(float dy) {
        auto& lv = list->listView();
        lv.setInnerContainerPosition({0, lv.getInnerContainerPosition().y + dy});
    }
};

TEST_F(RecyclingListTest, BuildsOnlyTheRowsThatFitAndFollowsTheScroll) {
    fill(50);
    EXPECT_EQ(list->getShowItems().size(), 6u);
    EXPECT_EQ(list->windowStart(), 1u);
    EXPECT_EQ(list->windowEnd(), 6u);
    EXPECT_EQ(shownTags(), (std::vector<int>{1, 2, 3, 4, 5, 6}));
    // Toward the end: one row built at the bottom per event, and rows above dropped once two are hidden.
    for (int i = 0; i < 6; ++i) scrollBy(100);
    EXPECT_GT(list->windowEnd(), 6u);
    EXPECT_GT(list->windowStart(), 1u);
    // The upper bound shows that rows leaving at the top are dropped while new ones are built:
    // without that, the count would keep growing with the scroll.
    EXPECT_LE(list->getShowItems().size(), 9u);
    auto tags = shownTags();
    // The rows must be a gapless stretch of the data, so row k shows item windowStart + k.
    for (std::size_t k = 0; k < tags.size(); ++k) EXPECT_EQ(tags[k], static_cast<int>(list->windowStart() + k));
    // And back up: rows come back at the top in order.
    for (int i = 0; i < 12; ++i) scrollBy(-100);
    // The way back is twice as long as the way down, so it also checks that the window stops at
    // the first item.
    EXPECT_EQ(list->windowStart(), 1u);
    EXPECT_EQ(shownTags().front(), 1);
}

// Covers three places for an index: an item with a row, an item without one, and one just past the
// 50 in the list.
TEST_F(RecyclingListTest, RefreshItemChangesDataAndRowsAndRefusesPastTheEnd) {
    fill(50);
    list->refreshItem(2, engine::Value(200));
    EXPECT_EQ(shownTags()[1], 200);
    list->refreshItem(40, engine::Value(400));  // no row: data only
    EXPECT_EQ(list->getShowItems().size(), 6u);
    // The message is part of what is checked, so the exception is caught by hand instead of
    // through a macro that tests only its type.
    try {
        list->refreshItem(51, engine::Value(1));
        FAIL() << "expected a refusal";
    } catch (const std::out_of_range& e) {
        EXPECT_STREQ(e.what(), "Can not refreshItem because i is bigger than data'num! i=51");
    }
    // The refused call must not have appended anything.
    EXPECT_EQ(list->dataCount(), 50u);
}

// Refilling replaces the whole data. Three values leave three rows, eight bring back the usual
// six, and none leaves no rows with both bounds at 0, a value that no real position has.
TEST_F(RecyclingListTest, RefillShrinksFromTheBottomAndEmpties) {
    fill(50);
    list->refreshWithAllData({engine::Value(7), engine::Value(8), engine::Value(9)});
    EXPECT_EQ(shownTags(), (std::vector<int>{7, 8, 9}));
    EXPECT_EQ(list->windowEnd(), 3u);
    list->refreshWithAllData({engine::Value(1), engine::Value(2), engine::Value(3), engine::Value(4), engine::Value(5),
                              engine::Value(6), engine::Value(7), engine::Value(8)});
    EXPECT_EQ(shownTags(), (std::vector<int>{1, 2, 3, 4, 5, 6}));
    list->refreshWithAllData({});
    EXPECT_TRUE(list->getShowItems().empty());
    EXPECT_EQ(list->windowStart(), 0u);
    EXPECT_EQ(list->windowEnd(), 0u);
}

// Four pages of width 300 are put in the pager, the first on creation and the others pushed one by
// one, so both ways of adding a page are used.
class RingPagerTest : public viewstest::ViewsTest {
protected:
    std::vector<engine::NodePtr> pages;
    std::shared_ptr<CustomPageView> pager;
    int ends = 0;
    void SetUp() override {
        viewstest::ViewsTest::SetUp();
        for (int i = 0; i < 4; ++i) {
            auto p = engine::ui::Layout::create();
            p->setContentSize({300, 200});
            pages.push_back(p);
        }
        pager = CustomPageView::create({pages[0]});
        for (int i = 1; i < 4; ++i) pager->pushPage(pages[static_cast<std::size_t>(i)]);
        pager->setPosition(100, 300);
        pager->setMoveEndCall([this] { ++ends; });
        view->addChild(pager);
        step(0);
    }
    // Finds the page at rest in view. The comparison with 0 is exact, so a page still on its way
    // does not count, and the result is null when no page has arrived.
    engine::Node* shown() const {
        for (auto& p : pages)
            if (p->getPosition().x == 0) return p.get();
        return nullptr;
    }
};

// Four turns each way make a full circle, including the wrap from page 4 to 1 and from 1 to 4.
TEST_F(RingPagerTest, TurnsInARingBothWays) {
    int hooksEnded = 0;
    for (auto& p : pages) pager->setPageHooks(p.get(), {[] {}, [&] { ++hooksEnded; }});
    for (int expected : {2, 3, 4, 1}) {
        pager->turnLeft();
        if (expected == 1) {
            EXPECT_FLOAT_EQ(pages[0]->getPosition().x, 300);  // page 1 comes in from the right
        }
        // Touch is off while the pages move, so a swipe cannot start a second turn in the middle
        // of the first; it comes back once the move has ended.
        EXPECT_FALSE(pager->isTouchEnabled());
        advance(0.12f);
        EXPECT_EQ(pager->getCurrentIndex(), expected);
        EXPECT_EQ(shown(), pages[static_cast<std::size_t>(expected - 1)].get());
        EXPECT_TRUE(pager->isTouchEnabled());
    }
    EXPECT_FLOAT_EQ(pages[3]->getPosition().x, -300);  // page 4 went out to the left
    EXPECT_EQ(ends, 4);
    // The end hook runs for every page on each turn, not just for the two that move into and out
    // of view: 4 turns times 4 pages gives 16.
    EXPECT_EQ(hooksEnded, 16);
    for (int expected : {4, 3, 2, 1}) {
        pager->turnRight();
        advance(0.12f);
        EXPECT_EQ(pager->getCurrentIndex(), expected);
        EXPECT_EQ(shown(), pages[static_cast<std::size_t>(expected - 1)].get());
    }
    EXPECT_EQ(ends, 8);
}

TEST_F(RingPagerTest, SwipeNeedsMoreThanTenPixels) {
    // Sends a whole gesture from the centre of the pages, with dx as the distance between its
    // start and its end.
    auto swipe = [](float dx) {
        auto& d = engine::Director::instance().getEventDispatcher();
        d.dispatchTouches(engine::TouchPhase::Began, {{0, {250, 400}}});
        d.dispatchTouches(engine::TouchPhase::Moved, {{0, {250 + dx, 400}}});
        d.dispatchTouches(engine::TouchPhase::Ended, {{0, {250 + dx, 400}}});
    };
    // Exactly 10 in either direction is still no swipe. At 11 the pager turns, a leftward move
    // going to the next page and a rightward one to the page before.
    swipe(10);
    swipe(-10);
    EXPECT_EQ(pager->getCurrentIndex(), 1);
    swipe(-11);
    advance(0.12f);
    EXPECT_EQ(pager->getCurrentIndex(), 2);
    swipe(11);
    advance(0.12f);
    EXPECT_EQ(pager->getCurrentIndex(), 1);
}

// With a single page, the next page is the page itself. No time is advanced here, so the checks
// see the start of the turn: the page is placed at the right, at 300, with 0 as its target.
TEST(RingPagerSingle, OnePageComesBackIn) {
    auto only = engine::ui::Layout::create();
    only->setContentSize({300, 200});
    auto pager = CustomPageView::create({only});
    pager->turnLeft();
    EXPECT_EQ(pager->getCurrentIndex(), 1);
    EXPECT_FLOAT_EQ(only->getPosition().x, 300);
    EXPECT_FLOAT_EQ(pager->targets()[0], 0);
}

}  // namespace
