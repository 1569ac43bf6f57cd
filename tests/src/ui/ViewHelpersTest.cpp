// View base and helpers, word images by language, floating notices and the message box.
#include <gtest/gtest.h>

#include <stdexcept>

#include "engine/core/Log.h"
#include "engine/platform/FileUtils.h"
#include "engine/scene/Director.h"
#include "engine/scene/Label.h"
#include "engine/scene/Touch.h"
#include "engine/ui/LayoutReader.h"
#include "engine/ui/Widgets.h"
#include "src/core/app/ColorConfig.h"
#include "src/core/app/MyApp.h"
#include "src/core/app/TextIds.h"
#include "src/ui/ActionNotice.h"
#include "src/ui/LayerManager.h"
#include "src/ui/dialogs/MessageBox.h"
#include "src/ui/PressedRow.h"
#include "src/ui/ViewClasses.h"
#include "src/core/app/ViewLang.h"
#include "src/ui/ViewsHelper.h"
#include "support/TempDir.h"
#include "tests/src/ui/ViewsFixture.h"
#include "tests/src/ui/WorldViewsDouble.h"

namespace {

using korvane::LayerManager;
using korvane::ViewBase;
using korvane::ViewsHelper;

// Checks the building blocks that screens are made of: loading and binding a layout, fitting it to
// the screen, pressed rows, tab buttons, timed effects, language images, notices and the message
// box. Many cases write a small layout of their own into a temporary folder and load it as a
// screen would, so they do not depend on the shipped art. Touches go through the real dispatcher
// and time moves only through advance and step, so the checks on either side of a deadline give
// exact bounds. The later fixtures cover the discount box, list rows and the root widget's hooks.
class ViewHelpersTest : public viewstest::ViewsTest {
protected:
    void SetUp() override {
        ViewsTest::SetUp();
        useStandInMailbox();
    }
    // A layout of our own in front of the shipped ones.
    void writeLayout(const std::string& name, const std::string& rootJson) {
        // Wraps the root in the versioned document the reader expects. The file is a .json while
        // views ask for a .csb: writeLayout("Bound", ...) writes layouts/Bound.json, and
        // ViewBase("Bound.csb") finds it.
        files.write("layouts/" + name + ".json", "{\"version\": 1, \"root\": " + rootJson + "}");
        // `true` puts the folder in front of the other search paths, so a layout written here wins
        // over a shipped one of the same name.
        engine::FileUtils::instance().addSearchPath(files.str() + "/", true);
    }
    // A member, so that the folder lasts as long as the case that loads from it.
    testsupport::TempDir files;
};

TEST_F(ViewHelpersTest, NodesNamedAfterACustomKindGetItsOperations) {
    // A name matches its kind either exactly or with a number behind it, at any depth. PartShow is
    // there to show that a name which is only the beginning of the kind does not match.
    writeLayout("BindTest", R"({"kind": "Panel", "name": "BindTest", "children": [
        {"name": "PartShowBox"}, {"name": "PartShowBox1"}, {"name": "PartShow"},
        {"kind": "Panel", "name": "pnl", "children": [{"name": "PartShowBox2"}]}]})");
    std::vector<std::string> bound;
    // Registered before the view is made, because the binder runs while the view loads its layout.
    ViewsHelper::registerCustomWidgetFunctionBind("PartShowBox",
                                                  [&](engine::Node& n) { bound.push_back(n.getName()); });
    auto view = std::make_shared<korvane::ViewClass<>>("BindTest");
    // Sorted, so the check does not depend on the order in which the tree is walked.
    std::sort(bound.begin(), bound.end());
    EXPECT_EQ(bound, (std::vector<std::string>{"PartShowBox", "PartShowBox1", "PartShowBox2"}));
    EXPECT_EQ(view->getResourceNode()->getContentSize(), ViewsHelper::screenSize());

    // A loader outside a view binds nothing; a kind without a binder does nothing.
    bound.clear();
    engine::ui::LayoutReader::load("BindTest.csb");
    ViewsHelper::bindFunctions("NoKind", *view);
    EXPECT_TRUE(bound.empty());
}

