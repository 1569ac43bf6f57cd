// The client in a real X window (Xvfb) as a newcomer meets it: the built test server on free ports, the
// client pointed at it with --server, mouse clicks through the announcement, quick start and character
// creation to the main scene, pictures of both scenes, then the window destroyed from outside (xdotool)
// and a clean exit. Every frame moves the client's clock by the same step (--frame-time), so what a frame
// draws does not depend on how fast the machine is. Skips with a message where Xvfb or xdotool is missing.
#include <gtest/gtest.h>

#include <SDL.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <thread>

#include "tests/e2e/BottomBar.h"
#include "engine/render/Texture.h"
#include "support/Screenshot.h"
#include "support/TempDir.h"
#include "tests/e2e/PictureChecks.h"

namespace {

using e2etest::colours;

bool haveProgram(const char* name) {
    return std::system(("command -v " + std::string(name) + " >/dev/null").c_str()) == 0;
}

std::string readFile(const std::string& file) {
    std::ifstream in(file);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Polls `done` every 100 ms for up to `seconds`.
bool waitFor(const std::function<bool()>& done, double seconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < end) {
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return done();
}

// The colour at (x, y) from the picture's top-left corner, as red * 65536 + green * 256 + blue.
std::optional<Uint32> pixel(const std::string& file, int x, int y) {
    SDL_Surface* loaded = engine::loadSurfaceFromFile(file);
    if (!loaded) return std::nullopt;
    SDL_Surface* s = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    if (!s) return std::nullopt;
    std::optional<Uint32> rgb;
    if (x >= 0 && x < s->w && y >= 0 && y < s->h) {
        const auto* p = static_cast<const Uint8*>(s->pixels) + y * s->pitch + x * 4;
        rgb = (Uint32{p[0]} << 16) | (Uint32{p[1]} << 8) | p[2];
    }
    SDL_FreeSurface(s);
    return rgb;
}

class WindowE2ETest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!haveProgram("Xvfb") || !haveProgram("xdotool"))
            GTEST_SKIP() << "Xvfb or xdotool is missing (scripts/setup installs both): no real window to test";
    }
    void TearDown() override {
        for (const char* name : {"client", "server", "xvfb"}) {
            const std::string pid = dir.str() + "/" + name + ".pid";
            if (std::filesystem::exists(pid)) {
                const std::string kill = "kill $(cat " + pid + ") 2>/dev/null";
                if (std::system(kill.c_str()) != 0) continue;  // already ended
            }
        }
    }
    // Starts the program of `command` in the background: its output in NAME.log, its process id in NAME.pid
    // and, once it has ended, its exit status in NAME.rc.
    void start(const std::string& name, const std::string& command) {
        const std::string base = dir.str() + "/" + name;
        const std::string line = "(" + command + " > " + log(name) + " 2>&1 & echo $! > " + base +
                                 ".pid; wait $!; echo $? > " + base + ".rc) >/dev/null 2>&1 &";
        ASSERT_EQ(std::system(line.c_str()), 0) << line;
        ASSERT_TRUE(waitFor([&] { return std::filesystem::exists(base + ".pid"); }, 10));
    }
    std::optional<int> exitStatus(const std::string& name) const {
        const std::string rc = readFile(dir.str() + "/" + name + ".rc");
        if (rc.empty() || rc.back() != '\n') return std::nullopt;
        return std::stoi(rc);
    }
    std::string log(const std::string& name) const { return dir.str() + "/" + name + ".log"; }
    bool logged(const std::string& name, const std::string& text) const {
        return readFile(log(name)).find(text) != std::string::npos;
    }
    int xdotool(const std::string& args) const {
        return std::system(("DISPLAY=" + display + " xdotool " + args + " >/dev/null 2>&1").c_str());
    }
    void click(int x, int y) const {
        xdotool("mousemove --window " + window + " " + std::to_string(x) + " " + std::to_string(y) + " click 1");
    }

    testsupport::TempDir dir;
    std::string display, window;
};

// A frame of the pace of a screen at rest: the step a frame of the main scene takes on a machine with time to spare.
constexpr int kFrameMs = 33;

