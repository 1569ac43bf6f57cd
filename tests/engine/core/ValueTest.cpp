/*
 * Pins down how Value behaves as a loosely typed holder: JSON goes in through fromJson() and out
 * through toJson(), reads that miss give null, and the number and bool readers give a default for
 * kinds they cannot convert. Integers and reals compare by value, while callables can be held and
 * called but leave as null in JSON.
 */
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/core/Value.h"

using engine::Value;

TEST(Value, JsonRoundTripKeepsKindsAndNesting) {
    auto j = nlohmann::json::parse(R"({"a":1,"b":[true,2.5,"x",null],"c":{"d":-7},"big":18446744073709551615})");
    Value v = Value::fromJson(j);
    EXPECT_TRUE(v["a"].isInteger());
    EXPECT_EQ(v["b"][1].asReal(), 2.5);
    EXPECT_EQ(v["b"][2].asText(), "x");
    EXPECT_TRUE(v["b"][3].isNull());
    EXPECT_EQ(v["c"]["d"].asInt(), -7);
    // An unsigned value beyond int64 becomes a real instead of wrapping to a negative number.
    EXPECT_TRUE(v["big"].isReal());
    // The bound lies above the int64 maximum of about 9.2e18, so a clamped value would fail too.
    EXPECT_GT(v["big"].asReal(), 1e19);
    auto back = v.toJson();
    back.erase("big");
    j.erase("big");
    EXPECT_EQ(back, j);
}

TEST(Value, MissingKeysAndIndexesReadAsNullWithoutChangingTheRecord) {
    const Value r = Value::record({{"x", 1}});
    EXPECT_TRUE(r["missing"].isNull());
    EXPECT_TRUE(r[5].isNull());
    EXPECT_EQ(r.size(), 1u);
    Value m;
    m["k"] = "v";  // a null turns into a record on write
    EXPECT_TRUE(m.isRecord());
    Value t = "text";
    // Text is not turned into a list the way null became a record: the write throws.
    EXPECT_THROW(t.mutableList(), std::logic_error);
}

TEST(Value, LenientReadersAndEquality) {
    struct Case {
        Value v;
        std::int64_t asInt;
        bool asBool;
    } cases[] = {{Value(3), 3, true},
                 {Value(2.9), 2, false},
                 {Value(true), 1, true},
                 {Value("5"), 0, false},
                 {Value(), 0, false}};
    // 2.9 is cut to 2 yet reads as false, and the text "5" is not parsed, so it gives 0.
    for (auto& c : cases) {
        EXPECT_EQ(c.v.asInt(), c.asInt) << c.v.toText();
        EXPECT_EQ(c.v.asBool(), c.asBool) << c.v.toText();
    }
    EXPECT_EQ(Value(2), Value(2.0));
    EXPECT_NE(Value("2"), Value(2));
    EXPECT_EQ(Value::list({1, "a"}), Value::list({1, "a"}));
}

TEST(Value, CallablesAndMessagesTravelButDoNotSerialise) {
    int calls = 0;
    Value f = engine::ValueCallable([&](const engine::ValueList& args) {
        ++calls;
        return Value(args.size());
    });
    EXPECT_EQ(f.call({1, 2}).asInt(), 2);
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(Value(5).call().isNull());
    Value rec = Value::record({{"cb", f}, {"n", 1}});
    EXPECT_TRUE(rec.toJson()["cb"].is_null());
}
