#pragma once
// The client's command line.
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace korvane {

struct AppOptions {
    bool help = false;     // --help, -h: print the usage and stop
    bool version = false;  // --version: print the version and stop
    bool headless = false;
    bool debugLog = false;       // --debug: log at debug level (info otherwise)
    std::optional<long> frames;  // stop after this many frames
    // Each frame moves the frames' clock by this many milliseconds, however long it took (0: the time that
    // passed): what a frame draws then does not depend on the machine's speed.
    long frameTimeMs = 0;
    std::string screenshot;  // write the last frame here
    std::string resDir = "res";
    std::string writableDir;  // empty: the platform's default
    std::string server;       // the account service's address; empty: KORVANE_SERVER, then GameConfig.json
    std::string platform;     // empty: the host's
    std::string deviceLanguage;
    std::string deviceRegion;
    int windowWidth = 640;
    int windowHeight = 960;
    std::string layout;              // show one layout file instead of the game
    bool engineStartScreen = false;  // show only the engine's own start screen (checks the drawing alone)
    std::string autoLogin;           // "device": start the device login once the server list is in
    // Scene view name and file: a screenshot once that scene has shown for a moment.
    std::vector<std::pair<std::string, std::string>> screenshotsAt;
    bool listScreens = false;  // print every registered screen (name, class, layout file) and stop
};

// Parses argv; on a bad argument returns nullopt and writes the reason to `error`.
std::optional<AppOptions> parseAppOptions(const std::vector<std::string>& args, std::string& error);
// The short usage line printed after a bad argument, and the full help of --help.
std::string appUsage();
std::string appHelp();
std::string appVersion();

// The environment variable that names the account service when --server does not.
inline constexpr const char* kServerEnvironmentVariable = "KORVANE_SERVER";
// The account service's address the run uses: --server, else the environment's value, else empty (the
// configuration file's "url" stays). `environment` is the value of kServerEnvironmentVariable or null.
std::string serverAddress(const AppOptions& options, const char* environment);
// An address the client can talk to: "http://" or "https://", a host, no spaces.
bool isServerAddress(const std::string& url);

// What a resource folder lacks of the game's files ("GameConfig.json", "layouts/", ...); empty when
// it holds them all.
std::vector<std::string> missingGameFiles(const std::string& resDir);

}  // namespace korvane
