/*
 * Turns raw touches into widget events, draws a widget's images and places children by their
 * layout settings. A single-touch listener feeds the four onTouch methods, which keep the held and
 * highlighted states, hand the touch up through interceptTouchEvent and report to the callbacks
 * through fire. An ancestor may take the touch over with yieldTouchToParent, after which the
 * widget only passes the rest of it upwards. Images are nodes in renderers_, sorted by z and
 * visited by draw. The layout pass runs apart from this, from parent to child, because children
 * are measured against a size that must be settled first.
 */
#include "engine/ui/Widget.h"

#include <algorithm>
#include <typeindex>
#include <unordered_set>

#include "engine/scene/Director.h"
#include "engine/ui/Layout.h"
#include "engine/ui/RichText.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Special.h"
#include "engine/ui/TextField.h"
#include "engine/ui/Widgets.h"

namespace engine::ui {

// Integer halving turns 255 into 127; alpha stays, so a greyed widget is no more transparent than
// before.
Color4B greyedColor(Color4B c) {
    return {static_cast<std::uint8_t>(c.r / 2), static_cast<std::uint8_t>(c.g / 2), static_cast<std::uint8_t>(c.b / 2),
            c.a};
}

Widget::Widget() { setAnchorPoint({0.5f, 0.5f}); }

Widget::~Widget() {
    // The listener's callbacks hold a bare pointer to this widget, so it has to leave the
    // dispatcher first.
    dropListener();
    // A renderer kept elsewhere outlives the widget: its changes are nobody's then.
    for (auto& r : renderers_) Node::setLookOwner(*r.second, nullptr);
}

void Widget::setTouchEnabled(bool on) {
    if (on == touchEnabled_) return;
    touchEnabled_ = on;
    if (on) {
        registerListener();
    } else {
        // Once the listener is gone no end or cancel would arrive, so the hold is ended here.
        if (holding_) cancelHeldTouch();
        dropListener();
    }
}

void Widget::setSwallowTouches(bool on) {
    swallow_ = on;
    if (listener_) listener_->setSwallowTouches(on);
}

// May be called repeatedly: the listener is made once and registered only when it is not
// registered already. Without a live Director nothing happens, and onEnter tries again.
void Widget::registerListener() {
    if (!Director::alive()) return;
    if (!listener_) {
        listener_ = EventListenerTouchOneByOne::create();
        // The lambdas capture a plain this; a shared pointer would make the widget own itself
        // through listener_ and never be freed.
        listener_->onTouchBegan = [this](Touch& t, Event&) { return onTouchBegan(t); };
        listener_->onTouchMoved = [this](Touch& t, Event&) { onTouchMoved(t); };
        listener_->onTouchEnded = [this](Touch& t, Event&) { onTouchEnded(t); };
        listener_->onTouchCancelled = [this](Touch& t, Event&) { onTouchCancelled(t); };
    }
    listener_->setSwallowTouches(swallow_);
    if (!listener_->isRegistered())
        Director::instance().getEventDispatcher().addEventListenerWithSceneGraphPriority(listener_, this);
}

void Widget::dropListener() {
    if (listener_ && listener_->isRegistered() && Director::alive())
        Director::instance().getEventDispatcher().removeEventListener(listener_.get());
}

void Widget::onEnter() {
    // A cleanup on removal drops listeners; a widget that comes back takes touches again.
    if (touchEnabled_) registerListener();
    Node::onEnter();
}

void Widget::onExit() {
    if (holding_) cancelHeldTouch();
    Node::onExit();
}

// A point must lie in the widget's box and in the box of each clipping Layout above it, so a
// button scrolled out of a list's window takes no touches.
bool Widget::hitTest(Vec2 p) const {
    if (!Node::hitTest(p)) return false;
    for (Node* n = getParent(); n; n = n->getParent()) {
        auto* l = dynamic_cast<Layout*>(n);
        // The qualified call tests this ancestor's box alone; the virtual one would climb the
        // ancestors again.
        if (l && l->isClippingEnabled() && !l->Node::hitTest(p)) return false;
    }
    return true;
}

Widget* Widget::parentWidget() const {
    for (Node* n = getParent(); n; n = n->getParent())
        if (auto* w = dynamic_cast<Widget*>(n)) return w;
    return nullptr;
}

// Needs a widget owned by a shared_ptr, otherwise shared_from_this throws, so constructors must
// not call it. A click comes after the touch callback and only for Ended.
void Widget::fire(TouchEventType type) {
    // Keep the widget alive through a callback that removes it from its parent.
    auto self = shared_from_this();
    if (touchCallback_) touchCallback_(this, type);
    if (type == TouchEventType::Ended && clickCallback_) clickCallback_(this);
}

bool Widget::onTouchBegan(Touch& t) {
    if (!enabled_ || !touchEnabled_ || !isVisibleInTree() || !hitTest(t.getLocation())) return false;
    holding_ = true;
    heldTouch_ = t.getId();
    beganAt_ = movedAt_ = t.getLocation();
    setHighlighted(true);
    if (auto* p = parentWidget(); p && propagate_) p->interceptTouchEvent(TouchEventType::Began, this, t);
    fire(TouchEventType::Began);
    return true;
}

void Widget::onTouchMoved(Touch& t) {
    if (forwarding_) {
        if (auto* p = parentWidget()) p->interceptTouchEvent(TouchEventType::Moved, this, t);
        return;
    }
    if (!holding_) return;
    movedAt_ = t.getLocation();
    // The highlight follows the finger off the widget and back on; onTouchEnded later reads it to
    // tell a tap from a cancel.
    setHighlighted(hitTest(movedAt_));
    if (auto* p = parentWidget(); p && propagate_) p->interceptTouchEvent(TouchEventType::Moved, this, t);
    // The parent may have taken the touch over in the call above; then Cancelled has already gone
    // out and no Moved may follow it.
    if (holding_) fire(TouchEventType::Moved);
}

void Widget::onTouchEnded(Touch& t) {
    if (forwarding_) {
        forwarding_ = false;
        if (auto* p = parentWidget()) p->interceptTouchEvent(TouchEventType::Ended, this, t);
        return;
    }
    if (!holding_) return;
    endedAt_ = t.getLocation();
    holding_ = false;
    heldTouch_ = -1;
    // Read before the next line clears it. It dates from the last began or moved event; the end
    // point itself is not tested.
    bool inside = highlighted_;
    setHighlighted(false);
    auto self = shared_from_this();
    if (auto* p = parentWidget(); p && propagate_) p->interceptTouchEvent(TouchEventType::Ended, this, t);
    fire(inside ? TouchEventType::Ended : TouchEventType::Cancelled);
}

void Widget::onTouchCancelled(Touch& t) {
    if (forwarding_) {
        forwarding_ = false;
        if (auto* p = parentWidget()) p->interceptTouchEvent(TouchEventType::Cancelled, this, t);
        return;
    }
    if (!holding_) return;
    endedAt_ = t.getLocation();
    auto self = shared_from_this();
    if (auto* p = parentWidget(); p && propagate_) p->interceptTouchEvent(TouchEventType::Cancelled, this, t);
    // Does nothing if a parent's handler has ended the hold already, so Cancelled is fired once.
    cancelHeldTouch();
}

// The state is cleared before the callback runs, so a callback that disables the widget finds
// nothing held and cannot cause a second Cancelled.
void Widget::cancelHeldTouch() {
    if (!holding_) return;
    holding_ = false;
    heldTouch_ = -1;
    setHighlighted(false);
    fire(TouchEventType::Cancelled);
}

void Widget::yieldTouchToParent() {
    if (!holding_) return;
    cancelHeldTouch();
    // Set after the cancel: from here on the touch handlers skip the widget's own states and
    // callbacks until the touch ends.
    forwarding_ = true;
}

// Passes the touch on with the first touched widget still as sender. The chain stops at a widget
// without a parent widget or with propagate_ off.
void Widget::interceptTouchEvent(TouchEventType type, Widget* sender, Touch& touch) {
    if (auto* p = parentWidget(); p && propagate_) p->interceptTouchEvent(type, sender, touch);
}

void Widget::setEnabled(bool on) {
    if (enabled_ == on) return;
    enabled_ = on;
    lookChanged();
    if (!on && holding_) cancelHeldTouch();
    onPressStateChanged();
}

void Widget::setBright(bool on) {
    if (bright_ == on) return;
    bright_ = on;
    lookChanged();
    onPressStateChanged();
}

void Widget::setHighlighted(bool on) {
    if (highlighted_ == on) return;
    highlighted_ = on;
    lookChanged();
    onPressStateChanged();
}

void Widget::setSizeFollowsContent(bool follow) {
    followContent_ = follow;
    // onSizeChanged runs even if the size is the same, because how the images are fitted depends
    // on followContent_ too.
    if (follow && imageSize_.width > 0) Node::setContentSize(imageSize_), onSizeChanged();
}

void Widget::setContentSize(Size s) {
    if (s == size_) return;
    Node::setContentSize(s);
    onSizeChanged();
}

void Widget::imageSizeChanged(Size image) {
    imageSize_ = image;
    // An equal size makes setContentSize return early without onSizeChanged, so callers that
    // swapped an image refit it themselves.
    if (followContent_) setContentSize(image);
    else onSizeChanged();
}

Rect Widget::screenBounds(const VisitState& st, const Mat4& transform, const Rect& local) const {
    VisitState noCull = st;
    // Culling is turned off in a copy, so the corners are projected without it and the caller's
    // state stays as it was.
    noCull.culling = false;
    Vec2 c[4];
    projectQuad(noCull, transform, local, c);
    // The result is the upright box around the four corners: a 10 by 10 square turned by 45
    // degrees gives about 14.1 by 14.1.
    float x0 = std::min({c[0].x, c[1].x, c[2].x, c[3].x}), x1 = std::max({c[0].x, c[1].x, c[2].x, c[3].x});
    float y0 = std::min({c[0].y, c[1].y, c[2].y, c[3].y}), y1 = std::max({c[0].y, c[1].y, c[2].y, c[3].y});
    return {x0, y0, x1 - x0, y1 - y0};
}

void Widget::addRenderer(NodePtr n, int z) {
    // Adding a node again moves it to the new z instead of drawing it twice. The stable sort keeps
    // nodes of equal z in the order they were added.
    removeRenderer(n.get());
    Node::setLookOwner(*n, this);
    renderers_.emplace_back(z, std::move(n));
    std::stable_sort(renderers_.begin(), renderers_.end(), [](auto& a, auto& b) { return a.first < b.first; });
    lookChanged();
}

void Widget::removeRenderer(const Node* n) {
    std::erase_if(renderers_, [&](auto& r) {
        if (r.second.get() != n) return false;
        Node::setLookOwner(*r.second, nullptr);
        lookChanged();
        return true;
    });
}

bool Widget::isReplayable() const {
    // Kinds that draw nothing but their renderers (dimmed when greyed) and children, with clips at most, or
    // shapes and sweeps whose every change is told; the rest (stencils, particles, skeletons, web views, tilted
    // layers) and any subclass draw from more than that.
    static const std::unordered_set<std::type_index> kinds = {
        typeid(Widget),     typeid(Layout),   typeid(ScrollView), typeid(ListView),
        typeid(PageView),   typeid(Button),   typeid(ImageView),  typeid(Text),
        typeid(TextBMFont), typeid(CheckBox), typeid(Slider),     typeid(LoadingBar),
        typeid(TextField),  typeid(RichText), typeid(DrawNode),   typeid(ProgressTimer)};
    return kinds.count(typeid(*this)) && renderersReplayable();
}

bool Widget::renderersReplayable() const {
    for (auto& [z, r] : renderers_)
        if (r->isVisible() && !drawsReplayably(*r)) return false;
    return true;
}

void Widget::draw(VisitState& st, const Mat4& transform, Color4B color) {
    if (renderers_.empty()) return;
    Color4B c = drawsGreyed() ? greyedColor(color) : color;
    for (auto& [z, r] : renderers_) r->visit(st, transform, c.a, Color3B{c.r, c.g, c.b});
}

void Widget::copyProperties(const Node& from) {
    Node::copyProperties(from);
    auto* w = dynamic_cast<const Widget*>(&from);
    if (!w) return;
    // The setter gives the clone a listener of its own; the plain fields below are copied without
    // telling subclasses, which refresh after loading their images.
    setTouchEnabled(w->touchEnabled_);
    setSwallowTouches(w->swallow_);
    enabled_ = w->enabled_;
    bright_ = w->bright_;
    followContent_ = w->followContent_;
    propagate_ = w->propagate_;
    touchCallback_ = w->touchCallback_;
    clickCallback_ = w->clickCallback_;
    layout_ = w->layout_;
}

// --- layout pass ----------------------------------------------------------------------------------
void applyLayoutSettings(Widget& w, Size parent) {
    const LayoutSettings& s = w.layoutSettings();
    Size size = w.getContentSize();
    if (s.percentSize) {
        if (s.percentSize->width > 0) size.width = parent.width * s.percentSize->width;
        if (s.percentSize->height > 0) size.height = parent.height * s.percentSize->height;
    }
    float sx = std::abs(w.getScaleX()), sy = std::abs(w.getScaleY());
    // Pins measure the scaled box, hence the division. With a parent 400 wide, pins 20 and 30 and
    // scale 0.5, the width is 350 / 0.5 = 700, shown as 350.
    if (s.stretchWidth && s.left && s.right) size.width = std::max(0.f, (parent.width - *s.left - *s.right) / sx);
    if (s.stretchHeight && s.top && s.bottom) size.height = std::max(0.f, (parent.height - *s.top - *s.bottom) / sy);
    if (size != w.getContentSize()) {
        // Otherwise the next image load would replace the size set by the layout.
        w.setSizeFollowsContent(false);
        w.setContentSize(size);
    }
    Vec2 a = w.getAnchorPoint();
    float bw = size.width * sx, bh = size.height * sy;
    Vec2 pos = w.getPosition();
    if (s.percentPosition) pos = {parent.width * s.percentPosition->x, parent.height * s.percentPosition->y};
    // Later rules win on each axis: percent, then centre, then pins, with left before right and
    // bottom before top. With a parent 400 wide, a box of 100 and anchor 0, centring gives 200 -
    // 50 = 150.
    if (s.centerX) pos.x = parent.width / 2 + (a.x - 0.5f) * bw;
    if (s.centerY) pos.y = parent.height / 2 + (a.y - 0.5f) * bh;
    if (s.left) pos.x = *s.left + a.x * bw;
    else if (s.right) pos.x = parent.width - *s.right - (1 - a.x) * bw;
    if (s.bottom) pos.y = *s.bottom + a.y * bh;
    else if (s.top) pos.y = parent.height - *s.top - (1 - a.y) * bh;
    if (pos != w.getPosition()) w.setPosition(pos);
}

void doLayout(Node& node) {
    Size parent = node.getContentSize();
    if (auto* panel = dynamic_cast<Layout*>(&node); panel && panel->getLayoutType() != Layout::Type::Absolute) {
        panel->arrangeChildren();
    } else {
        for (auto& c : node.getChildren())
            if (auto* w = dynamic_cast<Widget*>(c.get())) applyLayoutSettings(*w, parent);
    }
    // Comes after the children are sized, since each child's size is the parent size of the next
    // level.
    for (auto& c : node.getChildren()) doLayout(*c);
}

}  // namespace engine::ui
