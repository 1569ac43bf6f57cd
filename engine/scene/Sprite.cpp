/*
 * Draws images, nine-slice images and plain colour boxes as quads, and adds a batch node and frame
 * animation on top. Setters on a sprite change its frame, size or flip and mark the quad dirty;
 * updateQuad then works out the local rectangle and texture coordinates, takeQuad projects them,
 * and draw reuses the result while the world matrix keeps its version. A missing image or frame
 * turns the sprite into a placeholder box, whose texture is made when it is drawn. Animate swaps
 * frames through the same setter.
 */
#include "engine/scene/Sprite.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <set>
#include <typeinfo>

#include "engine/core/Log.h"
#include "engine/scene/Director.h"

namespace engine {

namespace {
constexpr Size kDefaultPlaceholder{64, 64};

void logMissingFrame(const std::string& name) {
    // The set lasts as long as the program, so a name looked up every frame is reported once.
    static std::set<std::string> logged;
    if (logged.insert(name).second) log().warn("sprite frame '{}' not found", name);
}

Quad makeQuad(const Vec2 pos[4], const Vec2 uv[4], Color4B color, BlendMode blend, const void* source) {
    Quad q;
    for (int i = 0; i < 4; ++i) {
        q.pos[i] = pos[i];
        q.uv[i] = uv[i];
    }
    q.color = color;
    q.blend = blend;
    q.source = source;
    return q;
}
}  // namespace

Sprite::Sprite() { anchor_ = {0.5f, 0.5f}; }

std::shared_ptr<Sprite> Sprite::create() { return std::make_shared<Sprite>(); }

std::shared_ptr<Sprite> Sprite::create(const std::string& file, Size intended) {
    auto s = create();
    if (auto t = TextureCache::instance().addImage(file)) {
        s->setTexture(t);
    } else {
        s->showPlaceholder(file, intended);
    }
    return s;
}

std::shared_ptr<Sprite> Sprite::createWithSpriteFrameName(const std::string& name, Size intended) {
    auto s = create();
    if (auto f = SpriteFrameCache::instance().getSpriteFrameByName(name)) {
        s->setSpriteFrame(f);
    } else {
        logMissingFrame(name);
        s->showPlaceholder(name, intended);
    }
    return s;
}

std::shared_ptr<Sprite> Sprite::createWithSpriteFrame(SpriteFramePtr frame) {
    auto s = create();
    s->setSpriteFrame(std::move(frame));
    return s;
}

std::shared_ptr<Sprite> Sprite::createWithTexture(TexturePtr texture) {
    auto s = create();
    s->setTexture(std::move(texture));
    return s;
}

std::shared_ptr<Sprite> Sprite::createWithFramePart(SpriteFramePtr frame, Rect part) {
    auto s = createWithSpriteFrame(std::move(frame));
    // Without a frame there is nothing to cut, and the sprite goes back empty.
    if (!s->frame_) return s;
    // Keep to the trimmed image: transparent trim has no pixels to show.
    Rect trim = s->frame_->getTrimmedRect();
    Rect clipped = part.intersection(trim);
    // The part is stored relative to the trimmed image: trim (10, 10, 80, 80) with part (30, 20,
    // 40, 40) gives origin (20, 10) and size 40 by 40.
    s->part_ = Rect(clipped.origin - trim.origin, clipped.size);
    // Set only after the frame is in place, because setSpriteFrame clears it.
    s->usePart_ = true;
    s->quadDirty_ = true;
    s->setContentSize(part.size);
    return s;
}

void Sprite::setTexture(const std::string& file) {
    if (auto t = TextureCache::instance().addImage(file)) {
        setTexture(t);
    } else {
        // A sprite already showing a placeholder keeps its size; one coming from a real picture
        // passes a default Size instead of the old picture's.
        showPlaceholder(file, isPlaceholder() ? size_ : Size());
    }
}

void Sprite::setTexture(TexturePtr texture) {
    placeholderName_.clear();
    placeholder_ = false;
    usePart_ = false;
    // A bare texture is wrapped in a frame, so the drawing code deals with frames alone. A null
    // texture leaves no frame and a default size.
    frame_ = texture ? SpriteFrame::create(std::move(texture)) : nullptr;
    quadDirty_ = true;
    setContentSize(frame_ ? frame_->getOriginalSize() : Size());
}

void Sprite::setSpriteFrame(SpriteFramePtr frame) {
    placeholderName_.clear();
    placeholder_ = false;
    // The part was measured against the old frame's trim and means nothing for the new one.
    usePart_ = false;
    frame_ = std::move(frame);
    quadDirty_ = true;
    setContentSize(frame_ ? frame_->getOriginalSize() : Size());
}

void Sprite::setSpriteFrame(const std::string& name) {
    if (auto f = SpriteFrameCache::instance().getSpriteFrameByName(name)) {
        setSpriteFrame(f);
    } else {
        logMissingFrame(name);
        showPlaceholder(name, isPlaceholder() ? size_ : Size());
    }
}

void Sprite::showPlaceholder(const std::string& name, Size intended) {
    placeholderName_ = name;
    placeholder_ = true;
    usePart_ = false;
    // Dropping the frame makes takeQuad ask for a box at the next draw, when the final size is
    // known.
    frame_.reset();
    // Both sides must be positive, or the default replaces both: 100 by 0 becomes 64 by 64.
    setContentSize(intended.width > 0 && intended.height > 0 ? intended : kDefaultPlaceholder);
}

void Sprite::copyProperties(const Node& from) {
    Node::copyProperties(from);
    if (auto* s = dynamic_cast<const Sprite*>(&from)) {
        frame_ = s->frame_;
        blend_ = s->blend_;
        placeholderName_ = s->placeholderName_;
        placeholder_ = s->placeholder_;
        part_ = s->part_;
        usePart_ = s->usePart_;
        // The frame is shared with the source, but the cached quad still describes what this
        // sprite showed before.
        quadDirty_ = true;
    }
}

void Sprite::setContentSize(Size s) {
    Node::setContentSize(s);
    // The local rectangle is scaled from the content size, so a resize makes it stale.
    quadDirty_ = true;
}

void Sprite::setFlippedX(bool f) {
    Node::setFlippedX(f);
    quadDirty_ = true;
}

void Sprite::setFlippedY(bool f) {
    Node::setFlippedY(f);
    quadDirty_ = true;
}

// Needs a frame; both callers test for one first. quadTexture_ is a plain pointer that relies on
// frame_ to keep the texture alive, which is why a new frame must mark the quad dirty.
void Sprite::updateQuad() {
    quadDirty_ = false;
    quadTexture_ = frame_->getTexture().get();
    // The trimmed image inside the untrimmed box, stretched when the content size differs.
    Rect src;
    if (usePart_) {
        src = part_;
        quadLocal_ = Rect(0, 0, size_.width, size_.height);
    } else if (isPlaceholder()) {
        src = Rect(0, 0, frame_->getRect().size.width, frame_->getRect().size.height);
        quadLocal_ = Rect(0, 0, size_.width, size_.height);
    } else {
        Size orig = frame_->getOriginalSize();
        Rect trim = frame_->getTrimmedRect();
        // An original 100 wide shown at 200 gives a scale of 2. An empty original gives 1 and
        // avoids a division by zero.
        float sx = orig.width > 0 ? size_.width / orig.width : 1, sy = orig.height > 0 ? size_.height / orig.height : 1;
        src = Rect(0, 0, trim.size.width, trim.size.height);
        float x = trim.origin.x;
        float y = trim.origin.y;
        // Flipping mirrors the trim margin too: in an original 100 wide, a trimmed image 60 wide
        // at x 10 moves to x 30.
        if (flipX_) x = orig.width - x - trim.size.width;
        if (flipY_) y = orig.height - y - trim.size.height;
        quadLocal_ = Rect(x * sx, y * sy, trim.size.width * sx, trim.size.height * sy);
    }
    frame_->texCoords(src, quadUV_);
    // A flip swaps texture coordinates and leaves the corners in place. Corners run around the
    // box, so 0 and 1 share one horizontal side and 2 and 3 the other; a vertical flip pairs 0
    // with 3 and 1 with 2.
    if (flipX_) {
        std::swap(quadUV_[0], quadUV_[1]);
        std::swap(quadUV_[2], quadUV_[3]);
    }
    if (flipY_) {
        std::swap(quadUV_[0], quadUV_[3]);
        std::swap(quadUV_[1], quadUV_[2]);
    }
}

// Placeholder boxes are checked against their size in every draw.
bool Sprite::isReplayable() const {
    // Compares exact types, since a class derived from these may draw something else.
    return !placeholder_ && (typeid(*this) == typeid(Sprite) || typeid(*this) == typeid(Scale9Sprite));
}

bool Sprite::imageQuad(Rect& local, Vec2 uv[4]) {
    // A placeholder counts as no image, even when its box texture already exists.
    if (!frame_ || placeholder_ || !frame_->getTexture()) return false;
    if (quadDirty_) {
        updateQuad();
        drawnVersion_ = 0;  // the quad changed: the next draw takes it afresh
    }
    local = quadLocal_;
    for (int i = 0; i < 4; ++i) uv[i] = quadUV_[i];
    // The rectangle and coordinates are filled in even when the answer is false for an empty size.
    return local.size.width > 0 && local.size.height > 0;
}

void Sprite::draw(VisitState& st, const Mat4& m, Color4B color) {
    // An unchanged version means the projected corners from the last draw still hold. Zero never
    // matches, so it serves as the mark for nothing cached.
    std::uint64_t version = worldVersionOf(m);
    // Every change of the frame marks the quad dirty (or shows the placeholder), so the frame itself, on a
    // line of its own, is not read here.
    if (version == 0 || version != drawnVersion_ || quadDirty_ || placeholder_) {
        if (!takeQuad(st, m, version)) return;
    }
    // Tested on every draw, as the cull rectangle can change while the sprite stands still.
    if (!inCullRect(st, drawnBounds_)) return;
    // Written only on a change, so a steady frame reads no more of the quad than the renderer does.
    if (std::bit_cast<std::uint32_t>(drawnColor_) != std::bit_cast<std::uint32_t>(color) || drawnBlend_ != blend_) {
        drawn_.color = drawnColor_ = color;
        drawn_.blend = drawnBlend_ = blend_;
    }
    st.renderer->drawQuad(quadTexture_, drawn_);
}

// Rebuilds the projected quad and its bounds for one matrix; false means there is nothing to draw.
bool Sprite::takeQuad(const VisitState& st, const Mat4& m, std::uint64_t version) {
    // Cleared first, so each early return leaves the quad uncached and the next draw tries again.
    drawnVersion_ = 0;
    if (isPlaceholder()) {
        int w = static_cast<int>(std::lround(size_.width)), h = static_cast<int>(std::lround(size_.height));
        const Texture* box = frame_ ? frame_->getTexture().get() : nullptr;
        // The wanted size is clamped before the comparison: a width of 5.4 rounds to 5 and is
        // compared as 8, so a box 8 wide is kept instead of being requested again on every draw.
        if (!box || box->width() != std::clamp(w, 8, 4096) || box->height() != std::clamp(h, 8, 4096)) {
            frame_ = SpriteFrame::create(TextureCache::instance().placeholder(placeholderName_, w, h));
            quadDirty_ = true;
        }
        if (!frame_->getTexture()) return false;
    }
    if (!frame_) return false;
    // Must come before the test below, which reads the texture and rectangle it sets.
    if (quadDirty_) updateQuad();
    if (!quadTexture_ || quadLocal_.size.width <= 0 || quadLocal_.size.height <= 0) return false;
    projectCorners(st, m, quadLocal_, drawn_.pos);
    for (int i = 0; i < 4; ++i) drawn_.uv[i] = quadUV_[i];
    // Keeps the quad in step with the remembered colour and blend, so that draw can compare
    // against those and write only on a change.
    drawn_.color = drawnColor_;
    drawn_.blend = drawnBlend_;
    drawn_.source = this;
    // Worked out here in single floats: a rectangle handed back from a call would be stored and read back in
    // wider words, which stalls every moving sprite.
    const Vec2* p = drawn_.pos;
    const float x0 = std::min(std::min(p[0].x, p[1].x), std::min(p[2].x, p[3].x));
    const float x1 = std::max(std::max(p[0].x, p[1].x), std::max(p[2].x, p[3].x));
    const float y0 = std::min(std::min(p[0].y, p[1].y), std::min(p[2].y, p[3].y));
    const float y1 = std::max(std::max(p[0].y, p[1].y), std::max(p[2].y, p[3].y));
    drawnBounds_.origin.x = x0;
    drawnBounds_.origin.y = y0;
    drawnBounds_.size.width = x1 - x0;
    drawnBounds_.size.height = y1 - y0;
    // Perspective corners also depend on the camera, and placeholders check their box: both every frame.
    if (!m.is3D() && !placeholder_) drawnVersion_ = version;
    return true;
}

// --- nine-slice -----------------------------------------------------------------------------------
std::shared_ptr<Scale9Sprite> Scale9Sprite::create(const std::string& file, Rect capInsets) {
    auto s = std::make_shared<Scale9Sprite>();
    if (auto t = TextureCache::instance().addImage(file)) {
        s->setTexture(t);
    } else {
        s->showPlaceholder(file, {});
    }
    s->insets_ = capInsets;
    return s;
}

std::shared_ptr<Scale9Sprite> Scale9Sprite::createWithSpriteFrameName(const std::string& name, Rect capInsets) {
    auto s = std::make_shared<Scale9Sprite>();
    // Logs a missing name and shows the placeholder by itself, so no test is needed here.
    s->setSpriteFrame(name);
    s->insets_ = capInsets;
    return s;
}

std::shared_ptr<Scale9Sprite> Scale9Sprite::createWithSpriteFrame(SpriteFramePtr frame, Rect capInsets) {
    auto s = std::make_shared<Scale9Sprite>();
    s->setSpriteFrame(std::move(frame));
    s->insets_ = capInsets;
    return s;
}

void Scale9Sprite::copyProperties(const Node& from) {
    Sprite::copyProperties(from);
    if (auto* s = dynamic_cast<const Scale9Sprite*>(&from)) insets_ = s->insets_;
}

void Scale9Sprite::draw(VisitState& st, const Mat4& m, Color4B color) {
    // The plain sprite path knows how to build the placeholder box; it also handles a missing
    // frame.
    if (isPlaceholder() || !frame_ || !frame_->getTexture()) return Sprite::draw(st, m, color);
    Size img = frame_->getRect().size;
    Rect in = insets_;
    // Empty insets mean equal thirds: an image of 90 by 60 gets (30, 20, 30, 20).
    if (in.size.width <= 0 || in.size.height <= 0)
        in = Rect(img.width / 3, img.height / 3, img.width / 3, img.height / 3);
    // Source columns and rows (frame pixels, y up from the bottom).
    float sl = in.minX(), sr = img.width - in.maxX();
    // Insets count y from the top while the rows below run up from the bottom. For an image 60
    // high with inset y 10 and height 30, the top cap is 10, the bottom cap 20 and the rows lie at
    // 0, 20, 50 and 60.
    float st_ = in.minY(), sb = img.height - in.maxY();
    float sx[4] = {0, sl, img.width - sr, img.width};
    float sy[4] = {0, sb, img.height - st_, img.height};
    // Destination: caps keep their size; when the node is smaller than both caps they shrink alike.
    float capW = sl + sr, capH = sb + st_;
    // Two caps of 20 in a node 30 wide get a factor of 0.75: each shrinks to 15 and the middle
    // column has no width left.
    float kx = capW > size_.width && capW > 0 ? size_.width / capW : 1;
    float ky = capH > size_.height && capH > 0 ? size_.height / capH : 1;
    float dx[4] = {0, sl * kx, size_.width - sr * kx, size_.width};
    float dy[4] = {0, sb * ky, size_.height - st_ * ky, size_.height};
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) {
            // Skips empty cells, such as a squeezed middle or a cap of zero width, and cells whose
            // edges run backwards because the insets exceed the image.
            if (dx[c + 1] <= dx[c] || dy[r + 1] <= dy[r] || sx[c + 1] <= sx[c] || sy[r + 1] <= sy[r]) continue;
            Vec2 pos[4];
            // Each cell is projected on its own, so a rejected one does not hold back the others.
            if (!projectQuad(st, m, Rect(dx[c], dy[r], dx[c + 1] - dx[c], dy[r + 1] - dy[r]), pos)) continue;
            Vec2 uv[4];
            frame_->texCoords(Rect(sx[c], sy[r], sx[c + 1] - sx[c], sy[r + 1] - sy[r]), uv);
            st.renderer->drawQuad(frame_->getTexture().get(), makeQuad(pos, uv, color, blend_, this));
        }
    }
}

