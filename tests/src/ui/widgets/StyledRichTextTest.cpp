/*
 * Checks the styled text widget from markup to labels: how a string is cut into runs, how the runs
 * are broken into lines, and how they can be updated or tapped afterwards. In the simple form,
 * grave accents separate the runs and a double at sign separates a run's text from its attributes.
 * Runs with a flag are also listed under that flag in the text area, and updates find them there.
 * The tests read runs and lines from the text area, and take box widths from measured text where
 * the place of a break matters.
 */
#include <gtest/gtest.h>

#include "engine/scene/Label.h"
#include "src/ui/widgets/RichMarkup.h"
#include "src/ui/widgets/StyledRichText.h"
#include "tests/src/ui/ViewsFixture.h"

namespace {

using korvane::LabsImpl;
using korvane::RichMarkup;
using korvane::StyledRichText;

// Helpers shared by the tests: one builds a widget in the view, two read its layout back by run or
// by line, and one measures text.
class RichTextTest : public viewstest::ViewsTest {
protected:
    std::shared_ptr<StyledRichText> make(float width, int fontsize = 24) {
        StyledRichText::Options o;
        o.size = {width, 80};
        o.fontsize = fontsize;
        auto w = StyledRichText::create(o);
        w->setPosition(320, 500);
        view->addChild(w);
        return w;
    }
    // Lists the runs in reading order. A run that was broken over two lines appears once for each
    // part, and entries without an element are skipped.
    static std::vector<korvane::RichElementPtr> elements(StyledRichText& w) {
        std::vector<korvane::RichElementPtr> out;
        for (auto& line : w.textArea().lines)
            for (auto& e : line.entries)
                if (e.element) out.push_back(e.element);
        return out;
    }
    // Joins the strings of the labels, not those kept in the elements, so the result is what is
    // drawn. A line whose only entry has no element gives an empty string.
    static std::vector<std::string> lineTexts(StyledRichText& w) {
        std::vector<std::string> out;
        for (auto& line : w.textArea().lines) {
            std::string s;
            for (auto& e : line.entries)
                if (e.element) s += e.element->label->getString();
            out.push_back(s);
        }
        return out;
    }
    // Boxes sized from this break at the same place whatever the font's real character widths are.
    static float width(const std::string& text, int size = 24) { return engine::Label::measure(text, size).width; }
};

TEST_F(RichTextTest, SimpleFormCutsRunsWithAttributesAndPresets) {
    auto w = make(600);
    // The accents cut this into "a", "5" and "b". Only the middle one has attributes, so its
    // neighbours stay white and have no flag.
    w->showStringSimpleStyle("a`5@@color=green,flag=1`b");
    auto runs = elements(*w);
    ASSERT_EQ(runs.size(), 3u);
    EXPECT_EQ(runs[1]->string, "5");
    EXPECT_EQ(runs[1]->color, korvane::CLR::GREEN);
    EXPECT_EQ(runs[1]->flag, "1");
    EXPECT_EQ(runs[0]->color, korvane::CLR::WHITE);
    EXPECT_FALSE(runs[0]->flag);

    auto p = make(600);
    // The second argument defines numbered presets. "x@@1" picks preset 1, yellow and 30, while
    // the last run writes its attributes out itself.
    p->showStringSimpleStyle("x@@1`y@@7`z@@color=GREEN,fortId=12,open=true", {"1@@color=yellow,size=30"});
    runs = elements(*p);
    ASSERT_EQ(runs.size(), 3u);
    EXPECT_EQ(runs[0]->color, korvane::CLR::YELLOW);
    EXPECT_EQ(runs[0]->size, 30);
    EXPECT_EQ(runs[1]->color, korvane::CLR::WHITE);  // an undefined preset is preset 0
    EXPECT_EQ(runs[1]->size, 24);
    EXPECT_EQ(runs[2]->color, korvane::CLR::GREEN);
    // Keys the widget has no use for are kept for the caller. Their values are typed by content:
    // "12" stays a string, while "true" becomes a bool.
    EXPECT_EQ(std::get<std::string>(runs[2]->attrs.at("fortId")), "12");
    EXPECT_EQ(std::get<bool>(runs[2]->attrs.at("open")), true);
}

TEST_F(RichTextTest, EscapedOutsideTextMakesNoRunAttributeOrTapTarget) {
    // The name holds every mark of the simple form: accent, double at sign, comma and equals sign.
    // Unescaped, it would start new runs and set a flag.
    const std::string name = "Bad`9@@color=red,flag=1`x,y=z@";
    RichMarkup m;
    // The two plain pieces merge into one run, since nothing separates them. The attribute value
    // also carries a comma and a key, which must stay inside fortId.
    m.plain("Legion ").plain(name).run(name, {{"fortId", "4,flag=2"}});
    auto w = make(2000);
    w->showStringSimpleStyle(m.str());
    auto runs = elements(*w);
    ASSERT_EQ(runs.size(), 3u);  // the closing grave accent leaves an empty run
    EXPECT_TRUE(runs[2]->string.empty());
    EXPECT_EQ(runs[0]->string, "Legion " + name);
    EXPECT_EQ(runs[0]->color, korvane::CLR::WHITE);
    EXPECT_FALSE(runs[0]->flag);
    EXPECT_EQ(runs[1]->string, name);
    EXPECT_FALSE(runs[1]->flag);
    EXPECT_EQ(std::get<std::string>(runs[1]->attrs.at("fortId")), "4,flag=2");
    // Neither the flag in the name nor the one in the attribute value was taken for a real one.
    EXPECT_TRUE(w->textArea()._flags.empty());

    // A word-table markup filled with a name keeps its own runs and keys, and only those.
    RichMarkup news;
    // The marks in the pattern keep their meaning, while those in the filled-in values are plain
    // characters. The result is three runs, and the single flag comes from the pattern.
    news.fill("%s took `%s@@color=green,flag=1` %d", {"A`@@flag=2", "Fort,flag=3", "5"});
    auto filled = make(2000);
    filled->showStringSimpleStyle(news.str());
    runs = elements(*filled);
    ASSERT_EQ(runs.size(), 3u);
    EXPECT_EQ(runs[0]->string, "A`@@flag=2 took ");
    EXPECT_EQ(runs[1]->string, "Fort,flag=3");
    EXPECT_EQ(runs[1]->flag, "1");
    EXPECT_EQ(runs[2]->string, " 5");
    EXPECT_EQ(filled->textArea()._flags.size(), 1u);
}

// Covers where a line may end. The text comes out whole each time, so a failure shows a break in
// the wrong place and not lost characters.
TEST_F(RichTextTest, LineBreakingRules) {
    const float cjk = width("测");
    struct Case {
        const char* what;
        std::string text;
        float widthInChars;  // the box in CJK character widths
        std::vector<std::string> lines;
    };
    // Six characters fit in each box, with a fraction to spare. At 6.6 a single closing mark is
    // still put on the line as its seventh character, although it overflows. At 6.2 two marks in a
    // row go to the next line together. At 6.4 the bracket would fit as the sixth character, but
    // moves down to stay with what it opens.
    const std::vector<Case> cases{
        {"a mark after the cut joins the line", "测试测试测试。下一", 6.6f, {"测试测试测试。", "下一"}},
        {"two marks with more after go on together", "测试测试测试！？下一", 6.2f, {"测试测试测试", "！？下一"}},
        {"an opening bracket never ends a line", "测试测试测（下一行", 6.4f, {"测试测试测", "（下一行"}},
    };
    for (const Case& c : cases) {
        auto w = make(cjk * c.widthInChars);
        w->showStringSimpleStyle(c.text);
        EXPECT_EQ(lineTexts(*w), c.lines) << c.what;
    }

    // A Latin word is not split: the line ends after the space before it.
    auto latin = make(width("hello wor"));
    // The box has room for "hello wor", yet the second word moves down whole.
    latin->showStringSimpleStyle("hello world");
    EXPECT_EQ(lineTexts(*latin), (std::vector<std::string>{"hello ", "world"}));
    // A Latin-only run wider than the line placed on an empty line stays whole and overflows.
    auto wide = make(width("abc"));
    wide->showStringSimpleStyle("abcdefghijklmnop");
    EXPECT_EQ(lineTexts(*wide), (std::vector<std::string>{"abcdefghijklmnop"}));
}

// A line feed at the very start and one between two others leave different entries behind, and
// both must still count as lines.
TEST_F(RichTextTest, LineFeedsMakeLinesAndHeight) {
    auto w = make(300, 40);
    w->showStringSimpleStyle("\nabc");
    ASSERT_EQ(w->textArea().lines.size(), 2u);
    // The empty first line is 15 high even though the font size is 40, and the widget's height is
    // the sum of both lines.
    EXPECT_FLOAT_EQ(w->textArea().lines[0].lineHeight, 15);
    EXPECT_TRUE(w->textArea().lines[0].entries.size() == 1 && !w->textArea().lines[0].entries[0].element);
    EXPECT_FLOAT_EQ(w->getContentSize().height, 15 + w->textArea().lines[1].lineHeight);

    auto three = make(300);
    // The middle line holds an empty run, unlike the leading line feed above, whose entry has no
    // element at all.
    three->showStringSimpleStyle("a\n\nb");
    EXPECT_EQ(lineTexts(*three), (std::vector<std::string>{"a", "", "b"}));
    ASSERT_NE(three->textArea().lines[1].entries[0].element, nullptr);  // the empty run
}

// A flagged run that was broken over lines is stored as several elements under one flag, and an
// update has to spread the new text over them.
TEST_F(RichTextTest, FlaggedNumberAcrossTwoLinesUpdatesPiecewise) {
    const float lead = width("测试");
    // The room left after the lead is 0.8 of the number's width: two of three digits fit, and the
    // third goes to the next line.
    auto w = make(lead + width("123") * 0.8f);
    w->showStringSimpleStyle("测试`123@@flag=1`");
    ASSERT_EQ(lineTexts(*w), (std::vector<std::string>{"测试12", "3"}));
    ASSERT_EQ(w->textArea()._flags.at("1").size(), 2u);
    // The first part keeps its two characters and takes "45"; the last part takes the rest, "67",
    // though it held one digit before. The lines are not broken anew.
    w->updateString("1", 4567);
    EXPECT_EQ(lineTexts(*w), (std::vector<std::string>{"测试45", "67"}));
    w->updateColor("1", korvane::CLR::RED);
    for (auto& e : w->textArea()._flags.at("1")) EXPECT_EQ(e->color, korvane::CLR::RED);
    w->updateString("nope", "x");  // no element carries it
    EXPECT_EQ(lineTexts(*w), (std::vector<std::string>{"测试45", "67"}));

    // A keyed run shown empty at first is still there to take its number.
    auto empty = make(300);
    empty->showStringSimpleStyle("Left: `@@color=green,flag=2`");
    // The run has no text yet, but it is listed under its flag, which is what lets the update find
    // it.
    ASSERT_EQ(empty->textArea()._flags.count("2"), 1u);
    empty->updateString("2", 3);
    EXPECT_EQ(lineTexts(*empty), (std::vector<std::string>{"Left: 3"}));
    EXPECT_EQ(empty->textArea()._flags.at("2")[0]->color, korvane::CLR::GREEN);
}

// Centring is worked out when the alignment is set. An update moves the following runs along but
// leaves the start of the line where it was, so a growing number does not make the text before it
// jump.
TEST_F(RichTextTest, CentredLineKeepsItsLeftEdgeOnUpdate) {
    auto w = make(400);
    w->showStringSimpleStyle("x`7@@flag=2`");
    w->setHorizontalAlignment(1);
    auto runs = elements(*w);
    // Kept from before the update, as the later checks compare against it.
    const float left = runs[0]->label->getPosition().x;
    EXPECT_NEAR(left, (400 - w->getTextAreaWidth()) / 2, 0.01);
    EXPECT_FLOAT_EQ(w->getTextAreaWidth(), width("x") + width("7"));
    // Seven digits in place of one make the line much wider, so centring it again would visibly
    // shift the left edge.
    w->updateString("2", "7777777");
    EXPECT_FLOAT_EQ(runs[0]->label->getPosition().x, left);
    EXPECT_FLOAT_EQ(runs[1]->label->getPosition().x, left + runs[0]->label->getContentSize().width);
    w->setHorizontalAlignment(5);  // refused: the labels stay
    EXPECT_FLOAT_EQ(runs[0]->label->getPosition().x, left);
}

TEST_F(RichTextTest, TapsReachTheRunUnderTheFinger) {
    auto w = make(400);
    w->showStringSimpleStyle("go `here@@flag=1`\n");
    std::vector<std::string> tapped;
    // A run without a flag would be recorded as "-", so a hit on the wrong run differs from no
    // hit.
    w->onTouched([&](korvane::RichElement& e) { tapped.push_back(e.flag.value_or("-")); });
    step(0);
    auto runs = elements(*w);
    auto& label = *runs[1]->label;
    // The middle of the label is converted to screen coordinates, since touches are given in
    // those.
    tapAt(label.convertToScreenSpace({label.getContentSize().width / 2, label.getContentSize().height / 2}));
    EXPECT_EQ(tapped, std::vector<std::string>{"1"});
    // Past the end of the line: nothing.
    tapAt(label.convertToScreenSpace({label.getContentSize().width + 100, label.getContentSize().height / 2}));
    EXPECT_EQ(tapped.size(), 1u);
    // A null handler switches taps off. The next tap lands inside the flagged run, so its silence
    // is due to the missing handler and not to a miss.
    w->onTouched(nullptr);
    tapAt(label.convertToScreenSpace({2, 2}));
    EXPECT_EQ(tapped.size(), 1u);
}

// Checks the decoder's records first and then the widget that shows them.
TEST_F(RichTextTest, FontTagFormDecodes) {
    auto records = korvane::StringDecode::decode("plain <font color=RED size=32>red</font><font color=GOLD>x</font>");
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[0].content, "plain ");
    EXPECT_EQ(records[1].content, "red");
    EXPECT_EQ(records[1].color, korvane::CLR::RED);
    EXPECT_EQ(records[1].size, 32);
    EXPECT_EQ(records[2].color, korvane::CLR::WHITE);  // not one of the eleven names
    auto w = make(600);
    const float before = w->getContentSize().height;
    w->showStringHtmlStyle("a<font color=GREEN>b</font>");
    EXPECT_EQ(lineTexts(*w), std::vector<std::string>{"ab"});
    // The font-tag form leaves the widget's height as it was, unlike the simple form, which sets
    // it to the height of the text.
    EXPECT_FLOAT_EQ(w->getContentSize().height, before);
}

