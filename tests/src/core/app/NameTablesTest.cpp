/*
 * Pins colour ids, sound file names and the masking of banned words to exact values. The colour
 * and sound checks read constant tables, so they run as plain tests. The word filter shares one
 * list between calls and finds its file through the search paths, so its tests use the fixture
 * that starts clean, and each sets the words or the paths before it calls banban.
 */
#include <gtest/gtest.h>

#include "tests/src/core/app/AppCoreFixture.h"
#include "engine/core/Log.h"
#include "engine/platform/FileUtils.h"
#include "src/core/app/AudioHelper.h"
#include "src/core/app/BanWords.h"
#include "src/core/app/ColorConfig.h"

using namespace korvane;

// An id packs its triple as red * 65536 + green * 256 + blue: 2680104 is 40 * 65536 + 229 * 256 +
// 40.
TEST(ColorTable, IdsConvertToTheirTriples) {
    EXPECT_EQ(CLR::convertFromId2c3b(2680104), (Rgb{40, 229, 40}));
    EXPECT_EQ(CLR::convertFromId2c3b(16777215), (Rgb{255, 255, 255}));
    EXPECT_EQ(CLR::convertFromId2c3b(0), (Rgb{0, 0, 0}));
    // Neither is a pure primary: 16646144 unpacks to {254, 0, 0} and 256511 to {3, 233, 255}.
    EXPECT_EQ(CLR::REDID, 16646144u);
    EXPECT_EQ(CLR::BLUEID, 256511u);
    const std::pair<Rgb, std::uint32_t> named[] = {
        {CLR::WHITE, CLR::WHITEID},       {CLR::GREEN, CLR::GREENID},
        {CLR::BLUE, CLR::BLUEID},         {CLR::PURPLE, CLR::PURPLEID},
        {CLR::ORANGE, CLR::ORANGEID},     {CLR::RED, CLR::REDID},
        {CLR::BLACK, CLR::BLACKID},       {CLR::GOLDEN, CLR::GOLDENID},
        {CLR::GRAY, CLR::GRAYID},         {CLR::DARKGOLD, CLR::DARKGOLDID},
        {CLR::PINK, CLR::PINKID},         {CLR::DARKGREEN, CLR::DARKGREENID},
        {CLR::DARKBLUE, CLR::DARKBLUEID}, {CLR::DARKPURPLE, CLR::DARKPURPLEID},
        {CLR::YELLOW, CLR::YELLOWID},
    };
    for (auto [c, id] : named) EXPECT_EQ(CLR::convertFromId2c3b(id), c) << id;
    EXPECT_EQ(CLR::byName("DARKGOLD"), CLR::DARKGOLD);
    // A name the table does not hold, here one in lower case, gives an empty optional and no
    // fallback colour.
    EXPECT_FALSE(CLR::byName("red").has_value());
}

TEST(SoundTable, RolesNameTheirFiles) {
    EXPECT_EQ(_AN::click, "dianjianniu.mp3");
    EXPECT_EQ(_AN::file("putStar"), "huodexingxing.mp3");
    EXPECT_FALSE(_AN::file("planeSound").has_value());
    EXPECT_EQ(PSQN::spark1, "baokaihuoxing.plist");
}

class BanWordsTest : public apptest::AppCoreTest {};

TEST_F(BanWordsTest, MasksEveryOccurrenceInListOrder) {
    // The mask is three asterisks whatever the length of the word, so the four-character entry
    // also becomes ***.
    BanWords::setWords({"bad", "坏蛋坏蛋", "xbadx", "Foo"});
    EXPECT_EQ(banban("a clean name"), std::make_pair(std::string("a clean name"), false));
    EXPECT_EQ(banban("bad and bad"), std::make_pair(std::string("*** and ***"), true));
    EXPECT_EQ(banban("你好坏蛋坏蛋啊"), std::make_pair(std::string("你好***啊"), true));
    // The longer entry holds an earlier one, which is masked first.
    EXPECT_EQ(banban("xbadx"), std::make_pair(std::string("x***x"), true));
    // Matching is case-sensitive: the entry "Foo" hits neither spelling.
    EXPECT_EQ(banban("foo FOO"), std::make_pair(std::string("foo FOO"), false));
    EXPECT_EQ(banban(""), std::make_pair(std::string(""), false));
}

TEST_F(BanWordsTest, ShippedListLoadsAndAMissingOneFiltersNothing) {
    useShippedRes("en");
    EXPECT_EQ(banban("you shit").first, "you ***");
    EXPECT_FALSE(BanWords::words().empty());
    // Without the reset the words already loaded would still filter, and the missing file would go
    // unnoticed.
    BanWords::reset();
    engine::FileUtils::instance().setSearchPaths({writable.str() + "/"});
    engine::LogCapture log;
    EXPECT_EQ(banban("shit"), std::make_pair(std::string("shit"), false));
    EXPECT_TRUE(log.contains("banned words: file \"BanWords.txt\" not found"));
}
