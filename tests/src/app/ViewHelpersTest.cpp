/*
 * Pins the colour conversion and the quality and glow-frame lookups to fixed results, including
 * indexes without an entry, which give nullopt or an empty list.
 */
#include <gtest/gtest.h>

#include "src/app/ViewHelpers.h"

using namespace korvane::UtilTools;

namespace {

TEST(ViewHelpersTest, HslToColourIds) {
    // Hue is a fraction of a full turn and the result is packed as 0xRRGGBB, so 16711680 is
    // 0xFF0000, pure red.
    EXPECT_EQ(hsl2rgbid(0, 1, 0.5), 16711680u);
    EXPECT_EQ(hsl2rgbid(1.0 / 3.0, 1, 0.5), 65280u);
    EXPECT_EQ(hsl2rgbid(2.0 / 3.0, 1, 0.5), 255u);
    EXPECT_EQ(hsl2rgbid(0.5, 0, 1), 0xFFFFFFu);
    EXPECT_EQ(hsl2rgbid(0.5, 0, 0), 0u);
    EXPECT_EQ(hsl2rgbid(1.0 / 6.0, 1, 0.75), 0xFFFF80u);  // light yellow: q = l + s - s*l
}

TEST(ViewHelpersTest, QualityTablesAndGlowFrames) {
    EXPECT_EQ(TankQuality(6), korvane::Rgb(254, 0, 0));
    EXPECT_EQ(TankQuality(7), std::nullopt);
    EXPECT_EQ(ItemBg(1), "gWhite.png");
    // The number in the file name isn't the quality: 2 gives frame 3 and 3 gives frame 2.
    EXPECT_EQ(GeneralQuality2NameOutTex(2), "generalQualityFrame3.png");
    EXPECT_EQ(GeneralQuality2NameOutTex(3), "generalQualityFrame2.png");
    EXPECT_EQ(GeneralQuality2NameOutTex(6), std::nullopt);
    auto button = effectFrameNames(EffectType::BUTTON_EFFECT);
    ASSERT_EQ(button.size(), 7u);
    EXPECT_EQ(button.back(), "BtnEffect7_V2.png");
    auto blue = effectFrameNames(EffectType::BLUE_EFFECT);
    ASSERT_EQ(blue.size(), 6u);
    EXPECT_EQ(blue.front(), "BtnEffect1_1_V2.png");
    EXPECT_EQ(effectFrameNames(EffectType::RED_EFFECT).front(), "BtnEffect5_1_V2.png");
    EXPECT_TRUE(effectFrameNames(7).empty());
}

}  // namespace
