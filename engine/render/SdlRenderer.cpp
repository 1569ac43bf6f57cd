#include "engine/render/SdlRenderer.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <unordered_map>

#include "engine/core/Log.h"
#include "engine/render/BlendLoop.h"
#include "engine/render/Opacity.h"
#include "engine/render/TriangleSpans.h"

namespace engine {

namespace {
struct Native {
    SDL_Texture* texture = nullptr;
    const void* owner = nullptr;
    // A render target's pixels read back for our own triangle loop, in `readFormat` (0: none); dropped when it is
    // drawn into again.
    std::vector<Uint32> pixels;
    Uint32 readFormat = 0;
};

std::shared_ptr<void> wrapNative(SDL_Texture* t, const void* owner, const std::shared_ptr<int>& alive) {
    std::weak_ptr<int> token = alive;
    auto* n = new Native{t, owner, {}, 0};
    return std::shared_ptr<void>(n, [token](void* p) {
        auto* n = static_cast<Native*>(p);
        // The renderer frees its own textures when it goes first.
        if (!token.expired() && n->texture) SDL_DestroyTexture(n->texture);
        delete n;
    });
}

SDL_BlendMode sdlBlend(BlendMode m) {
    switch (m) {
        case BlendMode::Additive: return SDL_BLENDMODE_ADD;
        case BlendMode::None: return SDL_BLENDMODE_NONE;
        case BlendMode::Multiply: return SDL_BLENDMODE_MOD;
        case BlendMode::Erase:
            return SDL_ComposeCustomBlendMode(SDL_BLENDFACTOR_ZERO, SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA,
                                              SDL_BLENDOPERATION_ADD, SDL_BLENDFACTOR_ZERO,
                                              SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA, SDL_BLENDOPERATION_ADD);
        case BlendMode::Alpha: break;
    }
    return SDL_BLENDMODE_BLEND;
}

bool near(float a, float b) { return std::abs(a - b) < 0.01f; }

}  // namespace

struct SdlRenderer::KeptCopy {
    SDL_Texture* texture;
    int w, h;
    long lastFrame;
    std::size_t bytes;
    std::vector<Uint32> pixels;        // read back for our own blend loop, in the frame's channel order
    std::vector<std::uint32_t> spans;  // of each row of pixels, the columns with any alpha
    Uint32 pixelFormat = 0;
};

// Stretched pictures at their drawn size, and turned pictures turned once at their own size per kTurnStepDegrees,
// kept while they are drawn.
struct SdlRenderer::KeptCopies {
    struct Key {
        std::uint64_t serial;
        int sx, sy, sw, sh;  // the part of the picture
        int cw, ch;          // its size before turning (the part stretched to the drawn shape)
        int step, flip;      // step -1: upright, at the drawn size; from kTurnedStretchSteps: a turned copy stretched
        int ox, oy, vw, vh;  // upright: the part kept of the drawn size (the rest lay off the target)
        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        std::size_t operator()(const Key& k) const {
            std::uint64_t h = k.serial * 0x9e3779b97f4a7c15ull;
            for (int v : {k.sx, k.sy, k.sw, k.sh, k.cw, k.ch, k.step, k.flip, k.ox, k.oy, k.vw, k.vh})
                h = (h ^ static_cast<std::uint64_t>(static_cast<std::uint32_t>(v))) * 0x100000001b3ull;
            return static_cast<std::size_t>(h ^ (h >> 29));
        }
    };
    using Copy = KeptCopy;
    std::unordered_map<Key, Copy, KeyHash> copies;
    std::size_t bytes = 0;
    long frame = 0;
    KeptCopyStats stats;

