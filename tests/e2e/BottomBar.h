#pragma once
// Whether a picture of the main scene shows the heads-up display's bottom bar in its steel art: a column of
// the strip between the scene button and the menu row, rows counted from the picture's bottom.
#include <SDL.h>

#include <set>
#include <string>

#include "engine/render/Texture.h"

namespace e2etest {

// Empty when the column shows steel art; otherwise what it shows instead. Steel is a dark blue-grey shading
// down the bar; the missing-image box (a magenta rim round a dark violet fill) has less green than red, and
// the base's ground and roofs behind an absent bar are green or warm. Under a popup's dimming mask the blue's
// lead over the red shrinks with the light: `blueLead` is the least lead that still counts as steel.
inline std::string bottomBarFault(const std::string& file, int x, int fromRow, int toRow, int blueLead = 8) {
    SDL_Surface* loaded = engine::loadSurfaceFromFile(file);
    if (!loaded) return "no picture " + file;
    SDL_Surface* s = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    if (!s) return "unreadable picture " + file;
    std::string fault;
    std::set<Uint32> shades;
    if (x < 0 || x >= s->w || fromRow < 0 || toRow >= s->h || fromRow > toRow) fault = "column outside the picture";
    for (int row = fromRow; fault.empty() && row <= toRow; ++row) {
        const auto* p = static_cast<const Uint8*>(s->pixels) + (s->h - 1 - row) * s->pitch + x * 4;
        const int r = p[0], g = p[1], b = p[2];
        const bool steel = r <= g && g <= b && b - r >= blueLead && b <= 120;
        if (!steel) {
            fault = "row " + std::to_string(row) + " is (" + std::to_string(r) + ", " + std::to_string(g) + ", " +
                    std::to_string(b) + "), not steel";
        }
        shades.insert((Uint32(r) << 16) | (Uint32(g) << 8) | Uint32(b));
    }
    if (fault.empty() && shades.size() < 3) fault = "a flat colour, not the bar's shaded art";
    SDL_FreeSurface(s);
    return fault;
}

}  // namespace e2etest
