/*
 * Checks how property-list XML becomes a Value and how a Value goes back to a file. Input is
 * literal text, either saved in a temporary resource folder and found through the FileUtils search
 * paths, or handed straight to the parser. Files made by the writer land in a separate writable
 * folder, so a test that reads one back first points the search paths there. Failures are judged
 * by the returned value and by the text a LogCapture holds, so the capture is set up before the
 * call it watches.
 */
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/platform/ValueMap.h"
#include "tests/engine/platform/PlatformTestSupport.h"

using engine::Value;

namespace {

class ValueMapTest : public ::testing::Test {
protected:
    platformtest::WritableDir writable;
    testsupport::TempDir res;
    // FileUtils is one shared instance, and some tests repoint its search paths; setting them
    // before each test keeps a folder from an earlier test out of the lookup.
    void SetUp() override { engine::FileUtils::instance().setSearchPaths({res.str()}); }
};

// The shape a sprite sheet has, as another tool writes it: doctype, comments, indentation.
const char* kSheet = R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Example//DTD PLIST 1.0//EN" "http://example.invalid/plist.dtd">
<plist version="1.0">
  <dict>
    <key>frames</key>
    <dict>
      <!-- one frame -->
      <key>btn_ok.png</key>
      <dict>
        <key>frame</key><string>{{2,2},{64,32}}</string>
        <key>rotated</key><false/>
        <key>trimmed</key><true/>
      </dict>
    </dict>
    <key>metadata</key>
    <dict>
      <key>format</key><integer>-2</integer>
      <key>scale</key><real>0.5</real>
      <key>pad</key><string>  </string>
      <key>textureFileName</key><string>ui &amp; more.png</string>
    </dict>
    <key>list</key>
    <array><integer>1</integer><string>two</string><array/></array>
  </dict>
</plist>
)";

}  // namespace

TEST_F(ValueMapTest, ReadsEveryKindOfAForeignFile) {
    res.write("ui.plist", kSheet);
    Value v = engine::readValueMapFile("ui.plist");
    ASSERT_TRUE(v.isRecord());
    const Value& frame = v["frames"]["btn_ok.png"];
    EXPECT_EQ(frame["frame"].asText(), "{{2,2},{64,32}}");
    EXPECT_TRUE(frame["rotated"].isBool());
    // The argument is the opposite of the expected result, so a reader that just handed it back
    // would fail here.
    EXPECT_FALSE(frame["rotated"].asBool(true));
    EXPECT_TRUE(frame["trimmed"].asBool());
    EXPECT_TRUE(v["metadata"]["format"].isInteger());
    EXPECT_EQ(v["metadata"]["format"].asInt(), -2);
    EXPECT_TRUE(v["metadata"]["scale"].isReal());
    EXPECT_EQ(v["metadata"]["scale"].asReal(), 0.5);
    // Blanks inside a string element are data and must survive, unlike the indentation between
    // elements.
    EXPECT_EQ(v["metadata"]["pad"].asText(), "  ");
    EXPECT_EQ(v["metadata"]["textureFileName"].asText(), "ui & more.png");
    EXPECT_EQ(v["list"], Value::list({1, "two", Value::list()}));
}

