/*
 * Checks how _STR turns a list of plain strings and segments into a RichString, and how the
 * chained format calls hand their arguments to the segments. Plain strings take no argument, so
 * results are read by position in the whole list while arguments are counted over segments alone.
 * Most lists are built by hand; one test loads the text tables first and formats their entries.
 * The source must stay as it was, because an entry may be formatted again with other values.
 */
#include <gtest/gtest.h>

#include "tests/src/core/app/AppCoreFixture.h"
#include "src/core/app/CustomSTR.h"
#include "src/core/app/TextIds.h"

using namespace korvane;

namespace {
Segment seg(std::string text, bool call = false) {
    Segment s;
    s.text = std::move(text);
    if (call) s.call.kind = SegmentCall::Kind::Marker;
    return s;
}
const Segment& segAt(const RichString& r, std::size_t i) { return std::get<Segment>(r.items()[i]); }
}  // namespace

class CustomSTRTest : public apptest::AppCoreTest {};

TEST_F(CustomSTRTest, AttributesLandOnSegmentsInOrder) {
    RichList list{std::string("a"), seg("b"), std::string("c"), seg("d"), seg("e")};
    // Gives the last segment a colour of its own: the call below passes two colours for three
    // segments, and GOLDEN has to survive that.
    list[4] = [] {
        Segment s = seg("e");
        s.color = CLR::GOLDEN;
        return s;
    }();
    RichString r = _STR(list).formatColor({CLR::RED, CLR::GREEN});
    EXPECT_EQ(segAt(r, 1).color, CLR::RED);
    EXPECT_EQ(segAt(r, 3).color, CLR::GREEN);
    EXPECT_EQ(segAt(r, 4).color, CLR::GOLDEN);
    EXPECT_EQ(std::get<std::string>(r.items()[2]), "c");

    // An empty colour ends the hand-out instead of skipping one segment, so RED does not reach
    // item 3 either.
    RichString none = _STR(list).formatColor({std::nullopt, CLR::RED});
    EXPECT_FALSE(segAt(none, 1).color.has_value());
    EXPECT_FALSE(segAt(none, 3).color.has_value());
}

TEST_F(CustomSTRTest, FunctionsLandOnlyOnSegmentsWithACall) {
    RichList list{seg("first"), std::string("x"), seg("link", true)};
    int runs = 0;
    // Item 0 has no call and does not use up the function, so the single argument goes to item 2.
    RichString r = _STR(list).formatFunction({[&] { ++runs; }});
    EXPECT_FALSE(segAt(r, 0).call.present());
    ASSERT_EQ(segAt(r, 2).call.kind, SegmentCall::Kind::Handler);
    segAt(r, 2).call.run(segAt(r, 2));
    EXPECT_EQ(runs, 1);
    // The handler went into the copy; the list still holds its Marker.
    EXPECT_EQ(std::get<Segment>(list[2]).call.kind, SegmentCall::Kind::Marker);
}

TEST_F(CustomSTRTest, FormatFillsSegmentTextsAndCopiesTheTableEntry) {
    useShippedRes("en");
    ASSERT_TRUE(TextTables::load("en"));
    RichString a = _STR(TT(txt::rich::UpgradeNowWithVipDiscount))
                       .format({500, 400, 3})
                       .formatColor({CLR::GRAY, CLR::GREEN, CLR::RED});
    RichString b = _STR(TT(txt::rich::UpgradeNowWithVipDiscount)).format({10, 8, 1});
    EXPECT_EQ(segAt(a, 1).text, " 500 ");
    // The chain above sets neither strike nor outline, so both values come from the table entry.
    EXPECT_EQ(segAt(a, 1).strike, true);
    EXPECT_EQ(segAt(a, 1).outline, false);
    EXPECT_EQ(segAt(a, 1).color, CLR::GRAY);
    EXPECT_EQ(segAt(a, 2).text, "400");
    EXPECT_EQ(segAt(a, 3).text, " (VIP 3 discount)");
    EXPECT_EQ(segAt(b, 1).text, " 10 ");
    // After two fillings the entry still has its placeholder and no colour.
    EXPECT_EQ(std::get<Segment>(TT(txt::rich::UpgradeNowWithVipDiscount).rich()[1]).text, " %d ");
    EXPECT_FALSE(std::get<Segment>(TT(txt::rich::UpgradeNowWithVipDiscount).rich()[1]).color.has_value());

    // One true reaches item 1 only. In formatUnderline the false takes item 1's place, which is
    // how true gets to item 2.
    RichString flags = _STR(TT(txt::rich::FinishNowWithVipDiscount))
                           .formatDeleteLine({true})
                           .formatOutline({true})
                           .formatUnderline({false, true});
    EXPECT_EQ(segAt(flags, 1).strike, true);
    EXPECT_EQ(segAt(flags, 1).outline, true);
    EXPECT_FALSE(segAt(flags, 2).strike.has_value());
    EXPECT_EQ(segAt(flags, 2).underline, true);
}

TEST_F(CustomSTRTest, OnlySegmentPlaceholdersAreFilledWhenStringsHaveNone) {
    RichList list{std::string("total:"), seg("%d"), std::string(" and "), seg("%s")};
    RichString r = _STR(list).format({7, "ok"});
    EXPECT_EQ(std::get<std::string>(r.items()[0]), "total:");
    EXPECT_EQ(segAt(r, 1).text, "7");
    EXPECT_EQ(segAt(r, 3).text, "ok");
}
