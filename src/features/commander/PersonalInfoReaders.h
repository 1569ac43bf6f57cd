#pragma once
// Readers the commander page's two source files share.
#include <cstdint>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "src/core/app/TextTable.h"
#include "src/core/model/Player.h"

namespace korvane::commander {

// A plain text piece of a styled line.
inline Segment seg(std::string text) {
    Segment s;
    s.text = std::move(text);
    return s;
}

inline const std::shared_ptr<proto::CharInfoProto>& record() { return Player::instance().charInfo; }

// A whole-number column of a data row; the fallback without the row or the number.
inline std::int64_t num(const nlohmann::json* row, const char* key, std::int64_t fallback = 0) {
    if (!row) return fallback;
    const auto it = row->find(key);
    return it != row->end() && it->is_number() ? it->get<std::int64_t>() : fallback;
}

}  // namespace korvane::commander
