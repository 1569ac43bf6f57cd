// Layout files: reading through the search paths, errors that name the file and the fault, the
// layout pass with pins and percentages, timelines, and cloning a loaded subtree.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <typeinfo>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/ui/Layout.h"
#include "engine/ui/LayoutReader.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Widgets.h"
#include "support/TempDir.h"
#include "UiTestSupport.h"

using namespace engine;
using namespace engine::ui;

namespace {

// Gives each test a temporary directory on the search path. A test writes its JSON there with
// write() and reads it back through LayoutReader by bare name, so loads go through the same lookup
// as files on disk elsewhere.
class LayoutFileTest : public uitest::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        FileUtils::instance().addSearchPath(dir.str());
    }
    // Takes the bare name and adds the folder and extension itself: "Shop" becomes
    // layouts/Shop.json. The purge comes after the write because tests reuse a name, as "Bad" is
    // rewritten for each fault and read in between.
    void write(const std::string& name, const std::string& json) {
        dir.write("layouts/" + name + ".json", json);
        FileUtils::instance().purgeCachedEntries();
    }
    // Turns a failed load into its message, so that a test can search it. A layout that loads
    // gives "", in which no expected text is found, so a fault that goes unnoticed fails the
    // check. Only LayoutError is caught; another type of exception escapes and fails the test.
    std::string errorOf(const std::string& name) {
        try {
            LayoutReader::load(name);
        } catch (const LayoutError& e) {
            return e.what();
        }
        return "";
    }
    testsupport::TempDir dir;
};

}  // namespace

TEST_F(LayoutFileTest, LoadsATreeWithCommonAndWidgetProperties) {
    write("Shop", R"({"version": 1, "root": {"kind": "Panel", "name": "Shop", "size": [640, 960],
      "backgroundColor": "#102030", "children": [
        {"kind": "Button", "name": "btnBuy", "position": [100, 200], "anchor": [0, 0], "scale": [2, 1],
         "rotation": 15, "opacity": 128, "color": [255, 0, 0], "z": 3, "tag": 9, "visible": false,
         "touch": {"enabled": true, "swallow": false}, "normal": "buy.png", "title": "Buy", "titleSize": 30},
        {"kind": "Text", "name": "labName", "text": "Tank", "fontSize": 18, "textColor": [1, 2, 3, 4]},
        {"kind": "ListView", "name": "lst", "size": [200, 300], "itemsMargin": 4,
         "children": [{"kind": "Panel", "name": "r1", "size": [200, 40]}]}
      ]}})");
    // The file on disk is Shop.json, yet it is asked for with a .csb ending: the reader must map
    // the name before it looks for the file.
    auto root = LayoutReader::load("Shop.csb");
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->getName(), "Shop");
    // The cast doubles as the check of "kind": a node built as another class gives null here. The
    // raw pointer stays usable because root keeps its children alive.
    auto* b = dynamic_cast<Button*>(root->getChildByName("btnBuy").get());
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->getPosition(), Vec2(100, 200));
    EXPECT_EQ(b->getAnchorPoint(), Vec2(0, 0));
    EXPECT_FLOAT_EQ(b->getScaleX(), 2);
    EXPECT_FLOAT_EQ(b->getRotation(), 15);
    EXPECT_EQ(b->getOpacity(), 128);
    EXPECT_EQ(b->getColor(), Color3B(255, 0, 0));
    EXPECT_EQ(b->getLocalZOrder(), 3);
    EXPECT_EQ(b->getTag(), 9);
    EXPECT_FALSE(b->isVisible());
    EXPECT_FALSE(b->isSwallowTouches());
    EXPECT_EQ(b->getTitleText(), "Buy");
    EXPECT_EQ(b->getNormalImage(), "buy.png");
    auto* t = dynamic_cast<Text*>(root->getChildByName("labName").get());
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->getTextColor(), Color4B(1, 2, 3, 4));
    auto* lst = dynamic_cast<ListView*>(root->getChildByName("lst").get());
    ASSERT_NE(lst, nullptr);
    // A child written under a ListView must arrive as an item of the list, not merely as a child
    // node; "r1" is the one item.
    EXPECT_EQ(lst->getItems().size(), 1u);
    // "X", "X.json" and "X.csb" all name layouts/X.json.
    EXPECT_EQ(LayoutReader::fileFor("Shop"), "layouts/Shop.json");
    EXPECT_EQ(LayoutReader::fileFor("Shop.json"), "layouts/Shop.json");
}