TEST_F(ViewHelpersTest, BindingKeepsNamedNodesAndSendsTheirTouchesToTheNamedMethod) {
    writeLayout("Bound", R"({"kind": "Panel", "name": "Bound", "children": [
        {"kind": "Button", "name": "btnGo", "position": [100, 100], "size": [80, 40]},
        {"kind": "Text", "name": "labInfo", "text": "x"}]})");
    auto view = std::make_shared<ViewBase>("Bound.csb");
    EXPECT_THROW(ViewBase().createResourceBinding({}), std::logic_error);  // nothing is loaded
    std::vector<std::string> heard;
    // The method has to be defined before createResourceBinding, which looks it up at once and
    // logs a name it does not know.
    view->defineMethod("onGo", [&](engine::ui::Widget* w, engine::ui::TouchEventType t) {
        // A tap passes through several touch phases; counting only Ended leaves one entry for each
        // tap.
        if (t == engine::ui::TouchEventType::Ended) heard.push_back(w->getName());
    });
    engine::LogCapture logs;
    // Each entry maps a node's name in the layout to the name it is kept under and the methods for
    // its events. The two faulty entries stop nothing: labInfo is kept although its method is
    // unknown, and btnGone only gives a log line and a null node.
    view->createResourceBinding({{"btnGo", {"goButton", {{"touch", "onGo"}}}},
                                 {"labInfo", {"info", {{"touch", "onNothing"}}}},
                                 {"btnGone", {"gone", {}}}});
    EXPECT_EQ(view->boundNode("goButton"), view->child("btnGo"));
    EXPECT_EQ(view->boundNode("info"), view->child("labInfo"));
    EXPECT_EQ(view->boundNode("gone"), nullptr);
    EXPECT_TRUE(logs.contains("\"btnGone\""));
    EXPECT_TRUE(logs.contains("\"labInfo\" cannot bind touch to \"onNothing\""));
    auto go = view->child<engine::ui::Widget>("btnGo");
    go->setTouchEnabled(true);
    // The view must be in the running scene for the dispatcher to reach its button.
    scene().addChild(view);
    tap(*go);
    EXPECT_EQ(heard, std::vector<std::string>{"btnGo"});
    view->removeFromParent();
}

// Both styles of a pressed list row: held, moved within the row, released on it or away from it.
TEST_F(ViewHelpersTest, PressedRowShrinksWhileHeldAndTapsOnlyOnARelease) {
    struct Case {
        korvane::PressedRowStyle style;
        // The row's scale after a small move with the finger still down: the plain style stays
        // shrunk, the scroll-through style lets go at once.
        float scaleAfterMove;
        // Whether the row keeps the touch for itself. With scrollThrough it does not, so a list
        // underneath can follow the same finger.
        bool swallows;
    };
    const Case cases[] = {{{}, 0.98f, true}, {{.scrollThrough = true}, 1.0f, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.style.scrollThrough ? "scroll through" : "plain");
        auto row = engine::ui::Widget::create();
        row->setContentSize({200, 80});
        row->setPosition({100, 100});
        view->addChild(row);
        int taps = 0;
        korvane::onPressedRowTap(
            *row, [&] { ++taps; }, c.style);
        EXPECT_EQ(row->isSwallowTouches(), c.swallows);
        auto& touches = engine::Director::instance().getEventDispatcher();
        const engine::Vec2 inside = row->convertToScreenSpace({100, 40});
        // In the row's own coordinates: the row is 80 high, so y 400 lies 320 above its top edge.
        const engine::Vec2 away = row->convertToScreenSpace({100, 400});

        touches.dispatchTouches(engine::TouchPhase::Began, {{71, inside}});
        EXPECT_FLOAT_EQ(row->getScale(), 0.98f);
        touches.dispatchTouches(engine::TouchPhase::Moved, {{71, inside + engine::Vec2{2, 0}}});
        EXPECT_FLOAT_EQ(row->getScale(), c.scaleAfterMove);
        // The tap counts in both styles, although the scroll-through row had already sprung back
        // during the 2 point move.
        touches.dispatchTouches(engine::TouchPhase::Ended, {{71, inside + engine::Vec2{2, 0}}});
        EXPECT_FLOAT_EQ(row->getScale(), 1.0f);
        EXPECT_EQ(taps, 1);

        // A touch released away from the row springs it back without a tap.
        touches.dispatchTouches(engine::TouchPhase::Began, {{72, inside}});
        touches.dispatchTouches(engine::TouchPhase::Moved, {{72, away}});
        touches.dispatchTouches(engine::TouchPhase::Ended, {{72, away}});
        EXPECT_FLOAT_EQ(row->getScale(), 1.0f);
        EXPECT_EQ(taps, 1);
        // The next style puts its row in the same place, so this one has to go or it would take
        // part in those touches.
        row->removeFromParent();
    }
}

