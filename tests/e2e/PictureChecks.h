#pragma once
// Checks on the pictures the e2e screen tests take.
#include <SDL.h>

#include <cstddef>
#include <cstdlib>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/core/Log.h"

#include "engine/render/SdlRenderer.h"
#include "engine/render/Texture.h"
#include "engine/scene/Director.h"

namespace e2etest {

// Share of pixels unlike the top-left one, 0 for a picture of few colours.
inline double busyShare(SDL_Surface* s) {
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
    const auto* px = static_cast<const std::uint32_t*>(rgba->pixels);
    const int stride = rgba->pitch / 4;
    std::size_t differ = 0, colours = 0;
    std::uint32_t last = px[0];
    for (int y = 0; y < rgba->h; ++y)
        for (int x = 0; x < rgba->w; ++x) {
            const auto p = px[y * stride + x];
            if (p != px[0]) ++differ;
            if (p != last) ++colours;
            last = p;
        }
    const double share = static_cast<double>(differ) / (rgba->w * rgba->h);
    SDL_FreeSurface(rgba);
    return colours > 100 ? share : 0;
}

// Distinct colours in a grid of samples; a blank picture has one.
inline std::size_t colours(const std::string& file) {
    SDL_Surface* loaded = engine::loadSurfaceFromFile(file);
    if (!loaded) return 0;
    SDL_Surface* s = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    if (!s) return 0;
    std::set<Uint32> seen;
    const auto* pixels = static_cast<const Uint8*>(s->pixels);
    for (int y = 0; y < s->h; y += 8)
        for (int x = 0; x < s->w; x += 8) seen.insert(*reinterpret_cast<const Uint32*>(pixels + y * s->pitch + x * 4));
    SDL_FreeSurface(s);
    return seen.size();
}

// The engine's lines for art asked for and not provided (a picture, a sprite frame, a sheet), logged while it
// lives: a screen test that keeps one fails on art its screens ask for and nothing provides. The engine says a
// missing frame once per run, so the watch is made before the screens are first drawn.
class MissingArt {
public:
    std::vector<std::string> lines() const {
        std::vector<std::string> out;
        for (const auto& line : capture_.texts())
            if ((line.starts_with("sprite frame '") && line.ends_with("' not found")) ||
                line.starts_with("sprite sheet '") ||
                (line.starts_with("value map \"") && line.ends_with(".plist\" not found")) ||
                (line.starts_with("image '") && line.find("' cannot be loaded") != std::string::npos))
                out.push_back(line);
        return out;
    }

private:
    engine::LogCapture capture_;
};

// A headless renderer set as the director's, for tests that take pictures; null when none can be made. Without
// a height the screen is 640x960, or as tall as KORVANE_SHOT_HEIGHT says (to look at the pictures of a taller
// phone). A height asked for is the window's too, so that the screens lay themselves out for it instead of
// being drawn at 960 and stretched.
inline std::shared_ptr<engine::SdlRenderer> useHeadlessRenderer(int height = 0) {
    if (height <= 0) {
        const char* asked = std::getenv("KORVANE_SHOT_HEIGHT");
        height = asked ? std::atoi(asked) : 0;
    }
    if (height > 0) engine::Director::instance().setWindowSize(640, height);
    else height = 960;
    engine::SdlRenderer::Options o;
    o.headless = true;
    o.height = height;
    std::shared_ptr<engine::SdlRenderer> r = engine::SdlRenderer::create(o);
    if (r) engine::Director::instance().setRenderer(r);
    return r;
}

}  // namespace e2etest
