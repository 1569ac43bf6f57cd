#pragma once
// Type-safe filling of the placeholders in table texts ("%d", "%s", "%.1f", "%02d", ...).
// Table text never reaches a C format function: each placeholder is parsed here and its value written
// with fmt from a format string we build. A "%" that does not start a placeholder stays as it is
// ("50% %d" with 5 gives "50% 5"; "%%" is two percent signs). A placeholder without a value leaves its
// place empty.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Value.h"

namespace korvane {

using TextArgs = std::vector<engine::Value>;

// Hands out values in placeholder order across several texts (the items of one list).
class PlaceholderFiller {
public:
    explicit PlaceholderFiller(const TextArgs& values) : values_(values) {}
    // Replaces the placeholders of `text`; false (text untouched) when it has none.
    bool fill(std::string& text);
    std::size_t missing() const { return missing_; }
    // One log line when some placeholder had no value; `what` names the text (an id, a list).
    void reportMissing(std::string_view what) const;

private:
    const TextArgs& values_;
    std::size_t next_ = 0;
    std::size_t missing_ = 0;
};

bool hasPlaceholder(std::string_view text);
// The conversion letters of the placeholders in order ("%d and %.1f" gives "df").
std::string placeholderKinds(std::string_view text);

// Fills one text; logs when values are missing.
std::string formatText(std::string_view text, const TextArgs& values);

}  // namespace korvane