TEST_F(ViewHelpersTest, ViewWithoutLayoutLoadsNothingAndAMissingLayoutFails) {
    // Without a layout name the view is valid but has no resource node. A name that cannot be
    // found throws from the constructor, so no half-built screen comes out of it.
    ViewBase bare;
    EXPECT_EQ(bare.getResourceNode(), nullptr);
    EXPECT_THROW(korvane::ViewClass<>("NoSuchScreen"), engine::ui::LayoutError);
}

TEST_F(ViewHelpersTest, DoLayoutFitsTheRootAndItsProChildren) {
    writeLayout("ProTest", R"({"kind": "Panel", "name": "ProTest", "size": [100, 100], "children": [
        {"kind": "Panel", "name": "proMain", "size": [10, 10], "children": [
            {"kind": "Panel", "name": "bar", "size": [10, 10], "anchor": [0, 0], "layout": {"top": 0, "left": 0}}]},
        {"kind": "Panel", "name": "other", "size": [10, 10]}]})");
    auto root = engine::ui::LayoutReader::load("ProTest.csb");
    // The root and its child named with "pro" in front get the screen's size, and only then can
    // "bar" be placed against its parent's top. On a screen 960 high its y is 960 - 10 = 950;
    // against the old height of 10 it would be 0. "other" keeps its size.
    ViewsHelper::doLayout(*root);
    auto screen = ViewsHelper::screenSize();
    EXPECT_EQ(root->getContentSize(), screen);
    EXPECT_EQ(root->getChildByName("proMain")->getContentSize(), screen);
    EXPECT_EQ(root->getChildByName("other")->getContentSize(), engine::Size(10, 10));
    EXPECT_FLOAT_EQ(root->getChildByName("proMain")->getChildByName("bar")->getPosition().y, screen.height - 10);
}

TEST_F(ViewHelpersTest, HelpButtonIsMadeOnceAndHidingWithoutOneChangesNothing) {
    korvane::FullScreenPageBase page;
    // Hiding must not create the button as a side effect.
    page.hideHelpButton(true);
    EXPECT_EQ(page.getChildByName("btnHelp"), nullptr);
    page.showHelpButton();
    page.showHelpButton();
    EXPECT_EQ(page.getChildrenCount(), 1u);
    // The flag chooses between two ways of hiding: false keeps the button as an invisible child,
    // true removes it from the page.
    page.hideHelpButton(false);
    EXPECT_FALSE(page.getChildByName("btnHelp")->isVisible());
    page.hideHelpButton(true);
    EXPECT_EQ(page.getChildByName("btnHelp"), nullptr);
}

