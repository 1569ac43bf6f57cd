// Scroll views (percent jumps, timed scrolls, drags, bounce, events), list views (items, gaps, insert,
// remove, bounce events, selection) and page views (turn threshold, turn events).
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/ui/ScrollView.h"
#include "engine/ui/Widgets.h"
#include "UiTestSupport.h"

using namespace engine;
using namespace engine::ui;
using uitest::UiTest;

namespace {

std::shared_ptr<Layout> block(Size s) {
    auto l = Layout::create();
    l->setSize(s);
    l->setBackgroundColor({100, 100, 100, 255});
    return l;
}

std::vector<ScrollView::EventType> recordScroll(ScrollView& v, std::vector<ScrollView::EventType>& out) {
    v.addEventListener([&out](ScrollView*, ScrollView::EventType t) { out.push_back(t); });
    return out;
}

bool has(const std::vector<ScrollView::EventType>& v, ScrollView::EventType t) {
    return std::find(v.begin(), v.end(), t) != v.end();
}

}  // namespace

class ScrollTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        view = ScrollView::create();
        view->setSize({200, 300});
        view->setPosition(100, 100);  // covers x 100..300, y 100..400
        view->setInnerContainerSize({200, 900});
        scene->addChild(view);
    }
    std::shared_ptr<ScrollView> view;
};

TEST_F(ScrollTest, StartsAtTheTopAndJumpsToPercents) {
    EXPECT_FLOAT_EQ(view->getInnerContainerPosition().y, -600);
    EXPECT_FLOAT_EQ(view->getScrolledPercentVertical(), 0);
    view->jumpToPercentVertical(50);
    EXPECT_FLOAT_EQ(view->getInnerContainerPosition().y, -300);
    view->jumpToBottom();
    EXPECT_FLOAT_EQ(view->getInnerContainerPosition().y, 0);
    view->jumpToPercentVertical(150);  // clamped
    EXPECT_FLOAT_EQ(view->getInnerContainerPosition().y, 0);
    // A small inner container is made as large as the view.
    view->setInnerContainerSize({50, 50});
    EXPECT_EQ(view->getInnerContainerSize(), Size(200, 300));
}

// The desktop's wheel scrolls the view under the pointer and goes no further: what lies beneath (the base's
// zoom) only gets a wheel away from the view.
TEST_F(ScrollTest, TheWheelScrollsTheViewUnderThePointerAndStopsThere) {
    std::vector<float> beneath;
    auto under = engine::EventListenerMouseWheel::create();
    under->onWheel = [&](float notches, engine::Vec2, engine::Event&) { beneath.push_back(notches); };
    events().addEventListenerWithFixedPriority(under, 1);
    struct Case {
        float notches;
        engine::Vec2 at;
        float y;  // the inner container's position after it
    };
    for (auto [notches, at, y] : {Case{-1, {200, 250}, -540},  // towards the bottom
                                  Case{-2, {200, 250}, -420}, Case{3, {200, 250}, -600},
                                  Case{1, {200, 250}, -600},    // at the top already: stays, still taken
                                  Case{-1, {50, 50}, -600},     // beside the view
                                  Case{-20, {299, 101}, 0}}) {  // clamped at the bottom
        events().dispatchMouseWheel(notches, at);
        EXPECT_FLOAT_EQ(view->getInnerContainerPosition().y, y) << notches << " at " << at.x << "," << at.y;
    }
    EXPECT_EQ(beneath, std::vector<float>{-1});
    view->setVisible(false);
    events().dispatchMouseWheel(1, {200, 250});
    EXPECT_FLOAT_EQ(view->getInnerContainerPosition().y, 0);
    events().removeEventListener(under.get());
}

TEST_F(ScrollTest, ScrollToPercentTakesTheGivenTimeEasedOrEven) {
    std::vector<ScrollView::EventType> events;
    recordScroll(*view, events);
    view->scrollToPercentVertical(100, 1.0f, false);
    frames(30);  // half the time
    EXPECT_NEAR(view->getInnerContainerPosition().y, -300, 1);
    frames(29);
    EXPECT_TRUE(view->isAutoScrolling());
    frames(2);
    EXPECT_FALSE(view->isAutoScrolling());
    EXPECT_FLOAT_EQ(view->getInnerContainerPosition().y, 0);
    EXPECT_TRUE(has(events, ScrollView::EventType::ScrollToBottom));
    EXPECT_TRUE(has(events, ScrollView::EventType::AutoscrollEnded));

    // Attenuated: most of the way in the first half.
    view->scrollToTop(1.0f, true);
    frames(30);
    float y = view->getInnerContainerPosition().y;
    EXPECT_LT(y, -450);
    EXPECT_GT(y, -600);
    frames(31);
    EXPECT_FLOAT_EQ(view->getInnerContainerPosition().y, -600);
}

