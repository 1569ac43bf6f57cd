#include "engine/render/Texture.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <atomic>

#include "engine/core/Log.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/Font.h"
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
    native.reset();
    releaseSurface();
}

SDL_Surface* Texture::surface() const {
    if (surface_ || !fromFile_ || loadFailed_ || renderTarget) return surface_;
    std::string error;
    SDL_Surface* s = toRgba(loadSurfaceFromFile(name_, &error));
    if (!s) {
        loadFailed_ = true;
        log().warn("image '{}' cannot be loaded: {}", name_, error);
        return nullptr;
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
    if (!fromFile_ || keepSurface_ || renderTarget || !resident()) return false;
    native.reset();
    releaseSurface();
    return true;
}

void Texture::markUsed() const { lastUsed_ = TextureCache::instance().time(); }

void Texture::releaseSurface() {
    if (surface_) SDL_FreeSurface(surface_);
    surface_ = nullptr;
}

SDL_Surface* loadSurfaceFromFile(const std::string& name, std::string* error) {
    std::string full = FileUtils::instance().fullPathForFilename(name);
    if (full.empty()) {
        if (error) *error = "not found";
        return nullptr;
    }
    auto bytes = FileUtils::instance().getStringFromFile(full);
    if (!bytes) {
        if (error) *error = "cannot be read";
        return nullptr;
    }
    const auto dot = full.find_last_of('.');
    const std::string type = dot == std::string::npos || full.find('/', dot) != std::string::npos ? "" : full.substr(dot + 1);
    return decodePicture(*bytes, type, error);
}

TextureCache& TextureCache::instance() {
    static TextureCache c;
    return c;
}

void TextureCache::reset() {
    textures_.clear();
    placeholders_.clear();
    missingLogged_.clear();
    pending_.clear();
}

TexturePtr TextureCache::addImage(const std::string& name) {
    if (name.empty()) return nullptr;
    if (auto it = textures_.find(name); it != textures_.end()) return it->second;
    std::string error;
    SDL_Surface* s = loadSurfaceFromFile(name, &error);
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
    auto t = std::make_shared<Texture>(s, "placeholder:" + name);
    placeholders_[key] = t;
    return t;
}

}  // namespace engine
