// The rich-text test material: the tag grammar of the test text box, the elements it builds, the sample
// cases, and the login scene loading the module only with the test-entrance switch on.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/scene/Label.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/Widgets.h"
#include "src/core/app/MyApp.h"
#include "src/ui/widgets/RichTextDemo.h"
#include "src/ui/widgets/StyledRichText.h"
#include "src/features/login/LoginScene.h"
#include "src/core/config/Config.h"
#include "src/core/event/EventDispatcher.h"
#include "tests/src/ui/ViewsFixture.h"

namespace {

using korvane::CustomRichText;
using korvane::RichTag;
using korvane::StyledRichText;
using korvane::StyledRichTextTest;

// Each row pairs a markup string with the description of its parsed pieces, so kind, content,
// position in the order and attributes are all compared as one string. An attribute that is absent
// from the tag is absent from the description too, which keeps "not given" apart from a default
// value.
TEST(RichTagsTest, TagGrammar) {
    struct Case {
        const char* text;
        const char* parsed;  // describeRichTags of the result
    };
    // The rows separate two kinds of bad input. A tag whose closing part is missing stays in the
    // result as literal text, as with a font tag without its end tag or an image that ends in a
    // bare bracket. An image that is closed but lacks a quoted source, a width or a height
    // vanishes: the text on both sides of it remains as two pieces and is not joined.
    const Case cases[] = {
        {"", ""},
        {"just words", "text \"just words\""},
        {"a<font color=RED size=30>b</font>c", "text \"a\"\nfont \"b\" color=254,0,0 size=30\ntext \"c\""},
        {"<font color = GOLDEN>g</font>", "font \"g\" color=255,245,104"},
        {"<font>bare</font>", "font \"bare\""},
        // Only upper-case names of the list; anything else is white.
        {"<font color=red>r</font><font color=YELLOW>y</font>",
         "font \"r\" color=255,255,255\nfont \"y\" color=255,255,255"},
        {"<font color=GREEN size=24 line=2>u</font>", "font \"u\" color=40,229,40 size=24 line=2"},
        {"<font>size=40 color=RED</font>", "font \"size=40 color=RED\""},
        {"<font color=BLUE>two\nlines</font>", "font \"two\nlines\" color=3,233,255"},
        {"a<br>b< BR >c<Br>d", "text \"a\"\nbr\ntext \"b\"\nbr\ntext \"c\"\nbr\ntext \"d\""},
        {"<br><br>", "br\nbr"},
        {"<bra>", "text \"<bra>\""},
        {"<img src=\"i.png\" width=20 height=\"30\"/>", "img i.png 20x30"},
        {"<img src='p.png' width='4' height=5 />", "img p.png 4x5"},
        {"<img src=\"width=9.png\" height=2 width=3/>", "img width=9.png 3x2"},
        {"a<img src=\"i.png\" width=20/>b", "text \"a\"\ntext \"b\""},
        {"<img width=20 height=20/>", ""},
        {"<img src=i.png width=20 height=20/>", ""},
        {"<img src=\"i.png\" width=20 height=20>", "text \"<img src=\"i.png\" width=20 height=20>\""},
        {"<font color=RED>a<br>b</font>", "font \"a<br>b\" color=254,0,0"},
        {"a<font color=RED>b", "text \"a<font color=RED>b\""},
        {"<image src='p' width=1 height=1/>", "text \"<image src='p' width=1 height=1/>\""},
        {"<imgx><img\tsrc='q' width=\"7\" height=8/>", "text \"<imgx>\"\nimg q 7x8"},
        {"<img src='q' width=\"x\" width=7 height=8/>", "img q 7x8"},
        {"<font size = 12 color=>s</font>", "font \"s\" size=12"},
        {"<\n br\t>", "br"},
        {"x<br>y<img src='p.png' width=1 height=2/>z<font size=9>w</font>",
         "text \"x\"\nbr\ntext \"y\"\nimg p.png 1x2\ntext \"z\"\nfont \"w\" size=9"},
    };
    // The input is streamed into the failure message because the table has no case names.
    for (const Case& c : cases)
        EXPECT_EQ(korvane::describeRichTags(korvane::parseRichTags(c.text)), c.parsed) << c.text;
}

// Long hostile texts: the scanners run in one pass and constant stack (a regex recursed per character).
TEST(RichTagsTest, LongTextsParseWithoutDeepRecursion) {
    // The run of blanks goes between an equals sign and its value, so the attribute scanner has to
    // cross all 300000 of them before it finds the number.
    const std::string spaces(300000, ' ');
    const std::string longImage = "<img src='" + std::string(300000, 'p') + "' width=" + spaces + "1 height=2/>";
    auto tags = korvane::parseRichTags(longImage);
    ASSERT_EQ(tags.size(), 1u);
    EXPECT_EQ(tags[0].kind, RichTag::Kind::Image);
    EXPECT_EQ(tags[0].width, 1);
    std::string openings;
    // None of these 50000 repeats is ever completed, so every opening is a false start. The whole
    // string must come back as one text piece, equal to the input, without a search to the end of
    // the text from each opening becoming too slow.
    for (int i = 0; i < 50000; ++i) openings += "<img <br <font color=";
    tags = korvane::parseRichTags(openings);
    ASSERT_EQ(tags.size(), 1u);
    EXPECT_EQ(tags[0].text, openings);
    // The second decoder gets the same treatment, with blanks before both the colour and the size
    // and a long body between the tags.
    const auto records = korvane::StringDecode::decode("<font color=" + spaces + "RED size=" + spaces + "9>" +
                                                       std::string(300000, 'r') + "</font>");
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].color, korvane::CLR::RED);
    EXPECT_EQ(records[0].size, 9);
    std::string fonts;
    // Each round adds one plain record and one font record, so 20000 rounds give 40000 records.
    for (int i = 0; i < 20000; ++i) fonts += "a<font size=1>b</font>";
    EXPECT_EQ(korvane::StringDecode::decode(fonts).size(), 40000u);
}

