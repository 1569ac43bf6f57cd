#pragma once
// Value maps: property-list XML files (dictionaries, arrays, strings, integers, reals, booleans)
// to and from engine::Value. Sprite sheets and the recent mail contacts are such files.
#include <string>
#include <string_view>

#include "engine/core/Value.h"

namespace engine {

// Dictionaries and arrays nest at most this deep; sheets and contact lists use three levels.
inline constexpr int kValueMapMaxDepth = 128;

// The root value of a property list, or null (with a log line naming `source`) when the text is broken
// or nests deeper than kValueMapMaxDepth.
// Entries that cannot be read (unknown element, bad number) are left out with a log line.
Value parsePropertyList(std::string_view xml, std::string_view source = "value map");
// Property-list XML for a value; null, callables and messages are left out with a log line.
std::string toPropertyList(const Value& root);

// Reads a dictionary file through the search paths. A missing or broken file, or one whose root is
// not a dictionary, gives an empty record (a log line says which).
Value readValueMapFile(const std::string& name);
// Writes a record as a dictionary file in the writable folder, atomically. `name` must be a plain
// file name; anything else is refused with a log line and false.
bool writeValueMapToFile(const Value& map, const std::string& name);

}  // namespace engine
