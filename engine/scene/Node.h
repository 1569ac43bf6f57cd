#pragma once
// The scene-graph node. Children are held by std::shared_ptr; whoever else holds one "retains" a node
// (kept-alive screens, pools). Design units, y up, origin bottom-left.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/Renderer.h"
#include "engine/render/Types.h"

namespace engine {

class Action;
class Node;
class Renderer;
using NodePtr = std::shared_ptr<Node>;

// What a visit hands down the tree.
struct VisitState {
    Renderer* renderer = nullptr;
    Rect cullRect;  // design-space screen rectangle of the current target
    bool culling = true;
    float eyeDistance = 0;  // camera eye distance, for nodes that leave the z = 0 plane
    Vec2 eyeCenter;
    bool recording = false;  // a subtree above is being recorded: nothing below records or replays its own
};

// Aligned to a cache line: a frame reads the first lines of each node, and a node that starts mid-line costs
// one more line for each of them.
class alignas(64) Node : public std::enable_shared_from_this<Node> {
public:
    static constexpr int kInvalidTag = -1;

    Node();
    virtual ~Node();
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;
    static std::shared_ptr<Node> create() { return std::make_shared<Node>(); }

    // --- tree -------------------------------------------------------------------------------------
    virtual void addChild(NodePtr child);
    virtual void addChild(NodePtr child, int localZOrder);
    virtual void addChild(NodePtr child, int localZOrder, int tag);
    virtual void addChild(NodePtr child, int localZOrder, const std::string& name);
    // Cleanup stops the child's actions and timers (recursively); without it they only pause.
    virtual void removeChild(Node* child, bool cleanup = true);
    void removeChildByTag(int tag, bool cleanup = true);
    void removeChildByName(const std::string& name, bool cleanup = true);
    virtual void removeAllChildren(bool cleanup = true);
    void removeFromParent(bool cleanup = true);
    Node* getParent() const { return parent_; }
    NodePtr getSharedParent() const;
    // Children in draw order (local z order, then arrival).
    const std::vector<NodePtr>& getChildren() const;
    std::size_t getChildrenCount() const { return children_.size(); }
    NodePtr getChildByTag(int tag) const;
    NodePtr getChildByName(const std::string& name) const;
    // Changes whenever a child comes, goes or is renamed; never the same for two different sets of
    // children, even across nodes (0: never had a child). A search by name needs doing again only then.
    std::uint64_t getChildrenStamp() const { return cold_->childrenStamp; }
    // Depth first through the whole subtree; the first match in draw order.
    NodePtr findChildByName(const std::string& name) const;
    void enumerateChildren(const std::function<bool(Node&)>& visitor) const;  // false stops
    bool isAncestorOf(const Node* node) const;
    Node* getScene();  // the root of this tree

    // A new z order gives a new arrival: among equal orders the node comes to the front.
    void setLocalZOrder(int z);
    int getLocalZOrder() const { return localZOrder_; }
    void reorderChild(Node* child, int localZOrder);
    std::uint64_t getOrderOfArrival() const { return cold_->arrival; }

    void setName(std::string name);
    const std::string& getName() const { return cold_->name; }
    void setTag(int tag) { cold_->tag = tag; }
    int getTag() const { return cold_->tag; }

