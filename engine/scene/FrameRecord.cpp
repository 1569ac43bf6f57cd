// The frame loop and drawing only on change (setDrawOnlyOnChange, on in the client). Each frame is visited into a
// record of its commands (quads by texture serial, clips, targets) and reaches the renderer only when the record
// differs from the last one drawn, when a picture is wanted, or after redrawNextFrame (window events, render to
// texture). A frame that differs only in places is drawn only there: the commands that changed, paired after the
// common head and tail of the two records, give up to kMaxDamage rectangles, each cleared and drawn with the quads
// that reach into it over the last frame the back end kept (Renderer::beginPartialFrame). A change beneath a quad
// that hides it in both frames (upright, full alpha, solid or over its picture's opaque core,
// engine/render/Opacity.h) is cut out, and a frame whose changes all lie hidden keeps its pixels. What stands still
// is drawn once into a backdrop of the screen (Backdrop); what stands still above moving quads is kept by the back
// end as a layer (Overlay, engine/render/KeptLayer.h). getFrameCounts, and the client's exit lines "frames of the
// run" and "frames of the last scene", say how many frames were drawn whole, in part or not at all, the pixels
// drawn and the time spent. A still subtree's own record and replay are Node.cpp's.
#include "engine/scene/FrameRecord.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <utility>

#include "engine/core/Log.h"
#include "engine/render/KeptLayer.h"
#include "engine/render/Opacity.h"
#include "engine/render/Texture.h"

namespace engine {

namespace {

// The upright box around a quad's corners.
Rect cornersBox(const Quad& q) {
    float x0 = q.pos[0].x, x1 = x0, y0 = q.pos[0].y, y1 = y0;
    for (int i = 1; i < 4; ++i) {
        x0 = std::min(x0, q.pos[i].x);
        x1 = std::max(x1, q.pos[i].x);
        y0 = std::min(y0, q.pos[i].y);
        y1 = std::max(y1, q.pos[i].y);
    }
    return Rect(x0, y0, x1 - x0, y1 - y0);
}

enum class Op : std::uint8_t { Quad, PushClip, PopClip, BeginTarget, EndTarget };

struct Command {
    Op op;
    const Texture* texture = nullptr;  // the quad's texture, or the target
    std::uint64_t serial = 0;          // the texture's, so a new texture where a freed one lay differs
    Quad quad{};
    Rect rect{};    // the clip asked for
    Rect bounds{};  // where a quad or a clip can touch the screen (design units); empty when nowhere
    Color4B clear{};
    bool ofTarget = false;  // a quad that shows a render target (noted while its texture surely lives)
    bool operator==(const Command& o) const {
        if (op != o.op || texture != o.texture || serial != o.serial) return false;
        switch (op) {
            case Op::Quad:
                for (int i = 0; i < 4; ++i)
                    if (quad.pos[i] != o.quad.pos[i] || quad.uv[i] != o.quad.uv[i]) return false;
                return quad.color == o.quad.color && quad.blend == o.quad.blend;
            case Op::PushClip: return rect == o.rect;
            case Op::BeginTarget: return clear == o.clear;
            default: return true;
        }
    }
    bool isQuad() const { return op == Op::Quad; }
    bool shows() const { return bounds.size.width > 0 && bounds.size.height > 0; }
};

// The same pixels: the same command, or quads that show nowhere (off the screen, clipped away) either way.
bool samePixels(const Command& x, const Command& y) {
    return x == y || (x.isQuad() && y.isQuad() && !x.shows() && !y.shows());
}

constexpr std::uint32_t kUnpaired = std::numeric_limits<std::uint32_t>::max();

// Consecutive commands from one node (the clip and target commands each a run of their own kind).
struct Run {
    const void* source;
    std::size_t from, to;
};
constexpr std::size_t kRunLookAhead = 16;

std::vector<Run> runsOf(const std::vector<Command>& v, std::size_t from, std::size_t to) {
    std::vector<Run> out;
    for (std::size_t i = from; i < to; ++i) {
        const void* source = v[i].isQuad() ? v[i].quad.source : nullptr;
        if (v[i].isQuad() && source && !out.empty() && out.back().source == source) {
            out.back().to = i + 1;
        } else {
            out.push_back({source, i, i + 1});
        }
    }
    return out;
}

// Pairs each command of `b` with one of `a` that draws the same pixels, keeping their order (kUnpaired where
// none does): the common head and tail, and between them either the commands in place (as many on each side)
// or, where commands came or went (particles, a list that grew), the runs of one node's quads matched in order
// and those within a matched pair compared in place.
void pairCommands(const std::vector<Command>& a, const std::vector<Command>& b, std::vector<std::uint32_t>& out) {
    out.assign(b.size(), kUnpaired);
    std::size_t head = 0, tail = 0;
    for (; head < a.size() && head < b.size() && samePixels(a[head], b[head]); ++head)
        out[head] = static_cast<std::uint32_t>(head);
    for (;
         tail < a.size() - head && tail < b.size() - head && samePixels(a[a.size() - 1 - tail], b[b.size() - 1 - tail]);
         ++tail)
        out[b.size() - 1 - tail] = static_cast<std::uint32_t>(a.size() - 1 - tail);
    const std::size_t na = a.size() - head - tail, nb = b.size() - head - tail;
    std::size_t inPlace = 0;
    if (na == nb) {
        for (std::size_t i = head; i < head + na; ++i)
            if (samePixels(a[i], b[i])) out[i] = static_cast<std::uint32_t>(i), ++inPlace;
        if (inPlace == na) return;
    }
    // As many commands, but some came where others went (a particle born in one emitter as one died in another
    // after it): the runs matched may pair more.
    std::vector<std::uint32_t> byRuns(b.size(), kUnpaired);
    std::size_t matched = 0;
    const auto ra = runsOf(a, head, head + na), rb = runsOf(b, head, head + nb);
    std::size_t next = 0;
    for (const auto& r : rb) {
        std::size_t k = next;
        while (k < ra.size() && k < next + kRunLookAhead && ra[k].source != r.source) ++k;
        if (k >= ra.size() || ra[k].source != r.source) continue;
        const std::size_t n = std::min(ra[k].to - ra[k].from, r.to - r.from);
        for (std::size_t t = 0; t < n; ++t)
            if (samePixels(a[ra[k].from + t], b[r.from + t]))
                byRuns[r.from + t] = static_cast<std::uint32_t>(ra[k].from + t), ++matched;
        next = k + 1;
    }
    if (na == nb && inPlace >= matched) return;
    for (std::size_t i = head; i < head + nb; ++i) out[i] = byRuns[i];
}

Rect unite(const Rect& a, const Rect& b) {
    float x0 = std::min(a.minX(), b.minX()), y0 = std::min(a.minY(), b.minY());
    float x1 = std::max(a.maxX(), b.maxX()), y1 = std::max(a.maxY(), b.maxY());
    return {x0, y0, x1 - x0, y1 - y0};
}
float areaOf(const Rect& r) { return r.size.width * r.size.height; }

// What stands still in the frame, drawn once into a texture of the screen: the quads that stayed the same for
// some frames, with every clip among them, up to the first render target. A frame over it copies it where it
// draws and sends only the other commands, in their order: those that move (a car beneath the trees, a glow)
// and all after it. Where a moving quad lies beneath a quad of the backdrop, or a quad of the backdrop has
// since changed, the copy would show other pixels: there the frame is drawn from nothing. Shared by the two
// frame records.
struct Backdrop {
    TexturePtr texture;
    std::vector<Command> commands;  // the frame's first commands it was drawn from
    std::vector<bool> held;         // of them, the quads drawn into the texture
    int framesSinceLook = 0;        // drawn frames since it was last (re)considered
    bool standing() const { return texture && !commands.empty(); }
    void drop() {
        texture.reset();
        commands.clear();
        held.clear();
        framesSinceLook = 0;
    }
};

// What stands still above the moving parts of the frame, kept by the back end as a layer (LayerKeeper): the quads
// that stayed the same for some frames and lie beneath nothing drawn after them but each other (a panel with its
// buttons and labels over drifting smoke). A frame over it sends the other commands and lays the layer over them
// in each rectangle it draws. A quad of it that changes, moves or goes, a clip about one of them that changes, or
// a new quad over one of them takes it down; a new one is drawn once its quads stand still again.
// Shared by the two frame records.
struct Overlay {
    static constexpr int kFirstWait = 8, kLongestWait = 256, kSoon = 64;
    std::shared_ptr<LayerKeeper::Layer> layer;
    std::size_t held = 0;  // the quads drawn into it
    // The render targets its quads show, each with the drawing into it the layer was drawn with.
    std::vector<std::pair<const Texture*, std::vector<Command>>> targets;
    int framesSince = 0;    // drawn frames since it was drawn, dropped or last looked for
    int wait = kFirstWait;  // frames before a layer is looked for
    bool standing() const { return layer != nullptr; }
    void drop() {
        // Gone soon after it was drawn (a picture in it that changes every second): the next waits twice as long.
        if (layer) wait = framesSince < kSoon ? std::min(wait * 2, kLongestWait) : kFirstWait;
        layer.reset();
        held = 0;
        targets.clear();
        framesSince = 0;
    }
};

// Which cells of a coarse grid over the screen some rectangles reach: a quick, cautious test of whether a quad
// meets any of many.
class Coverage {
public:
    explicit Coverage(Size screen)
        : cols_(std::max(1, static_cast<int>(std::ceil(screen.width / kCell)))),
          rows_(std::max(1, static_cast<int>(std::ceil(screen.height / kCell)))),
          cells_(static_cast<std::size_t>(cols_) * static_cast<std::size_t>(rows_)) {}
    void add(const Rect& r) {
        each(r, [&](std::size_t i) {
            cells_[i] = true;
            return false;
        });
    }
    bool meets(const Rect& r) const {
        return each(r, [&](std::size_t i) { return static_cast<bool>(cells_[i]); });
    }

private:
    static constexpr float kCell = 16;
    template <typename F>
    bool each(const Rect& r, F f) const {
        const int x0 = std::clamp(static_cast<int>(std::floor(r.minX() / kCell)), 0, cols_ - 1);
        const int x1 = std::clamp(static_cast<int>(std::floor(r.maxX() / kCell)), 0, cols_ - 1);
        const int y0 = std::clamp(static_cast<int>(std::floor(r.minY() / kCell)), 0, rows_ - 1);
        const int y1 = std::clamp(static_cast<int>(std::floor(r.maxY() / kCell)), 0, rows_ - 1);
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x)
                if (f(static_cast<std::size_t>(y) * static_cast<std::size_t>(cols_) + static_cast<std::size_t>(x)))
                    return true;
        return false;
    }
    int cols_, rows_;
    std::vector<bool> cells_;
};

// One frame's drawing as commands, made by visiting the scene against it; replayed to the real renderer only
// when it differs from the frame drawn last, and then, where the back end keeps its last frame, only where it
// differs. Questions about the output go to the real renderer, and render targets are made by it.
class RecordedFrame final : public FrameRecord {
public:
    RecordedFrame(Renderer& real, std::shared_ptr<Backdrop> backdrop, std::shared_ptr<Overlay> overlay)
        : real_(&real), backdrop_(std::move(backdrop)), overlay_(std::move(overlay)) {
        designSize_ = real.designSize();
    }
    Renderer* real() const override { return real_; }
    void setDesignSize(Size size) override {
        designSize_ = size;
        real_->setDesignSize(size);
    }
    Size outputSize() const override { return real_->outputSize(); }
    bool drawsPixels() const override { return real_->drawsPixels(); }
    void beginFrame(Color4B clear) override {
        clear_ = clear;
        commands_.clear();
        clips_.assign(1, Rect(0, 0, designSize_.width, designSize_.height));
        targets_ = 0;
        hasTargets_ = false;
    }
    void endFrame() override {}
    void drawQuad(const Texture* texture, const Quad& quad) override {
        if (texture) texture->markUsed();  // drawn on screen, even when the frame is not drawn again
        Command c{Op::Quad, texture, texture ? texture->serial() : 0};
        c.quad = quad;
        c.ofTarget = texture && texture->renderTarget;
        if (targets_ == 0) {
            c.bounds = cornersBox(quad).intersection(clips_.back());
        }
        commands_.push_back(c);
    }
    void drawQuads(const TexturedQuad* quads, std::size_t count) override {
        commands_.reserve(commands_.size() + count);
        for (std::size_t i = 0; i < count; ++i) RecordedFrame::drawQuad(quads[i].texture, quads[i].quad);
    }
    void pushClip(const Rect& rect) override {
        Command c{Op::PushClip};
        c.rect = rect;
        if (targets_ == 0) {
            c.bounds = clips_.back();  // what lay in the outer clip may be shown or hidden by this one
            clips_.push_back(clips_.back().intersection(rect));
        }
        commands_.push_back(c);
    }
    void popClip() override {
        if (targets_ == 0 && clips_.size() > 1) clips_.pop_back();
        commands_.push_back({Op::PopClip});
    }
    TexturePtr createRenderTarget(int width, int height) override { return real_->createRenderTarget(width, height); }
    void beginTarget(Texture& target, Color4B clear) override {
        Command c{Op::BeginTarget, &target, target.serial()};
        c.clear = clear;
        commands_.push_back(c);
        ++targets_;
        hasTargets_ = true;
    }
    void endTarget() override {
        commands_.push_back({Op::EndTarget});
        if (targets_ > 0) --targets_;
    }