// Runs each broken text through the file "Bad" and looks for a fragment of the message, so the
// wording around that fragment may change. Faults inside a node are located by a path of names.
TEST_F(LayoutFileTest, FaultsNameTheFileAndWhere) {
    struct Case {
        const char* json;
        const char* expected;
    };
    const Case cases[] = {
        {"{\n  \"root\": {\n    \"name\": \"a\",,\n  }\n}", "layouts/Bad.json: line 3, column 17"},
        {R"({"root": {"name": "Bad", "children": [{"name": "btnOk", "kind": "Button", "titel": "x"}]}})",
         "layouts/Bad.json: Bad/btnOk: unknown property \"titel\""},
        {R"({"root": {"name": "Bad", "children": [{"kind": "Text", "fontSize": "big"}]}})",
         "layouts/Bad.json: Bad/#0: \"fontSize\" must be a number"},
        {R"({"root": {"kind": "Gizmo"}})", "layouts/Bad.json: root: unknown kind \"Gizmo\""},
        {R"({"root": {"layout": {"lefty": 3}}})", "unknown layout setting \"lefty\""},
        {R"({"root": {"color": [300, 0, 0]}})", "\"color\" parts must be 0 to 255"},
        {R"({"root": {"kind": "LoadingBar", "direction": "up"}})", "one of left, right was expected"},
        {R"({"rooot": {}})", "unknown top-level property \"rooot\""},
        {R"({"root": {}, "timelines": {"intro": [30, 10]}})", "timeline \"intro\" must have 0 <= start <= end"},
        {R"({"root": {"frames": {"position": [{"frame": 0}]}}})", "needs \"frame\" and \"value\""},
        {R"({"root": {"kind": "Panel", "layoutType": "relative", "name": "R", "children": [
            {"name": "a"}, {"name": "b", "layout": {"align": "below", "relativeTo": "c"}}]}})",
         "R/b: \"relativeTo\": no sibling is named \"c\""},
        {R"({"root": {"kind": "Panel", "name": "P", "children": [
            {"name": "a"}, {"name": "b", "layout": {"align": "below", "relativeTo": "a"}}]}})",
         "P/b: \"relativeTo\" works only in a panel with \"layoutType\": \"relative\""},
        {R"({"root": {"kind": "Panel", "layoutType": "relative", "children": [
            {"name": "a", "layout": {"align": "leftOf", "relativeTo": "a"}}]}})",
         "names the node itself"},
        {R"({"root": {"layout": {"align": "above"}}})", "a sibling-relative \"align\" needs \"relativeTo\""},
        {R"({"root": {"layout": {"align": "top", "relativeTo": "a"}}})", "\"relativeTo\" needs a sibling-relative"},
    };
    // Opens 20000 objects, each with an array inside, and closes none of them. With the outer
    // object that is 40001 levels, so a reader that recursed without a limit could exhaust the
    // stack, and the message must speak of the depth, not of the missing ends.
    std::string deep = R"({"root": )";
    for (int i = 0; i < 20000; ++i) deep += R"({"children": [)";
    // Held as std::string because two of the texts are built at run time. 1e1000 does not fit a
    // double and fails in the JSON library; 1e39 fits a double but not a float, whose largest
    // value is about 3.4e38. The two maxLength values would turn into -1 and 0 if they were cut to
    // 32 bits, so the range must be checked before any narrowing. The last text nests 502 deep, so
    // the limit has to lie below that.
    const std::vector<std::pair<std::string, const char*>> hostile = {
        {R"({"root": {"fontSize": 1e1000}})", "layouts/Bad.json: [json.exception.out_of_range.406]"},
        {R"({"root": {"kind": "Text", "fontSize": 1e39}})", "\"fontSize\" is out of range"},
        {R"({"root": {"kind": "TextField", "maxLength": 18446744073709551615}})", "\"maxLength\" is out of range"},
        {R"({"root": {"kind": "TextField", "maxLength": -4294967296}})", "\"maxLength\" is out of range"},
        {deep, "layouts/Bad.json: nests deeper than"},
        // Deep and broken (no keys in the objects): too deep is named first, as the depth is the first check.
        {R"({"root": {"t": )" + std::string(500, '{'), "layouts/Bad.json: nests deeper than"},
    };
    for (const auto& [json, expected] : hostile) {
        // Each pass overwrites the same Bad.json. The errorOf after << runs only when the check
        // fails, to show the whole message.
        write("Bad", json);
        EXPECT_NE(errorOf("Bad.csb").find(expected), std::string::npos) << errorOf("Bad.csb");
    }
    for (const auto& c : cases) {
        write("Bad", c.json);
        EXPECT_NE(errorOf("Bad.csb").find(c.expected), std::string::npos) << errorOf("Bad.csb");
    }
    EXPECT_NE(errorOf("Nowhere.csb").find("layouts/Nowhere.json: no such layout file"), std::string::npos);
    // The capture has to exist before the call, since it is the log written by tryLoad that is
    // checked.
    LogCapture logs;
    std::string error;
    // Where load throws, tryLoad returns null and logs the file it looked for, here under its
    // mapped .json name.
    EXPECT_EQ(LayoutReader::tryLoad("Nowhere.csb", &error), nullptr);
    EXPECT_TRUE(logs.contains("layouts/Nowhere.json"));
}