    ~KeptCopies() { clear(); }
    // A copy just made, kept under its key.
    std::unordered_map<Key, Copy, KeyHash>::iterator keep(const Key& key, SDL_Texture* texture, int w, int h) {
        const std::size_t size = static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4;
        bytes += size;
        ++stats.made;
        return copies.emplace(key, Copy{texture, w, h, frame, size, {}, {}, 0}).first;
    }
    // A kept copy about to be drawn for a quad: marked used this frame, tinted and blended as the quad asks.
    Copy& use(Copy& copy, const Quad& q) {
        copy.lastFrame = frame;
        ++stats.drawn;
        SDL_SetTextureColorMod(copy.texture, q.color.r, q.color.g, q.color.b);
        SDL_SetTextureAlphaMod(copy.texture, q.color.a);
        SDL_SetTextureBlendMode(copy.texture, sdlBlend(q.blend));
        return copy;
    }
    void clear() {
        for (auto& [key, copy] : copies) SDL_DestroyTexture(copy.texture);
        copies.clear();
        bytes = 0;
    }
    // Drops the copies not drawn since `before`, the longest unused first, until no more than `keep` bytes remain.
    void evict(long before, std::size_t keep) {
        if (bytes <= keep) return;
        std::vector<std::pair<long, Key>> old;
        for (const auto& [key, copy] : copies)
            if (copy.lastFrame < before) old.emplace_back(copy.lastFrame, key);
        std::sort(old.begin(), old.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        for (const auto& [used, key] : old) {
            if (bytes <= keep) break;
            auto it = copies.find(key);
            bytes -= it->second.bytes;
            SDL_DestroyTexture(it->second.texture);
            copies.erase(it);
            ++stats.evicted;
        }
    }
};

std::unique_ptr<SdlRenderer> SdlRenderer::create(const Options& o) {
    std::unique_ptr<SdlRenderer> r(new SdlRenderer());
    if (!SDL_WasInit(SDL_INIT_VIDEO) && SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
        log().warn("renderer: no video driver ({}), drawing to a software surface", SDL_GetError());
    // Headless frames draw into a plain surface with the software renderer: no window and no GPU
    // driver, while the (offscreen) video driver still feeds events.
    if (SDL_WasInit(SDL_INIT_VIDEO) && !o.headless) {
        Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
        r->window_ = SDL_CreateWindow(o.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, o.width,
                                      o.height, flags);
        if (r->window_) {
            Uint32 rflags = o.vsync ? SDL_RENDERER_PRESENTVSYNC : 0;
            r->renderer_ = SDL_CreateRenderer(r->window_, -1, rflags | SDL_RENDERER_TARGETTEXTURE);
            if (!r->renderer_) r->renderer_ = SDL_CreateRenderer(r->window_, -1, 0);
        }
        if (!r->renderer_ && r->window_) {
            SDL_DestroyWindow(r->window_);
            r->window_ = nullptr;
        }
    }
    if (!r->renderer_) {
        if (!o.headless) {
            log().error("renderer: cannot open a window: {}", SDL_GetError());
            return nullptr;
        }
        r->surface_ = SDL_CreateRGBSurfaceWithFormat(0, o.width, o.height, 32, SDL_PIXELFORMAT_RGBA32);
        r->renderer_ = r->surface_ ? SDL_CreateSoftwareRenderer(r->surface_) : nullptr;
        if (!r->renderer_) {
            log().error("renderer: cannot draw offscreen: {}", SDL_GetError());
            return nullptr;
        }
    }
    SDL_GetRendererOutputSize(r->renderer_, &r->outW_, &r->outH_);
    SDL_RendererInfo info;
    r->software_ = SDL_GetRendererInfo(r->renderer_, &info) == 0 && info.name && std::string(info.name) == "software";
    r->setKeptCopies(r->software_);
    r->designSize_ = Size(640, 640.f * static_cast<float>(r->outH_) / static_cast<float>(std::max(1, r->outW_)));
    return r;
}

SdlRenderer::~SdlRenderer() {
    kept_.reset();
    alive_.reset();
    if (canvas_) SDL_DestroyTexture(canvas_);
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (window_) SDL_DestroyWindow(window_);
    if (surface_) SDL_FreeSurface(surface_);
}

Size SdlRenderer::outputSize() const { return Size(static_cast<float>(outW_), static_cast<float>(outH_)); }

void SdlRenderer::setWindowSize(int width, int height) {
    if (window_) SDL_SetWindowSize(window_, width, height);
    SDL_GetRendererOutputSize(renderer_, &outW_, &outH_);
    drawnWhole_ = false;
}

void SdlRenderer::startTarget(SDL_Texture* target, Color4B clear) {
    SDL_SetRenderTarget(renderer_, target);
    SDL_RenderSetClipRect(renderer_, nullptr);
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer_, clear.r, clear.g, clear.b, clear.a);
    SDL_RenderClear(renderer_);
}

void SdlRenderer::setKeepFrames(bool on) {
    keepFrames_ = on;
    canvasValid_ = false;
    if (!on && canvas_) {
        SDL_DestroyTexture(canvas_);
        canvas_ = nullptr;
    }
}

bool SdlRenderer::keepsFrames() const { return surface_ || keepFrames_; }

void SdlRenderer::setKeptCopies(bool on) {
    keptCopies_ = on;
    if (!on) {
        kept_.reset();
    } else if (!kept_) {
        kept_ = std::make_unique<KeptCopies>();
    }
}

SdlRenderer::KeptCopyStats SdlRenderer::keptCopyStats() const {
    if (!kept_) return {};
    KeptCopyStats s = kept_->stats;
    s.bytes = kept_->bytes;
    s.count = kept_->copies.size();
    return s;
}

bool SdlRenderer::drawStretched(const Texture& texture, SDL_Texture* tex, const SDL_Rect& src, const SDL_FRect& dst,
                                int flip, const Quad& q) {
    if (texture.renderTarget) return false;
    return drawStretchedCopy(texture.serial(), src, -1, tex, &src, src.w, src.h, dst, flip, q);
}

bool SdlRenderer::drawStretchedCopy(std::uint64_t serial, const SDL_Rect& src, int step, SDL_Texture* from,
                                    const SDL_Rect* part, int fromW, int fromH, const SDL_FRect& dst, int flip,
                                    const Quad& q) {
    const int w = static_cast<int>(std::lround(dst.w)), h = static_cast<int>(std::lround(dst.h));
    if (!kept_ || fromW <= 0 || fromH <= 0 || w <= 0 || h <= 0 || targets_.empty()) return false;
    if (w == fromW && h == fromH && flip == SDL_FLIP_NONE) return false;  // a plain copy already
    // Only the part on the target is kept (a layer larger than the screen).
    const int x = static_cast<int>(std::lround(dst.x)), y = static_cast<int>(std::lround(dst.y));
    const Target& t = targets_.back();
    const int ox = std::max(0, -x), oy = std::max(0, -y);
    const int vw = std::min(w, t.width - x) - ox, vh = std::min(h, t.height - y) - oy;
    if (vw <= 0 || vh <= 0) return true;  // nothing of it shows
    const std::size_t bytes = static_cast<std::size_t>(vw) * static_cast<std::size_t>(vh) * 4;
    if (bytes > kKeptCopyBytes / 4) return false;
    KeptCopies& kc = *kept_;
    const KeptCopies::Key key{serial, src.x, src.y, src.w, src.h, w, h, step, flip, ox, oy, vw, vh};
    auto it = kc.copies.find(key);
    if (it == kc.copies.end()) {
        // In the picture's own format: SDL stretches into it as it would into its scratch copy.
        Uint32 format = SDL_PIXELFORMAT_ABGR8888;
        SDL_QueryTexture(from, &format, nullptr, nullptr, nullptr);
        SDL_Texture* copy = SDL_CreateTexture(renderer_, format, SDL_TEXTUREACCESS_TARGET, vw, vh);
        if (!copy) return false;
        SDL_SetRenderTarget(renderer_, copy);
        SDL_RenderSetClipRect(renderer_, nullptr);
        SDL_SetTextureColorMod(from, 255, 255, 255);
        SDL_SetTextureAlphaMod(from, 255);
        SDL_SetTextureBlendMode(from, SDL_BLENDMODE_NONE);
        const SDL_Rect all{-ox, -oy, w, h};
        SDL_RenderCopyEx(renderer_, from, part, &all, 0, nullptr, static_cast<SDL_RendererFlip>(flip));
        SDL_SetRenderTarget(renderer_, t.texture);
        applyClip();
        it = kc.keep(key, copy, vw, vh);
    }
    KeptCopies::Copy& copy = kc.use(it->second, q);
    const SDL_Rect at{x + ox, y + oy, copy.w, copy.h};
    if (blendCopy(copy, at, q, false)) return true;
    SDL_RenderCopy(renderer_, copy.texture, nullptr, &at);
    return true;
}

bool SdlRenderer::drawTurned(const Texture& texture, SDL_Texture* tex, const SDL_Rect& src, const Vec2* corners,
                             float w, float h, double angle, int flip, const Quad& q) {
    constexpr int kLargest = 256;  // bigger pictures are turned as they are drawn: their copies would cost more
    if (!kept_ || texture.renderTarget || src.w <= 0 || src.h <= 0 || src.w > kLargest || src.h > kLargest || w < 1 ||
        h < 1)
        return false;
    // The part is stretched to the drawn shape at its own size, turned, and then stretched to the drawn size.
    const int longest = std::max(src.w, src.h);
    const float aspect = w / h;
    const int cw = std::max(1, static_cast<int>(std::lround(aspect >= 1 ? longest : longest * aspect)));
    const int ch = std::max(1, static_cast<int>(std::lround(aspect >= 1 ? longest / aspect : longest)));
    if (cw > kLargest || ch > kLargest) return false;
    const int steps = static_cast<int>(std::lround(360.0 / kTurnStepDegrees));
    int step = static_cast<int>(std::lround(angle / kTurnStepDegrees)) % steps;
    if (step < 0) step += steps;
    KeptCopies& tc = *kept_;
    const KeptCopies::Key key{texture.serial(), src.x, src.y, src.w, src.h, cw, ch, step, flip, 0, 0, 0, 0};
    auto it = tc.copies.find(key);
    if (it == tc.copies.end()) {
        const double turn = step * static_cast<double>(kTurnStepDegrees), rad = turn * M_PI / 180.0;
        const double c = std::abs(std::cos(rad)), s = std::abs(std::sin(rad));
        // The turned part fills its copy edge to edge, so that a draw covers the quad's bounds and no more (a
        // frame drawn in part clips there, and a stretched copy cut by a clip would pick its texels afresh).
        const double tw = cw * c + ch * s, th = cw * s + ch * c;
        const int bw = std::max(1, static_cast<int>(std::ceil(tw))), bh = std::max(1, static_cast<int>(std::ceil(th)));
        Uint32 format = SDL_PIXELFORMAT_ABGR8888;
        SDL_QueryTexture(tex, &format, nullptr, nullptr, nullptr);
        SDL_Texture* copy = SDL_CreateTexture(renderer_, format, SDL_TEXTUREACCESS_TARGET, bw, bh);
        if (!copy) return false;
        SDL_SetRenderTarget(renderer_, copy);
        SDL_RenderSetClipRect(renderer_, nullptr);
        SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
        SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 0);
        SDL_RenderClear(renderer_);
        SDL_SetTextureColorMod(tex, 255, 255, 255);
        SDL_SetTextureAlphaMod(tex, 255);
        SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_NONE);
        const float aw = static_cast<float>(cw * bw / tw), ah = static_cast<float>(ch * bh / th);
        const SDL_FRect at{(static_cast<float>(bw) - aw) / 2, (static_cast<float>(bh) - ah) / 2, aw, ah};
        SDL_RenderCopyExF(renderer_, tex, &src, &at, turn, nullptr, static_cast<SDL_RendererFlip>(flip));
        SDL_SetRenderTarget(renderer_, targets_.empty() ? nullptr : targets_.back().texture);
        if (!targets_.empty()) applyClip();
        SDL_SetTextureScaleMode(copy, texture.linearFilter ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
        it = tc.keep(key, copy, bw, bh);
    }
    KeptCopies::Copy& copy = tc.use(it->second, q);
    float x0 = corners[0].x, x1 = x0, y0 = corners[0].y, y1 = y0;
    for (int i = 1; i < 4; ++i) {
        x0 = std::min(x0, corners[i].x);
        x1 = std::max(x1, corners[i].x);
        y0 = std::min(y0, corners[i].y);
        y1 = std::max(y1, corners[i].y);
    }
    const SDL_FRect dst{x0, y0, x1 - x0, y1 - y0};
    // On whole pixels, as a kept stretch lies. A clip that cuts it (a frame drawn in part) draws it from a
    // stretch to the drawn size, kept, which the clip then cuts as the whole draw shows it: a stretch under the
    // clip would pick its texels afresh. Uncut, it is stretched as it is drawn (a picture growing as it turns,
    // smoke, would be kept afresh every frame).
    const SDL_Rect at{static_cast<int>(std::lround(dst.x)), static_cast<int>(std::lround(dst.y)),
                      static_cast<int>(std::lround(dst.w)), static_cast<int>(std::lround(dst.h))};
    // Our own loop samples the whole copy under any clip.
    if (blendCopy(copy, at, q, texture.linearFilter)) return true;
    SDL_Rect clip;
    SDL_RenderGetClipRect(renderer_, &clip);
    const bool cut = SDL_RenderIsClipEnabled(renderer_) &&
                     (at.x < clip.x || at.y < clip.y || at.x + at.w > clip.x + clip.w || at.y + at.h > clip.y + clip.h);
    const int stretchStep = kTurnedStretchSteps + step * 4 + flip;
    if (cut && drawStretchedCopy(texture.serial(), src, stretchStep, copy.texture, nullptr, copy.w, copy.h, dst,
                                 SDL_FLIP_NONE, q))
        return true;
    SDL_RenderCopy(renderer_, copy.texture, nullptr, &at);
    return true;
}

bool SdlRenderer::blendCopy(KeptCopy& copy, const SDL_Rect& at, const Quad& q, bool linear) {
    // Only what SDL sends through its generic blitter: an added picture, a tinted or faded one, or one stretched
    // (through a scratch copy of the stretch in every draw).
    const bool add = q.blend == BlendMode::Additive;
    const bool stretched = copy.w != at.w || copy.h != at.h;
    if (!add && (q.blend != BlendMode::Alpha || (q.color == Color4B{255, 255, 255, 255} && !stretched))) return false;
    // Straight into the frame's pixels: a render target's are SDL's own.
    if (!kept_ || at.w <= 0 || at.h <= 0) return false;
    Uint32 readFormat = 0;
    bool redHigh = true;
    SDL_Surface* dst = framePixels(readFormat, redHigh);
    if (!dst) return false;
    if (copy.pixelFormat != readFormat) {
        const std::size_t size = static_cast<std::size_t>(copy.w) * static_cast<std::size_t>(copy.h);
        if (!readTarget(copy.texture, copy.w, copy.h, readFormat, copy.pixels)) return false;
        copy.spans = blend::rowSpans(copy.pixels.data(), copy.w, copy.h);
        if (copy.pixelFormat == 0) {
            const std::size_t more = size * 4 + copy.spans.size() * sizeof(std::uint32_t);
            copy.bytes += more;
            kept_->bytes += more;
        }
        copy.pixelFormat = readFormat;
    }
    SDL_Rect clip{0, 0, outW_, outH_};
    if (!clipped(clip)) return true;  // clipped away
    SDL_RenderFlush(renderer_);       // what SDL still holds lies beneath
    const Uint32 r = q.color.r, b = q.color.b;
    const blend::Job job{copy.pixels.data(),
                         copy.w,
                         copy.h,
                         copy.spans.data(),
                         {at.x, at.y, at.w, at.h},
                         {clip.x, clip.y, clip.w, clip.h},
                         {redHigh ? r : b, q.color.g, redHigh ? b : r},
                         q.color.a,
                         add,
                         linear && (copy.w != at.w || copy.h != at.h),
                         dst->format->Amask != 0};
    blend::blendInto(static_cast<std::uint32_t*>(dst->pixels), dst->pitch, job);
    ++kept_->stats.blended;
    return true;
}

bool SdlRenderer::readTarget(SDL_Texture* target, int w, int h, std::uint32_t format, std::vector<std::uint32_t>& out) {
    // Read from the frame's own drawing: the target drawn is the frame again afterwards.
    out.assign(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), 0);
    SDL_SetRenderTarget(renderer_, target);
    const bool ok = SDL_RenderReadPixels(renderer_, nullptr, format, out.data(), w * 4) == 0;
    SDL_SetRenderTarget(renderer_, nullptr);
    applyClip();
    if (!ok) out = {};
    return ok;
}