// --- colour layer ---------------------------------------------------------------------------------
LayerColor::LayerColor() {
    setIgnoreAnchorPointForPosition(true);
    // Covers the visible area by default; the create overload with a size replaces this
    // afterwards.
    setContentSize(Director::instance().getVisibleSize());
}

std::shared_ptr<LayerColor> LayerColor::create(Color4B color) {
    auto l = std::make_shared<LayerColor>();
    l->setColor({color.r, color.g, color.b});
    // The alpha is kept as the node's opacity, apart from its colour.
    l->setOpacity(color.a);
    return l;
}

std::shared_ptr<LayerColor> LayerColor::create(Color4B color, Size size) {
    auto l = create(color);
    l->setContentSize(size);
    return l;
}

bool LayerColor::isReplayable() const { return typeid(*this) == typeid(LayerColor); }

void LayerColor::draw(VisitState& st, const Mat4& m, Color4B color) {
    // Under alpha blending a fully transparent box changes nothing; other blend modes still go to
    // the renderer.
    if (color.a == 0 && blend_ == BlendMode::Alpha) return;
    Vec2 pos[4];
    if (!projectQuad(st, m, Rect(0, 0, size_.width, size_.height), pos)) return;
    static const Vec2 uv[4] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
    // A null texture makes this a plain coloured quad.
    st.renderer->drawQuad(nullptr, makeQuad(pos, uv, color, blend_, this));
}

