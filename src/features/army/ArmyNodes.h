#pragma once
// A data-row helper the army screens share.
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

namespace korvane::army {

// A text column of a data row; empty when the row or a text there is missing.
inline std::string rowText(const nlohmann::json* row, const char* key) {
    if (!row) return {};
    const auto it = row->find(key);
    return it != row->end() && it->is_string() ? it->get<std::string>() : std::string();
}

}  // namespace korvane::army