TEST_F(LayoutFileTest, LayoutPassPinsEdgesStretchesAndPlacesByFractions) {
    // The root is designed at 100 x 100 and laid out at another size below, so a value that was
    // worked out while loading and kept would show up as a wrong box.
    write("Pins", R"({"root": {"kind": "Panel", "size": [100, 100], "children": [
        {"kind": "Panel", "name": "topBar", "size": [50, 40], "anchor": [0, 0],
         "layout": {"left": 10, "right": 10, "top": 0, "stretchWidth": true}},
        {"kind": "Panel", "name": "corner", "size": [20, 20], "anchor": [0.5, 0.5],
         "layout": {"right": 5, "bottom": 5}},
        {"kind": "Panel", "name": "half", "anchor": [0.5, 0.5], "size": [10, 10],
         "layout": {"percentPosition": [0.5, 0.25], "percentSize": [0.5, 0]},
         "children": [{"kind": "Node", "name": "inner", "size": [4, 4], "layout": {"percentPosition": [1, 1]}}]},
        {"kind": "Node", "name": "mid", "size": [30, 10], "layout": {"centerX": true, "top": 10}}
    ]}})");
    auto root = LayoutReader::load("Pins.csb");
    // The screen is taller than the design: everything is placed again against the new size.
    root->setContentSize({640, 1136});
    // Parents have to be done before their children: "inner" takes its fractions from "half",
    // whose width is itself a fraction of the root's.
    doLayout(*root);
    // Bounding boxes are compared, as they do not depend on the anchor; positions would differ
    // between the children with anchor 0 and those with 0.5.
    auto bb = [&](const char* n) { return root->findChildByName(n)->getBoundingBox(); };
    // Both side pins with stretchWidth set the width: 640 - 10 - 10 = 620. The y axis points up,
    // so the top pin gives 1136 - 0 - 40 = 1096.
    EXPECT_EQ(bb("topBar"), Rect(10, 1096, 620, 40));
    // Pins act on the box's edges and not on the anchor: x is 640 - 5 - 20 = 615 and y is the
    // bottom pin, 5.
    EXPECT_EQ(bb("corner"), Rect(615, 5, 20, 20));
    // A percentSize part of 0 leaves that side as it is, so the height stays 10 while the width
    // becomes 0.5 * 640 = 320. The position is (320, 284), and with the anchor in the middle the
    // box starts at 320 - 160 = 160 and 284 - 5 = 279.
    EXPECT_EQ(bb("half"), Rect(160, 279, 320, 10));
    // Fractions of 1 give the parent's full size, which is 320 x 10 after the pass.
    EXPECT_EQ(root->findChildByName("inner")->getPosition(), Vec2(320, 10));
    // Centred by its box: (640 - 30) / 2 = 305; from the top, 1136 - 10 - 10 = 1116.
    EXPECT_EQ(bb("mid"), Rect(305, 1116, 30, 10));
    // Nothing is scaled.
    EXPECT_FLOAT_EQ(root->findChildByName("topBar")->getScaleX(), 1);
}

