#pragma once
// Texts from the word tables put side by side in one label.
#include <string>
#include <string_view>

namespace korvane {

// Two texts shown as one: a space between them where both meet in Latin script ("Castle 3" and "Battle
// report"); Chinese texts, and a side that already ends or starts with a space or is empty, run on as they are.
std::string joinWords(std::string_view first, std::string_view second);
// A heading with its colon: the text as it is when it already ends with one (":" or the full-width one).
std::string withColon(std::string_view heading);

}  // namespace korvane