// The new widget becomes a child of the reference node and takes its width. Its anchor is the top
// left corner, placed at the node's top left, (0, 120), so added height extends downward.
TEST_F(RichTextTest, FixBoardInstanceGrowsDownFromTheReference) {
    auto box = engine::Node::create();
    box->setContentSize({300, 120});
    auto w = StyledRichText::createNewInstanceWithFixBoard(*box);
    EXPECT_EQ(w->getParent(), box.get());
    EXPECT_FLOAT_EQ(w->getContentSize().width, 300);
    EXPECT_EQ(w->getPosition(), engine::Vec2(0, 120));
    EXPECT_EQ(w->getAnchorPoint(), engine::Vec2(0, 1));
}

}  // namespace

namespace {

// The second simple form keeps only the pieces that name an entry of the colour list.
TEST_F(RichTextTest, SecondSimpleFormShowsOnlyPiecesWithAColourEntry) {
    // The number after the double at sign is a position in the colour list, counted from 1. An
    // entry without a value still counts as an entry and gives white.
    struct Case {
        std::string text;
        std::vector<std::optional<korvane::Rgb>> colors;
        std::vector<std::pair<std::string, korvane::Rgb>> runs;
    };
    // In the second case the list has two entries, so 2 and 1 show their pieces. The marks 3, 0
    // and x name no entry and their pieces are dropped, as is text without any mark.
    const std::vector<Case> cases{
        {"plain `red@@1` more", {korvane::CLR::RED}, {{"red", korvane::CLR::RED}}},
        {"a@@2`b@@1`c@@3`d@@0`e@@x",
         {korvane::CLR::GREEN, std::nullopt},
         {{"a", korvane::CLR::WHITE}, {"b", korvane::CLR::GREEN}}},
        {"no marks at all", {korvane::CLR::RED}, {}},
    };
    for (const Case& c : cases) {
        // The size 30 differs from the form's own 24 on purpose, so the check on the run size can
        // tell them apart.
        auto w = make(600, 30);
        w->showStringSimpleStyle2(c.text, c.colors);
        auto runs = elements(*w);
        ASSERT_EQ(runs.size(), c.runs.size()) << c.text;
        for (std::size_t i = 0; i < runs.size(); ++i) {
            EXPECT_EQ(runs[i]->string, c.runs[i].first) << c.text;
            EXPECT_EQ(runs[i]->color, c.runs[i].second) << c.text;
            EXPECT_EQ(runs[i]->size, 24) << "the widget's own font size does not apply";
        }
        // With no runs shown, the height still has to follow the text area.
        EXPECT_FLOAT_EQ(w->getContentSize().height, w->textArea().textHeight()) << c.text;
    }
}

// These calls are accepted but have no effect on a text already shown, so its lines, height and
// colours are recorded first and compared afterwards.
TEST_F(RichTextTest, OfferedNoOpCallsLeaveTheTextAsItIs) {
    auto w = make(600);
    w->showStringSimpleStyle("a`5@@color=green,flag=1`b");
    const auto before = lineTexts(*w);
    const auto height = w->getContentSize().height;
    int taps = 0;
    w->showStringJsonStyle(R"({"text": "json"})");
    w->setTouchCallback([&](korvane::RichElement&) { ++taps; });
    w->enableUnderline();
    w->enableDeleteLine();
    w->setUnderlineDefaultColor(korvane::CLR::RED);
    step(0);
    EXPECT_EQ(lineTexts(*w), before);
    EXPECT_FLOAT_EQ(w->getContentSize().height, height);
    EXPECT_EQ(elements(*w)[1]->color, korvane::CLR::GREEN);
    // The tap hits the flagged run itself, and the callback given through setTouchCallback is
    // still not called; onTouched is the call that delivers taps.
    tap(*elements(*w)[1]->label);
    EXPECT_EQ(taps, 0);
}

}  // namespace
