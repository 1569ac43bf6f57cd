#pragma once
// The banned-word filter for names and texts that players type.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace korvane {

// Every occurrence of every banned word, in list order, becomes "***"; `second` tells whether any did.
// Later entries see the text as the earlier ones left it.
std::pair<std::string, bool> banban(std::string_view text);

class BanWords {
public:
    // Reads the list (one word a line, UTF-8, blank lines skipped) through the search paths. A missing
    // file logs a line and leaves the list empty. banban() loads "BanWords.txt" on first use.
    static void load(const std::string& file = "BanWords.txt");
    static void setWords(std::vector<std::string> words);
    static const std::vector<std::string>& words();
    static void reset();
};

}  // namespace korvane
