#pragma once
// The client's start-up in four phases, and its answer to going to the background and coming back.
//   1. code search paths: the hot-update copy of the shipped code folder, the shipped one, "res/";
//   2. configuration, language and that language's one text table;
//   3. resource search paths (every hot-update folder before every shipped one, only the run's
//      data-table folder) and the core modules in their fixed order;
//   4. the global error handler and the main step, which ends by running "LoginScene".
// Nothing is ever loaded as code from the hot-update area: its files are data on the search path.
#include <array>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace korvane {

extern const std::array<std::string_view, 71> kResourceFolders;
extern const std::array<std::string_view, 5> kCodeSubFolders;

// The writable folder followed by "hotupdate/".
std::string HOT_UPDATE_ROOT();

// The search list's parts. `resRoot` is the shipped resource folder ("res"), `appRoot` the folder
// that holds it and the code folder ("" for the working folder, else ending in "/").
std::vector<std::string> codeSearchPaths(const std::string& hotRoot, const std::string& codeFolder,
                                         const std::string& resRoot = "res", const std::string& appRoot = "");
std::vector<std::string> resourceSearchPaths(const std::string& hotRoot, const std::string& codeFolder,
                                             const std::string& language, const std::string& resRoot = "res",
                                             const std::string& appRoot = "");

struct StartupOptions {
    std::string resRoot = "res";
    std::string appRoot;
    // Loads the services above the core (message layer, screen registry, device bridge ...) at their
    // place in the module order. Empty: none yet.
    std::function<void()> loadServices;
    // Design resolution and engine settings (phase 2).
    std::function<void()> configureEngine;
};

void startupPhase1(const StartupOptions& options);
void startupPhase2(const StartupOptions& options);
void startupPhase3(const StartupOptions& options);
// Reads the report settings and installs the error handler; throws when "res/GameConfig.json" is
// missing or broken (start-up stops there).
void startupPhase4(const StartupOptions& options);
// The main step under the error handler. Returns false when it failed (already reported and logged).
bool runMainStep();
// All of it; false when start-up stopped or the main step failed.
bool runStartup(const StartupOptions& options);

// "ResPlist.json" to Global.textureResList and Global.textureFramesMap (the index phase 3 began reading on
// workers, while the search paths stand; else read here).
void buildTextureIndex();
// Waits for the reads phase 3 began on workers (data tables, world map, sheet index) and forgets an index
// not taken: start-up that stopped, and resetProcess(), leave no worker reading or logging.
void settleStartupReads();
void preloadSounds();
void unloadSounds();

// The platform's two lifecycle calls.
void applicationDidEnterBackground();
void applicationWillEnterForeground();

// Seconds away above which Android reconnects; within kHeartBeatKeepSeconds the heartbeat is restamped.
inline constexpr std::int64_t kReconnectAfterSeconds = 180;
inline constexpr std::int64_t kHeartBeatKeepSeconds = 60;

// The ready notice to the Android side, agreed with the native side.
inline constexpr std::string_view kScriptsReadyMethod = "onScriptsReady";

}  // namespace korvane
