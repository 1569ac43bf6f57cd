/*
 * Decides and holds the run's text language in one string, which starts as the build's default.
 * init() passes the stored setting and the device's language and region to chooseLanguage() and
 * keeps the result.
 */
#include "src/core/config/GameSettings.h"

#include "engine/platform/Device.h"
#include "engine/platform/UserDefault.h"
#include "src/core/config/Config.h"

namespace korvane {

namespace {
constexpr const char* kLanguageKey = "language";

std::string& locale() {
    static std::string value = ControlConstants.DefaultLanguage;
    return value;
}
}  // namespace

const std::map<std::string, std::vector<std::string>, std::less<>> SpecialLanguageDict = {
    {"cn", {"重启游戏即可生效"}},
    {"en", {"Restart the game to take effect"}},
    {"tw", {"重啟游戲即可生效"}},
};

// The device counts only for "auto": "zh" with region "CN" gives "cn", "zh" with another region
// gives "tw", and other device languages give "en". An unknown stored value also ends as "en".
std::string GameSettings::chooseLanguage(const std::string* stored, std::string_view deviceLanguage,
                                         std::string_view deviceRegion) {
    std::string s = stored ? *stored : ControlConstants.DefaultLanguage;
    if (s == "auto") {
        if (deviceLanguage == "zh" || deviceLanguage == "cn") return deviceRegion == "CN" ? "cn" : "tw";
        return "en";
    }
    if (s == "en" || s == "cn" || s == "tw") return s;
    return "en";
}

void GameSettings::init() {
    auto& store = engine::UserDefault::instance();
    auto& device = engine::Device::instance();
    std::string stored;
    bool has = store.hasKey(kLanguageKey);
    if (has) stored = store.getStringForKey(kLanguageKey);
    locale() = chooseLanguage(has ? &stored : nullptr, device.language(), device.region());
}

const std::string& GameSettings::LocaleLanguage() { return locale(); }

void GameSettings::setLocaleLanguage(const std::string& lan) {
    // Kept as given: after "auto", LocaleLanguage() returns "auto" itself until init() resolves
    // it.
    locale() = lan;
    auto& store = engine::UserDefault::instance();
    store.setStringForKey(kLanguageKey, lan);
    store.flush();
}

void GameSettings::reset() { locale() = ControlConstants.DefaultLanguage; }

std::string dataTableFolder(std::string_view language) {
    if (language == "tw") return "/configTW";
    if (language == "en") return "/configEN";
    return "/config";
}

}  // namespace korvane
