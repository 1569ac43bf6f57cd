// The screen registry and stack: opening, closing, kept-alive screens, popups, hooks and fan-outs.
#include <gtest/gtest.h>

#include <stdexcept>

#include "engine/core/Log.h"
#include "engine/ui/Widgets.h"
#include "src/ui/animation/GainPopupQueue.h"
#include "src/ui/LayerManager.h"
#include "src/features/shop/ShopLayer.h"
#include "src/ui/StandInScreen.h"
#include "src/ui/ViewHooks.h"
#include "tests/src/ui/ViewsFixture.h"

namespace {

using korvane::LayerManager;
using korvane::StandInScreen;
using Names = std::vector<std::string>;

class LayerManagerTest : public viewstest::ViewsTest {
protected:
    // The base set-up comes first, then the mailbox is replaced. Many tests below open "MailLayer"
    // as a simple screen and read its hook counts through standIn, which needs the recording
    // class.
    void SetUp() override {
        ViewsTest::SetUp();
        useStandInMailbox();
    }
    // The registry's own bookkeeping, seen through a container that records its hooks.
    static void useStandInGameWorld() {
        LayerManager::add<korvane::StandIn<"GameWorldLayer">>("GameWorldLayer", "StandInScreen.csb");
    }
};

// The registry holds two kinds of entries: screen classes that can be opened by name, and plain
// objects that are only looked up. "EmergeController" is of the second kind, so creating it as a
// popup gives null.
TEST_F(LayerManagerTest, RegistryHoldsEveryScreenOfTheClient) {
    for (const char* name : {"GameWorldLayer", "Popup11", "NoticeLayer", "ShopLayer", "TankFactoryLayer", "ArmyLayer",
                             "LegoinInfoLayer", "BattleLayer", "CrossWarLayer", "SecondDayLogin", "UseResLayer",
                             "SelectMissionMenu", "FieldTrials", "WebView"})
        EXPECT_TRUE(LayerManager::isRegistered(name)) << name;
    EXPECT_NE(LayerManager::registeredObject<korvane::GainPopupQueue>("EmergeController"), nullptr);
    // The queue object is no class: nothing opens it.
    EXPECT_EQ(LayerManager::createModal("EmergeController"), nullptr);
    // Only the first letter is lowered, the rest stays: "PVPExchangeLayer" becomes
    // "pVPExchangeLayer".
    EXPECT_EQ(LayerManager::liveKey("PVPExchangeLayer"), "pVPExchangeLayer");
}

// A screen is opened first so that the stack and the child count have something to lose. Both ways
// of opening must return null and log the name, leaving no trace in the stack, the live table or
// the scene view.
TEST_F(LayerManagerTest, UnregisteredNameReturnsNothingAndChangesNothing) {
    LayerManager::createLayer("SettingLayer");
    const auto children = view->getChildrenCount();
    engine::LogCapture log;
    EXPECT_EQ(LayerManager::createLayer("NoSuchLayer"), nullptr);
    EXPECT_EQ(LayerManager::createModal("NoSuchPopup"), nullptr);
    EXPECT_EQ(LayerManager::stack(), Names{"SettingLayer"});
    EXPECT_EQ(LayerManager::live("NoSuchLayer"), nullptr);
    EXPECT_EQ(view->getChildrenCount(), children);
    EXPECT_TRUE(log.contains("NoSuchLayer"));
    EXPECT_TRUE(log.contains("NoSuchPopup"));
}

// Opening a screen that is already open replaces it: the old instance is closed, a new one is
// built with the new arguments, and the name stands on the stack once, at the top.
TEST_F(LayerManagerTest, ReopeningAScreenClosesTheOldInstanceAndKeepsTheNameOnce) {
    // A recording stand-in in place of the rankings, which would ask the server for a board.
    LayerManager::add<korvane::StandIn<"RankingLayer">>("RankingLayer", "StandInScreen.csb");
    LayerManager::createLayer("MailLayer");
    auto first = LayerManager::createLayer("RankingLayer", nullptr, engine::Value::record({{"tab", 1}}));
    std::weak_ptr<korvane::ViewBase> old = first;
    // The test's own reference must go, or the weak pointer could never expire. It then expires
    // only if the registry and the scene view have let go of the old instance too.
    first.reset();
    advance(0.05f);
    auto again = LayerManager::createLayer("RankingLayer", nullptr, engine::Value::record({{"tab", 2}}));
    EXPECT_TRUE(old.expired());
    EXPECT_EQ(LayerManager::stack(), (Names{"MailLayer", "RankingLayer"}));
    EXPECT_EQ(standIn("RankingLayer")->args()["tab"].asInt(), 2);
    // The one call comes from closing the first rankings screen, which uncovers the mailbox for a
    // moment before the second instance is mounted.
    EXPECT_EQ(standIn("MailLayer")->count("onShowAgain"), 1u);
    EXPECT_EQ(again->getParent(), view.get());
    EXPECT_EQ(again->getLocalZOrder(), LayerManager::kModalZOrder);
}

// The screen beneath stays visible while the new one is still coming in, since hiding it earlier
// would leave a gap behind a sliding page. It is hidden once the entry ends, which is also when
// the top screen gets onShowFinished.
TEST_F(LayerManagerTest, ScreensBeneathHideOnlyWhenTheEntryAnimationEnds) {
    struct Case {
        const char* top;
        float ends;  // seconds
    };
    // A recording stand-in with the information page's slide-in, whose hooks the registry calls.
    LayerManager::add<korvane::StandIn<"LegoinInfoLayer", false, "moveBottom">>("LegoinInfoLayer", "StandInScreen.csb");
    for (const Case& c : {Case{"MailLayer", 0.01f}, Case{"LegoinInfoLayer", 0.3f}}) {
        SCOPED_TRACE(c.top);
        // Each round starts from an empty stack, so that nothing from the round before is found
        // beneath the new screens.
        LayerManager::removeAllLayers();
        LayerManager::add<korvane::StandIn<"SocialityLayer">>("SocialityLayer", "StandInScreen.csb");
        auto below = LayerManager::createLayer("SocialityLayer");
        advance(0.02f);
        auto top = LayerManager::createLayer(c.top);
        EXPECT_TRUE(below->isVisible());
        // Stops 5 ms short of the end and then steps 20 ms past this point. For the slide-in of
        // 0.3 s that means looking at 0.295 s, when both are visible, and at 0.315 s, when only
        // the top one is.
        advance(c.ends - 0.005f);
        EXPECT_TRUE(below->isVisible());
        EXPECT_EQ(standIn(c.top)->count("onShowFinished"), 0u);
        advance(0.02f);
        EXPECT_FALSE(below->isVisible());
        EXPECT_TRUE(top->isVisible());
        EXPECT_EQ(standIn(c.top)->count("onShowFinished"), 1u);
        EXPECT_EQ(top->getPosition(), engine::Vec2(0, 0));

        LayerManager::removeLayer(c.top);  // the one beneath shows at once
        EXPECT_TRUE(below->isVisible());
        EXPECT_EQ(standIn("SocialityLayer")->count("onShowAgain"), 1u);
        LayerManager::removeLayer("SocialityLayer");
    }
}

// The slide runs from one full screen height below up to zero in 0.3 s. At 0.15 s it is half way,
// so y is about minus half the height; the tolerance of 5 allows for the frame steps.
TEST_F(LayerManagerTest, SlideInStartsBelowTheScreen) {
    LayerManager::add<korvane::StandIn<"LegoinInfoLayer", false, "moveBottom">>("LegoinInfoLayer", "StandInScreen.csb");
    auto screen = LayerManager::createLayer("LegoinInfoLayer");
    EXPECT_EQ(screen->getPosition(), engine::Vec2(0, -screen->getContentSize().height));
    advance(0.15f);
    EXPECT_NEAR(screen->getPosition().y, -screen->getContentSize().height / 2, 5);
}

// Three ways of keeping a screen are compared over two openings: the shop keeps its state
// untouched, the factory is built ahead and takes new arguments each time, and the army screen is
// built at its first opening and held from then on.
TEST_F(LayerManagerTest, KeptAliveScreensKeepOrReinitialiseTheirState) {
    useStandInGameWorld();
    LayerManager::add<korvane::StandIn<"TankFactoryLayer", true>>("TankFactoryLayer", "StandInScreen.csb");
    // A recording stand-in under the army screen's name: the registry's bookkeeping is what is tested.
    LayerManager::add<korvane::StandIn<"ArmyLayer", true>>("ArmyLayer", "StandInScreen.csb");
    LayerManager::createLayer("GameWorldLayer", view);
    // Builds the shop and the factory without mounting them: they are live but have no parent and
    // are not showing. The army screen is not among those built ahead, so it is still absent here.
    LayerManager::preloadLayers();
    auto shop = LayerManager::live("ShopLayer");
    auto factory = LayerManager::live("TankFactoryLayer");
    ASSERT_NE(shop, nullptr);
    ASSERT_NE(factory, nullptr);
    EXPECT_EQ(shop->getParent(), nullptr);
    EXPECT_FALSE(LayerManager::isShowing("ShopLayer"));
    EXPECT_EQ(LayerManager::live("ArmyLayer"), nullptr);
    // Turns the page while the shop is detached. The two openings below must leave that page
    // alone, which is checked by name after the loop.
    std::dynamic_pointer_cast<korvane::ShopLayer>(shop)->switchToPage(3);

    for (int opening : {1, 2}) {
        SCOPED_TRACE(opening);
        auto a = engine::Value::record({{"opening", opening}});
        // Comparing with the preloaded pointer shows that no second instance was built.
        EXPECT_EQ(LayerManager::createLayer("ShopLayer", nullptr, a), shop);
        LayerManager::removeLayer("ShopLayer");
        EXPECT_EQ(LayerManager::createLayer("TankFactoryLayer", nullptr, a), factory);
        LayerManager::removeLayer("TankFactoryLayer");
        auto army = LayerManager::createLayer("ArmyLayer", nullptr, a);
        LayerManager::removeLayer("ArmyLayer");
        EXPECT_EQ(LayerManager::live("ArmyLayer"), army);  // held while closed
        EXPECT_EQ(army->getParent(), nullptr);
        EXPECT_EQ(standIn("ArmyLayer")->args()["opening"].asInt(), opening);
        // The first opening re-initialises too, directly after building the screen, so the count
        // equals the number of openings: 1 after the first, 2 after the second.
        EXPECT_EQ(standIn("ArmyLayer")->count("reInitLayer"), static_cast<std::size_t>(opening));
    }
    // Preloaded without arguments and never re-initialised: the shop shows the page it was left on.
    EXPECT_EQ(std::dynamic_pointer_cast<korvane::ShopLayer>(shop)->pageName(), "pGrow");
    EXPECT_EQ(standIn("TankFactoryLayer")->args()["opening"].asInt(), 2);
    EXPECT_EQ(LayerManager::stack(), Names{"GameWorldLayer"});

    // Closing a kept-alive screen that is not open still counts as a close.
    const auto before = standIn("GameWorldLayer")->count("onShowAgain");
    LayerManager::removeLayer("ShopLayer");
    EXPECT_EQ(standIn("GameWorldLayer")->count("onShowAgain"), before + 1);
    // No live object belongs to this name, so nothing counts as closed and the game world hears
    // nothing. The shop above was closed as well, but its object is still held.
    LayerManager::removeLayer("NotOpenLayer");
    EXPECT_EQ(standIn("GameWorldLayer")->count("onShowAgain"), before + 1);

    // Opened again while open (callers avoid it): the same object moves to the top and stands there once,
    // so one close takes it off the stack.
    LayerManager::createLayer("ArmyLayer");
    LayerManager::createLayer("ShopLayer");
    LayerManager::createLayer("ArmyLayer");
    // The stack goes from world, army to world, army, shop and then to world, shop, army. The name
    // is moved, not added a second time.
    EXPECT_EQ(LayerManager::stack(), (Names{"GameWorldLayer", "ShopLayer", "ArmyLayer"}));
    LayerManager::removeLayer("ArmyLayer");
    EXPECT_FALSE(LayerManager::isShowing("ArmyLayer"));
}

// A popup is a child of the scene view and is found by name through getModal. It is on neither the
// stack nor the live table, so what the registry does to screens passes it by.
TEST_F(LayerManagerTest, PopupNeverJoinsTheStack) {
    useProbePopup();
    useStandInGameWorld();  // the real one asks the server for the legion under a mask that takes taps
    LayerManager::createLayer("GameWorldLayer", view);
    auto popup = LayerManager::createModal("ProbePopup", engine::Value::record({{"id", 3}}));
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->getName(), "ProbePopup");
    EXPECT_EQ(popup->getLocalZOrder(), LayerManager::kModalZOrder);
    EXPECT_EQ(LayerManager::getModal("ProbePopup"), popup);
    EXPECT_FALSE(LayerManager::isShowing("ProbePopup"));
    EXPECT_EQ(LayerManager::live("ProbePopup"), nullptr);
    // Closing by name looks for screens, so this call leaves the popup mounted. "StoryTaskLayer"
    // is an exception with its own test below.
    LayerManager::removeLayer("ProbePopup");
    EXPECT_EQ(popup->getParent(), view.get());

