#include "src/main/AppOptions.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <filesystem>
#include <system_error>

#include "src/core/config/Config.h"
#include "src/core/config/Version.h"

namespace korvane {

namespace {
bool toLong(const std::string& s, long& out) {
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && p == s.data() + s.size();
}
}  // namespace

std::string appUsage() {
    return "usage: korvane [--help] [--version] [--headless] [--frames N] [--frame-time MS]\n"
           "               [--screenshot FILE] [--res DIR] [--writable DIR] [--server URL] [--debug]\n"
           "               [--platform NAME] [--language-device CODE] [--region CODE] [--window WxH]\n"
           "               [--engine-start-screen] [--layout NAME.csb] [--list-screens] [--auto-login device]\n"
           "               [--screenshot-at SCENE:FILE]...\n";
}

std::string appHelp() {
    return "korvane: the game's client.\n\n" + appUsage() +
           "\n"
           "  -h, --help               print this help and exit\n"
           "  --version                print the version and exit\n"
           "  --res DIR                the game's resource folder (default: res)\n"
           "  --writable DIR           where the client keeps its state: settings store, passwords, downloads\n"
           "                           (default: $XDG_DATA_HOME/korvane, else ~/.local/share/korvane)\n"
           "  --server URL             the account service's address, over the environment variable\n"
           "                           KORVANE_SERVER and over \"url\" of DIR/GameConfig.json\n"
           "  --debug                  log at debug level (default: info)\n"
           "  --headless               no window: draw offscreen (needed where no display can be opened)\n"
           "  --window WxH             the window's size in pixels (default: 640x960)\n"
           "  --frames N               stop after N frames\n"
           "  --frame-time MS          every frame moves the game's clock by MS milliseconds (1 to 1000),\n"
           "                           however long it took (default: the time that passed)\n"
           "  --screenshot FILE        write the last frame to FILE (PNG)\n"
           "  --screenshot-at SCENE:FILE\n"
           "                           write a picture of the scene view SCENE (e.g. LoginScene, HomeScene)\n"
           "                           once it has shown for a moment; may be repeated; a scene that never\n"
           "                           shows makes the run end with an error\n"
           "  --auto-login device      tap start and create a character without a player\n"
           "  --platform NAME          play this device: desktop, android or ios\n"
           "  --language-device CODE   the device's language (e.g. en, zh)\n"
           "  --region CODE            the device's region on android and ios (e.g. TW); elsewhere it is US\n"
           "  --engine-start-screen    show only the engine's own start screen\n"
           "  --layout NAME.csb        show one layout file instead of the game\n"
           "  --list-screens           print the names of the screens the client can open and exit\n"
           "\n"
           "Exit status: 0 on success, 1 when the run failed (missing game files, no display, a picture not\n"
           "taken), 2 on a bad argument.\n";
}

std::string appVersion() {
    return "korvane " + std::string(AppVersion) + " (code version " + std::to_string(CodeVersion) + ")\n";
}

std::string serverAddress(const AppOptions& options, const char* environment) {
    if (!options.server.empty()) return options.server;
    if (environment && *environment) return environment;
    return {};
}

bool isServerAddress(const std::string& url) {
    std::string lower = url;
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    std::size_t scheme = lower.starts_with("http://") ? 7 : lower.starts_with("https://") ? 8 : 0;
    if (scheme == 0 || url.size() == scheme) return false;
    if (url[scheme] == '/' || url[scheme] == ':') return false;
    return std::none_of(url.begin(), url.end(), [](unsigned char c) { return c <= ' ' || c == 0x7f; });
}

std::vector<std::string> missingGameFiles(const std::string& resDir) {
    namespace fs = std::filesystem;
    std::error_code ec;
    if (!fs::is_directory(resDir, ec)) return {resDir + "/"};
    std::vector<std::string> missing;
    for (const char* file : {"GameConfig.json", "ResPlist.json"})
        if (!fs::is_regular_file(fs::path(resDir) / file, ec)) missing.emplace_back(file);
    for (const char* folder : {"layouts", "texts", "config"})
        if (!fs::is_directory(fs::path(resDir) / folder, ec)) missing.push_back(std::string(folder) + "/");
    return missing;
}

std::optional<AppOptions> parseAppOptions(const std::vector<std::string>& args, std::string& error) {
    AppOptions o;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        auto value = [&](std::string& out) {
            if (i + 1 >= args.size()) {
                error = a + " needs a value";
                return false;
            }
            out = args[++i];
            return true;
        };
        std::string v;
        if (a == "--help" || a == "-h") {
            o.help = true;
        } else if (a == "--version") {
            o.version = true;
        } else if (a == "--headless") {
            o.headless = true;
        } else if (a == "--list-screens") {
            o.listScreens = true;
        } else if (a == "--debug") {
            o.debugLog = true;
        } else if (a == "--frames") {
            long n = 0;
            if (!value(v)) return std::nullopt;
            if (!toLong(v, n) || n < 0) {
                error = "--frames takes a whole number, not '" + v + "'";
                return std::nullopt;
            }
            o.frames = n;
        } else if (a == "--frame-time") {
            long ms = 0;
            if (!value(v)) return std::nullopt;
            if (!toLong(v, ms) || ms < 1 || ms > 1000) {
                error = "--frame-time takes milliseconds from 1 to 1000, not '" + v + "'";
                return std::nullopt;
            }
            o.frameTimeMs = ms;
        } else if (a == "--screenshot") {
            if (!value(o.screenshot)) return std::nullopt;
        } else if (a == "--res") {
            if (!value(o.resDir)) return std::nullopt;
            if (o.resDir.empty()) {
                error = "--res takes a folder";
                return std::nullopt;
            }
        } else if (a == "--writable") {
            if (!value(o.writableDir)) return std::nullopt;
        } else if (a == "--server") {
            if (!value(o.server)) return std::nullopt;
            if (!isServerAddress(o.server)) {
                error = "--server takes an http:// or https:// address, not '" + o.server + "'";
                return std::nullopt;
            }
            while (o.server.ends_with('/')) o.server.pop_back();
        } else if (a == "--platform") {
            if (!value(o.platform)) return std::nullopt;
        } else if (a == "--language-device") {
            if (!value(o.deviceLanguage)) return std::nullopt;
        } else if (a == "--region") {
            if (!value(o.deviceRegion)) return std::nullopt;
        } else if (a == "--engine-start-screen") {
            o.engineStartScreen = true;
        } else if (a == "--layout") {
            if (!value(o.layout)) return std::nullopt;
        } else if (a == "--auto-login") {
            if (!value(o.autoLogin)) return std::nullopt;
            if (o.autoLogin != "device") {
                error = "--auto-login takes device, not '" + o.autoLogin + "'";
                return std::nullopt;
            }
        } else if (a == "--screenshot-at") {
            if (!value(v)) return std::nullopt;
            auto colon = v.find(':');
            if (colon == std::string::npos || colon == 0 || colon + 1 == v.size()) {
                error = "--screenshot-at takes SCENE:FILE, not '" + v + "'";
                return std::nullopt;
            }
            o.screenshotsAt.emplace_back(v.substr(0, colon), v.substr(colon + 1));
        } else if (a == "--window") {
            if (!value(v)) return std::nullopt;
            auto x = v.find('x');
            long w = 0, h = 0;
            if (x == std::string::npos || !toLong(v.substr(0, x), w) || !toLong(v.substr(x + 1), h) || w <= 0 ||
                h <= 0) {
                error = "--window takes WxH, not '" + v + "'";
                return std::nullopt;
            }
            o.windowWidth = static_cast<int>(w);
            o.windowHeight = static_cast<int>(h);
        } else {
            error = "unknown argument '" + a + "'";
            return std::nullopt;
        }
    }
    return o;
}

}  // namespace korvane
