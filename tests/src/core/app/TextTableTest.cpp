/*
 * Loads the shipped or hand-written language tables and checks what lookups return, how filling
 * treats stored entries, and that the languages agree in structure. The tests choose a resource
 * folder first, then load a language, then look ids up, because a lookup reads whichever table was
 * loaded last. TT hands out a reference to the stored entry, while TF fills a copy of it. The
 * later tests cover text actions, broken files and the page widget's own messages, which come from
 * the same table.
 */
#include <gtest/gtest.h>

#include <map>
#include <stdexcept>

#include "tests/src/core/app/AppCoreFixture.h"
#include "engine/core/Log.h"
#include "engine/platform/FileUtils.h"
#include "engine/ui/WebView.h"
#include "src/core/app/TextIds.h"
#include "src/core/app/TextTable.h"

using namespace korvane;

class TextTableTest : public apptest::AppCoreTest {};

TEST_F(TextTableTest, LooksUpTheRunsLanguageOnly) {
    useShippedRes("en");
    ASSERT_TRUE(TextTables::load("en"));
    EXPECT_EQ(UtilTools::language(), "en");
    EXPECT_EQ(TT(txt::common::Cancel).text(), "Cancel");
    // Equal addresses prove that both lookups return the one stored entry and not a copy.
    EXPECT_EQ(&TT(txt::common::Cancel), &UtilTools::getStringByKey(txt::common::Cancel));
    const std::string& label = TT(txt::common::OK);
    EXPECT_EQ(label, "OK");
}

TEST_F(TextTableTest, UnknownIdShowsItselfWithOneWarningPerLookup) {
    useShippedRes("cn");
    ASSERT_TRUE(TextTables::load("cn"));
    engine::LogCapture log;
    const int unknown = 123456;  // an id from data that the table lacks
    EXPECT_EQ(TT(unknown).text(), "123456");
    EXPECT_EQ(log.count("Not found then word key=123456 in language cn"), 1u);
    // The capture spans both lookups, so the count rises from 1 to 2: a repeated miss is reported
    // again.
    EXPECT_EQ(TT(unknown).text(), "123456");
    EXPECT_EQ(log.count("Not found then word key=123456 in language cn"), 2u);
}

TEST_F(TextTableTest, NoTableLoadedIsAnError) {
    // A try block is used so that the message can be compared as well as the type. If TT returns
    // normally, FAIL ends the test.
    try {
        TT(txt::common::Cancel);
        FAIL() << "expected an error";
    } catch (const std::logic_error& e) {
        EXPECT_STREQ(e.what(), "Target language config and Default language config are all missed!");
    }
}

TEST_F(TextTableTest, TfFillsACopyAndLeavesTheStoredEntry) {
    useShippedRes("en");
    ASSERT_TRUE(TextTables::load("en"));
    // This reference is kept through both fills, so the checks below would notice a fill that
    // changed the table.
    const TextEntry& stored = TT(txt::rich::SpeedsUpByShareOfTimeLeft);
    ASSERT_EQ(stored.form(), TextEntry::Form::ColourRuns);
    TextEntry first = TF(txt::rich::SpeedsUpByShareOfTimeLeft, {25});
    TextEntry second = TF(txt::rich::SpeedsUpByShareOfTimeLeft, {30});
    ASSERT_EQ(first.colourRuns().size(), stored.colourRuns().size());
    // Run 1 is stored as "%d%": the placeholder takes 25 and the lone percent sign at the end
    // stays, giving "25%".
    EXPECT_EQ(first.colourRuns()[1].text, "25%");
    EXPECT_EQ(first.colourRuns()[1].colour, CLR::GREENID);
    EXPECT_EQ(second.colourRuns()[1].text, "30%");
    // Had the first fill written into the table, "%d" would be gone and the second result could
    // not be "30%".
    EXPECT_EQ(stored.colourRuns()[1].text, "%d%");
    EXPECT_EQ(&TT(txt::rich::SpeedsUpByShareOfTimeLeft), &stored);
    // Plain texts fill the same way.
    EXPECT_EQ(TF(txt::common::BuyGrowthFundGold, {988}).text(), "Buy the growth fund for 988 gold?");
}