    bool sameAs(const FrameRecord& other) const override {
        const auto& last = static_cast<const RecordedFrame&>(other);
        return clear_ == last.clear_ && commands_ == last.commands_;
    }

    Drawn present(FrameRecord& other, bool forced, float& area) override {
        auto& last = static_cast<RecordedFrame&>(other);
        area = 0;
        if (!forced && sameAs(last)) return Drawn::Unchanged;
        follow(last);
        followBackdrop(last, forced);
        const bool inPart = !forced && damage(last, damageRects_);
        Drawn drawn = Drawn::Whole;
        if (inPart && !drawsInPart(damageRects_)) {
            drawn = Drawn::Hidden;  // changed only beneath what hides it: the pixels stand as they are
        } else if (inPart && replayIn(damageRects_, area)) {
            drawn = Drawn::Partial;
        } else {
            area = replay();
        }
        last.swap(*this);
        return drawn;
    }

    // Pairs this frame's commands with the last frame's and counts how long each has stood still.
    void follow(const RecordedFrame& last) {
        pairCommands(last.commands_, commands_, pairs_);
        still_.assign(commands_.size(), 1);
        const bool sameScreen = clear_ == last.clear_ && designSize_ == last.designSize_;
        for (std::size_t i = 0; i < commands_.size() && sameScreen; ++i)
            if (pairs_[i] != kUnpaired)
                still_[i] = static_cast<std::uint16_t>(std::min<int>(last.still_[pairs_[i]] + 1, 0xffff));
    }

