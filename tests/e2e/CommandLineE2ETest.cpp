// The built client's command line as a newcomer meets it: help and version, a resource folder of any name,
// a folder without the game's files, a display that cannot be opened, the account service's address, a
// scene picture asked for that never shows, and a stop asked by signal. Each case runs the program and reads
// its status and output.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/TempDir.h"

namespace {

struct Outcome {
    int status = -1;
    std::string out;  // stdout and stderr together
};

std::string readFile(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class CommandLineTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::filesystem::create_directories(dir.path() / "w");
        std::filesystem::create_directories(dir.path() / "empty");
        // The shipped folder under another name.
        std::filesystem::create_directory_symlink(std::filesystem::path(KORVANE_SOURCE) / "res", dir.path() / "assets");
    }
    // Runs the client from `cwd` with `env` before it (VAR=value ...) and the arguments.
    Outcome run(const std::string& args, const std::string& env = "", const std::string& cwd = KORVANE_SOURCE) {
        const std::string log = dir.str() + "/out.log";
        const std::string line = "cd " + cwd + " && env " + env + " " + KORVANE_CLIENT + " --writable " + dir.str() +
                                 "/w " + args + " > " + log + " 2>&1";
        const int rc = std::system(line.c_str());
        return {WIFEXITED(rc) ? WEXITSTATUS(rc) : -1, readFile(log)};
    }
    testsupport::TempDir dir;
};

TEST_F(CommandLineTest, HelpVersionAndBadArguments) {
    struct Case {
        std::string args;
        int status;
        std::vector<std::string> said;
    };
    for (const auto& c : {Case{"--help", 0, {"--server URL", "--writable DIR", "--list-screens", "KORVANE_SERVER"}},
                          Case{"-h", 0, {"--screenshot-at SCENE:FILE", "--headless"}},
                          Case{"--version", 0, {"korvane ", "code version"}},
                          Case{"--bogus", 2, {"unknown argument '--bogus'", "usage: korvane"}},
                          Case{"--server 127.0.0.1:1", 2, {"--server takes an http:// or https:// address"}}}) {
        const Outcome r = run(c.args);
        EXPECT_EQ(r.status, c.status) << c.args << "\n" << r.out;
        for (const auto& text : c.said) EXPECT_NE(r.out.find(text), std::string::npos) << c.args << ": " << text;
    }
}

TEST_F(CommandLineTest, AFolderWithoutTheGameFilesIsNamedAndEndsTheRun) {
    struct Case {
        std::string args, cwd;
        std::vector<std::string> said;
    };
    for (const auto& c : {Case{"--headless --frames 600", dir.str() + "/empty", {"'res'", "--res DIR"}},
                          Case{"--headless --frames 600 --res " + dir.str() + "/empty",
                               KORVANE_SOURCE,
                               {"GameConfig.json", "layouts/", "texts/", "config/"}}}) {
        const Outcome r = run(c.args, "", c.cwd);
        EXPECT_EQ(r.status, 1) << c.args << "\n" << r.out;
        for (const auto& text : c.said) EXPECT_NE(r.out.find(text), std::string::npos) << c.args << ": " << text;
    }
}

// No display at all, or an X display that does not answer: the one message comes first, with no line of the
// video probes before it (such as the one about XDG_RUNTIME_DIR).
TEST_F(CommandLineTest, NoDisplayIsToldAndEndsTheRunUnlessHeadlessIsAsked) {
    for (const char* env : {"-u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER -u XDG_RUNTIME_DIR",
                            "-u WAYLAND_DISPLAY -u SDL_VIDEODRIVER -u XDG_RUNTIME_DIR DISPLAY=:187"}) {
        const Outcome r = run("--frames 600", env);
        EXPECT_EQ(r.status, 1) << env << "\n" << r.out;
        EXPECT_TRUE(r.out.starts_with("korvane: no display can be opened")) << env << "\n" << r.out;
        EXPECT_NE(r.out.find("--headless"), std::string::npos) << r.out;
    }
}

// The resource folder under another name plays the login scene; the account service comes from --server over
// KORVANE_SERVER over the file; a scene that never shows makes the run end with an error, after the pictures
// that could be taken.
TEST_F(CommandLineTest, AnyFolderNameServerAddressAndAScenePictureThatNeverComes) {
    const std::string login = dir.str() + "/login.png", never = dir.str() + "/never.png";
    struct Case {
        std::string args, env, service;
    };
    for (const auto& c :
         {Case{"", "", ""}, Case{"", "KORVANE_SERVER=http://127.0.0.1:9", "http://127.0.0.1:9"},
          Case{"--server http://127.0.0.1:7", "KORVANE_SERVER=http://127.0.0.1:9", "http://127.0.0.1:7"}}) {
        const Outcome r = run("--headless --frames 2 --res " + dir.str() + "/assets " + c.args, c.env);
        EXPECT_EQ(r.status, 0) << c.args << "\n" << r.out;
        if (c.service.empty()) EXPECT_EQ(r.out.find("account service:"), std::string::npos) << r.out;
        else EXPECT_NE(r.out.find("account service: " + c.service), std::string::npos) << c.args << "\n" << r.out;
    }
    EXPECT_EQ(run("--headless --frames 1", "KORVANE_SERVER=bogus").status, 2);

    const Outcome r = run("--headless --frames 120 --res " + dir.str() + "/assets --server http://127.0.0.1:9" +
                          " --screenshot-at LoginScene:" + login + " --screenshot-at NoSuchScene:" + never);
    EXPECT_EQ(r.status, 1) << r.out;
    // The res folder's other name found the game; the login scene is pictured only once its server list is
    // in and no announcement lies over it, which an unreachable service never allows.
    EXPECT_NE(r.out.find("entering scene LoginScene"), std::string::npos) << r.out;
    EXPECT_FALSE(std::filesystem::exists(login));
    EXPECT_FALSE(std::filesystem::exists(never));
    EXPECT_NE(r.out.find("NoSuchScene never showed; no picture written to " + never), std::string::npos) << r.out;
}

// Asked to stop by SIGTERM once its login scene runs, the client stops at its next frame and ends as a run
// that reached its frames does, with the signal logged.
TEST_F(CommandLineTest, SigtermStopsTheRunAtItsNextFrame) {
    const std::string log = dir.str() + "/term.log";
    const std::string line = "cd " + std::string(KORVANE_SOURCE) + " && { " + KORVANE_CLIENT + " --writable " +
                             dir.str() + "/w --headless --frames 360000 --res " + dir.str() +
                             "/assets --server http://127.0.0.1:9 > " + log + " 2>&1 & p=$!; n=0; " +
                             "until grep -q 'entering scene LoginScene' " + log + " || [ $n -ge 600 ]; do " +
                             "sleep 0.2; n=$((n+1)); done; kill -TERM $p; wait $p; }";
    const int rc = std::system(line.c_str());
    const std::string out = readFile(log);
    ASSERT_TRUE(WIFEXITED(rc)) << out;
    EXPECT_EQ(WEXITSTATUS(rc), 0) << out;
    EXPECT_NE(out.find("signal 15: stopping"), std::string::npos) << out;
}

}  // namespace
