/*
 * Checks how table text is filled with values, how placeholders are detected, and how words and
 * colons are joined on. The tables of cases pin exact output strings, so a change in rounding,
 * padding or spacing shows up as a failing row that prints its own input.
 */
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "src/core/app/JoinWords.h"
#include "src/core/app/TextFormat.h"

using korvane::formatText;
using korvane::TextArgs;

struct FormatCase {
    const char* text;
    TextArgs values;
    const char* expected;
};

TEST(TextFormat, FillsPlaceholdersTypeSafely) {
    const FormatCase cases[] = {
        {"50% %d", {5}, "50% 5"},
        {"%d%", {25}, "25%"},
        {"%%d", {7}, "%7"},
        {"%02d:%02d", {3, 7}, "03:07"},
        {"%3d|%-3d|", {5, 5}, "  5|5  |"},
        {"%.1f km", {2.345}, "2.3 km"},
        {"%0.1f", {3}, "3.0"},
        {"%f", {1.5}, "1.500000"},
        {"%d", {2.7}, "2"},
        {"%d", {-2.7}, "-2"},
        {"%d", {"12"}, "12"},
        {"%d", {"abc"}, "abc"},
        {"%s and %s", {"tanks", 3}, "tanks and 3"},
        {"%s", {0.5}, "0.5"},
        {"%x", {255}, "ff"},
        {"no placeholder", {1}, "no placeholder"},
        {"line%\nbreak %d", {1}, "line%\nbreak 1"},
        {"end %", {1}, "end %"},
        {"%d", {1, 2, 3}, "1"},
        {"%n %k %d", {4}, "%n %k 4"},
    };
    // A percent sign that starts no known placeholder stays as text and uses up no value: "50% %d"
    // with 5 gives "50% 5", and "%n %k %d" gives its 4 to the last one. Surplus values are
    // ignored.
    for (const auto& c : cases) EXPECT_EQ(formatText(c.text, c.values), c.expected) << c.text;
}

TEST(TextFormat, MissingValuesLeaveTheirPlaceEmptyWithOneLogLine) {
    engine::LogCapture log;
    // The 3 goes to the first placeholder; the other two become empty, which leaves two spaces
    // after "of". Both gaps are counted in one log line.
    EXPECT_EQ(formatText("%d of %d at %s", {3}), "3 of  at ");
    EXPECT_EQ(log.count("2 placeholder(s) without a value"), 1u);
}

TEST(TextFormat, HasPlaceholder) {
    EXPECT_TRUE(korvane::hasPlaceholder("a %s"));
    EXPECT_TRUE(korvane::hasPlaceholder("%0.1f"));
    // The space after the percent sign keeps "% s" from counting as a placeholder.
    EXPECT_FALSE(korvane::hasPlaceholder("100% sure"));
    EXPECT_FALSE(korvane::hasPlaceholder("%"));
}

TEST(TextFormat, JoinedWordsGetOneSpaceOnlyBetweenLatinText) {
    struct Case {
        const char* first;
        const char* second;
        const char* joined;
    } cases[] = {
        {"Castle 3", "Battle report", "Castle 3 Battle report"},
        {"Castle 3", "(your base)", "Castle 3 (your base)"},
        {"Castle 3 ", "Battle report", "Castle 3 Battle report"},
        {"Gate", ": held", "Gate: held"},
        {"", "Battle report", "Battle report"},
        {"\xE5\x9F\x8E\xE5\xA0\xA1", "\xE6\x88\x98\xE6\x8A\xA5", "\xE5\x9F\x8E\xE5\xA0\xA1\xE6\x88\x98\xE6\x8A\xA5"},
        {"Castle 3", "\xE6\x88\x98\xE6\x8A\xA5", "Castle 3\xE6\x88\x98\xE6\x8A\xA5"},
    };
    // A space is added before "(" but not before ":", and not when the first text is empty or
    // already ends in one.
    for (const auto& c : cases) EXPECT_EQ(korvane::joinWords(c.first, c.second), c.joined) << c.first;
    EXPECT_EQ(korvane::withColon("Target:"), "Target:");
    EXPECT_EQ(korvane::withColon("Target"), "Target:");
    EXPECT_EQ(korvane::withColon("\xE7\x9B\xAE\xE6\xA0\x87\xEF\xBC\x9A"), "\xE7\x9B\xAE\xE6\xA0\x87\xEF\xBC\x9A");
}