// The values are picked to strain the text form: multi-byte UTF-8, markup characters that need
// escaping, an integer below the 32-bit minimum of -2147483648, and 0.1, which needs enough digits
// to come back as the same double.
TEST_F(ValueMapTest, WritesAndReadsBackTheSameValue) {
    Value contacts = Value::record({
        {"names", Value::list({"Ann", "\xe5\xbc\xa0\xe4\xb8\x89", "<b>&\"quoted\"</b>"})},
        {"nested", Value::record({{"deep", Value::record({{"n", -9'000'000'000LL}})}})},
        {"ratio", 0.1},
        {"whole", 2.0},
        {"on", true},
        {"off", false},
        {"empty", ""},
        {"emptyList", Value::list()},
        {"emptyRecord", Value::record()},
    });
    ASSERT_TRUE(engine::writeValueMapToFile(contacts, "42MailContacts.xml"));
    engine::FileUtils::instance().setSearchPaths({writable.dir.str()});
    Value back = engine::readValueMapFile("42MailContacts.xml");
    EXPECT_EQ(back, contacts);
    // The kind is checked apart from the value, since a real written as a bare 2 could return as
    // an integer.
    EXPECT_TRUE(back["whole"].isReal());
}

TEST_F(ValueMapTest, BrokenInputGivesAnEmptyRecordAndALogLine) {
    res.write("broken.plist", "<plist><dict><key>a</key>");
    res.write("array.plist", "<plist><array><integer>1</integer></array></plist>");
    res.write("bad-entries.plist",
              "<plist><dict><key>n</key><integer>12x</integer><key>r</key><real>fast</real>"
              "<key>u</key><unknown/><key>ok</key><string>kept</string><key>dangling</key></dict></plist>");
    struct Case {
        const char* file;
        const char* line;
    };
    for (auto c : {Case{"broken.plist", "not a readable value map"}, Case{"array.plist", "not a dictionary"},
                   Case{"missing.plist", "value map \"missing.plist\" not found"}}) {
        // A fresh capture for each case, so a line logged for one file cannot satisfy the check
        // for the next.
        engine::LogCapture cap;
        Value v = engine::readValueMapFile(c.file);
        EXPECT_TRUE(v.isRecord()) << c.file;
        EXPECT_EQ(v.size(), 0u) << c.file;
        EXPECT_TRUE(cap.contains(c.line)) << c.file;
    }

    engine::LogCapture cap;
    Value v = engine::readValueMapFile("bad-entries.plist");
    // Comparing the whole record shows that a bad entry leaves no key behind, and that 12x is not
    // cut down to 12.
    EXPECT_EQ(v, Value::record({{"ok", "kept"}}));
    EXPECT_TRUE(cap.contains("bad integer \"12x\""));
    EXPECT_TRUE(cap.contains("bad real \"fast\""));
    EXPECT_TRUE(cap.contains("unknown element <unknown>"));
    EXPECT_TRUE(cap.contains("key \"dangling\" has no value"));
}

// The reader recurses once per level: a deep file is refused before the walk, one at the limit is read.
TEST_F(ValueMapTest, NestingBeyondTheLimitIsRefused) {
    // The outer dict counts as level 1, so both loops start at 1: nested(3, false) gives a dict
    // holding an array within an array. The "after" key follows the nested part, so finding it
    // proves the reader climbed back out to the outer dict.
    auto nested = [](int levels, bool dicts) {
        std::string s = "<plist><dict><key>k</key>";
        for (int i = 1; i < levels; ++i) s += dicts ? "<dict><key>k</key>" : "<array><true/>";
        s += "<integer>1</integer>";
        for (int i = 1; i < levels; ++i) s += dicts ? "</dict>" : "</array>";
        return s + "<key>after</key><string>x</string></dict></plist>";
    };
    for (bool dicts : {true, false}) {
        engine::LogCapture cap;
        // The parser itself returns null on refusal, whereas readValueMapFile turns its failures
        // into an empty record.
        EXPECT_TRUE(engine::parsePropertyList(nested(engine::kValueMapMaxDepth + 1, dicts), "deep").isNull());
        EXPECT_TRUE(cap.contains("deep: the value map nests deeper than"));
        EXPECT_TRUE(engine::parsePropertyList(nested(50000, dicts), "deeper").isNull());
        Value atLimit = engine::parsePropertyList(nested(engine::kValueMapMaxDepth, dicts));
        EXPECT_EQ(atLimit["after"].asText(), "x") << dicts;
    }
}

TEST_F(ValueMapTest, WritesOnlyPlainNamesAndOnlyRecords) {
    engine::LogCapture cap;
    for (const char* name : {"../x.xml", "sub/x.xml", "/tmp/x.xml", ""})
        EXPECT_FALSE(engine::writeValueMapToFile(Value::record({{"a", 1}}), name)) << name;
    // One line for each refused name, the empty one included.
    EXPECT_EQ(cap.count("not a plain file name"), 4u);
    EXPECT_FALSE(engine::writeValueMapToFile(Value::list({1}), "x.xml"));
    EXPECT_TRUE(cap.contains("is not a dictionary"));

    // Values a property list cannot hold are left out, with a line, and the rest is written.
    Value withNull = Value::record({{"gone", Value()}, {"kept", 1}});
    ASSERT_TRUE(engine::writeValueMapToFile(withNull, "x.xml"));
    EXPECT_TRUE(cap.contains("a null value under \"gone\" cannot be written"));
    engine::FileUtils::instance().setSearchPaths({writable.dir.str()});
    EXPECT_EQ(engine::readValueMapFile("x.xml"), Value::record({{"kept", 1}}));
}
