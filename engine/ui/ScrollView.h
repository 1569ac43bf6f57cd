#pragma once
// Scrolling containers: a scroll view over an inner container, a list of items, and pages.
// Percent 0 is the top (vertical) or the left (horizontal) end.
#include <functional>
#include <memory>
#include <vector>

#include "engine/scene/Touch.h"
#include "engine/ui/Layout.h"

namespace engine::ui {

class ScrollView : public Layout {
public:
    enum class Direction { None, Vertical, Horizontal, Both };
    enum class EventType {
        ScrollToTop,
        ScrollToBottom,
        ScrollToLeft,
        ScrollToRight,
        Scrolling,
        BounceTop,
        BounceBottom,
        BounceLeft,
        BounceRight,
        ContainerMoved,
        ScrollingEnded,
        AutoscrollEnded
    };
    using Callback = std::function<void(ScrollView*, EventType)>;

    ScrollView();
    static std::shared_ptr<ScrollView> create() { return std::make_shared<ScrollView>(); }

    void setDirection(Direction d) { direction_ = d; }
    Direction getDirection() const { return direction_; }
    // Children go into the inner container.
    void addChild(NodePtr child) override;
    void addChild(NodePtr child, int z) override;
    void addChild(NodePtr child, int z, int tag) override;
    void addChild(NodePtr child, int z, const std::string& name) override;
    void removeAllChildren(bool cleanup = true) override { inner_->removeAllChildren(cleanup); }
    Layout* getInnerContainer() const {
        settleLayout();
        return inner_.get();
    }
    // Never smaller than the view; the top edge stays where it was.
    void setInnerContainerSize(Size s);
    Size getInnerContainerSize() const {
        settleLayout();
        return inner_->getContentSize();
    }
    void setInnerContainerPosition(Vec2 p);
    Vec2 getInnerContainerPosition() const {
        settleLayout();
        return inner_->getPosition();
    }

    void setBounceEnabled(bool on) { bounce_ = on; }
    bool isBounceEnabled() const { return bounce_; }
    void setInertiaScrollEnabled(bool on) { inertia_ = on; }
    void addEventListener(Callback cb) { callback_ = std::move(cb); }

    void jumpToTop() { jumpToPercentVertical(0); }
    void jumpToBottom() { jumpToPercentVertical(100); }
    void jumpToLeft() { jumpToPercentHorizontal(0); }
    void jumpToRight() { jumpToPercentHorizontal(100); }
    void jumpToPercentVertical(float percent);
    void jumpToPercentHorizontal(float percent);
    void jumpToPercentBothDirection(Vec2 percent);
    // Over `seconds`; attenuated: fast at first, slowing to the end.
    void scrollToTop(float seconds, bool attenuated = true) { scrollToPercentVertical(0, seconds, attenuated); }
    void scrollToBottom(float seconds, bool attenuated = true) { scrollToPercentVertical(100, seconds, attenuated); }
    void scrollToLeft(float seconds, bool attenuated = true) { scrollToPercentHorizontal(0, seconds, attenuated); }
    void scrollToRight(float seconds, bool attenuated = true) { scrollToPercentHorizontal(100, seconds, attenuated); }
    void scrollToPercentVertical(float percent, float seconds, bool attenuated = true);
    void scrollToPercentHorizontal(float percent, float seconds, bool attenuated = true);
    void scrollToPercentBothDirection(Vec2 percent, float seconds, bool attenuated = true);
    float getScrolledPercentVertical() const;
    float getScrolledPercentHorizontal() const;
    bool isAutoScrolling() const { return auto_.active; }
    bool isDragging() const { return dragging_; }

    void update(float dt) override;
    void onEnter() override;
    void onExit() override;
    // The desktop's mouse wheel over the view: notches > 0 (away from the user) move towards the top (or the
    // left of a horizontal view). True when the view took the wheel.
    virtual bool scrollByWheel(float notches);
    // Off: the wheel passes over the view to what lies beneath (a map that zooms with the wheel).
    void setWheelEnabled(bool on) { wheelEnabled_ = on; }
    static constexpr float kWheelStep = 60;  // design units per notch
    void interceptTouchEvent(TouchEventType type, Widget* sender, Touch& touch) override;
    NodePtr createCloneInstance() const override { return create(); }
    void copyProperties(const Node& from) override;

protected:
    // Lays the inner container out if a change waits for it (a list lays its rows out once after many
    // inserts, not once per insert). Everything that reads or moves the container calls it first.
    void settleLayout() const override {}
    bool onTouchBegan(Touch& touch) override;
    void onTouchMoved(Touch& touch) override;
    void onTouchEnded(Touch& touch) override;
    void onTouchCancelled(Touch& touch) override;
    void onSizeChanged() override;

    virtual void handlePress(Vec2 at, Widget* sender);
    virtual void handleMove(Vec2 at);
    virtual void handleRelease(Vec2 at);
    // Called when a drag ends inside the bounds (page views snap here).
    virtual void onDragReleased(Vec2 velocity);
    virtual void onAutoScrollEnded() {}
    // A clone took over the copied inner container's children (lists and pages adopt them).
    virtual void onInnerAdopted() {}
    void send(EventType t);
    // Lowest and highest inner-container positions.
    Vec2 minPosition() const;
    Vec2 maxPosition() const;
    Vec2 clampPosition(Vec2 p) const;
    void moveInner(Vec2 to);
    void startAutoScroll(Vec2 to, float seconds, bool attenuated, bool bouncing = false);
    Vec2 percentPosition(Vec2 percent) const;