TEST_F(ScrollTest, DraggingMovesTheContentAndBouncesBackPastTheEnd) {
    view->setBounceEnabled(true);
    view->setInertiaScrollEnabled(false);
    std::vector<ScrollView::EventType> events;
    recordScroll(*view, events);
    // Drag up by 100: the content follows.
    drag({200, 200}, {200, 300});
    EXPECT_NEAR(view->getInnerContainerPosition().y, -500, 0.01);
    EXPECT_TRUE(has(events, ScrollView::EventType::Scrolling));
    // Drag down at the top: past the end, then back.
    view->jumpToTop();
    events.clear();
    drag({200, 300}, {200, 200});
    EXPECT_LT(view->getInnerContainerPosition().y, -600);
    EXPECT_TRUE(has(events, ScrollView::EventType::BounceTop));
    frames(30);
    EXPECT_FLOAT_EQ(view->getInnerContainerPosition().y, -600);

    // Without bounce the content stops at the end.
    view->setBounceEnabled(false);
    drag({200, 300}, {200, 200});
    EXPECT_FLOAT_EQ(view->getInnerContainerPosition().y, -600);
}

TEST_F(ScrollTest, AButtonInsideGivesUpItsTouchWhenTheFingerDrags) {
    view->setInertiaScrollEnabled(false);
    auto b = Button::create("b.png");
    b->setSize({100, 60});
    b->setPosition(100, 750);  // in the visible top part: screen y 100 + (-600 + 750) = 250
    view->addChild(b);
    std::vector<std::string> seen;
    uitest::recordTouches(*b, seen);
    tap({200, 250});
    EXPECT_EQ(seen.back(), "ended");
    seen.clear();
    drag({200, 250}, {200, 330});
    EXPECT_EQ(seen.front(), "began");
    EXPECT_EQ(seen.back(), "cancelled");
    EXPECT_NEAR(view->getInnerContainerPosition().y, -520, 0.01);
    // Outside the view's clip the child takes no touches.
    seen.clear();
    view->jumpToTop();
    b->setPosition(100, 100);  // screen y -400: below the view
    tap({200, -400});
    EXPECT_TRUE(seen.empty());
}

TEST_F(ScrollTest, CloneTakesTheInnerChildren) {
    view->addChild(block({50, 50}));
    auto copy = std::dynamic_pointer_cast<ScrollView>(view->clone());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getChildrenCount(), 1u);  // its own inner container only
    EXPECT_EQ(copy->getInnerContainer()->getChildrenCount(), 1u);
    EXPECT_EQ(copy->getInnerContainerSize(), Size(200, 900));
}

class ListTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        list = ListView::create();
        list->setSize({200, 300});
        list->setPosition(100, 100);
        list->setItemsMargin(10);
        list->setBounceEnabled(true);
        list->setInertiaScrollEnabled(false);
        auto model = block({180, 50});
        model->setName("row");
        list->setItemModel(model);
        scene->addChild(list);
    }
    float itemTop(std::size_t i) { return list->getItem(i)->getBoundingBox().maxY(); }
    std::shared_ptr<ListView> list;
};

