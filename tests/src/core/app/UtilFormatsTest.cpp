/*
 * Pins the number, duration and string helpers at the values where their output changes form, and
 * the stopwatch against a clock that moves only when the test says so. The stopwatch keeps its
 * start time between calls, so the order of calls in that test matters.
 */
#include <gtest/gtest.h>

#include <memory>

#include "tests/src/core/app/AppCoreFixture.h"
#include "engine/core/Log.h"
#include "engine/platform/Clock.h"
#include "src/core/app/UtilFormats.h"

using namespace korvane;

TEST(UtilFormats, ResFormatSteps) {
    // The unit and the number of decimals are chosen before rounding: 9999 is 9.999K, gets two
    // decimals and prints as "10.00K". Without decimals the value is cut, so 999999 stays "999K".
    // Values below 1000 are cut too: 99.99 gives "99.9".
    const std::pair<double, const char*> cases[] = {
        {0, "0"},
        {5, "5"},
        {99.99, "99.9"},
        {0.123456, "0.12"},
        {100, "100"},
        {999.9, "999"},
        {1000, "1.00K"},
        {1234, "1.23K"},
        {9999, "10.00K"},
        {12345, "12.3K"},
        {99999, "100.0K"},
        {123456, "123K"},
        {999999, "999K"},
        {1500000, "1.50M"},
        {12345678, "12.3M"},
        {2500000000, "2.50G"},
        {1234500000000, "1234G"},
        {-1234, "-1.23K"},
        {-5, "-5"},
    };
    for (auto [v, expected] : cases) EXPECT_EQ(UtilTools::resFormat(v), expected) << v;
    EXPECT_EQ(UtilTools::resFormat("1234"), "1.23K");
    engine::LogCapture log;
    EXPECT_EQ(UtilTools::resFormat("many"), "0");
    EXPECT_TRUE(log.contains("\"many\" is not a number"));
}

TEST(UtilFormats, DurationsAtTheirBoundaries) {
    // From 3600 seconds on, the form switches to hours and minutes and drops the seconds, so 3661
    // gives "01h01m". Fractions are cut, negative times show as zero, and hours may grow past two
    // digits.
    const std::pair<double, const char*> cases[] = {
        {59, "00m59s"},      {60, "01m00s"},  {3599, "59m59s"}, {3600, "01h00m"}, {3661, "01h01m"},
        {360000, "100h00m"}, {0.5, "00m00s"}, {0, "00m00s"},    {-3, "00m00s"},   {59.9, "00m59s"},
    };
    for (auto [t, expected] : cases) EXPECT_EQ(UtilTools::formatTime(t), expected) << t;
    EXPECT_EQ(UtilTools::formatTime1(3600), "01h00m");
    // All three units are printed without padding: 3661 is 3600 + 60 + 1.
    EXPECT_EQ(UtilTools::formatTimeAsHour(3661), "1h1m1s");
    EXPECT_EQ(UtilTools::formatTimeAsHour(59), "0h0m59s");
    EXPECT_EQ(UtilTools::formatTimeAsHour(0), "0h0m0s");
    EXPECT_EQ(UtilTools::formatTimeAsHour(0.5), "0h0m0s");
}

TEST(UtilFormats, Utf8LengthByLeadBytes) {
    EXPECT_EQ(UtilTools::utf8len("abc"), 3u);
    EXPECT_EQ(UtilTools::utf8len("坦克车"), 3u);
    EXPECT_EQ(UtilTools::utf8len("\xF0\x9F\x98\x80"), 1u);
    EXPECT_EQ(UtilTools::utf8len("\xC3\xA9"), 1u);
    EXPECT_EQ(UtilTools::utf8len("\xE0\xA4\x85"), 1u);
    EXPECT_EQ(UtilTools::utf8len("a\xE4"), 2u);  // a cut character still counts once
    EXPECT_EQ(UtilTools::utf8len(""), 0u);
}

TEST(UtilFormats, SplitKeepsEmptyPieces) {
    using V = std::vector<std::string>;
    EXPECT_EQ(UtilTools::stringSplit("1:2:3", ':'), (V{"1", "2", "3"}));
    EXPECT_EQ(UtilTools::stringSplit("a::b", ':'), (V{"a", "", "b"}));
    EXPECT_EQ(UtilTools::stringSplit("a:", ':'), (V{"a", ""}));
    EXPECT_EQ(UtilTools::stringSplit(":a", ':'), (V{"", "a"}));
    EXPECT_EQ(UtilTools::stringSplit("abc", '|'), (V{"abc"}));
    // Splitting yields one piece more than there are separators, so even an empty text gives one
    // empty piece.
    EXPECT_EQ(UtilTools::stringSplit("", '|'), (V{""}));
    EXPECT_TRUE(UtilTools::stringStartsWith("com.game.gold60", "com."));
    EXPECT_TRUE(UtilTools::stringStartsWith("x", ""));
    EXPECT_FALSE(UtilTools::stringStartsWith("go", "gold"));
}

class StopwatchTest : public apptest::AppCoreTest {};

TEST_F(StopwatchTest, PrintsWhenTheLimitIsReached) {
    auto clock = std::make_shared<engine::ManualClock>(1000.0);
    engine::Clock::install(clock);
    EXPECT_DOUBLE_EQ(UtilTools::getRealTime(), 1000000.0);
    engine::LogCapture log;
    UtilTools::timerStart();
    clock->advance(0.009);
    EXPECT_FALSE(UtilTools::timerOutput(10, "draw"));
    // The call that returned false also restarted the measurement. Only 12.5 ms count here, not
    // 21.5, and they are logged as 12.
    clock->advance(0.0125);
    EXPECT_TRUE(UtilTools::timerOutput(10, "draw"));
    EXPECT_TRUE(log.contains("draw timer output=12"));
    // With the default limit, an elapsed time of zero is enough to print.
    EXPECT_TRUE(UtilTools::timerOutput());
    EXPECT_TRUE(log.contains(" timer output=0"));
}
