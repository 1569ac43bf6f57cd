/*
 * Turns the argument list into an options record in one pass from left to right. Flags set a field
 * directly, while options with a value take the next argument through one shared helper. The first
 * bad argument ends the parse with a reason in `error`, and the options gathered so far are
 * discarded.
 */
#include "src/AppOptions.h"

#include <charconv>

namespace korvane {

namespace {
// Accepts a string only if the number fills it completely: "12" passes, while "12x", "" and "+12"
// fail. A value too large for long fails as well.
bool toLong(const std::string& s, long& out) {
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && p == s.data() + s.size();
}
}  // namespace

std::string appUsage() {
    return "usage: korvane [--headless] [--frames N] [--screenshot FILE] [--res DIR] [--writable DIR]\n"
           "               [--platform NAME] [--language-device CODE] [--region CODE] [--window WxH]\n"
           "               [--engine-start-screen] [--layout NAME.csb] [--auto-login device] [--screenshot-at SCENE:FILE]...\n"
           "               [--server URL] [--list-screens]\n";
}

// The list must not contain the program name, since parsing starts at the first element and an
// unrecognised one is an error. `error` is left untouched on success. A repeated option overwrites
// its earlier value, except --screenshot-at, which collects every pair.
std::optional<AppOptions> parseAppOptions(const std::vector<std::string>& args, std::string& error) {
    AppOptions o;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Captures the loop index by reference: taking the value advances `i`, so the loop does
        // not read it again as an option. The value is taken as it stands, even if it begins with
        // dashes.
        auto value = [&](std::string& out) {
            if (i + 1 >= args.size()) {
                error = a + " needs a value";
                return false;
            }
            out = args[++i];
            return true;
        };
        std::string v;
        if (a == "--headless") {
            o.headless = true;
        } else if (a == "--list-screens") {
            o.listScreens = true;
        } else if (a == "--frames") {
            long n = 0;
            if (!value(v)) return std::nullopt;
            // Zero is allowed; only negative numbers and text that is not wholly numeric are
            // refused.
            if (!toLong(v, n) || n < 0) {
                error = "--frames takes a whole number, not '" + v + "'";
                return std::nullopt;
            }
            o.frames = n;
        } else if (a == "--screenshot") {
            if (!value(o.screenshot)) return std::nullopt;
        } else if (a == "--res") {
            if (!value(o.resDir)) return std::nullopt;
        } else if (a == "--writable") {
            if (!value(o.writableDir)) return std::nullopt;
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
        } else if (a == "--server") {
            if (!value(o.server)) return std::nullopt;
            if (!o.server.starts_with("http://") && !o.server.starts_with("https://")) {
                error = "--server takes an http:// or https:// address, not '" + o.server + "'";
                return std::nullopt;
            }
            while (o.server.ends_with('/')) o.server.pop_back();
        } else if (a == "--screenshot-at") {
            if (!value(v)) return std::nullopt;
            auto colon = v.find(':');
            // Splits at the first colon, so the file part may contain more of them:
            // "Main:C:/a.png" gives "Main" and "C:/a.png". Either side being empty is an error.
            if (colon == std::string::npos || colon == 0 || colon + 1 == v.size()) {
                error = "--screenshot-at takes SCENE:FILE, not '" + v + "'";
                return std::nullopt;
            }
            o.screenshotsAt.emplace_back(v.substr(0, colon), v.substr(colon + 1));
        } else if (a == "--window") {
            if (!value(v)) return std::nullopt;
            auto x = v.find('x');
            long w = 0, h = 0;
            // The missing "x" must be tested first, because the later substr calls rely on its
            // position. "1280x720" gives 1280 and 720; "640x960x2" fails because "960x2" is not
            // wholly a number.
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