    auto screen = LayerManager::createLayer("MailLayer");
    advance(0.05f);
    EXPECT_TRUE(popup->isVisible());  // covered by the later screen, never hidden
    // The position among the children decides which of the two lies on top, and the popup was
    // added first. It is covered by the screen but, unlike a screen beneath, not hidden.
    const auto& order = view->getChildren();
    EXPECT_LT(std::find(order.begin(), order.end(), popup), std::find(order.begin(), order.end(), screen));

    // A stand-in popup closes itself on its close button.
    tap(*standIn("MailLayer")->child("btnClose"));
    EXPECT_EQ(LayerManager::stack(), Names{"GameWorldLayer"});
    tap(*std::dynamic_pointer_cast<StandInScreen>(popup)->child("btnClose"));
    EXPECT_EQ(LayerManager::getModal("ProbePopup"), nullptr);
}

// With the game world at the bottom of the stack, the clearing stops there, shows the world again
// and calls its onShowAgain as the last hook. Without it the stack is emptied completely.
TEST_F(LayerManagerTest, RemoveAllLayersKeepsTheGameWorldAndEndsWithItsOnShowAgain) {
    useStandInGameWorld();
    auto world = LayerManager::createLayer("GameWorldLayer", view);
    EXPECT_EQ(world->getLocalZOrder(), LayerManager::kSceneZOrder);
    LayerManager::createLayer("ArmyLayer");
    LayerManager::createLayer("TankDetailLayer");
    LayerManager::createLayer("MailLayer");
    LayerManager::removeAllLayers();
    EXPECT_EQ(LayerManager::stack(), Names{"GameWorldLayer"});
    EXPECT_EQ(standIn("GameWorldLayer")->hooks().back(), "onShowAgain");
    EXPECT_TRUE(world->isVisible());
    // Without the game world at the bottom everything goes.
    LayerManager::reSet();
    LayerManager::createLayer("LoginLayer");
    LayerManager::createLayer("RegisterLayer");
    LayerManager::removeAllLayers();
    EXPECT_TRUE(LayerManager::stack().empty());
}