    // Where this frame differs from `last` (paired by follow), as a few rectangles of the screen (design
    // units); false when it should be drawn whole: another clear colour or size, or changes over most of the
    // screen. A render target drawn within the frame whose drawing changed gives new pixels to the quads that
    // show it, though their commands look the same: they count as changed where they show the part of the
    // target that changed (a light sweeping over a clipped logo), or whole where that is not known.
    bool damage(const RecordedFrame& last, std::vector<Rect>& out) const {
        out.clear();
        if (!(clear_ == last.clear_) || !(designSize_ == last.designSize_)) return false;
        std::vector<Redrawn> redrawn;
        redrawnTargets_.clear();
        if (hasTargets_ || last.hasTargets_) {
            const auto now = targetBlocks(), before = last.targetBlocks();
            auto note = [&](const Texture* target, const std::vector<Rect>* where) {
                auto it = std::find_if(redrawn.begin(), redrawn.end(),
                                       [&](const Redrawn& r) { return r.target == target; });
                if (it == redrawn.end()) it = redrawn.insert(redrawn.end(), Redrawn{target, false, {}});
                if (!where) {
                    it->everywhere = true;
                } else {
                    it->where.insert(it->where.end(), where->begin(), where->end());
                }
            };
            auto drawnOnce = [&](const Texture* t) {
                auto again = [&](const Block& b) { return b.target == t && b.nth > 0; };
                return std::none_of(now.begin(), now.end(), again) && std::none_of(before.begin(), before.end(), again);
            };
            std::vector<Rect> where;
            for (const auto& x : now) {
                auto y = std::find_if(before.begin(), before.end(),
                                      [&](const Block& b) { return b.target == x.target && b.nth == x.nth; });
                if (y == before.end()) {
                    note(x.target, nullptr);
                    continue;
                }
                where.clear();
                const bool known = changedWithin(x, last, *y, where);
                if (known && where.empty()) continue;  // drawn as before
                note(x.target, known && drawnOnce(x.target) ? &where : nullptr);
            }
            for (const auto& y : before)
                if (std::none_of(now.begin(), now.end(), [&](const Block& x) { return x.target == y.target; }))
                    note(y.target, nullptr);
        }
        const auto& a = last.commands_;
        std::vector<bool> paired(a.size());
        for (auto p : pairs_)
            if (p != kUnpaired) paired[p] = true;
        // A change beneath a quad that hides it in both frames (a popup's opaque panel) shows nowhere.
        const auto hidingNow = hiders(commands_, [&](std::size_t i) { return pairs_[i] != kUnpaired; });
        const auto hidingBefore = hiders(a, [&](std::size_t i) { return paired[i]; });
        for (std::size_t i = 0; i < commands_.size(); ++i)
            if (pairs_[i] == kUnpaired) addShown(out, commands_, i, hidingNow);
        for (std::size_t i = 0; i < a.size(); ++i)
            if (!paired[i]) addShown(out, a, i, hidingBefore);
        for (const auto& r : redrawn) redrawnTargets_.push_back(r.target);
        if (!redrawn.empty()) {
            auto shows = [&](const std::vector<Command>& frame, std::size_t i, const std::vector<Hider>& hiding) {
                const Command& c = frame[i];
                // The last frame's textures may be gone: only a target drawn in this frame is looked into.
                if (!c.isQuad() || !c.ofTarget || !c.shows()) return;
                auto r = std::find_if(redrawn.begin(), redrawn.end(),
                                      [&](const Redrawn& x) { return x.target == c.texture; });
                if (r == redrawn.end()) return;
                if (!r->everywhere) {
                    std::vector<Rect> parts;
                    bool mapped = true;
                    for (const Rect& w : r->where) {
                        Rect on;
                        if (!(mapped = shownAt(c, w, on))) break;
                        on = on.intersection(c.bounds);
                        if (on.size.width > 0 && on.size.height > 0) parts.push_back(on);
                    }
                    if (mapped) {
                        for (const Rect& part : parts) addShown(out, frame, i, hiding, &part);
                        return;
                    }
                }
                addShown(out, frame, i, hiding);
            };
            for (std::size_t i = 0; i < a.size(); ++i) shows(a, i, hidingBefore);
            for (std::size_t i = 0; i < commands_.size(); ++i) shows(commands_, i, hidingNow);
        }
        float area = 0;
        for (const auto& r : out) area += areaOf(r);
        return area <= kMostOfTheScreen * designSize_.width * designSize_.height;
    }

