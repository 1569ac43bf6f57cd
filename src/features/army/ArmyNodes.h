#pragma once
// Small node and data-row helpers the army screens share.
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/scene/Node.h"
#include "engine/ui/Widgets.h"

namespace korvane::army {

// Sets the text of a label; anything else (or nothing) is left alone.
inline void setText(const engine::NodePtr& node, const std::string& s) {
    if (auto t = std::dynamic_pointer_cast<engine::ui::Text>(node)) t->setString(s);
}

// A text column of a data row; empty when the row or a text there is missing.
inline std::string rowText(const nlohmann::json* row, const char* key) {
    if (!row) return {};
    const auto it = row->find(key);
    return it != row->end() && it->is_string() ? it->get<std::string>() : std::string();
}

}  // namespace korvane::army
