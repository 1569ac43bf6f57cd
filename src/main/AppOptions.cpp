/*
 * Turns the command line into an AppOptions value and answers the questions around it: the help
 * and version texts, which server address wins and which game files are missing. Two tables drive
 * the parsing, one of switches that set a bool through a member pointer and one of options whose
 * reader checks and stores the next argument. parseAppOptions walks the arguments once from left
 * to right and stops at the first it cannot take, so the error names a single problem. Nothing
 * here prints or exits; callers get texts and values and act on them.
 */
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
// True only when the whole string is one number: an empty string, "12x", a leading space or plus
// sign and a value too large for long all fail. On false, out must not be used, since "12x" has
// already stored 12 in it.
bool toLong(const std::string& s, long& out) {
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && p == s.data() + s.size();
}

// Options that only switch something on.
struct AppFlag {
    const char* name;
    // A pointer to member, so several names can set the same field, as --help and -h do.
    bool AppOptions::*field;
};
constexpr AppFlag kAppFlags[] = {
    {"--help", &AppOptions::help},
    {"-h", &AppOptions::help},
    {"--version", &AppOptions::version},
    {"--headless", &AppOptions::headless},
    {"--list-screens", &AppOptions::listScreens},
    {"--debug", &AppOptions::debugLog},
    {"--engine-start-screen", &AppOptions::engineStartScreen},
};

// Options that take the next argument: each keeps it, or says what it takes.
struct AppValued {
    const char* name;
    // A plain function pointer, so the readers must be lambdas without captures. The text they
    // return becomes the parser's error message.
    std::string (*read)(AppOptions& o, const std::string& v);  // empty when the value is taken
};
// Giving an option twice overwrites the earlier value, except for --screenshot-at, which adds to a
// list. A new row works in the parser at once, but the usage and help texts are separate strings
// and must be extended by hand.
const AppValued kAppValued[] = {
    {"--frames",
     [](AppOptions& o, const std::string& v) -> std::string {
         long n = 0;
         // 0 is accepted. The field stays unset unless a number was taken, which lets callers tell
         // "no limit" from a count.
         if (!toLong(v, n) || n < 0) return "--frames takes a whole number, not '" + v + "'";
         o.frames = n;
         return {};
     }},
    {"--frame-time",
     [](AppOptions& o, const std::string& v) -> std::string {
         long ms = 0;
         if (!toLong(v, ms) || ms < 1 || ms > 1000)
             return "--frame-time takes milliseconds from 1 to 1000, not '" + v + "'";
         o.frameTimeMs = ms;
         return {};
     }},
    {"--screenshot",
     [](AppOptions& o, const std::string& v) -> std::string {
         o.screenshot = v;
         return {};
     }},
    {"--res",
     [](AppOptions& o, const std::string& v) -> std::string {
         o.resDir = v;
         // The value is stored before it is checked. That does no harm, because an error makes the
         // parser drop the whole AppOptions.
         return o.resDir.empty() ? "--res takes a folder" : "";
     }},
    {"--writable",
     [](AppOptions& o, const std::string& v) -> std::string {
         o.writableDir = v;
         return {};
     }},
    {"--server",
     [](AppOptions& o, const std::string& v) -> std::string {
         o.server = v;
         if (!isServerAddress(o.server)) return "--server takes an http:// or https:// address, not '" + o.server + "'";
         while (o.server.ends_with('/')) o.server.pop_back();
         return {};
     }},
    {"--platform",
     [](AppOptions& o, const std::string& v) -> std::string {
         o.platform = v;
         return {};
     }},
    {"--language-device",
     [](AppOptions& o, const std::string& v) -> std::string {
         o.deviceLanguage = v;
         return {};
     }},
    {"--region",
     [](AppOptions& o, const std::string& v) -> std::string {
         o.deviceRegion = v;
         return {};
     }},
    {"--layout",
     [](AppOptions& o, const std::string& v) -> std::string {
         o.layout = v;
         return {};
     }},
    {"--auto-login",
     [](AppOptions& o, const std::string& v) -> std::string {
         o.autoLogin = v;
         return o.autoLogin != "device" ? "--auto-login takes device, not '" + o.autoLogin + "'" : "";
     }},
    {"--screenshot-at",
     [](AppOptions& o, const std::string& v) -> std::string {
         // The first colon splits the value, so later colons stay in the file name. Both sides
         // must have at least one character.
         auto colon = v.find(':');
         if (colon == std::string::npos || colon == 0 || colon + 1 == v.size())
             return "--screenshot-at takes SCENE:FILE, not '" + v + "'";
         o.screenshotsAt.emplace_back(v.substr(0, colon), v.substr(colon + 1));
         return {};
     }},
    {"--window",
     [](AppOptions& o, const std::string& v) -> std::string {
         auto x = v.find('x');
         long w = 0, h = 0;
         // The first lower-case x splits the value. "640x960x2" fails, because toLong does not
         // accept "960x2" as a number.
         if (x == std::string::npos || !toLong(v.substr(0, x), w) || !toLong(v.substr(x + 1), h) || w <= 0 || h <= 0)
             return "--window takes WxH, not '" + v + "'";
         o.windowWidth = static_cast<int>(w);
         o.windowHeight = static_cast<int>(h);
         return {};
     }},
};
}  // namespace

