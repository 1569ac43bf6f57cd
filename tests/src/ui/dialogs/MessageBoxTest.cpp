// The message box: its rows against a fixed width table, then real boxes for alignment, height, scrolling
// and each box's own callbacks.
#include <gtest/gtest.h>

#include "engine/scene/Director.h"
#include "engine/ui/ScrollView.h"
#include "src/ui/LayerManager.h"
#include "src/ui/dialogs/MessageBox.h"
#include "tests/src/ui/ViewsFixture.h"

namespace {

using korvane::MessageBox;
using korvane::RichList;
using korvane::Segment;

// Round widths let the row cases be added up by hand, independent of a font: 10 for a byte, 6 for
// a space, 24 for a wide character.
korvane::CharWidths fixedWidths() {
    korvane::CharWidths w;
    w.bytes.fill(10);
    w.bytes[' '] = 6;
    w.wide = 24;
    return w;
}

// A segment with text alone; the tests set colour, strike or call on the result where they need
// them.
Segment seg(std::string text) {
    Segment s;
    s.text = std::move(text);
    return s;
}

// Joins the pieces of each row, so the row cases compare text only. Where one piece ends and the
// next begins is lost here, and so is the style, which has a test of its own below.
std::vector<std::string> rowTexts(const MessageBox::Rows& rows) {
    std::vector<std::string> out;
    for (const auto& row : rows) {
        std::string s;
        for (const auto& p : row) s += p.seg.text;
        out.push_back(s);
    }
    return out;
}

// One row layout case: name becomes the test's suffix, text mixes plain strings and segments, and
// rows holds the expected text of each row from top to bottom.
struct RowCase {
    const char* name;
    RichList text;
    const char* language;
    std::vector<std::string> rows;
};

class MessageBoxRows : public ::testing::TestWithParam<RowCase> {};

TEST_P(MessageBoxRows, Layout) {
    const auto& c = GetParam();
    EXPECT_EQ(rowTexts(MessageBox::stringReformat(c.text, fixedWidths(), c.language)), c.rows);
}

// Lengths around the row width of 450: 45 letters fill it exactly, 44 are the most a cut leaves on
// a row, and 40 leave room for a space and four more letters.
const std::string a40(40, 'a'), a44(44, 'a'), a45(45, 'a');

// A part that fits whole may fill the row to exactly 450, but a part that must be cut keeps its
// sum below 450. In "en" the cut goes back to just after the last space: 40 letters and a space
// make 406, and the ten b's would make 506, so they move down together. In "cn" four b's still fit
// (446) and the fifth (456) does not. Eighteen wide characters make 432, a nineteenth 456. Thirty
// a's and fourteen b's make 440, and a fifteenth b would reach 450.
INSTANTIATE_TEST_SUITE_P(
    Cases, MessageBoxRows,
    ::testing::Values(RowCase{"ExactlyFreeWidthJoins", {a45}, "en", {a45}},
                      // The 45th character brings the sum to exactly 450: it goes to the next row.
                      RowCase{"ExactSumGoesOn", {a45 + "b"}, "en", {a44, "ab"}},
                      RowCase{"EnglishCutsAfterLastSpace", {a40 + " bbbbbbbbbb"}, "en", {a40 + " ", "bbbbbbbbbb"}},
                      RowCase{"ChineseNeverLooksForSpaces", {a40 + " bbbbbbbbbb"}, "cn", {a40 + " bbbb", "bbbbbb"}},
                      RowCase{"EnglishLongWordCutBetweenCharacters", {std::string(50, 'a')}, "en", {a44, "aaaaaa"}},
                      RowCase{"WideCharacters",
                              {"啊啊啊啊啊啊啊啊啊啊啊啊啊啊啊啊啊啊啊啊"},
                              "cn",
                              {"啊啊啊啊啊啊啊啊啊啊啊啊啊啊啊啊啊啊", "啊啊"}},
                      RowCase{"TrailingBreakGivesTwoRows", {"x\n"}, "en", {"x", ""}},
                      RowCase{"TwoBreaksGiveThreeRows", {"\n\n"}, "en", {"", "", ""}},
                      RowCase{"PiecesShareTheRow",
                              {std::string(30, 'a'), seg(std::string(20, 'b'))},
                              "cn",
                              {std::string(30, 'a') + std::string(14, 'b'), "bbbbbb"}},
                      RowCase{"LongPartWrapsOverSeveralRows",
                              {std::string(100, 'c')},
                              "cn",
                              {a44.substr(0, 0) + std::string(44, 'c'), std::string(44, 'c'), std::string(12, 'c')}}),
    [](const auto& info) { return std::string(info.param.name); });

// Fifty letters are 500 wide, so the segment is cut into 44 and 6. Both halves must carry the
// colour and the strike, since each row is drawn from its own piece.
TEST(MessageBoxSplit, StyledPieceKeepsItsStyleOnEveryRow) {
    Segment red = seg(std::string(50, 'r'));
    red.color = korvane::Rgb{255, 0, 0};
    red.strike = true;
    const auto rows = MessageBox::stringReformat({red}, fixedWidths(), "en");
    ASSERT_EQ(rows.size(), 2u);
    for (const auto& row : rows) {
        ASSERT_EQ(row.size(), 1u);
        EXPECT_TRUE(row[0].styled);
        EXPECT_EQ(row[0].seg.color, red.color);
        EXPECT_TRUE(row[0].seg.strike.value_or(false));
    }
}

// The first letter is 10 wide against a limit of 5, so the first half is empty and the rest is the
// whole text, with nothing lost.
TEST(MessageBoxSplit, NotEvenOneCharacterFits) {
    const auto [first, rest] = MessageBox::splitAt("abc", 5, fixedWidths(), "en");
    EXPECT_EQ(first, "");
    EXPECT_EQ(rest, "abc");
    // A space that is itself the character that does not fit stays with the first half.
    const auto [f2, r2] = MessageBox::splitAt("aa bb", 26, fixedWidths(), "en");
    // 10 + 10 + 6 is exactly 26, so the space is the character that reaches the limit. Keeping it
    // in the first half makes the second half start with a letter.
    EXPECT_EQ(f2, "aa ");
    EXPECT_EQ(r2, "bb");
}

class MessageBoxBox : public viewstest::ViewsTest {
protected:
    // Opens the box through LayerManager, which gives it a parent and makes it known as "Popup11".
    // The result is null if the layer made is not a MessageBox. Tests that only look at layout
    // call MessageBox::create instead.
    static std::shared_ptr<MessageBox> open(engine::Value args) {
        return std::dynamic_pointer_cast<MessageBox>(korvane::LayerManager::createModal("Popup11", args));
    }
    // Sixty numbered lines; the break after the last one adds an empty row at the end.
    static std::string longText() {
        std::string s;
        for (int i = 0; i < 60; ++i) s += "line " + std::to_string(i) + "\n";
        return s;
    }
};

// A single row is centred whatever align asks for: 0 goes in and 1 comes out. The trailing break
// makes a second, empty row, which is enough to keep the requested 2. A short text still gets the
// minimum height.
TEST_F(MessageBoxBox, OneRowIsCentredAndTrailingBreakKeepsAlignment) {
    auto one = MessageBox::create(engine::Value::record({{"str", "Saved"}, {"align", 0}}));
    EXPECT_EQ(one->rows().size(), 1u);
    EXPECT_EQ(one->align(), 1);
    EXPECT_FLOAT_EQ(one->textHeight(), MessageBox::kMinTextHeight);
    auto two = MessageBox::create(engine::Value::record({{"str", "Saved\n"}, {"align", 2}}));
    EXPECT_EQ(two->rows().size(), 2u);
    EXPECT_EQ(two->align(), 2);
    EXPECT_FALSE(two->scrolls());
}

TEST_F(MessageBoxBox, CentredRowSitsInTheMiddleOfTheArea) {
    auto box = MessageBox::create(engine::Value::record({{"str", "Saved"}}));
    auto text = box->child("popup11Text");
    ASSERT_NE(text, nullptr);
    ASSERT_EQ(text->getChildrenCount(), 1u);
    const auto& label = *text->getChildren()[0];
    const float left = label.getPosition().x;
    // The label's x is its left edge, so what remains of the area after the label is the gap on
    // the right. Equal gaps mean the row is centred.
    const float right = MessageBox::kAreaWidth - left - label.getContentSize().width;
    EXPECT_NEAR(left, right, 0.01f);
    EXPECT_NEAR(label.getPosition().y, MessageBox::kMinTextHeight / 2, 0.01f);
}

// The first text makes two rows. If setString added to the old labels instead of replacing them,
// the count would be three, not one.
TEST_F(MessageBoxBox, SecondTextReplacesTheRows) {
    auto box = MessageBox::create(engine::Value::record({{"str", "one\ntwo"}}));
    box->setString(engine::Value("three"));
    EXPECT_EQ(box->child("popup11Text")->getChildrenCount(), 1u);
    EXPECT_EQ(box->text(), "three");
}

TEST_F(MessageBoxBox, LongTextFillsTheScreenAndScrolls) {
    auto box = open(engine::Value::record({{"str", longText()}, {"btnVisible", true}}));
    ASSERT_NE(box, nullptr);
    const float screen = engine::Director::instance().getVisibleSize().height;
    // The background grows with the text only up to the visible height; the rest of the text is
    // reached by scrolling.
    EXPECT_FLOAT_EQ(box->child("imgBack")->getContentSize().height, screen);
    EXPECT_TRUE(box->scrolls());
    EXPECT_TRUE(box->child<engine::ui::ScrollView>("scroll")->isBounceEnabled());
}

// A tap on the scroll area does not remove the box within the tap itself. The box still has its
// parent right afterwards, and 0.06 s later it is gone and its exit callback has run.
TEST_F(MessageBoxBox, MessageBoxTapOnScrollingTextClosesLater) {
    auto box = open(engine::Value::record({{"str", longText()}}));
    bool exited = false;
    box->setExitExtCallback([&] { exited = true; });
    tap(*box->child("scroll"));
    EXPECT_NE(box->getParent(), nullptr);
    advance(0.06f);
    EXPECT_EQ(box->getParent(), nullptr);
    EXPECT_TRUE(exited);
}

// Two boxes are open at once, and each must run its own callbacks. Within one box the exit
// callback comes before the button's, although it was set last here. Only the tapped button's call
// runs, so "lower quit" and "upper sure" stay out of the list.
TEST_F(MessageBoxBox, EachBoxRunsItsOwnCallbacksAfterItsExit) {
    std::vector<std::string> order;
    auto lower = open(engine::Value::record({{"str", "lower"}, {"btnVisible", true}}));
    lower->setSureCall([&] { order.push_back("lower sure"); }).setCancelCall([&] { order.push_back("lower quit"); });
    auto upper = MessageBox::create(engine::Value::record({{"str", "upper"}, {"btnVisible", true}}));
    // Added straight to the view, so LayerManager knows only the lower box under "Popup11". That
    // is why getModal gives null once the lower one has closed.
    view->addChild(upper, 6);
    upper->setCancelCall([&] { order.push_back("upper quit"); });
    upper->setSureCall([&] { order.push_back("upper sure"); });
    upper->setExitExtCallback([&] { order.push_back("upper exit"); });
    tap(*upper->btnQuit);
    tap(*lower->btnSure);
    EXPECT_EQ(order, (std::vector<std::string>{"upper exit", "upper quit", "lower sure"}));
    EXPECT_EQ(korvane::LayerManager::getModal("Popup11"), nullptr);
}

// A tap on a piece with a Handler runs the handler once and closes the box. A Marker piece has no
// handler here, yet a tap on it closes the box as well.
TEST_F(MessageBoxBox, TouchablePieceRunsItsActionAndCloses) {
    int runs = 0;
    Segment link = seg("Open");
    link.call.kind = korvane::SegmentCall::Kind::Handler;
    link.call.handler = [&] { ++runs; };
    Segment mark = seg("Mark");
    mark.call.kind = korvane::SegmentCall::Kind::Marker;
    // Made with empty parameters and filled by setString afterwards, so the touch handling must
    // also be set up for text that arrives late.
    auto box = MessageBox::create(MessageBox::Params{});
    view->addChild(box, 5);
    box->setString(RichList{link});
    tap(*box->child("popup11Text")->getChildren()[0]);
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(box->getParent(), nullptr);
    auto marked = MessageBox::create(MessageBox::Params{});
    view->addChild(marked, 5);
    marked->setString(RichList{mark});
    tap(*marked->child("popup11Text")->getChildren()[0]);
    EXPECT_EQ(marked->getParent(), nullptr);
}

// No button is tapped here: removing the parent screen must be enough to run the box's exit
// callback, so code waiting for the exit is told in this case too.
TEST_F(MessageBoxBox, BoxOnAScreenClosesWithIt) {
    auto screen = engine::Node::create();
    view->addChild(screen);
    auto box = MessageBox::create(engine::Value::record({{"str", "x"}}));
    screen->addChild(box);
    bool exited = false;
    box->setExitExtCallback([&] { exited = true; });
    screen->removeFromParent();
    EXPECT_TRUE(exited);
}

}  // namespace
