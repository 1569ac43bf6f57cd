#pragma once
// What the application core asks of the services above it (screen registry, message layer, login flow,
// player model, device bridge). The client's start-up fills these in; each does nothing until then, so
// the core runs and is tested without them.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>

namespace korvane {

struct PlayerBrief {
    std::int64_t cid = -1;
    std::string name;
};

struct AppHooksTable {
    // Server time in whole seconds; the device clock until the player model supplies its offset.
    std::function<std::int64_t()> serverTime = deviceSeconds;
    // The game session id of the current login (a secret that reports leave out).
    std::function<std::string()> sessionId = [] { return std::string(); };
    // The character that entered the game, when one did.
    std::function<std::optional<PlayerBrief>()> player = [] { return std::optional<PlayerBrief>{}; };

    std::function<void()> sendClientEnterBackground = [] {};
    std::function<void()> sendClientEnterForeground = [] {};
    std::function<void()> reConnect = [] {};  // the login flow's fresh session
    // The running scene has a "ReconnectPop" child.
    std::function<bool()> reconnectPromptUp = runningSceneHasReconnectPrompt;
    std::function<void()> screensEnterBackground = [] {};  // every open screen, bottom first
    std::function<void(std::int64_t)> screensEnterForeground = [](std::int64_t) {};
    std::function<void()> worldMapEnterForeground = [] {};  // the world map view, when it exists
    std::function<void()> showAnnouncement = [] {};         // the login screen's announcement, when it is there

    // The game reset's three steps; each skips itself when its object does not exist.
    std::function<void()> layerManagerReSet = [] {};
    std::function<void()> talkMgrClean = [] {};
    std::function<void()> guildInfoReSet = [] {};

    // The Android side's one bridge method (method name, parameter text).
    std::function<void(const std::string&, const std::string&)> callPlatform = [](const std::string&,
                                                                                  const std::string&) {};
    std::function<void()> shutIME = [] {};
    // The in-app browser and the back key: 0 no browser open, 1 it went back a page, 2 it was closed.
    std::function<int()> htmlViewBack = [] { return 0; };
    std::function<void(int)> showNotice = [](int) {};  // a "word" notice of a text id on the running scene
    std::function<void()> endApplication = [] {};      // stops the frame loop

    // The world map view's tile geometry, while that view exists (absent otherwise).
    std::function<std::optional<std::pair<double, double>>(double, double)> tileToScreen = [](double, double) {
        return std::optional<std::pair<double, double>>{};
    };
    std::function<std::optional<std::pair<double, double>>(double, double)> screenToTile = [](double, double) {
        return std::optional<std::pair<double, double>>{};
    };

    static std::int64_t deviceSeconds();
    static bool runningSceneHasReconnectPrompt();
    void reset() { *this = AppHooksTable{}; }
};

inline AppHooksTable AppHooks;

}  // namespace korvane