TEST_F(TextTableTest, TtFormatHandsValuesAcrossStringItemsAndSkipsSegments) {
    Segment seg;
    seg.text = "%d seg";
    TextEntry list(RichList{std::string("a %d"), seg, std::string("b %d %s")});
    engine::LogCapture log;
    // Filling happens in place here, with one run of values for the whole list: 5 goes to item 0,
    // the segment takes nothing, 6 goes to the "%d" of item 2, and its "%s" finds no value left.
    // That gives "b 6 " and a single log line.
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
        // A shipped table has to load without a single log line, warnings included.
        EXPECT_TRUE(log.lines().empty()) << lang;
        EXPECT_EQ(TT(txt::rich::OpeningComicPages).pages().size(), 7u) << lang;
        for (int id : {277, 9846, 9872, 9873, 10070, 10127, 10128, 10129, 1774, 20051})
            EXPECT_EQ(TT(id).form(), TextEntry::Form::Rich) << lang << " " << id;
        EXPECT_EQ(TT(txt::common::Cancel).form(), TextEntry::Form::Text) << lang;
    }
    // The loop leaves its last language, "tw", loaded, and this line reads that table. Reordering
    // the languages would break it.
    EXPECT_EQ(TT(txt::common::NextStartLanguageFollows).text(), "下次啟動游戲後將跟隨系統語言。");
}

// A page's sentence may come as pieces with their own colour: plain readers get the whole sentence.
TEST_F(TextTableTest, PageSentencesMayComeAsColouredPieces) {
    useShippedRes("en");
    ASSERT_TRUE(TextTables::load("cn"));
    const TextEntry& vip = TT(txt::rich::VipPrivilegePages);
    ASSERT_GT(vip.pagePieces().size(), 1u);
    // The indexes are page, then sentence, and the result is the list of pieces of that sentence.
    // Here it is the first sentence of the second page.
    const auto& first = vip.pagePieces()[1][0];
    ASSERT_EQ(first.size(), 2u);
    EXPECT_EQ(first[0].color, std::nullopt);
    EXPECT_EQ(first[1].text, "%d分钟");
    EXPECT_EQ(first[1].color, (Rgb{40, 229, 40}));
    // pages() gives the same sentence with its pieces joined, so a reader that ignores colours
    // loses no text.
    EXPECT_EQ(vip.pages()[1][0], first[0].text + first[1].text);
    ASSERT_TRUE(TextTables::load("en"));
    // The entry is looked up again because the earlier references were taken from the "cn" table,
    // which this load replaces.
    EXPECT_TRUE(TT(txt::rich::VipPrivilegePages).pagePieces().empty());
    EXPECT_TRUE(TT(txt::rich::OpeningComicPages).pagePieces().empty());
}

namespace {
// Form, placeholders and segment layout of an entry: what callers rely on, the same in every language.
std::string shapeOf(const TextEntry& e) {
    // The result starts with the form's number and a colon, followed by one mark per part: "s" for
    // a string, "g" for a segment (with "c" if it has a call), "r" for a colour run (with "#" if
    // it has a colour) and "p" with the number of sentences on a page. Wording and colour values
    // are left out, since translations may differ there.
    std::string shape = std::to_string(static_cast<int>(e.form())) + ":";
    if (e.isText()) return shape + placeholderKinds(e.text());
    for (auto& item : e.rich()) {
        if (auto* s = std::get_if<std::string>(&item)) {
            shape += "s" + placeholderKinds(*s) + ",";
        } else {
            auto& seg = std::get<Segment>(item);
            shape += "g" + placeholderKinds(seg.text) + (seg.call.present() ? "c," : ",");
        }
    }
    for (auto& run : e.colourRuns()) shape += "r" + placeholderKinds(run.text) + (run.colour ? "#," : ",");
    for (auto& page : e.pages()) shape += "p" + std::to_string(page.size()) + ",";
    return shape;
}
std::map<int, std::string> shapes() {
    std::map<int, std::string> out;
    // Ids come from the table that is loaded at the time, so an id present in one language only
    // makes the two maps differ.
    for (int id : TextTables::ids()) out[id] = shapeOf(TT(id));
    return out;
}
}  // namespace

TEST_F(TextTableTest, EveryIdHasTheSameShapeInEveryLanguage) {
    useShippedRes("en");
    ASSERT_TRUE(TextTables::load("en"));
    // The map holds its own strings, so it stays valid while the other languages are loaded.
    auto english = shapes();
    // Guards against a comparison of nearly empty tables that would pass without proving much.
    EXPECT_GT(english.size(), 50u);
    for (const char* lang : {"cn", "tw"}) {
        ASSERT_TRUE(TextTables::load(lang));
        EXPECT_EQ(shapes(), english) << lang;
    }
}

