/*
 * Works out which platform, language and region the client acts as. Each getter walks the same
 * chain anew on every call: the value set on the object, then its KORVANE variable, then the host,
 * so an override shows at the next call. The region asks for the platform first, so a platform
 * override also decides whether a region override counts.
 */
#include "engine/platform/Device.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#if defined(__APPLE__)
#include <TargetConditionals.h>
#endif

namespace engine {

namespace {

// Reading each char as unsigned keeps bytes above 127 within the range std::tolower accepts.
std::string lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    return s;
}

std::string upper(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::toupper(c); });
    return s;
}

std::string env(const char* name) {
    const char* v = std::getenv(name);
    return v ? std::string(v) : std::string();
}

// The first variable that is not empty wins, even when it names "C": LC_ALL=C beside LANG=de_DE
// gives "en" and no region.
Device::Locale hostLocale() {
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        std::string v = env(name);
        if (!v.empty()) return Device::parseLocale(v);
    }
    return Device::parseLocale("C");
}

}  // namespace

Device& Device::instance() {
    static Device device;
    return device;
}

void Device::reset() {
    platform_.clear();
    language_.clear();
    region_.clear();
}

std::string Device::hostPlatform() {
#if defined(__ANDROID__)
    return "android";
#elif defined(__APPLE__)
#if TARGET_OS_IPHONE
    return "ios";
#else
    return "macos";
#endif
#elif defined(_WIN32)
    return "windows";
#else
    return "linux";
#endif
}

Device::Locale Device::parseLocale(std::string_view posixLocale) {
    // Cuts off charset and modifier first, so "C.UTF-8" is met as "C" below.
    std::string_view s = posixLocale.substr(0, posixLocale.find_first_of(".@"));
    if (s.empty() || s == "C" || s == "POSIX") return {"en", ""};
    auto sep = s.find_first_of("_-");
    Locale out{lower(std::string(s.substr(0, sep))), ""};
    if (sep != std::string_view::npos) {
        // The region is the last part ("zh_Hant_TW" -> "TW").
        std::string_view rest = s.substr(sep + 1);
        auto last = rest.find_last_of("_-");
        out.region = upper(std::string(last == std::string_view::npos ? rest : rest.substr(last + 1)));
    }
    return out;
}

std::string Device::platform() const {
    if (!platform_.empty()) return lower(platform_);
    if (auto v = env("KORVANE_PLATFORM"); !v.empty()) return lower(v);
    return hostPlatform();
}

std::string Device::language() const {
    if (!language_.empty()) return lower(language_);
    if (auto v = env("KORVANE_LANGUAGE"); !v.empty()) return lower(v);
    return hostLocale().language;
}

// Setting the region to "TW" on a desktop changes nothing until the platform is set to android or
// ios as well.
std::string Device::region() const {
    // Only a phone reports a region of its own; every other platform counts as "US".
    if (!isAndroid() && !isIOS()) return "US";
    if (!region_.empty()) return upper(region_);
    if (auto v = env("KORVANE_REGION"); !v.empty()) return upper(v);
    return hostLocale().region;
}

}  // namespace engine
