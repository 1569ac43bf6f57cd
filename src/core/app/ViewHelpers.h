#pragma once
// Presentation helpers of the shared utilities: the named sound effect, quality colours and frames, the
// glow kinds and their frames, and the HSL colour conversion.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/scene/Label.h"
#include "engine/scene/Node.h"
#include "engine/ui/Widgets.h"
#include "src/core/app/ColorConfig.h"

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

// ---- nodes on screens; each finds its parts again by these child names ----
inline constexpr const char* kGlowName = "firstSpr";
inline constexpr const char* kRedBadgeName = "redBg";
inline constexpr const char* kRedBadgeLabel = "labCount";
inline constexpr const char* kLevelNodeName = "LevelNode";
inline constexpr const char* kLevelImage = "LevelImg";
inline constexpr const char* kLevelLabel = "LevelLab";

// Puts the looping glow of a kind (1 to 6) on the parent once; with no kind removes it. Returns the parent.
engine::NodePtr addEffectByType(std::optional<int> kind, const engine::NodePtr& parent);
// Shows, updates (in place) or, for a count of 0 or less, removes the parent's red count badge.
void AddRedTips(const engine::NodePtr& parent, std::int64_t count, engine::Vec2 position);
// The same placed by fractions of the parent's size ((1, 1) is the top-right corner).
void AddRedTipsWithNormalizedPos(const engine::NodePtr& parent, std::optional<std::int64_t> count,
                                 engine::Vec2 normalized);
// Creates or updates the parent's level or count badge at its bottom right (bottom centre when centred).
engine::NodePtr createSpecsNode(const std::string& text, Rgb colour, const engine::NodePtr& parent,
                                bool centred = false);
// Sets the text of an existing level badge and refits its background; nothing without a badge.
void changeLevelNode(const std::string& text, const engine::NodePtr& parent);

struct GiftRecord {
    std::int64_t color = 1;  // quality
    std::string icon;        // sprite-frame name
    std::string name;
    std::string count;
};
engine::NodePtr createGiftNode(const GiftRecord& gift);

// B just right of A (2 apart), from A's right edge or, for an A anchored at its centre, from its middle.
void resetLabelPos(const engine::NodePtr& a, const engine::NodePtr& b);
void resetLabelHalfPos(const engine::NodePtr& a, const engine::NodePtr& b);
// The clock image 20 right of the name, the time label 2 right of the clock.
void resetLabnamePos(const engine::NodePtr& name, const engine::NodePtr& clock, const engine::NodePtr& time);
// Scales the node down to the width when wider; otherwise (and with no width) scale 1. Returns the scale.
float scaleInWidth(const engine::NodePtr& label, std::optional<float> width);
// Scales the button's title down to the width when wider; otherwise (and with no width) scale 1.
std::shared_ptr<engine::ui::Button> btnTitleInWidth(const std::shared_ptr<engine::ui::Button>& button,
                                                    std::optional<float> width);
// A solid bar of that size anchored at its centre.
engine::NodePtr getUnderLine(Rgb colour, float width, float height);

// A text centred in a fixed box that does not follow its text (reward names under icons).
struct FixedSizeText {
    std::string text;
    float fontSize = 20;
    float width = 100;
    float height = 50;
    Rgb color = CLR::WHITE;
};
std::shared_ptr<engine::ui::Text> getTextInFixedSize(const FixedSizeText& params);
// Sets a given text widget the same way (font size included) and returns it; throws without a widget.
std::shared_ptr<engine::ui::Text> setTextToFixedSize(const std::shared_ptr<engine::ui::Text>& text,
                                                     const FixedSizeText& params);

}  // namespace korvane::UtilTools