    // --- geometry ---------------------------------------------------------------------------------
    void setVisible(bool v) {
        if (visible_ == v) return;
        visible_ = v;
        lookChanged();
    }
    bool isVisible() const { return visible_; }
    bool isVisibleInTree() const;  // this node and every ancestor visible
    virtual void setPosition(Vec2 p);
    void setPosition(float x, float y) { setPosition(Vec2(x, y)); }
    Vec2 getPosition() const {
        settlePlace();
        return position_;
    }
    void setPositionX(float x) { setPosition({x, position_.y}); }
    void setPositionY(float y) { setPosition({position_.x, y}); }
    void setPositionZ(float z);
    float getPositionZ() const { return positionZ_; }
    virtual void setAnchorPoint(Vec2 a);
    Vec2 getAnchorPoint() const { return anchor_; }
    Vec2 getAnchorPointInPoints() const { return {anchor_.x * size_.width, anchor_.y * size_.height}; }
    // Some nodes (scenes, layers) place their origin at the position whatever the anchor.
    void setIgnoreAnchorPointForPosition(bool ignore);
    bool isIgnoreAnchorPointForPosition() const { return ignoreAnchor_; }
    virtual void setContentSize(Size s);
    Size getContentSize() const { return size_; }
    void setScale(float s);
    void setScale(float sx, float sy);
    void setScaleX(float s);
    void setScaleY(float s);
    float getScale() const { return scaleX_; }
    float getScaleX() const { return scaleX_; }
    float getScaleY() const { return scaleY_; }
    // Degrees, clockwise on screen.
    void setRotation(float degrees);
    float getRotation() const { return rotation_.z; }
    // Degrees about the x, y and z axes, for tilted layers (x turns the top away when negative).
    void setRotation3D(Vec3 degrees);
    Vec3 getRotation3D() const { return rotation_; }
    void setSkewX(float degrees);
    void setSkewY(float degrees);
    float getSkewX() const { return skewX_; }
    float getSkewY() const { return skewY_; }
    // Mirrors what the node itself draws (sprites, labels); children are not mirrored.
    virtual void setFlippedX(bool f) {
        flipX_ = f;
        lookChanged();
    }
    virtual void setFlippedY(bool f) {
        flipY_ = f;
        lookChanged();
    }
    bool isFlippedX() const { return flipX_; }
    bool isFlippedY() const { return flipY_; }

    // --- colour -----------------------------------------------------------------------------------
    virtual void setOpacity(std::uint8_t o) {
        if (opacity_ == o) return;
        opacity_ = o;
        lookChanged();
    }
    std::uint8_t getOpacity() const { return opacity_; }
    std::uint8_t getDisplayedOpacity() const;  // with the ancestors' cascade
    virtual void setColor(Color3B c) {
        if (color_ == c) return;
        color_ = c;
        lookChanged();
    }
    Color3B getColor() const { return color_; }
    Color3B getDisplayedColor() const;
    // Whether this node's opacity and colour reach its children (on by default).
    void setCascadeOpacityEnabled(bool on) {
        cascadeOpacity_ = on;
        lookChanged();
    }
    bool isCascadeOpacityEnabled() const { return cascadeOpacity_; }
    void setCascadeColorEnabled(bool on) {
        cascadeColor_ = on;
        lookChanged();
    }
    bool isCascadeColorEnabled() const { return cascadeColor_; }

    // --- transforms and spaces ----------------------------------------------------------------------
    // World: the scene's design space before the camera. Screen: design units where a point is seen
    // after the camera (what touches report); they differ only under tilted (3D-rotated) layers.
    const Mat4& getNodeToParentTransform() const;
    Mat4 getNodeToWorldTransform() const;
    Rect getBoundingBox() const;  // in the parent's space
    Vec2 convertToWorldSpace(Vec2 nodePoint) const;
    Vec2 convertToNodeSpace(Vec2 worldPoint) const;
    Vec2 convertToWorldSpaceAR(Vec2 nodePoint) const;  // relative to the anchor
    Vec2 convertToNodeSpaceAR(Vec2 worldPoint) const;
    Vec2 convertToScreenSpace(Vec2 nodePoint) const;
    // The node point seen at this screen point (through the camera onto the node's plane).
    Vec2 convertScreenToNodeSpace(Vec2 screenPoint) const;
    // True when the screen point falls inside the content rectangle.
    virtual bool hitTest(Vec2 screenPoint) const;
    // Places a node gives its children only when first needed (a list after many inserts). The node whose
    // children wait is marked; reading a child's place first has its ancestors settle.
    virtual void settleLayout() const {}
    void setChildPlacesDue(bool due) const { childPlacesDue_ = due; }