// Kept apart from the help text because main prints it alone after a bad argument; appHelp builds
// on it.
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
    // A variable that is set but empty counts as not set. The null test must come first, as the
    // pointer is read right after it.
    if (environment && *environment) return environment;
    // Empty means that neither the command line nor the environment names an address.
    return {};
}

bool isServerAddress(const std::string& url) {
    std::string lower = url;
    // Taken as unsigned char because tolower is undefined for negative values, which bytes above
    // 127 can be where char is signed.
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    // The scheme's length is also the index of the host's first character; 0 stands for no known
    // scheme.
    std::size_t scheme = lower.starts_with("http://") ? 7 : lower.starts_with("https://") ? 8 : 0;
    // Must stay ahead of the next line, which reads the character after the scheme.
    if (scheme == 0 || url.size() == scheme) return false;
    if (url[scheme] == '/' || url[scheme] == ':') return false;
    // Refuses spaces, control characters and DEL anywhere in the address; bytes above 0x7f pass.
    return std::none_of(url.begin(), url.end(), [](unsigned char c) { return c <= ' ' || c == 0x7f; });
}

std::vector<std::string> missingGameFiles(const std::string& resDir) {
    namespace fs = std::filesystem;
    std::error_code ec;
    // Without the folder itself, its name is the one entry returned, instead of a list of
    // everything that would be inside. The error-code overloads do not throw, so a path that
    // cannot be examined counts as missing here and below.
    if (!fs::is_directory(resDir, ec)) return {resDir + "/"};
    std::vector<std::string> missing;
    for (const char* file : {"GameConfig.json", "ResPlist.json"})
        if (!fs::is_regular_file(fs::path(resDir) / file, ec)) missing.emplace_back(file);
    for (const char* folder : {"layouts", "texts", "config"})
        if (!fs::is_directory(fs::path(resDir) / folder, ec)) missing.push_back(std::string(folder) + "/");
    // Empty when everything was found. Folders carry a trailing slash, files do not.
    return missing;
}

std::optional<AppOptions> parseAppOptions(const std::vector<std::string>& args, std::string& error) {
    AppOptions o;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Switches are looked up first and take no value. Names must match in full, so
        // "--frames=3" is an unknown argument.
        auto flag = std::find_if(std::begin(kAppFlags), std::end(kAppFlags),
                                 [&](const AppFlag& e) { return a == e.name; });
        if (flag != std::end(kAppFlags)) {
            o.*(flag->field) = true;
            continue;
        }
        auto option = std::find_if(std::begin(kAppValued), std::end(kAppValued),
                                   [&](const AppValued& e) { return a == e.name; });
        if (option == std::end(kAppValued)) {
            error = "unknown argument '" + a + "'";
            return std::nullopt;
        }
        // Catches an option that stands last, before the next argument is read below.
        if (i + 1 >= args.size()) {
            error = a + " needs a value";
            return std::nullopt;
        }
        // The next argument is taken as the value whatever it looks like: "--screenshot
        // --headless" stores "--headless" as the file name. The increment also makes the loop skip
        // the value.
        if (std::string why = option->read(o, args[++i]); !why.empty()) {
            error = std::move(why);
            return std::nullopt;
        }
    }
    return o;
}

}  // namespace korvane
