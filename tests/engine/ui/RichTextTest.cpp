// Rich text: wrapping at the width, line breaks, reported size, images and custom nodes, taps on runs.
#include <gtest/gtest.h>

#include "engine/scene/Label.h"
#include "engine/ui/RichText.h"
#include "UiTestSupport.h"

using namespace engine;
using namespace engine::ui;
using uitest::UiTest;

// Measures the text unwrapped first, so the wrapped half of the test can use the run's own width
// instead of a fixed number that depends on the font.
TEST_F(UiTest, RichTextWrapsByWordsAtTheWidthAndReportsItsSize) {
    auto r = RichText::create();
    r->pushBackElement(RichElement::textRun(0, {255, 255, 255}, 255, "one two three four five six", "", 20));
    float oneLine = r->getContentSize().width;
    EXPECT_EQ(r->lineCount(), 1);
    EXPECT_NEAR(oneLine, Label::measure("one two three four five six", 20).width, 2);

    // Set after the element was pushed, so the existing text must be laid out again. Half the
    // one-line width cannot hold the run, which forces at least one break.
    r->setWrapWidth(oneLine / 2);
    EXPECT_GE(r->lineCount(), 2);
    // With a wrap width set, the reported width is that width, not the width of the longest line.
    EXPECT_FLOAT_EQ(r->getContentSize().width, oneLine / 2);
    for (auto& p : r->pieces()) {
        EXPECT_LE(p.rect.maxX(), oneLine / 2 + 0.5f) << p.text;
        // Words stay whole.
        EXPECT_EQ(p.text.find("fi ve"), std::string::npos);
    }
    float lineH = Label::measure("one", 20).height;
    EXPECT_NEAR(r->getContentSize().height, lineH * static_cast<float>(r->lineCount()), 1);
}

TEST_F(UiTest, RichTextMixesRunsImagesNodesAndLineBreaks) {
    auto r = RichText::create();
    r->pushBackElement(RichElement::textRun(0, {255, 0, 0}, 255, "Gold ", "", 24));
    r->pushBackElement(RichElement::image(0, {255, 255, 255}, 255, "icon.png", {30, 30}));
    auto custom = Node::create();
    custom->setContentSize({40, 40});
    r->pushBackElement(RichElement::custom(0, custom));
    r->pushBackElement(RichElement::newLine());
    RichElement tail = RichElement::textRun(0, {0, 255, 0}, 255, "line two\nline three", "", 24);
    tail.underline = true;
    tail.strikethrough = true;
    r->pushBackElement(tail);
    // No wrap width is set, so the breaks come only from the newLine element and the "\n" inside
    // the tail: two breaks, three lines.
    EXPECT_EQ(r->lineCount(), 3);
    // Stops the test here if pieces are missing, because indices up to 4 are read below.
    ASSERT_GE(r->pieces().size(), 5u);
    // The first line is as tall as its tallest piece (the 40 high node).
    auto& pieces = r->pieces();
    EXPECT_EQ(pieces[2].rect.size, Size(40, 40));
    EXPECT_FLOAT_EQ(pieces[1].rect.minX(), pieces[0].rect.maxX());
    // y points up, so the first line's bottom must lie at or above the second line's top, give or
    // take half a unit.
    EXPECT_GT(pieces[0].rect.minY(), pieces[3].rect.maxY() - 0.5f);
    EXPECT_EQ(pieces[3].text, "line two");
    EXPECT_EQ(pieces[4].text, "line three");
}

TEST_F(UiTest, RichTextLongWordBreaksByLettersAndCjkBreaksAnywhere) {
    auto r = RichText::create();
    r->setWrapWidth(60);
    r->pushBackElement(RichElement::textRun(0, {255, 255, 255}, 255, "Supercalifragilistic", "", 20));
    EXPECT_GE(r->lineCount(), 2);
    for (auto& p : r->pieces()) EXPECT_LE(p.rect.size.width, 60.5f);
    r->clearElements();
    // There are no spaces to break at, and the wrap width of 60 has to survive clearElements for
    // this to reach two lines.
    r->pushBackElement(RichElement::textRun(0, {255, 255, 255}, 255, "我们的坦克部队已经出发了", "", 20));
    EXPECT_GE(r->lineCount(), 2);
}

TEST_F(UiTest, TapsOnATaggedRunReportTheTag) {
    auto r = RichText::create();
    r->pushBackElement(RichElement::textRun(0, {255, 255, 255}, 255, "Player ", "", 24));
    r->pushBackElement(RichElement::textRun(42, {0, 200, 255}, 255, "Bob", "", 24));
    r->setPosition(200, 200);
    scene->addChild(r);
    std::vector<int> tags;
    r->setRunTouchCallback([&](RichText*, int tag, const RichElement& e) {
        tags.push_back(tag);
        EXPECT_EQ(e.text, "Bob");
    });
    // Piece rects are in the rich text's own space, so their centres are converted to world space
    // before tapping.
    const auto& bob = r->pieces().at(1).rect;
    Vec2 onBob = r->convertToWorldSpace({bob.midX(), bob.midY()});
    const auto& player = r->pieces().at(0).rect;
    Vec2 onPlayer = r->convertToWorldSpace({player.midX(), player.midY()});
    tap(onPlayer);
    // The first run has tag 0, which reports no tap.
    EXPECT_TRUE(tags.empty());
    tap(onBob);
    EXPECT_EQ(tags, (std::vector<int>{42}));
    // The result is the element's index in push order, 1, not its tag 42.
    EXPECT_EQ(r->elementAt(onBob), 1);
}
