#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "engine/core/Json.h"

namespace {

std::string nested(int levels, const char* open = "[", const char* close = "]") {
    std::string s;
    for (int i = 0; i < levels; ++i) s += open;
    s += "1";
    for (int i = 0; i < levels; ++i) s += close;
    return s;
}

}  // namespace

TEST(Json, RefusesWhatTheLibraryWouldThrowOnOrWhatNestsTooDeep) {
    struct Case {
        const char* name;
        std::string text;
        const char* why;  // fragment of the error; empty when the text parses
    };
    const Case cases[] = {
        {"plain", R"({"a":[1,{"b":"]]]]"}]})", ""},
        {"at the limit", nested(engine::kJsonMaxDepth), ""},
        {"one past the limit", nested(engine::kJsonMaxDepth + 1), "deeper than"},
        {"tens of thousands deep", nested(40000, "{\"a\":", "}"), "deeper than"},
        {"unclosed and deep", std::string(100000, '['), "deeper than"},
        {"exponent of a thousand", "[1e1000]", "number overflow"},
        {"negative exponent overflow", R"({"x":-1e999})", "number overflow"},
        {"broken", "{\"a\":", "parse error"},
        {"empty", "", "parse error"},
    };
    for (const auto& c : cases) {
        std::string error;
        auto j = engine::parseJson(c.text, &error);
        if (*c.why == 0) {
            EXPECT_FALSE(j.is_discarded()) << c.name << ": " << error;
        } else {
            EXPECT_TRUE(j.is_discarded()) << c.name;
            EXPECT_NE(error.find(c.why), std::string::npos) << c.name << ": " << error;
        }
    }
}

TEST(Json, BracketsInsideStringsAndEscapedQuotesDoNotCountAsNesting) {
    EXPECT_EQ(engine::jsonNestingDepth(R"(["[[[[", "\"[[[", {"k": "{{{"}])"), 2);
    EXPECT_EQ(engine::jsonNestingDepth("42"), 0);
    // An escaped backslash ends before the quote, which then closes the string.
    EXPECT_EQ(engine::jsonNestingDepth(R"(["a\\", ["b"]])"), 2);
    EXPECT_EQ(engine::jsonNestingDepth(R"(["\\\"[", [[1]]])"), 3);
    // Texts cut inside a string or right after an escape count what came before.
    EXPECT_EQ(engine::jsonNestingDepth(R"([["open [[[)"), 2);
    EXPECT_EQ(engine::jsonNestingDepth("[\"\\"), 1);
    // The quick check agrees with the depth whether or not the brackets sit in strings.
    EXPECT_FALSE(engine::jsonNestsDeeperThan(R"(["[[[[", "{{{{"])", 2));
    EXPECT_FALSE(engine::jsonNestsDeeperThan("[[]]", 2));
    EXPECT_TRUE(engine::jsonNestsDeeperThan("[[[]]]", 2));
    EXPECT_TRUE(engine::jsonNestsDeeperThan(R"([{"a": "]]]", "b": [1]}])", 2));
    // Long texts, where the count runs sixteen bytes at a time over thousands of blocks: one bracket more
    // than the limit, inside strings or not, is what sends them to the depth reading.
    for (std::size_t filler : {std::size_t{0}, std::size_t{15}, std::size_t{16 * 255}, std::size_t{16 * 255 * 3 + 7}}) {
        SCOPED_TRACE(filler);
        std::string flat = "[\"" + std::string(filler, 'x');
        for (int i = 0; i < 300; ++i) flat += i % 2 ? '{' : '[';  // all inside one string: depth 1
        flat += "\"]";
        EXPECT_FALSE(engine::jsonNestsDeeperThan(flat, 1));
        // 300 brackets sixteen bytes apart: all in one lane of the count, more than a lane holds.
        std::string deep(filler, ' ');
        for (int i = 0; i < 300; ++i) deep += "[" + std::string(15, ' ');
        deep += std::string(300, ']');
        EXPECT_TRUE(engine::jsonNestsDeeperThan(deep, 299));
        EXPECT_FALSE(engine::jsonNestsDeeperThan(deep, 300));
    }
    auto j = engine::parseJson(R"(["[[[[", "\"{{"])", nullptr, 1);
    ASSERT_FALSE(j.is_discarded());
    EXPECT_EQ(j[1], "\"{{");
}

// The scan skips sixteen bytes at a time: texts of every length and mix of marks count as a byte-by-byte
// reading does, whichever place in a block a quote, an escape or a bracket falls on.
TEST(Json, DepthOfLongTextsMatchesAByteByByteReading) {
    auto reference = [](std::string_view text) {
        int depth = 0, deepest = 0;
        bool inString = false;
        for (std::size_t i = 0; i < text.size(); ++i) {
            const char c = text[i];
            if (inString) {
                if (c == '\\') ++i;
                else if (c == '"') inString = false;
            } else if (c == '"') {
                inString = true;
            } else if (c == '[' || c == '{') {
                deepest = std::max(deepest, ++depth);
            } else if ((c == ']' || c == '}') && depth > 0) {
                --depth;
            }
        }
        return deepest;
    };
    const std::string marks = "\"\\[]{}a ";
    std::uint32_t seed = 12345;
    for (int n = 0; n < 3000; ++n) {
        std::string text(static_cast<std::size_t>(n % 97), 'a');
        for (char& c : text) {
            seed = seed * 1103515245u + 12345u;
            // Mostly plain bytes, so that runs longer than a block occur.
            c = (seed >> 16) % 4 == 0 ? marks[(seed >> 20) % marks.size()] : 'x';
        }
        ASSERT_EQ(engine::jsonNestingDepth(text, 1000), reference(text)) << text;
        ASSERT_EQ(engine::jsonNestsDeeperThan(text, 2), reference(text) > 2) << text;
    }
}
