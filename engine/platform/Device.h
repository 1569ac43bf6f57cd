#pragma once
// What the client knows of the device: platform name, language and region. Each can be overridden
// (command line, settings, tests) so the desktop can play any platform. Without an override the
// environment settings KORVANE_PLATFORM, KORVANE_LANGUAGE and KORVANE_REGION count, then the host
// (its build platform, and its locale from LC_ALL, LC_MESSAGES or LANG).
#include <string>
#include <string_view>

namespace engine {

class Device {
public:
    static Device& instance();
    void reset();

    std::string platform() const;  // "android", "ios", "linux", "windows", "macos"
    std::string language() const;  // ISO 639-1 code, lower case ("en", "zh")
    // ISO 3166 code, upper case ("US", "TW"); "US" on every platform but android and ios, where it may be
    // empty when unknown.
    std::string region() const;
    bool isAndroid() const { return platform() == "android"; }
    bool isIOS() const { return platform() == "ios"; }

    void setPlatform(std::string p) { platform_ = std::move(p); }
    void setLanguage(std::string l) { language_ = std::move(l); }
    void setRegion(std::string r) { region_ = std::move(r); }

    struct Locale {
        std::string language;  // "en" for the "C" and "POSIX" locales
        std::string region;
    };
    // "zh_TW.UTF-8" -> {"zh", "TW"}; "de" -> {"de", ""}.
    static Locale parseLocale(std::string_view posixLocale);
    static std::string hostPlatform();

private:
    std::string platform_, language_, region_;
};

}  // namespace engine
