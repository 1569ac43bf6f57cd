#pragma once
// Special nodes: a stencil clipping node, a draw node, a progress timer, a tilted layer and a
// count-down action for labels.
#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/scene/Action.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/Widget.h"

namespace engine::ui {

// Draws lines, polygons, filled polygons and dots in its own space.
class DrawNode : public Widget {
public:
    DrawNode();
    static std::shared_ptr<DrawNode> create() { return std::make_shared<DrawNode>(); }
    void drawSegment(Vec2 from, Vec2 to, float radius, Color4B color);
    void drawLine(Vec2 from, Vec2 to, Color4B color) { drawSegment(from, to, 0.5f, color); }
    // Outline of the points (closed); a zero fill alpha leaves the inside empty.
    void drawPolygon(const std::vector<Vec2>& points, Color4B fill, float borderWidth, Color4B border);
    void drawSolidPolygon(const std::vector<Vec2>& points, Color4B fill) { drawPolygon(points, fill, 0, {}); }
    void drawSolidRect(Vec2 origin, Vec2 corner, Color4B fill);
    void drawDot(Vec2 at, float radius, Color4B color);
    void drawSolidCircle(Vec2 centre, float radius, Color4B color, int segments = 32);
    void clear() {
        tris_.clear();
        lookChanged();
    }
    std::size_t triangleCount() const { return tris_.size(); }

    void draw(VisitState& state, const Mat4& transform, Color4B color) override;
    NodePtr createCloneInstance() const override { return create(); }
    void copyProperties(const Node& from) override;

    struct Triangle {
        Vec2 a, b, c;
        Color4B color;
    };
    const std::vector<Triangle>& triangles() const { return tris_; }

private:
    std::vector<Triangle> tris_;
};

// Shows its children only inside (or, inverted, only outside) the stencil, cut by geometry that every back
// end draws alike. A draw node stencil (the tutorial's rectangle or circle) cuts by its triangles; an image
// stencil (a sprite) by its pixels whose alpha is above the alpha threshold; any other node by its box.
class ClippingNode : public Widget {
public:
    ClippingNode();
    static std::shared_ptr<ClippingNode> create(NodePtr stencil = nullptr);
    void setStencil(NodePtr stencil) { stencil_ = std::move(stencil); }
    Node* getStencil() const { return stencil_.get(); }
    void setInverted(bool on) { inverted_ = on; }
    bool isInverted() const { return inverted_; }
    // A fraction of full alpha, 0 to 1: image stencil pixels at or below it do not cut. 0 (the default)
    // lets every pixel that is not fully transparent cut; 1 cuts nothing.
    void setAlphaThreshold(float t);
    float getAlphaThreshold() const { return threshold_; }
    // What cuts, in the stencil's own space.
    const std::vector<DrawNode::Triangle>& stencilTriangles();

    void visit(VisitState& state, const Mat4& parentTransform, std::uint8_t parentOpacity,
               Color3B parentColor) override;
    NodePtr createCloneInstance() const override { return std::make_shared<ClippingNode>(); }
    void copyProperties(const Node& from) override;

private:
    NodePtr stencil_;
    bool inverted_ = false;
    float threshold_ = 0;
    TexturePtr content_;
    // The cut of the last image stencil, kept while its image, place and threshold stay.
    struct ImageCut {
        TexturePtr texture;
        Rect local;
        Vec2 uv[4];
        float threshold = -1;
        std::vector<DrawNode::Triangle> triangles;
    };
    ImageCut imageCut_;
    std::vector<DrawNode::Triangle> boxCut_;
};

// A bar or a radial sweep that shows a percentage of an image (or of a plain colour box).
class ProgressTimer : public Widget {
public:
    enum class Type { Radial, Bar };
    ProgressTimer();
    ~ProgressTimer() override;
    static std::shared_ptr<ProgressTimer> create(std::shared_ptr<Sprite> sprite);
    void setType(Type t) {
        type_ = t;
        lookChanged();
    }
    Type getType() const { return type_; }
    void setPercentage(float p);
    float getPercentage() const { return percent_; }
    // Bars: which way the bar grows (1, 0: from the left; 0, 1: from the bottom); midpoint is the start.
    void setBarChangeRate(Vec2 r) {
        rate_ = r;
        lookChanged();
    }
    void setMidpoint(Vec2 m) {
        mid_ = m;
        lookChanged();
    }
    void setReverseDirection(bool r) {
        reverse_ = r;
        lookChanged();
    }
    Sprite* getSprite() const { return sprite_.get(); }
    // The shown shape as triangles in local space (tests).
    std::vector<std::array<Vec2, 3>> shownTriangles() const;

    void draw(VisitState& state, const Mat4& transform, Color4B color) override;
    NodePtr createCloneInstance() const override { return std::make_shared<ProgressTimer>(); }
    void copyProperties(const Node& from) override;

private:
    std::shared_ptr<Sprite> sprite_;
    Type type_ = Type::Radial;
    float percent_ = 0;
    Vec2 rate_{1, 0}, mid_{0, 0};
    bool reverse_ = false;
};

// A layer turned about its bottom edge, seen through the perspective camera (the map's tilt).
// Touches come back through the inverse projection.
class TiltedLayer : public Widget {
public:
    TiltedLayer();
    static std::shared_ptr<TiltedLayer> create(float degrees = 0);
    // Positive degrees lean the top away from the viewer.
    void setTilt(float degrees);
    float getTilt() const { return tilt_; }
    // Layer point to the screen point where it is seen, and back.
    Vec2 layerToScreen(Vec2 layerPoint) const { return convertToScreenSpace(layerPoint); }
    Vec2 screenToLayer(Vec2 screenPoint) const { return convertScreenToNodeSpace(screenPoint); }
    NodePtr createCloneInstance() const override { return std::make_shared<TiltedLayer>(); }
    void copyProperties(const Node& from) override;

private:
    float tilt_ = 0;
};

// Counts a label from one value to another over a time: as a number, or as a clock ("HH:MM:SS",
// or "MM:SS" under an hour when `shortClock` is set). Works on Label, Text and TextBMFont.
class CountTo : public ActionInterval {
public:
    enum class Format { Number, Clock };
    CountTo(float seconds, double from, double to, Format format = Format::Number, bool shortClock = false);
    static std::shared_ptr<CountTo> create(float seconds, double from, double to, Format format = Format::Number,
                                           bool shortClock = false) {
        return std::make_shared<CountTo>(seconds, from, to, format, shortClock);
    }
    ActionPtr clone() const override { return create(duration_, from_, to_, format_, short_); }
    ActionPtr reverse() const override { return create(duration_, to_, from_, format_, short_); }
    void update(float t) override;
    static std::string formatValue(double value, Format format, bool shortClock);

private:
    double from_, to_;
    Format format_;
    bool short_;
};

// Sets the text of any text-showing node (Label, Text, TextBMFont, Button title); false when it has none.
bool setNodeText(Node& node, const std::string& text);

}  // namespace engine::ui