    // --- life -------------------------------------------------------------------------------------
    virtual void onEnter();
    virtual void onEnterTransitionDidFinish();
    virtual void onExitTransitionDidStart();
    virtual void onExit();
    // Stops actions and timers of the subtree and drops its touch listeners.
    virtual void cleanup();
    bool isRunning() const { return running_; }

    // --- drawing ----------------------------------------------------------------------------------
    // Visits children below (z < 0), draws itself, then the rest. Hidden nodes return at once.
    virtual void visit(VisitState& state, const Mat4& parentTransform, std::uint8_t parentOpacity, Color3B parentColor);
    // Draws this node alone; `transform` is its node-to-world matrix.
    virtual void draw(VisitState& state, const Mat4& transform, Color4B color);

    // --- cloning (widgets override both hooks) -----------------------------------------------------
    NodePtr clone() const;
    virtual NodePtr createCloneInstance() const;
    virtual void copyProperties(const Node& from);

    // --- scheduling (keys are per node) -------------------------------------------------------------
    using TimerCallback = std::function<void(float)>;
    // Repeats `repeat` more times after the first call (kRepeatForever for no end).
    void schedule(TimerCallback cb, const std::string& key, float interval = 0, unsigned repeat = 0xFFFFFFFFu,
                  float delay = 0);
    void scheduleOnce(TimerCallback cb, const std::string& key, float delay);
    void unschedule(const std::string& key);
    bool isScheduled(const std::string& key) const;
    void unscheduleAllCallbacks();
    // Per-frame update: calls update(dt) every frame.
    void scheduleUpdate(int priority = 0);
    void unscheduleUpdate();
    virtual void update(float dt);
    void pause();  // timers and actions of this node only
    void resume();