bool SdlRenderer::clipped(SDL_Rect& area) const {
    if (!SDL_RenderIsClipEnabled(renderer_)) return true;
    SDL_Rect c;
    SDL_RenderGetClipRect(renderer_, &c);
    return SDL_IntersectRect(&area, &c, &area);
}

SDL_Surface* SdlRenderer::framePixels(std::uint32_t& readFormat, bool& redHigh) {
    if (targets_.empty() || targets_.back().texture) return nullptr;
    SDL_Surface* dst = surface_ ? surface_ : (software_ && window_ ? SDL_GetWindowSurface(window_) : nullptr);
    if (!dst || dst->w != outW_ || dst->h != outH_ || SDL_MUSTLOCK(dst) || !dst->pixels) return nullptr;
    redHigh = true;
    switch (dst->format->format) {
        case SDL_PIXELFORMAT_ARGB8888:
        case SDL_PIXELFORMAT_RGB888: readFormat = SDL_PIXELFORMAT_ARGB8888; break;
        case SDL_PIXELFORMAT_ABGR8888:
        case SDL_PIXELFORMAT_BGR888:
            readFormat = SDL_PIXELFORMAT_ABGR8888;
            redHigh = false;
            break;
        default: return nullptr;
    }
    return dst;
}

// A kept layer: per pixel its colour over transparent black (`low`) and how far each channel rises over opaque white
// (`rise`), so that a channel beneath at b becomes low + b * rise / 255; and per row the columns it does not leave
// as they are.
struct SdlRenderer::LayerPixels : LayerKeeper::Layer {
    const SdlRenderer* owner;
    int w, h;
    Uint32 format;
    bool alpha;  // the frame keeps alpha: it is a channel of the layer too
    std::vector<std::uint32_t> low, rise, spans;
};

