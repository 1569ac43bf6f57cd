#include "engine/render/Texture.h"

#include <SDL.h>
#include <SDL_image.h>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "engine/core/Log.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/DecodeAhead.h"
#include "engine/render/Font.h"
#include "engine/render/Opacity.h"
#include "engine/render/SheetPictures.h"
#include "engine/render/PictureSize.h"

namespace engine {

namespace {
SDL_Surface* toRgba(SDL_Surface* s) {
    if (!s || s->format->format == SDL_PIXELFORMAT_RGBA32) return s;
    SDL_Surface* c = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(s);
    return c;
}
}  // namespace

namespace {

// The labelled box of a picture that cannot be shown (clamped sizes come from the caller).
SDL_Surface* placeholderPicture(const std::string& name, int width, int height);

// The bytes of a picture file found through the search paths, with its extension as the decoder's type hint.
// A copy the picture check refuses (a downloaded update that is no PNG or JPEG, or claims too large a size)
// is passed over for the next copy on the paths, the shipped one; when every copy is refused the last is
// given, for the decoder to refuse with its reason.
std::optional<std::string> readPicture(const std::string& name, std::string& type, std::string* error) {
    auto& files = FileUtils::instance();
    std::string full = files.fullPathForFilename(name);
    if (full.empty()) {
        if (error) *error = "not found";
        return std::nullopt;
    }
    auto bytes = files.getStringFromFile(full);
    if (!bytes) {
        if (error) *error = "cannot be read";
        return std::nullopt;
    }
    if (auto why = refusedPicture(*bytes)) {
        const auto copies = files.allPathsForFilename(name);
        for (std::size_t i = 0; i + 1 < copies.size(); ++i) {
            if (copies[i] != full) continue;
            auto next = files.getStringFromFile(copies[i + 1]);
            if (!next) break;
            log().warn("image '{}': {} is refused: {}; {} is read instead", name, full, *why, copies[i + 1]);
            full = copies[i + 1];
            *bytes = std::move(*next);
            why = refusedPicture(*bytes);
            if (!why) break;
        }
    }
    const auto dot = full.find_last_of('.');
    type = dot == std::string::npos || full.find('/', dot) != std::string::npos ? "" : full.substr(dot + 1);
    return bytes;
}

// One picture to decode ahead. Its state and result are guarded by the pool's mutex.
struct AheadJob {
    std::string bytes, type;
    enum class State { Queued, Running, Done } state = State::Queued;
    bool dropped = false;      // its texture went (or unloaded) before taking it: the result is freed
    bool placeholder = false;  // read by addImage: a fault shows the labelled box of its size
    SDL_Surface* surface = nullptr;
    std::string error;
};

SDL_Surface* decodeJob(AheadJob& job) {
    std::string error;
    SDL_Surface* s = toRgba(decodePicture(job.bytes, job.type, &error));
    job.bytes = std::string();
    job.error = std::move(error);
    return s;
}

// The workers and their one queue. Never destroyed: a worker may still be decoding when the process ends.
class DecodeAhead {
public:
    static DecodeAhead& instance() {
        static auto* pool = new DecodeAhead;
        return *pool;
    }
    std::atomic<bool> on{false};

    void start(std::uint64_t serial, std::string bytes, std::string type, bool placeholder) {
        auto job = std::make_shared<AheadJob>();
        job->bytes = std::move(bytes);
        job->type = std::move(type);
        job->placeholder = placeholder;
        std::lock_guard lock(mutex_);
        if (workers_ == 0) {
            // SDL_image sets its decoders up on first use without a lock: once here, before any worker.
            IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG);
            const unsigned cores = std::thread::hardware_concurrency();
            workers_ = std::clamp(cores > 1 ? static_cast<int>(cores) - 1 : 1, 1, 4);
            for (int i = 0; i < workers_; ++i) std::thread([this] { work(); }).detach();
        }
        jobs_[serial] = job;
        queue_.push_back(std::move(job));
        queued_.notify_one();
    }

