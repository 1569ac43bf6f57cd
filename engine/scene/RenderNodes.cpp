#include "engine/scene/RenderNodes.h"

#include <algorithm>

#include "engine/scene/Director.h"

namespace engine {

std::shared_ptr<ClippingRectangleNode> ClippingRectangleNode::create(Rect region) {
    auto n = create();
    n->setClippingRegion(region);
    return n;
}

void ClippingRectangleNode::copyProperties(const Node& from) {
    Node::copyProperties(from);
    if (auto* c = dynamic_cast<const ClippingRectangleNode*>(&from)) {
        region_ = c->region_;
        hasRegion_ = c->hasRegion_;
        enabled_ = c->enabled_;
    }
}

void ClippingRectangleNode::visit(VisitState& st, const Mat4& parent, std::uint8_t op, Color3B col) {
    if (!visible_) return;
    if (!enabled_) return Node::visit(st, parent, op, col);
    Mat4 world = parent * getNodeToParentTransform();
    Vec2 c[4];
    bool culling = st.culling;
    st.culling = false;
    projectQuad(st, world, getClippingRegion(), c);
    st.culling = culling;
    float x0 = std::min({c[0].x, c[1].x, c[2].x, c[3].x}), x1 = std::max({c[0].x, c[1].x, c[2].x, c[3].x});
    float y0 = std::min({c[0].y, c[1].y, c[2].y, c[3].y}), y1 = std::max({c[0].y, c[1].y, c[2].y, c[3].y});
    Rect clip(x0, y0, x1 - x0, y1 - y0);
    st.renderer->pushClip(clip);
    // What lies outside the clip is not seen either: cull against it.
    Rect savedCull = st.cullRect;
    st.cullRect = st.cullRect.intersection(clip);
    Node::visit(st, parent, op, col);
    st.cullRect = savedCull;
    st.renderer->popClip();
}

std::shared_ptr<RenderTexture> RenderTexture::create(int width, int height) {
    auto r = std::make_shared<RenderTexture>();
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
