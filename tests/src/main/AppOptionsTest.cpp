/*
 * Checks how the client reads its start options. Argument lists go through parseAppOptions, which
 * gives an options value or leaves a message in err, and the tests compare the fields that result.
 * Further cases cover the help text, which source wins for the server address, the form an address
 * must have, and the list of game files that a resource folder lacks.
 */
#include <gtest/gtest.h>

#include "src/main/AppOptions.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "support/TempDir.h"

TEST(AppOptions, ParsesEveryFlag) {
    std::string err;
    auto o = korvane::parseAppOptions(
        {"--headless", "--frames", "3", "--screenshot", "a.png", "--window", "320x480", "--platform", "android",
         "--language-device", "zh", "--region", "TW", "--engine-start-screen", "--server", "http://127.0.0.1:41234/",
         "--frame-time", "33"},
        err);
    // ASSERT rather than EXPECT, because the lines below dereference o; on a refusal err says why.
    ASSERT_TRUE(o) << err;
    EXPECT_TRUE(o->headless);
    EXPECT_EQ(*o->frames, 3);
    EXPECT_EQ(o->frameTimeMs, 33);
    EXPECT_EQ(o->screenshot, "a.png");
    // One argument fills two fields: 320x480 is split at the x into width and height.
    EXPECT_EQ(o->windowWidth, 320);
    EXPECT_EQ(o->windowHeight, 480);
    EXPECT_EQ(o->platform, "android");
    EXPECT_EQ(o->deviceRegion, "TW");
    EXPECT_TRUE(o->engineStartScreen);
    EXPECT_EQ(o->server, "http://127.0.0.1:41234");
}

TEST(AppOptions, RefusesBadArguments) {
    // Each row is a whole command line that must be refused. The frame time takes whole numbers: 0
    // and 1001 fall just outside the accepted range, and 16.7 fails for its fraction.
    for (auto args : std::vector<std::vector<std::string>>{{"--frames"},
                                                           {"--frames", "x"},
                                                           {"--frames", "-1"},
                                                           {"--window", "10"},
                                                           {"--window", "0x5"},
                                                           {"--bogus"},
                                                           {"--server"},
                                                           {"--server", "127.0.0.1:18480"},
                                                           {"--server", "http://"},
                                                           {"--res", ""},
                                                           {"--frame-time"},
                                                           {"--frame-time", "0"},
                                                           {"--frame-time", "1001"},
                                                           {"--frame-time", "16.7"}}) {
        // Fresh for each row, so a message left by an earlier refusal cannot satisfy the second
        // check.
        std::string err;
        EXPECT_FALSE(korvane::parseAppOptions(args, err));
        EXPECT_FALSE(err.empty());
    }
}

TEST(AppOptions, HelpVersionDebugAndServer) {
    std::string err;
    // A request for help or the version does not end the parse: the flags behind them are still
    // read.
    auto o = korvane::parseAppOptions({"-h", "--version", "--debug", "--server", "https://acc.example.org/"}, err);
    ASSERT_TRUE(o) << err;
    EXPECT_TRUE(o->help);
    EXPECT_TRUE(o->version);
    EXPECT_TRUE(o->debugLog);
    EXPECT_EQ(o->server, "https://acc.example.org");  // a trailing slash is dropped
    EXPECT_TRUE(korvane::parseAppOptions({"--help"}, err)->help);
    // An empty argument list is valid and gives the defaults.
    EXPECT_FALSE(korvane::parseAppOptions({}, err)->debugLog);  // info unless asked
}

// Every flag the parser takes is described by --help, and the usage line names it too.
TEST(AppOptions, HelpDescribesEveryFlag) {
    const std::string usage = korvane::appUsage(), full = korvane::appHelp();
    // Must hold before the cut below: npos plus the usage length would wrap round to one less than
    // that length, and the flag list would start at a wrong place.
    ASSERT_NE(full.find(usage), std::string::npos);
    const std::string help = full.substr(full.find(usage) + usage.size());  // the flag list after the usage
    // The trailing space in "--screenshot " keeps a longer flag from answering for a shorter one;
    // without it, --screenshot-at alone would satisfy the check.
    for (const char* flag : {"--help",
                             "-h",
                             "--version",
                             "--headless",
                             "--debug",
                             "--frames ",
                             "--frame-time",
                             "--screenshot ",
                             "--res",
                             "--writable",
                             "--server",
                             "--platform",
                             "--language-device",
                             "--region",
                             "--window",
                             "--engine-start-screen",
                             "--layout",
                             "--auto-login",
                             "--screenshot-at",
                             "--list-screens"}) {
        // The leading space ties the match to the start of a flag; without it -h would be found
        // inside --help.
        EXPECT_NE(help.find(std::string(" ") + flag), std::string::npos) << flag;
        // The usage text puts its flags in square brackets and need not show the short form -h.
        if (std::string(flag) != "-h") {
            EXPECT_NE(usage.find(std::string("[") + flag), std::string::npos) << flag;
        }
    }
    EXPECT_NE(help.find(korvane::kServerEnvironmentVariable), std::string::npos);
    // The login scene shows the same version.
    EXPECT_EQ(korvane::appVersion(), "korvane 1.0.2 (code version 20220804)\n");
}

TEST(AppOptions, ServerFromTheCommandLineThenTheEnvironment) {
    struct Case {
        std::vector<std::string> args;
        const char* environment;
        std::string expected;  // empty: the configuration file's
    };
    for (const auto& c : {Case{{}, nullptr, ""}, Case{{}, "", ""}, Case{{}, "http://127.0.0.1:9", "http://127.0.0.1:9"},
                          Case{{"--server", "http://h:1"}, "http://127.0.0.1:9", "http://h:1"},
                          Case{{"--server", "http://h:1"}, nullptr, "http://h:1"}}) {
        std::string err;
        auto o = korvane::parseAppOptions(c.args, err);
        ASSERT_TRUE(o) << err;
        EXPECT_EQ(korvane::serverAddress(*o, c.environment), c.expected) << (c.environment ? c.environment : "-");
    }
    for (auto [url, ok] : {std::pair{"http://127.0.0.1:18480", true},
                           {"HTTPS://acc.example.org/a", true},
                           {"ftp://h", false},
                           {"127.0.0.1:18480", false},
                           {"http://", false},
                           {"http:///x", false},
                           {"http://a b", false},
                           {"", false}})
        EXPECT_EQ(korvane::isServerAddress(url), ok) << url;
}

TEST(AppOptions, MissingGameFilesAreNamed) {
    testsupport::TempDir dir;
    const auto root = dir.path() / "assets";
    // The folder does not exist yet, so the result is that one folder and not a list of what it
    // should hold.
    EXPECT_EQ(korvane::missingGameFiles(root.string()), std::vector<std::string>{root.string() + "/"});
    std::filesystem::create_directories(root / "layouts");
    std::filesystem::create_directories(root / "texts");
    std::ofstream(root / "GameConfig.json") << "{}";
    // Now the names are relative to the root, and folders end in a slash. GameConfig.json, layouts
    // and texts exist, so two entries remain.
    EXPECT_EQ(korvane::missingGameFiles(root.string()), (std::vector<std::string>{"ResPlist.json", "config/"}));
    std::filesystem::create_directories(root / "config");
    std::ofstream(root / "ResPlist.json") << "{}";
    EXPECT_TRUE(korvane::missingGameFiles(root.string()).empty());
    if (const char* source = std::getenv("KORVANE_SOURCE_DIR")) {
        EXPECT_TRUE(korvane::missingGameFiles(std::string(source) + "/res").empty());
    }
}
