#pragma once
// A small reader the building screens share: a level given as a number or as the text of a level label.
#include "engine/core/Value.h"

namespace korvane::buildings {

// A number, or the text of one; 0 otherwise (a text that is no number is logged).
int levelOf(const engine::Value& v);
// The `level` of a screen's opening arguments.
int levelArg(const engine::Value& args);

}  // namespace korvane::buildings
