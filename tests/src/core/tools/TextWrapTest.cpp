// Wrapping against a fixed width table: every byte 10 wide, a space 6, a wide character 24.
#include <gtest/gtest.h>

#include "src/core/tools/TextWrap.h"

namespace {

using korvane::CharWidths;
using korvane::stringAutoWrap;

CharWidths fixedWidths() {
    CharWidths w;
    w.bytes.fill(10);
    w.bytes[' '] = 6;
    w.wide = 24;
    return w;
}

TEST(CharWidths, WideFromE1AndOthersAsA) {
    const auto w = fixedWidths();
    EXPECT_EQ(w.width("ab c"), 36);
    EXPECT_EQ(w.width("啊啊"), 48);
    EXPECT_EQ(w.width("\xe1\xba\xa1"), 24);  // Vietnamese letter of U+1Exx counts wide
    EXPECT_EQ(w.width("\xe0\xa4\x85"), 10);  // a 0xE0 character takes the width of "a"
    EXPECT_EQ(w.width("é"), 10);
}

struct WrapCase {
    const char* name;
    std::string text;
    float width;
    int align;
    std::string expected;
};

class AutoWrap : public ::testing::TestWithParam<WrapCase> {};

TEST_P(AutoWrap, Lines) {
    const auto& c = GetParam();
    EXPECT_EQ(stringAutoWrap(fixedWidths(), c.text, c.width, c.align), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AutoWrap,
    ::testing::Values(
        // "abc de": abc (30) + space (36) + d (46) fit 50, e reaches 56: cut after the space, space dropped.
        WrapCase{"TwoWordsCutAfterSpace", "abc de", 50, 0, "abc\nde"},
        WrapCase{"LongWordCutAtOverflow", "abcdefgh", 35, 0, "abc\ndef\ngh"},
        // A character exactly filling the line goes on; a paragraph exactly as wide stays whole.
        WrapCase{"ExactFillGoesOn", "abcdefg", 30.5f, 0, "abc\ndef\ng"},
        WrapCase{"ExactCharacterGoesToNextLine", "abcdefgh", 40, 0, "abc\ndef\ngh"},
        WrapCase{"ParagraphExactlyWideStays", "abcd", 40, 0, "abcd"},
        WrapCase{"ChineseByCharacter", "啊啊啊啊啊", 50, 0, "啊啊\n啊啊\n啊"},
        WrapCase{"EmptyParagraphKept", "ab\n\ncd", 100, 0, "ab\n\ncd"},
        WrapCase{"OneCharacterAtLeast", "ab", 5, 0, "a\nb"},
        // Widths 100 and 90, space 6: a gap of 10 is under two spaces, nothing added.
        WrapCase{"CentreSmallGap", "aaaaaaaaaa\naaaaaaaaa", 500, 1, "aaaaaaaaaa\naaaaaaaaa"},
        // Gap 30 / 6 / 2 = 2.5 rounds half up to 3.
        WrapCase{"CentreRoundsHalfUp", "aaaaaa\naaa", 500, 1, "aaaaaa\n   aaa"},
        // Right: floor(30 / 6) = 5 spaces; a gap under one space adds none.
        WrapCase{"RightFloors", "aaaaaa\naaa", 500, 2, "aaaaaa\n     aaa"},
        WrapCase{"RightUnderOneSpace", "aaaaaa\naaaaa ", 500, 2, "aaaaaa\naaaaa "}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Utf8, BrokenSequenceByteByByte) {
    const auto chars = korvane::utf8Chars("a\xe5\x95z");
    ASSERT_EQ(chars.size(), 4u);
    EXPECT_EQ(chars[3], "z");
}

}  // namespace