// A piece's position is the offset of its first character in the source, and for a tag that is its
// opening bracket.
TEST(RichTagsTest, PiecesKeepTheirTextPositionsInOrder) {
    const std::string text = "ab<br>cd<font size=9>e</font><img src='p' width=1 height=1/>f";
    auto tags = korvane::parseRichTags(text);
    ASSERT_EQ(tags.size(), 6u);
    // The offsets add up from the lengths of the pieces: "ab" is 2, the break 4 and "cd" 2, which
    // puts the font tag at 8. That tag with its content and end is 21 long, giving 29, and the
    // image tag is 31 long, giving 60.
    const std::size_t at[] = {0, 2, 6, 8, 29, 60};
    for (std::size_t i = 0; i < tags.size(); ++i) EXPECT_EQ(tags[i].position, at[i]) << i;
    EXPECT_EQ(text.substr(tags.back().position), "f");
}

class RichTextDemoTest : public viewstest::ViewsTest {
protected:
    // Looks at direct children only and keeps their order, so an index into the result follows the
    // order in the node. The returned shared pointers keep the children alive even after the
    // parent drops them.
    template <class T>
    std::vector<std::shared_ptr<T>> childrenOf(const engine::Node& node) {
        std::vector<std::shared_ptr<T>> out;
        for (auto& c : node.getChildren())
            if (auto t = std::dynamic_pointer_cast<T>(c)) out.push_back(t);
        return out;
    }
    // Flattens the laid-out lines into one list from first line to last. Entries without an
    // element are skipped, so callers may dereference every pointer they get.
    static std::vector<korvane::RichElementPtr> runs(StyledRichText& w) {
        std::vector<korvane::RichElementPtr> out;
        for (auto& line : w.textArea().lines)
            for (auto& e : line.entries)
                if (e.element) out.push_back(e.element);
        return out;
    }
    // Empty runs are left out, so a match proves that some text really is shown in this colour and
    // size.
    static bool hasRun(StyledRichText& w, korvane::Rgb color, int size) {
        for (auto& r : runs(w))
            if (r->color == color && r->size == size && !r->string.empty()) return true;
        return false;
    }
};

