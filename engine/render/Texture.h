#pragma once
// Images in memory. A texture starts as decoded pixels (an SDL surface); the SDL back end uploads it
// on first draw. The null back end only needs the size, so tests never open a window.
#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/render/Types.h"

struct SDL_Surface;
struct SDL_Texture;

namespace engine {

class Texture {
public:
    // Takes ownership of the surface (converted to RGBA32).
    Texture(SDL_Surface* surface, std::string name);
    // A blank texture of this size (render targets).
    Texture(int width, int height, std::string name);
    // The picture of a file whose size is already known (a sheet's): its pixels are read when first needed.
    static std::shared_ptr<Texture> deferred(std::string file, int width, int height);
    ~Texture();
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;

    int width() const { return width_; }
    int height() const { return height_; }
    Size size() const { return Size(static_cast<float>(width_), static_cast<float>(height_)); }
    const std::string& name() const { return name_; }
    // Unique for the process's life: a texture made where a freed one lay is told apart from it.
    std::uint64_t serial() const { return serial_; }

    // Decoded pixels; nullptr for render targets and once a back end took them and dropped them, except
    // for a file's picture, which reads its file again (once per load; a broken file gives nullptr).
    SDL_Surface* surface() const;
    void releaseSurface();
    // A file's picture that may be dropped and read again.
    bool fromFile() const { return fromFile_; }
    // Whether pixels or a back end's copy of them are held now.
    bool resident() const { return surface_ || native; }
    // Drops the pixels and the back end's copy of a file's picture, which reads its file again when next
    // drawn; false (nothing dropped) for other textures and for those whose pixels are kept.
    bool unload();
    // The texture cache's clock when the texture was last drawn (or recorded for drawing).
    void markUsed() const;
    double lastUsed() const { return lastUsed_; }
    // Keeps the pixels after upload (textures that are read back or re-uploaded).
    void setKeepSurface(bool keep) { keepSurface_ = keep; }
    bool keepSurface() const { return keepSurface_; }

    // Back-end data; the back end that set it owns its lifetime.
    std::shared_ptr<void> native;
    bool renderTarget = false;
    bool linearFilter = true;

private:
    mutable SDL_Surface* surface_ = nullptr;
    int width_ = 0, height_ = 0;
    std::string name_;
    bool keepSurface_ = false;
    bool fromFile_ = false;
    mutable bool loadFailed_ = false;
    mutable double lastUsed_ = 0;
    std::uint64_t serial_;
    friend class TextureCache;
};

using TexturePtr = std::shared_ptr<Texture>;

// Decodes an image file found through the search paths (PNG, and anything SDL_image reads).
// nullptr when the file is missing or broken; the caller decides what to log.
SDL_Surface* loadSurfaceFromFile(const std::string& name, std::string* error = nullptr);

// Textures by file name. A missing image is logged once per name.
class TextureCache {
public:
    static TextureCache& instance();
    void reset();  // tests: forget every texture and pending load

    // nullptr when the image cannot be found or read (one log line per name).
    TexturePtr addImage(const std::string& name);
    // A texture of the image, of the size given, whose file is read when it is first drawn; nullptr (one log
    // line per name) when the file is not found.
    TexturePtr addImageDeferred(const std::string& name, int width, int height);
    TexturePtr getTextureForKey(const std::string& name) const;
    void addTexture(const std::string& key, TexturePtr texture);
    void removeTextureForKey(const std::string& name);
    void removeUnusedTextures();  // drops textures nobody else holds

    // Loads on a later frame (see processAsync) and then calls back with the texture or nullptr.
    using AsyncCallback = std::function<void(TexturePtr)>;
    void addImageAsync(const std::string& name, AsyncCallback callback);
    // Called once per frame by the director: finishes the loads that were asked for before this frame.
    void processAsync();
    std::size_t pendingAsync() const { return pending_.size(); }

    // The labelled box that stands in for a missing image of this size.
    TexturePtr placeholder(const std::string& name, int width, int height);

    // The clock that Texture::markUsed stamps, in seconds; the director advances it every frame.
    void setTime(double seconds) { time_ = seconds; }
    double time() const { return time_; }
    // Drops the pixels of the file pictures not drawn since `before` (they are read again when next
    // drawn); returns how many.
    int unloadUnusedSince(double before);
    // Bytes of decoded pixels held by the resident textures of the cache (4 a pixel).
    std::size_t residentBytes() const;

private:
    double time_ = 0;
    std::unordered_map<std::string, TexturePtr> textures_;
    std::unordered_map<std::string, TexturePtr> placeholders_;
    std::set<std::string> missingLogged_;
    struct Pending {
        std::string name;
        AsyncCallback callback;
    };
    std::vector<Pending> pending_;
};

}  // namespace engine