    bool has(std::uint64_t serial) {
        std::lock_guard lock(mutex_);
        return jobs_.count(serial) > 0;
    }

    // The job's result, waited for, or decoded here when no worker has taken it yet; false when there is none.
    bool take(std::uint64_t serial, SDL_Surface*& surface, std::string& error, bool& placeholder) {
        std::unique_lock lock(mutex_);
        auto it = jobs_.find(serial);
        if (it == jobs_.end()) return false;
        auto job = std::move(it->second);
        jobs_.erase(it);
        if (job->state == AheadJob::State::Queued) {
            job->state = AheadJob::State::Running;  // left in the queue; the workers pass it by
            lock.unlock();
            job->surface = decodeJob(*job);
            lock.lock();
        } else {
            done_.wait(lock, [&] { return job->state == AheadJob::State::Done; });
        }
        surface = job->surface;
        error = std::move(job->error);
        placeholder = job->placeholder;
        handedOver_ = true;
        return true;
    }

    // Whether pixels were taken since the last ask. A screen's pictures decode side by side, so all of them
    // are held at once before their upload; the heaps keep that peak once it is freed unless asked back.
    bool handedOverSinceLastAsked() { return std::exchange(handedOver_, false); }

    // Forgets the job; its pixels, when decoded, are freed. True when there was one.
    bool drop(std::uint64_t serial) {
        std::lock_guard lock(mutex_);
        auto it = jobs_.find(serial);
        if (it == jobs_.end()) return false;
        auto& job = *it->second;
        job.dropped = true;
        if (job.state == AheadJob::State::Done && job.surface) SDL_FreeSurface(job.surface);
        job.surface = nullptr;
        jobs_.erase(it);
        return true;
    }

private:
    void work() {
        std::unique_lock lock(mutex_);
        for (;;) {
            queued_.wait(lock, [&] { return !queue_.empty(); });
            auto job = std::move(queue_.front());
            queue_.pop_front();
            if (job->state != AheadJob::State::Queued || job->dropped) continue;
            job->state = AheadJob::State::Running;
            lock.unlock();
            SDL_Surface* s = decodeJob(*job);
            lock.lock();
            if (job->dropped) {
                if (s) SDL_FreeSurface(s);
                s = nullptr;
            }
            job->surface = s;
            job->state = AheadJob::State::Done;
            done_.notify_all();
        }
    }

    std::mutex mutex_;
    std::condition_variable queued_, done_;
    std::deque<std::shared_ptr<AheadJob>> queue_;
    std::unordered_map<std::uint64_t, std::shared_ptr<AheadJob>> jobs_;  // by texture serial
    int workers_ = 0;
    bool handedOver_ = false;  // main thread only
};

}  // namespace

void setPicturesDecodedAhead(bool on) { DecodeAhead::instance().on = on; }
bool picturesDecodedAhead() { return DecodeAhead::instance().on; }

namespace {
std::uint64_t nextSerial() {
    static std::atomic<std::uint64_t> next{0};
    return ++next;
}
}  // namespace

Texture::Texture(SDL_Surface* surface, std::string name)
    : surface_(toRgba(surface)), name_(std::move(name)), serial_(nextSerial()) {
    if (surface_) {
        width_ = surface_->w;
        height_ = surface_->h;
    }
}

Texture::Texture(int width, int height, std::string name)
    : width_(width), height_(height), name_(std::move(name)), serial_(nextSerial()) {}

std::shared_ptr<Texture> Texture::deferred(std::string file, int width, int height) {
    auto t = std::make_shared<Texture>(width, height, std::move(file));
    t->fromFile_ = true;
    return t;
}

Texture::~Texture() {
    if (fromFile_) DecodeAhead::instance().drop(serial_);
    native.reset();
    releaseSurface();
    forgetOpacity(*this);
}

