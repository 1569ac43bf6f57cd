#pragma once
// The run's text language: chosen once at start-up from the stored "language" setting and the device.
// A new choice is stored at once and applies from the next start.
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace korvane {

class GameSettings {
public:
    // Decides LocaleLanguage from the key-value store and the device (start-up calls it once).
    static void init();
    static const std::string& LocaleLanguage();
    // Stores `lan` ("auto", "cn", "tw" or "en") under "language" and flushes the store. The loaded texts,
    // the data folder and UtilTools::language() stay as they are until the next start.
    static void setLocaleLanguage(const std::string& lan);

    // The choice rule: stored setting (empty optional: nothing stored), device language and region.
    static std::string chooseLanguage(const std::string* stored, std::string_view deviceLanguage,
                                      std::string_view deviceRegion);

    static void reset();  // tests: LocaleLanguage back to the default, not decided
};

// The data-table folder of a language: "/configTW" for "tw", "/configEN" for "en", "/config" otherwise.
std::string dataTableFolder(std::string_view language);

// The restart notice in each language, indexed by language then by position (the text comes first).
extern const std::map<std::string, std::vector<std::string>, std::less<>> SpecialLanguageDict;

}  // namespace korvane
