/*
 * Checks how a tree of nodes is ordered, placed, tinted, clipped, culled and kept alive, mostly by
 * looking at the quads that reach a recording renderer. A typical test hangs nodes under the
 * fixture's scene, runs a frame through the director or the frame helper, then reads the submitted
 * quads, whose source pointer leads back to the node that drew them. Setters take effect on those
 * quads at the next frame, so a check on drawing needs a step between the change and the look. The
 * later tests compare successive frames with a reference worked out afresh, to catch transforms or
 * recorded quads that outlive a change. The polygon clipping test needs neither scene nor renderer
 * and calls the cutting function directly.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

#include "SceneTestSupport.h"
#include "engine/scene/Action.h"
#include "engine/scene/Director.h"
#include "engine/scene/Label.h"
#include "engine/scene/RenderNodes.h"
#include "engine/scene/Sprite.h"

using namespace engine;
using scenetest::sameFrames;
using scenetest::SceneTest;
using scenetest::visitedFromNothing;

namespace {

// Opaque white makes the submitted colour equal to the tint and opacity that reach the box, so
// expected colours can be written down without a colour of its own mixed in.
std::shared_ptr<LayerColor> box(const std::string& name, Size size = {10, 10}) {
    auto b = LayerColor::create({255, 255, 255, 255}, size);
    b->setName(name);
    return b;
}

// Names in submission order, which is draw order. The source is cast without a check, so the quads
// must come from nodes that are still alive and not from some other kind of source.
std::vector<std::string> drawnNames(const NullRenderer& r) {
    std::vector<std::string> out;
    for (auto& s : r.submitted()) out.push_back(static_cast<const Node*>(s.quad.source)->getName());
    return out;
}

// Logs its lifecycle calls as "name:event". The enter hooks log after the base call and the exit
// hooks before it, so the log shows on which side of a node's own entry its children were
// notified.
class Recorder : public Node {
public:
    // Borrowed, and used without a null check by the hooks: it must be set before the node enters
    // a running scene and must outlive the node's time there.
    std::vector<std::string>* log = nullptr;
    void onEnter() override {
        // The base call passes the event down to the children, so a child's line lands in the log
        // before its parent's.
        Node::onEnter();
        log->push_back(getName() + ":enter");
    }
    void onEnterTransitionDidFinish() override {
        Node::onEnterTransitionDidFinish();
        log->push_back(getName() + ":entered");
    }
    void onExitTransitionDidStart() override {
        // Logged before the base call goes down the tree, so on the way out the parent's line
        // comes first.
        log->push_back(getName() + ":exiting");
        Node::onExitTransitionDidStart();
    }
    void onExit() override {
        log->push_back(getName() + ":exit");
        Node::onExit();
    }
};

// Compares each axis on its own and strictly, so a difference of exactly eps fails. The tolerance
// absorbs the float rounding of rotations and scales, where 90 degrees does not give an exact 0.
bool near(Vec2 a, Vec2 b, float eps = 0.01f) { return std::abs(a.x - b.x) < eps && std::abs(a.y - b.y) < eps; }

}  // namespace

TEST_F(SceneTest, ChildrenDrawByZOrderThenArrivalAndReaddingBringsToFront) {
    auto a = box("a"), b = box("b"), c = box("c"), d = box("d");
    scene->addChild(a, 1);
    scene->addChild(b, 0);
    scene->addChild(c, 1);
    scene->addChild(d, -1);
    director().step(0);
    // Z runs -1, 0, 1, 1; a and c tie at 1 and a arrived first, hence d, b, a, c.
    EXPECT_EQ(drawnNames(*null), (std::vector<std::string>{"d", "b", "a", "c"}));

    // Same order again: a comes to the front of its equals.
    a->setLocalZOrder(1);
    // Setting the z order it already had still counts as a new arrival for a, so an early return
    // on an unchanged value in that setter would break this.
    director().step(0);
    EXPECT_EQ(drawnNames(*null), (std::vector<std::string>{"d", "b", "c", "a"}));

    // Removed and added again: newest arrival.
    b->removeFromParent();
    // b now shares z 1 with c and a and is the latest of the three, so it goes from second place
    // to last.
    scene->addChild(b, 1);
    director().step(0);
    EXPECT_EQ(drawnNames(*null), (std::vector<std::string>{"d", "c", "a", "b"}));
    // The child list itself is kept in draw order after a frame: d was added last but has the
    // lowest z.
    EXPECT_EQ(scene->getChildren().front().get(), d.get());
}

TEST_F(SceneTest, ChildrenBelowZeroDrawUnderTheirParent) {
    auto parent = box("parent");
    // The parent is a box because it must submit a quad of its own for the children to fall before
    // or after; a plain Node would leave nothing to compare with.
    parent->addChild(box("under"), -1);
    parent->addChild(box("over"), 0);
    scene->addChild(parent);
    director().step(0);
    EXPECT_EQ(drawnNames(*null), (std::vector<std::string>{"under", "parent", "over"}));
}

TEST_F(SceneTest, LookupByNameAndTag) {
    auto root = Node::create();
    auto mid = Node::create();
    auto leaf = Node::create();
    mid->setName("panel");
    leaf->setName("btnOk");
    // The arguments after the child are its z order and its tag, so 7 is the tag looked up below.
    root->addChild(mid, 0, 7);
    mid->addChild(leaf);
    scene->addChild(root);
    EXPECT_EQ(root->getChildByTag(7), mid);
    EXPECT_EQ(root->getChildByName("panel"), mid);
    EXPECT_EQ(root->getChildByName("btnOk"), nullptr);  // direct children only
    EXPECT_EQ(root->findChildByName("btnOk"), leaf);    // whole subtree
    EXPECT_EQ(root->findChildByName("none"), nullptr);
    EXPECT_EQ(leaf->getScene(), scene.get());

    // A node cannot be added under itself, nor twice.
    mid->addChild(root);
    // root is an ancestor of mid, so the call would have closed a cycle. It is refused without
    // effect, and root stays under the scene.
    EXPECT_EQ(root->getParent(), scene.get());
    scene->addChild(leaf);
    // leaf already has a parent; adding it elsewhere does not move it. A caller who wants to move
    // a node has to remove it first.
    EXPECT_EQ(leaf->getParent(), mid.get());
}

// The stamp a search by name relies on: it moves with every child that comes, goes or is renamed, and
// only then; no two nodes share one.
TEST_F(SceneTest, ChildrenStampMovesWithEveryChangeANameSearchCouldSee) {
    auto a = Node::create(), b = Node::create(), child = Node::create();
    // Zero is the stamp of a node that has not had a child yet, which is why the first addChild
    // must give something else.
    EXPECT_EQ(a->getChildrenStamp(), 0u);
    a->addChild(child);
    const auto added = a->getChildrenStamp();
    EXPECT_NE(added, 0u);
    child->setPosition(5, 5);
    child->setLocalZOrder(3);
    // Position and z order cannot change the result of a search by name, so a result remembered
    // under this stamp stays usable.
    EXPECT_EQ(a->getChildrenStamp(), added);
    // The rename happens on the child, yet it is the parent's stamp that has to move.
    child->setName("LoadingLayerack");
    const auto renamed = a->getChildrenStamp();
    EXPECT_NE(renamed, added);
    child->removeFromParent();
    // a is empty again, but its stamp must not fall back to the one it had while the child was
    // there.
    EXPECT_NE(a->getChildrenStamp(), renamed);
    b->addChild(child);
    // Both nodes have changed their children, and the stamps still differ, so one remembered for a
    // cannot be mistaken for b's.
    EXPECT_NE(b->getChildrenStamp(), a->getChildrenStamp());
}

TEST_F(SceneTest, OpacityAndColourCascadeUnlessSwitchedOff) {
    auto parent = box("parent");
    auto child = box("child");
    parent->addChild(child);
    scene->addChild(parent);
    parent->setOpacity(128);
    parent->setColor({255, 0, 128});
    child->setOpacity(128);
    child->setColor({128, 255, 255});
    // Each channel is multiplied and divided by 255: opacity 128 * 128 / 255 gives 64, red 255 *
    // 128 / 255 gives 128, green 0 * 255 / 255 gives 0.
    EXPECT_EQ(child->getDisplayedOpacity(), 64);
    EXPECT_EQ(child->getDisplayedColor(), (Color3B{128, 0, 128}));
    director().step(0);
    ASSERT_EQ(null->submitted().size(), 2u);
    // Index 1 is the child: at z 0 it is drawn after its parent. The size is asserted first
    // because indexing a shorter list would be undefined.
    EXPECT_EQ(null->submitted()[1].quad.color, (Color4B{128, 0, 128, 64}));

    // The switches sit on the parent and stop what it hands down; the child then shows its own
    // opacity 128 and colour again, with no setter called on the child.
    parent->setCascadeOpacityEnabled(false);
    parent->setCascadeColorEnabled(false);
    EXPECT_EQ(child->getDisplayedOpacity(), 128);
    director().step(0);
    EXPECT_EQ(null->submitted()[1].quad.color, (Color4B{128, 255, 255, 128}));
}

TEST_F(SceneTest, SpaceConversionsFollowPositionAnchorScaleAndRotation) {
    auto parent = Node::create();
    // The parent puts a point p at (100, 200) + 2p, so the child's position (10, 10) lands at
    // (120, 220) in the world.
    parent->setPosition(100, 200);
    parent->setScale(2);
    scene->addChild(parent);
    auto child = Node::create();
    child->setContentSize({40, 20});
    child->setAnchorPoint({0.5f, 0.5f});
    child->setPosition(10, 10);
    child->setRotation(90);  // clockwise
    parent->addChild(child);

    // The child's centre sits at its position.
    EXPECT_TRUE(near(child->convertToWorldSpace({20, 10}), {120, 220}));
    // Clockwise: the child's right edge points down on screen.
    EXPECT_TRUE(near(child->convertToWorldSpace({40, 10}), {120, 180}));
    // The inverse of the check above it: (120, 180) is 40 below the centre, which is 20 in the
    // child's units after the parent's scale of 2, along its x axis.
    EXPECT_TRUE(near(child->convertToNodeSpace({120, 180}), {40, 10}));
    // The AR variant measures from the anchor point instead of the lower left corner, so the
    // centre comes out as zero, not (20, 10).
    EXPECT_TRUE(near(child->convertToNodeSpaceAR({120, 220}), {0, 0}));
    // Bounding box in the parent's space: 20 wide, 40 high once turned.
    Rect bb = child->getBoundingBox();
    // The parent's scale of 2 is not in these numbers, since the box is given in the parent's
    // space: 20 by 40, not 40 by 80.
    EXPECT_NEAR(bb.size.width, 20, 0.01);
    EXPECT_NEAR(bb.size.height, 40, 0.01);
    EXPECT_NEAR(bb.midX(), 10, 0.01);

    EXPECT_TRUE(child->hitTest({120, 220}));
    // In the world the turned box reaches 20 to each side and 40 up and down. A point 39 up is
    // inside only because of the turn; unturned, the box would reach just 20 up.
    EXPECT_TRUE(child->hitTest({120 + 19, 220 + 39}));  // inside the turned, scaled box
    EXPECT_FALSE(child->hitTest({120 + 41, 220}));
    parent->setScale(1);

    // Skew leans x by tan(skew) * y.
    auto skewed = Node::create();
    // tan(45 degrees) is 1, so a point at height 10 moves 10 to the right and the one at height 0
    // stays.
    skewed->setSkewX(45);
    scene->addChild(skewed);
    EXPECT_TRUE(near(skewed->convertToWorldSpace({0, 10}), {10, 10}));

    // Ignoring the anchor places the origin at the position.
    auto layer = Node::create();
    layer->setContentSize({100, 100});
    layer->setAnchorPoint({0.5f, 0.5f});
    // With the anchor honoured, the origin would lie half the size away from the position, at
    // (-45, -45).
    layer->setIgnoreAnchorPointForPosition(true);
    layer->setPosition(5, 5);
    scene->addChild(layer);
    EXPECT_TRUE(near(layer->convertToWorldSpace({0, 0}), {5, 5}));
}

TEST_F(SceneTest, TiltedLayerShrinksItsFarSideAndScreenPointsMapBack) {
    Size v = director().getVisibleSize();
    auto ground = Node::create();
    ground->setContentSize({v.width, v.height});
    // The anchor is also the pivot of the tilt: at the middle of the bottom edge it makes that
    // edge the hinge, which is why its corner keeps its screen position.
    ground->setAnchorPoint({0.5f, 0});
    ground->setPosition(v.width / 2, 0);
    ground->setRotation3D({-30, 0, 0});  // the top leans away
    scene->addChild(ground);

    Vec2 nearLeft = ground->convertToScreenSpace({0, 0});
    Vec2 farLeft = ground->convertToScreenSpace({0, v.height});
    EXPECT_NEAR(nearLeft.x, 0, 0.01);  // the bottom edge stays in the screen plane
    EXPECT_GT(farLeft.x, 1);           // the far edge is narrower
    EXPECT_LT(farLeft.y, v.height);

    // Going to the screen and back must give the starting point. The mapping divides by depth, so
    // the inverse has to work with the tilted plane, and the tolerance is wider than elsewhere.
    for (Vec2 p : {Vec2(100, 100), Vec2(500, 800), Vec2(320, 480)}) {
        Vec2 screen = ground->convertToScreenSpace(p);
        EXPECT_TRUE(near(ground->convertScreenToNodeSpace(screen), p, 0.05f)) << p.x << "," << p.y;
    }
    // On the centre row a point on the ground is scaled by D / Z about the centre.
    EXPECT_GT(director().getZEye(), 0);
}

TEST_F(SceneTest, EnterAndExitNotificationsReachTheSubtree) {
    std::vector<std::string> log;
    auto parent = std::make_shared<Recorder>();
    auto child = std::make_shared<Recorder>();
    // One log for both nodes, as the order between parent and child is what is tested.
    parent->log = child->log = &log;
    parent->setName("p");
    child->setName("c");
    parent->addChild(child);
    EXPECT_TRUE(log.empty());  // not on a running scene yet
    scene->addChild(parent);
    // The scene is already running, so both phases happen within addChild: the whole subtree
    // enters before the first "entered" is sent.
    EXPECT_EQ(log, (std::vector<std::string>{"c:enter", "p:enter", "c:entered", "p:entered"}));
    EXPECT_TRUE(child->isRunning());
    log.clear();
    parent->removeFromParent();
    // Exit runs in two passes as well, parent before child in each.
    EXPECT_EQ(log, (std::vector<std::string>{"p:exiting", "c:exiting", "p:exit", "c:exit"}));
    EXPECT_FALSE(child->isRunning());
}

TEST_F(SceneTest, DetachedKeptAliveNodePausesAndResumesWhileRemovalCleansUp) {
    auto kept = Node::create();  // the caller keeps it: a cached screen
    scene->addChild(kept);
    int ticks = 0;
    kept->schedule([&](float) { ++ticks; }, "tick", 0.1f);
    kept->runAction(MoveBy::create(1, {100, 0}));
    frame(0.1f);
    // After 0.1 s the timer has fired once and the move has done a tenth of its 100 units, so x is
    // 10.
    EXPECT_EQ(ticks, 1);

    // False means no cleanup: the timer and the action stay with the node but stand still while it
    // is out of the scene.
    kept->removeFromParent(false);
    frame(0.5f);
    EXPECT_EQ(ticks, 1);
    EXPECT_NEAR(kept->getPosition().x, 10, 0.01);
    EXPECT_TRUE(kept->isScheduled("tick"));

    // Coming back resumes both where they stopped. The 0.5 s spent outside is not made up for: one
    // more tick and x 20, not several ticks and x 70.
    scene->addChild(kept);
    frame(0.1f);
    EXPECT_EQ(ticks, 2);
    EXPECT_NEAR(kept->getPosition().x, 20, 0.01);

    // True drops the timer and the action for good, so adding the node again below does not bring
    // them back.
    kept->removeFromParent(true);
    EXPECT_FALSE(kept->isScheduled("tick"));
    EXPECT_EQ(kept->getNumberOfRunningActions(), 0u);
    scene->addChild(kept);
    frame(0.5f);
    EXPECT_EQ(ticks, 2);
}

TEST_F(SceneTest, DestroyedNodeLeavesNoTimersOrActionsBehind) {
    int ticks = 0;
    {
        // n is the last owner once the scene lets go, so the node is destroyed at the closing
        // brace, before the frame that could still call its timer or step its endless action.
        auto n = Node::create();
        scene->addChild(n);
        n->schedule([&](float) { ++ticks; }, "t", 0);
        n->runAction(RepeatForever::create(RotateBy::create(1, 90)));
        n->removeFromParent(false);  // not cleaned up, but nobody holds it any more
    }
    frame(0.1f);
    EXPECT_EQ(ticks, 0);
}

TEST_F(SceneTest, CloneCopiesPropertiesAndChildren) {
    auto n = box("panel", {30, 40});
    n->setPosition(5, 6);
    n->setOpacity(100);
    n->setTag(3);
    n->addChild(box("inner"), 2);
    auto copy = n->clone();
    EXPECT_NE(copy.get(), n.get());
    // clone returns a base pointer; the cast shows that the copy has kept its concrete type and is
    // not a bare Node with the same properties.
    EXPECT_NE(dynamic_cast<LayerColor*>(copy.get()), nullptr);
    EXPECT_EQ(copy->getName(), "panel");
    EXPECT_EQ(copy->getTag(), 3);
    EXPECT_EQ(copy->getPosition(), Vec2(5, 6));
    EXPECT_EQ(copy->getOpacity(), 100);
    // Asserted, not merely expected, because the next checks index the first child.
    ASSERT_EQ(copy->getChildrenCount(), 1u);
    EXPECT_EQ(copy->getChildren()[0]->getName(), "inner");
    EXPECT_EQ(copy->getChildren()[0]->getLocalZOrder(), 2);
}

TEST_F(SceneTest, OffscreenAndHiddenNodesAreNotSubmitted) {
    auto on = box("on");
    auto off = box("off");
    // 700 is past the right edge of the 640 wide screen, and the box is 10 wide.
    off->setPosition(700, 100);
    auto hidden = box("hidden");
    hidden->setVisible(false);
    // The child is visible itself and would be on screen; it is dropped because a hidden node ends
    // the visit for its whole subtree.
    hidden->addChild(box("underHidden"));
    scene->addChild(on);
    scene->addChild(off);
    scene->addChild(hidden);
    director().step(0);
    EXPECT_EQ(drawnNames(*null), (std::vector<std::string>{"on"}));
    // Children of an off-screen node can still be on screen.
    auto back = box("back");
    back->setPosition(-700, 0);
    off->addChild(back);
    director().step(0);
    // back stands at 700 - 700 = 0 in x, so it is drawn while its parent is still culled. Culling
    // skips a node's own quad, whereas hiding skips the subtree.
    EXPECT_EQ(drawnNames(*null), (std::vector<std::string>{"on", "back"}));
}

TEST_F(SceneTest, ClippingRectangleCutsItsChildren) {
    auto clip = ClippingRectangleNode::create(Rect(0, 0, 50, 50));
    clip->setPosition(100, 100);
    clip->addChild(box("inside"));
    auto outside = box("outside");
    // The world position (300, 100) is on screen, so it is the clip, not the screen edge, that
    // leaves this box out.
    outside->setPosition(200, 0);
    clip->addChild(outside);
    scene->addChild(clip);
    director().step(0);
    ASSERT_EQ(drawnNames(*null), (std::vector<std::string>{"inside"}));
    // The region is given in the node's space and moves with it: (0, 0) plus the position (100,
    // 100), size unchanged.
    EXPECT_EQ(null->submitted()[0].clip, Rect(100, 100, 50, 50));
    // A clip pushed for the children must be popped after them, or it would go on cutting whatever
    // is drawn next.
    EXPECT_TRUE(null->clipStack().empty());
}

// A polygon cuts what crosses its edges into triangles of the part inside; a quad wholly inside goes on
// untouched (as a quad, corners and texture coordinates as they were), one wholly outside not at all.
TEST(ClippingPolygon, QuadsInsideStayWholeCrossingOnesAreCutOutsideOnesGo) {
    // The lower left half of a 100 x 100 square, below its diagonal, either way round.
    const std::vector<Vec2> half{{0, 0}, {100, 0}, {0, 100}}, halfClockwise{{0, 0}, {0, 100}, {100, 0}};
    // Corners run anticlockwise from the lower left, the order in which whole quads are compared
    // below.
    auto quadAt = [](float x, float y, float size) {
        Quad q;
        q.pos[0] = {x, y}, q.pos[1] = {x + size, y}, q.pos[2] = {x + size, y + size}, q.pos[3] = {x, y + size};
        return q;
    };
    struct Case {
        Quad quad;
        std::size_t parts;  // 1 and the quad itself when whole; triangles otherwise
        bool whole;
    };
    // Both windings must give the same result, so the cutting may not take a fixed side of each
    // edge as the inside.
    for (const auto& polygon : {half, halfClockwise}) {
        // The polygon holds points with x + y up to 100. The second quad's far corner sums to
        // exactly 100 and still counts as inside. The third has only (40, 40) inside and leaves
        // the single triangle (40, 40), (60, 40), (40, 60): one part, but not whole. The fourth
        // begins at a sum of 140 and leaves nothing.
        for (const auto& c : std::vector<Case>{{quadAt(10, 10, 20), 1, true},
                                               {quadAt(0, 0, 50), 1, true},  // touching the diagonal
                                               {quadAt(40, 40, 40), 1, false},
                                               {quadAt(70, 70, 20), 0, false}}) {
            const auto parts = ClippingPolygonNode::clipQuad(c.quad, polygon);
            ASSERT_EQ(parts.size(), c.parts) << c.quad.pos[0].x;
            if (c.whole) {
                for (int i = 0; i < 4; ++i) {
                    EXPECT_EQ(parts[0].pos[i], c.quad.pos[i]);
                    EXPECT_EQ(parts[0].uv[i], c.quad.uv[i]);
                }
            }
            // Goes over the whole corner array of each part, so a triangle's spare corner must lie
            // within the polygon too. The 0.01 is for rounding where edges cross.
            for (const auto& t : parts)
                for (const auto& p : t.pos) EXPECT_LE(p.x + p.y, 100.01f) << c.quad.pos[0].x;
        }
    }
}

namespace {

// Gives a new 16 x 16 texture on each call, so two sprites made with it do not share one.
TexturePtr tile() {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 16, 16, 32, SDL_PIXELFORMAT_RGBA32);
    return std::make_shared<Texture>(s, "tile");
}

// The first matching quad, or null if the node drew none, which the culling test uses as its
// answer. toTarget tells quads drawn into a render texture from those of the scene. The pointer
// leads into the renderer's list, so use it before the next frame.
const NullRenderer::Submitted* submittedBy(const NullRenderer& r, const Node* n, bool toTarget = false) {
    for (auto& s : r.submitted())
        if (s.quad.source == n && s.toTarget == toTarget) return &s;
    return nullptr;
}

// The submitted corners against the world transform worked out afresh from the ancestors.
void expectCornersFollowTree(const NullRenderer& r, const Sprite& s) {
    auto* sub = submittedBy(r, &s);
    // A failed assert leaves this helper only; the calling loop carries on with its next check.
    ASSERT_NE(sub, nullptr);
    Size size = s.getContentSize();
    // The same corner order as the quad's, so index i means the same corner on both sides.
    Vec2 local[4] = {{0, 0}, {size.width, 0}, {size.width, size.height}, {0, size.height}};
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(near(sub->quad.pos[i], s.convertToWorldSpace(local[i])))
            << "corner " << i << ": " << sub->quad.pos[i].x << "," << sub->quad.pos[i].y;
}

// A named change to a three-level tree. It must leave the sprite on screen, because a culled
// sprite has no quad and would fail the corner check for the wrong reason.
struct TreeChange {
    const char* what;
    std::function<void(Node& grand, Node& parent, Sprite& sprite, Node& other)> apply;
};

}  // namespace

// The first frame gives transforms a chance to be remembered; the change then has to reach the
// corners wherever in the ancestry it was made.
TEST_F(SceneTest, SubmittedQuadsFollowEveryChangeAfterTheFirstFrame) {
    const std::vector<TreeChange> changes = {
        {"sprite moves", [](Node&, Node&, Sprite& s, Node&) { s.setPosition(120, 40); }},
        {"sprite turns", [](Node&, Node&, Sprite& s, Node&) { s.setRotation(30); }},
        {"sprite scales", [](Node&, Node&, Sprite& s, Node&) { s.setScale(2, 0.5f); }},
        {"sprite skews", [](Node&, Node&, Sprite& s, Node&) { s.setSkewX(20); }},
        {"sprite anchor",
         [](Node&, Node&, Sprite& s, Node&) {
             s.setAnchorPoint({0, 1});
         }},
        {"sprite size",
         [](Node&, Node&, Sprite& s, Node&) {
             s.setContentSize({40, 24});
         }},
        {"parent moves", [](Node&, Node& p, Sprite&, Node&) { p.setPosition(10, 300); }},
        {"parent scales", [](Node&, Node& p, Sprite&, Node&) { p.setScale(3); }},
        {"grandparent turns", [](Node& g, Node&, Sprite&, Node&) { g.setRotation(-45); }},
        {"grandparent ignores anchor",
         [](Node& g, Node&, Sprite&, Node&) {
             // Size and anchor alone would shift the tree by (-50, -50); ignoring the anchor takes
             // that back. The sprite has to end where it began, with no part of the shift left
             // over.
             g.setContentSize({100, 100});
             g.setAnchorPoint({0.5f, 0.5f});
             g.setIgnoreAnchorPointForPosition(true);
         }},
        {"reparented",
         [](Node&, Node& p, Sprite& s, Node& o) {
             // addChild takes an owning pointer while the case gets a reference, so ownership is
             // taken here, before the old parent gives up its own.
             NodePtr keep = s.shared_from_this();
             p.removeChild(&s, false);
             o.addChild(keep);
         }},
        {"moved, then its box read before the frame",
         [](Node&, Node&, Sprite& s, Node&) {
             // Reading the box may bring the sprite's local transform up to date early. The next
             // frame must still notice that the world position is old.
             s.setPosition(200, 200);
             (void)s.getBoundingBox();
         }},
    };
    for (auto& c : changes) {
        SCOPED_TRACE(c.what);
        scene->removeAllChildren();
        auto grand = Node::create(), parent = Node::create(), other = Node::create();
        grand->setPosition(200, 200);
        parent->setPosition(50, 20);
        other->setPosition(300, 500);
        auto sprite = Sprite::createWithTexture(tile());
        sprite->setPosition(30, 30);
        parent->addChild(sprite);
        grand->addChild(parent);
        scene->addChild(grand);
        scene->addChild(other);
        // The sprite's anchor is now at 200 + 50 + 30 = 280 in x and 200 + 20 + 30 = 250 in y.
        director().step(0);
        expectCornersFollowTree(*null, *sprite);
        c.apply(*grand, *parent, *sprite, *other);
        director().step(0);
        expectCornersFollowTree(*null, *sprite);
        director().step(0);  // and stays right once nothing changes
        expectCornersFollowTree(*null, *sprite);
    }
}

TEST_F(SceneTest, NodeDrawnIntoATargetAndTheSceneIsPlacedRightInBoth) {
    auto parent = Node::create();
    parent->setPosition(100, 100);
    auto sprite = Sprite::createWithTexture(tile());
    // With the anchor at the lower left, corner 0 is the position itself and can be compared
    // directly.
    sprite->setAnchorPoint({0, 0});
    sprite->setPosition(5, 5);
    parent->addChild(sprite);
    scene->addChild(parent);
    auto target = RenderTexture::create(64, 64);
    // The second round shows that drawing into the target has not left its placement behind for
    // the next scene frame.
    for (int round = 0; round < 2; ++round) {
        director().step(0);
        ASSERT_NE(submittedBy(*null, sprite.get()), nullptr);
        EXPECT_TRUE(near(submittedBy(*null, sprite.get())->quad.pos[0], {105, 105}));
        // Drawn as a root of the target, the sprite loses its parent's offset: (5, 5) here against
        // (105, 105) in the scene.
        target->render({sprite.get()});
        ASSERT_NE(submittedBy(*null, sprite.get(), true), nullptr);
        EXPECT_TRUE(near(submittedBy(*null, sprite.get(), true)->quad.pos[0], {5, 5}));
    }
}

TEST_F(SceneTest, CullingFollowsMovesOfTheNodeAndItsParent) {
    auto parent = Node::create();
    auto sprite = Sprite::createWithTexture(tile());
    sprite->setPosition(100, 100);
    parent->addChild(sprite);
    scene->addChild(parent);
    // Each call runs a frame, so two calls in a row also test a frame in which nothing changed.
    auto drawn = [&] {
        director().step(0);
        return submittedBy(*null, sprite.get()) != nullptr;
    };
    EXPECT_TRUE(drawn());
    sprite->setPosition(-100, 100);
    EXPECT_FALSE(drawn());
    sprite->setPosition(100, 100);
    EXPECT_TRUE(drawn());
    // Only the parent moves, so the sprite's own setters give no hint that it has left the screen.
    parent->setPosition(0, 2000);
    EXPECT_FALSE(drawn());
    // A second frame without changes must not bring the culled sprite back.
    EXPECT_FALSE(drawn());
    parent->setPosition(0, 0);
    EXPECT_TRUE(drawn());
    director().setCulling(false);
    sprite->setPosition(-100, 100);
    EXPECT_TRUE(drawn());
}

namespace {

// A holder of still sprites (a nested group, a nine-slice, a colour box, a label and a hidden sprite among
// them) under a clipping root, as a changed case finds it.
struct StillTree {
    // Roomy enough that the clip does not cut the sprites on screen; the cases that narrow it or
    // switch it off need a clip in force from the start.
    std::shared_ptr<ClippingRectangleNode> root = ClippingRectangleNode::create(Rect(-100, -100, 900, 1200));
    NodePtr holder = Node::create(), group = Node::create();
    std::shared_ptr<Sprite> a, b, c, d, hidden, away, high;  // away: left of the screen; high: above 960
    std::shared_ptr<Scale9Sprite> panel;
    std::shared_ptr<LayerColor> shade = LayerColor::create({20, 40, 60, 200}, {30, 20});
    std::shared_ptr<Label> text = Label::createWithSystemFont("Still words here", 20);
    // On no node at first, so the cases that put it on a sprite really change the texture.
    TexturePtr other = tile();

    explicit StillTree(Scene& scene) {
        auto sprite = [](Vec2 at, float turn) {
            auto s = Sprite::createWithTexture(tile());
            s->setPosition(at);
            s->setRotation(turn);
            return s;
        };
        a = sprite({40, 40}, 0), b = sprite({90, 60}, 30), c = sprite({10, 10}, 0), d = sprite({30, 12}, 75);
        hidden = sprite({140, 140}, 0);
        hidden->setVisible(false);
        // high sits at 30 + 5 + 1050 = 1085 in the world: culled at a height of 960, drawn once
        // the window grows to 1136.
        away = sprite({-300, 40}, 0), high = sprite({50, 1050}, 0);
        // Insets of 4 at the start and 8 in the middle leave a border of 4 on each side of the 16
        // pixel tile.
        panel = Scale9Sprite::createWithSpriteFrame(SpriteFrame::create(tile()), Rect(4, 4, 8, 8));
        panel->setContentSize({60, 40});
        panel->setPosition(200, 100);
        shade->setPosition(150, 20);
        text->setPosition(300, 150);
        root->setPosition(20, 30);
        holder->setPosition(5, 5);
        // Not white, so that switching off the colour cascade makes a visible difference.
        holder->setColor({200, 150, 100});
        group->setPosition(100, 200);
        group->addChild(c);
        group->addChild(d, 1);
        // The element type is spelled out because the list mixes several pointer types and could
        // not be deduced.
        for (NodePtr n : std::initializer_list<NodePtr>{a, b, group, panel, shade, text, hidden, away, high})
            holder->addChild(n);
        root->addChild(holder);
        scene.addChild(root);
    }
};

// One change to a StillTree, with the name shown when its case fails.
struct LookChange {
    const char* what;
    std::function<void(StillTree&)> apply;
    // What only the picture shows (a text's colour or effects): the null renderer's quads stay the same.
    bool pixelsOnly = false;
};

}  // namespace

TEST_F(SceneTest, StillSubtreesReplayTheirQuadsAndAnyChangeDrawsThemAfresh) {
    // Mirrors the director's culling switch, because the fresh visit used as reference must cull
    // the same way. The two are always set together.
    bool culling = true;
    auto fresh = [&] { return visitedFromNothing(*scene, culling); };
    // Quads of the last frame, and of them those replayed.
    long quads = 0, replayed = 0;
    auto step = [&] {
        // The counters run on from frame to frame, so one frame's share is the difference from a
        // copy taken before it.
        const RenderStats before = null->stats();
        frame(0.016f);
        quads = null->stats().quads - before.quads;
        replayed = null->stats().replayed - before.replayed;
    };
    // Frames until one is wholly replayed (within a deadline), each equal to the scene visited afresh.
    auto untilReplayed = [&] {
        for (int i = 0; i < 200; ++i) {
            step();
            EXPECT_TRUE(sameFrames(null->submitted(), fresh())) << "frame " << i;
            // The test for quads above zero keeps an empty frame, where 0 equals 0, from passing
            // as replayed.
            if (quads > 0 && replayed == quads) return true;
        }
        return false;
    };
    const std::vector<LookChange> changes = {
        {"sprite moves", [](StillTree& t) { t.a->setPosition(60, 45); }},
        {"sprite scales", [](StillTree& t) { t.a->setScale(2, 0.5f); }},
        {"sprite turns", [](StillTree& t) { t.b->setRotation(95); }},
        {"sprite skews", [](StillTree& t) { t.b->setSkewY(15); }},
        {"sprite anchor",
         [](StillTree& t) {
             t.a->setAnchorPoint({0, 0});
         }},
        {"sprite size",
         [](StillTree& t) {
             t.a->setContentSize({40, 10});
         }},
        {"sprite colour",
         [](StillTree& t) {
             t.c->setColor({10, 250, 10});
         }},
        {"sprite opacity", [](StillTree& t) { t.d->setOpacity(90); }},
        {"sprite flips", [](StillTree& t) { t.d->setFlippedX(true); }},
        {"sprite blend", [](StillTree& t) { t.a->setBlendMode(BlendMode::Additive); }},
        {"sprite hidden", [](StillTree& t) { t.a->setVisible(false); }},
        {"hidden sprite shown", [](StillTree& t) { t.hidden->setVisible(true); }},
        {"texture", [](StillTree& t) { t.b->setTexture(t.other); }},
        {"frame part", [](StillTree& t) { t.c->setSpriteFrame(SpriteFrame::create(t.other, Rect(0, 0, 8, 8))); }},
        {"nine-slice insets and size",
         [](StillTree& t) {
             t.panel->setCapInsets(Rect(2, 2, 12, 12));
             t.panel->setContentSize({90, 30});
         }},
        {"colour box blend", [](StillTree& t) { t.shade->setBlendMode(BlendMode::Additive); }},
        {"z order", [](StillTree& t) { t.group->reorderChild(t.d.get(), -1); }},
        {"child added", [](StillTree& t) { t.group->addChild(Sprite::createWithTexture(t.other)); }},
        {"child removed", [](StillTree& t) { t.group->removeChild(t.c.get()); }},
        {"nested group moves", [](StillTree& t) { t.group->setPosition(110, 190); }},
        {"holder opacity", [](StillTree& t) { t.holder->setOpacity(128); }},
        {"holder stops cascading colour", [](StillTree& t) { t.holder->setCascadeColorEnabled(false); }},
        {"parent moves", [](StillTree& t) { t.root->setPosition(25, 35); }},
        {"parent tilts",
         [](StillTree& t) {
             t.root->setRotation3D({-30, 0, 0});
         }},
        {"parent tinted",
         [](StillTree& t) {
             t.root->setColor({100, 100, 255});
         }},
        {"clip narrows", [](StillTree& t) { t.root->setClippingRegion(Rect(0, 0, 80, 80)); }},
        {"screen grows", [&](StillTree&) { director().setWindowSize(640, 1136); }},
        {"culling off", [&](StillTree&) { director().setCulling(culling = false); }},
        {"clip off", [](StillTree& t) { t.root->setClippingEnabled(false); }},
        {"text", [](StillTree& t) { t.text->setString("Other words"); }},
        {"text size", [](StillTree& t) { t.text->setFontSize(30); }},
        {"text box", [](StillTree& t) { t.text->setDimensions(200, 60); }},
        {"text wraps", [](StillTree& t) { t.text->setMaxLineWidth(60); }},
        {"text flips", [](StillTree& t) { t.text->setFlippedY(true); }},
        {"text opacity", [](StillTree& t) { t.text->setOpacity(100); }},
        {"text outline",
         [](StillTree& t) {
             t.text->enableOutline({0, 0, 0, 255}, 2);
         }},
        {"text colour",
         [](StillTree& t) {
             t.text->setTextColor({255, 0, 0, 255});
         },
         true},
        {"text shadow", [](StillTree& t) { t.text->enableShadow(); }},
        {"text aligned", [](StillTree& t) { t.text->setHorizontalAlignment(TextHAlign::Right); }, true},
        {"text aligned in its box", [](StillTree& t) { t.text->setVerticalAlignment(TextVAlign::Bottom); }, true},
    };
    for (auto& c : changes) {
        SCOPED_TRACE(c.what);
        scene->removeAllChildren();
        // Earlier cases may have changed the window or the culling, so both are put back before
        // the tree is built.
        director().setWindowSize(640, 960);
        director().setCulling(culling = true);
        StillTree tree(*scene);
        ASSERT_TRUE(untilReplayed());
        // A copy, since the next frame replaces the renderer's list.
        const auto before = null->submitted();
        c.apply(tree);
        step();
        // Less than, not zero: subtrees the change does not touch may still replay their own quads
        // in this frame.
        EXPECT_LT(replayed, quads) << "the change reaches the record above it";
        if (!c.pixelsOnly) {
            EXPECT_FALSE(sameFrames(null->submitted(), before)) << "the change shows";
        }
        // Holds for the pixel-only changes as well: their quads look the same as before, but must
        // still match a fresh visit.
        EXPECT_TRUE(sameFrames(null->submitted(), fresh()));
        EXPECT_TRUE(untilReplayed()) << "still again, it is recorded again";
    }
}

TEST_F(SceneTest, ActionsAndSubtreesThatDrawFromElsewhereAreNeverReplayedStale) {
    StillTree tree(*scene);
    auto matchesFresh = [&] { return sameFrames(null->submitted(), visitedFromNothing(*scene)); };
    for (int i = 0; i < 10; ++i) frame(0.016f);
    ASSERT_GT(null->stats().replayed, 0);
    // An action moves one sprite for a while, then everything stands still again.
    tree.c->runAction(MoveBy::create(0.5f, {40, 20}));
    // The fade on the holder alters the opacity handed to its whole subtree, while the move
    // touches a single sprite in the nested group.
    tree.holder->runAction(FadeTo::create(0.3f, 60));
    // 60 frames of 0.016 s make 0.96 s, which covers both actions (0.5 s and 0.3 s) and some still
    // frames after them.
    for (int i = 0; i < 60; ++i) {
        frame(0.016f);
        ASSERT_TRUE(matchesFresh()) << "frame " << i;
    }
    const long replayed = null->stats().replayed;
    for (int i = 0; i < 10; ++i) frame(0.016f);
    EXPECT_GT(null->stats().replayed, replayed);
    EXPECT_TRUE(matchesFresh());
    // A sprite moving every frame keeps its holder visited, while the still group beside it replays its two.
    for (int i = 0; i < 20; ++i) {
        tree.a->setPosition(40 + static_cast<float>(i), 40);
        const long before = null->stats().replayed;
        frame(0.016f);
        ASSERT_TRUE(matchesFresh()) << "frame " << i;
        // The first ten frames give the group time to be recorded again; after that exactly two
        // quads, those of c and d, are replayed per frame. More would mean that part of the moving
        // holder came from a record.
        if (i >= 10) {
            EXPECT_EQ(null->stats().replayed - before, 2) << "frame " << i;
        }
    }
    // A kind of the game's own may draw from what no setter tells (here a value beside the scene): the
    // subtrees holding one are never recorded, and every frame shows the value of its time.
    struct FromElsewhere : Node {
        // Read anew at each draw and changed by the test without any call to the node, so nothing
        // can announce the change.
        const float* x = nullptr;
        void draw(VisitState& st, const Mat4& m, Color4B color) override {
            Quad q;
            // The call fills the corners; when it reports false there is nothing to submit.
            if (!projectQuad(st, m, Rect(*x, 0, 8, 8), q.pos)) return;
            q.color = color;
            q.source = this;
            st.renderer->drawQuad(nullptr, q);
        }
    };
    float x = 0;
    auto elsewhere = std::make_shared<FromElsewhere>();
    // Has to point at the value before the first frame, as draw reads through it unchecked.
    elsewhere->x = &x;
    // Inside the group, so the group, the holder and the root all contain it and none of the three
    // may be replayed as a whole.
    tree.group->addChild(elsewhere);
    // Lets the frames settle before the counter is read, so that a leftover replay is not counted
    // in the comparison.
    for (int i = 0; i < 20; ++i) frame(0.016f);
    const long withIt = null->stats().replayed;
    for (int i = 0; i < 20; ++i) {
        x = static_cast<float>(i);
        frame(0.016f);
        ASSERT_TRUE(matchesFresh()) << "frame " << i;
    }
    // The counter has not moved in 20 frames, though everything but this one node stood still.
    EXPECT_EQ(null->stats().replayed, withIt);
}