SDL_Surface* Texture::surface() const {
    if (surface_ || !fromFile_ || loadFailed_ || renderTarget) return surface_;
    std::string error;
    SDL_Surface* s = nullptr;
    bool placeholder = false;
    if (!DecodeAhead::instance().take(serial_, s, error, placeholder)) s = toRgba(loadSurfaceFromFile(name_, &error));
    if (!s) {
        loadFailed_ = true;
        log().warn("image '{}' cannot be loaded: {}", name_, error);
        if (!placeholder || width_ < 8 || height_ < 8) return nullptr;
        // Read by addImage, which gave a texture of the header's size: the labelled box stands in, as it
        // does for a picture that cannot be read at all.
        surface_ = placeholderPicture(name_, width_, height_);
        return surface_;
    }
    if (s->w != width_ || s->h != height_) {
        // Texture coordinates were taken from the stated size; they stay right only for that size.
        log().warn("image '{}' is {}x{}, not the {}x{} its sheet states", name_, s->w, s->h, width_, height_);
        SDL_FreeSurface(s);
        loadFailed_ = true;
        return nullptr;
    }
    surface_ = s;
    return surface_;
}

bool Texture::unload() {
    if (fromFile_ && !keepSurface_ && !resident() && DecodeAhead::instance().drop(serial_)) return true;
    if (!fromFile_ || keepSurface_ || renderTarget || !resident()) return false;
    native.reset();
    releaseSurface();
    return true;
}

void Texture::markUsed() const {
    lastUsed_ = TextureCache::instance().time();
    // A frame records this file's picture before it draws it: its pixels start decoding beside the others'.
    if (surface_ || native || !fromFile_ || loadFailed_ || renderTarget) return;
    auto& ahead = DecodeAhead::instance();
    if (!ahead.on || ahead.has(serial_)) return;
    std::string type;
    // A file that cannot be read is left to surface(), which says so as it always did.
    if (auto bytes = readPicture(name_, type, nullptr)) ahead.start(serial_, std::move(*bytes), type, false);
}

void Texture::releaseSurface() {
    if (surface_) SDL_FreeSurface(surface_);
    surface_ = nullptr;
}

SDL_Surface* loadSurfaceFromFile(const std::string& name, std::string* error) {
    std::string type;
    auto bytes = readPicture(name, type, error);
    return bytes ? decodePicture(*bytes, type, error) : nullptr;
}

namespace {
std::unordered_map<std::string, std::function<void()>>& sheetsByPicture() {
    static std::unordered_map<std::string, std::function<void()>> all;
    return all;
}
}  // namespace

void statePictureOfSheet(const std::string& picture, std::function<void()> readSheet) {
    sheetsByPicture()[picture] = std::move(readSheet);
}

namespace {
struct StatedFrames {
    std::unordered_map<std::string, std::string> sheetByFrame;
    std::unordered_set<std::string> sheets;
};
StatedFrames& statedFrames() {
    static StatedFrames all;
    return all;
}
}  // namespace

void stateFramesOfSheet(const std::string& plist, const std::vector<std::string>& frames) {
    auto& all = statedFrames();
    all.sheets.insert(plist);
    for (const auto& f : frames) all.sheetByFrame.try_emplace(f, plist);
}

const std::string& sheetOfFrame(const std::string& frame) {
    static const std::string none;
    auto& all = statedFrames().sheetByFrame;
    auto it = all.find(frame);
    return it == all.end() ? none : it->second;
}

bool sheetFramesStated(const std::string& plist) { return statedFrames().sheets.count(plist) > 0; }

TextureCache& TextureCache::instance() {
    static TextureCache c;
    return c;
}

void TextureCache::reset() {
    sheetsByPicture().clear();
    statedFrames() = StatedFrames{};
    textures_.clear();
    placeholders_.clear();
    missingLogged_.clear();
    pending_.clear();
}

