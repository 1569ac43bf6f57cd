#include "engine/core/Json.h"

#include <cstring>

#include <fmt/format.h>

namespace engine {

int jsonNestingDepth(std::string_view text, int limit) {
    // Most of a message is string content: skip it with memchr rather than a byte at a time.
    const char* const begin = text.data();
    const char* const end = begin + text.size();
    int depth = 0, deepest = 0;
    for (const char* p = begin; p < end;) {
        const char c = *p++;
        switch (c) {
            case '"':
                for (;;) {
                    const auto left = static_cast<std::size_t>(end - p);
                    const auto* quote = static_cast<const char*>(std::memchr(p, '"', left));
                    if (!quote) return deepest;
                    const auto* escape =
                        static_cast<const char*>(std::memchr(p, '\\', static_cast<std::size_t>(quote - p)));
                    if (!escape) {
                        p = quote + 1;
                        break;
                    }
                    p = escape + 2;  // the escaped character, a quote or not, is content
                    if (p >= end) return deepest;
                }
                break;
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

bool jsonNestsDeeperThan(std::string_view text, int limit) {
    // Fewer opening brackets than the limit cannot nest deeper, inside strings or not.
    std::size_t opens = 0;
    for (const char c : text) opens += static_cast<std::size_t>(c == '[') + static_cast<std::size_t>(c == '{');
    if (limit >= 0 && opens <= static_cast<std::size_t>(limit)) return false;
    return jsonNestingDepth(text, limit) > limit;
}

nlohmann::json parseJson(std::string_view text, std::string* error, int maxDepth) {
    if (jsonNestsDeeperThan(text, maxDepth)) {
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
