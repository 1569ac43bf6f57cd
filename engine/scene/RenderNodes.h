#pragma once
// Nodes that change how their content reaches the screen: a clipping rectangle and render to texture.
#include <memory>
#include <vector>

#include "engine/scene/Sprite.h"

namespace engine {

// Children are cut to a rectangle of this node's space (its content box unless set).
class ClippingRectangleNode : public Node {
public:
    static std::shared_ptr<ClippingRectangleNode> create() { return std::make_shared<ClippingRectangleNode>(); }
    static std::shared_ptr<ClippingRectangleNode> create(Rect region);
    void setClippingRegion(Rect r) {
        region_ = r;
        hasRegion_ = true;
        lookChanged();
    }
    Rect getClippingRegion() const { return hasRegion_ ? region_ : Rect(0, 0, size_.width, size_.height); }
    void setClippingEnabled(bool on) {
        enabled_ = on;
        lookChanged();
    }
    bool isClippingEnabled() const { return enabled_; }
    void visit(VisitState& state, const Mat4& parentTransform, std::uint8_t parentOpacity,
               Color3B parentColor) override;
    NodePtr createCloneInstance() const override { return create(); }
    void copyProperties(const Node& from) override;

protected:
    bool isReplayable() const override;

private:
    Rect region_;
    bool hasRegion_ = false;
    bool enabled_ = true;
};

// Children are cut to a convex polygon of this node's space. The cut is done on each quad as it is drawn
// (the parts inside go on as triangles), so it costs no render target and works on every back end.
class ClippingPolygonNode : public Node {
public:
    static std::shared_ptr<ClippingPolygonNode> create(std::vector<Vec2> polygon = {});
    void setPolygon(std::vector<Vec2> polygon) { polygon_ = std::move(polygon); }
    const std::vector<Vec2>& getPolygon() const { return polygon_; }
    void visit(VisitState& state, const Mat4& parentTransform, std::uint8_t parentOpacity,
               Color3B parentColor) override;
    NodePtr createCloneInstance() const override { return create(); }
    void copyProperties(const Node& from) override;
    // The part of a quad inside a convex polygon, as a fan of triangles (each a quad with its last corner
    // repeated); nothing when they do not meet.
    static std::vector<Quad> clipQuad(const Quad& quad, const std::vector<Vec2>& polygon);

private:
    std::vector<Vec2> polygon_;
};

// Draws other nodes into a texture, and shows that texture like a sprite.
class RenderTexture : public Sprite {
public:
    static std::shared_ptr<RenderTexture> create(int width, int height);
    // Draws the nodes now (their positions taken in the texture's pixels, origin bottom-left),
    // after clearing to `clear`.
    void render(const std::vector<Node*>& nodes, Color4B clear = {0, 0, 0, 0});
    const TexturePtr& getTargetTexture() const { return target_; }

private:
    TexturePtr target_;
};

}  // namespace engine
