/*
 * Checks start-up from the order of the search folders to the main step, and what the application
 * does when it leaves the screen and returns. The phases run in order on one set of options and
 * fill the process-wide search paths, from which the sprite-sheet index is then built into Global.
 * The lifecycle tests replace the hooks with lambdas that record calls and read a clock held by
 * the fixture, so time away is simulated without waiting. Device, settings and hooks are shared
 * state, so each test sets them before the call that reads them.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/src/core/app/AppStateFixture.h"
#include "engine/core/Log.h"
#include "engine/platform/Device.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/UserDefault.h"
#include "engine/scene/Director.h"
#include "src/core/app/AppHooks.h"
#include "src/core/app/Global.h"
#include "src/core/app/MyApp.h"
#include "src/core/app/Startup.h"
#include "src/core/app/TextTable.h"
#include "support/TempDir.h"

using namespace korvane;

namespace {

class StartupTest : public apptest::AppStateTest {};

// Keeps the paths that end in the folder, in their order. Matching the end rather than any part
// keeps "/config" from also catching "/configTW" and "/configEN". The size test comes first
// because the subtraction would wrap around for a path shorter than the folder.
std::vector<std::string> withFolder(const std::vector<std::string>& paths, const std::string& folder) {
    std::vector<std::string> out;
    for (auto& p : paths)
        if (p.size() >= folder.size() && p.compare(p.size() - folder.size(), folder.size(), folder) == 0)
            out.push_back(p);
    return out;
}

TEST_F(StartupTest, SearchListKeepsOnlyTheLanguagesDataFolderHotUpdateFirst) {
    struct Case {
        const char* language;
        const char* kept;
        std::vector<const char*> dropped;
    } cases[] = {
        {"tw", "/configTW", {"/config", "/configEN"}},
        {"cn", "/config", {"/configTW", "/configEN"}},
        {"en", "/configEN", {"/config", "/configTW"}},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.language);
        auto paths = resourceSearchPaths("/w/hotupdate/", "src", c.language);
        // Exactly two hits, one per root, with the hot-update copy first so that a downloaded file
        // wins over the shipped one.
        EXPECT_EQ(withFolder(paths, c.kept),
                  (std::vector<std::string>{"/w/hotupdate/res" + std::string(c.kept), "res" + std::string(c.kept)}));
        for (auto* d : c.dropped) EXPECT_TRUE(withFolder(paths, d).empty()) << d;
        // Every hot-update folder (69 resource folders, 5 code sub-folders) before every shipped one.
        ASSERT_EQ(paths.size(), 2u * (69 + 5));
        // The first half is 69 + 5 = 74 folders, so indexes 0 to 73 are hot-update and 74 starts
        // the shipped half. Within a half the resource folders come first, which puts the first
        // code sub-folder at index 69.
        for (std::size_t i = 0; i < paths.size(); ++i)
            EXPECT_EQ(paths[i].starts_with("/w/hotupdate/"), i < 74) << paths[i];
        EXPECT_EQ(paths.front(), "/w/hotupdate/res/ActivityUI");
        EXPECT_EQ(paths[69], "/w/hotupdate/src/particles");
        EXPECT_EQ(paths[74], "res/ActivityUI");
        EXPECT_EQ(paths.back(), "src/app/HTML");
    }
}

TEST_F(StartupTest, PhasesLayOutTheWholeSearchListInOrder) {
    // With the setting on "auto" the language comes from the device: "zh" with region "TW" gives
    // "tw", and with it the configTW folders. All three are set before the phases run, since the
    // folder list depends on them.
    engine::Device::instance().setLanguage("zh");
    engine::Device::instance().setRegion("TW");
    engine::UserDefault::instance().setStringForKey("language", "auto");
    StartupOptions options;
    options.resRoot = (testsupport::sourceDir() / "res").string();
    options.appRoot = testsupport::sourceDir().string() + "/";
    startupPhase1(options);
    startupPhase2(options);
    startupPhase3(options);
    const auto& paths = engine::FileUtils::instance().searchPaths();
    const std::string hot = writable.str() + "/hotupdate/";
    // Three roots in front, the 2 * 74 = 148 folders, and the application root at the end.
    ASSERT_GE(paths.size(), 3u + 148u + 1u);
    EXPECT_EQ(paths[0], hot + "src/");
    EXPECT_EQ(paths[1], options.appRoot + "src/");
    EXPECT_EQ(paths[2], options.resRoot + "/");
    EXPECT_EQ(paths[3], hot + "res/ActivityUI");
    EXPECT_EQ(withFolder(paths, "/configTW").size(), 2u);
    EXPECT_TRUE(withFolder(paths, "/configEN").empty());
    EXPECT_EQ(paths.back(), options.appRoot);
    EXPECT_EQ(UtilTools::language(), "tw");
}

// Moves to the background and back with a server clock of our own.
class LifecycleTest : public StartupTest {
protected:
    // The base set-up runs first because it resets the hooks, which would wipe the ones installed
    // here. The lambdas hold this fixture, so they must not outlive the test.
    void SetUp() override {
        StartupTest::SetUp();
        AppHooks.serverTime = [this] { return now; };
        AppHooks.sendClientEnterBackground = [this] { sent.push_back("background"); };
        AppHooks.sendClientEnterForeground = [this] { sent.push_back("foreground"); };
        AppHooks.reConnect = [this] { sent.push_back("reconnect"); };
        AppHooks.reconnectPromptUp = [this] { return promptUp; };
        AppHooks.screensEnterForeground = [this](std::int64_t away) { screensAway.push_back(away); };
        Global.isInLoginScreen = false;
    }
    // Moves the clock between the two calls, so afterwards `now` is the time of return and `now -
    // seconds` the time of leaving.
    void awayFor(std::int64_t seconds) {
        applicationDidEnterBackground();
        now += seconds;
        applicationWillEnterForeground();
    }
    std::int64_t now = 1'700'000'000;
    bool promptUp = false;
    std::vector<std::string> sent;
    std::vector<std::int64_t> screensAway;
};

// The limit is exclusive: 180 seconds still sends the foreground message, 181 on Android
// reconnects in its place. The background message goes out in every case, as the length of the
// absence is not yet known then.
TEST_F(LifecycleTest, ReconnectAfterMoreThan180SecondsOnAndroidOnly) {
    struct Case {
        const char* platform;
        std::int64_t away;
        std::vector<std::string> sent;
    } cases[] = {
        {"android", 180, {"background", "foreground"}}, {"android", 181, {"background", "reconnect"}},
        {"linux", 180, {"background", "foreground"}},   {"linux", 181, {"background", "foreground"}},
        {"ios", 181, {"background", "foreground"}},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(std::string(c.platform) + " " + std::to_string(c.away));
        engine::Device::instance().setPlatform(c.platform);
        sent.clear();
        screensAway.clear();
        awayFor(c.away);
        EXPECT_EQ(sent, c.sent);
        // The screens hear the time away once per return, also when the return leads to a
        // reconnect.
        EXPECT_EQ(screensAway, std::vector<std::int64_t>{c.away});
        EXPECT_EQ(Global.enterBackgroundTime, now - c.away);
    }
}

// The limit is inclusive: after 60 seconds the stamp moves to the time of return, after 61 the old
// value 5 stays.
TEST_F(LifecycleTest, HeartbeatIsRestampedWithin60Seconds) {
    for (std::int64_t away : {60, 61}) {
        SCOPED_TRACE(away);
        Global.lastHeartBeatTime = 5;
        awayFor(away);
        EXPECT_EQ(Global.lastHeartBeatTime, away == 60 ? now : 5);
    }
    Global.lastHeartBeatTime.reset();
    awayFor(10);
    EXPECT_FALSE(Global.lastHeartBeatTime);  // nothing to restamp
}

// Either condition alone silences both directions. The 500 seconds are well past the reconnect
// limit, and still nothing goes out from the login screen.
TEST_F(LifecycleTest, NothingIsSentOnTheLoginScreenOrUnderTheReconnectPrompt) {
    Global.isInLoginScreen = true;
    awayFor(500);
    EXPECT_TRUE(sent.empty());
    EXPECT_EQ(Global.enterBackgroundTime, now - 500);  // the time is recorded all the same
    Global.isInLoginScreen = false;
    promptUp = true;
    engine::Device::instance().setPlatform("linux");
    awayFor(30);
    EXPECT_TRUE(sent.empty());
}

TEST_F(LifecycleTest, TheReconnectPromptIsFoundOnTheRunningScene) {
    // Swaps the fixture's flag for the real lookup, so the answer now depends on the scene tree.
    AppHooks.reconnectPromptUp = AppHooksTable::runningSceneHasReconnectPrompt;
    auto scene = engine::Scene::create();
    engine::Director::instance().runWithScene(scene);
    engine::Device::instance().setPlatform("linux");
    awayFor(5);
    EXPECT_EQ(sent, (std::vector<std::string>{"background", "foreground"}));
    auto prompt = engine::Node::create();
    // The lookup goes by the node's name, so a plain node called "ReconnectPop" is enough to stand
    // for the prompt.
    scene->addChild(prompt, 100, "ReconnectPop");
    sent.clear();
    awayFor(5);
    EXPECT_TRUE(sent.empty());
}

// On Android a missing time taken as zero would look like an absence of some 1.7 billion seconds
// and force a reconnect. Counted as 0 seconds away, it sends the foreground message and restamps
// the heartbeat.
TEST_F(LifecycleTest, ForegroundWithoutARecordedBackgroundCountsAsNoTimeAway) {
    engine::Device::instance().setPlatform("android");
    Global.lastHeartBeatTime = 5;
    applicationWillEnterForeground();
    EXPECT_EQ(sent, std::vector<std::string>{"foreground"});
    EXPECT_EQ(screensAway, std::vector<std::int64_t>{0});
    EXPECT_EQ(Global.lastHeartBeatTime, now);
}

TEST_F(StartupTest, TomorrowTimeTurnsAtTheHourOfUtcPlus8) {
    const std::int64_t day = 1'700'006'400;  // 2023-11-15 00:00:00 UTC
    // 16:00 UTC is midnight at UTC+8, where the day turns when no hour is given.
    const std::int64_t at1600 = day + 16 * 3600;
    EXPECT_EQ(MyApp::getTomorrowTime(at1600 - 1), at1600);
    // The result lies strictly after the given time: exactly on the turn it is the next day's,
    // 86400 seconds on.
    EXPECT_EQ(MyApp::getTomorrowTime(at1600), at1600 + 86400);
    // Hours wrap at 24, so 25 means 1, which is 01:00 at UTC+8 and one hour after this turn.
    EXPECT_EQ(MyApp::getTomorrowTime(at1600, 25), MyApp::getTomorrowTime(at1600, 1));
    EXPECT_EQ(MyApp::getTomorrowTime(at1600, 1), at1600 + 3600);
}

TEST_F(StartupTest, SheetIndexMapsFramesToTheLaterSheetAndSkipsSheetsWithoutFrames) {
    engine::FileUtils::instance().setSearchPaths({writable.str()});
    auto sheet = [](const char* frames, const char* png) {
        return std::string(R"(<?xml version="1.0"?><plist version="1.0"><dict><key>frames</key><dict>)") + frames +
               R"(</dict><key>metadata</key><dict><key>textureFileName</key><string>)" + png +
               "</string></dict></dict></plist>";
    };
    // Both sheets hold y.png, so the order of the list in ResPlist.json decides: b.plist comes
    // later and takes the frame, while x.png stays with a.plist.
    writable.write("a.plist", sheet("<key>x.png</key><dict/><key>y.png</key><dict/>", "a.png"));
    writable.write("b.plist", sheet("<key>y.png</key><dict/>", "b.png"));
    writable.write("c.plist", R"(<?xml version="1.0"?><plist version="1.0"><dict/></plist>)");
    writable.write("ResPlist.json", R"({"plist":["a.plist","b.plist","c.plist"]})");
    buildTextureIndex();
    EXPECT_EQ(Global.textureResList["x.png"].plist, "a.plist");
    EXPECT_EQ(Global.textureResList["x.png"].png, "a.png");
    EXPECT_EQ(Global.textureResList["y.png"].plist, "b.plist");
    // The map is keyed by sheet: a.plist and b.plist have entries, and c.plist, which has no
    // frames dictionary, adds none.
    EXPECT_EQ(Global.textureFramesMap.size(), 2u);
    EXPECT_FALSE(Global.textureFramesMap.contains("c.plist"));
}

// Start-up reads the sheet index on workers; what the main step takes is the index read in place, and a
// broken index read ahead logs its line and leaves no index.
TEST_F(StartupTest, TheSheetIndexReadAheadIsTheIndexReadInPlace) {
    StartupOptions options;
    options.resRoot = (testsupport::sourceDir() / "res").string();
    options.appRoot = testsupport::sourceDir().string() + "/";
    startupPhase1(options);
    startupPhase2(options);
    startupPhase3(options);
    buildTextureIndex();
    // Copies, not references: the second build below refills the same Global tables.
    const auto ahead = Global.textureResList;
    const auto aheadFrames = Global.textureFramesMap;
    ASSERT_GT(ahead.size(), 1000u);
    buildTextureIndex();  // nothing read ahead now: read in place
    ASSERT_EQ(Global.textureResList.size(), ahead.size());
    for (const auto& [frame, res] : Global.textureResList) {
        auto it = ahead.find(frame);
        ASSERT_NE(it, ahead.end()) << frame;
        EXPECT_EQ(it->second.plist, res.plist) << frame;
        EXPECT_EQ(it->second.png, res.png) << frame;
    }
    EXPECT_TRUE(Global.textureFramesMap == aheadFrames);

    // The hot-update src folder heads the search list, so this file hides the shipped index. It
    // must be in place before phase 3 starts reading ahead; its "plist" is a number where a list
    // is expected.
    writable.write("hotupdate/src/ResPlist.json", R"({"plist": 3})");
    engine::LogCapture log;
    startupPhase3(options);
    // The failed build also empties the index left by the earlier one, so no stale frames remain.
    buildTextureIndex();
    EXPECT_TRUE(log.contains("ResPlist.json holds no \"plist\" list: no sprite-sheet index"));
    EXPECT_TRUE(Global.textureResList.empty());
}

TEST_F(StartupTest, MissingConfigurationStopsStartUpAndAFailedMainStepIsLogged) {
    engine::LogCapture log;
    StartupOptions options;
    // Both roots point into the empty temporary folder, so the configuration file cannot be found.
    options.appRoot = writable.str() + "/";
    options.resRoot = writable.str() + "/res";
    EXPECT_FALSE(runStartup(options));
    EXPECT_TRUE(log.contains("start-up stopped: cannot read res/GameConfig.json"));

    // A scene maker that throws stands in for a broken login screen. The main step catches the
    // exception, logs its text and returns false, and the closing log line is never reached.
    MyApp::registerScene("LoginScene", [](MyApp&) { throw std::runtime_error("no layout"); });
    EXPECT_FALSE(runMainStep());
    EXPECT_TRUE(log.contains("start-up's main step failed: no layout"));
    EXPECT_FALSE(log.contains("---- end of main ----"));
    EXPECT_TRUE(app());  // the application was made before the scene failed
}

}  // namespace