// --- batch ----------------------------------------------------------------------------------------
std::shared_ptr<SpriteBatchNode> SpriteBatchNode::create(const std::string& file) {
    auto t = TextureCache::instance().addImage(file);
    return createWithTexture(t);
}

std::shared_ptr<SpriteBatchNode> SpriteBatchNode::createWithTexture(TexturePtr texture) {
    auto b = std::make_shared<SpriteBatchNode>();
    b->texture_ = std::move(texture);
    return b;
}

void SpriteBatchNode::addChild(NodePtr child, int localZOrder) {
    auto* s = dynamic_cast<Sprite*>(child.get());
    // A null child fails the cast and is refused as well. The textures are compared only when both
    // the batch and the sprite have one, so a batch without a texture takes any sprite.
    if (!s || (texture_ && s->getTexture() && s->getTexture() != texture_)) {
        log().warn("sprite batch: only sprites of its own texture can be added");
        return;
    }
    Node::addChild(std::move(child), localZOrder);
}

// --- frame animation ------------------------------------------------------------------------------
Animate::Animate(AnimationPtr animation)
    : ActionInterval(animation ? animation->duration() : 0), animation_(std::move(animation)) {}

std::shared_ptr<Animate> Animate::create(const std::string& name) {
    auto a = AnimationCache::instance().getAnimation(name);
    if (!a) {
        log().warn("animation '{}' is not in the animation cache", name);
        // The caller has to be ready for null when the name is unknown.
        return nullptr;
    }
    return create(a);
}

