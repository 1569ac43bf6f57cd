/*
 * Keeps a tree of nodes, places them relative to their parents, and draws them in order. Setters
 * only store values and mark them stale; a visit from the root then brings each world matrix up to
 * date, hands opacity and colour down, and draws the children around their parent. World matrices
 * carry version numbers, by which a child or a recorded subtree sees whether what it was computed
 * from still holds. A subtree that stays unchanged for some visits has its quads recorded and
 * replayed, so whatever alters a node's look must reach lookChanged(). Timers, actions and
 * listeners live in the Director's services and are tied to a node by its address.
 */
#include "engine/scene/Node.h"

#include <algorithm>
#include <cmath>
#include <typeinfo>

#include "engine/core/Log.h"
#include "engine/scene/Action.h"
#include "engine/scene/Director.h"

namespace engine {

namespace {
// Grows whenever a node is created, added or given a z-order, so siblings of equal z-order keep
// the order in which they arrived.
std::uint64_t g_arrival = 0;
std::uint64_t g_childrenStamp = 0;
// World versions are unique across nodes, so a child never mistakes a new parent's world for the old one.
// 0: none seen; 1: an identity matrix from outside the tree (the director's and render targets' roots).
constexpr std::uint64_t kForeignWorld = 0, kIdentityWorld = 1;
// Raised before each use, so the first world computed gets 2 and never collides with the two
// reserved values.
std::uint64_t g_worldVersion = kIdentityWorld;
constexpr float kDegToRad = 3.14159265358979f / 180.f;

Mat4 multiply(const Mat4& a, const Mat4& b) {
    if (a.is3D() || b.is3D()) return a * b;
    // Both stay in the z = 0 plane: the 2D affine product is enough.
    Mat4 r;
    // Matrices are stored by columns: elements 0 and 1 are the x axis, 4 and 5 the y axis, 12 and
    // 13 the translation. The rest of `r` keeps the identity values it was built with.
    const float* x = a.m;
    const float* y = b.m;
    r.m[0] = x[0] * y[0] + x[4] * y[1];
    r.m[1] = x[1] * y[0] + x[5] * y[1];
    r.m[4] = x[0] * y[4] + x[4] * y[5];
    r.m[5] = x[1] * y[4] + x[5] * y[5];
    r.m[12] = x[0] * y[12] + x[4] * y[13] + x[12];
    r.m[13] = x[1] * y[12] + x[5] * y[13] + x[13];
    return r;
}

// The same product written in place, element by element: a moving node's world is read back at once in
// single floats, which a matrix built elsewhere and copied over in wide words would make wait.
void multiplyInto(const Mat4& a, const Mat4& b, Mat4& out) {
    if (a.is3D() || b.is3D()) {
        out = a * b;
        return;
    }
    const float* x = a.m;
    const float* y = b.m;
    float* r = out.m;
    r[0] = x[0] * y[0] + x[4] * y[1];
    r[1] = x[1] * y[0] + x[5] * y[1];
    r[2] = r[3] = 0;
    r[4] = x[0] * y[4] + x[4] * y[5];
    r[5] = x[1] * y[4] + x[5] * y[5];
    r[6] = r[7] = r[8] = r[9] = 0;
    r[10] = 1;
    r[11] = 0;
    r[12] = x[0] * y[12] + x[4] * y[13] + x[12];
    r[13] = x[1] * y[12] + x[5] * y[13] + x[13];
    r[14] = 0;
    r[15] = 1;
}

// A clip pushed or popped inside a recorded subtree, before the quad at `at` of its record.
struct ClipMark {
    std::size_t at;
    Rect rect;
    bool push;
};

bool isIdentity(const Mat4& a) {
    static const Mat4 id;
    for (int i = 0; i < 16; ++i)
        if (a.m[i] != id.m[i]) return false;
    return true;
}
}  // namespace

// A still subtree's quads and what they were taken under: replayed while the subtree, its world matrix, the
// colour handed down and the visit's culling and camera all stay the same.
struct Node::Replay {
    std::vector<TexturedQuad> quads;
    std::vector<ClipMark> clips;
    // Holds the version, not the matrix. Versions are never reused, so an equal number means the
    // same world.
    std::uint64_t world = 0;
    Color4B drawn;
    Rect cullRect;
    bool culling = true;
    float eyeDistance = 0;
    Vec2 eyeCenter;
    // `recorded` says that the quads are valid. `replayed` says they were used at least once,
    // which decides how long the next recording waits.
    bool recorded = false, replayed = false;
    std::uint8_t wait = 0;  // still visits before the next recording
    bool takenUnder(const VisitState& st, std::uint64_t w, Color4B c) const {
        return world == w && drawn == c && cullRect == st.cullRect && culling == st.culling &&
               eyeDistance == st.eyeDistance && eyeCenter == st.eyeCenter;
    }
};

Node::Node() : cold_(std::make_unique<Cold>()) { cold_->arrival = ++g_arrival; }

Node::~Node() {
    // A node may outlive the Director at shutdown, and then there is nothing left to deregister
    // from.
    if (Director::alive()) {
        auto& d = Director::instance();
        d.getScheduler().unscheduleAllForTarget(this);
        d.getActionManager().dropTarget(this);
        d.getEventDispatcher().removeEventListenersForTarget(this);
    }
    // Children that others still hold live on, so their pointer to this node must go.
    for (auto& c : children_) c->parent_ = nullptr;
}

// --- tree -----------------------------------------------------------------------------------------
void Node::addChild(NodePtr child) {
    // Read before the move: in a single call the pointer might already be empty when the z-order
    // is taken from it.
    int z = child ? child->localZOrder_ : 0;
    addChild(std::move(child), z);
}

void Node::addChild(NodePtr child, int localZOrder) {
    if (!child) return;
    // Either case would close a loop in the tree, and walks up or down it would never end.
    if (child.get() == this || child->isAncestorOf(this)) {
        log().error("node '{}': cannot add '{}', it would contain itself", cold_->name, child->cold_->name);
        return;
    }
    if (child->parent_) {
        log().error("node '{}': child '{}' already has a parent", cold_->name, child->cold_->name);
        return;
    }
    child->parent_ = this;
    // The cached world was computed under no parent or another one.
    child->worldDirty_ = true;
    lookChanged();
    child->localZOrder_ = localZOrder;
    child->cold_->arrival = ++g_arrival;
    children_.push_back(child);
    cold_->childrenStamp = ++g_childrenStamp;
    reorderDirty_ = true;
    // A parent already on stage passes on both enter steps at once, because its own will not come
    // again. The child is fully linked by now, so its hooks can use the parent and its siblings.
    if (running_) {
        child->onEnter();
        child->onEnterTransitionDidFinish();
    }
}

void Node::setName(std::string name) {
    cold_->name = std::move(name);
    // Renaming moves the same stamp of the parent as adding or removing a child does.
    if (parent_) parent_->cold_->childrenStamp = ++g_childrenStamp;
}

void Node::addChild(NodePtr child, int localZOrder, int tag) {
    // Set before the node is added, so that onEnter() already sees the tag.
    if (child) child->cold_->tag = tag;
    addChild(std::move(child), localZOrder);
}

void Node::addChild(NodePtr child, int localZOrder, const std::string& name) {
    if (child) child->cold_->name = name;
    addChild(std::move(child), localZOrder);
}

void Node::detachChild(std::size_t index, bool cleanup) {
    // This reference keeps the child alive through its hooks, its cleanup and the erase, any of
    // which may drop the last other one.
    NodePtr keep = children_[index];
    if (running_ && keep->running_) {
        keep->onExitTransitionDidStart();
        keep->onExit();
    }
    if (cleanup) keep->cleanup();
    // The exit hooks may have changed the children: find it again.
    auto it = std::find(children_.begin(), children_.end(), keep);
    if (it != children_.end()) children_.erase(it);
    cold_->childrenStamp = ++g_childrenStamp;
    lookChanged();
    // Cleared last, so the exit hooks and cleanup() can still reach the parent.
    keep->parent_ = nullptr;
}

void Node::removeChild(Node* child, bool cleanup) {
    // A node that belongs to another parent is left alone.
    if (!child || child->parent_ != this) return;
    for (std::size_t i = 0; i < children_.size(); ++i)
        if (children_[i].get() == child) return detachChild(i, cleanup);
}

void Node::removeChildByTag(int tag, bool cleanup) {
    if (auto c = getChildByTag(tag)) removeChild(c.get(), cleanup);
}

void Node::removeChildByName(const std::string& name, bool cleanup) {
    if (auto c = getChildByName(name)) removeChild(c.get(), cleanup);
}

// Takes the last child anew each time instead of walking an index, since exit hooks may change the
// list. Children that such a hook adds are removed as well.
void Node::removeAllChildren(bool cleanup) {
    while (!children_.empty()) detachChild(children_.size() - 1, cleanup);
}

void Node::removeFromParent(bool cleanup) {
    if (parent_) parent_->removeChild(this, cleanup);
}

NodePtr Node::getSharedParent() const { return parent_ ? parent_->shared_from_this() : nullptr; }

void Node::sortChildren() const {
    if (!reorderDirty_) return;
    // Arrival numbers differ between siblings, so the order is complete and an unstable sort will
    // do. Children with (z, arrival) of (0, 7), (-1, 12) and (0, 9) end up as 12, 7, 9.
    std::sort(children_.begin(), children_.end(), [](const NodePtr& a, const NodePtr& b) {
        return a->localZOrder_ != b->localZOrder_ ? a->localZOrder_ < b->localZOrder_
                                                  : a->cold_->arrival < b->cold_->arrival;
    });
    reorderDirty_ = false;
}

// Sorting is put off until someone looks. Adding many children thus costs one sort, and the caller
// gets them in drawing order, the lowest first.
const std::vector<NodePtr>& Node::getChildren() const {
    sortChildren();
    return children_;
}

// Where several children share a tag, the first in drawing order is returned.
NodePtr Node::getChildByTag(int tag) const {
    for (auto& c : getChildren())
        if (c->cold_->tag == tag) return c;
    return nullptr;
}

NodePtr Node::getChildByName(const std::string& name) const {
    for (auto& c : getChildren())
        if (c->cold_->name == name) return c;
    return nullptr;
}

// Goes depth first: a child's whole subtree is searched before its next sibling, so a deep match
// may win over a direct child further on.
NodePtr Node::findChildByName(const std::string& name) const {
    for (auto& c : getChildren()) {
        if (c->cold_->name == name) return c;
        if (auto found = c->findChildByName(name)) return found;
    }
    return nullptr;
}

void Node::enumerateChildren(const std::function<bool(Node&)>& visitor) const {
    // Visits a node before its children, and a single false ends the whole walk, not just the
    // branch. The loops run over the live child lists, so the visitor must not add or remove
    // children of the nodes being walked.
    std::function<bool(const Node&)> walk = [&](const Node& n) {
        for (auto& c : n.getChildren()) {
            if (!visitor(*c)) return false;
            if (!walk(*c)) return false;
        }
        return true;
    };
    walk(*this);
}

// The walk starts at the parent, so a node is not its own ancestor; addChild() tests that case
// separately.
bool Node::isAncestorOf(const Node* node) const {
    for (const Node* p = node ? node->parent_ : nullptr; p; p = p->parent_)
        if (p == this) return true;
    return false;
}

// Returns the topmost node whatever its type, which is this node itself if it has no parent.
Node* Node::getScene() {
    Node* n = this;
    while (n->parent_) n = n->parent_;
    return n;
}

void Node::setLocalZOrder(int z) {
    localZOrder_ = z;
    // A new arrival number is given even for an unchanged z-order, so setting it again moves the
    // node above its siblings of equal z.
    cold_->arrival = ++g_arrival;
    if (parent_) {
        parent_->reorderDirty_ = true;
        parent_->lookChanged();
    }
}

void Node::reorderChild(Node* child, int localZOrder) {
    if (child && child->parent_ == this) child->setLocalZOrder(localZOrder);
}

// --- geometry -------------------------------------------------------------------------------------
bool Node::isVisibleInTree() const {
    for (const Node* n = this; n; n = n->parent_)
        if (!n->visible_) return false;
    return true;
}

// Like the other geometry setters, this stores the value and leaves the matrix to the next
// getNodeToParentTransform(), so several changes in a row cost one rebuild.
void Node::setPosition(Vec2 p) {
    position_ = p;
    markTransformDirty();
}
void Node::setPositionZ(float z) {
    positionZ_ = z;
    markTransformDirty();
}
void Node::setAnchorPoint(Vec2 a) {
    anchor_ = a;
    markTransformDirty();
}
void Node::setIgnoreAnchorPointForPosition(bool ignore) {
    ignoreAnchor_ = ignore;
    markTransformDirty();
}
void Node::setContentSize(Size s) {
    size_ = s;
    markTransformDirty();
}
void Node::setScale(float s) { setScale(s, s); }
void Node::setScale(float sx, float sy) {
    scaleX_ = sx;
    scaleY_ = sy;
    markTransformDirty();
}
void Node::setScaleX(float s) { setScale(s, scaleY_); }
void Node::setScaleY(float s) { setScale(scaleX_, s); }
void Node::setRotation(float degrees) {
    rotation_.z = degrees;
    markTransformDirty();
}
void Node::setRotation3D(Vec3 degrees) {
    rotation_ = degrees;
    markTransformDirty();
}
void Node::setSkewX(float d) {
    skewX_ = d;
    markTransformDirty();
}
void Node::setSkewY(float d) {
    skewY_ = d;
    markTransformDirty();
}

// The chain ends at the first parent that does not cascade, whatever lies above it. An opacity of
// 128 under a parent showing 128 gives 128 * 128 / 255, cut to 64.
std::uint8_t Node::getDisplayedOpacity() const {
    if (!parent_ || !parent_->cascadeOpacity_) return opacity_;
    return static_cast<std::uint8_t>(opacity_ * parent_->getDisplayedOpacity() / 255);
}

Color3B Node::getDisplayedColor() const {
    if (!parent_ || !parent_->cascadeColor_) return color_;
    Color3B p = parent_->getDisplayedColor();
    return {static_cast<std::uint8_t>(color_.r * p.r / 255), static_cast<std::uint8_t>(color_.g * p.g / 255),
            static_cast<std::uint8_t>(color_.b * p.b / 255)};
}

// --- transforms -----------------------------------------------------------------------------------
void Node::settleAncestors() const {
    for (const Node* p = parent_->parent_; p && parent_->childPlacesDue_; p = p->parent_) p->settleLayout();
    parent_->childPlacesDue_ = false;  // when no ancestor settles it, stop asking
}

const Mat4& Node::getNodeToParentTransform() const {
    // Has to come before the test of the cached matrix, or a change of place made by it would be
    // missed.
    settlePlace();
    if (!transformDirty_) return cold_->local;
    Vec2 ap = getAnchorPointInPoints();
    float rad = rotation_.z * kDegToRad;
    float c = std::cos(rad), s = std::sin(rad);
    float kx = skewX_ != 0 ? std::tan(skewX_ * kDegToRad) : 0.f;
    float ky = skewY_ != 0 ? std::tan(skewY_ * kDegToRad) : 0.f;
    // A = R * K * S: clockwise rotation, then skew, then scale.
    float a00 = (c + s * ky) * scaleX_, a01 = (c * kx + s) * scaleY_;
    float a10 = (-s + c * ky) * scaleX_, a11 = (-s * kx + c) * scaleY_;
    // With the anchor ignored, the position names the lower left corner. For an anchor point of
    // (50, 20) and a position of (10, 10), the anchor goes to (60, 30); taking it off again below
    // leaves a translation of (10, 10) at scale 1. Turning and scaling still go around the anchor.
    Vec2 pos = ignoreAnchor_ ? position_ + ap : position_;
    Mat4 m;
    m.m[0] = a00;
    m.m[1] = a10;
    m.m[4] = a01;
    m.m[5] = a11;
    if (rotation_.x == 0 && rotation_.y == 0) {
        // The translation is chosen so that the anchor point lands exactly on `pos`.
        m.m[12] = pos.x - (a00 * ap.x + a01 * ap.y);
        m.m[13] = pos.y - (a10 * ap.x + a11 * ap.y);
        m.m[14] = positionZ_;
    } else {
        float rx = rotation_.x * kDegToRad, ry = rotation_.y * kDegToRad;
        Mat4 X, Y;
        X.m[5] = std::cos(rx);
        X.m[6] = std::sin(rx);
        X.m[9] = -std::sin(rx);
        X.m[10] = std::cos(rx);
        Y.m[0] = std::cos(ry);
        Y.m[2] = -std::sin(ry);
        Y.m[8] = std::sin(ry);
        Y.m[10] = std::cos(ry);
        // Read from the right: the anchor is moved to the origin, the flat scale, skew and turn
        // are applied, then the turns about y and x, and last the move to the position.
        m = Mat4::translation(pos.x, pos.y, positionZ_) * X * Y * m * Mat4::translation(-ap.x, -ap.y);
    }
    cold_->local = m;
    transformDirty_ = false;
    return cold_->local;
}

// Multiplies its way up through the parents instead of using the cached world, which is current
// only after a visit. It is therefore right straight after a setter, at a cost that grows with the
// depth.
Mat4 Node::getNodeToWorldTransform() const {
    Mat4 m = getNodeToParentTransform();
    for (const Node* p = parent_; p; p = p->parent_) m = multiply(p->getNodeToParentTransform(), m);
    return m;
}

// In the parent's space. The four corners are transformed first, so the box of a turned node
// encloses it and is larger than its content size.
Rect Node::getBoundingBox() const {
    const Mat4& m = getNodeToParentTransform();
    Vec2 c[4] = {m.transform2({0, 0}), m.transform2({size_.width, 0}), m.transform2({size_.width, size_.height}),
                 m.transform2({0, size_.height})};
    float x0 = c[0].x, x1 = c[0].x, y0 = c[0].y, y1 = c[0].y;
    for (auto& p : c) {
        x0 = std::min(x0, p.x);
        x1 = std::max(x1, p.x);
        y0 = std::min(y0, p.y);
        y1 = std::max(y1, p.y);
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

namespace {
// Node point seen at `p` through the camera (eye distance z, centre c); z = 0 means no perspective.
Vec2 unproject(const Mat4& m, Vec2 p, float eye, Vec2 center) {
    // Undoes project(): a node point at depth z seen at `p` has x = p.x - fx * z. Putting in the
    // matrix rows for x and z, and likewise for y, leaves two linear equations in the node's x and
    // y, solved here by determinants.
    float fx = eye > 0 ? (p.x - center.x) / eye : 0, fy = eye > 0 ? (p.y - center.y) / eye : 0;
    float a = m.m[0] + m.m[2] * fx, b = m.m[4] + m.m[6] * fx, e = p.x - m.m[12] - m.m[14] * fx;
    float c = m.m[1] + m.m[2] * fy, d = m.m[5] + m.m[6] * fy, f = p.y - m.m[13] - m.m[14] * fy;
    float det = a * d - b * c;
    // No single solution exists for a node scaled to zero or seen edge on; the origin is returned
    // instead of dividing by almost zero.
    if (std::abs(det) < 1e-12f) return {0, 0};
    return {(e * d - b * f) / det, (a * f - e * c) / det};
}

Vec2 project(Vec3 w, float eye, Vec2 center) {
    if (w.z == 0 || eye <= 0) return {w.x, w.y};
    // With the eye at 1000, a point at depth 500 is magnified by 2: around a centre of 400, x =
    // 500 appears at 600.
    float s = eye / (eye - w.z);
    return {center.x + (w.x - center.x) * s, center.y + (w.y - center.y) * s};
}

Vec2 eyeCenter() {
    Size v = Director::instance().getVisibleSize();
    return {v.width / 2, v.height / 2};
}
}  // namespace

Vec2 Node::convertToWorldSpace(Vec2 p) const { return getNodeToWorldTransform().transform2(p); }
// An eye distance of 0 turns the perspective off, so this undoes convertToWorldSpace() for nodes
// in the plane. The screen variants below include the camera.
Vec2 Node::convertToNodeSpace(Vec2 p) const { return unproject(getNodeToWorldTransform(), p, 0, {}); }
Vec2 Node::convertToWorldSpaceAR(Vec2 p) const { return convertToWorldSpace(p + getAnchorPointInPoints()); }
Vec2 Node::convertToNodeSpaceAR(Vec2 p) const { return convertToNodeSpace(p) - getAnchorPointInPoints(); }

Vec2 Node::convertToScreenSpace(Vec2 p) const {
    return project(getNodeToWorldTransform().transform(p), Director::instance().getZEye(), eyeCenter());
}

Vec2 Node::convertScreenToNodeSpace(Vec2 p) const {
    return unproject(getNodeToWorldTransform(), p, Director::instance().getZEye(), eyeCenter());
}

// The point is brought into node space rather than the node onto the screen, so a plain rectangle
// test also serves turned, skewed and tilted nodes.
bool Node::hitTest(Vec2 screenPoint) const {
    Vec2 local = convertScreenToNodeSpace(screenPoint);
    return Rect(0, 0, size_.width, size_.height).containsPoint(local);
}

void Node::projectCorners(const VisitState& st, const Mat4& m, const Rect& r, Vec2 out[4]) const {
    if (m.is3D()) {
        Vec2 local[4] = {{r.minX(), r.minY()}, {r.maxX(), r.minY()}, {r.maxX(), r.maxY()}, {r.minX(), r.maxY()}};
        for (int i = 0; i < 4; ++i) out[i] = project(m.transform(local[i]), st.eyeDistance, st.eyeCenter);
        return;
    }
    // In the plane a corner is the sum of an x part and a y part, so two of each are enough for
    // the four corners. They go round from the lower left to the lower right, upper right and
    // upper left, the same order as the texture corners of a quad.
    const float* a = m.m;
    float lx = r.minX(), rx = r.maxX(), by = r.minY(), ty = r.maxY();
    float xl = a[0] * lx + a[12], xr = a[0] * rx + a[12], yl = a[1] * lx + a[13], yr = a[1] * rx + a[13];
    float xb = a[4] * by, xt = a[4] * ty, yb = a[5] * by, yt = a[5] * ty;
    out[0] = {xl + xb, yl + yb};
    out[1] = {xr + xb, yr + yb};
    out[2] = {xr + xt, yr + yt};
    out[3] = {xl + xt, yl + yt};
}

Rect Node::cornerBounds(const Vec2 c[4]) {
    float lo = std::min(std::min(c[0].x, c[1].x), std::min(c[2].x, c[3].x));
    float hi = std::max(std::max(c[0].x, c[1].x), std::max(c[2].x, c[3].x));
    float bottom = std::min(std::min(c[0].y, c[1].y), std::min(c[2].y, c[3].y));
    float top = std::max(std::max(c[0].y, c[1].y), std::max(c[2].y, c[3].y));
    return {lo, bottom, hi - lo, top - bottom};
}

// The corners are written even when the result is false; false means that the quad may be skipped
// because its bounds miss the culled area.
bool Node::projectQuad(const VisitState& st, const Mat4& m, const Rect& r, Vec2 out[4]) const {
    projectCorners(st, m, r, out);
    return inCullRect(st, cornerBounds(out));
}

// --- life -----------------------------------------------------------------------------------------
void Node::onEnter() {
    if (running_) return;
    running_ = true;
    // Works on a copy, since hooks may add or remove children. The parent test skips those removed
    // meanwhile, and those added enter through addChild(), as running_ is already true.
    auto kids = children_;
    for (auto& c : kids)
        if (c->parent_ == this) c->onEnter();
    resume();
}

void Node::onEnterTransitionDidFinish() {
    auto kids = children_;
    for (auto& c : kids)
        if (c->parent_ == this) c->onEnterTransitionDidFinish();
}

void Node::onExitTransitionDidStart() {
    auto kids = children_;
    for (auto& c : kids)
        if (c->parent_ == this) c->onExitTransitionDidStart();
}

void Node::onExit() {
    if (!running_) return;
    // Timers and actions stop before the children leave. running_ stays true until they have, so a
    // child removed by a hook in between still gets its exit calls.
    pause();
    auto kids = children_;
    for (auto& c : kids)
        if (c->parent_ == this) c->onExit();
    running_ = false;
}

// Drops actions, timers and listeners of the whole subtree. A node removed with cleanup and added
// again must set them up anew; one removed without it is only paused by onExit().
void Node::cleanup() {
    stopAllActions();
    unscheduleAllCallbacks();
    Director::instance().getEventDispatcher().removeEventListenersForTarget(this);
    auto kids = children_;
    for (auto& c : kids) c->cleanup();
}

// --- drawing --------------------------------------------------------------------------------------
const Mat4& Node::updateWorld(const Mat4& parent) {
    // The parent's own cached world is recognised by its address and known by its version. Any
    // other matrix is judged by its values: an identity has a fixed number, while the rest count
    // as foreign and are never taken as seen, since nothing tells when they change.
    std::uint64_t seen = parent_ && &parent == &parent_->cold_->world ? parent_->worldVersion_
                         : isIdentity(parent)                         ? kIdentityWorld
                                                                      : kForeignWorld;
    if (worldDirty_ || seen == kForeignWorld || seen != parentWorldSeen_) {
        multiplyInto(parent, getNodeToParentTransform(), cold_->world);
        // The new number is what makes the children recompute their worlds and outdates a record
        // taken under the old one.
        worldVersion_ = ++g_worldVersion;
        parentWorldSeen_ = seen;
        worldDirty_ = false;
    }
    return cold_->world;
}

namespace {
// 255 leaves a channel as it is, and two halves of 128 give 64.
std::uint8_t mul8(std::uint8_t a, std::uint8_t b) { return static_cast<std::uint8_t>(a * b / 255); }

[[gnu::noinline]] Color4B tinted(Color3B c, std::uint8_t a, Color3B by, std::uint8_t byAlpha) {
    return {mul8(c.r, by.r), mul8(c.g, by.g), mul8(c.b, by.b), mul8(a, byAlpha)};
}
}  // namespace

// The common case, a node whose world is current, only tail-calls: no registers to save on the way.
void Node::visit(VisitState& st, const Mat4& parent, std::uint8_t parentOpacity, Color3B parentColor) {
    // A hidden node ends the visit for its whole subtree, whose stale marks stay set until it is
    // shown again.
    if (!visible_) return;
    // A root never takes this way, having no parent, but updateWorld() still keeps its matrix
    // while it is passed an identity.
    bool cached = !worldDirty_ && parent_ && &parent == &parent_->cold_->world &&
                  parentWorldSeen_ == parent_->worldVersion_;
    if (!cached) return visitAfresh(st, parent, parentOpacity, parentColor);
    visitUnder(st, cold_->world, parentOpacity, parentColor);
}

[[gnu::noinline]] void Node::visitAfresh(VisitState& st, const Mat4& parent, std::uint8_t parentOpacity,
                                         Color3B parentColor) {
    visitUnder(st, updateWorld(parent), parentOpacity, parentColor);
}

inline void Node::visitUnder(VisitState& st, const Mat4& world, std::uint8_t parentOpacity, Color3B parentColor) {
    // Under an opaque white parent the product would equal the node's own colour, so the
    // multiplications are skipped.
    Color4B drawn = parentOpacity == 255 && parentColor == Color3B::white()
                        ? Color4B(color_, opacity_)
                        : tinted(color_, opacity_, parentColor, parentOpacity);
    // Leaves (most sprites) go straight to drawing, with no loop state to set up.
    if (children_.empty()) return draw(st, world, drawn);
    visitWithChildren(st, world, drawn);
}

namespace {
// Still visits before a subtree records its quads, and the most it waits after recordings that were dropped
// unused (a subtree that a parent keeps moving). The still count saturates below the mark for a subtree that
// cannot be replayed until something in it changes.
constexpr std::uint8_t kStillBeforeRecording = 4, kLongestWait = 128, kStillMost = 0xFE, kNotReplayable = 0xFF;

// Passes a subtree's drawing on and keeps its quads and the clips between them; anything else (render
// targets, frames) spoils the record, and so does a clip popped that the subtree did not push.
class QuadRecorder final : public Renderer {
public:
    // Holds references only: the renderer and both lists must outlive the recorder.
    QuadRecorder(Renderer& real, std::vector<TexturedQuad>& out, std::vector<ClipMark>& clips)
        : real_(real), out_(out), clips_(clips) {
        designSize_ = real.designSize();
    }
    // A depth other than 0 means a clip was left open, and each replay would leave it open again.
    bool spoiled() const { return spoiled_ || depth_ != 0; }
    void setDesignSize(Size size) override {
        spoiled_ = true;
        real_.setDesignSize(size);
    }
    Size outputSize() const override { return real_.outputSize(); }
    bool drawsPixels() const override { return real_.drawsPixels(); }
    void beginFrame(Color4B clear) override {
        spoiled_ = true;
        real_.beginFrame(clear);
    }
    bool beginPartialFrame() override {
        spoiled_ = true;
        return real_.beginPartialFrame();
    }
    void endFrame() override {
        spoiled_ = true;
        real_.endFrame();
    }
    void drawQuad(const Texture* texture, const Quad& quad) override {
        real_.drawQuad(texture, quad);
        // The texture is kept as a plain pointer. A node that replaces its texture must have
        // called lookChanged(), or a replay would still refer to the old one.
        out_.push_back({texture, quad});
    }
    void drawQuads(const TexturedQuad* quads, std::size_t count) override {
        real_.drawQuads(quads, count);
        out_.insert(out_.end(), quads, quads + count);
    }
    void pushClip(const Rect& rect) override {
        ++depth_;
        // The mark stores how many quads came before it: a clip pushed after three quads has `at`
        // = 3 and applies from quad 3 on.
        clips_.push_back({out_.size(), rect, true});
        real_.pushClip(rect);
    }
    void popClip() override {
        if (depth_ == 0) spoiled_ = true;
        else --depth_;
        clips_.push_back({out_.size(), {}, false});
        real_.popClip();
    }
    TexturePtr createRenderTarget(int width, int height) override {
        spoiled_ = true;
        return real_.createRenderTarget(width, height);
    }
    void beginTarget(Texture& target, Color4B clear) override {
        spoiled_ = true;
        real_.beginTarget(target, clear);
    }
    void endTarget() override {
        spoiled_ = true;
        real_.endTarget();
    }
    void requestScreenshot(const std::string& file) override { real_.requestScreenshot(file); }

private:
    Renderer& real_;
    std::vector<TexturedQuad>& out_;
    std::vector<ClipMark>& clips_;
    int depth_ = 0;
    bool spoiled_ = false;
};
}  // namespace

void Node::lookChanged() {
    // Set without testing it first: a node without children never clears its own mark, so finding
    // it set says nothing about the ancestors.
    lookChanged_ = true;
    for (Node* n = this;;) {
        Node* up = n->parent_;
        if (!up) {
            // A node drawn by another: its change is the owner's, whose own mark may stand from before
            // (a widget without children never clears it), so the owner's ancestors are marked in any case.
            if (!n->lookOwner_) return;
            n = n->lookOwner_;
            n->lookChanged_ = true;
            continue;
        }
        // When this ancestor was marked, the climb went on above it then, so it can end here now.
        if (up->lookChanged_) return;
        up->lookChanged_ = true;
        n = up;
    }
}

// Subclasses are not recorded unless they override this, because what they draw may depend on
// things that never call lookChanged().
bool Node::isReplayable() const { return typeid(*this) == typeid(Node); }

void Node::visitWithChildren(VisitState& st, const Mat4& world, Color4B drawn) {
    if (lookChanged_) {
        // Cleared before drawing, so a change made while the subtree is being drawn counts for the
        // next visit.
        lookChanged_ = false;
        // A record is only ever taken at this many still visits, so below it there is none to drop.
        if (stillFrames_ >= kStillBeforeRecording && stillFrames_ != kNotReplayable) dropRecording();
        stillFrames_ = 0;
    } else if (stillFrames_ != kNotReplayable) {
        // Stops at 254, so counting alone never reaches 255, the mark for a subtree that can't be
        // replayed. Only a change takes that mark away.
        if (stillFrames_ < kStillMost) ++stillFrames_;
        // While an ancestor records, this subtree just draws, and its quads go into that record.
        if (stillFrames_ >= kStillBeforeRecording && !st.recording && replayOrRecord(st, world, drawn)) return;
    }
    visitChildren(st, world, drawn);
}

// True when the subtree was drawn: from its record, or afresh while recording it.
[[gnu::noinline]] bool Node::replayOrRecord(VisitState& st, const Mat4& world, Color4B drawn) {
    if (!replay_) {
        replay_ = std::make_unique<Replay>();
        replay_->wait = kStillBeforeRecording;
    }
    Replay& r = *replay_;
    if (r.recorded) {
        if (r.takenUnder(st, worldVersion_, drawn)) {
            r.replayed = true;
            std::size_t at = 0;
            for (const auto& c : r.clips) {
                // Quads go out in runs between the clips: of 8 quads with a push at 3 and a pop at
                // 5, it sends 0 to 2, pushes, sends 3 and 4, pops, and sends 5 to 7.
                if (c.at > at) st.renderer->drawQuads(r.quads.data() + at, c.at - at);
                at = c.at;
                if (c.push) st.renderer->pushClip(c.rect);
                else st.renderer->popClip();
            }
            if (at < r.quads.size()) st.renderer->drawQuads(r.quads.data() + at, r.quads.size() - at);
            return true;
        }
        // Moved, turned or tinted from above: count the still visits afresh.
        dropRecording();
        stillFrames_ = 0;
        return false;
    }
    // With the first wait of 4 the recording starts at the fourth still visit; after a record
    // dropped unused it needs 8.
    if (stillFrames_ < r.wait) return false;
    if (!isReplayable() || !replayableBelow()) {
        replay_.reset();
        stillFrames_ = kNotReplayable;
        return false;
    }
    // This record is to hold the quads of the nodes below: theirs go.
    auto dropBelow = [](Node& n, auto& self) -> void {
        for (auto& c : n.children_) {
            c->replay_.reset();
            self(*c, self);
        }
    };
    dropBelow(*this, dropBelow);
    QuadRecorder recorder(*st.renderer, r.quads, r.clips);
    {
        // Puts the real renderer back even if drawing throws. The recorder is a local, so the
        // visit state must not keep pointing at it.
        struct Restore {
            VisitState& st;
            Renderer* real;
            ~Restore() {
                st.renderer = real;
                st.recording = false;
            }
        } restore{st, st.renderer};
        st.renderer = &recorder;
        st.recording = true;
        visitChildren(st, world, drawn);
    }
    if (recorder.spoiled()) {
        replay_.reset();
        stillFrames_ = kNotReplayable;
        // True although nothing was kept: the recorder passed the drawing on, and false would make
        // the caller draw the children a second time.
        return true;
    }
    r.recorded = true;
    r.replayed = false;
    r.world = worldVersion_;
    r.drawn = drawn;
    r.cullRect = st.cullRect;
    r.culling = st.culling;
    r.eyeDistance = st.eyeDistance;
    r.eyeCenter = st.eyeCenter;
    return true;
}

// Whether every node shown below draws only from what tells of its changes.
bool Node::replayableBelow() const {
    // Hidden children are not asked, since they add no quads.
    for (auto& c : children_)
        if (c->visible_ && (!c->isReplayable() || !c->replayableBelow())) return false;
    return true;
}

// Each record dropped unused doubles the wait, from 4 to 8, 16 and so on up to 128; one replay
// sets it back to 4. The doubling is done in int, as 256 would not fit the byte.
void Node::dropRecording() {
    Replay* r = replay_.get();
    if (!r || !r->recorded) return;
    // A record dropped unused: wait longer before the next, so a subtree kept moving is not recorded each time.
    r->wait = r->replayed ? kStillBeforeRecording : static_cast<std::uint8_t>(std::min<int>(r->wait * 2, kLongestWait));
    r->recorded = false;
    // Swapping with an empty vector frees the memory, which clear() would keep.
    std::vector<TexturedQuad>().swap(r->quads);
    std::vector<ClipMark>().swap(r->clips);
}

void Node::visitChildren(VisitState& st, const Mat4& world, Color4B drawn) {
    // Opacity and colour for the children in one word: kept in a register across the loop.
    std::uint32_t down = (cascadeOpacity_ ? drawn.a : 255u) |
                         (cascadeColor_ ? std::uint32_t(drawn.r) << 8 | std::uint32_t(drawn.g) << 16 |
                                              std::uint32_t(drawn.b) << 24
                                        : 0xFFFFFF00u);
    auto visitChild = [&st, &world, down](Node& c) {
        c.visit(st, world, static_cast<std::uint8_t>(down),
                {static_cast<std::uint8_t>(down >> 8), static_cast<std::uint8_t>(down >> 16),
                 static_cast<std::uint8_t>(down >> 24)});
    };
    // Must come before the loops, which rely on the children with a negative z-order standing
    // first.
    sortChildren();
    // Each child is a separate heap block: ask for the ones some steps ahead while this one is drawn, as
    // far as a frame reads them (the node's front and the first fields of what a subclass adds).
    auto ahead = [this](std::size_t i) {
        constexpr std::size_t kAhead = 8;
        // Near the end of the list there is nothing left to fetch, and the index would run past
        // it.
        if (i + kAhead < children_.size()) {
            const char* n = reinterpret_cast<const char*>(children_[i + kAhead].get());
            __builtin_prefetch(n);
            __builtin_prefetch(n + 64);
            __builtin_prefetch(n + 128);
            __builtin_prefetch(n + 192);
        }
    };
    // Shared by both loops: the first draws children with a negative z-order behind this node, and
    // the second carries on from there with the rest in front. With z-orders -1, 0 and 2, the node
    // itself is drawn after the first child.
    std::size_t i = 0;
    for (; i < children_.size() && children_[i]->localZOrder_ < 0; ++i) {
        ahead(i);
        visitChild(*children_[i]);
    }
    draw(st, world, drawn);
    for (; i < children_.size(); ++i) {
        ahead(i);
        visitChild(*children_[i]);
    }
}

void Node::draw(VisitState&, const Mat4&, Color4B) {}

// --- cloning --------------------------------------------------------------------------------------
NodePtr Node::createCloneInstance() const { return Node::create(); }

// Writes the fields directly and marks the transform once at the end. Parent, children, timers and
// actions remain those of this node. A subclass must call this from its own version, as Label
// does.
void Node::copyProperties(const Node& f) {
    position_ = f.position_;
    positionZ_ = f.positionZ_;
    anchor_ = f.anchor_;
    size_ = f.size_;
    scaleX_ = f.scaleX_;
    scaleY_ = f.scaleY_;
    rotation_ = f.rotation_;
    skewX_ = f.skewX_;
    skewY_ = f.skewY_;
    flipX_ = f.flipX_;
    flipY_ = f.flipY_;
    visible_ = f.visible_;
    ignoreAnchor_ = f.ignoreAnchor_;
    opacity_ = f.opacity_;
    color_ = f.color_;
    cascadeOpacity_ = f.cascadeOpacity_;
    cascadeColor_ = f.cascadeColor_;
    setName(f.cold_->name);
    cold_->tag = f.cold_->tag;
    localZOrder_ = f.localZOrder_;
    markTransformDirty();
}

NodePtr Node::clone() const {
    // The virtual call gives an object of the right class, which copyProperties() then fills. A
    // subclass with state of its own has to override both.
    NodePtr n = createCloneInstance();
    n->copyProperties(*this);
    // The children come in drawing order and get new arrival numbers in turn, so equal z-orders
    // stay in the same order in the copy.
    for (auto& c : getChildren()) n->addChild(c->clone(), c->localZOrder_);
    return n;
}

// --- scheduling -----------------------------------------------------------------------------------
void Node::schedule(TimerCallback cb, const std::string& key, float interval, unsigned repeat, float delay) {
    // What is scheduled on a node off stage is handed over with !running_, to wait until onEnter()
    // calls resume().
    Director::instance().getScheduler().schedule(this, key, std::move(cb), interval, repeat, delay, !running_);
}

void Node::scheduleOnce(TimerCallback cb, const std::string& key, float delay) {
    // An interval and a repeat count of 0 leave a single call after the delay.
    schedule(std::move(cb), key, 0, 0, delay);
}

void Node::unschedule(const std::string& key) { Director::instance().getScheduler().unschedule(this, key); }

bool Node::isScheduled(const std::string& key) const {
    return Director::instance().getScheduler().isScheduled(this, key);
}

void Node::unscheduleAllCallbacks() { Director::instance().getScheduler().unscheduleAllForTarget(this); }

void Node::scheduleUpdate(int priority) {
    Director::instance().getScheduler().scheduleUpdate(this, priority, !running_);
}

void Node::unscheduleUpdate() { Director::instance().getScheduler().unscheduleUpdate(this); }

void Node::update(float) {}

// Covers this node only; the children are paused by their own onExit().
void Node::pause() {
    Director::instance().getScheduler().pauseTarget(this);
    Director::instance().getActionManager().pauseTarget(this);
}

void Node::resume() {
    Director::instance().getScheduler().resumeTarget(this);
    Director::instance().getActionManager().resumeTarget(this);
}

// --- actions --------------------------------------------------------------------------------------
Action* Node::runAction(std::shared_ptr<Action> action) {
    // Taken before the move, which empties `action`. The caller gets a pointer without ownership,
    // good only as long as the action itself lives.
    Action* raw = action.get();
    Director::instance().getActionManager().addAction(std::move(action), this, !running_);
    return raw;
}

void Node::stopAllActions() { Director::instance().getActionManager().removeAllActionsFromTarget(this); }
// Goes by the action alone and does not check that it runs on this node, unlike the calls by tag,
// which pass the node along.
void Node::stopAction(Action* a) { Director::instance().getActionManager().removeAction(a); }
void Node::stopActionByTag(int tag) { Director::instance().getActionManager().removeActionByTag(tag, this); }
void Node::stopAllActionsByTag(int tag) { Director::instance().getActionManager().removeAllActionsByTag(tag, this); }
void Node::pauseActionsByTag(int tag) { Director::instance().getActionManager().pauseActionsByTag(tag, this); }
void Node::resumeActionsByTag(int tag) { Director::instance().getActionManager().resumeActionsByTag(tag, this); }
Action* Node::getActionByTag(int tag) const {
    return Director::instance().getActionManager().getActionByTag(tag, this);
}
bool Node::isActionRunning(int tag) const { return getActionByTag(tag) != nullptr; }
std::size_t Node::getNumberOfRunningActions() const {
    return Director::instance().getActionManager().getNumberOfRunningActionsInTarget(this);
}

}  // namespace engine
