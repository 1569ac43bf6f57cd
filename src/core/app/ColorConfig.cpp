/*
 * Finds a named colour by scanning a small fixed table for an exact, case-sensitive match; an
 * unknown name gives nothing rather than a default colour.
 */
#include "src/core/app/ColorConfig.h"

#include <array>
#include <utility>

namespace korvane::CLR {

std::optional<Rgb> byName(std::string_view name) {
    // The count is explicit: one too large would leave an entry with an empty name, which an empty
    // lookup would match.
    static constexpr std::array<std::pair<std::string_view, Rgb>, 15> kNamed{{
        {"WHITE", WHITE},
        {"GREEN", GREEN},
        {"BLUE", BLUE},
        {"PURPLE", PURPLE},
        {"ORANGE", ORANGE},
        {"RED", RED},
        {"BLACK", BLACK},
        {"GOLDEN", GOLDEN},
        {"GRAY", GRAY},
        {"DARKGOLD", DARKGOLD},
        {"PINK", PINK},
        {"DARKGREEN", DARKGREEN},
        {"DARKBLUE", DARKBLUE},
        {"DARKPURPLE", DARKPURPLE},
        {"YELLOW", YELLOW},
    }};
    for (auto& [n, c] : kNamed)
        if (n == name) return c;
    return std::nullopt;
}

}  // namespace korvane::CLR