TEST_F(WindowE2ETest, ClicksThroughLoginToTheMainSceneAndExitsCleanlyWhenTheWindowIsDestroyed) {
    // Xvfb takes a free display number and tells it on the descriptor given.
    const std::string displayFile = dir.str() + "/display";
    start("xvfb", "Xvfb -displayfd 3 -screen 0 800x1100x24 -nolisten tcp 3> " + displayFile);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(waitFor([&] { return !readFile(displayFile).empty() && readFile(displayFile).back() == '\n'; }, 30))
        << readFile(log("xvfb"));
    display = ":" + readFile(displayFile).substr(0, readFile(displayFile).size() - 1);

    // The test server on free ports prints its account service's address.
    start("server", std::string(KORVANE_TESTSERVER) + " --http-port 0 --game-port 0");
    if (HasFatalFailure()) return;
    std::string service;
    ASSERT_TRUE(waitFor(
        [&] {
            const std::string out = readFile(log("server"));
            const auto at = out.find("account service ");
            const auto end = out.find('\n', at);
            if (at == std::string::npos || end == std::string::npos) return false;
            service = out.substr(at + 16, end - at - 16);
            return true;
        },
        30))
        << readFile(log("server"));

    const std::string login = dir.str() + "/login.png", home = dir.str() + "/home.png";
    std::filesystem::create_directories(dir.str() + "/w");
    // The X and GL libraries keep some memory for the process's life in modules they unload at exit,
    // where leak suppressions cannot name them: the leak check is off for this one program; the address
    // and undefined-behaviour checks stay.
    start("client", "env -C " + std::string(KORVANE_SOURCE) + " DISPLAY=" + display +
                        " SDL_VIDEODRIVER=x11 LSAN_OPTIONS=detect_leaks=0 " + KORVANE_CLIENT +
                        " --res res --window 640x960 --frame-time " + std::to_string(kFrameMs) + " --writable " +
                        dir.str() + "/w --server " + service + " --screenshot-at LoginScene:" + login +
                        " --screenshot-at HomeScene:" + home);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(waitFor([&] { return xdotool("search --name '^Korvane$'") == 0; }, 60)) << readFile(log("client"));
    const std::string windowFile = dir.str() + "/window";
    ASSERT_EQ(std::system(("DISPLAY=" + display + " xdotool search --name '^Korvane$' > " + windowFile).c_str()), 0);
    window = readFile(windowFile).substr(0, readFile(windowFile).find('\n'));

    // What a newcomer sees first: the announcement over the login scene; its OK uncovers the scene, which is
    // pictured then.
    ASSERT_TRUE(waitFor([&] { return logged("client", "server list:"); }, 90)) << readFile(log("client"));
    std::this_thread::sleep_for(std::chrono::seconds(2));
    click(320, 800);  // the announcement's OK
    ASSERT_TRUE(waitFor([&] { return logged("client", "screenshot of LoginScene written"); }, 90))
        << readFile(log("client"));
    click(160, 840);  // quick start: a device login
    ASSERT_TRUE(waitFor([&] { return logged("client", "--- game server connected"); }, 60)) << readFile(log("client"));
    // A new account: the opening comic plays to its end (it has no skip), the login scene fades over to
    // character creation, and its start is pressed.
    ASSERT_TRUE(waitFor([&] { return logged("client", "opening comic: the last page is over"); }, 180))
        << readFile(log("client"));
    std::this_thread::sleep_for(std::chrono::seconds(3));
    click(320, 890);
    ASSERT_TRUE(waitFor([&] { return logged("client", "screenshot of HomeScene written"); }, 90))
        << readFile(log("client"));
    // The main scene stands still but for its ambient animations for a few seconds.
    std::this_thread::sleep_for(std::chrono::seconds(6));

    ASSERT_EQ(xdotool("windowclose " + window), 0);
    ASSERT_TRUE(waitFor([&] { return exitStatus("client").has_value(); }, 60))
        << "the client did not end after its window was destroyed";
    std::filesystem::remove(dir.str() + "/client.pid");
    const std::string out = readFile(log("client"));
    EXPECT_EQ(exitStatus("client"), 0) << out;
    EXPECT_NE(out.find("the window was destroyed from outside"), std::string::npos) << out;
    for (const char* fault : {"runtime error", "AddressSanitizer", "X Error", "corrupted", "Aborted"})
        EXPECT_EQ(out.find(fault), std::string::npos) << fault << "\n" << out;

    // The client's own frame counts for the main scene: most frames were not drawn again or drawn only where
    // they changed.
    struct Counts {
        long frames = 0, whole = 0, partial = 0, unchanged = 0;
        double pixels = 0;
    };
    auto counts = [&](const std::string& label, Counts& c) {
        const auto at = out.find(label);
        if (at == std::string::npos) return false;
        return std::sscanf(out.c_str() + at + label.size(),
                           "%ld frames: %ld drawn whole, %ld drawn in part, %ld unchanged; %lf pixels drawn a frame",
                           &c.frames, &c.whole, &c.partial, &c.unchanged, &c.pixels) == 5;
    };
    Counts scene, rest;
    ASSERT_TRUE(counts("frames of the last scene: ", scene)) << out;
    // How many frames a few seconds hold depends on the machine; a score of them is enough for the share.
    EXPECT_GT(scene.frames, 20) << out;
    EXPECT_LT(scene.whole * 5, scene.frames) << out;
    // Once the start-up popups are in and nothing is touched, frames are drawn in part where the ambient
    // animations show (the daily slot hides most of the base): a small part of the screen a frame. Each frame
    // moves them by the same step, however slow the machine, so the share does not grow with its load.
    ASSERT_TRUE(counts("frames at rest: ", rest)) << out;
    EXPECT_GT(rest.frames, 10) << out;
    EXPECT_GT(rest.pixels, 0) << out;
    EXPECT_LT(rest.pixels, 0.2 * 640 * 960) << out;

    // The pictures: the login scene, and the heads-up display over the base.
    ASSERT_TRUE(std::filesystem::exists(login)) << out;
    ASSERT_TRUE(std::filesystem::exists(home)) << out;
    EXPECT_GT(colours(login), 3u);
    EXPECT_NE(pixel(login, 320, 300), pixel(login, 20, 20));  // the logo over the scene's dark top
    EXPECT_GT(colours(home), 3u);
    // The bottom bar's steel art between the scene button and the menu row, dimmed when the new player's first
    // start-up offer (today's daily slot) is already up.
    EXPECT_EQ(e2etest::bottomBarFault(home, 164, 8, 96, 3), "");
    for (auto [file, name] : {std::pair{login, "window_login_scene.png"}, std::pair{home, "window_home_scene.png"}})
        std::filesystem::copy_file(file, testsupport::shotPath(name),
                                   std::filesystem::copy_options::overwrite_existing);
}

}  // namespace
