#pragma once
// The game's named colours, as byte triples and as colour ids (red * 65536 + green * 256 + blue).
#include <cstdint>
#include <optional>
#include <string_view>

namespace korvane {

struct Rgb {
    std::uint8_t r = 255, g = 255, b = 255;
    constexpr bool operator==(const Rgb&) const = default;
};

namespace CLR {

constexpr std::uint32_t idOf(Rgb c) { return c.r * 65536u + c.g * 256u + c.b; }

inline constexpr Rgb WHITE{255, 255, 255};
inline constexpr Rgb GREEN{40, 229, 40};
inline constexpr Rgb BLUE{3, 233, 255};
inline constexpr Rgb PURPLE{224, 0, 214};
inline constexpr Rgb ORANGE{255, 66, 0};
inline constexpr Rgb RED{254, 0, 0};
inline constexpr Rgb BLACK{0, 0, 0};
inline constexpr Rgb GOLDEN{255, 245, 104};
inline constexpr Rgb GRAY{128, 128, 128};
inline constexpr Rgb DARKGOLD{253, 173, 0};
inline constexpr Rgb PINK{255, 185, 182};
inline constexpr Rgb DARKGREEN{0, 128, 0};
inline constexpr Rgb DARKBLUE{0, 0, 128};
inline constexpr Rgb DARKPURPLE{128, 0, 128};
inline constexpr Rgb YELLOW{255, 255, 0};

inline constexpr std::uint32_t WHITEID = idOf(WHITE);
inline constexpr std::uint32_t GREENID = idOf(GREEN);
inline constexpr std::uint32_t BLUEID = idOf(BLUE);
inline constexpr std::uint32_t PURPLEID = idOf(PURPLE);
inline constexpr std::uint32_t ORANGEID = idOf(ORANGE);
inline constexpr std::uint32_t REDID = idOf(RED);
inline constexpr std::uint32_t BLACKID = idOf(BLACK);
inline constexpr std::uint32_t GOLDENID = idOf(GOLDEN);
inline constexpr std::uint32_t GRAYID = idOf(GRAY);
inline constexpr std::uint32_t DARKGOLDID = idOf(DARKGOLD);
inline constexpr std::uint32_t PINKID = idOf(PINK);
inline constexpr std::uint32_t DARKGREENID = idOf(DARKGREEN);
inline constexpr std::uint32_t DARKBLUEID = idOf(DARKBLUE);
inline constexpr std::uint32_t DARKPURPLEID = idOf(DARKPURPLE);
inline constexpr std::uint32_t YELLOWID = idOf(YELLOW);

// Ids run from 0 to 16777215 (0xRRGGBB); larger ids keep their low 24 bits.
constexpr Rgb convertFromId2c3b(std::uint32_t colorid) {
    return Rgb{static_cast<std::uint8_t>((colorid >> 16) & 0xFF), static_cast<std::uint8_t>((colorid >> 8) & 0xFF),
               static_cast<std::uint8_t>(colorid & 0xFF)};
}

// A named colour by its name ("RED"); the text tables name colours this way.
std::optional<Rgb> byName(std::string_view name);

}  // namespace CLR
}  // namespace korvane
