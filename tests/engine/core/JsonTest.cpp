#include <string>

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
    auto j = engine::parseJson(R"(["[[[[", "\"{{"])", nullptr, 1);
    ASSERT_FALSE(j.is_discarded());
    EXPECT_EQ(j[1], "\"{{");
}