TEST_F(TextTableTest, TableHandlerRunsTheRegisteredActionWithItsText) {
    useShippedRes("en");
    ASSERT_TRUE(TextTables::load("en"));
    const Segment* link = nullptr;
    // There is no break, so the last segment with a call wins. The pointer leads into the loaded
    // table, so no other load may come before its last use.
    for (auto& item : TT(txt::rich::CrossWarRules).rich())
        if (auto* s = std::get_if<Segment>(&item); s && s->call.present()) link = s;
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(link->call.kind, SegmentCall::Kind::Action);
    EXPECT_EQ(link->color, CLR::RED);
    EXPECT_EQ(link->underline, true);

    engine::LogCapture log;
    // This has to run before the registration below. The same link then works afterwards, which
    // shows that the action's name is resolved when the call runs and not when the table loads.
    link->call.run(*link);
    EXPECT_TRUE(log.contains("text action \"openLegionStoreExchange\" is not registered"));

    std::string shown;
    TextActions::registerAction("openLegionStoreExchange", [&](const Segment& s) { shown = s.callText; });
    link->call.run(*link);
    EXPECT_EQ(shown, "Join a legion first.");
}

TEST_F(TextTableTest, BrokenOrMissingFileLeavesAnEmptyTableThatShowsIds) {
    // With the writable folder as the only search path, the shipped tables cannot be found and
    // each step sees just the files it wrote.
    engine::FileUtils::instance().setSearchPaths({writable.str() + "/"});
    {
        engine::LogCapture log;
        EXPECT_FALSE(TextTables::load("en"));
        EXPECT_EQ(log.count("text table texts/WordConfigEN.json: file not found"), 1u);
        EXPECT_EQ(TT(txt::common::Cancel).text(), "9021");
    }
    // The text breaks off inside the object, so the whole file is rejected and even id 9021, which
    // looks complete, shows its number.
    writable.write("texts/WordConfigTW.json", "{\"texts\": {\"9021\": \"x\", ");
    {
        engine::LogCapture log;
        EXPECT_FALSE(TextTables::load("tw"));
        EXPECT_EQ(log.count("text table texts/WordConfigTW.json: not a JSON object"), 1u);
        EXPECT_EQ(TT(txt::common::Cancel).text(), "9021");
    }
    writable.write("texts/WordConfigCN.json",
                   R"({"texts": {"9021": "ok", "abc": "x", "9022": {"rich": [{"color": "RED"}]}, "9023": 5}})");
    {
        engine::LogCapture log;
        // Three entries are dropped: the key "abc" is no number, 9022 has a rich item without
        // text, and 9023 is neither text nor object. Load reports false, yet the good entry 9021
        // stays usable.
        EXPECT_FALSE(TextTables::load("cn"));
        EXPECT_EQ(log.count("3 entries skipped"), 1u);
        EXPECT_EQ(TT(txt::common::Cancel).text(), "ok");
    }
}

// The page widget's own loading and error pages speak the run's language, with the Chinese font for "cn" and
// "tw"; without a table they are English.
TEST_F(TextTableTest, PageWidgetsOwnPagesSpeakTheTablesLanguage) {
    using engine::ui::WebView;
    for (const char* lang : {"cn", "tw", "en"}) {
        SCOPED_TRACE(lang);
        useShippedRes(lang);
        ASSERT_TRUE(TextTables::load(lang));
        EXPECT_EQ(WebView::pageTexts().lang, std::string(lang) == "en" ? "en" : "zh");
        auto view = WebView::create();
        view->setContentSize({600, 800});
        struct Case {
            const char* page;
            int why;
        };
        for (const Case& c : {Case{"no_such_page.html", 29983}, Case{"http://example.org/", 29982}}) {
            view->loadURL(c.page);
            // The state is read straight after loadURL, so these two failures have to be known
            // before the call returns.
            EXPECT_EQ(view->state(), WebView::State::Failed) << c.page;
            EXPECT_EQ(view->failure(), TT(c.why).text()) << c.page;
            EXPECT_NE(view->pageText().find(TT(txt::webview::PageCannotShown).text()), std::string::npos)
                << view->pageText();
        }
        // This load is still pending when the call returns, which makes the loading page visible
        // to the checks.
        view->loadURL("http://127.0.0.1:9/slow.html");
        EXPECT_EQ(view->state(), WebView::State::Loading);
        EXPECT_NE(view->pageText().find(TT(txt::webview::Loading).text()), std::string::npos) << view->pageText();
        if (std::string(lang) != "en") {
            EXPECT_EQ(view->pageText().find("Loading"), std::string::npos);
        }
    }
    TextTables::reset();
    EXPECT_EQ(WebView::pageTexts().cannotShow, "This page cannot be shown");
    EXPECT_EQ(WebView::pageTexts().lang, "en");
}
