/*
 * Three nodes that alter how content reaches the renderer while the scene is visited. The
 * rectangle clip projects its region, pushes the bounding box onto the renderer's clip stack and
 * narrows the cull rectangle around Node::visit. The polygon clip hands its children a copied
 * visit state whose renderer is a forwarding wrapper, and the wrapper cuts each quad before
 * passing it on. The render texture runs a visit of its own between beginTarget and endTarget,
 * with a state built from the texture's size.
 */
#include "engine/scene/RenderNodes.h"

#include <algorithm>
#include <iterator>
#include <typeinfo>

#include "engine/scene/Director.h"

namespace engine {

std::shared_ptr<ClippingRectangleNode> ClippingRectangleNode::create(Rect region) {
    auto n = create();
    n->setClippingRegion(region);
    return n;
}

void ClippingRectangleNode::copyProperties(const Node& from) {
    Node::copyProperties(from);
    // A source of another type leaves the clip fields alone. hasRegion_ travels with region_, so a
    // copy of a node without a set region goes on following its content box.
    if (auto* c = dynamic_cast<const ClippingRectangleNode*>(&from)) {
        region_ = c->region_;
        hasRegion_ = c->hasRegion_;
        enabled_ = c->enabled_;
    }
}

// Its clip follows from its region and world matrix: a record above carries the clip with the quads.
bool ClippingRectangleNode::isReplayable() const { return typeid(*this) == typeid(ClippingRectangleNode); }

void ClippingRectangleNode::visit(VisitState& st, const Mat4& parent, std::uint8_t op, Color3B col) {
    if (!visible_) return;
    if (!enabled_) return Node::visit(st, parent, op, col);
    Mat4 world = parent * getNodeToParentTransform();
    Vec2 c[4];
    bool culling = st.culling;
    // The result of the projection is ignored and the corners are needed wherever the region lies,
    // so culling is off for this one call and restored before the children are visited.
    st.culling = false;
    projectQuad(st, world, getClippingRegion(), c);
    st.culling = culling;
    // The clip is the upright box around the projected corners, so a rotated region clips to more
    // than its own shape: a 100 by 100 region turned by 45 degrees gives a box about 141 wide.
    float x0 = std::min({c[0].x, c[1].x, c[2].x, c[3].x}), x1 = std::max({c[0].x, c[1].x, c[2].x, c[3].x});
    float y0 = std::min({c[0].y, c[1].y, c[2].y, c[3].y}), y1 = std::max({c[0].y, c[1].y, c[2].y, c[3].y});
    Rect clip(x0, y0, x1 - x0, y1 - y0);
    st.renderer->pushClip(clip);
    // What lies outside the clip is not seen either: cull against it.
    Rect savedCull = st.cullRect;
    st.cullRect = st.cullRect.intersection(clip);
    // Takes the parent's matrix, not world, which already includes this node's own transform and
    // would apply it twice.
    Node::visit(st, parent, op, col);
    // Siblings share this state, so the cull rectangle and the clip must both be undone; a return
    // between push and pop would leave the clip stack unbalanced.
    st.cullRect = savedCull;
    st.renderer->popClip();
}

namespace {

// Position and texture coordinate travel together so that a cut edge interpolates both by the same
// fraction.
struct ClipVertex {
    Vec2 pos, uv;
};

// Forwards everything to the real renderer and cuts each quad to the polygon on the way.
class PolygonClipRenderer : public Renderer {
public:
    // Both arguments are held by reference and must outlive the wrapper.
    PolygonClipRenderer(Renderer& real, const std::vector<Vec2>& polygon) : real_(real), polygon_(polygon) {
        designSize_ = real.designSize();
    }
    Size outputSize() const override { return real_.outputSize(); }
    bool drawsPixels() const override { return real_.drawsPixels(); }
    void beginFrame(Color4B clear) override { real_.beginFrame(clear); }
    void endFrame() override { real_.endFrame(); }
    void drawQuad(const Texture* texture, const Quad& quad) override {
        // One quad may become several draws or none. When polygon nodes nest, real_ is the outer
        // wrapper, so a quad is cut by the inner polygon first and then by the outer one.
        for (const Quad& part : ClippingPolygonNode::clipQuad(quad, polygon_)) real_.drawQuad(texture, part);
    }
    void pushClip(const Rect& rect) override { real_.pushClip(rect); }
    void popClip() override { real_.popClip(); }
    TexturePtr createRenderTarget(int width, int height) override { return real_.createRenderTarget(width, height); }
    void beginTarget(Texture& target, Color4B clear) override { real_.beginTarget(target, clear); }
    void endTarget() override { real_.endTarget(); }

private:
    Renderer& real_;
    const std::vector<Vec2>& polygon_;
};

// Positive when p lies left of the line from a to b, negative on the right, zero on it: a (0,0), b
// (10,0), p (5,2) gives 20.
float cross(Vec2 a, Vec2 b, Vec2 p) { return (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x); }

}  // namespace

std::shared_ptr<ClippingPolygonNode> ClippingPolygonNode::create(std::vector<Vec2> polygon) {
    auto n = std::make_shared<ClippingPolygonNode>();
    n->setAnchorPoint({0, 0});
    n->polygon_ = std::move(polygon);
    return n;
}

void ClippingPolygonNode::copyProperties(const Node& from) {
    Node::copyProperties(from);
    if (auto* c = dynamic_cast<const ClippingPolygonNode*>(&from)) polygon_ = c->polygon_;
}

// Cuts the quad by one polygon edge at a time, each pass working on what the last one left. This
// holds only for a convex polygon, where inside means on the inner side of every edge.
std::vector<Quad> ClippingPolygonNode::clipQuad(const Quad& quad, const std::vector<Vec2>& polygon) {
    std::vector<Quad> out;
    if (polygon.size() < 3) return out;
    float area = 0;
    for (std::size_t i = 0; i < polygon.size(); ++i) {
        const Vec2 a = polygon[i], b = polygon[(i + 1) % polygon.size()];
        area += a.x * b.y - b.x * a.y;
    }
    // The sum is twice the signed area: the square (0,0), (1,0), (1,1), (0,1) gives 2, and the
    // reverse order gives -2. The sign makes the inner side non-negative for either winding.
    const float sign = area < 0 ? -1.f : 1.f;
    // A quad wholly inside goes on as it is: drawn as a quad it keeps the back end's fast paths (an upright
    // picture is a copy), where as triangles every pixel is sampled and blended on its own.
    const bool inside = std::all_of(polygon.begin(), polygon.end(), [&](const Vec2& a) {
        // The index comes from the element's address, so the lambda must take its point by
        // reference.
        const Vec2 b = polygon[(static_cast<std::size_t>(&a - polygon.data()) + 1) % polygon.size()];
        return std::all_of(std::begin(quad.pos), std::end(quad.pos),
                           [&](Vec2 p) { return sign * cross(a, b, p) >= 0; });
    });
    if (inside) {
        out.push_back(quad);
        return out;
    }
    std::vector<ClipVertex> poly, next;
    for (int i = 0; i < 4; ++i) poly.push_back({quad.pos[i], quad.uv[i]});
    for (std::size_t e = 0; e < polygon.size() && !poly.empty(); ++e) {
        const Vec2 a = polygon[e], b = polygon[(e + 1) % polygon.size()];
        next.clear();
        for (std::size_t i = 0; i < poly.size(); ++i) {
            const ClipVertex& p = poly[i];
            const ClipVertex& q = poly[(i + 1) % poly.size()];
            const float dp = sign * cross(a, b, p.pos), dq = sign * cross(a, b, q.pos);
            if (dp >= 0) next.push_back(p);
            if ((dp >= 0) != (dq >= 0)) {
                // Only reached when one end is inside and the other is not, so the divisor is
                // never zero. With dp 6 and dq -2 the cut lies at t = 0.75.
                const float t = dp / (dp - dq);
                next.push_back({p.pos + (q.pos - p.pos) * t, p.uv + (q.uv - p.uv) * t});
            }
        }
        poly.swap(next);
    }
    if (poly.size() < 3) return out;
    // A shape of n corners gives n - 2 triangles around corner 0: five corners give 0-1-2, 0-2-3
    // and 0-3-4. Copying the quad keeps its colour, blend and source.
    for (std::size_t i = 1; i + 1 < poly.size(); ++i) {
        Quad t = quad;
        const ClipVertex* v[3] = {&poly[0], &poly[i], &poly[i + 1]};
        for (int k = 0; k < 3; ++k) t.pos[k] = v[k]->pos, t.uv[k] = v[k]->uv;
        t.pos[3] = t.pos[2];
        t.uv[3] = t.uv[2];
        out.push_back(t);
    }
    return out;
}

void ClippingPolygonNode::visit(VisitState& st, const Mat4& parent, std::uint8_t op, Color3B col) {
    if (!visible_ || !st.renderer) return;
    const Mat4 world = parent * getNodeToParentTransform();
    std::vector<Vec2> onScreen;
    onScreen.reserve(polygon_.size());
    // The quads arrive at the wrapper already projected, so the polygon has to be in the same
    // space before the two are compared.
    for (Vec2 p : polygon_) onScreen.push_back(world.transform2(p));
    if (onScreen.size() < 3) return;
    float x0 = onScreen[0].x, x1 = x0, y0 = onScreen[0].y, y1 = y0;
    for (Vec2 p : onScreen) {
        x0 = std::min(x0, p.x), x1 = std::max(x1, p.x), y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
    }
    PolygonClipRenderer clip(*st.renderer, onScreen);
    // Works on a copy, so the swapped renderer and narrowed cull rectangle end with this call and
    // need no restoring.
    VisitState inner = st;
    inner.renderer = &clip;
    inner.cullRect = st.cullRect.intersection(Rect(x0, y0, x1 - x0, y1 - y0));
    Node::visit(inner, parent, op, col);
}

std::shared_ptr<RenderTexture> RenderTexture::create(int width, int height) {
    auto r = std::make_shared<RenderTexture>();
    // Sizes below 1 are raised, so create(0, -5) asks for a 1 by 1 target.
    r->target_ = Director::instance().getRenderer().createRenderTarget(std::max(1, width), std::max(1, height));
    r->setTexture(r->target_);
    return r;
}

void RenderTexture::render(const std::vector<Node*>& nodes, Color4B clear) {
    if (!target_) return;
    Renderer& r = Director::instance().getRenderer();
    r.beginTarget(*target_, clear);
    VisitState st;
    st.renderer = &r;
    st.cullRect = Rect(0, 0, static_cast<float>(target_->width()), static_cast<float>(target_->height()));
    st.eyeDistance = Director::instance().getZEye();
    st.eyeCenter = {st.cullRect.size.width / 2, st.cullRect.size.height / 2};
    for (Node* n : nodes)
        if (n) n->visit(st, Mat4::identity(), 255, Color3B::white());
    r.endTarget();
    Director::instance().redrawNextFrame();  // the texture's pixels changed outside a frame
}

}  // namespace engine
