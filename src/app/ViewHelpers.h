#pragma once
// Presentation helpers of the shared utilities: the named sound effect, quality colours and frames, the
// glow kinds and their frames, and the HSL colour conversion.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "src/app/ColorConfig.h"

namespace korvane::UtilTools {

namespace ColorConfig {
inline constexpr Rgb WHITE = CLR::WHITE;
inline constexpr Rgb GREEN = CLR::GREEN;
inline constexpr Rgb BLUE = CLR::BLUE;
inline constexpr Rgb PURPLE = CLR::PURPLE;
inline constexpr Rgb ORANGE = CLR::ORANGE;
inline constexpr Rgb RED = CLR::RED;
inline constexpr Rgb BLACK = CLR::BLACK;
inline constexpr Rgb GOLDEN = CLR::GOLDEN;
inline constexpr Rgb GRAY = CLR::GRAY;
inline constexpr Rgb DARKGOLD = CLR::DARKGOLD;
}  // namespace ColorConfig

// By quality 1 to 6 (index 0 is quality 1); out-of-range qualities give absent.
std::optional<Rgb> TankQuality(std::int64_t quality);
std::optional<std::string_view> ItemBg(std::int64_t quality);
// Qualities 2 and 3 use frames 3 and 2; quality 6 has no board.
std::optional<std::string_view> GeneralQuality2NameOutTex(std::int64_t quality);
inline std::optional<Rgb> Q2CLR(std::int64_t quality) { return TankQuality(quality); }

namespace EffectType {
inline constexpr int BUTTON_EFFECT = 1;
inline constexpr int GREEN_EFFECT = 2;
inline constexpr int BLUE_EFFECT = 3;
inline constexpr int PURPLE_EFFECT = 4;
inline constexpr int ORANGE_EFFECT = 5;
inline constexpr int RED_EFFECT = 6;
}  // namespace EffectType

inline constexpr std::string_view kEffectSheet = "BtnEffect0.plist";
inline constexpr std::string_view kEffectTexture = "BtnEffect0.png";
inline constexpr float kEffectFrameSeconds = 0.15f;
// The glow's frame names for a kind 1 to 6; empty for any other kind.
std::vector<std::string> effectFrameNames(int kind);

// Plays the sound effect of a role of the sound-name table once; returns its play id (0: nothing plays).
std::uint64_t playSoundByName(std::string_view role);

// HSL (each 0 to 1) to a colour id red * 65536 + green * 256 + blue.
double hue2rgb(double p, double q, double h);
std::uint32_t hsl2rgbid(double hue, double saturation, double lightness);

}  // namespace korvane::UtilTools
