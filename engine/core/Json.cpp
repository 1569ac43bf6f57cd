#include "engine/core/Json.h"

#include <fmt/format.h>

namespace engine {

int jsonNestingDepth(std::string_view text, int limit) {
    int depth = 0, deepest = 0;
    bool inString = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            if (c == '\\') ++i;
            else if (c == '"') inString = false;
            continue;
        }
        switch (c) {
            case '"': inString = true; break;
            case '[':
            case '{':
                if (++depth > deepest) deepest = depth;
                if (deepest > limit) return deepest;
                break;
            case ']':
            case '}':
                if (depth > 0) --depth;
                break;
            default: break;
        }
    }
    return deepest;
}

nlohmann::json parseJson(std::string_view text, std::string* error, int maxDepth) {
    if (const int depth = jsonNestingDepth(text, maxDepth); depth > maxDepth) {
        if (error) *error = fmt::format("nests deeper than {} levels", maxDepth);
        return nlohmann::json(nlohmann::json::value_t::discarded);
    }
    try {
        return nlohmann::json::parse(text.begin(), text.end());
    } catch (const nlohmann::json::exception& e) {
        if (error) *error = e.what();
    }
    return nlohmann::json(nlohmann::json::value_t::discarded);
}

}  // namespace engine
