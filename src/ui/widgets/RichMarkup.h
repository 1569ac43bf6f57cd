#pragma once
// The rich text's simple markup: runs separated by grave accents, attributes after "@@"
// ("plain `5@@color=green,flag=1` more"). Text from outside (player and legion names, chat) goes in only
// through `escapeMarkup`, so a grave accent, "@@", "," or "=" in a name cannot open a run, an attribute or a
// tap target; the parser turns the escaped characters back after cutting.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace korvane {

// Replaces the markup's special characters with private-use stand-ins.
std::string escapeMarkup(std::string_view outside);
// Turns the stand-ins back (the parser does this on run texts and attribute values).
std::string unescapeMarkup(std::string_view text);

// Builds a markup text piece by piece; every outside text and attribute value is escaped.
class RichMarkup {
public:
    using Attrs = std::vector<std::pair<std::string, std::string>>;
    // A text in preset 0's style.
    RichMarkup& plain(std::string_view outside);
    // A run of its own with attributes (names are ours; values may come from outside).
    RichMarkup& run(std::string_view outside, const Attrs& attrs);
    // Markup the game wrote itself (a word-table text), taken as it is.
    RichMarkup& markup(std::string_view trusted);
    // A word-table markup whose "%s" and "%d" placeholders take outside values in order, each escaped;
    // placeholders without a value stay as they are.
    RichMarkup& fill(std::string_view trusted, const std::vector<std::string>& outside);
    const std::string& str() const { return text_; }

private:
    std::string text_;
};

}  // namespace korvane