// The game world is mounted in the node passed in. For other screens the argument is ignored and
// they go into the scene view.
TEST_F(LayerManagerTest, TargetMattersOnlyForTheGameWorld) {
    auto other = engine::Node::create();
    scene().addChild(other);
    EXPECT_EQ(LayerManager::createLayer("GameWorldLayer", other)->getParent(), other.get());
    EXPECT_EQ(LayerManager::createLayer("MailLayer", other)->getParent(), view.get());
}

// The failing screen stands between the two probes on the stack. Whichever way the fan-out walks,
// one probe comes after the exception, so a count of one on both shows that the walk goes on.
TEST_F(LayerManagerTest, FanOutsReachStackedScreensAndALanguageFailureIsOnlyLogged) {
    useProbePopup();
    struct Failing : StandInScreen {
        explicit Failing(const engine::Value& a) : StandInScreen("FailingLayer", a) {}
        void onLanguageChanged() override { throw std::runtime_error("no texts"); }
    };
    LayerManager::add<Failing>("FailingLayer", "");
    LayerManager::add<korvane::StandIn<"ProbeLayer">>("ProbeLayer", "StandInScreen.csb");
    LayerManager::add<korvane::StandIn<"ProbeStackedLayer">>("ProbeStackedLayer", "StandInScreen.csb");
    LayerManager::createLayer("ProbeLayer");
    LayerManager::createLayer("FailingLayer");
    LayerManager::createLayer("ProbeStackedLayer");
    LayerManager::createModal("ProbePopup");
    LayerManager::onEnterBackground();
    LayerManager::onEnterForeground(200);
    engine::LogCapture log;
    LayerManager::onLanguageChanged();
    // The log line uses the live key, with its first letter lowered, not the registered name
    // "FailingLayer".
    EXPECT_TRUE(log.contains("failingLayer change Language faild"));
    for (const char* name : {"ProbeLayer", "ProbeStackedLayer"}) {
        EXPECT_EQ(standIn(name)->count("onEnterBackground"), 1u);
        EXPECT_EQ(standIn(name)->count("onEnterForeground"), 1u);
        EXPECT_EQ(standIn(name)->count("onLanguageChanged"), 1u);
    }
    auto popup = std::dynamic_pointer_cast<StandInScreen>(LayerManager::getModal("ProbePopup"));
    // An empty hook list means that none of the three fan-outs reached the popup, as they walk the
    // stack and popups are not on it.
    EXPECT_TRUE(popup->hooks().empty());
}