TEST_F(ViewHelpersTest, TabSwitchSelectsOneButtonOfItsGroup) {
    auto a = engine::ui::Button::create(), b = engine::ui::Button::create(), outside = engine::ui::Button::create();
    std::vector<engine::ui::Button*> group{a.get(), b.get()};
    // A button that is not in the group changes nothing: the empty image name shows that no button
    // was given its tab art.
    ViewsHelper::labelBtnSwitch(*outside, group);
    EXPECT_EQ(a->getNormalImage(), "");
    ViewsHelper::labelBtnSwitch(*b, group);
    // The selected tab takes no touches, so it cannot be chosen again while its page is open; the
    // others are enabled again.
    EXPECT_FALSE(b->isTouchEnabled());
    EXPECT_TRUE(a->isTouchEnabled());
    EXPECT_EQ(b->getNormalImage(), "button1.png");
    EXPECT_EQ(a->getNormalImage(), "button2.png");
    // The pair is the selected image first, then the normal one, and replaces the default
    // button1.png and button2.png.
    ViewsHelper::labelBtnSwitch(*b, group, {"gSelected.png", "gNormal.png"});
    EXPECT_FALSE(b->isTouchEnabled());
    EXPECT_EQ(b->getNormalImage(), "gSelected.png");
}

TEST_F(ViewHelpersTest, BlinkAnimateAndAttentionRingRunOnTheClock) {
    auto node = engine::Node::create();
    view->addChild(node);
    int ran = 0;
    ViewsHelper::blackBlinkCall(*node, [&] { ++ran; });
    // Black at 0.1 s, and by 0.21 s white again with the callback run: the call belongs to the end
    // of the blink, not to its start.
    advance(0.1f);
    EXPECT_EQ(node->getColor(), engine::Color3B(0, 0, 0));
    EXPECT_EQ(ran, 0);
    advance(0.11f);
    EXPECT_EQ(node->getColor(), engine::Color3B(255, 255, 255));
    EXPECT_EQ(ran, 1);

    // An empty frame list is a caller's mistake and throws, while frames whose images are missing
    // still give an action that can be run, here with no duration.
    EXPECT_THROW(ViewsHelper::createAnimate({}), std::invalid_argument);
    EXPECT_FLOAT_EQ(ViewsHelper::createAnimate({"a.png", "b.png"}, 0)->getDuration(), 0);  // missing frames

    // The ring removes itself after about 3 s: it is there at 2.9 s and gone at 3.1 s. The local
    // pointer keeps the node alive for the last check.
    auto ring = ViewsHelper::makeOutstandingLayer(*view, *node);
    advance(2.9f);
    EXPECT_EQ(ring->getParent(), view.get());
    advance(0.2f);
    EXPECT_EQ(ring->getParent(), nullptr);
}

TEST_F(ViewHelpersTest, WordImagesFollowTheLanguage) {
    struct Case {
        const char* language;
        const char* name;
        const char* file;
    };
    // Two steps are at work: some names are first replaced, then a language suffix is added where
    // the table has one. btnPendant_4.png in "tw" becomes headGift4.png and then headGift4_tw.png.
    // An image or language that is not listed leaves the name without a suffix.
    for (const Case& c : {Case{"cn", "btnPendant_3.png", "headGift3.png"}, Case{"cn", "headGift2.png", "headGift2.png"},
                          Case{"cn", "fund.png", "fund.png"}, Case{"en", "fund.png", "fund_en.png"},
                          Case{"tw", "btnPendant_4.png", "headGift4_tw.png"}, Case{"en", "newArt.png", "newArt.png"},
                          Case{"xx", "fund.png", "fund.png"}}) {
        SCOPED_TRACE(std::string(c.language) + " " + c.name);
        EXPECT_EQ(korvane::ViewLang::getTex(c.name, c.language), c.file);
    }
    EXPECT_EQ(korvane::ViewLang::getTex("fund.png"), "fund_en.png");  // the run's language
}