std::shared_ptr<LayerKeeper::Layer> SdlRenderer::keepLayer(const std::function<void()>& draw) {
    Uint32 readFormat = 0;
    bool redHigh = true;
    SDL_Surface* frame = framePixels(readFormat, redHigh);
    if (!frame) return nullptr;
    // In the frame's own format, so that SDL blends into it as into the frame.
    SDL_Texture* target = SDL_CreateTexture(renderer_, frame->format->format, SDL_TEXTUREACCESS_TARGET, outW_, outH_);
    if (!target) return nullptr;
    const std::size_t size = static_cast<std::size_t>(outW_) * static_cast<std::size_t>(outH_);
    auto layer = std::make_shared<LayerPixels>();
    layer->owner = this;
    layer->w = outW_;
    layer->h = outH_;
    layer->format = frame->format->format;
    layer->alpha = frame->format->Amask != 0;
    // Over black into `low`, over white into `rise`, which then becomes the difference.
    layer->low.resize(size);
    layer->rise.resize(size);
    bool ok = true;
    for (int pass = 0; pass < 2 && ok; ++pass) {
        targets_.push_back({target, designSize_, outW_, outH_, {}});
        startTarget(target, pass == 0 ? Color4B{0, 0, 0, 0} : Color4B{255, 255, 255, 255});
        draw();
        ok = SDL_RenderReadPixels(renderer_, nullptr, readFormat, (pass == 0 ? layer->low : layer->rise).data(),
                                  outW_ * 4) == 0;
        targets_.pop_back();
    }
    SDL_SetRenderTarget(renderer_, targets_.back().texture);
    applyClip();
    SDL_DestroyTexture(target);
    if (!ok) {
        log().warn("renderer: cannot read a kept layer back: {}", SDL_GetError());
        return nullptr;
    }
    const std::uint32_t channels = layer->alpha ? 0xffffffffu : 0x00ffffffu;
    layer->spans.resize(static_cast<std::size_t>(outH_));
    for (int y = 0; y < outH_; ++y) {
        int first = outW_, end = 0;
        for (int x = 0; x < outW_; ++x) {
            const std::size_t i = static_cast<std::size_t>(y) * static_cast<std::size_t>(outW_) +
                                  static_cast<std::size_t>(x);
            const std::uint32_t lo = layer->low[i] & channels, hi = layer->rise[i] & channels;
            std::uint32_t rise = 0;
            for (int shift = 0; shift < 32; shift += 8) {
                const int d = static_cast<int>((hi >> shift) & 255) - static_cast<int>((lo >> shift) & 255);
                rise |= static_cast<std::uint32_t>(std::max(0, d)) << shift;
            }
            rise &= channels;
            layer->low[i] = lo;
            layer->rise[i] = rise;
            if (lo != 0 || rise != channels) {
                first = std::min(first, x);
                end = x + 1;
            }
        }
        layer->spans[static_cast<std::size_t>(y)] = static_cast<std::uint32_t>(std::min(first, end)) |
                                                    static_cast<std::uint32_t>(end) << 16;
    }
    return layer;
}

