#pragma once
// Text widths from a table of measured characters, and stringAutoWrap: line feeds put into a text so that
// it fits a width on plain labels. Wrapping only adds up table widths; it never creates labels.
#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace korvane {

// Widths of the one-byte characters 0..126 and of a wide character, in layout units.
struct CharWidths {
    std::array<float, 127> bytes{};
    float wide = 0;

    // One UTF-8 character: its byte's width, the wide width from a first byte of 0xE1 up, else the width of
    // "a" (0xE0 characters, two-byte ones and 127 are not measured).
    float of(std::string_view ch) const;
    float width(std::string_view text) const;
    float space() const { return bytes[' ']; }
    // Measures the system font at `fontSize`; every byte at least `minByte` wide.
    static CharWidths measure(float fontSize, const std::string& wideSample, float minByte = 0);
};

// The text's UTF-8 characters, in order (a broken sequence counts byte by byte).
std::vector<std::string_view> utf8Chars(std::string_view text);
std::vector<std::string> splitLines(std::string_view text);

// The table stringAutoWrap uses: the system font at size 24, "啊" as the wide character, bytes at least 9.
const CharWidths& wrapWidths();

// The text with line feeds put in so that no line passes `width`; align 0 left, 1 centre, 2 right (by
// leading spaces).
std::string stringAutoWrap(const std::string& text, float width, int align = 0);
std::string stringAutoWrap(const CharWidths& widths, const std::string& text, float width, int align = 0);

}  // namespace korvane