TEST_F(ViewHelpersTest, WordNoticeRisesInItsLastHalfSecondAndGoesAt1_5s) {
    auto notice = LayerManager::createNotice({korvane::TextEntry("Not enough gold")});
    EXPECT_EQ(notice->getParent(), view.get());
    EXPECT_EQ(notice->getLocalZOrder(), 9999);
    // At rest for the first second, then 10 points up after another 0.25 s. The two checks at 1.49
    // s and 1.51 s close in on the removal at 1.5 s.
    advance(1.0f);
    EXPECT_FLOAT_EQ(notice->getPosition().y, 0);
    advance(0.25f);
    EXPECT_NEAR(notice->getPosition().y, 10, 0.5);
    advance(0.24f);
    EXPECT_EQ(notice->getParent(), view.get());
    advance(0.02f);
    EXPECT_EQ(notice->getParent(), nullptr);
    // The list records what was shown, so the text remains after its notice has gone.
    EXPECT_EQ(LayerManager::notices(), std::vector<std::string>{"Not enough gold"});
}

TEST_F(ViewHelpersTest, LongWordNoticeWrapsAndTheBarGrows) {
    std::string text;
    // Twelve times 15 characters make 180, too long for one line.
    for (int i = 0; i < 12; ++i) text += "a long refusal ";
    auto notice = LayerManager::createNotice({korvane::TextEntry(text)});
    auto label = std::dynamic_pointer_cast<engine::Label>(notice->getChildByName("labText"));
    auto bar = notice->getChildByName("imgBg");
    ASSERT_NE(label, nullptr);
    EXPECT_LE(label->getContentSize().width, korvane::ActionNotice::kWrapWidth);
    EXPECT_GT(label->getLines().size(), 1u);
    EXPECT_FLOAT_EQ(bar->getContentSize().width, 624);
    // The bar's width is fixed and only its height follows the text, with 20 points added to the
    // wrapped label.
    EXPECT_FLOAT_EQ(bar->getContentSize().height, label->getContentSize().height + 20);
    auto screen = ViewsHelper::screenSize();
    EXPECT_EQ(label->getPosition(), engine::Vec2(screen.width / 2, screen.height / 2));
}

TEST_F(ViewHelpersTest, NoticeGoesWithItsParentScreen) {
    auto screen = LayerManager::createLayer("MailLayer");
    auto notice = LayerManager::createNotice({korvane::TextEntry("Done"), "word", screen});
    EXPECT_EQ(notice->getParent(), screen.get());
    // Well before the notice's own end at 1.5 s, so it is the closing screen that takes it away.
    advance(0.5f);
    LayerManager::removeLayer("MailLayer");
    EXPECT_EQ(screen->getParent(), nullptr);
    EXPECT_FALSE(notice->isRunning());
}

TEST_F(ViewHelpersTest, ANoticeAskedForOnAGameWorldViewIsNotCoveredByTheDisplay) {
    LayerManager::add<viewstest::WorldViewsDouble>("GameWorldLayer", "");
    auto world = LayerManager::createLayer("GameWorldLayer", view);
    ASSERT_NE(world, nullptr);
    auto worldView = engine::Node::create();
    auto display = engine::Node::create();
    // Drawn inside the world, anything on worldView (order 0) would lie under the display (order
    // 10). That is why createNotice hangs this notice on the main view instead, above the world
    // layer as a whole.
    world->addChild(worldView, 0);
    world->addChild(display, 10);  // the display over the views
    auto notice = LayerManager::createNotice({korvane::TextEntry("Protected"), "word", worldView});
    EXPECT_EQ(notice->getParent(), view.get());
    EXPECT_GT(notice->getLocalZOrder(), world->getLocalZOrder());
    // Screens over the world keep their own notices, which close with them.
    auto screen = LayerManager::createLayer("MailLayer");
    EXPECT_EQ(LayerManager::createNotice({korvane::TextEntry("Done"), "word", screen})->getParent(), screen.get());
}

