/*
 * Looks up image files by language in a JSON table: language, then base name, then file. The first
 * lookup reads the table, and it is kept until reset() drops it. A language or name that the table
 * lacks gives back the name passed in, so callers always get a string to load.
 */
#include "src/core/app/ViewLang.h"

#include <map>
#include <optional>

#include <nlohmann/json.hpp>

#include "engine/core/Json.h"
#include "engine/core/Log.h"
#include "engine/platform/FileUtils.h"
#include "src/core/app/TextTable.h"

namespace korvane {
namespace {

constexpr const char* kTableFile = "ViewLangTextures.json";

using Table = std::map<std::string, std::map<std::string, std::string>>;

std::optional<Table>& table() {
    static std::optional<Table> t;
    return t;
}

const Table& loaded() {
    auto& t = table();
    if (t) return *t;
    // Set before the read, so that a missing or broken file leaves an empty table and is tried and
    // logged once rather than on each lookup.
    t.emplace();
    auto text = engine::FileUtils::instance().getStringFromFile(kTableFile);
    if (!text) {
        engine::log().warn("{}: not found; word images keep their base names", kTableFile);
        return *t;
    }
    try {
        auto doc = engine::parseJson(*text);
        for (const auto& [language, entries] : doc.items()) {
            if (!entries.is_object()) continue;
            auto& map = (*t)[language];
            for (const auto& [base, file] : entries.items())
                if (file.is_string()) map[base] = file.get<std::string>();
        }
    } catch (const nlohmann::json::exception& e) {
        engine::log().error("{}: {}", kTableFile, e.what());
        t->clear();
    }
    return *t;
}

}  // namespace

std::string ViewLang::getTex(const std::string& name) { return getTex(name, UtilTools::language()); }

std::string ViewLang::getTex(const std::string& name, const std::string& language) {
    const auto& t = loaded();
    auto lang = t.find(language);
    if (lang == t.end()) return name;
    auto it = lang->second.find(name);
    return it == lang->second.end() ? name : it->second;
}

void ViewLang::reset() { table().reset(); }

}  // namespace korvane
