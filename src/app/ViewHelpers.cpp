/*
 * Small lookups and conversions for views: quality to colour or image name, button effect frames,
 * sounds by role, and HSL to packed RGB. The quality lookups share one range-checked helper and
 * give an empty result outside their table.
 */
#include "src/app/ViewHelpers.h"

#include <cmath>

#include <fmt/format.h>

#include "engine/platform/Audio.h"
#include "src/app/AudioHelper.h"

namespace korvane::UtilTools {

namespace {
template <class T, std::size_t N>
std::optional<T> byQuality(const std::array<T, N>& table, std::int64_t quality) {
    // Qualities count from 1, so quality 1 reads index 0. The range is checked before the cast,
    // which would turn a negative value into a huge index.
    if (quality < 1 || quality > static_cast<std::int64_t>(N)) return std::nullopt;
    return table[static_cast<std::size_t>(quality - 1)];
}
}  // namespace

std::optional<Rgb> TankQuality(std::int64_t quality) {
    static constexpr std::array<Rgb, 6> table{ColorConfig::WHITE, ColorConfig::GREEN,  ColorConfig::BLUE,
                                              ColorConfig::PURPLE, ColorConfig::ORANGE, ColorConfig::RED};
    return byQuality(table, quality);
}

std::optional<std::string_view> ItemBg(std::int64_t quality) {
    static constexpr std::array<std::string_view, 6> table{"gWhite.png",  "gGreen.png",  "gBlue.png",
                                                           "gPurple.png", "gOrange.png", "gRed.png"};
    return byQuality(table, quality);
}

std::optional<std::string_view> GeneralQuality2NameOutTex(std::int64_t quality) {
    // The order is deliberate data, not a plain sequence: quality 2 uses frame 3 and quality 3
    // uses frame 2.
    static constexpr std::array<std::string_view, 5> table{"generalQualityFrame1.png", "generalQualityFrame3.png",
                                                           "generalQualityFrame2.png", "generalQualityFrame4.png",
                                                           "generalQualityFrame5.png"};
    return byQuality(table, quality);
}

std::vector<std::string> effectFrameNames(int kind) {
    std::vector<std::string> names;
    if (kind < 1 || kind > 6) return names;
    // Kind 1 has seven frames of its own name; kinds 2 to 6 six frames each, with the sheet's numbering.
    static constexpr std::array<int, 6> sheetNumber{0, 2, 1, 3, 4, 5};
    // Kind 3 reads sheet number 1 and yields "BtnEffect1_1_V2.png" to "BtnEffect1_6_V2.png". The
    // first sheet entry only keeps the indexes aligned, as kind 1 does not use it.
    const int frames = kind == 1 ? 7 : 6;
    for (int n = 1; n <= frames; ++n)
        names.push_back(kind == 1 ? fmt::format("BtnEffect{}_V2.png", n)
                                  : fmt::format("BtnEffect{}_{}_V2.png", sheetNumber[kind - 1], n));
    return names;
}

std::uint64_t playSoundByName(std::string_view role) {
    auto file = _AN::file(role);
    // A role without a file plays nothing and returns 0.
    if (!file) return 0;
    return engine::Audio::instance().playEffect(std::string(*file), false);
}

// Hue is a fraction of a full turn. One wrap is enough, because the caller shifts a hue in 0 to 1
// by at most a third.
double hue2rgb(double p, double q, double h) {
    if (h < 0) h += 1;
    if (h > 1) h -= 1;
    if (6 * h < 1) return p + (q - p) * 6 * h;
    if (2 * h < 1) return q;
    if (3 * h < 2) return p + (q - p) * (2.0 / 3.0 - h) * 6;
    return p;
}

// Inputs must lie in 0 to 1, since a channel above 255 would spill into its neighbour in the
// packed sum. Hue 0, saturation 1, lightness 0.5 gives q = 1 and p = 0, so red is 255, the others
// 0, and the result 16711680.
std::uint32_t hsl2rgbid(double hue, double saturation, double lightness) {
    auto channel = [](double v) { return static_cast<std::uint32_t>(std::floor(v * 255 + 0.5)); };
    std::uint32_t r, g, b;
    if (saturation == 0) {
        r = g = b = channel(lightness);
    } else {
        const double q = lightness < 0.5 ? lightness * (1 + saturation) : lightness + saturation - saturation * lightness;
        const double p = 2 * lightness - q;
        r = channel(hue2rgb(p, q, hue + 1.0 / 3.0));
        g = channel(hue2rgb(p, q, hue));
        b = channel(hue2rgb(p, q, hue - 1.0 / 3.0));
    }
    return r * 65536 + g * 256 + b;
}

}  // namespace korvane::UtilTools
