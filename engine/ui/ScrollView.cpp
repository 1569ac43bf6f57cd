/*
 * Moves an inner container inside a clipped view, with a list and a pager built on top. Children
 * go into the container, and scrolling moves it through moveInner(), which sends the events and
 * checks the edges. Touches on the view or on a child run through handlePress, handleMove and
 * handleRelease; a release may start an auto-scroll that update() carries on. The list puts off
 * placing its rows until settleLayout() is called, while the pager places its pages at once.
 * Positions are those of the container's lower left corner with y up, so the top of the content is
 * at the lowest y.
 */
#include "engine/ui/ScrollView.h"

#include <algorithm>
#include <cmath>

#include "engine/scene/Director.h"
#include "engine/scene/Ease.h"

namespace engine::ui {

namespace {
constexpr float kDragThreshold = 10;  // design units before a press becomes a drag
// Seconds that content pulled past an end takes to come back.
constexpr float kBounceTime = 0.3f;
// Seconds that content glides on after a quick release.
constexpr float kInertiaTime = 0.5f;

// The inner container: marked so that a clone of the view takes its children instead of nesting it.
class InnerContainer : public Layout {
public:
    NodePtr createCloneInstance() const override { return std::make_shared<InnerContainer>(); }

protected:
    bool isReplayable() const override { return renderersReplayable(); }
};
}  // namespace

ScrollView::ScrollView() {
    clipping_ = true;
    setTouchEnabled(true);
    inner_ = std::make_shared<InnerContainer>();
    inner_->setAnchorPoint({0, 0});
    // Named as Node's because this class's own addChild would put the container into itself.
    Node::addChild(inner_, 0);
}

void ScrollView::addChild(NodePtr child) {
    int z = child ? child->getLocalZOrder() : 0;
    addChild(std::move(child), z);
}

void ScrollView::addChild(NodePtr child, int z) {
    if (!child) return;
    // copyProperties() sets the flag, so it has to run before the copied children are added. The
    // flag is cleared on first use, and later children go the normal way.
    if (absorbInner_ && dynamic_cast<InnerContainer*>(child.get())) {
        // A clone: the copied inner container hands over its children and geometry.
        absorbInner_ = false;
        inner_->setContentSize(child->getContentSize());
        inner_->setPosition(child->getPosition());
        // A copy of the list, taken before removeAllChildren() empties the original.
        auto kids = child->getChildren();
        child->removeAllChildren(false);
        for (auto& k : kids) inner_->addChild(k, k->getLocalZOrder());
        // Lets a list or pager rebuild its own item table from the children just taken over.
        onInnerAdopted();
        return;
    }
    inner_->addChild(std::move(child), z);
}

void ScrollView::addChild(NodePtr child, int z, int tag) { inner_->addChild(std::move(child), z, tag); }
void ScrollView::addChild(NodePtr child, int z, const std::string& name) {
    inner_->addChild(std::move(child), z, name);
}

void ScrollView::onEnter() {
    Layout::onEnter();
    scheduleUpdate();
    // The listener is made once and registered again on every enter. It holds a bare pointer to
    // this view, so onExit() has to take it out of the dispatcher.
    if (!wheel_) {
        wheel_ = EventListenerMouseWheel::create();
        wheel_->onWheel = [this](float notches, Vec2 at, Event& e) {
            if (!wheelEnabled_ || !isVisible() || !hitTest(at)) return;
            // The innermost view under the pointer takes the wheel (it is drawn after its container); one at
            // its end passes it on to a view around it, never to what lies beneath (the base's zoom).
            if (scrollByWheel(notches)) return e.stopPropagation();
            for (Node* n = getParent(); n; n = n->getParent())
                if (dynamic_cast<ScrollView*>(n)) return;
            e.stopPropagation();
        };
    }
    Director::instance().getEventDispatcher().addEventListenerWithSceneGraphPriority(wheel_, this);
}

void ScrollView::onExit() {
    if (wheel_) Director::instance().getEventDispatcher().removeEventListener(wheel_.get());
    Layout::onExit();
}

bool ScrollView::scrollByWheel(float notches) {
    settleLayout();
    // While an auto-scroll runs, a notch is reported as taken but moves nothing, so it does not
    // reach a view around this one. Without a direction or a notch the answer is false.
    if (direction_ == Direction::None || notches == 0 || isAutoScrolling()) return isAutoScrolling();
    Vec2 p = inner_->getPosition();
    const float step = notches * kWheelStep;
    // A view that scrolls both ways uses the wheel for its vertical direction only.
    if (direction_ == Direction::Vertical || direction_ == Direction::Both)
        p.y -= step;   // towards the top: the inner container moves down
    else p.x += step;  // a horizontal view: towards the left
    const Vec2 to = clampPosition(p);
    // Already at the end: false tells the wheel handler that this view has no use for the notch.
    if (to == inner_->getPosition()) return false;
    moveInner(to);
    return true;
}

void ScrollView::onSizeChanged() {
    Layout::onSizeChanged();
    // A resized view shows the top-left of its content again.
    Size s = inner_->getContentSize();
    // The container grows to fill a larger view but does not shrink with a smaller one: content
    // 300 high becomes 400 in a view of 400 and stays 300 in a view of 100.
    inner_->setContentSize({std::max(s.width, size_.width), std::max(s.height, size_.height)});
    inner_->setPosition(0, size_.height - inner_->getContentSize().height);
    checkEdges();
}

void ScrollView::setInnerContainerSize(Size s) {
    // The container is never smaller than the view, so callers must read its size back instead of
    // relying on the one they passed.
    s.width = std::max(s.width, size_.width);
    s.height = std::max(s.height, size_.height);
    Size old = inner_->getContentSize();
    // The upper edge, remembered before the resize. With 300 high content at y -200 it is 100;
    // growing to 500 then gives y 100 - 500 = -400, and the rows in sight stay put.
    float top = inner_->getPosition().y + old.height;
    inner_->setContentSize(s);
    Vec2 p = inner_->getPosition();
    // Keep the top edge in place; a new container starts at the top.
    p.y = old.height > 0 ? top - s.height : size_.height - s.height;
    inner_->setPosition(clampPosition(p));
    checkEdges();
}

// Does not clamp: the caller may place the content past its ends.
void ScrollView::setInnerContainerPosition(Vec2 p) {
    settleLayout();
    moveInner(p);
}

// The top and right ends of the range. In a view of 100, content of 300 gives -200, where the
// content's top meets the view's top (-200 + 300 = 100).
Vec2 ScrollView::minPosition() const {
    settleLayout();
    Size in = inner_->getContentSize();
    return {std::min(0.f, size_.width - in.width), size_.height - in.height};
}

// The bottom and left ends. Content shorter than the view makes lo.y positive; taking the larger
// value keeps lo <= hi, as std::clamp demands, and pins such content to the top. A view of 100
// with content of 60 gives 40 for both.
Vec2 ScrollView::maxPosition() const {
    settleLayout();
    Vec2 lo = minPosition();
    return {0, std::max(0.f, lo.y)};
}

Vec2 ScrollView::clampPosition(Vec2 p) const {
    Vec2 lo = minPosition(), hi = maxPosition();
    return {std::clamp(p.x, lo.x, hi.x), std::clamp(p.y, lo.y, hi.y)};
}

// Percent runs from the top and from the left, so x goes from hi to lo but y from lo to hi. With a
// range of -200..0 on both axes, 25 percent is x -50 and y -150.
Vec2 ScrollView::percentPosition(Vec2 percent) const {
    Vec2 lo = minPosition(), hi = maxPosition();
    float px = clampPercent(percent.x) / 100.f, py = clampPercent(percent.y) / 100.f;
    return {hi.x + (lo.x - hi.x) * px, lo.y + (hi.y - lo.y) * py};
}

void ScrollView::send(EventType t) {
    // Holds the view until the callback returns, in case that drops the last other reference.
    auto self = shared_from_this();
    if (callback_) callback_(this, t);
}

// Sends nothing when the position stays the same. The target is taken as it is, since a bouncing
// drag goes past the ends on purpose; callers that must stay in range clamp first.
void ScrollView::moveInner(Vec2 to) {
    if (to == inner_->getPosition()) return;
    inner_->setPosition(to);
    send(EventType::Scrolling);
    send(EventType::ContainerMoved);
    checkEdges();
}

void ScrollView::checkEdges() {
    Vec2 p = inner_->getPosition(), lo = minPosition(), hi = maxPosition();
    constexpr float eps = 0.5f;
    bool vertical = direction_ == Direction::Vertical || direction_ == Direction::Both;
    bool horizontal = direction_ == Direction::Horizontal || direction_ == Direction::Both;
    // Half a unit of slack absorbs rounding. Content that cannot scroll has lo equal to hi and
    // would be at both ends at once, so it counts as at the top and left only.
    bool top = vertical && p.y <= lo.y + eps, bottom = vertical && p.y >= hi.y - eps && hi.y > lo.y;
    bool left = horizontal && p.x >= hi.x - eps, right = horizontal && p.x <= lo.x + eps && hi.x > lo.x;
    // The flags hold the ends reached at the last check, so an event goes out on arriving at an
    // end and not on each move along it.
    if (top && !edgeTop_) send(EventType::ScrollToTop);
    if (bottom && !edgeBottom_) send(EventType::ScrollToBottom);
    if (left && !edgeLeft_) send(EventType::ScrollToLeft);
    if (right && !edgeRight_) send(EventType::ScrollToRight);
    edgeTop_ = top, edgeBottom_ = bottom, edgeLeft_ = left, edgeRight_ = right;
}

void ScrollView::jumpToPercentVertical(float percent) {
    settleLayout();
    // A running auto-scroll is stopped first, or the next update() would pull the content back
    // onto its path.
    auto_.active = false;
    Vec2 p = inner_->getPosition();
    moveInner({p.x, percentPosition({0, percent}).y});
}

void ScrollView::jumpToPercentHorizontal(float percent) {
    settleLayout();
    auto_.active = false;
    Vec2 p = inner_->getPosition();
    moveInner({percentPosition({percent, 0}).x, p.y});
}

void ScrollView::jumpToPercentBothDirection(Vec2 percent) {
    settleLayout();
    auto_.active = false;
    moveInner(percentPosition(percent));
}

void ScrollView::scrollToPercentVertical(float percent, float seconds, bool attenuated) {
    settleLayout();
    Vec2 p = inner_->getPosition();
    startAutoScroll({p.x, percentPosition({0, percent}).y}, seconds, attenuated);
}

void ScrollView::scrollToPercentHorizontal(float percent, float seconds, bool attenuated) {
    settleLayout();
    Vec2 p = inner_->getPosition();
    startAutoScroll({percentPosition({percent, 0}).x, p.y}, seconds, attenuated);
}

void ScrollView::scrollToPercentBothDirection(Vec2 percent, float seconds, bool attenuated) {
    settleLayout();
    startAutoScroll(percentPosition(percent), seconds, attenuated);
}

// The inverse of percentPosition(): y -150 in a range of -200..0 gives 25. Content pulled past an
// end gives values below 0 or above 100, and content that cannot scroll gives 0, which also avoids
// a division by zero.
float ScrollView::getScrolledPercentVertical() const {
    settleLayout();
    Vec2 lo = minPosition(), hi = maxPosition();
    return hi.y == lo.y ? 0 : (inner_->getPosition().y - lo.y) / (hi.y - lo.y) * 100;
}

float ScrollView::getScrolledPercentHorizontal() const {
    settleLayout();
    Vec2 lo = minPosition(), hi = maxPosition();
    return hi.x == lo.x ? 0 : (hi.x - inner_->getPosition().x) / (hi.x - lo.x) * 100;
}

void ScrollView::startAutoScroll(Vec2 to, float seconds, bool attenuated, bool bouncing) {
    // No time to spend: the move and the end of the scroll both happen within this call, so a
    // caller must have its own state ready before calling.
    if (seconds <= 0) {
        auto_.active = false;
        moveInner(to);
        send(EventType::AutoscrollEnded);
        onAutoScrollEnded();
        return;
    }
    auto_ = {true, attenuated, bouncing, inner_->getPosition(), to, seconds, 0};
}

void ScrollView::update(float dt) {
    settleLayout();
    // This clock goes on without an auto-scroll too, as handleMove() stamps its samples with it.
    time_ += dt;
    if (!auto_.active) return;
    auto_.elapsed += dt;
    // Capped at 1, so a long frame ends exactly at the full fraction and does not run past the
    // target.
    float t = std::min(1.f, auto_.elapsed / auto_.duration);
    float k = auto_.attenuated ? ease::decelerate(t, 1.5f) : t;
    moveInner(auto_.from + (auto_.to - auto_.from) * k);
    if (t >= 1) {
        // Cleared before the events, so a scroll started from the callback is not switched off
        // here.
        auto_.active = false;
        send(EventType::AutoscrollEnded);
        if (!dragging_) send(EventType::ScrollingEnded);
        onAutoScrollEnded();
    }
}

bool ScrollView::onTouchBegan(Touch& t) {
    if (!Widget::onTouchBegan(t)) return false;
    handlePress(t.getLocation(), this);
    return true;
}

void ScrollView::onTouchMoved(Touch& t) {
    Widget::onTouchMoved(t);
    if (pressed_) handleMove(t.getLocation());
}

void ScrollView::onTouchEnded(Touch& t) {
    // Read before the base handler runs, so the release goes by the press as it stood when the
    // touch ended.
    bool was = pressed_;
    Widget::onTouchEnded(t);
    if (was) handleRelease(t.getLocation());
}

void ScrollView::onTouchCancelled(Touch& t) {
    bool was = pressed_;
    Widget::onTouchCancelled(t);
    if (was) handleRelease(t.getLocation());
}

void ScrollView::interceptTouchEvent(TouchEventType type, Widget* sender, Touch& touch) {
    Layout::interceptTouchEvent(type, sender, touch);
    // Touches on the view itself already arrive through its own handlers; taking them here too
    // would count each move twice.
    if (sender == this || !enabled_ || !touchEnabled_) return;
    Vec2 at = touch.getLocation();
    switch (type) {
        case TouchEventType::Began: handlePress(at, sender); break;
        case TouchEventType::Moved:
            if (!pressed_) break;
            // The same distance test as in handleMove(), made before that sets dragging_, so the
            // child gives up the touch once, on the move that starts the drag.
            if (!dragging_ && (at - pressAt_).length() > kDragThreshold) sender->yieldTouchToParent();
            handleMove(at);
            break;
        case TouchEventType::Ended:
        case TouchEventType::Cancelled:
            if (pressed_) handleRelease(at);
            break;
    }
}

void ScrollView::handlePress(Vec2 at, Widget* sender) {
    settleLayout();
    pressed_ = true;
    dragging_ = false;
    pressAt_ = lastAt_ = at;
    pressSender_ = sender;
    samples_.clear();
    // A press catches content that is still gliding or bouncing and holds it where it is.
    auto_.active = false;
}

void ScrollView::handleMove(Vec2 at) {
    Vec2 delta = at - lastAt_;
    // Updated even below the threshold, so the content does not jump by the distance already
    // covered once the drag starts.
    lastAt_ = at;
    if (!dragging_ && (at - pressAt_).length() <= kDragThreshold) return;
    dragging_ = true;
    if (direction_ == Direction::Vertical) delta.x = 0;
    if (direction_ == Direction::Horizontal) delta.y = 0;
    if (direction_ == Direction::None) return;
    samples_.push_back({delta, time_});
    // Only the last five moves count for the release speed, so a slow start does not weigh down a
    // quick end.
    if (samples_.size() > 5) samples_.erase(samples_.begin());
    Vec2 p = inner_->getPosition() + delta, c = clampPosition(p);
    if (bounce_) {
        // Past the ends the content follows at half speed.
        Vec2 over = p - c;
        // An offset o past the end and a move d give (o + d) / 2 + o / 2 = o + d / 2. With the end
        // at 0, two moves of 10 reach 5 and then 10.
        p = c + over * 0.5f + (inner_->getPosition() - clampPosition(inner_->getPosition())) * 0.5f;
        // Back within the range, the plain move applies; the formula above would still add half of
        // the old overshoot.
        if (over == Vec2{}) p = inner_->getPosition() + delta;
    } else {
        p = c;
    }
    moveInner(p);
}

void ScrollView::handleRelease(Vec2 at) {
    // Kept aside because the flags are reset before any event goes out or any scroll starts.
    bool dragged = dragging_;
    pressed_ = false;
    dragging_ = false;
    pressSender_ = nullptr;
    Vec2 p = inner_->getPosition(), c = clampPosition(p);
    if (c != p) {
        // A y below the range means the content was pulled down past its top.
        if (c.y > p.y) send(EventType::BounceTop);
        if (c.y < p.y) send(EventType::BounceBottom);
        if (c.x < p.x) send(EventType::BounceLeft);
        if (c.x > p.x) send(EventType::BounceRight);
        startAutoScroll(c, kBounceTime, true, true);
        // A bounce replaces the normal end of a drag, so onDragReleased() is not called.
        return;
    }
    if (!dragged) return;
    Vec2 v;
    if (!samples_.empty()) {
        Vec2 sum;
        for (auto& s : samples_) sum += s.delta;
        // One frame is added for the first sample's own move, which also keeps the span above
        // zero. Five moves of 10, one per frame at 60 a second, give 50 / (5 / 60) = 600 units a
        // second. Resting before the release lengthens the span and lowers the speed.
        float span = std::max(1.f / 60, time_ - samples_.front().time + 1.f / 60);
        v = sum / span;
    }
    onDragReleased(v);
}

void ScrollView::onDragReleased(Vec2 v) {
    if (inertia_ && v.length() > 50) {
        // The glide covers a sixth of a second's travel: 600 units a second gives 100 units.
        // Clamping the target makes it stop at an end without a bounce.
        startAutoScroll(clampPosition(inner_->getPosition() + v * (kInertiaTime / 3)), kInertiaTime, true);
        return;
    }
    send(EventType::ScrollingEnded);
}

void ScrollView::copyProperties(const Node& from) {
    Layout::copyProperties(from);
    auto* s = dynamic_cast<const ScrollView*>(&from);
    if (!s) return;
    direction_ = s->direction_;
    bounce_ = s->bounce_;
    inertia_ = s->inertia_;
    wheelEnabled_ = s->wheelEnabled_;
    callback_ = s->callback_;
    absorbInner_ = true;
}

// --- ListView -------------------------------------------------------------------------------------
ListView::ListView() {}

void ListView::pushBackDefaultItem() {
    if (model_) pushBackCustomItem(model_->cloneWidget());
}

void ListView::insertDefaultItem(std::size_t index) {
    if (model_) insertCustomItem(model_->cloneWidget(), index);
}

void ListView::pushBackCustomItem(WidgetPtr item) { insertCustomItem(std::move(item), items_.size()); }

// Rows are not placed here but marked as due, so adding a hundred items costs one layout on the
// next read or draw. An index past the end appends.
void ListView::insertCustomItem(WidgetPtr item, std::size_t index) {
    if (!item) return;
    index = std::min(index, items_.size());
    items_.insert(items_.begin() + static_cast<long>(index), item);
    inner_->addChild(item);
    layoutDue_ = true;
    inner_->setChildPlacesDue(true);
}

void ListView::removeItem(std::size_t index) {
    if (index >= items_.size()) return;
    // A reference of its own keeps the item alive after its entry is erased, until the container
    // has let go of it.
    auto item = items_[index];
    items_.erase(items_.begin() + static_cast<long>(index));
    inner_->removeChild(item.get());
    // The selection follows its item: with 5 selected, removing 2 makes it 4, and removing 5
    // itself clears it.
    if (selected_ == static_cast<long>(index)) selected_ = -1;
    else if (selected_ > static_cast<long>(index)) --selected_;
    layoutDue_ = true;
    inner_->setChildPlacesDue(true);
}

void ListView::removeLastItem() {
    if (!items_.empty()) removeItem(items_.size() - 1);
}

void ListView::removeAllItems() {
    for (auto& i : items_) inner_->removeChild(i.get());
    items_.clear();
    selected_ = -1;
    refreshView();
}

Widget* ListView::getItem(std::size_t index) const { return index < items_.size() ? items_[index].get() : nullptr; }

void ListView::settleLayout() const {
    // Laying out is no change a reader of the list can see but the rows' places: done on first need.
    if (layoutDue_) const_cast<ListView*>(this)->refreshView();
}

void ListView::visit(VisitState& state, const Mat4& parentTransform, std::uint8_t parentOpacity, Color3B parentColor) {
    // Rows still waiting for a layout get their places before they are drawn.
    settleLayout();
    ScrollView::visit(state, parentTransform, parentOpacity, parentColor);
}

long ListView::getIndex(const Widget* item) const {
    for (std::size_t i = 0; i < items_.size(); ++i)
        if (items_[i].get() == item) return static_cast<long>(i);
    return -1;
}

void ListView::setItemsMargin(float gap) {
    gap_ = gap;
    refreshView();
}

void ListView::setGravity(Gravity g) {
    gravity_ = g;
    refreshView();
}

void ListView::onSizeChanged() {
    ScrollView::onSizeChanged();
    refreshView();
}

void ListView::refreshView() {
    // Cleared first: setInnerContainerSize() below clamps the position, which calls
    // settleLayout(), and with the flag still set that would come back here without end.
    layoutDue_ = false;
    inner_->setChildPlacesDue(false);
    bool horizontal = direction_ == Direction::Horizontal;
    float total = 0;
    for (auto& i : items_) {
        Rect bb = i->getBoundingBox();
        total += horizontal ? bb.size.width : bb.size.height;
    }
    if (items_.size() > 1) total += gap_ * static_cast<float>(items_.size() - 1);
    Size inner = horizontal ? Size(total, size_.height) : Size(size_.width, total);
    setInnerContainerSize(inner);
    // Read back because a short list is stretched to the view. Three rows of 50 with gaps of 10
    // need 170, but in a view of 300 the container is 300 and the rows start from its top.
    Size in = inner_->getContentSize();
    float cursor = horizontal ? 0 : in.height;
    for (auto& i : items_) {
        Rect bb = i->getBoundingBox();
        Vec2 a = i->getAnchorPoint();
        float w = bb.size.width, h = bb.size.height;
        Vec2 pos;
        if (horizontal) {
            pos.x = cursor + a.x * w;
            cursor += w + gap_;
            pos.y = gravity_ == Gravity::Top      ? in.height - (1 - a.y) * h
                    : gravity_ == Gravity::Bottom ? a.y * h
                                                  : (in.height - h) / 2 + a.y * h;
        } else {
            // The cursor is the row's upper edge. From 300, a row of 50 with its anchor in the
            // middle goes to 275, and with a gap of 10 the next one hangs from 240.
            pos.y = cursor - (1 - a.y) * h;
            cursor -= h + gap_;
            pos.x = gravity_ == Gravity::Left    ? a.x * w
                    : gravity_ == Gravity::Right ? in.width - (1 - a.x) * w
                                                 : (in.width - w) / 2 + a.x * w;
        }
        i->setPosition(pos);
    }
}

void ListView::onInnerAdopted() {
    items_.clear();
    for (auto& c : inner_->getChildren())
        if (auto w = std::dynamic_pointer_cast<Widget>(c)) items_.push_back(w);
    refreshView();
}

void ListView::handlePress(Vec2 at, Widget* sender) {
    ScrollView::handlePress(at, sender);
    pressedItem_ = -1;
    for (std::size_t i = 0; i < items_.size(); ++i) {
        Widget* w = items_[i].get();
        // The item may be the touched widget, hold it, or merely lie under the point. The
        // qualified call uses Node's plain test and passes over any override in the item. The
        // first match wins.
        if (w == sender || w->isAncestorOf(sender) || w->Node::hitTest(at)) {
            pressedItem_ = static_cast<long>(i);
            break;
        }
    }
    if (pressedItem_ < 0) return;
    // Selection happens on the press, so a press that turns into a drag selects its item too; only
    // the end event is kept for taps.
    selected_ = pressedItem_;
    auto self = shared_from_this();
    if (listCallback_) listCallback_(this, EventType::OnSelectedItemStart);
}

void ListView::handleRelease(Vec2 at) {
    // Read before the base call, which resets dragging_.
    bool tap = !dragging_;
    ScrollView::handleRelease(at);
    if (pressedItem_ < 0 || !tap) return;
    pressedItem_ = -1;
    auto self = shared_from_this();
    if (listCallback_) listCallback_(this, EventType::OnSelectedItemEnd);
}

void ListView::copyProperties(const Node& from) {
    // The items are not copied here: onInnerAdopted() collects them from the children the clone
    // takes over, by which time the gap and gravity set below are in place.
    ScrollView::copyProperties(from);
    auto* l = dynamic_cast<const ListView*>(&from);
    if (!l) return;
    model_ = l->model_;
    gap_ = l->gap_;
    gravity_ = l->gravity_;
    listCallback_ = l->listCallback_;
}

// --- PageView -------------------------------------------------------------------------------------
PageView::PageView() {
    direction_ = Direction::Horizontal;
    inertia_ = false;
}

void PageView::addPage(WidgetPtr page) { insertPage(std::move(page), pages_.size()); }

void PageView::insertPage(WidgetPtr page, std::size_t index) {
    if (!page) return;
    index = std::min(index, pages_.size());
    pages_.insert(pages_.begin() + static_cast<long>(index), page);
    inner_->addChild(page);
    placePages();
}

void PageView::removePage(Widget* page) {
    for (std::size_t i = 0; i < pages_.size(); ++i)
        if (pages_[i].get() == page) return removePageAtIndex(i);
}

void PageView::removePageAtIndex(std::size_t index) {
    if (index >= pages_.size()) return;
    // Taken out of the container first, while pages_ still holds the page and the pointer is
    // valid.
    inner_->removeChild(pages_[index].get());
    pages_.erase(pages_.begin() + static_cast<long>(index));
    // pages_ is already shorter here. With three pages and the last one current, removing it
    // leaves size 2 and moves current_ from 2 to 1.
    if (current_ >= pages_.size() && current_ > 0) current_ = pages_.empty() ? 0 : pages_.size() - 1;
    placePages();
}

void PageView::removeAllPages() {
    for (auto& p : pages_) inner_->removeChild(p.get());
    pages_.clear();
    current_ = 0;
    placePages();
}

void PageView::onSizeChanged() {
    ScrollView::onSizeChanged();
    placePages();
}

// Gives each page the size of the view and sets them side by side. In a view 200 wide, page 2 with
// its anchor in the middle goes to x 400 + 100 = 500. Then the view moves straight to the current
// page.
void PageView::placePages() {
    for (std::size_t i = 0; i < pages_.size(); ++i) {
        auto& p = pages_[i];
        p->setSizeFollowsContent(false);
        p->setContentSize(size_);
        Vec2 a = p->getAnchorPoint();
        p->setPosition(size_.width * static_cast<float>(i) + a.x * size_.width, a.y * size_.height);
    }
    // At least one page wide, even with no pages at all.
    setInnerContainerSize({size_.width * static_cast<float>(std::max<std::size_t>(1, pages_.size())), size_.height});
    moveInner({-size_.width * static_cast<float>(current_), inner_->getPosition().y});
}

// Jumps without an animation and without a TurningPage event; an index out of range is ignored.
void PageView::setCurrentPageIndex(std::size_t index) {
    if (index >= pages_.size()) return;
    current_ = index;
    auto_.active = false;
    moveInner({-size_.width * static_cast<float>(index), inner_->getPosition().y});
}

bool PageView::scrollByWheel(float notches) {
    if (notches == 0 || pages_.empty()) return false;
    if (turnPending_) return true;  // one turn at a time
    const std::size_t at = current_;
    if (notches > 0 && at > 0) {
        scrollToPage(at - 1);
        return true;
    }
    if (notches < 0 && at + 1 < pages_.size()) {
        scrollToPage(at + 1);
        return true;
    }
    // At the first or last page the notch is not used, so a view around this one may have it.
    return false;
}

void PageView::scrollToPage(std::size_t index) {
    if (index >= pages_.size()) return;
    // current_ stays as it is until the scroll arrives. Both fields are set before
    // startAutoScroll(), because a turn time of 0 ends the turn within that call.
    turning_ = index;
    turnPending_ = true;
    startAutoScroll({-size_.width * static_cast<float>(index), inner_->getPosition().y}, turnTime_, true);
}

void PageView::onDragReleased(Vec2) {
    // The way of the whole drag decides, not its speed. In a view 400 wide with no threshold set,
    // 100 is the limit: a drag of -120 goes to the next page, and one of -80 slides back to the
    // current one.
    float moved = lastAt_.x - pressAt_.x;
    float threshold = threshold_ > 0 ? threshold_ : size_.width / 4;
    std::size_t target = current_;
    if (moved < -threshold && current_ + 1 < pages_.size()) target = current_ + 1;
    else if (moved > threshold && current_ > 0) target = current_ - 1;
    scrollToPage(target);
}

void PageView::onAutoScrollEnded() {
    if (!turnPending_) {
        // A bounce past the first or last page: settle on the nearest page.
        return;
    }
    turnPending_ = false;
    bool changed = turning_ != current_;
    // Set before the callback, which can then read the new page. Sliding back to the same page
    // sends no event.
    current_ = turning_;
    if (!changed) return;
    auto self = shared_from_this();
    if (pageCallback_) pageCallback_(this, EventType::TurningPage);
}

void PageView::onInnerAdopted() {
    // Rebuilds the table from the adopted children; those that are no widgets stay in the
    // container but do not count as pages.
    pages_.clear();
    for (auto& c : inner_->getChildren())
        if (auto w = std::dynamic_pointer_cast<Widget>(c)) pages_.push_back(w);
    placePages();
}

void PageView::copyProperties(const Node& from) {
    ScrollView::copyProperties(from);
    auto* p = dynamic_cast<const PageView*>(&from);
    if (!p) return;
    threshold_ = p->threshold_;
    turnTime_ = p->turnTime_;
    pageCallback_ = p->pageCallback_;
}

}  // namespace engine::ui