    // What a quad hides of what lies beneath it: `inner`, the part it surely covers, and of its sides those where
    // its picture is opaque up to the edge (`whole`: left, right, bottom, top).
    struct Hider {
        std::size_t index, last;  // its command (the first and last of quads joined into one)
        const void* source;
        Rect inner, outer;
        bool whole[4];
    };
    // A quad that hides what lies beneath it: fully opaque (a solid colour, or the opaque core of its picture, at
    // full alpha, blended over or copied) and an upright rectangle. The part it surely covers is the core where it
    // is drawn but for the edges that rounding and filtering soften: a unit, and within the picture as wide as a
    // texel is drawn.
    static bool hides(const Command& c, Hider& h) {
        if (!c.isQuad() || !c.shows() || c.quad.color.a != 255) return false;
        if (c.quad.blend != BlendMode::Alpha && c.quad.blend != BlendMode::None) return false;
        const Vec2* p = c.quad.pos;
        const bool upright = (p[0].y == p[1].y && p[2].y == p[3].y && p[0].x == p[3].x && p[1].x == p[2].x) ||
                             (p[0].x == p[1].x && p[2].x == p[3].x && p[0].y == p[3].y && p[1].y == p[2].y);
        if (!upright) return false;
        const float qx0 = std::min(p[0].x, p[2].x), qx1 = std::max(p[0].x, p[2].x);
        const float qy0 = std::min(p[0].y, p[2].y), qy1 = std::max(p[0].y, p[2].y);
        float x0 = qx0, x1 = qx1, y0 = qy0, y1 = qy1, soft = 0;
        if (c.texture) {
            if (c.texture->renderTarget) return false;
            const Vec2* uv = c.quad.uv;
            const float tw = static_cast<float>(c.texture->width()), th = static_cast<float>(c.texture->height());
            const float u0 = std::min(uv[0].x, uv[2].x), u1 = std::max(uv[0].x, uv[2].x);
            const float v0 = std::min(uv[0].y, uv[2].y), v1 = std::max(uv[0].y, uv[2].y);
            int tx0 = static_cast<int>(std::floor(u0 * tw)), tx1 = static_cast<int>(std::ceil(u1 * tw));
            int ty0 = static_cast<int>(std::floor(v0 * th)), ty1 = static_cast<int>(std::ceil(v1 * th));
            const int part[4] = {tx0, ty0, tx1, ty1};
            const int texels = std::max(1, std::min(tx1 - tx0, ty1 - ty0));
            if (!opaqueCore(*c.texture, tx0, ty0, tx1, ty1)) return false;
            // Where the core's corners are drawn: texture coordinates map onto the quad's sides.
            const Vec2 du1 = uv[1] - uv[0], du3 = uv[3] - uv[0], dp1 = p[1] - p[0], dp3 = p[3] - p[0];
            const float det = du1.x * du3.y - du3.x * du1.y;
            if (std::abs(det) < 1e-9f) return false;
            auto at = [&](int tx, int ty) {
                const float du = static_cast<float>(tx) / tw - uv[0].x, dv = static_cast<float>(ty) / th - uv[0].y;
                const float a = (du * du3.y - dv * du3.x) / det, b = (dv * du1.x - du * du1.y) / det;
                return p[0] + dp1 * a + dp3 * b;
            };
            const Vec2 c0 = at(tx0, ty0), c1 = at(tx1, ty1), p0 = at(part[0], part[1]), p1 = at(part[2], part[3]);
            x0 = std::min(c0.x, c1.x);
            x1 = std::max(c0.x, c1.x);
            y0 = std::min(c0.y, c1.y);
            y1 = std::max(c0.y, c1.y);
            // A side is opaque up to the edge where the core keeps all of the part there; the part's sides lie
            // on the quad's or (taken a texel wider by rounding) just past them.
            h.whole[0] = x0 == std::min(p0.x, p1.x);
            h.whole[1] = x1 == std::max(p0.x, p1.x);
            h.whole[2] = y0 == std::min(p0.y, p1.y);
            h.whole[3] = y1 == std::max(p0.y, p1.y);
            x0 = std::max(qx0, x0);
            x1 = std::min(qx1, x1);
            y0 = std::max(qy0, y0);
            y1 = std::min(qy1, y1);
            soft = std::max(qx1 - qx0, qy1 - qy0) / static_cast<float>(texels);
        } else {
            std::fill(std::begin(h.whole), std::end(h.whole), true);
        }
        // A side short of the edge has soft edges inside the quad, as wide as a texel is drawn.
        auto in = [&](bool whole) { return whole ? 1.f : 2.f + soft; };
        h.inner = Rect(x0 + in(h.whole[0]), y0 + in(h.whole[2]), x1 - x0 - in(h.whole[0]) - in(h.whole[1]),
                       y1 - y0 - in(h.whole[2]) - in(h.whole[3]))
                      .intersection(c.bounds);
        h.outer = Rect(qx0, qy0, qx1 - qx0, qy1 - qy0);
        h.source = c.quad.source;
        return h.inner.size.width >= kLeastHider && h.inner.size.height >= kLeastHider;
    }
    // The quads of a frame that hide what lies beneath them in both frames (those `kept` says are the same). The
    // parts of one picture drawn side by side (a nine-slice panel, on whole pixels so that they meet) hide
    // together across the sides where both are opaque up to the edge.
    template <typename Kept>
    static std::vector<Hider> hiders(const std::vector<Command>& frame, Kept kept) {
        std::vector<Hider> out;
        Hider h{};
        for (std::size_t i = 0; i < frame.size(); ++i) {
            if (!frame[i].isQuad() || !frame[i].shows() || !kept(i) || !hides(frame[i], h)) continue;
            h.index = h.last = i;
            out.push_back(h);
        }
        auto near = [](float a, float b) { return std::abs(a - b) < 0.01f; };
        // Side by side along x, then the rows so made along y.
        for (int pass = 0; pass < 2; ++pass) {
            std::vector<Hider> joined;
            for (const Hider& n : out) {
                if (!joined.empty()) {
                    Hider& j = joined.back();
                    const bool follows = j.source && j.source == n.source && n.index == j.last + 1;
                    if (follows && pass == 0 && near(j.outer.minY(), n.outer.minY()) &&
                        near(j.outer.maxY(), n.outer.maxY()) && near(j.outer.maxX(), n.outer.minX()) && j.whole[1] &&
                        n.whole[0]) {
                        const float y0 = std::max(j.inner.minY(), n.inner.minY()),
                                    y1 = std::min(j.inner.maxY(), n.inner.maxY());
                        j.inner = Rect(j.inner.minX(), y0, n.inner.maxX() - j.inner.minX(), y1 - y0);
                        j.outer = unite(j.outer, n.outer);
                        j.whole[1] = n.whole[1];
                        j.whole[2] = j.whole[2] && n.whole[2];
                        j.whole[3] = j.whole[3] && n.whole[3];
                        j.last = n.last;
                        continue;
                    }
                    const bool above = near(j.outer.maxY(), n.outer.minY()),
                               below = near(n.outer.maxY(), j.outer.minY());
                    if (follows && pass == 1 && near(j.outer.minX(), n.outer.minX()) &&
                        near(j.outer.maxX(), n.outer.maxX()) &&
                        ((above && j.whole[3] && n.whole[2]) || (below && j.whole[2] && n.whole[3]))) {
                        const float x0 = std::max(j.inner.minX(), n.inner.minX()),
                                    x1 = std::min(j.inner.maxX(), n.inner.maxX());
                        const float y0 = std::min(j.inner.minY(), n.inner.minY()),
                                    y1 = std::max(j.inner.maxY(), n.inner.maxY());
                        j.inner = Rect(x0, y0, x1 - x0, y1 - y0);
                        j.outer = unite(j.outer, n.outer);
                        if (above) j.whole[3] = n.whole[3];
                        if (below) j.whole[2] = n.whole[2];
                        j.last = n.last;
                        continue;
                    }
                }
                joined.push_back(n);
            }
            out.swap(joined);
        }
        // The largest first: what a panel hides is gone before the small ones above it cut what is left in pieces.
        std::sort(out.begin(), out.end(),
                  [](const Hider& x, const Hider& y) { return areaOf(x.inner) > areaOf(y.inner); });
        return out;
    }
    // Adds the part of command `i` of `frame` (or `part` of its bounds) that the hiding quads above it (the largest
    // first) leave to be seen.
    void addShown(std::vector<Rect>& out, const std::vector<Command>& frame, std::size_t i,
                  const std::vector<Hider>& hiding, const Rect* part = nullptr) const {
        const Rect& bounds = part ? *part : frame[i].bounds;
        if (bounds.size.width <= 0 || bounds.size.height <= 0) return;
        std::vector<Rect> shown{bounds}, next;
        for (auto h = hiding.begin(); h != hiding.end() && !shown.empty() && shown.size() <= kMostPieces; ++h) {
            if (h->index <= i) continue;
            next.clear();
            for (const Rect& r : shown) cut(r, h->inner, next);
            shown.swap(next);
        }
        for (const Rect& r : shown) addRect(out, r);
    }
    // `r` but for `hole`, in up to four pieces.
    static void cut(const Rect& r, const Rect& hole, std::vector<Rect>& out) {
        const float x0 = std::max(r.minX(), hole.minX()), x1 = std::min(r.maxX(), hole.maxX());
        const float y0 = std::max(r.minY(), hole.minY()), y1 = std::min(r.maxY(), hole.maxY());
        if (x0 >= x1 || y0 >= y1) {
            out.push_back(r);
            return;
        }
        if (y0 > r.minY()) out.emplace_back(r.minX(), r.minY(), r.size.width, y0 - r.minY());
        if (r.maxY() > y1) out.emplace_back(r.minX(), y1, r.size.width, r.maxY() - y1);
        if (x0 > r.minX()) out.emplace_back(r.minX(), y0, x0 - r.minX(), y1 - y0);
        if (r.maxX() > x1) out.emplace_back(x1, y0, r.maxX() - x1, y1 - y0);
    }

    // Places this frame on the standing backdrop: which of its quads the backdrop holds, and where the backdrop
    // cannot be used. A forced frame, another clear colour or size, or a clip among the backdrop's commands
    // that changed takes it down.
    void followBackdrop(const RecordedFrame& last, bool forced) {
        Backdrop& b = *backdrop_;
        if (forced || !(clear_ == last.clear_) || !(designSize_ == last.designSize_)) {
            // A forced frame may follow pixels changed outside the frame, which the backdrop would hide.
            b.drop();
            overlay_->drop();
        }
        ++b.framesSinceLook;
        ++overlay_->framesSince;
        placeOnBackdrop();
        placeOnLayer(last);
    }

    // Draws the whole frame; returns the design area its quads covered.
    float replay() {
        real_->beginFrame(clear_);
        prepareBackdrop();
        prepareLayer();
        float area = 0;
        const Rect all(0, 0, designSize_.width, designSize_.height);
        if (backdrop_->standing() || overlay_->standing()) {
            if (backdrop_->standing()) {
                drawOverBackdrop(all, area);
            } else {
                drawIn(all, false, area);
            }
            targetsDrawn_ = true;  // drawn in order with the frame
            drawUnderLayerUnsafe(all, area);
            targetsDrawn_ = false;
        } else {
            for (const Command& c : commands_) {
                if (c.isQuad()) area += areaOf(c.bounds);
                send(c);
            }
        }
        real_->endFrame();
        return area;
    }

