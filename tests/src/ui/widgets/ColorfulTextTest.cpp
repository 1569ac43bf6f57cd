// The colour-run box in both modes, by its estimated widths.
#include <gtest/gtest.h>

#include "src/ui/widgets/ColorfulText.h"
#include "src/ui/widgets/UnderLineText.h"
#include "tests/src/ui/ViewsFixture.h"

namespace {

using korvane::ColorfulText;
using Piece = ColorfulText::Piece;
// The default colour and a second one. In a Piece the text is followed by its colour and its line,
// counted from 1.
constexpr std::uint32_t W = ColorfulText::kWhite, R = 0xFF0000;

std::string n(std::size_t count, char c = 'a') { return std::string(count, c); }

// The estimate is 12 a byte plus a margin of 5, and the spaces between words add nothing to it: 32
// * 12 + 5 = 389, and with "c" 401. The space at the break is dropped.
TEST(ColorfulTextWords, BreaksWhenTheEstimatePasses395) {
    // 30 bytes (360) and 2 bytes (24) make 389 with the margin: one line; one byte more passes 400.
    const auto pieces = ColorfulText::wordLayout({{n(30) + " bb c", W}}, 400);
    EXPECT_EQ(pieces, (std::vector<Piece>{{n(30) + " bb", W, 1}, {"c", W, 2}}));
}

TEST(ColorfulTextWords, TooWideFirstWordLeavesLineOneEmpty) {
    const auto pieces = ColorfulText::wordLayout({{n(33), W}}, 400);
    EXPECT_EQ(pieces, (std::vector<Piece>{{n(33), W, 2}}));
}

// A number in the list colours the string before it; strings without one get the default white.
// "50" and "gold" are separate words but share a colour and a line, so they come out as one piece.
TEST(ColorfulTextWords, ColoursSplitPiecesAndEqualColoursJoin) {
    const auto runs = ColorfulText::runsOf(
        engine::Value::list({"Gain", "50 gold", static_cast<std::int64_t>(R), "now"}));
    ASSERT_EQ(runs.size(), 3u);
    const auto pieces = ColorfulText::wordLayout(runs, 400);
    EXPECT_EQ(pieces, (std::vector<Piece>{{"Gain", W, 1}, {"50 gold", R, 1}, {"now", W, 1}}));
    // Two spaces give an empty word.
    EXPECT_EQ(ColorfulText::wordLayout({{"a  b", W}}, 400), (std::vector<Piece>{{"a  b", W, 1}}));
}

// Each character counts as the font size: 16 * 24 = 384 fits in 400 and 17 * 24 = 408 does not.
// Sizes are compared in bytes, three for each of these characters.
TEST(ColorfulTextChars, SixteenCharactersALineAtSize24) {
    std::string text;
    for (int i = 0; i < 20; ++i) text += "啊";
    const auto pieces = ColorfulText::charLayout({{text, W}}, 24, 400);
    ASSERT_EQ(pieces.size(), 2u);
    EXPECT_EQ(pieces[0].text.size(), 16u * 3);
    EXPECT_EQ(pieces[1].line, 2);
    EXPECT_EQ(pieces[1].text.size(), 4u * 3);
}

TEST(ColorfulTextChars, AFullLineLeavesAnEmptyPiece) {
    const auto pieces = ColorfulText::charLayout({{n(16), W}, {"b", R}}, 24, 400);
    EXPECT_EQ(pieces, (std::vector<Piece>{{n(16), W, 1}, {"", R, 1}, {"b", R, 2}}));
}

// Each line takes at least one character even if it is too wide; otherwise the layout would never
// advance.
TEST(ColorfulTextChars, WidthBelowOneCharacterStillEnds) {
    const auto pieces = ColorfulText::charLayout({{"abc", W}}, 24, 10);
    EXPECT_EQ(pieces, (std::vector<Piece>{{"a", W, 1}, {"b", W, 2}, {"c", W, 3}}));
}

class ColorfulTextBox : public viewstest::ViewsTest {};

TEST_F(ColorfulTextBox, EmptyBoxSizeAndANewTextReplacesTheOld) {
    auto empty = ColorfulText::create();
    EXPECT_EQ(empty->getContentSize().width, 28);
    EXPECT_EQ(empty->getContentSize().height, 400);
    // "en": word mode; the first word passes the width and starts line 2, "b" then starts line 3.
    auto box = ColorfulText::create(engine::Value::list({n(33) + " b"}));
    EXPECT_EQ(box->lines(), 3);
    EXPECT_EQ(box->getContentSize().height, 3 * 24 + 4);
    // Setting the same text again must leave the same number of children, which fails if the old
    // labels stay.
    const auto before = box->getChildrenCount();
    box->setString(engine::Value::list({n(33) + " b"}));
    EXPECT_EQ(box->getChildrenCount(), before);
}

}  // namespace

namespace {

class UnderLines : public viewstest::ViewsTest {};

// Each line of text has its own segment. A new text or colour rebuilds them, so the count stays at
// three after the colour change instead of growing to six.
TEST_F(UnderLines, OneSegmentPerLineRedrawnOnChange) {
    auto label = korvane::UnderLineText::create("one", "unused.ttf", 20, {255, 0, 0});
    ASSERT_EQ(label->segments().size(), 1u);
    EXPECT_FLOAT_EQ(label->segments()[0]->getPosition().y, 3);
    label->setUnderTextString("one\ntwo\nthree");
    EXPECT_EQ(label->segments().size(), 3u);
    label->setUnderTextColor({0, 255, 0});
    EXPECT_EQ(label->segments().size(), 3u);
    EXPECT_EQ(label->segments()[0]->getColor().g, 255);
}

}  // namespace