bool SdlRenderer::drawLayer(const LayerKeeper::Layer& kept, const Rect& where) {
    const auto* layer = dynamic_cast<const LayerPixels*>(&kept);
    Uint32 readFormat = 0;
    bool redHigh = true;
    SDL_Surface* frame = framePixels(readFormat, redHigh);
    if (!layer || layer->owner != this || !frame || layer->w != outW_ || layer->h != outH_ ||
        layer->format != frame->format->format)
        return false;
    const Vec2 a = toPixels({where.minX(), where.maxY()}), b = toPixels({where.maxX(), where.minY()});
    SDL_Rect at{static_cast<int>(std::floor(a.x)), static_cast<int>(std::floor(a.y)), 0, 0};
    at.w = static_cast<int>(std::ceil(b.x)) - at.x;
    at.h = static_cast<int>(std::ceil(b.y)) - at.y;
    SDL_Rect clip{0, 0, outW_, outH_};
    if (!SDL_IntersectRect(&at, &clip, &clip) || !clipped(clip)) return true;
    SDL_RenderFlush(renderer_);  // what SDL still holds lies beneath
    const std::uint32_t channels = layer->alpha ? 0xffffffffu : 0x00ffffffu;
    auto* base = static_cast<std::uint8_t*>(frame->pixels);
    for (int y = clip.y; y < clip.y + clip.h; ++y) {
        const std::uint32_t span = layer->spans[static_cast<std::size_t>(y)];
        const int x0 = std::max(clip.x, static_cast<int>(span & 0xffff));
        const int x1 = std::min(clip.x + clip.w, static_cast<int>(span >> 16));
        auto* row = reinterpret_cast<std::uint32_t*>(base + static_cast<std::ptrdiff_t>(y) * frame->pitch);
        const std::size_t from = static_cast<std::size_t>(y) * static_cast<std::size_t>(outW_);
        if (x0 < x1)
            blend::layOver(row + x0, layer->low.data() + from + x0, layer->rise.data() + from + x0, x1 - x0, channels);
    }
    return true;
}

SDL_Texture* SdlRenderer::frameCanvas() {
    // A surface keeps its pixels by itself, and so does the window of software drawing (SDL draws into the
    // window's own surface and shows it whole).
    if (surface_ || software_ || !keepFrames_) return nullptr;
    if (canvas_ && (canvasW_ != outW_ || canvasH_ != outH_)) {
        SDL_DestroyTexture(canvas_);
        canvas_ = nullptr;
    }
    if (!canvas_) {
        Uint32 format = window_ ? SDL_GetWindowPixelFormat(window_) : Uint32{SDL_PIXELFORMAT_RGBA32};
        if (format == SDL_PIXELFORMAT_UNKNOWN) format = SDL_PIXELFORMAT_RGBA32;
        canvas_ = SDL_CreateTexture(renderer_, format, SDL_TEXTUREACCESS_TARGET, outW_, outH_);
        if (!canvas_) {
            log().warn("renderer: no {}x{} canvas to keep frames on ({}); every frame is drawn whole", outW_, outH_,
                       SDL_GetError());
            keepFrames_ = false;
            return nullptr;
        }
        SDL_SetTextureBlendMode(canvas_, SDL_BLENDMODE_NONE);
        canvasW_ = outW_;
        canvasH_ = outH_;
        canvasValid_ = false;
    }
    return canvas_;
}