    // Draws only the damaged rectangles over the last frame's pixels: each is cleared (or gets the backdrop)
    // and gets the quads that reach into it, clipped to it. False when the back end keeps no frame to draw over.
    // The pixels are those of the whole frame where the back end draws a cut picture as the uncut one (the SDL
    // back end's kept copies of stretched pictures).
    bool replayIn(const std::vector<Rect>& damage, float& area) {
        if (!real_->beginPartialFrame()) return false;
        prepareBackdrop();
        prepareLayer();
        area = 0;
        drawChangedTargets();
        for (const auto& d : damage) {
            if (backdrop_->standing()) {
                drawOverBackdrop(d, area);
            } else {
                drawIn(d, false, area);
            }
            drawUnderLayerUnsafe(d, area);
        }
        real_->endFrame();
        targetsDrawn_ = false;
        return true;
    }
    // Whether drawing this frame in part draws anything: its changes show, or a render target drawn within it
    // changed (whose pixels a later frame shows).
    bool drawsInPart(const std::vector<Rect>& damage) const { return !damage.empty() || !redrawnTargets_.empty(); }
    void swap(RecordedFrame& o) {
        std::swap(commands_, o.commands_);
        std::swap(clear_, o.clear_);
        std::swap(hasTargets_, o.hasTargets_);
        std::swap(designSize_, o.designSize_);
        std::swap(still_, o.still_);
        std::swap(pairs_, o.pairs_);
        std::swap(onBackdrop_, o.onBackdrop_);
        std::swap(inLayer_, o.inLayer_);
        std::swap(layerUnsafe_, o.layerUnsafe_);
        std::swap(unsafe_, o.unsafe_);
        std::swap(staleHeld_, o.staleHeld_);
    }

private:
    // Past this share of the screen a frame is drawn whole: the clips and the quads sent twice cost more.
    static constexpr float kMostOfTheScreen = 0.6f;
    static constexpr std::size_t kMaxDamage = 8;
    static constexpr float kMergeGrowth = 1.25f;
    // A hiding quad smaller than this on a side is not looked at; a change cut into more pieces than this by
    // those above it is not cut further.
    static constexpr float kLeastHider = 8;
    static constexpr std::size_t kMostPieces = 16;
    // A backdrop is drawn of the quads that stood still this many frames, when they cover at least this share
    // of the screen (below it the copy saves little).
    static constexpr int kSteadyFrames = 8;
    static constexpr float kBackdropShare = 0.5f;
    // A standing backdrop is looked at again after this many frames, and drawn again when one of its quads
    // changed or a moving quad has stood still for kSettledFrames since: a clock that ticks once a second
    // stays out of it.
    static constexpr int kLookFrames = 32;
    static constexpr int kSettledFrames = 64;
    // How far a moving quad is taken to reach beyond where it is when a backdrop is drawn (design units).
    static constexpr float kReach = 12;
    // A layer is drawn of the still quads above moving ones when those over moving ones cover this share.
    static constexpr float kLayerShare = 0.02f;
    // Past this many commands in two drawings of a render target whose quads came or went, where they differ is
    // not looked for.
    static constexpr std::size_t kMostTargetQuads = 64;

    // Which of this frame's quads the standing backdrop holds (paired in order with those drawn into it), and
    // the rectangles where it shows other pixels than the frame: a held quad that changed since, or a quad
    // drawn over the backdrop that lies beneath a held one.
    void placeOnBackdrop() {
        Backdrop& b = *backdrop_;
        onBackdrop_.assign(commands_.size(), false);
        unsafe_.clear();
        staleHeld_ = false;
        if (!b.standing()) return;
        std::vector<std::uint32_t> pairs;
        pairCommands(b.commands, commands_, pairs);
        std::vector<bool> found(b.commands.size());
        std::size_t end = 0;  // past the last held quad
        for (std::size_t i = 0; i < commands_.size(); ++i) {
            if (pairs[i] == kUnpaired) continue;
            found[pairs[i]] = true;
            if (b.held[pairs[i]]) {
                onBackdrop_[i] = true;
                end = i + 1;
            }
        }
        for (std::size_t i = 0; i < b.commands.size(); ++i) {
            if (found[i]) continue;
            // The backdrop's clips hold its quads where they were: not followed.
            if (!b.commands[i].isQuad()) return dropBackdrop();
            if (!b.held[i] || !b.commands[i].shows()) continue;
            addRect(unsafe_, b.commands[i].bounds);
            staleHeld_ = true;
        }
        for (std::size_t i = 0; i < end; ++i) {
            const Command& l = commands_[i];
            if (onBackdrop_[i]) continue;
            if (!l.isQuad()) {
                if (pairs[i] == kUnpaired) return dropBackdrop();  // a new clip or target among the held quads
                continue;
            }
            // As drawn into the backdrop, a quad it left out lies beneath none it holds: only what moved since may.
            if (!l.shows() || pairs[i] != kUnpaired) continue;
            for (std::size_t j = i + 1; j < end; ++j) {
                if (!onBackdrop_[j] || !commands_[j].shows()) continue;
                const Rect over = l.bounds.intersection(commands_[j].bounds);
                if (over.size.width > 0 && over.size.height > 0) addRect(unsafe_, over);
            }
        }
    }
    void dropBackdrop() {
        backdrop_->drop();
        onBackdrop_.assign(commands_.size(), false);
        unsafe_.clear();
    }

    // Which of this frame's quads the standing layer holds: those paired with one it held in the last frame. A quad
    // it holds that changed, moved or went, a clip about one it holds that changed, or a new quad over one it holds
    // takes it down.
    void placeOnLayer(const RecordedFrame& last) {
        Overlay& o = *overlay_;
        inLayer_.assign(commands_.size(), false);
        layerUnsafe_.clear();
        if (!o.standing()) return;
        if (last.inLayer_.size() != last.commands_.size()) return dropLayer();
        std::size_t count = 0, first = commands_.size();
        std::vector<bool> paired(last.commands_.size());
        for (std::size_t i = 0; i < commands_.size(); ++i) {
            if (pairs_[i] == kUnpaired) continue;
            paired[pairs_[i]] = true;
            if (!last.inLayer_[pairs_[i]]) continue;
            inLayer_[i] = true;
            ++count;
            first = std::min(first, i);
        }
        if (count != o.held) return dropLayer();
        if (clipChangedAbout(commands_, inLayer_, [&](std::size_t i) { return pairs_[i] != kUnpaired; }) ||
            clipChangedAbout(last.commands_, last.inLayer_,
                             [&](std::size_t i) { return static_cast<bool>(paired[i]); }))
            return dropLayer();
        // As drawn into the layer, the quads after one it holds lie beside it: only one new since may lie over it.
        Coverage held(designSize_);
        for (std::size_t i = first; i < commands_.size(); ++i) {
            const Command& c = commands_[i];
            if (!c.isQuad() || !c.shows()) continue;
            if (inLayer_[i]) {
                held.add(c.bounds);
            } else if (pairs_[i] == kUnpaired && held.meets(c.bounds) && overHeld(c.bounds, first, i)) {
                return dropLayer();
            }
        }
        // Where a render target it shows is drawn otherwise than when the layer was drawn, the layer shows other
        // pixels: drawn without it there.
        if (o.targets.empty()) return;
        const auto blocks = targetBlocks();
        for (const auto& [target, drawing] : o.targets) {
            const Block* now = nullptr;
            for (const Block& b : blocks)
                if (b.target == target) {
                    if (now) return dropLayer();  // drawn more than once
                    now = &b;
                }
            std::vector<Rect> where;
            if (!now || !drawingChanged(commands_.data() + now->from, now->to - now->from, drawing.data(),
                                        drawing.size(), where))
                return dropLayer();
            for (std::size_t i = 0; i < commands_.size() && !where.empty(); ++i) {
                if (!inLayer_[i] || commands_[i].texture != target) continue;
                for (const Rect& w : where) {
                    Rect on;
                    if (!shownAt(commands_[i], w, on)) return dropLayer();
                    addRect(layerUnsafe_, on.intersection(commands_[i].bounds));
                }
            }
        }
    }
    // Whether a quad of `frame` that the layer holds lies within a clip that is not `kept` from the other frame.
    template <typename Kept>
    static bool clipChangedAbout(const std::vector<Command>& frame, const std::vector<bool>& held, Kept kept) {
        std::vector<bool> open;  // of the clips open outside render targets, whether each changed
        int depth = 0;
        std::size_t changed = 0;
        for (std::size_t i = 0; i < frame.size(); ++i) {
            const Command& c = frame[i];
            if (c.op == Op::BeginTarget) ++depth;
            if (c.op == Op::EndTarget) --depth;
            if (depth > 0) continue;
            if (c.op == Op::PushClip) {
                open.push_back(!kept(i));
                changed += open.back();
            } else if (c.op == Op::PopClip && !open.empty()) {
                changed -= open.back();
                open.pop_back();
            } else if (c.isQuad() && held[i] && changed > 0) {
                return true;
            }
        }
        return false;
    }
    // Whether `r` meets a quad the layer holds among this frame's commands from..to.
    bool overHeld(const Rect& r, std::size_t from, std::size_t to) const {
        for (std::size_t j = from; j < to; ++j)
            if (inLayer_[j] && commands_[j].shows() && commands_[j].bounds.intersects(r)) return true;
        return false;
    }
    void dropLayer() {
        overlay_->drop();
        inLayer_.assign(commands_.size(), false);
        layerUnsafe_.clear();
    }