// Margins are written left, top, right, bottom. A vertical panel fills from the top down and a
// horizontal one from the left, each child starting where the one before it and its margin end.
TEST_F(LayoutFileTest, VerticalAndHorizontalPanelsArrangeTheirChildren) {
    write("Rows", R"({"root": {"kind": "Panel", "layoutType": "vertical", "size": [200, 300], "children": [
        {"kind": "Node", "name": "a", "size": [50, 40], "layout": {"margin": [5, 10, 0, 0]}},
        {"kind": "Node", "name": "b", "size": [60, 30], "layout": {"align": "right", "margin": [0, 5, 8, 0]}},
        {"kind": "Panel", "name": "row", "layoutType": "horizontal", "size": [200, 50], "children": [
            {"kind": "Node", "name": "c", "size": [20, 20], "layout": {"margin": [4, 0, 6, 0]}},
            {"kind": "Node", "name": "d", "size": [20, 20], "layout": {"align": "bottom"}}]}
    ]}})");
    auto root = LayoutReader::load("Rows");
    doLayout(*root);
    auto bb = [&](const char* n) { return root->findChildByName(n)->getBoundingBox(); };
    // From the top: 300 - 10 - 40 = 250, and 5 in from the left.
    EXPECT_EQ(bb("a"), Rect(5, 250, 50, 40));
    // Starts under "a": 250 - 5 - 30 = 215. Aligned right, x is 200 - 8 - 60 = 132.
    EXPECT_EQ(bb("b"), Rect(132, 215, 60, 30));
    EXPECT_EQ(bb("row"), Rect(0, 165, 200, 50));
    // With no "align" a child of a horizontal panel sits at the top: 50 - 20 = 30.
    EXPECT_EQ(bb("c"), Rect(4, 30, 20, 20));
    // x adds up what comes before: 4 + 20 + 6 = 30, where 6 is the right margin of "c". The bottom
    // alignment gives y 0.
    EXPECT_EQ(bb("d"), Rect(30, 0, 20, 20));
}

TEST_F(LayoutFileTest, RelativePanelPlacesChildrenInItAndBesideNamedSiblings) {
    // The anchor and a scale matter: boxes, not positions, are lined up. Children come in an order where
    // some name a sibling that is placed after them.
    write("Rel", R"({"root": {"kind": "Panel", "layoutType": "relative", "size": [400, 300], "children": [
        {"kind": "Node", "name": "tip", "size": [20, 10], "layout": {"align": "above", "relativeTo": "btnOk",
         "margin": [0, 0, 0, 4]}},
        {"kind": "Node", "name": "btnOk", "size": [100, 40], "anchor": [0, 1],
         "layout": {"align": "center"}},
        {"kind": "Node", "name": "aboveLeft", "size": [30, 10], "layout": {"align": "aboveLeft", "relativeTo": "btnOk",
         "margin": [5, 0, 0, 2]}},
        {"kind": "Node", "name": "aboveRight", "size": [30, 10], "layout": {"align": "aboveRight",
         "relativeTo": "btnOk", "margin": [0, 0, 6, 0]}},
        {"kind": "Node", "name": "belowLeft", "size": [30, 10], "layout": {"align": "belowLeft", "relativeTo": "btnOk",
         "margin": [0, 3, 0, 0]}},
        {"kind": "Node", "name": "below", "size": [30, 10], "scale": 2, "layout": {"align": "below",
         "relativeTo": "btnOk"}},
        {"kind": "Node", "name": "belowRight", "size": [30, 10], "layout": {"align": "belowRight",
         "relativeTo": "btnOk"}},
        {"kind": "Node", "name": "leftOfTop", "size": [10, 20], "layout": {"align": "leftOfTop", "relativeTo": "btnOk",
         "margin": [0, 1, 8, 0]}},
        {"kind": "Node", "name": "leftOf", "size": [10, 20], "layout": {"align": "leftOf", "relativeTo": "btnOk"}},
        {"kind": "Node", "name": "leftOfBottom", "size": [10, 20], "layout": {"align": "leftOfBottom",
         "relativeTo": "btnOk", "margin": [0, 0, 0, 2]}},
        {"kind": "Node", "name": "rightOfTop", "size": [10, 20], "layout": {"align": "rightOfTop",
         "relativeTo": "btnOk", "margin": [7, 0, 0, 0]}},
        {"kind": "Node", "name": "rightOf", "size": [10, 20], "layout": {"align": "rightOf", "relativeTo": "rightOfTop"}},
        {"kind": "Node", "name": "rightOfBottom", "size": [10, 20], "layout": {"align": "rightOfBottom",
         "relativeTo": "btnOk"}},
        {"kind": "Node", "name": "corner", "size": [50, 20], "layout": {"align": "topRight", "margin": [0, 3, 4, 0]}},
        {"kind": "Node", "name": "underCorner", "size": [50, 20], "layout": {"align": "below", "relativeTo": "corner"}}
    ]}})");
    auto root = LayoutReader::load("Rel.csb");
    // Laid out again at another size: the whole group follows the centred button.
    root->setContentSize({600, 500});
    doLayout(*root);
    auto bb = [&](const char* n) { return root->findChildByName(n)->getBoundingBox(); };
    // btnOk: 100 x 40 centred in 600 x 500: x 250..350, y 230..270.
    struct Case {
        const char* name;
        Rect box;
    };
    // The margin on the side facing the sibling is the gap, and the one on a lined-up edge pushes
    // inwards. "rightOfTop" starts at 350 + 7 = 357 with its top at 270, so y is 250; "rightOf"
    // then starts at 357 + 10 = 367. "corner" is placed in the panel itself: 600 - 4 - 50 = 546
    // and 500 - 3 - 20 = 477, and "underCorner" hangs below it at 477 - 20 = 457.
    const Case cases[] = {
        {"btnOk", Rect(250, 230, 100, 40)},
        {"tip", Rect(290, 274, 20, 10)},         // above, centred, 4 up
        {"aboveLeft", Rect(255, 272, 30, 10)},   // left edges lined up, pushed in 5
        {"aboveRight", Rect(314, 270, 30, 10)},  // right edges lined up, pushed in 6
        {"belowLeft", Rect(250, 217, 30, 10)},   // 3 below
        {"below", Rect(270, 210, 60, 20)},       // scaled twice: its box is centred
        {"belowRight", Rect(320, 220, 30, 10)},
        {"leftOfTop", Rect(232, 249, 10, 20)},  // 8 to the left, tops lined up and pushed down 1
        {"leftOf", Rect(240, 240, 10, 20)},
        {"leftOfBottom", Rect(240, 232, 10, 20)},
        {"rightOfTop", Rect(357, 250, 10, 20)},
        {"rightOf", Rect(367, 250, 10, 20)},  // beside a sibling that is itself placed by one
        {"rightOfBottom", Rect(350, 230, 10, 20)},
        {"corner", Rect(546, 477, 50, 20)},
        {"underCorner", Rect(546, 457, 50, 20)},
    };
    for (const auto& c : cases) EXPECT_EQ(bb(c.name), c.box) << c.name;
}

