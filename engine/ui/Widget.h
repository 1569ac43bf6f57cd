#pragma once
// The base of every widget: a node with touch handling, enabled and bright states, press feedback,
// per-child layout settings and clone. Widgets draw their images through "renderer" nodes that are
// not children, so clone and name lookups see only what the layout put there.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/scene/Node.h"
#include "engine/scene/Touch.h"

namespace engine::ui {

class Widget;
using WidgetPtr = std::shared_ptr<Widget>;

enum class TouchEventType { Began, Moved, Ended, Cancelled };

// Where a child goes when its parent is laid out. Absent fields leave that part alone.
struct LayoutSettings {
    // Pins: distance from the parent's edge to the child's bounding box.
    std::optional<float> left, right, top, bottom;
    bool stretchWidth = false, stretchHeight = false;  // with both pins of that axis: fill between them
    std::optional<Vec2> percentPosition;               // anchor point as fractions of the parent's size
    std::optional<Size> percentSize;                   // a zero fraction leaves that side alone
    bool centerX = false, centerY = false;
    // Linear and relative panels. The Above.../Below.../LeftOf.../RightOf... kinds place the child against
    // the sibling named in `relativeTo` (relative panels only): beside it on that side, the child's margin
    // on that side as the gap, and lined up with the sibling's named edge (or centre) on the other axis,
    // pushed in by the child's margin on that edge.
    enum class Align {
        None,
        Left,
        Right,
        Top,
        Bottom,
        Center,
        TopLeft,
        TopRight,
        BottomLeft,
        BottomRight,
        CenterLeft,
        CenterRight,
        CenterTop,
        CenterBottom,
        AboveLeft,
        AboveCenter,
        AboveRight,
        BelowLeft,
        BelowCenter,
        BelowRight,
        LeftOfTop,
        LeftOfCenter,
        LeftOfBottom,
        RightOfTop,
        RightOfCenter,
        RightOfBottom
    };
    Align align = Align::None;  // linear: cross-axis gravity; relative: place in parent
    std::string relativeTo;     // the sibling of the sibling-relative kinds
    float marginLeft = 0, marginRight = 0, marginTop = 0, marginBottom = 0;
    bool alignsToSibling() const { return align >= Align::AboveLeft; }
    bool empty() const {
        return !left && !right && !top && !bottom && !percentPosition && !percentSize && !centerX && !centerY &&
               align == Align::None && relativeTo.empty() && marginLeft == 0 && marginRight == 0 && marginTop == 0 &&
               marginBottom == 0;
    }
};

class Widget : public Node {
public:
    using TouchCallback = std::function<void(Widget*, TouchEventType)>;
    using ClickCallback = std::function<void(Widget*)>;

    Widget();
    ~Widget() override;
    static std::shared_ptr<Widget> create() { return std::make_shared<Widget>(); }

    // --- touch ------------------------------------------------------------------------------------
    void setTouchEnabled(bool on);
    bool isTouchEnabled() const { return touchEnabled_; }
    void setSwallowTouches(bool on);
    bool isSwallowTouches() const { return swallow_; }
    void addTouchEventListener(TouchCallback cb) { touchCallback_ = std::move(cb); }
    void addClickEventListener(ClickCallback cb) { clickCallback_ = std::move(cb); }
    // Screen points (design units) of the touch that this widget holds.
    Vec2 getTouchBeganPosition() const { return beganAt_; }
    Vec2 getTouchMovePosition() const { return movedAt_; }
    Vec2 getTouchEndPosition() const { return endedAt_; }
    // True inside the content box and inside every clipping ancestor.
    bool hitTest(Vec2 screenPoint) const override;

    // --- states -----------------------------------------------------------------------------------
    // A disabled widget takes no touches and shows its disabled look.
    virtual void setEnabled(bool on);
    bool isEnabled() const { return enabled_; }
    // Not bright: drawn greyed (the disabled look for images that have none).
    virtual void setBright(bool on);
    bool isBright() const { return bright_; }
    bool isHighlighted() const { return highlighted_; }
    void setHighlighted(bool on);