    // Draws the layer when quads above moving ones have stood still for kSettledFrames and the back end keeps
    // layers of the screen's design units as pixels. It holds a still quad when nothing drawn after it but what it
    // holds reaches it (a moving quad taken a little larger), and is worth it when some lie over moving quads.
    void prepareLayer() {
        Overlay& o = *overlay_;
        if (o.standing() || o.framesSince < o.wait) return;
        o.framesSince = 0;
        auto* keeper = dynamic_cast<LayerKeeper*>(real_);
        const Size out = real_->outputSize();
        if (!keeper || !real_->drawsPixels() || std::abs(out.width - designSize_.width) > 0.5f ||
            std::abs(out.height - designSize_.height) > 0.5f)
            return;
        const std::size_t n = commands_.size();
        const auto blocks = targetBlocks();
        auto drawnOnce = [&](const Texture* target) {
            return std::count_if(blocks.begin(), blocks.end(), [&](const Block& b) { return b.target == target; }) == 1;
        };
        std::vector<bool> held(n);
        Coverage above(designSize_);
        bool any = false;
        for (std::size_t i = n; i-- > 0;) {
            const Command& c = commands_[i];
            if (!c.isQuad() || !c.shows()) continue;
            // Settled as a backdrop's quads drawn again: a clock ticking once a second stays out.
            const bool settled = still_[i] >= kSettledFrames && !onBackdrop_[i];
            // Blends that a line between over black and over white describes; a render target drawn once in the
            // frame and shown flat (where its drawing changes later, the layer is not used).
            Rect on;
            const bool kind = (c.quad.blend == BlendMode::Alpha || c.quad.blend == BlendMode::None) &&
                              (!c.ofTarget || (drawnOnce(c.texture) && shownAt(c, Rect(0, 0, 1, 1), on)));
            held[i] = settled && kind && !above.meets(c.bounds);
            if (!held[i]) {
                const float grow = still_[i] >= kSteadyFrames ? 0 : kReach;
                above.add(Rect(c.bounds.minX() - grow, c.bounds.minY() - grow, c.bounds.size.width + 2 * grow,
                               c.bounds.size.height + 2 * grow));
            }
            any = any || held[i];
        }
        if (!any) return;
        // Worth keeping where what it holds lies over what moves: over it, the frames drawn in part draw it.
        Coverage moving(designSize_);
        float over = 0;
        for (std::size_t i = 0; i < n; ++i) {
            const Command& c = commands_[i];
            if (!c.isQuad() || !c.shows()) continue;
            if (held[i] && moving.meets(c.bounds)) over += areaOf(c.bounds);
            if (!held[i] && !onBackdrop_[i] && still_[i] < kSteadyFrames) moving.add(c.bounds);
        }
        if (over < kLayerShare * designSize_.width * designSize_.height) return;
        // The targets it shows hold this frame's drawing when it is drawn (before the frame draws them).
        std::vector<std::pair<const Texture*, std::vector<Command>>> targets;
        for (std::size_t i = 0; i < n; ++i) {
            const Command& c = commands_[i];
            if (!held[i] || !c.ofTarget) continue;
            if (std::any_of(targets.begin(), targets.end(), [&](const auto& t) { return t.first == c.texture; }))
                continue;
            for (const Block& b : blocks)
                if (b.target == c.texture) {
                    for (std::size_t k = b.from; k < b.to; ++k) send(commands_[k]);
                    targets.emplace_back(c.texture,
                                         std::vector<Command>(commands_.begin() + static_cast<std::ptrdiff_t>(b.from),
                                                              commands_.begin() + static_cast<std::ptrdiff_t>(b.to)));
                }
        }
        auto layer = keeper->keepLayer([&] {
            int depth = 0, open = 0;
            for (std::size_t i = 0; i < n; ++i) {
                const Command& c = commands_[i];
                if (c.op == Op::BeginTarget) ++depth;
                const bool inTarget = depth > 0;
                if (c.op == Op::EndTarget) --depth;
                if (inTarget) continue;  // their pixels are drawn with the frame
                if (c.op == Op::PushClip) ++open;
                if (c.op == Op::PopClip) --open;
                if (!c.isQuad() || held[i]) send(c);
            }
            for (; open > 0; --open) real_->popClip();
        });
        if (!layer) {
            o.wait = Overlay::kLongestWait;  // not kept here: asked again now and then
            return;
        }
        o.layer = std::move(layer);
        o.held = static_cast<std::size_t>(std::count(held.begin(), held.end(), true));
        o.targets = std::move(targets);
        inLayer_ = std::move(held);
        layerUnsafe_.clear();
    }

