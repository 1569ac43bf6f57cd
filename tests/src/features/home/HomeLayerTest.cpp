// The heads-up display in the game-world container on the shipped layouts: view switching, the player bar,
// the queue buttons, the chat line and badges, activities and sales, and the world tools.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/Log.h"
#include "engine/ui/Widgets.h"
#include "proto/MessageIds.h"
#include "src/core/app/Global.h"
#include "src/core/app/TextIds.h"
#include "src/core/app/TextTable.h"
#include "src/core/app/ViewHelpers.h"
#include "src/features/sales/LimitedOnSale.h"
#include "src/features/chat/ChatLayer.h"
#include "src/features/chat/ChooseChatLayer.h"
#include "src/features/guide/GuideConfig.h"
#include "src/features/home/HomeLayer.h"
#include "src/ui/widgets/FieldBubble.h"
#include "src/features/commander/PersonalInfoLayer.h"
#include "src/ui/dialogs/MessageBox.h"
#include "src/ui/StandInScreen.h"
#include "src/features/social/SocialityLayer.h"
#include "src/core/app/ViewLang.h"
#include "src/core/event/EventDispatcher.h"
#include "src/core/model/PlayerRules.h"
#include "src/net/ProtoBuilder.h"
#include "tests/src/features/game_world/GameWorldFixture.h"