// The panel is built in code because the reader refuses a file that names an unknown sibling; the
// layout pass still has to cope with one by itself, and with two children that wait for each
// other.
TEST_F(LayoutFileTest, RelativePanelLeavesChildrenOfAMissingOrLoopingSiblingWhereTheyAre) {
    auto panel = Layout::create();
    panel->setLayoutType(Layout::Type::Relative);
    panel->setContentSize({200, 200});
    using A = LayoutSettings::Align;
    auto add = [&](const char* name, A align, const char* to) {
        auto w = Widget::create();
        w->setName(name);
        w->setContentSize({10, 10});
        // (1, 2) is a mark that no placement in this panel would give, so finding it afterwards
        // shows that the child was not moved.
        w->setPosition(1, 2);
        w->layoutSettings().align = align;
        w->layoutSettings().relativeTo = to;
        panel->addChild(w);
        return w;
    };
    // "a" and "b" each name the other, so neither can be placed first; the pass has to notice this
    // and end.
    auto a = add("a", A::BelowCenter, "b");
    auto b = add("b", A::AboveCenter, "a");
    auto lost = add("lost", A::LeftOfCenter, "nobody");
    auto fine = add("fine", A::Center, "");
    LogCapture logs;
    panel->doLayout();
    for (auto* w : {a.get(), b.get(), lost.get()}) EXPECT_EQ(w->getPosition(), Vec2(1, 2)) << w->getName();
    // One child that cannot be placed must not hold up the rest. The position is the middle of the
    // 200 x 200 panel, as the widget's anchor is at its centre.
    EXPECT_EQ(fine->getPosition(), Vec2(100, 100));
    EXPECT_TRUE(logs.contains("\"lost\" cannot be placed beside \"nobody\""));
    EXPECT_TRUE(logs.contains("\"a\" cannot be placed beside \"b\""));
}

