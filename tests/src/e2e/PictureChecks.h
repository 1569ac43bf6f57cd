#pragma once
// Checks on the pictures the e2e screen tests take.
#include <SDL.h>

#include <cstddef>
#include <cstdint>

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

}  // namespace e2etest
