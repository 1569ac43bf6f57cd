/*
 * Fits text to a width by arithmetic on a table of character widths. stringAutoWrap splits the
 * text at its line feeds, breaks each paragraph greedily, preferably after a space, and then pads
 * the lines with leading spaces for centre or right alignment. Labels are measured only while a
 * table is built; the shared table is built on first use and kept.
 */
#include "src/core/tools/TextWrap.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/scene/Label.h"

namespace korvane {

std::vector<std::string_view> utf8Chars(std::string_view text) {
    std::vector<std::string_view> out;
    for (std::size_t i = 0; i < text.size();) {
        const auto b = static_cast<unsigned char>(text[i]);
        // The first byte gives the length, for example 3 for 0xE5. If the text ends too early or a
        // following byte is not a continuation byte, the length falls back to 1, so the loop moves
        // on even in broken text.
        std::size_t n = b < 0x80 ? 1 : b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
        bool whole = i + n <= text.size();
        for (std::size_t k = 1; whole && k < n; ++k) whole = (static_cast<unsigned char>(text[i + k]) & 0xC0) == 0x80;
        if (!whole) n = 1;
        out.push_back(text.substr(i, n));
        i += n;
    }
    return out;
}

std::vector<std::string> splitLines(std::string_view text) {
    std::vector<std::string> out;
    std::size_t start = 0;
    for (std::size_t nl; (nl = text.find('\n', start)) != std::string_view::npos; start = nl + 1)
        out.emplace_back(text.substr(start, nl - start));
    // The rest is added even when empty: "a\n" gives "a" and "", and an empty text gives one empty
    // line, so callers get at least one line.
    out.emplace_back(text.substr(start));
    return out;
}

float CharWidths::of(std::string_view ch) const {
    if (ch.empty()) return 0;
    const auto b = static_cast<unsigned char>(ch[0]);
    if (b < 127) return bytes[b];
    if (b >= 0xE1) return wide;
    engine::log().warn("not find the char :{}", ch);
    return bytes['a'];
}

float CharWidths::width(std::string_view text) const {
    float sum = 0;
    for (auto ch : utf8Chars(text)) sum += of(ch);
    return sum;
}

CharWidths CharWidths::measure(float fontSize, const std::string& wideSample, float minByte) {
    CharWidths w;
    w.wide = engine::Label::measure(wideSample, fontSize).width;
    for (int c = 0; c < 127; ++c) {
        const std::string one(1, static_cast<char>(c));
        // Control characters are not measured; they count as 0 and are then raised to minByte, so
        // a tab is 9 wide in the wrapWidths() table.
        const float measured = c < 32 ? 0.f : engine::Label::measure(one, fontSize).width;
        w.bytes[c] = std::max(measured, minByte);
    }
    return w;
}

const CharWidths& wrapWidths() {
    static const CharWidths table = CharWidths::measure(24, "啊", 9);
    return table;
}

namespace {

// Breaks one paragraph into lines no wider than `width`.
void wrapParagraph(const CharWidths& w, std::string_view para, float width, std::vector<std::string>& lines) {
    for (;;) {
        if (w.width(para) <= width) {
            lines.emplace_back(para);
            return;
        }
        const auto chars = utf8Chars(para);
        float sum = 0;
        std::size_t i = 0, taken = 0, afterSpace = 0;
        for (; i < chars.size(); ++i) {
            taken += chars[i].size();
            if (chars[i] == " ") afterSpace = taken;
            sum += w.of(chars[i]);
            // Stops at the character that reaches the width, although a whole paragraph of exactly
            // that width is kept above. With characters 10 wide and width 40, "abcd" stays whole
            // but "abcde" becomes "abc" and "de".
            if (!(sum < width)) break;
        }
        if (i == chars.size()) {
            lines.emplace_back(para);
            return;
        }
        // Cuts after the last space seen, else before the character that did not fit. With
        // characters 10 wide and width 50, "ab cde" stops at "d" and is cut after the space,
        // giving "ab" and "cde".
        std::size_t cut = afterSpace ? afterSpace : taken - chars[i].size();
        if (cut == 0) cut = chars[0].size();  // a line always takes one character
        std::string_view line = para.substr(0, cut);
        if (!line.empty() && line.back() == ' ') line.remove_suffix(1);
        lines.emplace_back(line);
        para.remove_prefix(cut);
        if (para.empty()) return;
    }
}

}  // namespace

std::string stringAutoWrap(const CharWidths& w, const std::string& text, float width, int align) {
    std::vector<std::string> lines;
    for (const auto& para : splitLines(text)) wrapParagraph(w, para, width, lines);
    if (align == 1 || align == 2) {
        std::vector<float> widths;
        for (const auto& l : lines) widths.push_back(w.width(l));
        const float widest = *std::max_element(widths.begin(), widths.end());
        const float sp = w.space();
        // Lines are aligned to the widest line, not to the wrap width. The test on sp prevents a
        // division by zero. With a space of 10, a gap of 50 gives 3 spaces when centred, and a gap
        // of 35 gives 3 when right-aligned.
        for (std::size_t k = 0; sp > 0 && k < lines.size(); ++k) {
            const float gap = widest - widths[k];
            int spaces = 0;
            if (align == 1 && gap >= 2 * sp) spaces = static_cast<int>(std::floor(gap / sp / 2 + 0.5f));
            if (align == 2 && gap >= sp) spaces = static_cast<int>(std::floor(gap / sp));
            lines[k].insert(0, static_cast<std::size_t>(spaces), ' ');
        }
    }
    std::string out;
    for (std::size_t k = 0; k < lines.size(); ++k) out += (k ? "\n" : "") + lines[k];
    return out;
}

std::string stringAutoWrap(const std::string& text, float width, int align) {
    return stringAutoWrap(wrapWidths(), text, width, align);
}

}  // namespace korvane
