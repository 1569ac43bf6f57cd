// The headless run as scripts/run starts it: the built test server and client, a device login on its own,
// and a picture of the login scene and of the main scene, neither of them blank.
#include <gtest/gtest.h>

#include <SDL.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include "tests/e2e/BottomBar.h"
#include "engine/render/Texture.h"
#include "support/Screenshot.h"
#include "support/TempDir.h"
#include "tests/e2e/PictureChecks.h"

namespace {

using e2etest::colours;

// The port the test server chose, from its line "ports http=N game=M"; 0 until it has printed it.
int httpPortFrom(const std::string& log) {
    std::ifstream in(log);
    std::string line;
    while (std::getline(in, line)) {
        int http = 0, game = 0;
        if (std::sscanf(line.c_str(), "ports http=%d game=%d", &http, &game) == 2) return http;
    }
    return 0;
}

TEST(RunScreenshots, HeadlessDeviceLoginPicturesTheLoginSceneAndTheMainScene) {
    testsupport::TempDir dir;
    const std::string login = dir.str() + "/login.png", home = dir.str() + "/home.png";
    const std::string serverLog = dir.str() + "/server.log";
    // Free ports, as scripts/run takes them: another copy running on the machine does not get in the way.
    const std::string server = std::string(KORVANE_TESTSERVER) + " --http-port 0 --game-port 0 > " + serverLog +
                               " 2>&1 & echo $! > " + dir.str() + "/server.pid";
    ASSERT_EQ(std::system(server.c_str()), 0);
    int port = 0;
    for (int i = 0; i < 200 && port == 0; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        port = httpPortFrom(serverLog);
    }
    ASSERT_NE(port, 0) << "the test server printed no ports";
    const std::string client = "cd " + std::string(KORVANE_SOURCE) + " && " + KORVANE_CLIENT +
                               " --res res --headless --frames 600 --writable " + dir.str() +
                               "/w --server http://127.0.0.1:" + std::to_string(port) +
                               " --auto-login device --screenshot-at LoginScene:" + login +
                               " --screenshot-at HomeScene:" + home + " > " + dir.str() + "/client.log 2>&1";
    std::filesystem::create_directories(dir.str() + "/w");
    const int rc = std::system(client.c_str());
    std::system(("kill $(cat " + dir.str() + "/server.pid)").c_str());
    EXPECT_EQ(rc, 0);
    ASSERT_TRUE(std::filesystem::exists(login)) << "no login scene picture";
    ASSERT_TRUE(std::filesystem::exists(home)) << "no main scene picture";
    EXPECT_GT(colours(login), 3u);
    // The login scene itself, after the announcement was closed; its page came from the test server.
    std::ifstream clientLog(dir.str() + "/client.log");
    const std::string logText((std::istreambuf_iterator<char>(clientLog)), {});
    const auto closed = logText.find("closing the announcement"), pictured = logText.find("screenshot of LoginScene");
    EXPECT_NE(closed, std::string::npos) << logText;
    EXPECT_LT(closed, pictured);
    EXPECT_GT(colours(home), 1u);
    // The heads-up display lies over the base, under the first start-up offer the scenario's new player meets
    // (today's daily slot) and its dimming mask: the bottom bar's steel art fills the strip between the scene
    // button and the menu row.
    EXPECT_EQ(e2etest::bottomBarFault(home, 164, 8, 96, 3), "");
    std::filesystem::copy_file(home, testsupport::shotPath("run_home_scene.png"),
                               std::filesystem::copy_options::overwrite_existing);
}

}  // namespace