TexturePtr TextureCache::addImage(const std::string& name) {
    if (name.empty()) return nullptr;
    if (auto it = textures_.find(name); it != textures_.end()) return it->second;
    if (auto sheet = sheetsByPicture().find(name); sheet != sheetsByPicture().end()) {
        // Its sheet, read now, gives the picture (deferred where it states its size).
        auto read = std::move(sheet->second);
        sheetsByPicture().erase(sheet);
        if (read) read();
        if (auto it = textures_.find(name); it != textures_.end()) return it->second;
    }
    std::string error, type;
    auto bytes = readPicture(name, type, &error);
    if (bytes && DecodeAhead::instance().on && !refusedPicture(*bytes)) {
        // A PNG's header gives its size: the texture is made at once and its pixels decode on a worker.
        const auto size = pictureHeaderSize(*bytes);
        if (size && size->width > 0 && size->height > 0 && bytes->starts_with("\x89PNG")) {
            auto t = Texture::deferred(name, static_cast<int>(size->width), static_cast<int>(size->height));
            t->lastUsed_ = time_;
            textures_[name] = t;
            DecodeAhead::instance().start(t->serial(), std::move(*bytes), type, true);
            return t;
        }
    }
    SDL_Surface* s = bytes ? decodePicture(*bytes, type, &error) : nullptr;
    if (!s) {
        if (missingLogged_.insert(name).second) log().warn("image '{}' cannot be loaded: {}", name, error);
        return nullptr;
    }
    auto t = std::make_shared<Texture>(s, name);
    t->fromFile_ = true;
    t->lastUsed_ = time_;
    textures_[name] = t;
    return t;
}

TexturePtr TextureCache::addImageDeferred(const std::string& name, int width, int height) {
    if (name.empty()) return nullptr;
    if (auto it = textures_.find(name); it != textures_.end()) return it->second;
    if (width <= 0 || height <= 0) return addImage(name);
    if (FileUtils::instance().fullPathForFilename(name).empty()) {
        if (missingLogged_.insert(name).second) log().warn("image '{}' cannot be loaded: not found", name);
        return nullptr;
    }
    auto t = Texture::deferred(name, width, height);
    t->lastUsed_ = time_;
    textures_[name] = t;
    return t;
}

int TextureCache::unloadUnusedSince(double before) {
    int n = 0;
    for (auto& [name, t] : textures_)
        if (t->lastUsed() < before && t->unload()) ++n;
#if defined(__GLIBC__)
    // The allocator keeps freed pixels (and the closed screens' nodes) for the process unless asked: once big
    // blocks have been freed it serves the next ones from its heap, which only a trim gives back to the system.
    // So does a screen's worth of pictures decoded ahead, uploaded and freed.
    if (DecodeAhead::instance().handedOverSinceLastAsked() || n > 0) malloc_trim(0);
#endif
    return n;
}

std::size_t TextureCache::residentBytes() const {
    std::size_t bytes = 0;
    for (auto& [name, t] : textures_)
        if (t->resident()) bytes += static_cast<std::size_t>(t->width()) * static_cast<std::size_t>(t->height()) * 4;
    return bytes;
}

TexturePtr TextureCache::getTextureForKey(const std::string& name) const {
    auto it = textures_.find(name);
    return it == textures_.end() ? nullptr : it->second;
}

void TextureCache::addTexture(const std::string& key, TexturePtr texture) { textures_[key] = std::move(texture); }

void TextureCache::removeTextureForKey(const std::string& name) { textures_.erase(name); }

void TextureCache::removeUnusedTextures() {
    std::erase_if(textures_, [](auto& kv) { return kv.second.use_count() == 1; });
}

void TextureCache::addImageAsync(const std::string& name, AsyncCallback callback) {
    pending_.push_back({name, std::move(callback)});
}

void TextureCache::processAsync() {
    // Only the loads asked for before this frame: a callback that asks for more waits a frame.
    auto batch = std::move(pending_);
    pending_.clear();
    for (auto& p : batch) {
        auto t = addImage(p.name);
        if (p.callback) p.callback(t);
    }
}