// One text with every kind of tag goes through the box, and the elements are then checked in
// source order: text, font, break, image and underlined font, five in all. A plain font tag
// becomes a text element, while the other three tags need a node of their own and become custom
// elements.
TEST_F(RichTextDemoTest, BoxBuildsTextImageBreakAndBarElements) {
    CustomRichText::Options o;
    o.width = 300;
    o.color = korvane::CLR::GREEN;
    o.size = 20;
    auto box = CustomRichText::create(o);
    view->addChild(box);
    engine::LogCapture log;
    // The log capture has to exist before this call, because the description of the parsed pieces
    // is written while the text is being set.
    box->setText(
        "plain<font color=RED>red</font><br><img src=\"missing.png\" width=40 height=30/>"
        "<font color=BLUE line=3 size=26>bar</font>");
    EXPECT_TRUE(log.contains("CustomRichText components:\ntext \"plain\""));
    using Kind = engine::ui::RichElement::Kind;
    const auto& els = box->elements();
    ASSERT_EQ(els.size(), 5u);

    EXPECT_EQ(els[0].kind, Kind::Text);
    EXPECT_EQ(els[0].text, "plain");
    EXPECT_EQ(els[0].color, (engine::Color3B{40, 229, 40}));
    EXPECT_FLOAT_EQ(els[0].fontSize, 20);
    EXPECT_EQ(els[1].color, (engine::Color3B{254, 0, 0}));
    EXPECT_FLOAT_EQ(els[1].fontSize, 20);  // no size in the tag: the box's

    ASSERT_EQ(els[2].kind, Kind::Custom);
    // The break is a node of the box's full width, 300, and only 1 high.
    EXPECT_FLOAT_EQ(els[2].node->getContentSize().width, 300);
    EXPECT_FLOAT_EQ(els[2].node->getContentSize().height, 1);

    ASSERT_EQ(els[3].kind, Kind::Custom);
    // The node is 5 wider than the 40 given in the tag, and the sprite sits in its middle: 45 / 2
    // = 22.5 across and 30 / 2 = 15 up.
    EXPECT_FLOAT_EQ(els[3].node->getContentSize().width, 45);
    EXPECT_FLOAT_EQ(els[3].node->getContentSize().height, 30);
    auto sprites = childrenOf<engine::Sprite>(*els[3].node);
    ASSERT_EQ(sprites.size(), 1u);
    EXPECT_FLOAT_EQ(sprites[0]->getPosition().x, 22.5f);
    EXPECT_FLOAT_EQ(sprites[0]->getPosition().y, 15);

    // A font tag with a line attribute becomes a node holding a label and a coloured bar. The bar
    // is as wide as the label and as thick as the attribute says, here 3, and the node is 5 higher
    // than the label to make room for it.
    ASSERT_EQ(els[4].kind, Kind::Custom);
    auto labels = childrenOf<engine::Label>(*els[4].node);
    auto bars = childrenOf<engine::LayerColor>(*els[4].node);
    ASSERT_EQ(labels.size(), 1u);
    ASSERT_EQ(bars.size(), 1u);
    EXPECT_EQ(labels[0]->getString(), "bar");
    EXPECT_FLOAT_EQ(labels[0]->getFontSize(), 26);
    EXPECT_FLOAT_EQ(els[4].node->getContentSize().height, labels[0]->getContentSize().height + 5);
    EXPECT_FLOAT_EQ(bars[0]->getContentSize().height, 3);
    EXPECT_FLOAT_EQ(bars[0]->getContentSize().width, labels[0]->getContentSize().width);
    EXPECT_LE(bars[0]->getPosition().y + 3, labels[0]->getPosition().y);  // under the text, not over it

    // The break is as wide as the box, so what follows it starts a new line.
    ASSERT_FALSE(box->pieces().empty());
    EXPECT_GE(box->lineCount(), 3);

    // Setting a text replaces the earlier elements instead of adding to them, so one element is
    // left out of five.
    box->setText("only this");
    ASSERT_EQ(box->elements().size(), 1u);
    EXPECT_EQ(box->elements()[0].text, "only this");
    EXPECT_EQ(box->getText(), "only this");
}