TEST_F(ListTest, ItemsStackFromTheTopWithGapsAndFollowInsertAndRemove) {
    for (int i = 0; i < 3; ++i) list->pushBackDefaultItem();
    ASSERT_EQ(list->getItems().size(), 3u);
    EXPECT_EQ(list->getInnerContainerSize(), Size(200, 300));  // 170 of items: the view's height
    EXPECT_FLOAT_EQ(itemTop(0), 300);
    EXPECT_FLOAT_EQ(itemTop(1), 240);
    EXPECT_FLOAT_EQ(itemTop(2), 180);
    EXPECT_FLOAT_EQ(list->getItem(0)->getBoundingBox().midX(), 100);  // centred across

    auto marked = block({180, 80});
    list->insertCustomItem(marked, 1);
    EXPECT_EQ(list->getIndex(marked.get()), 1);
    EXPECT_FLOAT_EQ(itemTop(2), 300 - 50 - 10 - 80 - 10);
    for (int i = 0; i < 3; ++i) list->pushBackDefaultItem();
    // 6 of 50 and one of 80 with 6 gaps: 440, taller than the view.
    EXPECT_EQ(list->getInnerContainerSize(), Size(200, 440));
    list->removeItem(1);
    EXPECT_EQ(list->getIndex(marked.get()), -1);
    EXPECT_EQ(list->getInnerContainerSize().height, 350);
    list->removeItem(99);  // out of range: nothing
    EXPECT_EQ(list->getItems().size(), 6u);
    list->removeLastItem();
    list->removeAllItems();
    EXPECT_TRUE(list->getItems().empty());
    EXPECT_EQ(list->getInnerContainer()->getChildrenCount(), 0u);
}

namespace {
// Counts how often the list places it.
struct PlacedRow : Layout {
    int* placed;
    explicit PlacedRow(int* p) : placed(p) { setSize({180, 50}); }
    void setPosition(Vec2 p) override {
        ++*placed;
        Layout::setPosition(p);
    }
};
}  // namespace

TEST_F(ListTest, ReadingRowsBackAfterEachPushLaysTheListOutOnceAndPlacesStayTrue) {
    int placed = 0;
    constexpr std::size_t kRows = 2000;
    for (std::size_t i = 0; i < kRows; ++i) {
        list->pushBackCustomItem(std::make_shared<PlacedRow>(&placed));
        ASSERT_EQ(list->getItem(list->getItems().size() - 1), list->getItems().back().get());
    }
    EXPECT_EQ(placed, 0);  // reading rows back is no reason to lay out 2000 times
    // Reading a place lays the list out once, and it is the laid-out place.
    EXPECT_FLOAT_EQ(itemTop(0), 2000 * 50 + 1999 * 10);
    EXPECT_EQ(placed, static_cast<int>(kRows));
    EXPECT_FLOAT_EQ(list->getItems().back()->getPosition().y, 0);  // anchor at the bottom: the last row's foot
    list->pushBackCustomItem(std::make_shared<PlacedRow>(&placed));
    EXPECT_FLOAT_EQ(list->getItem(0)->getPosition().y, 2001 * 50 + 2000 * 10 - 50);
    // Scrolled to the top: the first row's head at the view's head (400), the new row's foot far below.
    EXPECT_FLOAT_EQ(list->getItem(0)->convertToWorldSpace({0, 50}).y, 400);
    EXPECT_FLOAT_EQ(list->getItems().back()->convertToWorldSpace({0, 0}).y, 400 - (2001 * 50 + 2000 * 10));
    list->pushBackCustomItem(std::make_shared<PlacedRow>(&placed));
    EXPECT_FLOAT_EQ(list->getItems().back()->convertToWorldSpace({0, 0}).y, 400 - (2002 * 50 + 2001 * 10));
    list->removeItem(0);  // 2001 rows left
    EXPECT_FLOAT_EQ(itemTop(0), 2001 * 50 + 2000 * 10);
}

TEST_F(ListTest, ACloneKeepsItsItems) {
    for (int i = 0; i < 3; ++i) list->pushBackDefaultItem();
    auto copy = std::dynamic_pointer_cast<ListView>(list->clone());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getItems().size(), 3u);
    copy->removeItem(0);
    EXPECT_EQ(copy->getItems().size(), 2u);
    EXPECT_EQ(list->getItems().size(), 3u);
}

TEST_F(ListTest, BounceEventsAtTopAndBottomAndTimedScrolls) {
    for (int i = 0; i < 10; ++i) list->pushBackDefaultItem();  // 590 tall
    std::vector<ScrollView::EventType> events;
    recordScroll(*list, events);
    drag({200, 300}, {200, 200});  // pull down at the top
    EXPECT_TRUE(has(events, ScrollView::EventType::BounceTop));
    frames(30);
    list->scrollToBottom(0.5f, true);
    frames(31);
    EXPECT_FLOAT_EQ(list->getScrolledPercentVertical(), 100);
    EXPECT_TRUE(has(events, ScrollView::EventType::ScrollToBottom));
    events.clear();
    drag({200, 200}, {200, 300});  // push up at the bottom
    EXPECT_TRUE(has(events, ScrollView::EventType::BounceBottom));
    EXPECT_FALSE(has(events, ScrollView::EventType::BounceTop));
    frames(30);
    list->scrollToTop(0.25f);
    frames(16);
    EXPECT_FLOAT_EQ(list->getScrolledPercentVertical(), 0);
}

