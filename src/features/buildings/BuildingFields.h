#pragma once
// Small readers the building screens share: a data row's fields, and a level given as a number or as the
// text of a level label.
#include <string>

#include <nlohmann/json.hpp>

#include "engine/core/Value.h"

namespace korvane::buildings {

// The field as a number; 0 without the row or without a number there.
double number(const nlohmann::json* row, const char* key);
// The field as a text; empty without the row or without a text there.
std::string text(const nlohmann::json* row, const char* key);
// A number, or the text of one; 0 otherwise (a text that is no number is logged).
int levelOf(const engine::Value& v);
// The `level` of a screen's opening arguments.
int levelArg(const engine::Value& args);

}  // namespace korvane::buildings