    // --- actions ----------------------------------------------------------------------------------
    Action* runAction(std::shared_ptr<Action> action);
    void stopAllActions();
    void stopAction(Action* action);
    void stopActionByTag(int tag);
    void stopAllActionsByTag(int tag);
    void pauseActionsByTag(int tag);
    void resumeActionsByTag(int tag);
    Action* getActionByTag(int tag) const;
    bool isActionRunning(int tag) const;  // an action with this tag runs (paused ones count)
    std::size_t getNumberOfRunningActions() const;

private:
    // What every visit reads, kept together at the front of the node.
    mutable std::vector<NodePtr> children_;
    Node* parent_ = nullptr;
    std::uint64_t worldVersion_ = 0;
    std::uint64_t parentWorldSeen_ = 0;
    int localZOrder_ = 0;
    mutable bool transformDirty_ = true;
    mutable bool childPlacesDue_ = false;
    void settlePlace() const {
        if (parent_ && parent_->childPlacesDue_) settleAncestors();
    }
    void settleAncestors() const;
    bool worldDirty_ = true;
    mutable bool reorderDirty_ = false;
    // Something this node or its subtree draws changed since the node was last visited. Set on this node and
    // its ancestors up to the first one already set: a set node's ancestors are set too, unless it lies in a
    // hidden part, whose showing sets them again.
    bool lookChanged_ = true;
    std::uint8_t stillFrames_ = 0;  // visits in a row with nothing changed (saturating; see Node.cpp)

protected:
    bool visible_ = true;
    std::uint8_t opacity_ = 255;
    Color3B color_;
    bool cascadeOpacity_ = true, cascadeColor_ = true;

private:
    // What a steady frame never reads, in a block of its own, so that the fields a frame does read lie
    // together: at the front of the node and right behind it in what a subclass adds. The matrices are
    // read by a visit only after a change: the world matrix stays valid while the local one is
    // unchanged and the parent hands down the same world (same version); any other parent matrix is
    // taken afresh.
    struct Cold {
        Mat4 local;
        Mat4 world;
        std::string name;
        std::uint64_t arrival = 0;
        std::uint64_t childrenStamp = 0;
        int tag = kInvalidTag;
    };
    const std::unique_ptr<Cold> cold_;
    // The quads of the subtree while it stands still (Node.cpp). Not in the block above: a pointer more there
    // puts every node's block in the allocator's next size, which frames that move nodes pay for.
    struct Replay;
    std::unique_ptr<Replay> replay_;

protected:
    void markTransformDirty() {
        transformDirty_ = worldDirty_ = true;
        lookChanged();
    }
    // Every change of what a node draws tells it here, so that a recorded subtree above is not replayed.
    void lookChanged();
    // Whether what this node draws follows only from its own state, its world matrix, colour and the visit
    // state, every change of which comes through lookChanged: a still subtree of such nodes draws the same
    // quads again. Only the engine's plain kinds say so; a subclass may draw from elsewhere.
    virtual bool isReplayable() const;
    // The same for a node and everything shown below it (a widget asks it of the nodes it draws itself).
    static bool drawsReplayably(const Node& n) { return n.isReplayable() && n.replayableBelow(); }
    // A node drawn by `owner` as part of its own drawing, outside the tree (a widget's images and text):
    // its changes are the owner's. nullptr ends it.
    static void setLookOwner(Node& drawn, Node* owner) { drawn.lookOwner_ = owner; }
    // Corners of a local rectangle taken to screen; false when the quad is wholly off the cull rectangle.
    bool projectQuad(const VisitState& state, const Mat4& transform, const Rect& local, Vec2 out[4]) const;
    // The same in two steps, for nodes that keep the corners between frames.
    void projectCorners(const VisitState& state, const Mat4& transform, const Rect& local, Vec2 out[4]) const;
    static Rect cornerBounds(const Vec2 corners[4]);
    static bool inCullRect(const VisitState& state, const Rect& bounds) {
        if (!state.culling) return true;
        const Rect& c = state.cullRect;
        return !(bounds.maxX() < c.minX() || bounds.minX() > c.maxX() || bounds.maxY() < c.minY() ||
                 bounds.minY() > c.maxY());
    }
    // Non-zero while `transform` is this node's cached world matrix: changes whenever that matrix does.
    std::uint64_t worldVersionOf(const Mat4& transform) const {
        return &transform == &cold_->world ? worldVersion_ : 0;
    }
    void sortChildren() const;

    Vec2 position_;
    float positionZ_ = 0;
    Vec2 anchor_;
    Size size_;
    float scaleX_ = 1, scaleY_ = 1;
    Vec3 rotation_;
    float skewX_ = 0, skewY_ = 0;
    bool flipX_ = false, flipY_ = false;
    bool ignoreAnchor_ = false;

private:
    friend class EventDispatcher;
    void setParent(Node* p) { parent_ = p; }
    const Mat4& updateWorld(const Mat4& parent);
    void visitAfresh(VisitState& state, const Mat4& parent, std::uint8_t parentOpacity, Color3B parentColor);
    void visitUnder(VisitState& state, const Mat4& world, std::uint8_t parentOpacity, Color3B parentColor);
    void visitWithChildren(VisitState& state, const Mat4& world, Color4B drawn);
    void visitChildren(VisitState& state, const Mat4& world, Color4B drawn);
    bool replayOrRecord(VisitState& state, const Mat4& world, Color4B drawn);
    bool replayableBelow() const;
    void dropRecording();
    void detachChild(std::size_t index, bool cleanup);

    bool running_ = false;
    std::uint32_t listenerCount_ = 0;  // touch and key listeners bound to this node

public:
    // Free slot for the game's own data on a node.
    std::shared_ptr<void> userObject;

private:
    Node* lookOwner_ = nullptr;  // see setLookOwner
};

constexpr unsigned kRepeatForever = 0xFFFFFFFFu;

// Helper for the common `auto n = create<T>(...)`.
template <class T, class... Args>
std::shared_ptr<T> create(Args&&... args) {
    return std::make_shared<T>(std::forward<Args>(args)...);
}

}  // namespace engine