    // Draws the backdrop when its quads have stood still long enough and the back end draws the screen's
    // design units as pixels; draws it again over the frame's commands when it no longer fits them well.
    void prepareBackdrop() {
        Backdrop& b = *backdrop_;
        if (b.framesSinceLook < (b.standing() ? kLookFrames : kSteadyFrames)) return;
        b.framesSinceLook = 0;
        const Size out = real_->outputSize();
        if (!real_->drawsPixels() || std::abs(out.width - designSize_.width) > 0.5f ||
            std::abs(out.height - designSize_.height) > 0.5f)
            return;
        // Not into a render target's drawing, nor over a quad that shows one: their pixels change by themselves.
        std::size_t length = commands_.size();
        for (std::size_t i = 0; i < length; ++i) {
            const Command& c = commands_[i];
            if (c.op == Op::BeginTarget || (c.isQuad() && c.texture && c.texture->renderTarget)) length = i;
        }
        const bool again = b.standing();
        bool worth = !again || staleHeld_;
        // A still quad over one that moves is drawn over the backdrop too, after it, as in the frame.
        std::vector<bool> held(length);
        std::vector<Rect> lifted;  // where the quads drawn over the backdrop so far reach
        float area = 0;
        for (std::size_t i = 0; i < length; ++i) {
            const Command& c = commands_[i];
            if (!c.isQuad()) continue;
            const bool settled = still_[i] >= (again ? kSettledFrames : kSteadyFrames);
            bool hold = onBackdrop_[i] || settled;
            if (hold && c.shows())
                hold = std::none_of(lifted.begin(), lifted.end(),
                                    [&](const Rect& r) { return r.intersects(c.bounds); });
            if (!hold && c.shows()) {
                const float grow = onBackdrop_[i] || settled ? 0 : kReach;
                lifted.emplace_back(c.bounds.minX() - grow, c.bounds.minY() - grow, c.bounds.size.width + 2 * grow,
                                    c.bounds.size.height + 2 * grow);
            }
            held[i] = hold;
            if (hold && !onBackdrop_[i] && c.shows()) worth = true;
            if (hold) area += areaOf(c.bounds);
        }
        if (area < kBackdropShare * designSize_.width * designSize_.height) {
            if (again) dropBackdrop();  // what still stands is too little to be worth the copy
            return;
        }
        if (!worth) return;
        const int w = static_cast<int>(std::lround(designSize_.width)),
                  h = static_cast<int>(std::lround(designSize_.height));
        TexturePtr texture = b.texture;
        if (!texture || texture->width() != w || texture->height() != h) texture = real_->createRenderTarget(w, h);
        if (!texture) return;
        int open = 0;
        real_->beginTarget(*texture, clear_);
        for (std::size_t i = 0; i < length; ++i) {
            const Command& c = commands_[i];
            if (c.op == Op::PushClip) ++open;
            if (c.op == Op::PopClip) --open;
            if (!c.isQuad() || held[i]) send(c);
        }
        for (; open > 0; --open) real_->popClip();
        real_->endTarget();
        b.texture = std::move(texture);
        b.commands.assign(commands_.begin(), commands_.begin() + static_cast<std::ptrdiff_t>(length));
        b.held = std::move(held);
        placeOnBackdrop();
    }
    // Draws once, before the changed rectangles, the drawing into each render target that changed since the last
    // frame (the others hold their pixels); not when a target is drawn more than once in the frame, whose quads
    // between would show another drawing: then each rectangle draws them all.
    void drawChangedTargets() {
        targetsDrawn_ = false;
        if (!hasTargets_) return;
        std::vector<std::pair<std::size_t, std::size_t>> blocks;  // the outermost: from BeginTarget to EndTarget
        std::vector<const Texture*> seen;
        for (std::size_t i = 0, depth = 0; i < commands_.size(); ++i) {
            if (commands_[i].op == Op::BeginTarget) {
                if (depth++ == 0) blocks.push_back({i, commands_.size()});
                if (std::find(seen.begin(), seen.end(), commands_[i].texture) != seen.end()) return;
                seen.push_back(commands_[i].texture);
            }
            if (commands_[i].op == Op::EndTarget && depth > 0 && --depth == 0) blocks.back().second = i + 1;
        }
        for (const auto& [from, to] : blocks)
            if (std::find(redrawnTargets_.begin(), redrawnTargets_.end(), commands_[from].texture) !=
                redrawnTargets_.end())
                for (std::size_t i = from; i < to; ++i) send(commands_[i]);
        targetsDrawn_ = true;
    }

    // Draws `d` from the backdrop and what it does not hold, then draws again from nothing where the backdrop
    // shows other pixels than the frame.
    void drawOverBackdrop(const Rect& d, float& area, bool underLayer = true) const {
        drawIn(d, true, area, underLayer);
        for (const auto& u : unsafe_) {
            const Rect r = u.intersection(d);
            if (r.size.width > 0 && r.size.height > 0) drawIn(r, false, area, underLayer);
        }
    }

    // Draws again without the layer the parts of `d` where the standing layer shows other pixels.
    void drawUnderLayerUnsafe(const Rect& d, float& area) const {
        if (!overlay_->standing()) return;
        for (const auto& u : layerUnsafe_) {
            const Rect r = u.intersection(d);
            if (r.size.width <= 0 || r.size.height <= 0) continue;
            if (backdrop_->standing()) {
                drawOverBackdrop(r, area, false);
            } else {
                drawIn(r, false, area, false);
            }
        }
    }

    // Draws the frame's commands that reach into `d`, clipped to it: over a copy of the backdrop (without the
    // quads it holds) or over the clear colour, and under the standing layer (without the quads it holds).
    void drawIn(const Rect& d, bool overBackdrop, float& area, bool underLayer = true) const {
        const bool layered = underLayer && overlay_->standing();
        int depth = 0;  // within a render target: drawn whole, as it was, unless drawn once for the frame
        real_->pushClip(d);
        if (overBackdrop) {
            copyBackdrop(d);
        } else {
            Quad fill;
            fill.pos[0] = {d.minX() - 1, d.minY() - 1};
            fill.pos[1] = {d.maxX() + 1, d.minY() - 1};
            fill.pos[2] = {d.maxX() + 1, d.maxY() + 1};
            fill.pos[3] = {d.minX() - 1, d.maxY() + 1};
            fill.color = clear_;
            fill.blend = BlendMode::None;
            real_->drawQuad(nullptr, fill);
        }
        area += areaOf(d);
        for (std::size_t i = 0; i < commands_.size(); ++i) {
            const Command& c = commands_[i];
            if (c.op == Op::BeginTarget) ++depth;
            const bool inTarget = depth > 0;
            if (c.op == Op::EndTarget) --depth;
            if (inTarget && targetsDrawn_) continue;
            if (c.isQuad() && !inTarget) {
                if ((overBackdrop && onBackdrop_[i]) || (layered && inLayer_[i]) || !c.shows() ||
                    !c.bounds.intersects(d))
                    continue;
                area += areaOf(c.bounds.intersection(d));
            }
            send(c);
        }
        if (layered && !dynamic_cast<LayerKeeper&>(*real_).drawLayer(*overlay_->layer, d)) {
            // The back end can no longer lay it: drawn again without it.
            overlay_->drop();
            real_->popClip();
            return drawIn(d, false, area, false);
        }
        real_->popClip();
    }

    void copyBackdrop(const Rect& d) const {
        const float w = designSize_.width, h = designSize_.height;
        Quad q;
        q.pos[0] = {d.minX(), d.minY()};
        q.pos[1] = {d.maxX(), d.minY()};
        q.pos[2] = {d.maxX(), d.maxY()};
        q.pos[3] = {d.minX(), d.maxY()};
        const float u0 = d.minX() / w, u1 = d.maxX() / w, top = 1 - d.maxY() / h, bottom = 1 - d.minY() / h;
        q.uv[0] = {u0, bottom};
        q.uv[1] = {u1, bottom};
        q.uv[2] = {u1, top};
        q.uv[3] = {u0, top};
        q.blend = BlendMode::None;
        real_->drawQuad(backdrop_->texture.get(), q);
    }

    void send(const Command& c) const {
        switch (c.op) {
            case Op::Quad: real_->drawQuad(c.texture, c.quad); break;
            case Op::PushClip: real_->pushClip(c.rect); break;
            case Op::PopClip: real_->popClip(); break;
            case Op::BeginTarget: real_->beginTarget(*const_cast<Texture*>(c.texture), c.clear); break;
            case Op::EndTarget: real_->endTarget(); break;
        }
    }

