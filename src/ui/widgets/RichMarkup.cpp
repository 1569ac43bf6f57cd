/*
 * Builds rich-text markup in which outside text cannot act as syntax. Each builder method appends
 * to one string and returns the object, so calls chain in text order. Outside texts and attribute
 * values pass through escapeMarkup on their way in, while the argument of markup and the template
 * of fill go in unchanged. unescapeMarkup is the inverse, for the reader of the finished runs.
 */
#include "src/ui/widgets/RichMarkup.h"

#include <array>

namespace korvane {

namespace {

// U+E060, U+E040, U+E02C, U+E03D: private-use points no text of ours holds.
struct Swap {
    char plain;
    std::string_view standIn;
};
constexpr std::array<Swap, 4> kSwaps{
    {{'`', "\xEE\x81\xA0"}, {'@', "\xEE\x81\x80"}, {',', "\xEE\x80\xAC"}, {'=', "\xEE\x80\xBD"}}};

}  // namespace

std::string escapeMarkup(std::string_view outside) {
    std::string out;
    out.reserve(outside.size());
    for (char c : outside) {
        bool swapped = false;
        for (const Swap& s : kSwaps) {
            if (c == s.plain) {
                out += s.standIn;
                swapped = true;
                break;
            }
        }
        if (!swapped) out += c;
    }
    return out;
}

std::string unescapeMarkup(std::string_view text) {
    if (text.find('\xEE') == std::string_view::npos) return std::string(text);
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        bool swapped = false;
        for (const Swap& s : kSwaps) {
            if (text.substr(i, s.standIn.size()) == s.standIn) {
                out += s.plain;
                i += s.standIn.size();
                swapped = true;
                break;
            }
        }
        if (!swapped) out += text[i++];
    }
    return out;
}

RichMarkup& RichMarkup::plain(std::string_view outside) {
    text_ += escapeMarkup(outside);
    return *this;
}

RichMarkup& RichMarkup::run(std::string_view outside, const Attrs& attrs) {
    text_ += '`';
    text_ += escapeMarkup(outside);
    text_ += "@@";
    for (std::size_t i = 0; i < attrs.size(); ++i) {
        if (i) text_ += ',';
        // The name goes in unescaped, so it must hold none of the four special characters; the
        // value may.
        text_ += attrs[i].first;
        text_ += '=';
        text_ += escapeMarkup(attrs[i].second);
    }
    text_ += '`';
    return *this;
}

RichMarkup& RichMarkup::markup(std::string_view trusted) {
    text_ += trusted;
    return *this;
}

RichMarkup& RichMarkup::fill(std::string_view trusted, const std::vector<std::string>& outside) {
    std::size_t next = 0;
    for (std::size_t i = 0; i < trusted.size(); ++i) {
        if (trusted[i] == '%' && i + 1 < trusted.size() && (trusted[i + 1] == 's' || trusted[i + 1] == 'd') &&
            next < outside.size()) {
            // The value goes straight to the output and is not scanned again, so a "%s" inside a
            // name stays as text.
            text_ += escapeMarkup(outside[next++]);
            ++i;
        } else {
            text_ += trusted[i];
        }
    }
    return *this;
}

}  // namespace korvane