// Runs the sample cases one after another on the same node. The children are removed between
// cases, since the counts below would otherwise include those of the case before.
TEST_F(RichTextDemoTest, EachSampleCaseBuilds) {
    auto demo = StyledRichTextTest::create();
    view->addChild(demo);

    demo->case1();
    auto boxes = childrenOf<StyledRichText>(*demo);
    ASSERT_EQ(boxes.size(), 2u);
    for (auto& b : boxes) {
        EXPECT_FLOAT_EQ(b->getContentSize().width, 200);
        EXPECT_FLOAT_EQ(b->getPosition().x, 320);
    }
    EXPECT_FLOAT_EQ(boxes[0]->getPosition().y, 500);
    EXPECT_FLOAT_EQ(boxes[1]->getPosition().y, 300);
    // Each of the three colours must show up in a run of size 24 in the first box.
    for (auto c : {korvane::CLR::RED, korvane::CLR::GREEN, korvane::CLR::BLUE}) EXPECT_TRUE(hasRun(*boxes[0], c, 24));
    EXPECT_GE(boxes[0]->textArea().lines.size(), 3u);
    auto second = runs(*boxes[1]);
    ASSERT_EQ(second.size(), 1u);
    EXPECT_EQ(second[0]->color, korvane::CLR::RED);

    demo->removeAllChildren();
    demo->case2();
    auto labels = childrenOf<engine::Label>(*demo);
    auto buttons = childrenOf<engine::ui::Button>(*demo);
    ASSERT_EQ(labels.size(), 1u);
    ASSERT_EQ(buttons.size(), 1u);
    EXPECT_FLOAT_EQ(labels[0]->getFontSize(), 30);
    EXPECT_EQ(buttons[0]->getNormalImage(), "button9.png");
    EXPECT_FLOAT_EQ(buttons[0]->getPosition().y, 100);
    // The width is taken before the tap and has to exceed 150. Otherwise the limit set by the
    // button would change nothing and the checks after the tap would prove little.
    const float wide = labels[0]->getContentSize().width;
    EXPECT_GT(wide, 150);
    tap(*buttons[0]);
    EXPECT_FLOAT_EQ(labels[0]->getMaxLineWidth(), 150);
    // Half a unit of tolerance is allowed over the limit of 150.
    EXPECT_LE(labels[0]->getContentSize().width, 150.5f);

    demo->removeAllChildren();
    // The third case adds no children, so the fourth can start without another clearing.
    demo->case3();
    EXPECT_EQ(demo->getChildrenCount(), 0u);

    demo->case4();
    boxes = childrenOf<StyledRichText>(*demo);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_FLOAT_EQ(boxes[0]->getContentSize().width, 200);
    EXPECT_TRUE(hasRun(*boxes[0], korvane::CLR::GOLDEN, 28));
    EXPECT_TRUE(hasRun(*boxes[0], korvane::CLR::RED, 32));
    EXPECT_TRUE(hasRun(*boxes[0], korvane::CLR::GREEN, 24));
    std::string shown;
    // Wrapping may cut the text into several runs, so they are joined before the search; a tag
    // split over two lines would be missed in a single run.
    for (auto& r : runs(*boxes[0])) shown += r->string;
    EXPECT_NE(shown.find("<br>"), std::string::npos);  // a line-break tag in plain text stays text
}

// The switch, the loaded module, the app object and the event listeners are all global, so this
// fixture puts them back around each test.
class DemoLoadTest : public viewstest::ViewsTest {
protected:
    // The module is emptied first, so that a value found later can only come from the test itself.
    void SetUp() override {
        ViewsTest::SetUp();
        korvane::Test.reset();
        korvane::MyApp::reset();
        korvane::MyApp::create();
    }
    // The scene is released before the globals are reset, and the base fixture is torn down last.
    void TearDown() override {
        scene.reset();
        korvane::Test.reset();
        korvane::ControlConstants.reset();
        korvane::MyApp::reset();
        korvane::globalDispatcher().removeAllListeners();
        ViewsTest::TearDown();
    }
    // The music hook is replaced before the scene is shown, so entering makes no real music calls.
    // The zero-length step then lets the scene run once without any time passing.
    void enterLogin() {
        scene = std::make_shared<korvane::LoginScene>();
        scene->music = [](korvane::LoginScene::MusicOp, const std::string&) {};
        scene->showWithScene();
        step(0);
    }
    std::shared_ptr<korvane::LoginScene> scene;
};

// Enters the login scene twice, first with the switch off and then on, so the switch is the
// difference between the two outcomes.
TEST_F(DemoLoadTest, OnlyTheTestEntranceSwitchLoadsTheModule) {
    ASSERT_FALSE(korvane::ControlConstants.ShowTestEntrance);
    enterLogin();
    // A whole second passes, so that a load put off to a later moment would be noticed as well.
    advance(1);
    EXPECT_FALSE(korvane::Test.has_value());

    scene.reset();
    // The switch has to be set before the scene is entered, since loading happens on entry.
    korvane::ControlConstants.ShowTestEntrance = true;
    enterLogin();
    ASSERT_TRUE(korvane::Test.has_value());
    // Both entries are tested for being set before they are called below.
    ASSERT_TRUE(korvane::Test->StyledRichTextTest && korvane::Test->CustomRichText);
    EXPECT_TRUE(korvane::Test->StyledRichTextTest());
    auto box = korvane::Test->CustomRichText({120, korvane::CLR::RED, 18});
    box->setText("x<br>y");
    // The break counts as an element of its own: "x", the break and "y" make three.
    EXPECT_EQ(box->elements().size(), 3u);
}

}  // namespace