TEST_F(LayoutFileTest, TimelinesPlayAtSixtyFramesASecondAndReportTheirEnd) {
    // Position and opacity run smoothly between keys, while visible and image hold a key's value
    // until the next key. Keys are absolute frames: "outro" starts at 60, so its hide at 75 comes
    // 15 frames into the range.
    write("Anim", R"({"root": {"name": "Anim", "children": [
        {"kind": "Image", "name": "img", "image": "a.png", "frames": {
           "position": [{"frame": 0, "value": [0, 0]}, {"frame": 60, "value": [120, 60]}],
           "opacity": [{"frame": 0, "value": 0}, {"frame": 30, "value": 255}],
           "visible": [{"frame": 0, "value": true}, {"frame": 75, "value": false}],
           "image": [{"frame": 0, "value": "a.png"}, {"frame": 45, "value": "b.png"}]}}]},
      "timelines": {"intro": [0, 60], "outro": [60, 90]}})");
    auto loaded = LayoutReader::loadWithTimeline("Anim.csb");
    scene->addChild(loaded.root);
    auto tl = loaded.timeline;
    auto* img = dynamic_cast<ImageView*>(loaded.root->getChildByName("img").get());
    ASSERT_NE(img, nullptr);
    std::vector<std::string> ended;
    // Collects the range name at each end, which lets the checks below count both single plays and
    // loops.
    tl->setEndCallback([&](const std::string& r) { ended.push_back(r); });
    loaded.root->runAction(tl);
    ASSERT_TRUE(tl->play("intro", false));
    frames(30);  // half a second: frame 30
    // Halfway through the 60 frames the x is half of 120. The tolerance allows for time being
    // summed from float steps; opacity has already reached its last key at frame 30.
    EXPECT_NEAR(img->getPosition().x, 60, 0.5);
    EXPECT_EQ(img->getOpacity(), 255);
    EXPECT_EQ(img->getImage(), "a.png");
    frames(15);
    EXPECT_EQ(img->getImage(), "b.png");
    EXPECT_TRUE(ended.empty());
    // 30 + 15 + 16 = 61 steps, one past the range's end at 60, so that rounding cannot leave the
    // clock just short of it. The position then rests exactly on the last key.
    frames(16);
    EXPECT_EQ(ended, (std::vector<std::string>{"intro"}));
    EXPECT_EQ(img->getPosition(), Vec2(120, 60));
    EXPECT_FALSE(tl->isPlaying());

    tl->play("outro", true);
    // 60 + 20 = frame 80, past the key at 75 that hides the image.
    frames(20);
    EXPECT_FALSE(img->isVisible());
    // 31 steps in all for a range of 30 frames: the first loop is over and the second has begun.
    frames(11);
    EXPECT_EQ(ended.size(), 2u);    // each loop's end
    EXPECT_TRUE(img->isVisible());  // back at the range's start
    frames(30);
    EXPECT_EQ(ended.size(), 3u);
    // An unknown range is refused by the return value, not by an exception.
    EXPECT_FALSE(tl->play("missing", false));

    // A fresh timeline from the file runs on a second copy of the layout.
    auto second = LayoutReader::load("Anim.csb");
    // Tracks name their nodes by path, so a timeline is not tied to the tree it was read with and
    // finds its targets in the tree it runs on.
    auto tl2 = LayoutReader::createTimeline("Anim.csb");
    scene->addChild(second);
    second->runAction(tl2);
    // Jumping to a frame must apply its values at once, as no frame is run before the check.
    tl2->gotoFrameAndPause(60);
    EXPECT_EQ(second->getChildByName("img")->getPosition(), Vec2(120, 60));
}

// Follows the usual way to fill a list: a hidden row in the layout serves as a pattern, and each
// entry gets a clone of it with its own text.
TEST_F(LayoutFileTest, ALoadedRowClonesIntoAList) {
    write("Rows", R"({"root": {"kind": "Panel", "size": [300, 200], "children": [
        {"kind": "ListView", "name": "lst", "size": [300, 200]},
        {"kind": "Panel", "name": "rowTemplate", "size": [300, 50], "visible": false, "children": [
            {"kind": "Text", "name": "labName", "text": "-", "position": [50, 25]},
            {"kind": "Button", "name": "btnGo", "normal": "go.png", "position": [250, 25], "title": "Go"}]}]}})");
    auto root = LayoutReader::load("Rows");
    auto* lst = dynamic_cast<ListView*>(root->getChildByName("lst").get());
    auto tmpl = std::dynamic_pointer_cast<Widget>(root->getChildByName("rowTemplate"));
    ASSERT_TRUE(lst && tmpl);
    for (const char* name : {"Ann", "Ben", "Cid"}) {
        auto row = tmpl->cloneWidget();
        // The pattern is hidden in the file, so each row is shown explicitly.
        row->setVisible(true);
        dynamic_cast<Text&>(*row->getChildByName("labName")).setString(name);
        lst->pushBackCustomItem(row);
    }
    ASSERT_EQ(lst->getItems().size(), 3u);
    EXPECT_EQ(dynamic_cast<Text&>(*lst->getItem(2)->getChildByName("labName")).getString(), "Cid");
    // The pattern still holds its own text: a clone must have its own children, or the last name
    // set would appear in every row and here too.
    EXPECT_EQ(dynamic_cast<Text&>(*tmpl->getChildByName("labName")).getString(), "-");
    EXPECT_EQ(dynamic_cast<Button&>(*lst->getItem(0)->getChildByName("btnGo")).getTitleText(), "Go");
}