TexturePtr TextureCache::placeholder(const std::string& name, int width, int height) {
    width = std::clamp(width, 8, 4096);
    height = std::clamp(height, 8, 4096);
    std::string key = name + "#" + std::to_string(width) + "x" + std::to_string(height);
    if (auto it = placeholders_.find(key); it != placeholders_.end()) return it->second;
    SDL_Surface* s = placeholderPicture(name, width, height);
    if (!s) return nullptr;
    auto t = std::make_shared<Texture>(s, "placeholder:" + name);
    placeholders_[key] = t;
    return t;
}

namespace {
SDL_Surface* placeholderPicture(const std::string& name, int width, int height) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
    if (!s) return nullptr;
    SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, 200, 40, 160, 255));
    SDL_Rect inner{3, 3, width - 6, height - 6};
    SDL_FillRect(s, &inner, SDL_MapRGBA(s->format, 60, 50, 70, 255));
    TextStyle style;
    style.fontSize = std::clamp(static_cast<float>(std::min(height / 3, width / 8)), 9.f, 22.f);
    style.color = {255, 220, 250, 255};
    style.hAlign = TextHAlign::Center;
    style.wrapWidth = static_cast<float>(width - 8);
    if (SDL_Surface* label = Fonts::instance().render(name, style)) {
        SDL_SetSurfaceBlendMode(label, SDL_BLENDMODE_BLEND);
        SDL_Rect dst{(width - label->w) / 2, (height - label->h) / 2, label->w, label->h};
        SDL_BlitSurface(label, nullptr, s, &dst);
        SDL_FreeSurface(label);
    }
    return s;
}
}  // namespace

namespace {
// One bit a texel (set: alpha 255), rows of whole words; none kept for a picture opaque all over or nowhere.
struct Core {
    bool some;
    int x0, y0, x1, y1;
};
struct Opacity {
    enum class Kind : std::uint8_t { All, None, Some } kind = Kind::None;
    int width = 0, height = 0, words = 0;
    std::vector<std::uint64_t> bits;
    std::unordered_map<std::uint64_t, Core> asked;  // parts asked about before (a frame asks every frame)
};
std::unordered_map<std::uint64_t, Opacity>& opacities() {
    static std::unordered_map<std::uint64_t, Opacity> all;
    return all;
}
}  // namespace

void noteOpacity(const Texture& texture, const SDL_Surface* pixels) {
    auto& all = opacities();
    if (!pixels || pixels->format->format != SDL_PIXELFORMAT_RGBA32 || all.count(texture.serial())) return;
    Opacity o;
    o.width = pixels->w;
    o.height = pixels->h;
    o.words = (o.width + 63) / 64;
    o.bits.assign(static_cast<std::size_t>(o.words) * static_cast<std::size_t>(o.height), 0);
    long opaque = 0;
    for (int y = 0; y < o.height; ++y) {
        const auto* row = static_cast<const std::uint8_t*>(pixels->pixels) +
                          static_cast<std::ptrdiff_t>(y) * pixels->pitch;
        std::uint64_t* out = o.bits.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(o.words);
        for (int x = 0; x < o.width; ++x)
            if (row[x * 4 + 3] == 255) {
                out[x / 64] |= std::uint64_t{1} << (x % 64);
                ++opaque;
            }
    }
    const long total = static_cast<long>(o.width) * o.height;
    o.kind = opaque == total ? Opacity::Kind::All : opaque == 0 ? Opacity::Kind::None : Opacity::Kind::Some;
    if (o.kind != Opacity::Kind::Some) o.bits.clear();
    all.emplace(texture.serial(), std::move(o));
}

