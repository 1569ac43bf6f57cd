#pragma once
// Images on screen: sprites from files or sheet frames, nine-slice sprites, colour layers, batches
// and frame animations. An image that is not shipped is drawn as a labelled box of its intended size.
#include <memory>
#include <string>

#include "engine/scene/Action.h"
#include "engine/scene/Node.h"
#include "engine/scene/SpriteFrame.h"

namespace engine {

class Sprite : public Node {
public:
    Sprite();
    static std::shared_ptr<Sprite> create();
    // An image file through the search paths. When it is missing the sprite is a placeholder box of
    // `intendedSize` (64 x 64 when not given).
    static std::shared_ptr<Sprite> create(const std::string& file, Size intendedSize = {});
    static std::shared_ptr<Sprite> createWithSpriteFrameName(const std::string& frameName, Size intendedSize = {});
    static std::shared_ptr<Sprite> createWithSpriteFrame(SpriteFramePtr frame);
    static std::shared_ptr<Sprite> createWithTexture(TexturePtr texture);
    // A part of a frame, in the frame's pixels (y up, from the bottom-left of its untrimmed box).
    static std::shared_ptr<Sprite> createWithFramePart(SpriteFramePtr frame, Rect part);

    // Each setter keeps the content size following the image (unless the image is missing and an
    // intended size was given).
    void setTexture(const std::string& file);
    void setTexture(TexturePtr texture);
    void setSpriteFrame(SpriteFramePtr frame);
    void setSpriteFrame(const std::string& frameName);
    const SpriteFramePtr& getSpriteFrame() const { return frame_; }
    TexturePtr getTexture() const { return frame_ ? frame_->getTexture() : nullptr; }
    void setBlendMode(BlendMode b) {
        blend_ = b;
        lookChanged();
    }
    BlendMode getBlendMode() const { return blend_; }

    bool isPlaceholder() const { return placeholder_; }
    // Where the image lies in the node and the texture coordinates of its corners (bottom-left,
    // bottom-right, top-right, top-left); false when the sprite shows no image of its own (none set,
    // or a placeholder box).
    bool imageQuad(Rect& local, Vec2 uv[4]);
    const std::string& getPlaceholderName() const { return placeholderName_; }

    void draw(VisitState& state, const Mat4& transform, Color4B color) override;
    NodePtr createCloneInstance() const override { return create(); }
    void copyProperties(const Node& from) override;
    void setContentSize(Size s) override;
    void setFlippedX(bool f) override;
    void setFlippedY(bool f) override;

protected:
    bool isReplayable() const override;
    // Where the image lands in the node and which texels it shows, kept until the frame, size or
    // flip changes. The fields a frame reads come first.
    void updateQuad();
    // Takes the quad afresh under `transform`; false when there is nothing to draw.
    bool takeQuad(const VisitState& state, const Mat4& transform, std::uint64_t version);
    SpriteFramePtr frame_;
    const Texture* quadTexture_ = nullptr;  // the frame's texture, read without touching the frame
    // The last submitted quad, reused while the world matrix and the image stay: the world version it
    // was taken under (0: take it afresh), its screen bounds and the colour and blend it went out with.
    std::uint64_t drawnVersion_ = 0;
    Rect drawnBounds_;
    Color4B drawnColor_;
    BlendMode drawnBlend_ = BlendMode::Alpha;
    bool quadDirty_ = true;
    bool placeholder_ = false;
    BlendMode blend_ = BlendMode::Alpha;
    Quad drawn_;
    Rect quadLocal_;
    Vec2 quadUV_[4];

    void showPlaceholder(const std::string& name, Size intended);
    std::string placeholderName_;
    Rect part_;  // the drawn part of the frame (frame pixels, y up)
    bool usePart_ = false;
};

// Nine-slice: the corners keep their size, the edges and the centre stretch to the content size.
class Scale9Sprite : public Sprite {
public:
    static std::shared_ptr<Scale9Sprite> create(const std::string& file, Rect capInsets = {});
    static std::shared_ptr<Scale9Sprite> createWithSpriteFrameName(const std::string& frameName, Rect capInsets = {});
    static std::shared_ptr<Scale9Sprite> createWithSpriteFrame(SpriteFramePtr frame, Rect capInsets = {});
    // Insets in frame pixels from the top-left: x and y are the left and top caps, width and height
    // the stretched middle. An empty rectangle means a third of the image each way.
    void setCapInsets(Rect insets) {
        insets_ = insets;
        lookChanged();
    }
    Rect getCapInsets() const { return insets_; }
    Size getOriginalSize() const { return frame_ ? frame_->getRect().size : Size(); }

    void draw(VisitState& state, const Mat4& transform, Color4B color) override;
    NodePtr createCloneInstance() const override { return std::make_shared<Scale9Sprite>(); }
    void copyProperties(const Node& from) override;

private:
    Rect insets_;
};

// A solid rectangle in the node's colour; the screen's size unless told otherwise.
class LayerColor : public Node {
public:
    LayerColor();
    static std::shared_ptr<LayerColor> create(Color4B color = {0, 0, 0, 0});
    static std::shared_ptr<LayerColor> create(Color4B color, Size size);
    void setBlendMode(BlendMode b) {
        blend_ = b;
        lookChanged();
    }
    void draw(VisitState& state, const Mat4& transform, Color4B color) override;
    NodePtr createCloneInstance() const override { return std::make_shared<LayerColor>(); }

protected:
    bool isReplayable() const override;

private:
    BlendMode blend_ = BlendMode::Alpha;
};

// Children that share one texture. The SDL back end batches consecutive quads of a texture itself,
// so this node only checks that its children keep to the texture.
class SpriteBatchNode : public Node {
public:
    static std::shared_ptr<SpriteBatchNode> create(const std::string& file);
    static std::shared_ptr<SpriteBatchNode> createWithTexture(TexturePtr texture);
    const TexturePtr& getTexture() const { return texture_; }
    void addChild(NodePtr child, int localZOrder) override;
    using Node::addChild;

private:
    TexturePtr texture_;
};

// Plays an animation's frames on a sprite.
class Animate : public ActionInterval {
public:
    explicit Animate(AnimationPtr animation);
    static std::shared_ptr<Animate> create(AnimationPtr animation) {
        return std::make_shared<Animate>(std::move(animation));
    }
    // The animation cache's entry; nullptr (with a log line) when there is none.
    static std::shared_ptr<Animate> create(const std::string& cachedName);
    // Frames by name from the frame cache (sheets load on first use); missing names are skipped.
    static AnimationPtr animationFromFrameNames(const std::vector<std::string>& names, float delay, unsigned loops = 1);
    ActionPtr clone() const override { return create(animation_); }
    ActionPtr reverse() const override;
    void startWithTarget(Node* t) override;
    void update(float t) override;
    void stop() override;
    int currentFrameIndex() const { return current_; }

private:
    AnimationPtr animation_;
    SpriteFramePtr original_;
    int current_ = -1;
};

}  // namespace engine