    // --- size -------------------------------------------------------------------------------------
    // True (the default for image widgets): the size follows the image; false: the size is fixed.
    virtual void setSizeFollowsContent(bool follow);
    bool isSizeFollowsContent() const { return followContent_; }
    void setContentSize(Size s) override;
    // Sets a fixed size (size no longer follows the image).
    void setSize(Size s) {
        setSizeFollowsContent(false);
        setContentSize(s);
    }

    // --- layout settings --------------------------------------------------------------------------
    LayoutSettings& layoutSettings() { return layout_; }
    const LayoutSettings& layoutSettings() const { return layout_; }

    // --- node -------------------------------------------------------------------------------------
    void onEnter() override;
    void onExit() override;
    void draw(VisitState& state, const Mat4& transform, Color4B color) override;
    NodePtr createCloneInstance() const override { return create(); }
    void copyProperties(const Node& from) override;
    // The widget typed; nullptr when the clone is not a widget.
    WidgetPtr cloneWidget() const { return std::dynamic_pointer_cast<Widget>(clone()); }

    // A touch on a descendant widget, handed up so that scrolling containers can take it over.
    virtual void interceptTouchEvent(TouchEventType type, Widget* sender, Touch& touch);
    // Cancels the touch this widget holds.
    void cancelHeldTouch();
    // A scrolling parent takes the touch over: this widget sees it cancelled and hands the rest of the
    // touch (moves and end) to its parents.
    void yieldTouchToParent();

protected:
    virtual bool onTouchBegan(Touch& touch);
    virtual void onTouchMoved(Touch& touch);
    virtual void onTouchEnded(Touch& touch);
    virtual void onTouchCancelled(Touch& touch);
    virtual void onPressStateChanged() {}
    virtual void onSizeChanged() {}
    // Called when the image size changes; fits the content size when it follows the image.
    void imageSizeChanged(Size image);
    // Screen rectangle (design units) that covers a local rectangle under `transform`: for clips.
    Rect screenBounds(const VisitState& state, const Mat4& transform, const Rect& local) const;
    // Nodes drawn with the widget, behind its children, in the widget's space.
    void addRenderer(NodePtr n, int z = -1);
    void removeRenderer(const Node* n);
    std::vector<std::pair<int, NodePtr>> renderers_;
    void fire(TouchEventType type);
    Widget* parentWidget() const;
    bool greyed() const { return !bright_ || !enabled_; }
    // Whether draw() dims the renderers (widgets with a disabled image of their own say no).
    virtual bool drawsGreyed() const { return greyed(); }
    // The engine's widgets draw only their renderers and children, whose changes all reach them.
    bool isReplayable() const override;
    // Whether every renderer shown draws only from what tells of its changes.
    bool renderersReplayable() const;

    bool touchEnabled_ = false;
    bool swallow_ = true;
    bool enabled_ = true;
    bool bright_ = true;
    bool highlighted_ = false;
    bool followContent_ = false;
    bool holding_ = false;
    bool propagate_ = true;
    bool forwarding_ = false;
    Size imageSize_;
    Vec2 beganAt_, movedAt_, endedAt_;
    TouchCallback touchCallback_;
    ClickCallback clickCallback_;
    LayoutSettings layout_;

private:
    void registerListener();
    void dropListener();
    std::shared_ptr<EventListenerTouchOneByOne> listener_;
    int heldTouch_ = -1;
};

// Runs the layout pass over the children of `node`: every child widget with layout settings is placed and
// sized again against `node`'s size, and the pass goes on into each child's own children. Panels with
// a vertical, horizontal or relative arrangement arrange their children too.
void doLayout(Node& node);
// Places one child against a parent size by its settings (pins, stretch, percentages).
void applyLayoutSettings(Widget& child, Size parent);

// Greyed look: the colour a greyed widget draws with.
Color4B greyedColor(Color4B c);

}  // namespace engine::ui
