/*
 * Checks the command line parser from both sides: one call with many flags whose fields are
 * compared, and a list of bad argument lists that must give no options and an error text.
 */
#include <gtest/gtest.h>

#include "src/AppOptions.h"

TEST(AppOptions, ParsesEveryFlag) {
    std::string err;
    auto o = korvane::parseAppOptions({"--headless", "--frames", "3", "--screenshot", "a.png", "--window", "320x480",
                                       "--platform", "android", "--language-device", "zh", "--region", "TW",
                                       "--engine-start-screen", "--server", "http://127.0.0.1:41234/"},
                                      err);
    ASSERT_TRUE(o) << err;
    EXPECT_TRUE(o->headless);
    EXPECT_EQ(*o->frames, 3);
    EXPECT_EQ(o->screenshot, "a.png");
    EXPECT_EQ(o->windowWidth, 320);
    EXPECT_EQ(o->windowHeight, 480);
    EXPECT_EQ(o->platform, "android");
    EXPECT_EQ(o->deviceRegion, "TW");
    EXPECT_TRUE(o->engineStartScreen);
    // The trailing slash of the argument is gone.
    EXPECT_EQ(o->server, "http://127.0.0.1:41234");
}

TEST(AppOptions, RefusesBadArguments) {
    // Covers missing values, a non-number, a negative count, an incomplete or zero size, an
    // unknown flag and a server without a scheme.
    for (auto args : std::vector<std::vector<std::string>>{
             {"--frames"}, {"--frames", "x"}, {"--frames", "-1"}, {"--window", "10"}, {"--window", "0x5"}, {"--bogus"},
             {"--server"}, {"--server", "127.0.0.1:18480"}}) {
        // Fresh for each case, so an earlier error text cannot satisfy the check.
        std::string err;
        EXPECT_FALSE(korvane::parseAppOptions(args, err));
        EXPECT_FALSE(err.empty());
    }
}
