#pragma once
// What the client knows of the device: platform name, language and region. Each can be overridden
// (command line, settings, tests) so the desktop can play any platform.
#include <string>

namespace engine {

class Device {
public:
    static Device& instance();
    void reset();

    std::string platform() const;  // "android", "ios", "linux", "windows", "mac"
    std::string language() const;  // ISO 639-1 code, lower case ("en", "zh")
    std::string region() const;    // ISO 3166 code, upper case ("US", "TW"); empty when unknown
    bool isAndroid() const { return platform() == "android"; }
    bool isIOS() const { return platform() == "ios"; }

    void setPlatform(std::string p) { platform_ = std::move(p); }
    void setLanguage(std::string l) { language_ = std::move(l); }
    void setRegion(std::string r) { region_ = std::move(r); }

private:
    std::string platform_, language_, region_;
};

}  // namespace engine
