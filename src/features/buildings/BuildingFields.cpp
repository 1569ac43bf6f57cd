/*
 * Turns a loosely typed level value into an int.
 */
#include "src/features/buildings/BuildingFields.h"

#include <exception>
#include <string>

#include "engine/core/Log.h"

namespace korvane::buildings {

int levelOf(const engine::Value& v) {
    if (v.isNumber()) return static_cast<int>(v.asInt());
    if (v.isText()) {
        try {
            // stoi reads leading digits, so "12/60" gives 12; a text without them, or too large
            // for int, throws and ends as 0.
            return std::stoi(v.asText());
        } catch (const std::exception&) {
            engine::log().warn("building screen: level '{}' is not a number", v.asText());
        }
    }
    return 0;
}

int levelArg(const engine::Value& args) { return levelOf(args.isRecord() ? args["level"] : engine::Value()); }

}  // namespace korvane::buildings
