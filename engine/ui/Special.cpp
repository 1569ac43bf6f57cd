/*
 * Draws shapes, children cut by a stencil and a sprite swept open by a percentage, all from
 * triangles, and also holds a tilted layer and an action that counts a number into a node's text.
 * Triangles are kept in node space, transformed at draw time and sent to the renderer, mostly as
 * quads with a doubled last corner. The clipping node takes triangles from its stencil, draws its
 * children to a render target, then uses the triangles to show or erase parts of that picture.
 * Changes to a shape's triangles or to the sweep are announced through lookChanged().
 */
#include "engine/ui/Special.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <numbers>

#include <SDL.h>

#include "engine/core/Log.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Label.h"
#include "engine/ui/Widgets.h"

namespace engine::ui {

namespace {
// The renderer takes quads, so the third corner is given twice and the quad's other half has no
// area. `uv` may be null for untextured triangles; the quad then keeps its default coordinates.
void drawTriangle(Renderer& r, const Texture* tex, const Vec2 p[3], const Vec2 uv[3], Color4B c, const void* src) {
    Quad q;
    q.pos[0] = p[0], q.pos[1] = p[1], q.pos[2] = p[2], q.pos[3] = p[2];
    if (uv) q.uv[0] = uv[0], q.uv[1] = uv[1], q.uv[2] = uv[2], q.uv[3] = uv[2];
    q.color = c;
    q.source = src;
    r.drawQuad(tex, q);
}

// Multiplies channel by channel with 255 as one, rounding down: 255 leaves the other value as it
// is, and 128 with 128 gives 16384 / 255 = 64.
Color4B modulate(Color4B a, Color4B b) {
    return {static_cast<std::uint8_t>(a.r * b.r / 255), static_cast<std::uint8_t>(a.g * b.g / 255),
            static_cast<std::uint8_t>(a.b * b.b / 255), static_cast<std::uint8_t>(a.a * b.a / 255)};
}
}  // namespace

// --- DrawNode -------------------------------------------------------------------------------------
DrawNode::DrawNode() { setAnchorPoint({0, 0}); }

// `radius` is half the line's width and counts as at least 0.5, so a line is never thinner than
// one unit. From (0,0) to (10,0) with radius 2, n is (0,2) and the corners are (0,2), (0,-2),
// (10,-2) and (10,2), with flat ends. A segment of no length has no direction to divide by, so it
// becomes a dot.
void DrawNode::drawSegment(Vec2 a, Vec2 b, float radius, Color4B c) {
    lookChanged();
    Vec2 d = b - a;
    float len = d.length();
    if (len <= 0) return drawDot(a, radius, c);
    Vec2 n = Vec2(-d.y, d.x) / len * std::max(radius, 0.5f);
    tris_.push_back({a + n, a - n, b - n, c});
    tris_.push_back({a + n, b - n, b + n, c});
}

// The fill is a fan from the first point, so the outline must be convex or at least wholly visible
// from that point. The border is added after the fill to lie on top of it, and closes the outline
// by going from the last point back to the first. `border` is passed on as a radius, so the line
// is twice as wide.
void DrawNode::drawPolygon(const std::vector<Vec2>& pts, Color4B fill, float border, Color4B borderColor) {
    if (pts.size() < 2) return;
    lookChanged();
    // Four points give the triangles 0-1-2 and 0-2-3; two points have no area and can only get a
    // border.
    if (fill.a > 0 && pts.size() >= 3)
        for (std::size_t i = 1; i + 1 < pts.size(); ++i) tris_.push_back({pts[0], pts[i], pts[i + 1], fill});
    if (border > 0)
        for (std::size_t i = 0; i < pts.size(); ++i)
            drawSegment(pts[i], pts[(i + 1) % pts.size()], border, borderColor);
}

// `o` and `c` are opposite corners, not a corner and a size.
void DrawNode::drawSolidRect(Vec2 o, Vec2 c, Color4B fill) { drawSolidPolygon({o, {c.x, o.y}, c, {o.x, c.y}}, fill); }

void DrawNode::drawDot(Vec2 at, float radius, Color4B color) { drawSolidCircle(at, radius, color, 16); }

// A fan about the centre with at least three segments. The end angle of one step is computed by
// the same formula as the start angle of the next, so neighbours share the exact rim point and
// leave no gap.
void DrawNode::drawSolidCircle(Vec2 c, float radius, Color4B color, int segments) {
    segments = std::max(3, segments);
    lookChanged();
    for (int i = 0; i < segments; ++i) {
        float a0 = 2 * std::numbers::pi_v<float> * static_cast<float>(i) / static_cast<float>(segments);
        float a1 = 2 * std::numbers::pi_v<float> * static_cast<float>(i + 1) / static_cast<float>(segments);
        tris_.push_back(
            {c, c + Vec2(std::cos(a0), std::sin(a0)) * radius, c + Vec2(std::cos(a1), std::sin(a1)) * radius, color});
    }
}

// The node's colour is multiplied into the colour stored with the triangle, so tinting or fading
// the node needs no rebuilding of the shape.
void DrawNode::draw(VisitState& st, const Mat4& m, Color4B color) {
    if (!st.renderer) return;
    for (auto& t : tris_) {
        Vec2 p[3] = {m.transform2(t.a), m.transform2(t.b), m.transform2(t.c)};
        drawTriangle(*st.renderer, nullptr, p, nullptr, modulate(t.color, color), this);
    }
}

// A source of another type gives only its widget properties, and the triangles here stay as they
// were.
void DrawNode::copyProperties(const Node& from) {
    Widget::copyProperties(from);
    if (auto* d = dynamic_cast<const DrawNode*>(&from)) {
        tris_ = d->tris_;
        lookChanged();
    }
}

// --- ClippingNode ---------------------------------------------------------------------------------
ClippingNode::ClippingNode() { setAnchorPoint({0, 0}); }

std::shared_ptr<ClippingNode> ClippingNode::create(NodePtr stencil) {
    auto c = std::make_shared<ClippingNode>();
    c->setStencil(std::move(stencil));
    return c;
}

// The cached cut need not be dropped here: stencilTriangles() compares the threshold with the one
// it last used and cuts again when they differ.
void ClippingNode::setAlphaThreshold(float t) { threshold_ = std::clamp(t, 0.f, 1.f); }

namespace {

// Two triangles covering a rectangle.
void addRect(std::vector<DrawNode::Triangle>& out, float x0, float y0, float x1, float y1) {
    // Both halves start at the same corner, and the second one's b is the first one's c.
    // ClippingNode::visit() knows a rectangle by this order, so it must not change.
    out.push_back({{x0, y0}, {x1, y0}, {x1, y1}, {}});
    out.push_back({{x0, y0}, {x1, y1}, {x0, y1}, {}});
}

// The pixels of a sprite's image whose alpha is above `threshold`, as rectangles in the sprite's space:
// runs of such pixels along each row, a run merged with the one below when both span the same columns.
// False when the image's pixels cannot be read.
bool pixelCut(const Texture& tex, const Rect& local, const Vec2 uv[4], float threshold,
              std::vector<DrawNode::Triangle>& out) {
    SDL_Surface* surface = tex.surface();
    std::unique_ptr<Texture> reread;  // the back end took the pixels on upload: read the file again
    if (!surface) {
        if (SDL_Surface* s = loadSurfaceFromFile(tex.name())) reread = std::make_unique<Texture>(s, tex.name());
        surface = reread ? reread->surface() : nullptr;
    }
    // Nothing has been added to `out` yet, so after a false result the caller can put its own box
    // there.
    if (!surface || surface->w <= 0 || surface->h <= 0) return false;
    const float tw = static_cast<float>(surface->w), th = static_cast<float>(surface->h);
    // One sample per texel along each side of the image, whichever way the frame lies in the sheet.
    const Vec2 across = uv[1] - uv[0], up = uv[3] - uv[0];
    // A 40 by 20 frame lying on its side in a 400 by 200 sheet has across = (0, 0.2), which gives
    // |(0, 0.2 * 200)| = 40, the width of the upright image. The minimum of 1 keeps the divisions
    // below valid.
    const int w = std::max(1, static_cast<int>(std::lround(Vec2(across.x * tw, across.y * th).length())));
    const int h = std::max(1, static_cast<int>(std::lround(Vec2(up.x * tw, up.y * th).length())));
    // Whole alpha steps, so a threshold given as n / 255 keeps alpha n out.
    const int limit = static_cast<int>(std::lround(threshold * 255.f));
    // SDL keeps the pixels of some surfaces readable only while they are locked, so the lock is
    // held until the last alphaAt() call.
    if (SDL_MUSTLOCK(surface)) SDL_LockSurface(surface);
    auto alphaAt = [&](int i, int j) {
        // Samples the middle of a cell, away from the border with the next texel: with w = 4,
        // column 0 is read at 0.125 of the width. Row 0 lies at uv[0], the corner that goes with
        // the local rectangle's origin.
        Vec2 t = uv[0] + across * ((static_cast<float>(i) + 0.5f) / static_cast<float>(w)) +
                 up * ((static_cast<float>(j) + 0.5f) / static_cast<float>(h));
        // Rounding may put a coordinate on or just past the sheet's edge; the clamp keeps the read
        // inside the pixels.
        int px = std::clamp(static_cast<int>(t.x * tw), 0, surface->w - 1);
        int py = std::clamp(static_cast<int>(t.y * th), 0, surface->h - 1);
        const auto* row = static_cast<const std::uint8_t*>(surface->pixels) + py * surface->pitch;
        return static_cast<int>(row[px * 4 + 3]);  // RGBA32: alpha is the fourth byte
    };
    // Columns `from` up to but not including `to`; `bottom` is the row where the run first
    // appeared.
    struct Run {
        int from, to, bottom;
    };
    // `open` holds the rectangles that reach up to the row before, `next` those that reach into
    // the current one.
    std::vector<Run> open, next;
    const float sx = local.size.width / static_cast<float>(w), sy = local.size.height / static_cast<float>(h);
    // Turns cells into local units. A run with from 2, to 6 and bottom 3, closed at top 5, covers
    // columns 2 to 5 of rows 3 and 4.
    auto close = [&](const Run& r, int top) {
        addRect(out, local.origin.x + static_cast<float>(r.from) * sx,
                local.origin.y + static_cast<float>(r.bottom) * sy, local.origin.x + static_cast<float>(r.to) * sx,
                local.origin.y + static_cast<float>(top) * sy);
    };
    // Goes one row past the image. That row finds no runs, so whatever is still open gets closed;
    // without it, shapes touching the last row would be lost.
    for (int j = 0; j <= h; ++j) {
        next.clear();
        for (int i = 0; j < h && i < w;) {
            // Alpha must be above the limit, so a threshold of 1 (limit 255) lets no pixel through
            // and the cut is empty.
            if (alphaAt(i, j) <= limit) {
                ++i;
                continue;
            }
            int from = i;
            while (i < w && alphaAt(i, j) > limit) ++i;
            // Only a run with exactly the same columns goes on. If rows 0 and 1 fill columns 2 to
            // 5 and row 2 fills 2 to 6, the first rectangle ends at row 2 and a new one starts
            // there.
            auto same = std::find_if(open.begin(), open.end(),
                                     [&](const Run& r) { return r.from == from && r.to == i; });
            if (same != open.end()) {
                next.push_back(*same);
                open.erase(same);
            } else {
                next.push_back({from, i, j});
            }
        }
        // Continued runs were taken out of `open` above, so those left ended below row j.
        for (const Run& r : open) close(r, j);
        std::swap(open, next);
    }
    if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
    return true;
}

}  // namespace

// Uses a shape's own triangles, an image's pixels above the threshold, or for other nodes the
// content box, in the stencil's own space. The result refers to storage kept by the stencil or
// this node, so use it before either changes. Without a stencil it is empty.
const std::vector<DrawNode::Triangle>& ClippingNode::stencilTriangles() {
    if (auto* shape = dynamic_cast<DrawNode*>(stencil_.get())) return shape->triangles();
    auto* sprite = dynamic_cast<Sprite*>(stencil_.get());
    Rect local;
    Vec2 uv[4];
    if (sprite && sprite->imageQuad(local, uv)) {
        TexturePtr tex = sprite->getTexture();
        ImageCut& c = imageCut_;
        // Scanning the pixels is slow, so the last cut is used again while texture, rectangle,
        // threshold and the four texture corners are unchanged.
        bool same = c.texture == tex && c.local == local && c.threshold == threshold_;
        for (int i = 0; same && i < 4; ++i) same = c.uv[i] == uv[i];
        if (same) return c.triangles;
        // The key is stored before the pixels are read, so a failed read is remembered too: the
        // box below stays in the cache, and the warning is not repeated on each frame.
        c = ImageCut{tex, local, {uv[0], uv[1], uv[2], uv[3]}, threshold_, {}};
        if (pixelCut(*tex, local, uv, threshold_, c.triangles)) return c.triangles;
        engine::log().warn("clipping node \"{}\": the pixels of stencil image '{}' cannot be read; it cuts by its box",
                           getName(), tex->name());
        addRect(c.triangles, local.minX(), local.minY(), local.maxX(), local.maxY());
        return c.triangles;
    }
    // Built anew on each call because the stencil's size may have changed; clearing first keeps
    // old boxes from piling up.
    boxCut_.clear();
    if (stencil_) {
        Size s = stencil_->getContentSize();
        addRect(boxCut_, 0, 0, s.width, s.height);
    }
    return boxCut_;
}

// Without a renderer, a stencil, pixel output or a render target, the children are drawn uncut. An
// empty triangle list instead shows nothing, or everything when inverted.
void ClippingNode::visit(VisitState& st, const Mat4& parent, std::uint8_t op, Color3B col) {
    if (!visible_) return;
    Renderer* r = st.renderer;
    if (!r || !stencil_ || !r->drawsPixels()) return Widget::visit(st, parent, op, col);
    // Children go to a screen-sized texture; the stencil's triangles then either show it (only they
    // are drawn) or, inverted, are copied into it as transparent pixels before it is drawn whole.
    Size screen = r->designSize();
    int w = static_cast<int>(std::ceil(screen.width)), h = static_cast<int>(std::ceil(screen.height));
    // The target is kept between frames and made again only when the design size changes.
    if (!content_ || content_->width() != w || content_->height() != h) content_ = r->createRenderTarget(w, h);
    if (!content_) return Widget::visit(st, parent, op, col);
    Mat4 world = parent * getNodeToParentTransform();
    // A copy, so the wider cull rectangle for drawing into the target does not leak into the
    // caller's state.
    VisitState inner = st;
    inner.cullRect = Rect(0, 0, screen.width, screen.height);

    r->beginTarget(*content_, {0, 0, 0, 0});
    Widget::visit(inner, parent, op, col);
    const auto& tris = stencilTriangles();
    // The stencil is placed in this node's space, so its own transform comes after the node's.
    Mat4 m = world * stencil_->getNodeToParentTransform();
    // Texture rows count down from the top while y goes up: on a 640 by 960 screen, (320, 240)
    // becomes (0.5, 0.75).
    auto screenUv = [&](Vec2 p) { return Vec2(p.x / screen.width, 1 - p.y / screen.height); };
    if (inverted_) {
        for (auto& t : tris) {
            Quad q;
            q.pos[0] = m.transform2(t.a), q.pos[1] = m.transform2(t.b), q.pos[2] = q.pos[3] = m.transform2(t.c);
            q.color = {0, 0, 0, 0};
            // The transparent colour must replace what is there; blended over the children, it
            // would leave them visible.
            q.blend = BlendMode::None;
            q.source = this;
            r->drawQuad(nullptr, q);
        }
        r->endTarget();
        Quad full;
        full.pos[0] = {0, 0}, full.pos[1] = {screen.width, 0}, full.pos[2] = {screen.width, screen.height},
        full.pos[3] = {0, screen.height};
        full.source = this;
        r->drawQuad(content_.get(), full);
        return;
    }
    // The target must be finished before its texture can be drawn to the screen below.
    r->endTarget();
    // Where a design unit is a pixel, the two halves of an upright rectangle (an image stencil's runs of pixels) go
    // as one quad on the pixels whose centres the two triangles hold (left and top edges in, right and bottom out):
    // the back end copies an upright rectangle of the texture, where it would rasterise the triangles pixel by pixel.
    const Size out = r->outputSize();
    const bool unitPixels = out.width == screen.width && out.height == screen.height;
    for (std::size_t i = 0; i < tris.size(); ++i) {
        const auto& t = tris[i];
        Vec2 p[3] = {m.transform2(t.a), m.transform2(t.b), m.transform2(t.c)};
        // Finds the pair that addRect() makes. A fan from drawPolygon() passes too, so the corners
        // are tested next; a turned rectangle fails that test and goes as triangles.
        if (unitPixels && i + 1 < tris.size() && tris[i + 1].a == t.a && tris[i + 1].b == t.c) {
            const Vec2 last = m.transform2(tris[i + 1].c);
            if (p[0].y == p[1].y && p[1].x == p[2].x && p[2].y == last.y && last.x == p[0].x) {
                // Rounds to the pixels whose centres lie inside: 10.3 to 14.6 gives 10 and 15,
                // which is columns 10 to 14. A centre exactly on the left edge counts, one on the
                // right edge does not.
                const float x0 = std::ceil(std::min(p[0].x, p[1].x) - 0.5f);
                const float x1 = std::ceil(std::max(p[0].x, p[1].x) - 0.5f);
                // With y going up, the smaller value is the bottom edge. An edge at 10.5 gives 11,
                // leaving out the pixel centred on it, while a top edge at 14.5 gives 15 and keeps
                // its pixel.
                const float y0 = std::floor(std::min(p[0].y, p[2].y) - 0.5f) + 1;
                const float y1 = std::floor(std::max(p[0].y, p[2].y) - 0.5f) + 1;
                // Skips the second half, which this quad already covers; it must come before the
                // `continue` on the next line.
                ++i;
                if (x0 >= x1 || y0 >= y1) continue;
                Quad q;
                q.pos[0] = {x0, y0}, q.pos[1] = {x1, y0}, q.pos[2] = {x1, y1}, q.pos[3] = {x0, y1};
                // Taken from the rounded corners, so each pixel shows what was drawn at its own
                // place in the target.
                for (int k = 0; k < 4; ++k) q.uv[k] = screenUv(q.pos[k]);
                q.source = this;
                r->drawQuad(content_.get(), q);
                continue;
            }
        }
        Vec2 uvs[3] = {screenUv(p[0]), screenUv(p[1]), screenUv(p[2])};
        drawTriangle(*r, content_.get(), p, uvs, {255, 255, 255, 255}, this);
    }
}

// The copy gets its own clone of the stencil, so moving one node's stencil leaves the other's
// alone. Cached cuts and the render target are not copied; drawing makes them when needed.
void ClippingNode::copyProperties(const Node& from) {
    Widget::copyProperties(from);
    auto* c = dynamic_cast<const ClippingNode*>(&from);
    if (!c) return;
    stencil_ = c->stencil_ ? c->stencil_->clone() : nullptr;
    inverted_ = c->inverted_;
    threshold_ = c->threshold_;
}

// --- ProgressTimer --------------------------------------------------------------------------------
ProgressTimer::ProgressTimer() {}

// The sprite is drawn only through the sweep, so its changes are the sweep's; the caller may keep it longer.
ProgressTimer::~ProgressTimer() {
    if (sprite_) Node::setLookOwner(*sprite_, nullptr);
}

// The sprite is not added as a child; the timer only holds it and takes over its size once, here.
// It may be null, and the sweep is then drawn in a plain colour.
std::shared_ptr<ProgressTimer> ProgressTimer::create(std::shared_ptr<Sprite> sprite) {
    auto p = std::make_shared<ProgressTimer>();
    p->sprite_ = std::move(sprite);
    if (p->sprite_) {
        Node::setLookOwner(*p->sprite_, p.get());
        p->setContentSize(p->sprite_->getContentSize());
    }
    return p;
}

// Clamping comes before the comparison, so setting 120 on a full timer counts as no change and
// causes no redraw.
void ProgressTimer::setPercentage(float p) {
    p = std::clamp(p, 0.f, 100.f);
    if (p == percent_) return;
    percent_ = p;
    lookChanged();
}

std::vector<std::array<Vec2, 3>> ProgressTimer::shownTriangles() const {
    std::vector<std::array<Vec2, 3>> out;
    float f = percent_ / 100.f;
    float W = size_.width, H = size_.height;
    if (f <= 0 || W <= 0 || H <= 0) return out;
    if (type_ == Type::Bar) {
        // The shown box grows from the midpoint along the change rate.
        float x0 = 0, x1 = W, y0 = 0, y1 = H;
        if (rate_.x > 0) {
            // With W = 200, f = 0.5 and a midpoint of 0.5, w is 100 and the box runs from 50 to
            // 150; midpoint 0 gives 0 to 100, and midpoint 1 gives 100 to 200.
            float w = W * f, mx = mid_.x * W;
            x0 = std::clamp(mx - w * mid_.x, 0.f, W);
            x1 = std::clamp(x0 + w, 0.f, W);
            // Mirrors the box: 0 to 100 of 200 becomes 100 to 200. x1 must be set first, as it
            // needs the old x0.
            if (reverse_) x1 = W - x0, x0 = x1 - w;
        }
        // An axis whose rate is not above zero keeps its full extent.
        if (rate_.y > 0) {
            float h = H * f, my = mid_.y * H;
            y0 = std::clamp(my - h * mid_.y, 0.f, H);
            y1 = std::clamp(y0 + h, 0.f, H);
        }
        out.push_back({Vec2{x0, y0}, Vec2{x1, y0}, Vec2{x1, y1}});
        out.push_back({Vec2{x0, y0}, Vec2{x1, y1}, Vec2{x0, y1}});
        return out;
    }
    // Radial: clockwise from twelve o'clock about the midpoint (the centre unless set), cut to the box.
    Vec2 c = (mid_ == Vec2{}) ? Vec2(W / 2, H / 2) : Vec2(mid_.x * W, mid_.y * H);
    float total = 2 * std::numbers::pi_v<float> * f;
    // A full turn has 64 steps and smaller sweeps proportionally fewer: 25% takes 16 steps of
    // 5.625 degrees.
    int steps = std::max(1, static_cast<int>(std::ceil(f * 64)));
    // At least as long as the box's diagonal, so from a midpoint inside the box the ray reaches
    // its edge in any direction.
    float R = W + H;
    // Sine for x and cosine for y make angle 0 point up and a quarter turn point right; reversing
    // flips x and so runs the sweep counter-clockwise.
    auto edge = [&](float a) {
        Vec2 d(std::sin(a), std::cos(a));
        if (reverse_) d.x = -d.x;
        Vec2 p = c + d * R;
        // Clip the ray to the box.
        float t = 1;
        // The smallest fraction wins, as it is the first side the ray meets. In a 100 by 50 box, a
        // ray right from (50, 25) ends at x = 200; t = 50 / 150 brings it back to 100.
        if (p.x > W) t = std::min(t, (W - c.x) / (p.x - c.x));
        if (p.x < 0) t = std::min(t, (0 - c.x) / (p.x - c.x));
        if (p.y > H) t = std::min(t, (H - c.y) / (p.y - c.y));
        if (p.y < 0) t = std::min(t, (0 - c.y) / (p.y - c.y));
        return c + (p - c) * t;
    };
    for (int i = 0; i < steps; ++i) {
        float a0 = total * static_cast<float>(i) / static_cast<float>(steps);
        float a1 = total * static_cast<float>(i + 1) / static_cast<float>(steps);
        out.push_back({c, edge(a0), edge(a1)});
    }
    return out;
}

void ProgressTimer::draw(VisitState& st, const Mat4& m, Color4B color) {
    if (!st.renderer) return;
    const Texture* tex = sprite_ && sprite_->getSpriteFrame() ? sprite_->getTexture().get() : nullptr;
    Vec2 corner[4] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
    // Replaces the default corners with the frame's place in its sheet, in the same order: bottom
    // left, bottom right, top right, top left.
    if (tex) sprite_->getSpriteFrame()->texCoords(Rect(0, 0, size_.width, size_.height), corner);
    float W = std::max(1.f, size_.width), H = std::max(1.f, size_.height);
    Color4B c = greyed() ? greyedColor(color) : color;
    // The sprite is never visited itself, so its colour and opacity have to be applied here.
    if (sprite_) c = modulate(c, Color4B(sprite_->getColor(), sprite_->getOpacity()));
    if (!tex) c = modulate(c, {120, 200, 255, 255});
    for (auto& t : shownTriangles()) {
        Vec2 p[3], uv[3];
        for (int i = 0; i < 3; ++i) {
            p[i] = m.transform2(t[static_cast<std::size_t>(i)]);
            float u = t[static_cast<std::size_t>(i)].x / W, v = t[static_cast<std::size_t>(i)].y / H;
            // Goes from the bottom left corner along the bottom edge by u and up the left edge by
            // v, which also works for a frame turned in its sheet. With the default corners, u = v
            // = 0.25 gives (0.25, 0.75).
            uv[i] = corner[0] + (corner[1] - corner[0]) * u + (corner[3] - corner[0]) * v;
        }
        drawTriangle(*st.renderer, tex, p, uv, c, this);
    }
}

void ProgressTimer::copyProperties(const Node& from) {
    Widget::copyProperties(from);
    auto* p = dynamic_cast<const ProgressTimer*>(&from);
    if (!p) return;
    // The old sprite may live on elsewhere, so its link to this timer is cut before it is
    // replaced; the clone then needs a link of its own.
    if (sprite_) Node::setLookOwner(*sprite_, nullptr);
    sprite_ = p->sprite_ ? std::dynamic_pointer_cast<Sprite>(p->sprite_->clone()) : nullptr;
    if (sprite_) Node::setLookOwner(*sprite_, this);
    lookChanged();
    type_ = p->type_;
    percent_ = p->percent_;
    rate_ = p->rate_;
    mid_ = p->mid_;
    reverse_ = p->reverse_;
}

// --- TiltedLayer ----------------------------------------------------------------------------------
TiltedLayer::TiltedLayer() {
    // Anchor, size and position together cover x from 320 - 0.5 * 640 = 0 to 640 and y from 0 to
    // 960.
    setAnchorPoint({0.5f, 0});
    setContentSize({640, 960});
    setPosition(320, 0);
}

std::shared_ptr<TiltedLayer> TiltedLayer::create(float degrees) {
    auto l = std::make_shared<TiltedLayer>();
    l->setTilt(degrees);
    return l;
}

// The angle is kept as given while the rotation about x gets the opposite sign: 30 sets (-30, 0,
// 0).
void TiltedLayer::setTilt(float degrees) {
    tilt_ = degrees;
    setRotation3D({-degrees, 0, 0});
}

// Takes over only the stored angle; the rotation itself is left to the base copy.
void TiltedLayer::copyProperties(const Node& from) {
    Widget::copyProperties(from);
    if (auto* l = dynamic_cast<const TiltedLayer*>(&from)) tilt_ = l->tilt_;
}

// --- CountTo --------------------------------------------------------------------------------------
CountTo::CountTo(float seconds, double from, double to, Format format, bool shortClock)
    : ActionInterval(seconds), from_(from), to_(to), format_(format), short_(shortClock) {}

// Drops the fraction. A plain number keeps its sign, while a clock stops at zero. 3725 gives
// 01:02:05; the short clock shows 125 as 02:05 but still adds the hours from 3600 on.
std::string CountTo::formatValue(double value, Format format, bool shortClock) {
    long v = static_cast<long>(value);
    if (format == Format::Number) return std::to_string(v);
    if (v < 0) v = 0;
    long h = v / 3600, m = v / 60 % 60, s = v % 60;
    char buf[32];
    if (shortClock && h == 0) std::snprintf(buf, sizeof buf, "%02ld:%02ld", m, s);
    else std::snprintf(buf, sizeof buf, "%02ld:%02ld:%02ld", h, m, s);
    return buf;
}

void CountTo::update(float t) {
    if (!target_) return;
    // Halfway between two numbers, a count from 10 to 0 at v = 9.5 still shows 10, and one from 0
    // to 10 still shows 9. The 1e-6 keeps a rounding error such as 7.0000001 from showing as 8 on
    // the way down.
    double v = from_ + (to_ - from_) * static_cast<double>(t);
    // The end value shows only when the time is up: down counts round up, up counts round down.
    v = t >= 1 ? to_ : (to_ < from_ ? std::ceil(v - 1e-6) : std::floor(v + 1e-6));
    setNodeText(*target_, formatValue(v, format_, short_));
}

// Tries the text-bearing types in turn and sets the first that fits. False means the node takes no
// text and was left unchanged; CountTo::update() ignores that result.
bool setNodeText(Node& n, const std::string& text) {
    if (auto* l = dynamic_cast<Label*>(&n)) return l->setString(text), true;
    if (auto* t = dynamic_cast<Text*>(&n)) return t->setString(text), true;
    if (auto* b = dynamic_cast<TextBMFont*>(&n)) return b->setString(text), true;
    if (auto* b = dynamic_cast<Button*>(&n)) return b->setTitleText(text), true;
    return false;
}

}  // namespace engine::ui
