#pragma once
// Small scanners for the tag markups of the rich texts (font, image and line-break tags). They run in one
// pass without recursion, so a long or hostile text costs linear time and constant stack.
#include <cstddef>
#include <optional>
#include <string_view>

namespace korvane::markup {

inline bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }
inline bool isDigit(char c) { return c >= '0' && c <= '9'; }
inline bool isNameChar(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
inline bool isWordChar(char c) { return isNameChar(c) || isDigit(c); }

inline std::size_t skipSpaces(std::string_view s, std::size_t at) {
    while (at < s.size() && isSpace(s[at])) ++at;
    return at;
}

// A found attribute: where `name` starts, where the whole match ends and the value.
struct Attr {
    std::size_t begin = 0, end = 0;
    std::string_view value;
};

enum class ValueKind { Name, Digits };

// The first `name <spaces> = <spaces> value` in `s`, where the value is a run of letters and "_" (Name) or of
// digits (Digits); with `quoted`, one quote mark may stand before and after the value.
inline std::optional<Attr> findAttr(std::string_view s, std::string_view name, ValueKind kind, bool quoted = false) {
    auto fits = kind == ValueKind::Name ? isNameChar : isDigit;
    for (std::size_t at = s.find(name); at != std::string_view::npos; at = s.find(name, at + 1)) {
        std::size_t i = skipSpaces(s, at + name.size());
        if (i >= s.size() || s[i] != '=') continue;
        i = skipSpaces(s, i + 1);
        if (quoted && i < s.size() && (s[i] == '"' || s[i] == '\'')) ++i;
        const std::size_t from = i;
        while (i < s.size() && fits(s[i])) ++i;
        if (i == from) continue;
        Attr a{at, i, s.substr(from, i - from)};
        if (quoted && i < s.size() && (s[i] == '"' || s[i] == '\'')) ++a.end;
        return a;
    }
    return std::nullopt;
}

// The first `name <spaces> = <spaces>` followed by a text in double or single quotes.
inline std::optional<Attr> findQuotedAttr(std::string_view s, std::string_view name) {
    for (std::size_t at = s.find(name); at != std::string_view::npos; at = s.find(name, at + 1)) {
        std::size_t i = skipSpaces(s, at + name.size());
        if (i >= s.size() || s[i] != '=') continue;
        i = skipSpaces(s, i + 1);
        if (i >= s.size() || (s[i] != '"' && s[i] != '\'')) continue;
        const std::size_t close = s.find(s[i], i + 1);
        if (close == std::string_view::npos) continue;
        return Attr{at, close + 1, s.substr(i + 1, close - i - 1)};
    }
    return std::nullopt;
}

// A tag found in a text: [begin, end).
struct Span {
    std::size_t begin = 0, end = 0;
};

// The next `<` spaces `br` spaces `>` (any case) at or after `from`.
inline std::optional<Span> findBreak(std::string_view s, std::size_t from) {
    for (std::size_t at = s.find('<', from); at != std::string_view::npos; at = s.find('<', at + 1)) {
        std::size_t i = skipSpaces(s, at + 1);
        if (i + 2 > s.size() || (s[i] | 0x20) != 'b' || (s[i + 1] | 0x20) != 'r') continue;
        i = skipSpaces(s, i + 2);
        if (i < s.size() && s[i] == '>') return Span{at, i + 1};
    }
    return std::nullopt;
}

// The next `<img` tag at or after `from` that closes with "/>" before any other ">".
inline std::optional<Span> findImage(std::string_view s, std::size_t from) {
    std::size_t gt = std::string_view::npos;  // the first ">" after the tag opening looked at
    for (std::size_t at = s.find("<img", from); at != std::string_view::npos; at = s.find("<img", at + 1)) {
        if (gt == std::string_view::npos || gt < at + 4) gt = s.find('>', at + 4);
        if (gt == std::string_view::npos) return std::nullopt;     // no later tag can close either
        if (at + 4 < s.size() && isWordChar(s[at + 4])) continue;  // "<image" is no image tag
        if (gt > at + 4 && s[gt - 1] == '/') return Span{at, gt + 1};
    }
    return std::nullopt;
}

}  // namespace korvane::markup