void SdlRenderer::beginFrame(Color4B clear) {
    SDL_GetRendererOutputSize(renderer_, &outW_, &outH_);
    SDL_Texture* canvas = frameCanvas();
    targets_.clear();
    targets_.push_back({canvas, designSize_, outW_, outH_, {}});
    startTarget(canvas, clear);
    canvasValid_ = canvas != nullptr;
    partial_ = false;
}

bool SdlRenderer::beginPartialFrame() {
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(renderer_, &w, &h);
    if (!keepsFrames() || w != outW_ || h != outH_ || !drawnWhole_) return false;
    SDL_Texture* canvas = frameCanvas();
    if (!surface_ && !software_ && (!canvas || !canvasValid_)) return false;
    targets_.clear();
    targets_.push_back({canvas, designSize_, outW_, outH_, {}});
    SDL_SetRenderTarget(renderer_, canvas);
    SDL_RenderSetClipRect(renderer_, nullptr);
    partial_ = true;
    return true;
}

void SdlRenderer::endFrame() {
    ++stats_.frames;
    if (kept_) {
        // Copies not drawn for some seconds go, and the oldest go first once they pass their budget, down to a
        // quarter below it: a full budget would be sorted again in every frame.
        if (++kept_->frame % 60 == 0) kept_->evict(kept_->frame - kKeptCopyFrames, 0);
        if (kept_->bytes > kKeptCopyBytes) kept_->evict(kept_->frame - 1, kKeptCopyBytes / 4 * 3);
    }
    if (partial_) ++stats_.partialFrames;
    drawnWhole_ = true;
    if (SDL_Texture* canvas = targets_.empty() ? nullptr : targets_.front().texture; canvas && canvas == canvas_) {
        // The kept frame goes to the screen whole: what lay outside the redrawn part is on it already.
        SDL_SetRenderTarget(renderer_, nullptr);
        SDL_RenderSetClipRect(renderer_, nullptr);
        SDL_RenderCopy(renderer_, canvas, nullptr, nullptr);
        targets_.clear();
        targets_.push_back({nullptr, designSize_, outW_, outH_, {}});
    }
    if (!screenshot_.empty()) {
        screenshotOk_ = savePng(screenshot_);
        screenshot_.clear();
    }
    SDL_RenderPresent(renderer_);
}

Vec2 SdlRenderer::toPixels(Vec2 p) const {
    const Target& t = targets_.back();
    float sx = static_cast<float>(t.width) / t.design.width, sy = static_cast<float>(t.height) / t.design.height;
    return {p.x * sx, static_cast<float>(t.height) - p.y * sy};
}