namespace {

using korvane::HomeLayer;
using korvane::LayerManager;
using korvane::Player;
using korvane::SceneType;

// The fixture opens the display inside the game-world container and cuts it off from the network:
// requests end up as message ids in sent and sounds as role names in hudSounds. A test opens the
// display with a player record, drives it by taps, scene changes or events on the global
// dispatcher, and then reads the controls back. The transport holds a pointer to the fixture, so
// it has to be taken out again before the fixture goes.
class HomeLayerTest : public gameworldtest::GameWorldTest {
protected:
    void SetUp() override {
        GameWorldTest::SetUp();
        // The flag is static, so it outlives a test, and opening the display flips it. Without
        // this reset the dominion toggle's result would depend on how many displays were opened
        // before.
        HomeLayer::dominionAreasShown() = true;  // a new process
        // Records the id alone and drops the payload, so a test can check which requests went out
        // and in what order, but not their contents.
        korvane::ProtoBuilder::setTransport([this](int id, std::optional<std::string_view>) { sent.push_back(id); });
    }
    void TearDown() override {
        // Comes before the base class tears down, so that nothing sent while the world closes
        // still reaches the lambda and its captured fixture.
        korvane::ProtoBuilder::setTransport(nullptr);
        GameWorldTest::TearDown();
    }
    // Enters the game with the given record, or with record(13) when none is given, and returns
    // the container's display, null if it is not a HomeLayer. It may be called again within a
    // test: each call enters anew, and callers then take the new pointer.
    std::shared_ptr<HomeLayer> open(std::shared_ptr<korvane::CharInfoProto> c = nullptr) {
        enter(c ? c : record(13));
        sent.clear();  // the base view's own legion request
        auto h = std::dynamic_pointer_cast<HomeLayer>(world->homeLayer);
        // The sound hook is set after entering, so sounds of the entry itself are not recorded.
        // The list is not emptied here and grows over repeated openings, which is why tests read
        // its last element.
        if (h) h->playSound = [this](const std::string& role) { hudSounds.push_back(role); };
        return h;
    }
    // Throws with the name when the child is absent or is not a widget, so a renamed control fails
    // the test with a readable message and not through a null reference.
    static engine::ui::Widget& widget(const HomeLayer& h, const std::string& name) {
        auto w = std::dynamic_pointer_cast<engine::ui::Widget>(h.child(name));
        if (!w) throw std::runtime_error("no widget " + name);
        return *w;
    }
    // A finger's tap on a control of the display. A control that the view shown hides is shown for the tap,
    // with its parents, and hidden again after.
    static void press(const engine::Node& control) {
        // Holds the nodes on the way up from the control that were hidden before the tap. The
        // pointers are raw, so this chain of parents has to survive whatever the tap sets off.
        std::vector<std::pair<engine::Node*, bool>> hidden;
        for (auto* n = const_cast<engine::Node*>(&control); n; n = n->getParent())
            if (!n->isVisible()) {
                hidden.emplace_back(n, false);
                n->setVisible(true);
            }
        // The tap needs the control and all its parents visible at this moment, so the restoring
        // comes after it.
        tap(control);
        // Puts back the state from before the tap, even if the tap's handler changed it. A test
        // that wants to see a handler show a control must therefore not press that same control
        // while it is hidden.
        for (auto& [n, was] : hidden) n->setVisible(was);
    }
    static void press(const HomeLayer& h, const std::string& name) { press(widget(h, name)); }
    // Asks the named node alone. A node can count as shown here while one of its parents is
    // hidden, and a name that does not exist is not caught.
    static bool shown(const HomeLayer& h, const std::string& name) { return h.child(name)->isVisible(); }
    // Returns the badge's text, an empty string when there is no button or no badge, and "?" when
    // a badge exists without its label. A badge built wrongly therefore cannot pass for an absent
    // one.
    static std::string badgeOf(const engine::NodePtr& button) {
        auto badge = button ? button->getChildByName(korvane::UtilTools::kRedBadgeName) : nullptr;
        if (!badge) return "";
        auto lab = std::dynamic_pointer_cast<engine::Label>(badge->getChildByName(korvane::UtilTools::kRedBadgeLabel));
        return lab ? lab->getString() : "?";
    }
    // Message ids in the order they were sent since the last open().
    std::vector<int> sent;
    std::vector<std::string> hudSounds;
};

// ---- view switching -------------------------------------------------------------------------------------

TEST_F(HomeLayerTest, ViewsShowTheirGroupsInEveryLanguage) {
    // The text table is loaded before the display opens, because the display is built for the
    // language in force: the quest bar exists in "en" and is absent in "tw".
    for (const char* lang : {"en", "tw"}) {
        korvane::TextTables::load(lang);
        auto h = open();
        ASSERT_NE(h, nullptr);
        EXPECT_EQ(h->taskGuideBar != nullptr, std::string(lang) == "en") << lang;
        for (const char* n : {"btnTools", "btnNormalBuilding", "activityListRoot", "limitedSaleParent", "btnBase"})
            EXPECT_TRUE(shown(*h, n) || std::string(n) == "limitedSaleParent") << lang << " base " << n;
        // The same controls are asked for again in the world view, where the base view's groups
        // have to be gone, its scene button btnBase and the portrait button included.
        LayerManager::changeScene(SceneType::kWorld);
        for (const char* n : {"btnTools", "btnTeach", "btnTanks", "btnNormalBuilding", "btnVipBuilding",
                              "activityListRoot", "limitedSaleParent", "btnBase", "btnHead"})
            EXPECT_FALSE(shown(*h, n)) << lang << " world " << n;
        for (const char* n : {"btnWorld", "imgSearchBg", "btnFind", "btnWarehouse"})
            EXPECT_TRUE(shown(*h, n)) << lang << " world " << n;
        EXPECT_EQ(hudSounds.back(), "selectTarget");
        // The coordinate pad covers the map's far tiles: the map shows through its backdrop, not its controls.
        auto pad = h->child("imgSearchBg");
        // The displayed opacity is read, 160 of 255 at most for the backdrop, while the buttons
        // checked next must be at the full 255. A backdrop that passed its fading on to its
        // children would fail there.
        EXPECT_LE(pad->getDisplayedOpacity(), 160) << lang;
        for (const char* n : {"btnCurPos", "btnSeek"}) EXPECT_EQ(h->child(n)->getDisplayedOpacity(), 255) << lang << n;
        LayerManager::changeScene(SceneType::kOutSide);
        EXPECT_TRUE(shown(*h, "btnOutSide"));
        EXPECT_FALSE(shown(*h, "imgSearchBg"));
        EXPECT_EQ(hudSounds.back(), "building");
    }
}

TEST_F(HomeLayerTest, LittleHelperUpToLevel40) {
    // 40 is the last level with the helper and 41 the first without it; level 1 shows that there
    // is no lower limit.
    for (auto [level, visible] : {std::pair{40, true}, {41, false}, {1, true}}) {
        auto c = record(13);
        c->set_lv(level);
        auto h = open(c);
        EXPECT_EQ(shown(*h, "btnLittleHelper"), visible) << level;
    }
}

TEST_F(HomeLayerTest, PageDotsByView) {
    auto h = open();
    auto dots = h->child("pro_page_dot");
    // Writes the three dots as a string, '1' for a visible one: "100" means that the first dot
    // alone is lit.
    auto lit = [&] {
        std::string s;
        for (int i = 1; i <= 3; ++i) s += dots->getChildByName("dot" + std::to_string(i))->isVisible() ? '1' : '0';
        return s;
    };
    EXPECT_EQ(lit(), "100");
    LayerManager::changeScene(SceneType::kWorld);
    EXPECT_EQ(lit(), "001");
    // The "legoin" view has no place among the paged views, so the whole dot bar goes. The next
    // change, by "btnWorld", has to bring it back.
    h->changeUI("legoin");
    EXPECT_FALSE(dots->isVisible());
    EXPECT_TRUE(shown(*h, "btnLegoinInfo"));
    h->changeUI("btnWorld");
    EXPECT_TRUE(dots->isVisible());
    // The cross-war view keeps the dots, with the first one lit, and leaves a single button of the
    // four groups: the one that leads out.
    h->changeUI("crossWar");
    EXPECT_TRUE(dots->isVisible());
    EXPECT_EQ(lit(), "100");
    EXPECT_TRUE(shown(*h, "btnLeaveLegoin"));
    for (const auto* g : {&h->UIgroup1, &h->UIgroup2, &h->UIgroup3, &h->UIgroup4})
        for (const auto& n : *g) {
            // The groups may hold null entries, which are passed over. The leave button is exempt
            // because it was just found visible.
            if (n && n->getName() != "btnLeaveLegoin") {
                EXPECT_FALSE(n->isVisible()) << n->getName();
            }
        }
}

// Builds the display by hand, without the container, so that the switch can be set first and the
// tips node handed in. Both values of the switch run through the same view changes, and the tips,
// the board and the dominion button have to follow it together.
TEST_F(HomeLayerTest, CastleWarSwitchDecidesTheWorldTools) {
    for (bool enabled : {true, false}) {
        korvane::Global.isCastleEmpireWarOpen = enabled;
        // The player's record has to be in place before the display is constructed, since no entry
        // into the game supplies it here.
        Player::instance().charInfo = record(13);
        auto tips = engine::Node::create();
        view->addChild(tips);
        auto h = std::make_shared<HomeLayer>(tips);
        view->addChild(h);
        // Two changes in a row, so the checks see what a view change decides and not merely the
        // state left by the constructor. The view after the second call is the one judged.
        h->changeUI("btnWorld");
        h->changeUI("btnOutSide");
        EXPECT_EQ(tips->isVisible(), enabled);
        EXPECT_EQ(h->castleWarBoard.board->isVisible(), enabled);
        EXPECT_EQ(shown(*h, "btnDominionArea"), enabled);
        // Both nodes leave the view before the next round, so the display with the switch off does
        // not share the view with the one before it.
        h->removeFromParent();
        tips->removeFromParent();
    }
}

TEST_F(HomeLayerTest, EveryViewChangeClosesTheChannelChoice) {
    auto h = open();
    press(*h, "btnChatChannel");
    ASSERT_NE(h->channelSelection, nullptr);
    LayerManager::changeScene(SceneType::kOutSide);
    // The member and the tree are checked separately: clearing the pointer alone would leave the
    // list on the screen, and removing the node alone would leave a pointer to a list no longer
    // shown.
    EXPECT_EQ(h->channelSelection, nullptr);
    EXPECT_EQ(h->getChildByName("channelSelection"), nullptr);
}

// A finger moving over the base or the outside fields closes the channel choice, as the world map does; a
// touch that does not move leaves it open.
TEST_F(HomeLayerTest, AMoveOverTheBaseOrTheFieldsClosesTheChannelChoice) {
    auto h = open();
    // Raw touches are sent here because tap() is a press without a drag, and the point is what the
    // movement between press and release does.
    auto& touches = engine::Director::instance().getEventDispatcher();
    for (const auto scene : {SceneType::kBase, SceneType::kOutSide}) {
        LayerManager::changeScene(scene);
        step(0);
        press(*h, "btnChatChannel");
        ASSERT_NE(h->channelSelection, nullptr) << korvane::sceneTypeName(scene);
        touches.dispatchTouches(engine::TouchPhase::Began, {{0, {320, 560}}});
        // The finger goes 20 to the right and 40 up, from (320, 560) to (340, 600), far enough to
        // count as a drag.
        touches.dispatchTouches(engine::TouchPhase::Moved, {{0, {340, 600}}});
        EXPECT_EQ(h->channelSelection, nullptr) << korvane::sceneTypeName(scene);
        // The touch is ended even though the check is done, so that finger 0 is free when the next
        // scene's round puts it down again.
        touches.dispatchTouches(engine::TouchPhase::Ended, {{0, {340, 600}}});
    }
    // A finger put down and lifted without moving is no drag.
    press(*h, "btnChatChannel");
    ASSERT_NE(h->channelSelection, nullptr);
    touches.dispatchTouches(engine::TouchPhase::Began, {{0, {320, 560}}});
    touches.dispatchTouches(engine::TouchPhase::Ended, {{0, {320, 560}}});
    EXPECT_NE(h->channelSelection, nullptr);
}

// The call returns the control the mark is for and puts the mark over it. An unknown name gives
// null and adds no mark. Some names stand for another node: "btnTalking" leads to the chat strip
// and "btnActivity" to the second activity icon.
TEST_F(HomeLayerTest, AttentionMark) {
    auto h = open();
    EXPECT_EQ(h->takeAttentionOfButton("btnNothing"), nullptr);
    EXPECT_EQ(h->getChildByName("attentionMark"), nullptr);
    EXPECT_EQ(h->takeAttentionOfButton("btnTalking"), h->imgMainChatBg);
    auto mark = h->getChildByName("attentionMark");
    ASSERT_NE(mark, nullptr);
    EXPECT_EQ(mark->getPosition(), engine::Vec2(320, 140));
    // The mark takes itself away: after 1.1 seconds it must have left the tree without any further
    // call.
    advance(1.1f);
    EXPECT_EQ(h->getChildByName("attentionMark"), nullptr);
    EXPECT_EQ(h->takeAttentionOfButton("btnMail")->getName(), "btnMail");
    EXPECT_EQ(h->takeAttentionOfButton("btnActivity"), h->btns.at(1));
}

// Each scene button leads to the next view and not to the one it is named after: from the base to
// the outside fields, on to the world, and back to the base.
TEST_F(HomeLayerTest, SceneButtonsCycleTheViews) {
    auto h = open();
    press(*h, "btnBase");
    EXPECT_EQ(LayerManager::showSceneType(), SceneType::kOutSide);
    press(*h, "btnOutSide");
    EXPECT_EQ(LayerManager::showSceneType(), SceneType::kWorld);
    press(*h, "btnWorld");
    EXPECT_EQ(LayerManager::showSceneType(), SceneType::kBase);
    EXPECT_EQ(LayerManager::notices().back(),
              korvane::TT(korvane::txt::home::WelcomeBackBase).text());  // the base's entry notice
}

// The display has to register its listeners when it enters the scene and drop them when it leaves.
// The counts are compared with those taken before opening, so listeners that exist already do not
// matter.
TEST_F(HomeLayerTest, ListenersComeAndGoWithTheScene) {
    auto& bus = korvane::globalDispatcher();
    const korvane::EventDispatcher::Key keys[] = {svr::S2C_CROSS_WAR_STATUS, svr::S2C_NAME_CHANGED,
                                                  korvane::GlobalTable::EventChatUnreadNumChange};
    std::vector<std::size_t> before;
    for (auto k : keys) before.push_back(bus.listenerCount(k));
    auto h = open();
    // The world map view in the same container follows name changes too (its own base's title).
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_EQ(bus.listenerCount(keys[i]), before[i] + 1 + (keys[i] == svr::S2C_NAME_CHANGED)) << keys[i];
    // Takes the whole container out while h still holds the display. The listeners must therefore
    // go on leaving the scene and not wait for the object's destruction.
    world->removeFromParent();
    for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(bus.listenerCount(keys[i]), before[i]) << keys[i];
    // The label is read after the removal and again after a rename event; the same text shows that
    // the event no longer reaches the living but detached display.
    const auto name = h->child<engine::ui::Text>("labName")->getString();
    bus.dispatch(svr::S2C_NAME_CHANGED, 0, std::string("Gone"));
    EXPECT_EQ(h->child<engine::ui::Text>("labName")->getString(), name);
}

TEST_F(HomeLayerTest, TouchesReachTheControls) {
    useStandInMailbox();  // the mailbox's list requests would leave their mask over the controls
    auto h = open();
    tap(*h->child("btnMail"));
    EXPECT_NE(standIn("MailLayer"), nullptr);
    EXPECT_EQ(hudSounds.back(), "click");
    // The opened mail layer would lie over the display and catch the next tap, so it is cleared
    // first.
    LayerManager::removeAllLayers();
    tap(*h->child("btnWarehouse"));
    EXPECT_NE(LayerManager::live("WarehouseLayer"), nullptr);
}

TEST_F(HomeLayerTest, BottomRowArrowsFollowTheScroll) {
    auto h = open();
    // The arrows have a meaning only while the row is wider than its window. If the row came to
    // fit, the checks below would fail for a reason of their own, so this is asserted first.
    ASSERT_GT(h->lvBtnView->getInnerContainerSize().width, h->lvBtnView->getContentSize().width);
    EXPECT_FALSE(shown(*h, "btnToLeft"));
    EXPECT_TRUE(shown(*h, "btnToRight"));
    h->lvBtnView->jumpToRight();
    EXPECT_TRUE(shown(*h, "btnToLeft"));
    EXPECT_FALSE(shown(*h, "btnToRight"));
    // In the middle there is something to scroll to on both sides, so both arrows show.
    h->lvBtnView->jumpToPercentHorizontal(50);
    EXPECT_TRUE(shown(*h, "btnToLeft"));
    EXPECT_TRUE(shown(*h, "btnToRight"));
}

// The equipment guide's close step brings the bottom row back to its left end in half a second, so that its
// next pointer finds the campaign button.
TEST_F(HomeLayerTest, TheEquipmentGuidesCloseStepScrollsTheBottomRowToItsStart) {
    auto h = open();
    LayerManager::add<korvane::StandIn<"EquipLayer">>("EquipLayer", "StandInScreen.csb");
    LayerManager::createLayer("EquipLayer");
    h->lvBtnView->jumpToRight();
    // The inner container lies at x 0 at the left end and moves to negative x as the row scrolls
    // right, so right is the lowest value it takes.
    const float right = h->lvBtnView->getInnerContainerPosition().x;
    ASSERT_LT(right, 0);
    korvane::GuideConfig::runAction("EquipLayer_btnClose");
    EXPECT_FALSE(LayerManager::live("EquipLayer") && LayerManager::isShowing("EquipLayer"));
    // Half of the half second. A position strictly between the two ends shows that the row glides
    // and does not jump.
    advance(0.25f);
    const float midway = h->lvBtnView->getInnerContainerPosition().x;
    EXPECT_GT(midway, right);
    EXPECT_LT(midway, 0);
    // Brings the total to 0.55 seconds, just past the end of the scroll, so the row must stand
    // exactly at 0 and the left arrow must be gone.
    advance(0.3f);
    EXPECT_FLOAT_EQ(h->lvBtnView->getInnerContainerPosition().x, 0);
    EXPECT_FALSE(shown(*h, "btnToLeft"));
}

TEST_F(HomeLayerTest, FinishedJobsAndTheBoughtBuilder) {
    auto h = open();
    auto& bus = korvane::globalDispatcher();
    struct Case {
        int event;
        int text;
    };
    // Each finishing event has its own text id, and the notice is compared with the table's text,
    // so the check holds in whatever language is loaded.
    for (const auto& c : {Case{svr::S2C_BUILDING_UPGRADE_FINISHED, 436}, Case{svr::S2C_TECH_UPGRADE_FINISHED, 605},
                          Case{svr::S2C_BUFFITEM_CREATE_FINISHED, 1206}}) {
        bus.dispatch(c.event, 5, 2, 1);
        EXPECT_EQ(LayerManager::notices().back(), korvane::TT(c.text).text()) << c.event;
    }
    const auto before = LayerManager::notices().size();
    bus.dispatch(svr::S2C_TANK_CREATE_FINISHED, 0);
    EXPECT_EQ(LayerManager::notices().size(), before);  // tanks finish without a notice
    // Stands in for the mask a purchase puts up while it waits: the server's answer has to lift it
    // as well as give the notice.
    LayerManager::showLoading();
    // The record gets the new count before the event that announces it, so whatever the display
    // works out from the record agrees with the event.
    Player::instance().charInfo->set_buildingworkercount(3);
    bus.dispatch(svr::S2C_BUY_BUILDING_WORKER_COUNT, 3);
    EXPECT_EQ(scene().getChildByName("LoadingLayer"), nullptr);
    EXPECT_EQ(LayerManager::notices().back(), korvane::TT(korvane::txt::homelayer::BuildingQueueBought).text());
}

TEST_F(HomeLayerTest, LittleHelperBubbleOncePerButton) {
    for (auto [level, bubbles] : {std::pair{40, 1}, {41, 0}}) {
        auto c = record(13);
        c->set_lv(level);
        auto h = open(c);
        // A free field outside is what gives the helper something to say. Without one the level 40
        // case could not expect a bubble.
        ASSERT_GT(korvane::PlayerRules::getOutsideFreeFieldNum(Player::instance()), 0);
        korvane::globalDispatcher().dispatch(svr::S2C_BUILDING_UPGRADE_FINISHED, 1, 14, 13);  // the command centre
        // Asks for the bubble once more after the upgrade event. At level 40 there must still be
        // exactly one under the button, and at level 41, where the helper is gone, none.
        h->showLittleHelperBubble();
        int count = 0;
        for (auto& n : h->child("btnLittleHelper")->getChildren()) count += n->getName() == "FieldBubble";
        EXPECT_EQ(count, bubbles) << level;
    }
}

// ---- player and resource bar ----------------------------------------------------------------------------

TEST_F(HomeLayerTest, PlayerBar) {
    auto c = record(13);
    c->set_name("Commander1");
    c->set_energy(120);
    c->set_photo(9);
    c->set_subphoto(3);
    auto h = open(c);
    auto name = h->child<engine::ui::Text>("labName");
    EXPECT_FLOAT_EQ(name->getFontSize(), 16);
    EXPECT_FLOAT_EQ(h->child("imgPower")->getScaleX(), 1);
    EXPECT_EQ(badgeOf(h->child("btnPoints")), "120");
    EXPECT_FLOAT_EQ(h->child("imgSubPhoto")->getScale(), 0.7f);
    auto& bus = korvane::globalDispatcher();
    // The first argument is a result code: with 1 the sent name is ignored, with 0 it is taken
    // over.
    bus.dispatch(svr::S2C_NAME_CHANGED, 1, std::string("Other"));
    EXPECT_EQ(name->getString(), "Commander1");
    bus.dispatch(svr::S2C_NAME_CHANGED, 0, std::string("Steel"));
    EXPECT_EQ(name->getString(), "Steel");
    EXPECT_FLOAT_EQ(name->getFontSize(), 16);  // a rename keeps the size
    // Energy 0 removes the badge altogether; it does not stay with a "0".
    Player::instance().charInfo->set_energy(0);
    bus.dispatch(svr::S2C_ENERGY_CHANGE, 0, 0);
    EXPECT_EQ(badgeOf(h->child("btnPoints")), "");
}

TEST_F(HomeLayerTest, ResourceColoursAroundTheProtectedAmount) {
    auto c = record(13);
    c->mutable_buildings()->mutable_buildings(6)->set_level(1);  // one storage
    auto h = open(c);
    // With a protected amount of 0 the limit below would say nothing about storage, so the storage
    // set above has to count first.
    ASSERT_GT(h->protectRes, 0);
    auto& p = *Player::instance().charInfo;
    // The limit belongs to the protected side: an amount equal to protectRes is green, and one
    // unit more is golden.
    p.set_ironres(h->protectRes);
    p.set_oilres(h->protectRes + 1);
    korvane::globalDispatcher().dispatch(svr::S2C_RESOURCE_CHANGED, 0);
    auto colour = [&](const char* n) { return h->child<engine::ui::Text>(n)->getTextColor(); };
    EXPECT_EQ(colour("labIronCount"),
              (engine::Color4B{korvane::CLR::GREEN.r, korvane::CLR::GREEN.g, korvane::CLR::GREEN.b, 255}));
    EXPECT_EQ(colour("labOilCount"),
              (engine::Color4B{korvane::CLR::GOLDEN.r, korvane::CLR::GOLDEN.g, korvane::CLR::GOLDEN.b, 255}));
}

// ---- queue buttons --------------------------------------------------------------------------------------

TEST_F(HomeLayerTest, BuildingCountdownAndColumn) {
    auto c = record(13);
    c->set_buildingworkercount(2);
    // The server time is in seconds and the job times are in milliseconds, hence the factor. The
    // first job below ends 59 minutes from now and the second 10 minutes from now.
    const std::int64_t now = Player::instance().getServerTime() * 1000;
    auto* a = c->mutable_buildings()->mutable_buildings(1);
    a->set_upgradestarttime(now - 60'000);
    a->set_upgradeendtime(now - 60'000 + 3'600'000);
    auto* b = c->mutable_buildings()->mutable_buildings(2);
    b->set_upgradestarttime(now);
    b->set_upgradeendtime(now + 600'000);
    auto h = open(c);
    // The button counts down to the job that ends first, which is the second one although it
    // started later: 600,000 ms away, shown as "10m00s".
    EXPECT_EQ(h->buildTimes.end, now + 600'000);
    auto time = h->btnArray[3]->getChildByName("labTime");
    EXPECT_TRUE(time->isVisible());
    EXPECT_EQ(std::dynamic_pointer_cast<engine::ui::Text>(time)->getString(), "10m00s");
    EXPECT_FALSE(h->btnArray[0]->getChildByName("labTime")->isVisible());
    const float y = h->btnArray[3]->getPosition().y;
    // A button normally follows 80 below the one above it, and 100 below one with a countdown.
    // From y the column runs to y - 100 and y - 180, and two more steps of 80 lead to y - 340.
    EXPECT_FLOAT_EQ(h->btnArray[2]->getPosition().y, y - 100);  // below a countdown
    EXPECT_FLOAT_EQ(h->btnArray[1]->getPosition().y, y - 180);
    EXPECT_FLOAT_EQ(h->btnArray[4]->getPosition().y, y - 340);
    // A troop speed-up touches no queue button.
    auto pick = h->buildTimes;
    // The record is changed on purpose. If the troop speed-up made the display choose its building
    // job again, the stored times would differ from the copy in pick.
    Player::instance().charInfo->mutable_buildings()->mutable_buildings(2)->set_upgradeendtime(0);
    korvane::globalDispatcher().dispatch(svr::S2C_SPEEDUP_SUCCEEDED, 4, 1, 0, 0);
    EXPECT_EQ(h->buildTimes, pick);

    // A job whose end has passed shows no dead "00m00s" while its finished message is on the way.
    auto c2 = record(13);
    // A tank job that ended a minute ago but is still in the record, as between the end of a job
    // and the server's message about it.
    auto* done = c2->mutable_buildingtanks()->add_buildingtanks();
    done->set_starttime(now - 120'000);
    done->set_endtime(now - 60'000);
    h = open(c2);
    advance(0.2f);
    EXPECT_FALSE(h->btnArray[2]->getChildByName("labTime")->isVisible());
    // A builder count no server means, with jobs running: held to no seats, logged, nothing overflows.
    engine::LogCapture log;
    Player::instance().charInfo->set_buildingworkercount(std::numeric_limits<int>::min());
    korvane::globalDispatcher().dispatch(svr::S2C_BUY_BUILDING_WORKER_COUNT, std::numeric_limits<int>::min());
    EXPECT_TRUE(log.contains("builder seats -2147483648 from the server is out of range"));
}

// ---- placement at the design size ----------------------------------------------------------------------

// A node's box on the screen; two boxes overlap when they share some area (touching edges do not).
engine::Rect screenBox(const engine::Node& n) {
    const auto a = n.convertToWorldSpace({0, 0});
    const auto b = n.convertToWorldSpace({n.getContentSize().width, n.getContentSize().height});
    // The two corners may come out swapped when a node is mirrored, so the smaller coordinate
    // becomes the origin and the size is taken as an absolute value.
    return {std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y)};
}
// Two boxes share area when the nearer of their far edges lies beyond the farther of their near
// edges, on both axes. Boxes from 0 to 10 and from 10 to 20 give 10 > 10, which is false, so
// neighbours may touch.
bool overlap(const engine::Rect& a, const engine::Rect& b) {
    return std::min(a.maxX(), b.maxX()) > std::max(a.minX(), b.minX()) &&
           std::min(a.maxY(), b.maxY()) > std::max(a.minY(), b.minY());
}

TEST_F(HomeLayerTest, BaseViewControlsStandApart) {
    for (const int height : {960, 1136}) {
        // The size is set before open(), so that the display is laid out for this height and not
        // merely stretched to it.
        engine::Director::instance().setWindowSize(640, height);
        auto h = open();
        ASSERT_EQ(engine::Director::instance().getVisibleSize(), (engine::Size{640, static_cast<float>(height)}));
        // Each box carries its name, so a failed comparison can say which two controls collide and
        // at which height.
        std::vector<std::pair<std::string, engine::Rect>> boxes;
        for (const char* n : {"btnHead",
                              "btnVip",
                              "btnFighting",
                              "btnCoins",
                              "btnWarehouse",
                              "imgBoomBg",
                              "btnNormalBuilding",
                              "btnTanks",
                              "btnTeach",
                              "btnTools",
                              "btnVipBuilding",
                              "btnUp",
                              "btnLoginDays",
                              "btnActivity",
                              "btnGetEquip",
                              "btnSearch",
                              "btnOnlineGift",
                              "btnFirstPay",
                              "btnCDKey",
                              "btnLimitedSale",
                              "btnShop",
                              "btnLittleHelper",
                              "imgMainChatBg",
                              "btnChatChannel",
                              "lvBtnView",
                              "btnBase",
                              "dot1",
                              "dot2",
                              "dot3"}) {
            auto node = h->child(n);
            ASSERT_NE(node, nullptr) << n;
            boxes.emplace_back(n, screenBox(*node));
        }
        // The quest and story bars, open at their full width: the fold button and the bar beside it.
        for (const auto& holder : {h->taskGuideBar, h->storyTaskGuideBar}) {
            ASSERT_NE(holder, nullptr);
            ASSERT_EQ(holder->getChildren().size(), 1u);
            // The holder has a single child, which contains the fold button and the bar. They are
            // measured as one box, from the button's left edge to the bar's right edge and as high
            // as both together, because they belong to one control and need not stand apart from
            // each other.
            const auto& bar = *holder->getChildren().front();
            const auto fold = screenBox(*bar.getChildByName("foldButton"));
            const auto box = screenBox(*bar.getChildByName("bar"));
            boxes.emplace_back(holder->getName(),
                               engine::Rect{fold.minX(), std::min(fold.minY(), box.minY()), box.maxX() - fold.minX(),
                                            std::max(fold.maxY(), box.maxY()) - std::min(fold.minY(), box.minY())});
        }
        // The main scene's tip column starts at (590, 300) and grows upward: a troop out and a castle bonus
        // make two round buttons of 64, the march countdown below them as wide as "00m00s".
        boxes.emplace_back("tip column", engine::Rect{540, 252, 100, 144});
        // The cross-war badge, at the largest scale of its pulse.
        auto cross = h->btnCrossWar ? h->btnCrossWar->getChildByName("btnCrossWar") : nullptr;
        ASSERT_NE(cross, nullptr);
        const auto at = cross->convertToWorldSpace(
            {cross->getContentSize().width / 2, cross->getContentSize().height / 2});
        // The badge pulses, so its present box depends on the moment. Its box is built from the
        // centre and the largest scale: for a width of 100, half is 37.5 and the box is a square
        // of 75.
        const float half = cross->getContentSize().width * 0.75f / 2;
        boxes.emplace_back("btnCrossWar", engine::Rect{at.x - half, at.y - half, 2 * half, 2 * half});
        // Starts the inner loop after i, so a pair is compared once and no box is compared with
        // itself.
        for (std::size_t i = 0; i < boxes.size(); ++i)
            for (std::size_t j = i + 1; j < boxes.size(); ++j)
                EXPECT_FALSE(overlap(boxes[i].second, boxes[j].second))
                    << height << ": " << boxes[i].first << " / " << boxes[j].first;
        // Everything on the screen.
        for (const auto& [name, box] : boxes)
            EXPECT_TRUE(box.minX() >= 0 && box.maxX() <= 640 && box.minY() >= 0 && box.maxY() <= height)
                << height << ": " << name;
        // The little helper's bubble, with a field free at this level, hangs below the button's lower edge: it
        // covers no other part of the display, the story and quest bars included.
        h->showLittleHelperBubble();
        auto bubble = h->child("btnLittleHelper")->getChildByName(korvane::FieldBubble::kName);
        ASSERT_NE(bubble, nullptr) << height;
        const auto bubbleBox = screenBox(*bubble);
        EXPECT_TRUE(bubbleBox.minX() >= 0 && bubbleBox.maxX() <= 640 && bubbleBox.minY() >= 0) << height;
        for (const auto& [name, box] : boxes) EXPECT_FALSE(overlap(bubbleBox, box)) << height << ": bubble / " << name;
        // The helper's bubble opens over the bars.
        EXPECT_EQ(h->child("btnLittleHelper")->getParent(), h->taskGuideBar->getParent());
        // The draw order ranks nodes under the same parent, so the check of the parents before
        // this one is what gives the comparison its meaning.
        EXPECT_GT(h->child("btnLittleHelper")->getLocalZOrder(), h->taskGuideBar->getLocalZOrder());
    }
    // The window size belongs to the shared Director and would carry over into later tests.
    engine::Director::instance().setWindowSize(640, 960);
}

TEST_F(HomeLayerTest, BadgesStayClearOfLabelsAndCountdowns) {
    auto c = record(13);
    c->set_buildingworkercount(3);    // one builder free: a badge over a running countdown
    c->set_freetreasuredrawtimes(2);  // a badge on the activity icon under the equipment draws
    const std::int64_t now = Player::instance().getServerTime() * 1000;
    auto* job = c->mutable_buildings()->mutable_buildings(1);
    job->set_upgradestarttime(now);
    job->set_upgradeendtime(now + 600'000);
    auto h = open(c);
    // The queue buttons' labels, badges and countdown tags, the activity icons' badges and word images.
    std::vector<std::pair<std::string, engine::Rect>> parts;
    // Counted so that the test can tell it really met the parts it is about; two empty sets of
    // boxes would never overlap.
    int badges = 0, countdowns = 0;
    for (const auto* column : {&h->btnArray, &h->btns})
        for (const auto& b : *column)
            for (const auto& child : b->getChildren()) {
                const auto& name = child->getName();
                // Hidden children are left out, since they cover nothing: a countdown tag without
                // a job stays in the tree but takes no room.
                if (!child->isVisible()) continue;
                if (name == korvane::UtilTools::kRedBadgeName) {
                    ++badges;
                    parts.emplace_back(b->getName() + " badge", screenBox(*child));
                } else if (name == "labTime" && column == &h->btnArray) {
                    // Countdowns are collected from the queue column alone. A child called
                    // "labTime" on an activity icon fits none of the branches and is not measured.
                    ++countdowns;
                    parts.emplace_back(b->getName() + " countdown", screenBox(*child));
                } else if (name == "ImageName" ||
                           (name.empty() && std::dynamic_pointer_cast<engine::ui::Text>(child))) {
                    parts.emplace_back(b->getName() + " label", screenBox(*child));
                }
            }
    // One badge is expected on the builders' button and one on the activity icon, and at least one
    // countdown has to be running. Otherwise the comparisons below would pass without testing the
    // crowded case.
    ASSERT_GE(badges, 2);
    ASSERT_GT(countdowns, 0);
    for (std::size_t i = 0; i < parts.size(); ++i)
        for (std::size_t j = i + 1; j < parts.size(); ++j)
            EXPECT_FALSE(overlap(parts[i].second, parts[j].second)) << parts[i].first << " / " << parts[j].first;
    // A countdown hangs below its button and never reaches the next one down.
    for (const auto& [part, box] : parts) {
        if (part.find("countdown") == std::string::npos) continue;
        for (const auto& b : h->btnArray) {
            // A countdown may touch its own button, so that one is skipped. The part's name is
            // tested for the button's name at its very start, with the space after it, so a name
            // that merely begins a longer one does not match.
            if (part.rfind(b->getName() + " ", 0) != 0) {
                EXPECT_FALSE(overlap(box, screenBox(*b))) << part << " / " << b->getName();
            }
        }
    }
}

// The queue captions lie inside their button's art, below its top rim and clear of the count tag, in every
// language (captions placed on the button's top edge sit on the rim).
TEST_F(HomeLayerTest, QueueCaptionsSitInsideTheirButtons) {
    // The width left free along each edge of the button: with a button from 100 to 180 the caption
    // has to lie between 103 and 177.
    constexpr float kRim = 3;
    for (const char* lang : {"en", "tw"}) {
        korvane::TextTables::load(lang);
        auto h = open();
        ASSERT_NE(h, nullptr);
        // The first four entries are the queue buttons that carry a caption and a count tag. The
        // column has a further entry, which is not looked at here.
        for (std::size_t i = 0; i < 4; ++i) {
            const auto& b = h->btnArray.at(i);
            SCOPED_TRACE(std::string(lang) + " " + b->getName());
            const auto button = screenBox(*b);
            std::shared_ptr<engine::ui::Text> caption;
            for (const auto& child : b->getChildren()) {
                auto t = std::dynamic_pointer_cast<engine::ui::Text>(child);
                // The caption has no name of its own and is recognised by that; the countdown is a
                // text too, but it is called "labTime".
                if (t && child->getName().empty()) caption = t;
            }
            ASSERT_NE(caption, nullptr);
            EXPECT_FALSE(caption->getString().empty());
            const auto box = screenBox(*caption);
            EXPECT_GE(box.minX(), button.minX() + kRim);
            EXPECT_LE(box.maxX(), button.maxX() - kRim);
            EXPECT_LE(box.maxY(), button.maxY() - kRim);
            EXPECT_GE(box.minY(), button.minY() + kRim);
            auto tag = b->getChildByName(korvane::UtilTools::kLevelNodeName);
            auto tagImage = tag ? tag->getChildByName(korvane::UtilTools::kLevelImage) : nullptr;
            // The tag has to exist for the overlap check to mean anything, so its absence fails
            // the test here and does not skip the check.
            ASSERT_NE(tagImage, nullptr);
            EXPECT_FALSE(overlap(box, screenBox(*tagImage)));
        }
    }
}

TEST_F(HomeLayerTest, BuyingABuilder) {
    // Three cases in which the button answers with a notice and offers nothing. The text depends
    // on the VIP level and the count of builders: at VIP 0 with 2 or 3 builders it is one notice,
    // at VIP 4 with 7 builders the other.
    struct Case {
        int vip, workers;
        std::string notice;
    };
    for (const auto& k : {Case{0, 2, korvane::TT(korvane::txt::homelayer::NoBuildingQueuesBought).text()},
                          Case{0, 3, korvane::TT(korvane::txt::homelayer::NoBuildingQueuesBought).text()},
                          Case{4, 7, korvane::TT(korvane::txt::common::EveryBuildingQueueBought).text()}}) {
        auto c = record(13);
        c->mutable_vip()->set_level(k.vip);
        c->set_buildingworkercount(k.workers);
        auto h = open(c);
        press(*h, "btnVipBuilding");
        EXPECT_EQ(LayerManager::notices().back(), k.notice) << k.vip << "/" << k.workers;
    }
    // VIP 5 with 3 builders leaves one to buy, so the button asks first. The 30 gold set here is
    // less than the 50 named in the question.
    auto c = record(13);
    c->mutable_vip()->set_level(5);
    c->set_buildingworkercount(3);
    c->set_gold1(30);
    auto h = open(c);
    press(*h, "btnVipBuilding");
    auto view = LayerManager::getCurrentScene();
    // Searches the view's direct children and returns null when no message box is among them. It
    // is a lambda because the search is repeated after the second offer.
    auto boxOnView = [&] {
        std::shared_ptr<korvane::MessageBox> found;
        for (auto& n : view->getChildren())
            if (auto p = std::dynamic_pointer_cast<korvane::MessageBox>(n)) found = p;
        return found;
    };
    auto box = boxOnView();
    ASSERT_NE(box, nullptr);
    // Among the popups on the scene view, above the tip-button column (draw order 1 there).
    EXPECT_EQ(box->getLocalZOrder(), LayerManager::kModalZOrder);
    EXPECT_GT(box->getLocalZOrder(), 1);
    EXPECT_NE(box->entry().text().find("50"), std::string::npos);
    box->confirm();  // 30 gold is not enough
    EXPECT_NE(LayerManager::getModal("GoldNotEnoughLayer"), nullptr);
    // A refused purchase must end on the client: the gold popup comes up and nothing goes to the
    // server.
    EXPECT_TRUE(sent.empty());
    // The two kinds of gold count together: 30 and 20 make exactly 50, which is enough. The
    // purchase is then offered again by calling buyBuilder() directly.
    Player::instance().charInfo->set_gold2(20);
    h->buyBuilder();
    box = boxOnView();
    ASSERT_NE(box, nullptr);
    box->confirm();
    // Compares the whole list, so a second request or one of another kind would fail as well.
    EXPECT_EQ(sent, std::vector<int>{svr::C2S_BUY_BUILDING_WORKER_COUNT});
}

TEST_F(HomeLayerTest, TankButtonOpensTheBestFactoryOrNothing) {
    // A stand-in records what the button opens the factory with.
    LayerManager::add<korvane::StandIn<"TankFactoryLayer", true>>("TankFactoryLayer", "StandInScreen.csb");
    auto h = open();
    press(*h, "btnTanks");
    auto tf = standIn("TankFactoryLayer");
    ASSERT_NE(tf, nullptr);
    EXPECT_EQ(tf->args()["instId"].asInt(), 2);  // level 3 beats level 2
    EXPECT_EQ(tf->args()["layerName"].asText(), "shortcut");
    LayerManager::removeAllLayers();
    LayerManager::reSet();

    auto c = record(13);
    auto* list = c->mutable_buildings()->mutable_buildings();
    // Renumbers the buildings with id 8, which the button looks for, so the record no longer holds
    // a factory. The button then has to open nothing at all.
    for (auto& b : *list)
        if (b.id() == 8) b.set_id(9);
    h = open(c);
    press(*h, "btnTanks");
    EXPECT_EQ(LayerManager::live("TankFactoryLayer"), nullptr);
}

TEST_F(HomeLayerTest, BuildersButtonOpensTheProfileOnItsBuildingsPage) {
    auto h = open();
    press(*h, "btnNormalBuilding");
    auto profile = std::dynamic_pointer_cast<korvane::PersonalInfoLayer>(LayerManager::live("PersonalInfoLayer"));
    ASSERT_NE(profile, nullptr);
    EXPECT_TRUE(LayerManager::isShowing("PersonalInfoLayer"));
    EXPECT_EQ(profile->page(), 3);
}

// ---- chat line and badges -------------------------------------------------------------------------------

std::shared_ptr<korvane::proto::S2CTalkProto> talk(int channel, const std::string& msg) {
    // The message goes in as given. For the display it is JSON text with a list of typed parts, so
    // callers pass the JSON and not the plain words.
    auto t = std::make_shared<korvane::proto::S2CTalkProto>();
    t->set_channeltype(channel);
    t->set_sendplayerid(77);
    t->set_sendplayername("Iron");
    t->set_msg(msg);
    return t;
}

// Returns the strip's texts in the order of its children. Children that are not texts are passed
// over, so the result can be compared with the words alone.
std::vector<std::string> lineTexts(const HomeLayer& h) {
    std::vector<std::string> out;
    for (auto& n : h.chatLine->getChildren())
        if (auto t = std::dynamic_pointer_cast<engine::ui::Text>(n)) out.push_back(t->getString());
    return out;
}

TEST_F(HomeLayerTest, ChatLineFollowsMessages) {
    auto h = open();
    EXPECT_TRUE(h->chatLine->getChildren().empty());
    press(*h, "imgMainChatBg");
    auto chat = std::dynamic_pointer_cast<korvane::ChatLayer>(LayerManager::live("ChatLayer"));
    ASSERT_NE(chat, nullptr);
    EXPECT_EQ(chat->channelType(), 0);
    LayerManager::removeAllLayers();

    // An escaped quote reads as sent; stripping backslashes first would break it.
    Player::instance().talkMgr.addTalkMessage(
        talk(0, R"({"vip":0,"icon":1,"msg":[{"type":0,"str":"say \"hi\""},{"type":1,"str":"base"}]})"));
    advance(0.02f);  // the strip follows before the next frame
    EXPECT_EQ(lineTexts(*h), (std::vector<std::string>{"[World]", "Iron:", "say \"hi\"", "base"}));
    // Of the two parts, the one with type 1 is underlined; plain text, the channel and the
    // sender's name get no line.
    EXPECT_EQ(h->underlines.size(), 1u);

    // 200 letters are wider than the strip. The text is cut and ends in "...", and the part after
    // it is dropped, which leaves three texts: channel, name and the shortened message.
    const std::string longText(200, 'w');
    Player::instance().talkMgr.addTalkMessage(
        talk(0, R"({"vip":0,"icon":1,"msg":[{"type":0,"str":")" + longText + R"("},{"type":0,"str":"dropped"}]})"));
    advance(0.02f);
    const auto texts = lineTexts(*h);
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_EQ(texts[2].substr(texts[2].size() - 3), "...");
    EXPECT_LT(texts[2].size(), longText.size());

    // A channel without messages empties the strip; the system filter opens the channel list.
    h->channelFilterId = 4;
    // Setting the filter does not redraw by itself, so the strip is asked to follow it here.
    h->setLatestChatMsg();
    EXPECT_TRUE(h->chatLine->getChildren().empty());
    press(*h, "imgMainChatBg");
    EXPECT_NE(std::dynamic_pointer_cast<korvane::ChooseChatLayer>(LayerManager::live("ChooseChatLayer")), nullptr);
}

TEST_F(HomeLayerTest, SocialButtonsOpenTheirPages) {
    auto h = open();
    LayerManager::changeScene(SceneType::kWorld);  // the collection button is one of the world tools
    LayerManager::removeLoadingEx("ack");          // the world view's requests get no answer here
    press(*h, "btnCollect");
    auto social = std::dynamic_pointer_cast<korvane::SocialityLayer>(LayerManager::live("SocialityLayer"));
    ASSERT_NE(social, nullptr);
    EXPECT_EQ(social->page(), 2);
    // The tab of the open page does not take touches while the other one does, which shows that
    // the page and its tabs agree.
    EXPECT_FALSE(social->child<engine::ui::Button>("btnColList")->isTouchEnabled());
    EXPECT_TRUE(social->child<engine::ui::Button>("btnFriList")->isTouchEnabled());
    LayerManager::removeAllLayers();
    LayerManager::removeLoadingEx("ack");  // the page's requests get no answer here
    h->lvBtnView->jumpToRight();           // the bottom row's far end, where the social button is
    press(*h, "btnFriends");
    social = std::dynamic_pointer_cast<korvane::SocialityLayer>(LayerManager::live("SocialityLayer"));
    ASSERT_NE(social, nullptr);
    EXPECT_EQ(social->page(), 1);
}

TEST_F(HomeLayerTest, MailBadgeOnlyForThePlayersOwnBoxes) {
    auto h = open();
    auto mail = h->child("btnMail");
    auto num = std::make_shared<korvane::proto::MailNumProto>();
    num->set_mailboxid(1);
    num->set_unreadnum(3);
    // The mail manager already knows of 3 unread mails in box 1 before any event goes out. The
    // missing badge after events for boxes 5 and 8 is therefore decided by the box in the event
    // and not by an empty count.
    Player::instance().mailMgr.mailNumChange(*num);
    for (int box : {5, 8}) {
        num->set_mailboxid(box);
        korvane::globalDispatcher().dispatch(svr::S2C_MAIL_NUM_CHANGE, engine::MessagePtr(num));
        EXPECT_EQ(badgeOf(mail), "") << box;
    }
    // The same message object is used again with another box number; now the event concerns box 1,
    // and the badge shows its 3.
    num->set_mailboxid(1);
    korvane::globalDispatcher().dispatch(svr::S2C_MAIL_NUM_CHANGE, engine::MessagePtr(num));
    EXPECT_EQ(badgeOf(mail), "3");
}

// ---- activities and sales -------------------------------------------------------------------------------

TEST_F(HomeLayerTest, SaleTapOpensTheSaleThatEndsFirst) {
    auto h = open();
    auto& p = Player::instance();
    const std::int64_t now = p.getServerTime();
    std::vector<korvane::proto::VariableValueProto> list;
    // The end times are 5, 3 and 4 hours away, so the sale to show is 12, the second in the list.
    // Taking the first, the last, or the lowest or highest id would each give another sale.
    for (auto [id, hours] : {std::pair{11, 5}, {12, 3}, {13, 4}}) {
        korvane::proto::VariableValueProto v;
        v.set_id(id);
        v.set_value((now + hours * 3600) * 1000);
        list.push_back(v);
    }
    p.saleActivities = list;
    // The details of sale 12 are handed over beforehand, with a start ten seconds in the past, so
    // the sale is already running when it is tapped.
    auto detail = std::make_shared<korvane::proto::NormalActivityItemsProto>();
    detail->set_id(12);
    detail->set_starttime((now - 10) * 1000);
    p.activityList.onGetActivityItemList(detail);
    korvane::globalDispatcher().dispatch(svr::S2C_SALE_ACTIVITIES, 0);
    EXPECT_TRUE(shown(*h, "btnLimitedSale"));
    EXPECT_EQ(h->shownSale->id, 12);
    press(*h, "btnLimitedSale");
    auto sale = std::dynamic_pointer_cast<korvane::LimitedOnSale>(LayerManager::live("LimitedOnSale"));
    ASSERT_NE(sale, nullptr);
    EXPECT_EQ(sale->openedId(), 12);
}

TEST_F(HomeLayerTest, SaleTapWithoutAPositiveIdLiftsItsMask) {
    auto h = open();
    korvane::proto::VariableValueProto v;
    v.set_id(0);
    v.set_value((Player::instance().getServerTime() + 3600) * 1000);
    Player::instance().saleActivities = std::vector{v};
    // With id 0 there is nothing to ask the server for. A mask put up by the tap would never get
    // an answer, so it has to be gone one frame later, and no request may have been sent.
    press(*h, "btnLimitedSale");
    step(0);
    EXPECT_EQ(scene().getChildByName("LoadingLayer"), nullptr);
    EXPECT_TRUE(sent.empty());
}

TEST_F(HomeLayerTest, OnlineGiftCountsToTheNextFiveMinutes) {
    auto c = record(13);
    c->set_todayonlinetime(3'597'000);  // with the second of entry: 3598 s
    c->set_currenttime(Player::instance().getServerTime() * 1000);
    auto h = open(c);
    auto briefs = std::make_shared<korvane::proto::NormalActivitiesProto>();
    // The gift depends on an activity of type 13 being in the list, so the list is delivered
    // before onOnlineActivity() looks for it.
    auto* b = briefs->add_activities();
    b->set_id(31);
    b->set_type(13);
    Player::instance().activityList.onGetActivityList(briefs);
    h->onOnlineActivity();
    auto gift = h->child("btnOnlineGift");
    auto time = std::dynamic_pointer_cast<engine::ui::Text>(gift->getChildByName("labTime"));
    EXPECT_EQ(gift->getOpacity(), 255);
    EXPECT_TRUE(time->isVisible());
    // The count runs to the next multiple of 300 seconds. From 3598 that is 3600, which leaves 2
    // seconds.
    EXPECT_EQ(time->getString(), "00m02s");
    // One more second of online time on the same record is enough to hide the countdown.
    Player::instance().charInfo->set_todayonlinetime(3'598'000);
    h->onOnlineActivity();
    EXPECT_FALSE(time->isVisible());
}

TEST_F(HomeLayerTest, ActivityBadgeAndPulse) {
    auto h = open();
    auto& p = Player::instance();
    // A count of 2 under id 0 gives the activity icon a badge and starts its pulse.
    korvane::proto::VariableValueProto v;
    v.set_id(0);
    v.set_value(2);
    p.activityRewardCounts = std::vector{v};
    korvane::globalDispatcher().dispatch(svr::S2C_ACTIVITY_REWARD_COUNT, 0);
    auto icon = h->btns.at(1);
    EXPECT_NE(badgeOf(icon), "");
    EXPECT_GT(icon->getNumberOfRunningActions(), 0u);
    // A negative count has to work like none: the badge goes, and the pulse stops with it.
    p.activityRewardCounts->front().set_value(-100);
    korvane::globalDispatcher().dispatch(svr::S2C_ACTIVITY_REWARD_COUNT, 0);
    EXPECT_EQ(badgeOf(icon), "");
    EXPECT_EQ(icon->getNumberOfRunningActions(), 0u);
}

// ---- world tools ----------------------------------------------------------------------------------------

TEST_F(HomeLayerTest, CoordinatePad) {
    auto c = record(13);
    c->set_basex(123);
    c->set_basey(456);
    auto h = open(c);
    LayerManager::changeScene(SceneType::kWorld);
    auto x = h->child<engine::ui::Text>("labX");
    // The pad starts at the own base and follows it when it moves.
    EXPECT_EQ(x->getString(), "123");
    EXPECT_EQ(h->child<engine::ui::Text>("labY")->getString(), "456");
    // The record moves first and the event follows without coordinates, so the pad has to read the
    // new place from the record.
    Player::instance().charInfo->set_basex(124);
    korvane::globalDispatcher().dispatch(svr::S2C_PLAYER_BASE_MOVED, 0);
    EXPECT_EQ(x->getString(), "124");
    h->startTyping({300, 50});  // inside the x label's box
    ASSERT_TRUE(shown(*h, "nodeCalc"));
    // The first digit typed replaces the 124 that stood there, so the result is 599 and not
    // 124599.
    for (const char* k : {"btnNum5", "btnNum9", "btnNum9"}) h->keyTapped(k);
    EXPECT_EQ(x->getString(), "599");
    const auto before = LayerManager::notices().size();
    // A fourth digit is refused: the number stays at 599 and a single notice explains the limit.
    h->keyTapped("btnNum1");
    EXPECT_EQ(x->getString(), "599");
    ASSERT_EQ(LayerManager::notices().size(), before + 1);
    EXPECT_EQ(LayerManager::notices().back(), korvane::TT(korvane::txt::homelayer::CoordinateThreeDigits599).text());
    h->keyTapped("btnClear");
    EXPECT_FALSE(x->isVisible());
    // The entry is kept as a number, so a leading zero vanishes: 0 and then 5 give "5". The first
    // digit also brings back the label that clearing had hidden.
    h->keyTapped("btnNum0");
    h->keyTapped("btnNum5");
    EXPECT_EQ(x->getString(), "5");
    EXPECT_TRUE(x->isVisible());
    // A touch outside the keypad closes it and reaches nothing below.
    tapAt({20, 20});
    EXPECT_FALSE(shown(*h, "nodeCalc"));
    // Closing the keypad resets the number being typed, while the label keeps its 5, as the jumps
    // below show.
    EXPECT_EQ(h->numString, 0);
    std::vector<std::pair<int, int>> jumps;
    // Takes the place of the map's jump, so the target read from the two labels can be checked
    // without moving the map.
    h->gotoTile = [&](int tx, int ty) { jumps.emplace_back(tx, ty); };
    h->child<engine::ui::Text>("labY")->setString("44");
    press(*h, "btnSeek");
    h->child<engine::ui::Text>("labY")->setString("4x4");
    press(*h, "btnSeek");
    // Reading a label stops at the first character that is no digit, so "4x4" counts as 4 and
    // still gives a jump.
    EXPECT_EQ(jumps, (std::vector<std::pair<int, int>>{{5, 44}, {5, 4}}));
}

TEST_F(HomeLayerTest, CastleWarBoardByDistrict) {
    auto c = record(13);
    // Puts the base at (300, 300), in the district whose rules the info button shows further down.
    // The level alone then decides about the arrow: still at 14, moving from 15.
    c->set_basex(300);
    c->set_basey(300);
    c->set_lv(14);
    auto h = open(c);
    EXPECT_EQ(h->castleWarBoard.arrow->getActionByTag(100), nullptr);
    Player::instance().charInfo->set_lv(15);
    korvane::globalDispatcher().dispatch(svr::S2C_LEVELUP, 15);
    // Kept as a pointer so that the next level-up can be compared by identity: a restarted arrow
    // would have a new action under the same tag.
    auto* running = h->castleWarBoard.arrow->getActionByTag(100);
    ASSERT_NE(running, nullptr);
    korvane::globalDispatcher().dispatch(svr::S2C_LEVELUP, 16);
    EXPECT_EQ(h->castleWarBoard.arrow->getActionByTag(100), running);  // not restarted
    LayerManager::changeScene(SceneType::kWorld);                      // where the board shows
    LayerManager::removeLoadingEx("ack");
    press(*h->castleWarBoard.buttonInfo);
    auto box = std::dynamic_pointer_cast<korvane::MessageBox>(LayerManager::getModal("Popup11"));
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->text(), korvane::TT(korvane::txt::rich::CentralDistrictRules).text());
    box->removeFromParent();  // read and closed
    // The battle button opens the dominion map; a recording stand-in takes its name here.
    korvane::LayerManager::add<korvane::StandIn<"DominionWar">>("DominionWar", "StandInScreen.csb");
    press(*h->castleWarBoard.buttonBattle);
    EXPECT_NE(standIn("DominionWar"), nullptr);

    auto& board = *h->castleWarBoard.board;
    h->foldSelf();  // already shut: stays
    EXPECT_FALSE(h->castleWarBoard.isOpen);
    h->openSelf();
    advance(0.2f);
    EXPECT_TRUE(h->castleWarBoard.isOpen);
    // Open, the board stands 417 in from the right edge, at x 223 on a width of 640. Shut, it
    // leaves 20 in sight, at x 620.
    EXPECT_FLOAT_EQ(board.getPosition().x, 640 - 417);
    h->foldSelf();
    advance(0.2f);
    EXPECT_FALSE(h->castleWarBoard.isOpen);
    EXPECT_FLOAT_EQ(board.getPosition().x, engine::Director::instance().getVisibleSize().width - 20);
    h->stopArrowAction();
    EXPECT_EQ(h->castleWarBoard.arrow->getNumberOfRunningActions(), 0u);
}

TEST_F(HomeLayerTest, DominionAreasToggleHalfASecondAfterEachMainSceneWithoutACastle) {
    // Reads the picture inside the button, because the picture and the static flag have to change
    // together.
    auto icon = [](const HomeLayer& h) {
        return std::dynamic_pointer_cast<engine::ui::ImageView>(h.child("btnDominionArea")->getChildByName("icon"));
    };
    auto h = open();  // the fixture's entry runs 0.6 s
    EXPECT_FALSE(HomeLayer::dominionAreasShown());
    EXPECT_EQ(icon(*h)->getImage(), korvane::ViewLang::getTex("dominionVisible2.png"));
    h = open();  // a reconnect's new main scene in the same process
    EXPECT_TRUE(HomeLayer::dominionAreasShown());
    EXPECT_EQ(icon(*h)->getImage(), korvane::ViewLang::getTex("dominionVisible.png"));
    // The world map's own switch decides once it is there.
    h->changeDominionAreaVisible = [] { return true; };
    press(*h, "btnDominionArea");
    // A plain flip would turn the flag from true to false here. It stays true because the map's
    // answer is taken over as it is.
    EXPECT_TRUE(HomeLayer::dominionAreasShown());
}

TEST_F(HomeLayerTest, CrossWarButtonFollowsTheWarStatus) {
    auto h = open();
    // The holder and the button inside it share the name, so the button is fetched as a child of
    // the holder, and it is the button whose visibility follows the war.
    auto button = h->btnCrossWar->getChildByName("btnCrossWar");
    EXPECT_FALSE(button->isVisible());
    auto status = std::make_shared<korvane::proto::CrossWarStatusInfo>();
    status->set_status(2);
    korvane::globalDispatcher().dispatch(svr::S2C_CROSS_WAR_STATUS, engine::MessagePtr(status));
    EXPECT_TRUE(button->isVisible());
    // The same status object is changed and sent again: 2 shows the button and 0 hides it, so the
    // display has to act on each event and not just on the first.
    status->set_status(0);
    korvane::globalDispatcher().dispatch(svr::S2C_CROSS_WAR_STATUS, engine::MessagePtr(status));
    EXPECT_FALSE(button->isVisible());
}

TEST_F(HomeLayerTest, NearbyPopupIsMadeOnceAndShownAgain) {
    auto h = open();
    LayerManager::changeScene(SceneType::kWorld);
    LayerManager::removeLoadingEx("ack");
    press(*h, "btnFind");
    auto first = view->getChildByName("NearbyLayer");
    ASSERT_NE(first, nullptr);
    LayerManager::removeLoading();  // the list came
    LayerManager::removeLoadingEx("ack");
    // Hides the popup but leaves it in the view. The next press must show this same node again;
    // the pointer comparison and the count by name rule out a second one built beside it.
    first->setVisible(false);
    press(*h, "btnFind");
    EXPECT_EQ(view->getChildByName("NearbyLayer"), first);
    EXPECT_TRUE(first->isVisible());
    int count = 0;
    for (auto& n : view->getChildren()) count += n->getName() == "NearbyLayer";
    EXPECT_EQ(count, 1);
}

}  // namespace