TEST_F(LayoutFileTest, ShippedGalleryHoldsEveryKind) {
    FileUtils::instance().addSearchPath((testsupport::sourceDir() / "res").string());
    auto root = LayoutReader::load("WidgetGallery.csb");
    std::set<std::string> kinds;
    // typeid on a reference gives the node's real class, so the set counts distinct classes
    // however often each occurs. Returning true has to keep the walk going; a walk that ended at
    // the first node would leave a single name.
    root->enumerateChildren([&](Node& n) {
        kinds.insert(typeid(n).name());
        return true;
    });
    EXPECT_GE(kinds.size(), 20u);
}

namespace {

// What a loaded tree shows of itself: every node's kind and common properties, widget settings, texts,
// and the timeline's ranges and tracks. Two reads of one file must give the same description.
void describe(std::ostream& o, const Node& n, int depth) {
    // The indent carries the depth, so equal nodes under different parents give different text.
    // Opacity and colour parts go through int, as byte-sized values would be streamed as
    // characters.
    o << std::string(static_cast<std::size_t>(depth), ' ') << typeid(n).name() << " '" << n.getName() << "' tag "
      << n.getTag() << " z " << n.getLocalZOrder() << " at " << n.getPosition().x << "," << n.getPosition().y
      << " anchor " << n.getAnchorPoint().x << "," << n.getAnchorPoint().y << " size " << n.getContentSize().width
      << "x" << n.getContentSize().height << " scale " << n.getScaleX() << "," << n.getScaleY() << " turn "
      << n.getRotation() << " shown " << n.isVisible() << " opacity " << int(n.getOpacity()) << " colour "
      << int(n.getColor().r) << "," << int(n.getColor().g) << "," << int(n.getColor().b);
    // Only what is printed here is compared, so a new widget property needs its own entry before
    // the tests below can see it. A pin that is not set prints as -1.
    if (auto* w = dynamic_cast<const Widget*>(&n)) {
        const LayoutSettings& l = w->layoutSettings();
        o << " touch " << w->isTouchEnabled() << w->isSwallowTouches() << " enabled " << w->isEnabled() << " bright "
          << w->isBright() << " pins " << l.left.value_or(-1) << "," << l.right.value_or(-1) << ","
          << l.top.value_or(-1) << "," << l.bottom.value_or(-1) << " stretch " << l.stretchWidth << l.stretchHeight
          << " centre " << l.centerX << l.centerY << " align " << int(l.align) << " to '" << l.relativeTo << "' margin "
          << l.marginLeft << "," << l.marginTop << "," << l.marginRight << "," << l.marginBottom;
    }
    if (auto* t = dynamic_cast<const Text*>(&n)) o << " text '" << t->getString() << "'";
    if (auto* b = dynamic_cast<const Button*>(&n))
        o << " title '" << b->getTitleText() << "' image '" << b->getNormalImage() << "'";
    o << "\n";
    // Children are printed in the order the node keeps them, so a difference in order alone makes
    // two descriptions differ.
    for (auto& c : n.getChildren()) describe(o, *c, depth + 1);
}

// Adds the timeline's ranges and tracks to the tree's text. Both root and timeline must be set, as
// they are used without a check.
std::string describe(const LoadedLayout& l) {
    std::ostringstream o;
    describe(o, *l.root, 0);
    for (auto& [name, r] : l.timeline->ranges()) o << "range " << name << " " << r.start << "-" << r.end << "\n";
    for (auto& t : l.timeline->tracks()) {
        o << "track " << t.nodePath << " " << int(t.property);
        for (auto& k : t.keys)
            o << " [" << k.frame << " " << k.a << " " << k.b << " " << int(k.ease) << " " << k.image << "]";
        o << "\n";
    }
    return o.str();
}

// Read in binary so that the bytes reach the parser unchanged, line ends included. A file that
// cannot be opened gives an empty string.
std::string readText(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace

// The reader takes the text's events straight into its own items; the library's document of the same
// text is the reference: key order, repeated keys and number kinds must come out alike.
TEST_F(LayoutFileTest, EveryShippedLayoutReadsAsFromTheLibrarysDocument) {
    const auto res = testsupport::sourceDir() / "res";
    FileUtils::instance().addSearchPath(res.string());
    FileUtils::instance().addSearchPath((res / "UI").string());
    std::size_t files = 0;
    for (auto& e : std::filesystem::directory_iterator(res / "layouts")) {
        if (e.path().extension() != ".json") continue;
        const std::string text = readText(e.path()), file = "layouts/" + e.path().filename().string();
        // The same text goes two ways: parse reads it directly, and build takes the document the
        // library made of it. A difference points to the direct reading.
        const std::string fromText = describe(LayoutReader::parse(text, file));
        EXPECT_EQ(fromText, describe(LayoutReader::build(nlohmann::json::parse(text), file))) << file;
        ++files;
    }
    // Without a lower bound an almost empty folder would pass, as the loop would have compared
    // next to nothing.
    EXPECT_GT(files, 200u);
}

TEST_F(LayoutFileTest, KeysInAnyOrderAndRepeatedKeysReadAsTheLibraryKeepsThem) {
    // The same node three ways: keys in order, shuffled, and with a key given twice (the last one counts).
    const char* forms[] = {
        R"({"root": {"kind": "Panel", "name": "P", "size": [100, 50], "children": [
             {"kind": "Text", "name": "a", "text": "x", "position": [1, 2], "layout": {"left": 3, "top": 4}},
             {"kind": "Button", "name": "b", "title": "Go", "z": 2}]}, "timelines": {"in": [0, 5]}})",
        R"({"timelines": {"in": [0, 5]}, "root": {"children": [
             {"layout": {"top": 4, "left": 3}, "position": [1, 2], "text": "x", "name": "a", "kind": "Text"},
             {"z": 2, "title": "Go", "name": "b", "kind": "Button"}], "size": [100, 50], "name": "P", "kind": "Panel"}})",
        R"({"root": {"kind": "Panel", "name": "Q", "size": [100, 50], "name": "P", "children": [
             {"kind": "Text", "name": "a", "text": "y", "position": [1, 2], "text": "x", "layout": {"left": 3, "top": 4}},
             {"kind": "Button", "name": "b", "title": "Go", "z": 7, "z": 2}]}, "timelines": {"in": [9, 9], "in": [0, 5]}})",
    };
    std::vector<std::string> described;
    for (const char* text : forms) {
        // Compares the two ways of reading for each form by itself; the checks after the loop then
        // compare the forms with one another. In the third form the earlier values (name Q, text
        // y, z 7, range [9, 9]) must leave no trace.
        EXPECT_EQ(describe(LayoutReader::build(nlohmann::json::parse(text), "x.json")),
                  describe(LayoutReader::parse(text, "x.json")));
        described.push_back(describe(LayoutReader::parse(text, "x.json")));
    }
    EXPECT_EQ(described[1], described[0]);
    EXPECT_EQ(described[2], described[0]);
    // Of two faults in one node the first by key is reported, whatever the order in the file.
    write("Bad", R"({"root": {"zebra": 1, "apple": 2}})");
    EXPECT_NE(errorOf("Bad.csb").find("unknown property \"apple\""), std::string::npos) << errorOf("Bad.csb");
}

