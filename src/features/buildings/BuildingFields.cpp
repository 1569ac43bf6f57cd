/*
 * Reads config rows and screen arguments leniently: a missing row, a missing field or a wrong type
 * yields 0 or an empty text, so callers can pass the result of a failed lookup straight in.
 */
#include "src/features/buildings/BuildingFields.h"

#include <exception>

#include "engine/core/Log.h"

namespace korvane::buildings {

double number(const nlohmann::json* row, const char* key) {
    if (!row) return 0;
    const auto it = row->find(key);
    return it != row->end() && it->is_number() ? it->get<double>() : 0;
}

std::string text(const nlohmann::json* row, const char* key) {
    if (!row) return {};
    const auto it = row->find(key);
    return it != row->end() && it->is_string() ? it->get<std::string>() : std::string();
}

int levelOf(const engine::Value& v) {
    if (v.isNumber()) return static_cast<int>(v.asInt());
    if (v.isText()) {
        try {
            // stoi takes the leading number, so "12 x" gives 12; a text without one, or beyond
            // int, throws and ends as 0.
            return std::stoi(v.asText());
        } catch (const std::exception&) {
            engine::log().warn("building screen: level '{}' is not a number", v.asText());
        }
    }
    return 0;
}

int levelArg(const engine::Value& args) { return levelOf(args.isRecord() ? args["level"] : engine::Value()); }

}  // namespace korvane::buildings