TEST_F(ListTest, TappingAnItemSelectsItAndDragsDoNotEndASelection) {
    for (int i = 0; i < 3; ++i) list->pushBackDefaultItem();
    std::vector<ListView::EventType> events;
    list->addListEventListener([&](ListView*, ListView::EventType t) { events.push_back(t); });
    // Item 1 spans list y 190..240: screen 290..340.
    tap({200, 310});
    EXPECT_EQ(list->getCurSelectedIndex(), 1);
    EXPECT_EQ(events, (std::vector<ListView::EventType>{ListView::EventType::OnSelectedItemStart,
                                                        ListView::EventType::OnSelectedItemEnd}));
    events.clear();
    drag({200, 310}, {200, 200});
    EXPECT_EQ(events, (std::vector<ListView::EventType>{ListView::EventType::OnSelectedItemStart}));
}

class PageTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        pages = PageView::create();
        pages->setSize({300, 200});
        pages->setPosition(100, 100);  // x 100..400
        for (int i = 0; i < 3; ++i) pages->addPage(block({10, 10}));
        pages->addPageEventListener(
            [this](PageView*, PageView::EventType) { turns.push_back(pages->getCurrentPageIndex()); });
        scene->addChild(pages);
    }
    std::shared_ptr<PageView> pages;
    std::vector<std::size_t> turns;
};

TEST_F(PageTest, PagesTakeTheViewSizeAndSitSideBySide) {
    EXPECT_EQ(pages->getPage(1)->getContentSize(), Size(300, 200));
    EXPECT_FLOAT_EQ(pages->getPage(1)->getBoundingBox().minX(), 300);
    EXPECT_EQ(pages->getInnerContainerSize(), Size(900, 200));
}

TEST_F(PageTest, ADragPastTheThresholdTurnsAfterTheTurnTime) {
    pages->setCustomScrollThreshold(60);
    drag({300, 200}, {250, 200});  // 50: short of the threshold
    frames(20);
    EXPECT_EQ(pages->getCurrentPageIndex(), 0u);
    EXPECT_TRUE(turns.empty());
    EXPECT_FLOAT_EQ(pages->getInnerContainerPosition().x, 0);

    drag({300, 200}, {200, 200});  // 100 to the left: next page
    frames(10);
    EXPECT_TRUE(turns.empty());  // still turning
    frames(10);
    EXPECT_EQ(turns, (std::vector<std::size_t>{1}));
    EXPECT_FLOAT_EQ(pages->getInnerContainerPosition().x, -300);

    drag({200, 200}, {300, 200});  // back
    frames(20);
    EXPECT_EQ(turns, (std::vector<std::size_t>{1, 0}));

    drag({300, 200}, {380, 200});  // before the first page: stays
    frames(20);
    EXPECT_EQ(pages->getCurrentPageIndex(), 0u);
    EXPECT_EQ(turns.size(), 2u);
}

TEST_F(PageTest, AWheelNotchTurnsOnePage) {
    for (auto [notches, page] : {std::pair{-1.f, 1u}, {-1.f, 2u}, {-1.f, 2u}, {1.f, 1u}, {1.f, 0u}, {1.f, 0u}}) {
        events().dispatchMouseWheel(notches, {250, 200});
        frames(20);
        EXPECT_EQ(pages->getCurrentPageIndex(), page) << notches;
    }
    EXPECT_EQ(turns, (std::vector<std::size_t>{1, 2, 1, 0}));
}

TEST_F(PageTest, ScrollToPageAndRemovingPagesKeepsTheIndexInRange) {
    pages->scrollToPage(2);
    frames(20);
    EXPECT_EQ(pages->getCurrentPageIndex(), 2u);
    pages->removePageAtIndex(2);
    EXPECT_EQ(pages->getCurrentPageIndex(), 1u);
    EXPECT_FLOAT_EQ(pages->getInnerContainerPosition().x, -300);
    pages->removeAllPages();
    EXPECT_EQ(pages->getCurrentPageIndex(), 0u);
    pages->scrollToPage(5);  // no such page: nothing
    EXPECT_FALSE(pages->isAutoScrolling());
}