TEST_F(ViewHelpersTest, PosAndResNoticesKeepTheirTimes) {
    LayerManager::Notice pos({}, "pos");
    pos.pos = {12, 345};
    auto badge = LayerManager::createNotice(pos);
    auto label = std::dynamic_pointer_cast<engine::Label>(badge->getChildByName("labText"));
    // The dot joins the two coordinates, 12 and 345; it is not a decimal number.
    EXPECT_EQ(label->getString(), "12.345");

    LayerManager::Notice res({}, "res");
    // The icons come one after another: the first at once, the second about 0.2 s later, between
    // the checks at 0.19 s and 0.21 s.
    res.res = {{"icon1.png", {100, 100}}, {"icon2.png", {200, 100}}, {"icon3.png", {300, 100}}};
    auto icons = LayerManager::createNotice(res);
    EXPECT_NE(icons->getChildByName("res1"), nullptr);
    advance(0.19f);
    EXPECT_EQ(icons->getChildByName("res2"), nullptr);
    advance(0.02f);
    EXPECT_NE(icons->getChildByName("res2"), nullptr);
    advance(0.8f);  // 1.01 s
    EXPECT_EQ(badge->getParent(), view.get());
    // Only the bar behind the coordinates has begun to fade at 1.01 s; the text on it is still
    // fully opaque.
    EXPECT_LT(badge->getChildByName("imgBg")->getOpacity(), 255);
    EXPECT_EQ(label->getOpacity(), 255);
    // Both notices began at the same moment, so one clock serves for both: the icons are still up
    // at 1.19 s and gone at 1.22 s, the badge is gone by 2.02 s.
    advance(0.18f);
    EXPECT_EQ(icons->getParent(), view.get());
    advance(0.03f);  // 1.22 s
    EXPECT_EQ(icons->getParent(), nullptr);
    advance(0.8f);
    EXPECT_EQ(badge->getParent(), nullptr);
    EXPECT_TRUE(LayerManager::notices().empty());  // only word notices are texts

    // An unknown kind gives an empty node rather than null, so a caller may use the result without
    // asking.
    auto none = LayerManager::createNotice(LayerManager::Notice({}, "other"));
    EXPECT_EQ(none->getChildrenCount(), 0u);
}

TEST_F(ViewHelpersTest, MessageBoxComesFromItsLayoutAndClosesBeforeItsAction) {
    std::vector<std::string> order;
    auto box = std::dynamic_pointer_cast<korvane::MessageBox>(LayerManager::createModal(
        "Popup11", engine::Value::record({{"str", 9758}, {"btnVisible", true}, {"align", 1}})));
    ASSERT_NE(box, nullptr);
    // Asks for the parent at the moment the action runs. The box has to be out of the tree by
    // then, so that an action may open another box under the same name.
    box->setSureCall([&] { order.push_back(box->getParent() ? "open" : "closed"); });
    auto sure = box->child<engine::ui::Button>("btnSure");
    ASSERT_NE(sure, nullptr);
    EXPECT_EQ(sure->getTitleText(), korvane::TT(korvane::txt::common::OK).text());
    EXPECT_EQ(box->text(), korvane::TT(korvane::txt::common::NotConnectedServerConnect).text());
    tap(*sure);
    EXPECT_EQ(order, std::vector<std::string>{"closed"});

    // Without buttons a tap anywhere closes it.
    auto note = LayerManager::createModal("Popup11", engine::Value::record({{"str", "Saved"}}));
    EXPECT_FALSE(note->getChildByName("btnSure")->isVisible());
    // A point near the corner, away from the box itself: without buttons the whole screen closes
    // it.
    tapAt({20, 20});
    EXPECT_EQ(LayerManager::getModal("Popup11"), nullptr);
}

}  // namespace

