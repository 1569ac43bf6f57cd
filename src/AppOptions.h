#pragma once
// The client's command line.
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace korvane {

struct AppOptions {
    bool headless = false;
    std::optional<long> frames;      // stop after this many frames
    std::string screenshot;          // write the last frame here
    std::string resDir = "res";
    std::string writableDir;         // empty: the platform's default
    std::string platform;            // empty: the host's
    std::string deviceLanguage;
    std::string deviceRegion;
    int windowWidth = 640;
    int windowHeight = 960;
    std::string layout;              // show one layout file instead of the game
    bool engineStartScreen = false;  // show only the engine's own start screen (checks the drawing alone)
    std::string autoLogin;           // "device": start the device login once the server list is in
    std::string server;              // the account service's address, over res/GameConfig.json's "url"
    // Scene view name and file: a screenshot once that scene has shown for a moment.
    std::vector<std::pair<std::string, std::string>> screenshotsAt;
    bool listScreens = false;        // print every registered screen (name, class, layout file) and stop
};

// Parses argv; on a bad argument returns nullopt and writes the reason to `error`.
std::optional<AppOptions> parseAppOptions(const std::vector<std::string>& args, std::string& error);
std::string appUsage();

}  // namespace korvane
