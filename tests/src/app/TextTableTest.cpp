/*
 * Checks how texts are found by id, filled with values and loaded for a language, with the shipped
 * tables and with damaged ones written to the test's writable folder. The search paths are set
 * before a table is loaded, and lookups then go to the table loaded last. Log captures count the
 * warnings given by loads and lookups.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "app/AppCoreFixture.h"
#include "engine/core/Log.h"
#include "engine/platform/FileUtils.h"
#include "src/app/TextTable.h"

using namespace korvane;

class TextTableTest : public apptest::AppCoreTest {};

TEST_F(TextTableTest, LooksUpTheRunsLanguageOnly) {
    useShippedRes("en");
    ASSERT_TRUE(TextTables::load("en"));
    EXPECT_EQ(UtilTools::language(), "en");
    EXPECT_EQ(TT(9021).text(), "Cancel");
    // Comparing addresses shows that both calls return the same stored entry, not two equal
    // copies.
    EXPECT_EQ(&TT(9021), &UtilTools::getStringByKey(9021));
    const std::string& label = TT(9489);
    EXPECT_EQ(label, "OK");
}

TEST_F(TextTableTest, UnknownIdShowsItselfWithOneWarningPerLookup) {
    useShippedRes("cn");
    ASSERT_TRUE(TextTables::load("cn"));
    engine::LogCapture log;
    EXPECT_EQ(TT(123456).text(), "123456");
    EXPECT_EQ(log.count("Not found then word key=123456 in language cn"), 1u);
    EXPECT_EQ(TT(123456).text(), "123456");
    // The count rises from 1 to 2, so a repeated miss warns again.
    EXPECT_EQ(log.count("Not found then word key=123456 in language cn"), 2u);
}

TEST_F(TextTableTest, NoTableLoadedIsAnError) {
    try {
        TT(9021);
        FAIL() << "expected an error";
    } catch (const std::logic_error& e) {
        EXPECT_STREQ(e.what(), "Target language config and Default language config are all missed!");
    }
}

TEST_F(TextTableTest, TfFillsACopyAndLeavesTheStoredEntry) {
    useShippedRes("en");
    ASSERT_TRUE(TextTables::load("en"));
    const TextEntry& stored = TT(11000);
    ASSERT_EQ(stored.form(), TextEntry::Form::ColourRuns);
    TextEntry first = TF(11000, {25});
    TextEntry second = TF(11000, {30});
    ASSERT_EQ(first.colourRuns().size(), stored.colourRuns().size());
    // The stored run is "%d%": 25 takes the place of %d and the last percent sign stays, which
    // gives "25%".
    EXPECT_EQ(first.colourRuns()[1].text, "25%");
    EXPECT_EQ(first.colourRuns()[1].colour, CLR::GREENID);
    EXPECT_EQ(second.colourRuns()[1].text, "30%");
    // Had the first fill changed the table, the second would have found no %d left to fill.
    EXPECT_EQ(stored.colourRuns()[1].text, "%d%");
    EXPECT_EQ(&TT(11000), &stored);
    // Plain texts fill the same way.
    EXPECT_EQ(TF(9871, {988}).text(), "Buy the growth fund for 988 gold?");
}

TEST_F(TextTableTest, TtFormatHandsValuesAcrossStringItemsAndSkipsSegments) {
    Segment seg;
    seg.text = "%d seg";
    TextEntry list(RichList{std::string("a %d"), seg, std::string("b %d %s")});
    engine::LogCapture log;
    // Works on the list in place. The first string takes 5, the segment is passed over and uses up
    // no value, and the last string takes 6; nothing is left for its %s, which becomes empty with
    // one warning.
    TT_FORMAT(list, {5, 6});
    ASSERT_EQ(list.rich().size(), 3u);
    EXPECT_EQ(std::get<std::string>(list.rich()[0]), "a 5");
    EXPECT_EQ(std::get<Segment>(list.rich()[1]).text, "%d seg");
    EXPECT_EQ(std::get<std::string>(list.rich()[2]), "b 6 ");
    EXPECT_EQ(log.count("placeholder(s) without a value"), 1u);
}

TEST_F(TextTableTest, EveryLanguageCarriesTheSameIdsAndForms) {
    useShippedRes("en");
    for (const char* lang : {"en", "cn", "tw"}) {
        engine::LogCapture log;
        ASSERT_TRUE(TextTables::load(lang)) << lang;
        // Skipped entries are logged, as the CN file in the last test shows, so a silent load
        // means that none was dropped.
        EXPECT_TRUE(log.lines().empty()) << lang;
        EXPECT_EQ(TT(20186).pages().size(), 7u) << lang;
        for (int id : {277, 9846, 9872, 9873, 10070, 10127, 10128, 10129, 1774, 20051})
            EXPECT_EQ(TT(id).form(), TextEntry::Form::Rich) << lang << " " << id;
        EXPECT_EQ(TT(9021).form(), TextEntry::Form::Text) << lang;
    }
    // The loop ends with tw loaded, so this lookup gives the Traditional Chinese text.
    EXPECT_EQ(TT(9622).text(), "下次啟動游戲後將跟隨系統語言。");
}

TEST_F(TextTableTest, TableHandlerRunsTheRegisteredActionWithItsText) {
    useShippedRes("en");
    ASSERT_TRUE(TextTables::load("en"));
    const Segment* link = nullptr;
    // Keeps a pointer into the stored entry, which is good only as long as this table stays
    // loaded.
    for (auto& item : TT(20051).rich())
        if (auto* s = std::get_if<Segment>(&item); s && s->call.present()) link = s;
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(link->call.kind, SegmentCall::Kind::Action);
    EXPECT_EQ(link->color, CLR::RED);
    EXPECT_EQ(link->underline, true);

    engine::LogCapture log;
    // Running an action before it is registered does no more than log its name.
    link->call.run(*link);
    EXPECT_TRUE(log.contains("text action \"openLegionStoreExchange\" is not registered"));

    std::string shown;
    TextActions::registerAction("openLegionStoreExchange", [&](const Segment& s) { shown = s.callText; });
    link->call.run(*link);
    EXPECT_EQ(shown, "Join a legion first.");
}

TEST_F(TextTableTest, BrokenOrMissingFileLeavesAnEmptyTableThatShowsIds) {
    // With only the writable folder searched, the shipped tables can't be found by accident.
    engine::FileUtils::instance().setSearchPaths({writable.str() + "/"});
    {
        engine::LogCapture log;
        EXPECT_FALSE(TextTables::load("en"));
        EXPECT_EQ(log.count("text table texts/WordConfigEN.json: file not found"), 1u);
        EXPECT_EQ(TT(9021).text(), "9021");
    }
    // The JSON is cut off inside the object, so not even its complete first entry is taken and
    // 9021 shows its id.
    writable.write("texts/WordConfigTW.json", "{\"texts\": {\"9021\": \"x\", ");
    {
        engine::LogCapture log;
        EXPECT_FALSE(TextTables::load("tw"));
        EXPECT_EQ(log.count("text table texts/WordConfigTW.json: not a JSON object"), 1u);
        EXPECT_EQ(TT(9021).text(), "9021");
    }
    // Entries "abc", 9022 and 9023 are the three skipped. Load returns false because of them, yet
    // 9021 is kept and can be used.
    writable.write("texts/WordConfigCN.json",
                   R"({"texts": {"9021": "ok", "abc": "x", "9022": {"rich": [{"color": "RED"}]}, "9023": 5}})");
    {
        engine::LogCapture log;
        EXPECT_FALSE(TextTables::load("cn"));
        EXPECT_EQ(log.count("3 entries skipped"), 1u);
        EXPECT_EQ(TT(9021).text(), "ok");
    }
}