    // The drawing into each render target: its commands from its BeginTarget to its EndTarget, and which
    // drawing of that target in the frame it is.
    struct Block {
        const Texture* target;
        int nth;
        std::size_t from, to;
    };
    std::vector<Block> targetBlocks() const {
        std::vector<Block> out;
        std::vector<std::size_t> open;
        for (std::size_t i = 0; i < commands_.size(); ++i) {
            if (commands_[i].op == Op::BeginTarget) open.push_back(i);
            if (commands_[i].op != Op::EndTarget || open.empty()) continue;
            const std::size_t from = open.back();
            open.pop_back();
            const Texture* t = commands_[from].texture;
            int nth = 0;
            for (const auto& b : out) nth += b.target == t;
            out.push_back({t, nth, from, i + 1});
        }
        return out;
    }
    // A render target whose drawing changed, and where in it (its own units), unless everywhere.
    struct Redrawn {
        const Texture* target;
        bool everywhere;
        std::vector<Rect> where;
    };
    // Where the drawing into a target, block `x` of this frame against block `y` of `last`, differs: the boxes of
    // the quads that changed, before and after. False when that cannot be told: another clear colour or number of
    // commands, a clip or a target within, or a quad that shows a render target (whose pixels change by themselves).
    bool changedWithin(const Block& x, const RecordedFrame& last, const Block& y, std::vector<Rect>& where) const {
        return drawingChanged(commands_.data() + x.from, x.to - x.from, last.commands_.data() + y.from, y.to - y.from,
                              where);
    }
    static bool drawingChanged(const Command* a, std::size_t na, const Command* b, std::size_t nb,
                               std::vector<Rect>& where) {
        if (na < 2 || nb < 2 || !(a[0] == b[0])) return false;
        if (na == nb && std::equal(a, a + na, b)) return true;  // drawn as before
        auto box = [](const Quad& q) {
            // A texel more on each side: a filtered or rounded edge reaches into the next pixel.
            const Rect r = cornersBox(q);
            return Rect(r.minX() - 1, r.minY() - 1, r.size.width + 2, r.size.height + 2);
        };
        for (const auto* c : {a, b})
            for (std::size_t k = 1; k + 1 < (c == a ? na : nb); ++k)
                if (!c[k].isQuad() || c[k].ofTarget) return false;
        if (na == nb) {
            for (std::size_t k = 1; k + 1 < na; ++k) {
                if (a[k] == b[k]) continue;
                where.push_back(box(a[k].quad));
                where.push_back(box(b[k].quad));
            }
            return true;
        }
        // Quads came or went (one left the target): those matched in order stand, the others changed.
        if (na + nb > kMostTargetQuads) return false;
        std::vector<bool> matched(nb);
        for (std::size_t k = 1, next = 1; k + 1 < na; ++k) {
            std::size_t j = next;
            while (j + 1 < nb && !(a[k] == b[j])) ++j;
            if (j + 1 < nb) {
                matched[j] = true;
                next = j + 1;
            } else {
                where.push_back(box(a[k].quad));
            }
        }
        for (std::size_t j = 1; j + 1 < nb; ++j)
            if (!matched[j]) where.push_back(box(b[j].quad));
        return true;
    }
    // Where a quad that shows a render target shows the part `r` of it (the target's units, y up as drawn into it):
    // the bounds of that part carried through the quad's mapping of texture coordinates to the screen. False where
    // the mapping is not affine (a quad turned in depth) or flat.
    static bool shownAt(const Command& c, const Rect& r, Rect& on) {
        const Size size = c.texture->size();
        if (size.width <= 0 || size.height <= 0) return false;
        const Vec2* uv = c.quad.uv;
        const Vec2* p = c.quad.pos;
        const Vec2 du1 = uv[1] - uv[0], du3 = uv[3] - uv[0], dp1 = p[1] - p[0], dp3 = p[3] - p[0];
        const float det = du1.x * du3.y - du3.x * du1.y;
        if (std::abs(det) < 1e-9f) return false;
        auto at = [&](Vec2 t) {
            const float du = t.x - uv[0].x, dv = t.y - uv[0].y;
            const float a = (du * du3.y - dv * du3.x) / det, b = (dv * du1.x - du * du1.y) / det;
            return p[0] + dp1 * a + dp3 * b;
        };
        const Vec2 fourth = at(uv[2]);
        if (std::abs(fourth.x - p[2].x) > 0.05f || std::abs(fourth.y - p[2].y) > 0.05f) return false;
        float x0 = 0, x1 = 0, y0 = 0, y1 = 0;
        for (int i = 0; i < 4; ++i) {
            const float tx = i == 1 || i == 2 ? r.maxX() : r.minX(), ty = i >= 2 ? r.maxY() : r.minY();
            const Vec2 s = at({tx / size.width, 1 - ty / size.height});
            x0 = i == 0 ? s.x : std::min(x0, s.x);
            x1 = i == 0 ? s.x : std::max(x1, s.x);
            y0 = i == 0 ? s.y : std::min(y0, s.y);
            y1 = i == 0 ? s.y : std::max(y1, s.y);
        }
        on = Rect(x0, y0, x1 - x0, y1 - y0);
        return true;
    }

    // Adds a rectangle, grown to whole units and a unit more for the edges a filtered quad softens, and
    // merged with those it meets where their union is not much larger (else they overlap: the overlap is drawn
    // twice, alike); past kMaxDamage rectangles the pair whose union grows least is merged.
    void addRect(std::vector<Rect>& out, const Rect& r) const {
        if (r.size.width <= 0 || r.size.height <= 0) return;
        float x0 = std::floor(r.minX()) - 1, y0 = std::floor(r.minY()) - 1;
        float x1 = std::ceil(r.maxX()) + 1, y1 = std::ceil(r.maxY()) + 1;
        Rect add = Rect(x0, y0, x1 - x0, y1 - y0).intersection(Rect(0, 0, designSize_.width, designSize_.height));
        if (add.size.width <= 0 || add.size.height <= 0) return;
        for (bool merged = true; merged;) {
            merged = false;
            for (std::size_t i = 0; i < out.size(); ++i)
                if (out[i].intersects(add) &&
                    areaOf(unite(add, out[i])) <= kMergeGrowth * (areaOf(add) + areaOf(out[i]))) {
                    add = unite(add, out[i]);
                    out.erase(out.begin() + static_cast<std::ptrdiff_t>(i));
                    merged = true;
                    break;
                }
        }
        out.push_back(add);
        while (out.size() > kMaxDamage) {
            std::size_t bi = 0, bj = 1;
            float best = -1;
            for (std::size_t i = 0; i < out.size(); ++i)
                for (std::size_t j = i + 1; j < out.size(); ++j) {
                    float grow = areaOf(unite(out[i], out[j])) - areaOf(out[i]) - areaOf(out[j]);
                    if (best < 0 || grow < best) {
                        best = grow;
                        bi = i;
                        bj = j;
                    }
                }
            Rect u = unite(out[bi], out[bj]);
            out.erase(out.begin() + static_cast<std::ptrdiff_t>(bj));
            out.erase(out.begin() + static_cast<std::ptrdiff_t>(bi));
            addRect(out, u);
        }
    }

    Renderer* real_;
    std::shared_ptr<Backdrop> backdrop_;
    Color4B clear_{};
    std::vector<Command> commands_;
    std::vector<Rect> clips_;
    int targets_ = 0;
    bool hasTargets_ = false;
    std::vector<std::uint32_t> pairs_;  // each command's in the last frame (follow)
    std::vector<std::uint16_t> still_;  // frames in a row, this one too, that each command drew the same pixels
    std::vector<bool> onBackdrop_;      // the quads the standing backdrop holds
    std::shared_ptr<Overlay> overlay_;
    std::vector<bool> inLayer_;      // the quads the standing layer holds
    std::vector<Rect> layerUnsafe_;  // where it shows other pixels than this frame (a target it shows changed)
    std::vector<Rect> unsafe_;       // where the backdrop shows other pixels than this frame
    bool staleHeld_ = false;         // a quad it holds has changed since
    mutable std::vector<const Texture*> redrawnTargets_;  // render targets whose drawing changed (damage)
    bool targetsDrawn_ = false;                           // this frame's changed render targets are drawn (replayIn)
    std::vector<Rect> damageRects_;                       // scratch of present()
};

}  // namespace

std::pair<std::unique_ptr<FrameRecord>, std::unique_ptr<FrameRecord>> FrameRecord::makePair(Renderer& real) {
    auto backdrop = std::make_shared<Backdrop>();
    auto overlay = std::make_shared<Overlay>();
    return {std::make_unique<RecordedFrame>(real, backdrop, overlay),
            std::make_unique<RecordedFrame>(real, backdrop, overlay)};
}

}  // namespace engine