SDL_Texture* SdlRenderer::nativeTexture(const Texture& texture) {
    auto& tex = const_cast<Texture&>(texture);
    if (tex.native) {
        auto* n = static_cast<Native*>(tex.native.get());
        if (n->owner == this) return n->texture;
    }
    if (tex.renderTarget) return nullptr;  // made by another renderer
    if (!tex.surface() && !tex.fromFile()) {
        // Pixels were dropped after upload to another renderer: read the file again.
        if (SDL_Surface* s = loadSurfaceFromFile(tex.name())) {
            auto fresh = std::make_shared<Texture>(s, tex.name());
            SDL_Texture* t = SDL_CreateTextureFromSurface(renderer_, fresh->surface());
            if (!t) return nullptr;
            tex.native = wrapNative(t, this, alive_);
            return t;
        }
        return nullptr;
    }
    if (!tex.surface()) return nullptr;  // a file that cannot be read (logged once)
    SDL_Texture* t = SDL_CreateTextureFromSurface(renderer_, tex.surface());
    if (!t) {
        log().warn("renderer: cannot upload '{}': {}", tex.name(), SDL_GetError());
        return nullptr;
    }
    SDL_SetTextureScaleMode(t, tex.linearFilter ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
    tex.native = wrapNative(t, this, alive_);
    noteOpacity(tex, tex.surface());
    if (!tex.keepSurface()) tex.releaseSurface();
    return t;
}

void SdlRenderer::drawQuad(const Texture* texture, const Quad& q) {
    ++stats_.quads;
    if (texture) texture->markUsed();
    // Fully transparent: blending it changes nothing (faded particles at the end of their life).
    if (q.color.a == 0 &&
        (q.blend == BlendMode::Alpha || q.blend == BlendMode::Additive || q.blend == BlendMode::Erase))
        return;
    Vec2 p[4];
    for (int i = 0; i < 4; ++i) p[i] = toPixels(q.pos[i]);
    SDL_BlendMode blend = sdlBlend(q.blend);
    if (!texture) {
        if (near(p[0].y, p[1].y) && near(p[0].x, p[3].x) && near(p[2].y, p[3].y) && near(p[1].x, p[2].x)) {
            SDL_SetRenderDrawBlendMode(renderer_, blend);
            SDL_SetRenderDrawColor(renderer_, q.color.r, q.color.g, q.color.b, q.color.a);
            SDL_FRect r{std::min(p[0].x, p[1].x), std::min(p[0].y, p[3].y), std::abs(p[1].x - p[0].x),
                        std::abs(p[3].y - p[0].y)};
            SDL_RenderFillRectF(renderer_, &r);
            return;
        }
    }
    SDL_Texture* tex = texture ? nativeTexture(*texture) : nullptr;
    if (texture && !tex) return;
    if (tex) {
        SDL_SetTextureColorMod(tex, q.color.r, q.color.g, q.color.b);
        SDL_SetTextureAlphaMod(tex, q.color.a);
        SDL_SetTextureBlendMode(tex, blend);
        // Rectangles whose texture runs along their edges go through RenderCopyEx, the fast path.
        Vec2 e1 = p[1] - p[0], e3 = p[3] - p[0];
        const Vec2* uv = q.uv;
        bool rectangle = std::abs(e1.x * e3.x + e1.y * e3.y) < 0.01f * (e1.length() * e3.length() + 1) &&
                         near(p[2].x, p[0].x + e1.x + e3.x) && near(p[2].y, p[0].y + e1.y + e3.y);
        bool uvAligned = uv[0].y == uv[1].y && uv[0].x == uv[3].x && uv[2].y == uv[3].y && uv[1].x == uv[2].x;
        if (rectangle && uvAligned) {
            float tw = static_cast<float>(texture->width()), th = static_cast<float>(texture->height());
            float u0 = std::min(uv[0].x, uv[1].x), u1 = std::max(uv[0].x, uv[1].x);
            float v0 = std::min(uv[0].y, uv[3].y), v1 = std::max(uv[0].y, uv[3].y);
            SDL_Rect src{static_cast<int>(std::lround(u0 * tw)), static_cast<int>(std::lround(v0 * th)),
                         static_cast<int>(std::lround((u1 - u0) * tw)), static_cast<int>(std::lround((v1 - v0) * th))};
            int flip = SDL_FLIP_NONE;
            if (uv[0].x > uv[1].x) flip ^= SDL_FLIP_HORIZONTAL;
            if (uv[0].y < uv[3].y) flip ^= SDL_FLIP_VERTICAL;
            if (e1.x * e3.y - e1.y * e3.x > 0) flip ^= SDL_FLIP_VERTICAL;  // mirrored by a negative scale
            float w = e1.length(), h = e3.length();
            Vec2 c = (p[0] + p[2]) * 0.5f;
            SDL_FRect dst{c.x - w / 2, c.y - h / 2, w, h};
            double angle = std::atan2(e1.y, e1.x) * 180.0 / M_PI;
            const bool upright = std::abs(e1.y) < 0.001f && std::abs(e3.x) < 0.001f;
            if (!upright && keptCopies_ && drawTurned(*texture, tex, src, p, w, h, angle, flip, q)) return;
            if (upright) {
                // Upright: whole-pixel edges, so that neighbours (the parts of a nine-slice) meet without a gap.
                float x0 = std::round(dst.x), y0 = std::round(dst.y);
                dst = {x0, y0, std::round(dst.x + dst.w) - x0, std::round(dst.y + dst.h) - y0};
                if (std::abs(angle) > 90) {
                    // Turned half round: the same as mirrored both ways.
                    flip ^= SDL_FLIP_HORIZONTAL | SDL_FLIP_VERTICAL;
                    angle = 0;
                }
                if (keptCopies_ && drawStretched(*texture, tex, src, dst, flip, q)) return;
            }
            SDL_RenderCopyExF(renderer_, tex, &src, &dst, angle, nullptr, static_cast<SDL_RendererFlip>(flip));
            return;
        }
    } else {
        SDL_SetRenderDrawBlendMode(renderer_, blend);
    }
    if (copyOpaque(texture, q, p)) return;
    SDL_Vertex v[4];
    SDL_Color c{q.color.r, q.color.g, q.color.b, q.color.a};
    for (int i = 0; i < 4; ++i) v[i] = SDL_Vertex{{p[i].x, p[i].y}, c, {q.uv[i].x, q.uv[i].y}};
    // A clipped quad can fold a corner onto another: SDL's software rasteriser divides by a triangle's area, so a
    // flat triangle would read texels far outside its picture. Only triangles with an area are drawn.
    auto area = [&](int a, int b, int c) {
        const Vec2 u = p[b] - p[a], w = p[c] - p[a];
        return std::abs(u.x * w.y - u.y * w.x);
    };
    int indices[6];
    int n = 0;
    for (const auto& t : {std::array<int, 3>{0, 1, 2}, std::array<int, 3>{0, 2, 3}}) {
        if (area(t[0], t[1], t[2]) < 0.01f) continue;
        for (int i : t) indices[n++] = i;
    }
    if (n > 0) SDL_RenderGeometry(renderer_, tex, v, 4, indices, n);
}

bool SdlRenderer::copyOpaque(const Texture* texture, const Quad& q, const Vec2* p) {
    // A render target untinted and copied, or a colour that covers what lies beneath.
    if (texture ? q.blend != BlendMode::None || q.color != Color4B{255, 255, 255, 255} || !texture->renderTarget
                : q.blend != BlendMode::None && (q.blend != BlendMode::Alpha || q.color.a != 255))
        return false;
    auto* n = texture ? static_cast<Native*>(texture->native.get()) : nullptr;
    if (texture && (!n || n->owner != this || !n->texture)) return false;
    Uint32 readFormat = 0;
    bool redHigh = true;
    SDL_Surface* dst = framePixels(readFormat, redHigh);
    if (!dst) return false;
    // SDL draws two triangles that make an upright rectangle as a copy: left to it. Corners far off the frame would
    // not convert to whole pixels.
    auto same = [](float a, float b) { return a == b; };
    if ((same(p[0].y, p[1].y) && same(p[2].y, p[3].y) && same(p[0].x, p[3].x) && same(p[1].x, p[2].x)) ||
        (same(p[0].x, p[1].x) && same(p[2].x, p[3].x) && same(p[0].y, p[3].y) && same(p[1].y, p[2].y)))
        return false;
    for (int i = 0; i < 4; ++i)
        if (!(std::abs(p[i].x) < 16384 && std::abs(p[i].y) < 16384)) return false;
    float scaleX = 1, scaleY = 1;
    SDL_RenderGetScale(renderer_, &scaleX, &scaleY);
    SDL_Rect view;
    SDL_RenderGetViewport(renderer_, &view);
    if (scaleX != 1 || scaleY != 1 || view.x != 0 || view.y != 0) return false;
    const int tw = texture ? texture->width() : 1, th = texture ? texture->height() : 1;
    spans::Triangle tri[2];
    int count = 0;
    for (const auto& t : {std::array<int, 3>{0, 1, 2}, std::array<int, 3>{0, 2, 3}}) {
        const Vec2 u = p[t[1]] - p[t[0]], w = p[t[2]] - p[t[0]];
        if (std::abs(u.x * w.y - u.y * w.x) < 0.01f) continue;  // as SDL is sent them below
        float xy[3][2], uv[3][2];
        for (int i = 0; i < 3; ++i) {
            xy[i][0] = p[t[i]].x, xy[i][1] = p[t[i]].y;
            uv[i][0] = texture ? q.uv[t[i]].x : 0, uv[i][1] = texture ? q.uv[t[i]].y : 0;
        }
        tri[count] = spans::fromFloats(xy, uv, tw, th);
        if (!spans::drawable(tri[count], tw, th)) return false;
        ++count;
    }
    if (count == 0) return true;
    if (n && n->readFormat != readFormat) {
        if (!readTarget(n->texture, tw, th, readFormat, n->pixels)) return false;
        n->readFormat = readFormat;
    }
    SDL_Rect clip{0, 0, outW_, outH_};
    if (!clipped(clip)) return true;  // clipped away
    SDL_RenderFlush(renderer_);       // what SDL still holds lies beneath
    auto* pixels = static_cast<std::uint32_t*>(dst->pixels);
    const spans::PixelRect area{clip.x, clip.y, clip.w, clip.h};
    const Uint32 colour = SDL_MapRGBA(dst->format, q.color.r, q.color.g, q.color.b, q.color.a);
    for (int i = 0; i < count; ++i) {
        if (n) spans::copyTriangle(pixels, dst->pitch, dst->w, dst->h, area, n->pixels.data(), tw, tw, th, tri[i]);
        else spans::fillTriangle(pixels, dst->pitch, dst->w, dst->h, area, tri[i], colour);
    }
    ++opaqueCopies_;
    return true;
}

void SdlRenderer::applyClip() {
    auto& clips = targets_.back().clips;
    if (clips.empty()) {
        SDL_RenderSetClipRect(renderer_, nullptr);
        return;
    }
    const Rect& r = clips.back();
    Vec2 a = toPixels({r.minX(), r.maxY()}), b = toPixels({r.maxX(), r.minY()});
    SDL_Rect px{static_cast<int>(std::floor(a.x)), static_cast<int>(std::floor(a.y)),
                std::max(0, static_cast<int>(std::ceil(b.x - a.x))),
                std::max(0, static_cast<int>(std::ceil(b.y - a.y)))};
    if (px.w == 0 || px.h == 0) px = {-1, -1, 1, 1};  // an empty clip still hides everything
    SDL_RenderSetClipRect(renderer_, &px);
}

void SdlRenderer::pushClip(const Rect& rect) {
    auto& clips = targets_.back().clips;
    clips.push_back(clips.empty() ? rect : clips.back().intersection(rect));
    applyClip();
}

void SdlRenderer::popClip() {
    auto& clips = targets_.back().clips;
    if (!clips.empty()) clips.pop_back();
    applyClip();
}

TexturePtr SdlRenderer::createRenderTarget(int width, int height) {
    auto t = Renderer::createRenderTarget(width, height);
    // With alpha, in the frame's channel order where it has red high (a window's surface): SDL's software blitter
    // has fast paths for adding into and copying out of that order, where RGBA32 sends each pixel through its
    // generic per-pixel path (a light added into a clipped logo cost 18 ns a pixel).
    Uint32 format = SDL_PIXELFORMAT_RGBA32;
    if (SDL_Surface* frame = !surface_ && software_ && window_ ? SDL_GetWindowSurface(window_) : nullptr;
        frame && (frame->format->format == SDL_PIXELFORMAT_RGB888 || frame->format->format == SDL_PIXELFORMAT_ARGB8888))
        format = SDL_PIXELFORMAT_ARGB8888;
    SDL_Texture* st = SDL_CreateTexture(renderer_, format, SDL_TEXTUREACCESS_TARGET, width, height);
    if (!st) {
        log().warn("renderer: cannot make a {}x{} render target: {}", width, height, SDL_GetError());
        return t;
    }
    SDL_SetTextureBlendMode(st, SDL_BLENDMODE_BLEND);
    t->native = wrapNative(st, this, alive_);
    return t;
}

void SdlRenderer::beginTarget(Texture& target, Color4B clear) {
    SDL_Texture* st = nativeTexture(target);
    if (auto* n = static_cast<Native*>(target.native.get())) n->readFormat = 0;  // its read-back pixels go stale
    if (targets_.empty()) targets_.push_back({nullptr, designSize_, outW_, outH_, {}});
    targets_.push_back({st, target.size(), target.width(), target.height(), {}});
    startTarget(st, clear);
}

void SdlRenderer::endTarget() {
    if (targets_.size() <= 1) return;
    targets_.pop_back();
    SDL_SetRenderTarget(renderer_, targets_.back().texture);
    applyClip();
}

bool SdlRenderer::savePng(const std::string& file) {
    int w = targets_.empty() ? outW_ : targets_.back().width, h = targets_.empty() ? outH_ : targets_.back().height;
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    if (!s) return false;
    bool ok = SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGBA32, s->pixels, s->pitch) == 0;
    if (ok) ok = IMG_SavePNG(s, file.c_str()) == 0;
    if (!ok) log().error("renderer: cannot write screenshot '{}': {}", file, SDL_GetError());
    SDL_FreeSurface(s);
    return ok;
}

Color4B SdlRenderer::readPixel(int x, int y) {
    SDL_Rect r{x, y, 1, 1};
    Uint8 px[4] = {0, 0, 0, 0};
    SDL_RenderReadPixels(renderer_, &r, SDL_PIXELFORMAT_RGBA32, px, 4);
    return {px[0], px[1], px[2], px[3]};
}

}  // namespace engine
