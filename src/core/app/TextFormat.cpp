/*
 * Fills printf-style placeholders in a text with engine values and joins label texts. parseAt
 * decides what counts as a placeholder, both for placeholderKinds and for PlaceholderFiller::fill,
 * so the two agree. fill hands each placeholder to render, which turns it into an fmt format
 * string and falls back to the plain value when the two do not fit. The filler keeps its position
 * in the values between calls, so several texts can draw on one list in turn.
 */
#include "src/core/app/TextFormat.h"
#include "src/core/app/JoinWords.h"

#include <cmath>
#include <charconv>
#include <cstdint>
#include <optional>

#include <fmt/format.h>

#include "engine/core/Log.h"

namespace korvane {

namespace {

struct Placeholder {
    std::size_t begin = 0, end = 0;  // [begin, end) in the text
    bool left = false, zero = false, plus = false;
    int width = -1, precision = -1;
    char conv = 0;
};

constexpr std::string_view kConversions = "diufFeEgGxXosc";

// A placeholder: "%", flags "-", "+", "0", width digits, "." and precision digits, one conversion letter.
std::optional<Placeholder> parseAt(std::string_view s, std::size_t at) {
    // "%-08.2f" gives left, zero, width 8, precision 2 and conv 'f'. The "%" in "5% up" has no
    // conversion letter after it, so the result is empty and the text stays as written.
    Placeholder p;
    p.begin = at;
    std::size_t i = at + 1;
    for (; i < s.size(); ++i) {
        if (s[i] == '-') p.left = true;
        else if (s[i] == '+') p.plus = true;
        else if (s[i] == '0') p.zero = true;
        else break;
    }
    // Stopping at three digits keeps the number within int. A fourth digit then stands where the
    // conversion letter should be, so the whole is not a placeholder.
    auto digits = [&](int& out) {
        std::size_t start = i;
        while (i < s.size() && s[i] >= '0' && s[i] <= '9' && i - start < 3) ++i;
        if (i > start) std::from_chars(s.data() + start, s.data() + i, out);
        return i > start;
    };
    digits(p.width);
    if (i < s.size() && s[i] == '.') {
        ++i;
        p.precision = 0;
        digits(p.precision);
    }
    if (i >= s.size() || kConversions.find(s[i]) == std::string_view::npos) return std::nullopt;
    p.conv = s[i];
    p.end = i + 1;
    return p;
}

std::optional<double> numberOf(const engine::Value& v) {
    if (v.isInteger()) return static_cast<double>(v.asInt());
    if (v.isReal()) return v.asReal();
    if (v.isBool()) return v.asBool() ? 1.0 : 0.0;
    if (v.isText()) {
        const std::string& t = v.asText();
        double d = 0;
        auto [ptr, ec] = std::from_chars(t.data(), t.data() + t.size(), d);
        // The entire text must be a number: "12" counts, "12a" does not and is later shown as it
        // is.
        if (ec == std::errc() && ptr == t.data() + t.size() && !t.empty()) return d;
    }
    return std::nullopt;
}

std::optional<std::int64_t> integerOf(const engine::Value& v) {
    // Integers skip the detour through double, which would lose digits above 2^53. The limit below
    // stays under 2^63, where the cast would be undefined; fractions are cut towards zero, so -2.7
    // gives -2.
    if (v.isInteger()) return v.asInt();
    auto d = numberOf(v);
    if (!d || !std::isfinite(*d) || std::fabs(*d) > 9.2e18) return std::nullopt;
    return static_cast<std::int64_t>(std::trunc(*d));
}

std::string plainText(const engine::Value& v) {
    if (v.isText()) return v.asText();
    if (v.isInteger()) return std::to_string(v.asInt());
    if (v.isReal()) return fmt::format("{:.14g}", v.asReal());
    if (v.isBool()) return v.asBool() ? "true" : "false";
    if (v.isNull()) return {};
    return v.toText();
}

// The fmt format string for a parsed placeholder; only characters we produce ourselves go into it.
std::string specFor(const Placeholder& p, bool numeric, bool withPrecision, char type) {
    std::string spec = "{:";
    // fmt aligns text to the left by default and printf to the right, hence the explicit '>'. It
    // is left out for zero padding, because fmt ignores the 0 after an alignment: "%05d" becomes
    // "{:05d}" and 42 gives "00042".
    if (p.left) spec += '<';
    else if (!numeric || !p.zero) spec += '>';
    if (numeric && p.plus) spec += '+';
    if (numeric && p.zero && !p.left) spec += '0';
    if (p.width > 0) spec += std::to_string(p.width);
    if (withPrecision && p.precision >= 0) spec += '.' + std::to_string(p.precision);
    if (type) spec += type;
    spec += '}';
    return spec;
}

std::string render(const Placeholder& p, const engine::Value& v) {
    try {
        switch (p.conv) {
            case 'd':
            case 'i':
            case 'u': {
                // The precision is dropped because fmt rejects one for integers.
                if (auto n = integerOf(v)) return fmt::format(fmt::runtime(specFor(p, true, false, 'd')), *n);
                break;
            }
            case 'x':
            case 'X':
            case 'o': {
                if (auto n = integerOf(v)) return fmt::format(fmt::runtime(specFor(p, true, false, p.conv)), *n);
                break;
            }
            case 'f':
            case 'F':
            case 'e':
            case 'E':
            case 'g':
            case 'G': {
                if (auto d = numberOf(v)) {
                    Placeholder q = p;
                    if (q.precision < 0 && p.conv != 'g' && p.conv != 'G') q.precision = 6;
                    return fmt::format(fmt::runtime(specFor(q, true, true, p.conv)), *d);
                }
                break;
            }
            case 'c': {
                // 65 gives "A"; 200 would not be a whole UTF-8 character, so it falls through and
                // shows as "200".
                if (auto n = integerOf(v); n && *n > 0 && *n < 128) return std::string(1, static_cast<char>(*n));
                break;
            }
            default: {
                std::string t = plainText(v);
                // The precision counts bytes: "%.3s" cuts "abcdef" to "abc".
                if (p.precision >= 0 && static_cast<std::size_t>(p.precision) < t.size()) t.resize(p.precision);
                return fmt::format(fmt::runtime(specFor(p, false, false, 0)), t);
            }
        }
    } catch (const fmt::format_error&) {}
    // A value that does not fit the conversion is shown as it is.
    return plainText(v);
}

}  // namespace

bool hasPlaceholder(std::string_view text) { return !placeholderKinds(text).empty(); }

std::string placeholderKinds(std::string_view text) {
    std::string kinds;
    for (std::size_t at = text.find('%'); at != std::string_view::npos; at = text.find('%', at + 1))
        if (auto p = parseAt(text, at)) {
            kinds += p->conv;
            at = p->end - 1;
        }
    return kinds;
}

bool PlaceholderFiller::fill(std::string& text) {
    std::string out;
    bool any = false;
    std::size_t from = 0;
    for (std::size_t at = text.find('%'); at != std::string::npos; at = text.find('%', at + 1)) {
        auto p = parseAt(text, at);
        // from stays put, so a stray "%" is copied along with the text around it.
        if (!p) continue;
        if (!any) out.reserve(text.size() + 16);
        any = true;
        out.append(text, from, at - from);
        // "Lv %d: %s" with the single value 5 becomes "Lv 5: " and counts one missing. Surplus
        // values are ignored.
        if (next_ < values_.size()) out += render(*p, values_[next_++]);
        else ++missing_;
        from = p->end;
        at = p->end - 1;
    }
    if (!any) return false;
    out.append(text, from, std::string::npos);
    text = std::move(out);
    return true;
}

void PlaceholderFiller::reportMissing(std::string_view what) const {
    if (missing_ > 0)
        engine::log().warn("text {}: {} placeholder(s) without a value, left empty ({} value(s) given)", what, missing_,
                           values_.size());
}

std::string formatText(std::string_view text, const TextArgs& values) {
    std::string out(text);
    PlaceholderFiller filler(values);
    filler.fill(out);
    filler.reportMissing(fmt::format("\"{}\"", text));
    return out;
}

std::string joinWords(std::string_view first, std::string_view second) {
    std::string out(first);
    // Bytes from 0x80 up are parts of other scripts' characters, which need no space between words.
    auto latin = [](char c) { return static_cast<unsigned char>(c) < 0x80 && c != ' ' && c != '\n'; };
    // Closing punctuation attaches to the first text, so "Total" and ":5" give "Total:5".
    if (!first.empty() && !second.empty() && latin(first.back()) && latin(second.front()) && second.front() != ')' &&
        second.front() != ',' && second.front() != '.' && second.front() != ':')
        out += ' ';
    out.append(second);
    return out;
}

std::string withColon(std::string_view heading) {
    std::string out(heading);
    // The three bytes are the full-width colon in UTF-8. An empty heading becomes ":".
    if (!out.ends_with(':') && !out.ends_with("\xEF\xBC\x9A")) out += ':';
    return out;
}

}  // namespace korvane