    std::shared_ptr<Layout> inner_;
    Direction direction_ = Direction::Vertical;
    bool bounce_ = false, inertia_ = true;
    Callback callback_;
    struct AutoScroll {
        bool active = false, attenuated = true, bouncing = false;
        Vec2 from, to;
        float duration = 0, elapsed = 0;
    } auto_;
    bool pressed_ = false, dragging_ = false;
    Vec2 pressAt_, lastAt_;
    float time_ = 0;
    struct Sample {
        Vec2 delta;
        float time;
    };
    std::vector<Sample> samples_;
    Widget* pressSender_ = nullptr;
    bool edgeTop_ = false, edgeBottom_ = false, edgeLeft_ = false, edgeRight_ = false;
    void checkEdges();

private:
    bool absorbInner_ = false;
    std::shared_ptr<EventListenerMouseWheel> wheel_;
    bool wheelEnabled_ = true;
};

class ListView : public ScrollView {
public:
    enum class EventType { OnSelectedItemStart, OnSelectedItemEnd };
    enum class Gravity { Left, Right, CenterHorizontal, Top, Bottom, CenterVertical };
    using ListCallback = std::function<void(ListView*, EventType)>;

    ListView();
    static std::shared_ptr<ListView> create() { return std::make_shared<ListView>(); }

    // The template that the default-item calls clone.
    void setItemModel(WidgetPtr model) { model_ = std::move(model); }
    Widget* getItemModel() const { return model_.get(); }
    void pushBackDefaultItem();
    void insertDefaultItem(std::size_t index);
    // Inserting and removing mark the rows for laying out: the list lays them out once, when it is next
    // drawn, asked about its container or a row below it is taken to world space, so adding n rows costs
    // O(n) even when each is read back after it is pushed.
    void pushBackCustomItem(WidgetPtr item);
    void insertCustomItem(WidgetPtr item, std::size_t index);
    void removeItem(std::size_t index);  // out of range: nothing happens
    void removeLastItem();
    void removeAllItems();
    Widget* getItem(std::size_t index) const;
    const std::vector<WidgetPtr>& getItems() const { return items_; }
    // -1 when the widget is not an item.
    long getIndex(const Widget* item) const;
    void setItemsMargin(float gap);
    float getItemsMargin() const { return gap_; }
    void setGravity(Gravity g);
    // Lays the items out again (sizes changed from outside).
    void refreshView();
    long getCurSelectedIndex() const { return selected_; }
    void addListEventListener(ListCallback cb) { listCallback_ = std::move(cb); }

    void setDirection(Direction d) {
        ScrollView::setDirection(d);
        refreshView();
    }
    NodePtr createCloneInstance() const override { return create(); }
    void copyProperties(const Node& from) override;
    void visit(VisitState& state, const Mat4& parentTransform, std::uint8_t parentOpacity,
               Color3B parentColor) override;

protected:
    void handlePress(Vec2 at, Widget* sender) override;
    void handleRelease(Vec2 at) override;
    void onSizeChanged() override;
    void onInnerAdopted() override;
    void settleLayout() const override;

private:
    WidgetPtr model_;
    std::vector<WidgetPtr> items_;
    bool layoutDue_ = false;
    float gap_ = 0;
    Gravity gravity_ = Gravity::CenterHorizontal;
    long selected_ = -1;
    long pressedItem_ = -1;
    ListCallback listCallback_;
};

class PageView : public ScrollView {
public:
    enum class EventType { TurningPage };
    using PageCallback = std::function<void(PageView*, EventType)>;

    PageView();
    static std::shared_ptr<PageView> create() { return std::make_shared<PageView>(); }

    void addPage(WidgetPtr page);
    void insertPage(WidgetPtr page, std::size_t index);
    void removePage(Widget* page);
    void removePageAtIndex(std::size_t index);
    void removeAllPages();
    const std::vector<WidgetPtr>& getPages() const { return pages_; }
    Widget* getPage(std::size_t index) const { return index < pages_.size() ? pages_[index].get() : nullptr; }
    // Turns to the page over the turn time (0.3 s) or at once.
    void scrollToPage(std::size_t index);
    void setCurrentPageIndex(std::size_t index);
    std::size_t getCurrentPageIndex() const { return current_; }
    // A drag longer than this turns the page; 0: a quarter of the page width.
    void setCustomScrollThreshold(float distance) { threshold_ = distance; }
    float getCustomScrollThreshold() const { return threshold_; }
    void setTurnTime(float seconds) { turnTime_ = seconds; }
    void addPageEventListener(PageCallback cb) { pageCallback_ = std::move(cb); }

    NodePtr createCloneInstance() const override { return create(); }
    void copyProperties(const Node& from) override;

    // A wheel notch turns one page: away from the user to the previous one.
    bool scrollByWheel(float notches) override;

protected:
    void onDragReleased(Vec2 velocity) override;
    void onAutoScrollEnded() override;
    void onSizeChanged() override;
    void onInnerAdopted() override;

private:
    void placePages();
    std::vector<WidgetPtr> pages_;
    std::size_t current_ = 0;
    std::size_t turning_ = 0;
    bool turnPending_ = false;
    float threshold_ = 0;
    float turnTime_ = 0.3f;
    PageCallback pageCallback_;
};

}  // namespace engine::ui