AnimationPtr Animate::animationFromFrameNames(const std::vector<std::string>& names, float delay, unsigned loops) {
    auto a = std::make_shared<Animation>();
    a->delayPerUnit = delay;
    a->loops = loops;
    for (auto& n : names) {
        if (auto f = SpriteFrameCache::instance().getSpriteFrameByName(n)) {
            a->frames.push_back(f);
        } else {
            // A missing frame is left out and not replaced: three names with one unknown give an
            // animation of two frames, shorter by one delay unit.
            logMissingFrame(n);
        }
    }
    return a;
}

ActionPtr Animate::reverse() const {
    // Reverses a copy, because the animation may be shared with the cache and with other actions.
    // The frames themselves stay shared, and an animation must be present.
    auto a = std::make_shared<Animation>(*animation_);
    std::reverse(a->frames.begin(), a->frames.end());
    return create(a);
}

void Animate::startWithTarget(Node* t) {
    ActionInterval::startWithTarget(t);
    auto* s = dynamic_cast<Sprite*>(t);
    original_ = s ? s->getSpriteFrame() : nullptr;
    // No frame has index -1, so the first update after a start sets its frame even if it is frame
    // 0.
    current_ = -1;
}

void Animate::update(float t) {
    auto* s = dynamic_cast<Sprite*>(target_);
    if (!s || !animation_ || animation_->frames.empty()) return;
    auto n = static_cast<long>(animation_->frames.size());
    // Zero loops count as one, which keeps the total positive.
    long total = n * static_cast<long>(std::max(1u, animation_->loops));
    // t runs over all loops together. With 4 frames and 2 loops, t 0.6 gives step 4, which is
    // frame 0 of the second loop; t 1 would give step 8 and is held at 7, the last frame.
    long i = std::min(total - 1, static_cast<long>(std::floor(t * static_cast<float>(total))));
    int idx = static_cast<int>(i % n);
    // Setting a frame resets the content size and makes the quad stale, so it is done only when
    // the index changes.
    if (idx != current_) {
        current_ = idx;
        s->setSpriteFrame(animation_->frames[static_cast<std::size_t>(idx)]);
    }
}

void Animate::stop() {
    // The first frame comes back only when the animation asks for it and the sprite had one at the
    // start. This is done before the base class stops the action, while target_ is still at hand.
    if (auto* s = dynamic_cast<Sprite*>(target_); s && animation_ && animation_->restoreOriginalFrame && original_)
        s->setSpriteFrame(original_);
    ActionInterval::stop();
}

}  // namespace engine
