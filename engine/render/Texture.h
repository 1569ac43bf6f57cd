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
    ~Texture();
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;

    int width() const { return width_; }
    int height() const { return height_; }
    Size size() const { return Size(static_cast<float>(width_), static_cast<float>(height_)); }
    const std::string& name() const { return name_; }
    // Unique for the process's life: a texture made where a freed one lay is told apart from it.
    std::uint64_t serial() const { return serial_; }

    // Decoded pixels; nullptr once a back end took them and dropped them, or for render targets.
    SDL_Surface* surface() const { return surface_; }
    void releaseSurface();
    // Keeps the pixels after upload (textures that are read back or re-uploaded).
    void setKeepSurface(bool keep) { keepSurface_ = keep; }
    bool keepSurface() const { return keepSurface_; }

    // Back-end data; the back end that set it owns its lifetime.
    std::shared_ptr<void> native;
    bool renderTarget = false;
    bool linearFilter = true;

private:
    SDL_Surface* surface_ = nullptr;
    int width_ = 0, height_ = 0;
    std::string name_;
    bool keepSurface_ = false;
    std::uint64_t serial_;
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

private:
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