// Opening a screen starts its guide only if three things hold: no guide is running, the guide is
// needed for that name, and the scene view is the main scene. The openings below break one
// condition at a time, and only the first starts a guide.
TEST_F(LayerManagerTest, GuideStartsOnlyInTheMainSceneWhileNoGuideRuns) {
    useProbePopup();
    auto& hooks = korvane::ViewHooks::instance();
    Names started;
    bool idle = true;
    hooks.guideIsIdle = [&] { return idle; };
    hooks.isNecessaryToStartGuide = [](const std::string& g) { return g == "ProbeLayer"; };
    hooks.startGuide = [&](const std::string& g, bool) { started.push_back(g); };
    int helperSteps = 0;
    hooks.littleHelperNextStep = [&] { ++helperSteps; };
    LayerManager::add<korvane::StandIn<"ProbeLayer">>("ProbeLayer", "StandInScreen.csb");

    LayerManager::createLayer("ProbeLayer");
    LayerManager::createLayer("MailLayer");
    idle = false;
    LayerManager::createLayer("ProbeLayer");
    EXPECT_EQ(started, Names{"ProbeLayer"});
    // The scene is told apart by the name of its view, so renaming the node is enough to leave the
    // main scene.
    view->setName("LoginScene");
    idle = true;
    LayerManager::createLayer("ProbeLayer");
    EXPECT_EQ(started, Names{"ProbeLayer"});

    advance(0.05f);
    // Four entries began, three of the probe and one of the mailbox. Reopening the probe closed
    // its first two instances before their entries ended, which leaves two steps.
    EXPECT_EQ(helperSteps, 2);  // the entry of an instance closed before it ended never ends
    LayerManager::createModal("ProbePopup");
    // A popup has no entry to wait for here: the step is made during createModal, without
    // advancing the time.
    EXPECT_EQ(helperSteps, 3);
}