bool opaqueCore(const Texture& texture, int& x0, int& y0, int& x1, int& y1) {
    auto& all = opacities();
    auto it = all.find(texture.serial());
    if (it == all.end()) return false;
    Opacity& o = it->second;
    if (x0 < 0 || y0 < 0 || x1 > o.width || y1 > o.height || x0 >= x1 || y0 >= y1) return false;
    if (o.kind != Opacity::Kind::Some) return o.kind == Opacity::Kind::All;
    const std::uint64_t key = static_cast<std::uint64_t>(x0) | static_cast<std::uint64_t>(y0) << 16 |
                              static_cast<std::uint64_t>(x1) << 32 | static_cast<std::uint64_t>(y1) << 48;
    auto a = o.asked.find(key);
    if (a == o.asked.end()) {
        auto bit = [&](int x, int y) {
            return (o.bits[static_cast<std::size_t>(y) * static_cast<std::size_t>(o.words) +
                           static_cast<std::size_t>(x / 64)] >>
                    (x % 64)) &
                   1;
        };
        auto row = [&](int y, int from, int to) {
            const std::uint64_t* r = o.bits.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(o.words);
            for (int x = from; x < to;) {
                const int b = x % 64, n = std::min(64 - b, to - x);
                const std::uint64_t mask = (n == 64 ? ~std::uint64_t{0} : ((std::uint64_t{1} << n) - 1)) << b;
                if ((r[x / 64] & mask) != mask) return false;
                x += n;
            }
            return true;
        };
        // The share of an edge's texels that are not opaque.
        auto rowGaps = [&](int y, int from, int to) {
            int n = 0;
            for (int x = from; x < to; ++x) n += !bit(x, y);
            return static_cast<float>(n) / static_cast<float>(to - from);
        };
        auto columnGaps = [&](int x, int from, int to) {
            int n = 0;
            for (int y = from; y < to; ++y) n += !bit(x, y);
            return static_cast<float>(n) / static_cast<float>(to - from);
        };
        int cx0 = x0, cy0 = y0, cx1 = x1, cy1 = y1;
        bool whole = false;
        if (bit((x0 + x1) / 2, (y0 + y1) / 2)) {
            // The opaque part about the middle, grown a row or a column at a time while the next is opaque all
            // along: a frame's rim, rounded corners, a translucent line within stay out.
            cx0 = (x0 + x1) / 2, cy0 = (y0 + y1) / 2, cx1 = cx0 + 1, cy1 = cy0 + 1;
            for (bool grew = true; grew;) {
                grew = false;
                if (cy0 > y0 && row(cy0 - 1, cx0, cx1)) --cy0, grew = true;
                if (cy1 < y1 && row(cy1, cx0, cx1)) ++cy1, grew = true;
                if (cx0 > x0 && columnGaps(cx0 - 1, cy0, cy1) == 0) --cx0, grew = true;
                if (cx1 < x1 && columnGaps(cx1, cy0, cy1) == 0) ++cx1, grew = true;
            }
            whole = true;
        } else {
            // A middle that is not opaque (a translucent half): the edge with most gaps taken off, a texel at a
            // time, until every edge is opaque all along, when all within is.
            while (cx0 < cx1 && cy0 < cy1) {
                const float gaps[4] = {rowGaps(cy0, cx0, cx1), rowGaps(cy1 - 1, cx0, cx1), columnGaps(cx0, cy0, cy1),
                                       columnGaps(cx1 - 1, cy0, cy1)};
                const int worst = static_cast<int>(std::max_element(gaps, gaps + 4) - gaps);
                if (gaps[worst] == 0) break;
                if (worst == 0) ++cy0;
                if (worst == 1) --cy1;
                if (worst == 2) ++cx0;
                if (worst == 3) --cx1;
            }
            whole = cx0 < cx1 && cy0 < cy1;
            for (int y = cy0; y < cy1 && whole; ++y) whole = row(y, cx0, cx1);
        }
        Core core{whole, cx0, cy0, cx1, cy1};
        if (o.asked.size() > 4096) o.asked.clear();
        a = o.asked.emplace(key, core).first;
    }
    const Core& core = a->second;
    if (!core.some) return false;
    x0 = core.x0;
    y0 = core.y0;
    x1 = core.x1;
    y1 = core.y1;
    return true;
}

void forgetOpacity(const Texture& texture) { opacities().erase(texture.serial()); }

}  // namespace engine