// A node hook may load another layout while its own file is being read: both trees come out whole.
TEST_F(LayoutFileTest, ALayoutLoadedFromANodeHookLeavesTheOuterReadWhole) {
    write("Inner", R"({"root": {"name": "Inner", "children": [{"kind": "Text", "name": "labIn", "text": "inside"}]}})");
    write("Outer", R"({"root": {"name": "Outer", "children": [
        {"kind": "Panel", "name": "slot", "size": [10, 10]},
        {"kind": "Text", "name": "labAfter", "text": "after the slot, a long text that is no short string"}]}})");
    NodePtr inner;
    // The name must already be set when the hook runs, since the hook goes by it. The test on
    // inner keeps the load to a single time; it runs in the middle of reading Outer, so the reader
    // may not share unfinished state between two reads.
    LayoutReader::setNodeHook([&](Node& n) {
        if (n.getName() == "slot" && !inner) inner = LayoutReader::load("Inner.csb");
    });
    auto outer = LayoutReader::load("Outer.csb");
    // The hook is set on the class, not on a reader of this test, and it refers to the local
    // inner. It is taken off before the first ASSERT, which could leave the test early and let the
    // hook outlive that variable.
    LayoutReader::setNodeHook(nullptr);
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(dynamic_cast<Text&>(*inner->getChildByName("labIn")).getString(), "inside");
    // This node is read after the nested load, so it shows whether the outer text survived it. A
    // long string needs memory of its own, where one that was overwritten or freed would show.
    EXPECT_EQ(dynamic_cast<Text&>(*outer->getChildByName("labAfter")).getString(),
              "after the slot, a long text that is no short string");
    EXPECT_NE(outer->getChildByName("slot"), nullptr);
}