namespace {

class VipDiscountTest : public viewstest::ViewsTest {};

// The two arguments are the full price and the price after the discount. When they differ the box
// shows both in rich text, and when they are equal it falls back to the plain one-price sentence.
TEST_F(VipDiscountTest, DiscountShowsBothPricesInTheirColoursAndAnEqualPriceOnlyOne) {
    using korvane::MessageBox;
    auto box = std::dynamic_pointer_cast<MessageBox>(LayerManager::createBuildingUpgradeVipDiscountModal(100, 80));
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(LayerManager::getModal("Popup11"), box);
    EXPECT_TRUE(box->btnVisible());
    std::vector<korvane::Rgb> colours;
    // A segment without a colour is counted as white. White is not in the expected list, so this
    // also proves that each text segment has a colour of its own.
    for (const auto& item : box->entry().rich())
        if (auto* s = std::get_if<korvane::Segment>(&item)) colours.push_back(s->color.value_or(korvane::CLR::WHITE));
    EXPECT_EQ(colours, (std::vector<korvane::Rgb>{korvane::CLR::GRAY, korvane::CLR::GREEN, korvane::CLR::RED}));
    EXPECT_NE(box->text().find("100"), std::string::npos);
    EXPECT_NE(box->text().find("80"), std::string::npos);
    // Closed first, so the second call starts with no box open.
    box->removeFromParent();

    auto plain = std::dynamic_pointer_cast<MessageBox>(LayerManager::createBuildingUpgradeVipDiscountModal(80, 80));
    EXPECT_EQ(plain->text(), korvane::TF(korvane::txt::rich::UpgradeNowForGold, {80}).text());
}

}  // namespace

namespace {

class ViewClassesTest : public viewstest::ViewsTest {};

TEST_F(ViewClassesTest, ListRowsAreCopiesOfTheirTemplateAndTestSceneCarriesItsName) {
    korvane::ListItemCreator creator;
    auto mails = creator.createItem(korvane::ListItemCreator::kMail, 3);
    ASSERT_EQ(mails.size(), 3u);
    EXPECT_EQ(mails[0]->getName(), "MailListItem");
    EXPECT_NE(mails[0], mails[1]);
    EXPECT_NE(mails[2]->getChildByName("labTitle"), nullptr);
    // Without a count createItem makes a single row.
    EXPECT_EQ(creator.createItem(korvane::ListItemCreator::kPackage).size(), 1u);
    // A kind can yield no rows at all, whatever the count, so callers cannot rely on getting as
    // many as they asked for.
    EXPECT_TRUE(creator.createItem(korvane::ListItemCreator::kContact, 2).empty());

    auto test = std::make_shared<korvane::TestScene>();
    EXPECT_EQ(test->getApp(), korvane::app());
    EXPECT_EQ(test->viewName(), "TestScene");
    test->showWithScene();
    // The new scene takes over on the next frame, so a frame of zero length is run before the
    // director is asked for the view.
    step(0);
    EXPECT_EQ(engine::Director::instance().findSceneView("TestScene"), test);
}

// The three hooks of the root widget, in the order the scene's entry and exit reach them.
class RecordingRoot : public korvane::UIRoot {
public:
    // One list for all the hooks, so that their order is checked along with their number.
    std::vector<std::string> heard;

protected:
    void onUIEnterStart() override { heard.push_back("enterStart"); }
    void onUIEnterEnd() override { heard.push_back("enterEnd"); }
    void onUIExitStart() override { heard.push_back("exitStart"); }
};

TEST_F(ViewClassesTest, RootWidgetHearsEntryItsEndAndTheStartOfExit) {
    auto root = std::make_shared<RecordingRoot>();
    // The root must not shrink or grow with its children; its size is set from outside.
    EXPECT_FALSE(root->isSizeFollowsContent());
    auto next = engine::Scene::create();
    next->addChild(root);
    engine::Director::instance().replaceScene(next);
    step(0);
    // Both entry hooks have run within the one frame, with the start before the end.
    EXPECT_EQ(root->heard, (std::vector<std::string>{"enterStart", "enterEnd"}));
    // Replacing the scene is what sends the exit to the old root. The local pointer keeps that
    // root alive, so its list can still be read after its scene has gone.
    engine::Director::instance().replaceScene(engine::Scene::create());
    step(0);
    EXPECT_EQ(root->heard, (std::vector<std::string>{"enterStart", "enterEnd", "exitStart"}));
}

}  // namespace
