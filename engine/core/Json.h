#pragma once
// The one way texts from outside become JSON: a nesting limit checked before the tree is built (copying,
// comparing and writing a tree recurse once per level, so a deep tree would overflow the stack later),
// and every error of the library caught, out-of-range numbers included.
// Two readers take the library's parse events themselves, for speed, with the same limit and the same error texts:
// the layout reader (engine/ui/LayoutReader.cpp, into items of its own) and the data tables
// (src/core/data/GConfig.cpp, the library's document built from the events).
#include <cstddef>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace engine {

// Well above the deepest file we ship (layouts nest 16 levels) and far below what overflows the stack.
inline constexpr int kJsonMaxDepth = 128;

// The depth of the deepest array or object in `text` (0 for a scalar), counted without parsing; stops
// counting once `limit` is passed.
int jsonNestingDepth(std::string_view text, int limit = kJsonMaxDepth);

// Whether `text` nests deeper than `limit`: the check texts from outside pass before they are read.
bool jsonNestsDeeperThan(std::string_view text, int limit = kJsonMaxDepth);

// The parsed text, or a discarded value when it is no JSON, nests deeper than `maxDepth` or holds a
// number the library refuses; `error` (when given) then says why, fit for a log line.
nlohmann::json parseJson(std::string_view text, std::string* error = nullptr, int maxDepth = kJsonMaxDepth);

}  // namespace engine