// The listener is told the name of the top screen when an entry has ended, not when the screen is
// created. After its removal by key the second screen is no longer reported.
TEST_F(LayerManagerTest, OpenListenersHearTheTopScreenAfterEachEntry) {
    Names heard;
    LayerManager::addLayerOpenForGuide([&](const std::string& top) { heard.push_back(top); }, "guide");
    // An empty listener has to be dropped on arrival, since calling an empty std::function throws.
    LayerManager::addLayerOpenForGuide(nullptr, "ignored");
    LayerManager::createLayer("MailLayer");
    advance(0.05f);
    LayerManager::removeLayerOpenListenerForGuide("guide");
    LayerManager::createLayer("TaskLayer");
    advance(0.05f);
    EXPECT_EQ(heard, Names{"MailLayer"});
}

// reSet clears the registry's records and queues but leaves the nodes where they are: the world is
// still a child of the view although it is no longer live. Taking the nodes down is left to
// whoever owns the scene.
TEST_F(LayerManagerTest, GameResetForgetsScreensButRemovesNoNode) {
    auto world = LayerManager::createLayer("GameWorldLayer", view);
    LayerManager::createLayer("ArmyLayer");
    int ticks = 0;
    view->schedule([&](float) { ++ticks; }, "tick");
    // The pop chain and the gain queue get an entry each, so that their sizes of zero after the
    // reset mean something. The chain also ends up paused.
    LayerManager::popChainPush(1, [] {});
    auto gains = LayerManager::registeredObject<korvane::GainPopupQueue>("EmergeController");
    gains->push([] {});
    view->scheduleUpdate();
    LayerManager::reSet();
    EXPECT_TRUE(LayerManager::stack().empty());
    EXPECT_EQ(LayerManager::live("GameWorldLayer"), nullptr);
    EXPECT_EQ(LayerManager::live("ArmyLayer"), nullptr);
    EXPECT_EQ(world->getParent(), view.get());
    EXPECT_EQ(LayerManager::popChain().size(), 0u);
    EXPECT_EQ(LayerManager::popChain().status(), korvane::PopChain::PAUSED);
    EXPECT_EQ(gains->size(), 0u);
    EXPECT_TRUE(LayerManager::isRegistered("ArmyLayer"));  // the registry survives
}

// The one popup here that removeLayer does close. No screen was uncovered by that, so the mailbox
// must not get an onShowAgain.
TEST_F(LayerManagerTest, StoryTaskPopupClosesByName) {
    LayerManager::createLayer("MailLayer");
    LayerManager::createModal("StoryTaskLayer");
    LayerManager::removeLayer("StoryTaskLayer");
    EXPECT_EQ(LayerManager::getModal("StoryTaskLayer"), nullptr);
    EXPECT_EQ(standIn("MailLayer")->count("onShowAgain"), 0u);
}

}  // namespace
