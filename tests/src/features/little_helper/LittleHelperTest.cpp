// The little helper in the game-world container on the shipped layouts: its menu, the goal chains walked with
// real taps through the real screens and overlays, skipping, what it leaves to the guide manager, and the
// display's field bubble.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/render/SdlRenderer.h"
#include "engine/scene/Label.h"
#include "engine/ui/Widgets.h"
#include "proto/MessageIds.h"
#include "src/core/app/AppHooks.h"
#include "src/core/app/Startup.h"
#include "src/core/app/TextIds.h"
#include "src/core/app/TextTable.h"
#include "src/features/game_world/BaseRules.h"
#include "src/features/guide/GuideManager.h"
#include "src/features/guide/GuideOverlay.h"
#include "src/features/home/HomeLayer.h"
#include "src/ui/widgets/FieldBubble.h"
#include "src/features/little_helper/LittleHelperController.h"
#include "src/features/little_helper/PopupLittleHelper.h"
#include "src/features/commander/PersonalInfoLayer.h"
#include "src/ui/dialogs/MessageBox.h"
#include "src/core/event/EventDispatcher.h"
#include "src/core/model/GuideTables.h"
#include "src/core/model/PlayerRules.h"
#include "src/net/ProtoBuilder.h"
#include "support/Screenshot.h"
#include "support/TempDir.h"
#include "tests/src/features/game_world/GameWorldFixture.h"

namespace {

using korvane::GuideOverlay;
using korvane::HomeLayer;
using korvane::LayerManager;
using korvane::LittleHelperController;
using korvane::Player;
using korvane::PopupLittleHelper;
using korvane::SceneType;
namespace LHC = korvane::LHC;

// Plays the helper through real taps and frame steps, then reads the outcome from the overlays on
// the view, LayerManager's registry and the guide manager's running guide. Tests call open() first
// to get a fresh world and manager, then start a chain either through the menu with pick() or
// directly with setGuide() followed by nextStep(). Two parties must agree for a chain to live: the
// controller singleton holds its steps, and the global guide manager runs it as "LittleHelper".
// Both outlast a single round, so tests that loop finish each chain before the next open().
class LittleHelperTest : public gameworldtest::GameWorldTest {
protected:
    void SetUp() override {
        GameWorldTest::SetUp();
        // Only the message id is kept and the payload is ignored. The lambda holds this fixture,
        // so TearDown must take it out before the fixture is destroyed.
        korvane::ProtoBuilder::setTransport([this](int id, std::optional<std::string_view>) { sent.push_back(id); });
    }
    void TearDown() override {
        korvane::ProtoBuilder::setTransport(nullptr);
        // The manager is global; a guide still running in it would otherwise carry over into the
        // next test.
        korvane::guideManager().reset();
        GameWorldTest::TearDown();
    }
    // Enters the world with the given record, or with record(13) when none is given. Tests call it
    // several times in a loop, so it first clears what an earlier round may have left on the view.
    std::shared_ptr<HomeLayer> open(std::shared_ptr<korvane::CharInfoProto> c = nullptr) {
        if (auto guide = LayerManager::isGuideNode()) guide->removeFromParent();
        // The loop over getChildByName takes away every overlay of a name, not just the first one
        // found.
        for (const char* overlay : {GuideOverlay::kFocusName, GuideOverlay::kTipsName})
            while (auto n = view->getChildByName(overlay)) n->removeFromParent();
        enter(c ? c : record(13));
        // Replaced after entering, so a guide that the entry itself started is not the one the
        // test sees.
        korvane::guideManager() = korvane::GuideManager::create(1);
        // Must come after the entry: from here on the list holds only what the test's own actions
        // send.
        sent.clear();
        hud = std::dynamic_pointer_cast<HomeLayer>(world->homeLayer);
        return hud;
    }
    // Returns null when the tap brought up no popup of this type.
    std::shared_ptr<PopupLittleHelper> openMenu() {
        tap(*hud->child("btnLittleHelper"));
        advance(0.2f);  // the body grows in
        return std::dynamic_pointer_cast<PopupLittleHelper>(LayerManager::getModal("PopupLittleHelper"));
    }
    // The menu's main-page button, then the goal page's button.
    void pick(int pageButton, int goalButton) {
        // A failed ASSERT here leaves only pick(), not the test that called it, so callers check
        // for the focus themselves afterwards.
        auto menu = openMenu();
        ASSERT_NE(menu, nullptr);
        tap(*menu->child("btn" + std::to_string(pageButton)));
        advance(0.2f);
        // Both pages use the same button names. The lookup has to wait for the page change, or
        // btn3 would still mean the main page's third entry.
        tap(*menu->child("btn" + std::to_string(goalButton)));
    }
    engine::NodePtr focus() const { return view->getChildByName(GuideOverlay::kFocusName); }
    engine::NodePtr tipPanel() const { return view->getChildByName(GuideOverlay::kTipsName); }
    // Gives an empty string when the panel or its label is missing, so a comparison fails cleanly
    // instead of reading through null.
    std::string tipText() const {
        auto panel = tipPanel();
        auto label = panel ? std::dynamic_pointer_cast<engine::Label>(panel->findChildByName("noteText")) : nullptr;
        return label ? label->getString() : "";
    }
    // The centre of the base's focus box on a building, which lies on the building.
    engine::Vec2 buildingFocus(const std::string& id) {
        const auto* f = korvane::game_world::siteFocus(id);
        return base->child(f->node)->convertToScreenSpace(f->centre);
    }
    // An empty string means either no manager or no running guide; the two cases are not told
    // apart.
    static std::string running() {
        const auto& m = korvane::guideManager();
        return m && m->runningGuide() ? *m->runningGuide() : "";
    }
    // A chain has ended properly only if all four agree: the manager and the controller are both
    // idle, and neither overlay is left on the view.
    bool idleAndClear() const {
        return running().empty() && !LittleHelperController::instance().running() && !focus() && !tipPanel();
    }

    // The display of the latest open(); each call replaces it, so controls fetched from an earlier
    // round belong to an old world.
    std::shared_ptr<HomeLayer> hud;
    std::vector<int> sent;
};

// ---- goal chains ------------------------------------------------------------------------------------------------

TEST_F(LittleHelperTest, ABuildingGoalFocusesTheBuildingOpensItsScreenAndTipsThere) {
    struct Case {
        int button;
        const char* building;
        const char* screen;
        int tip;
    };
    // The first case reads: main-page button 1, goal button 1, then a tap on building 6 must open
    // CommandLayer and show text 9666 there.
    for (const Case& c : {Case{1, "6", "CommandLayer", 9666}, Case{2, "8", "TankFactoryLayer", 9667},
                          Case{4, "7", "TechnologyLayer", 9670}}) {
        open();
        pick(1, c.button);
        EXPECT_EQ(LayerManager::getModal("PopupLittleHelper"), nullptr) << c.screen;
        EXPECT_EQ(running(), "LittleHelper");
        advance(0.1f);  // the base scrolls the building in, then focuses it
        ASSERT_NE(focus(), nullptr) << c.screen;
        EXPECT_EQ(tipPanel(), nullptr);

        // Outside the box nothing happens at all.
        tapAt({20, 20});
        // Twice the 0.3 seconds that a tap on the building needs below, so a screen opened by this
        // stray tap would have shown up by now.
        advance(0.6f);
        EXPECT_NE(focus(), nullptr) << c.screen;
        EXPECT_EQ(LayerManager::stack().size(), 1u) << c.screen;

        tapAt(buildingFocus(c.building));
        EXPECT_EQ(focus(), nullptr) << c.screen;
        advance(0.3f);  // the building blinks, then its screen slides in
        ASSERT_TRUE(LayerManager::isShowing(c.screen)) << c.screen;
        advance(0.4f);
        EXPECT_EQ(tipText(), korvane::TT(c.tip).text()) << c.screen;
        // The screen's own first-visit guide waits: the manager is the little helper's.
        EXPECT_EQ(running(), "LittleHelper") << c.screen;

        // The tip is the last step: tapping it ends the chain but leaves the opened screen in
        // place.
        tap(*tipPanel());
        EXPECT_TRUE(idleAndClear()) << c.screen;
        EXPECT_TRUE(LayerManager::isShowing(c.screen));
    }
}

TEST_F(LittleHelperTest, ADisplayButtonGoalOpensItsScreenAndTipsThere) {
    struct Case {
        int page, button;
        const char* control;  // the display's button the first focus lies on
        const char* screen;
        int tip;
    };
    // The last case reads: main-page button 2, goal button 5, then a tap on btnHead must open
    // PersonalInfoLayer, where text 9678 appears after one more focus.
    const Case cases[] = {{1, 5, "btnActivity", "ActivityLayer", 9671},
                          {3, 5, "btnSetting", "SettingLayer", 9683},
                          {4, 1, "btnPoints", "ChapterLayer", 9684},
                          {2, 5, "btnHead", "PersonalInfoLayer", 9678}};
    for (const Case& c : cases) {
        open();
        pick(c.page, c.button);
        ASSERT_NE(focus(), nullptr) << c.screen;
        // The activity button is taken from the display's btns; the other controls are found by
        // their child name.
        auto control = std::string(c.control) == "btnActivity" ? hud->btns.at(1) : hud->child(c.control);
        tap(*control);
        EXPECT_EQ(focus(), nullptr) << c.screen;
        advance(0.7f);
        ASSERT_TRUE(LayerManager::isShowing(c.screen)) << c.screen;
        // This chain alone has a second focus between the screen and the tip; in the other cases
        // the tip is already up here.
        if (std::string(c.screen) == "PersonalInfoLayer") {
            // The skills tab first.
            ASSERT_NE(focus(), nullptr);
            auto page = std::dynamic_pointer_cast<korvane::PersonalInfoLayer>(LayerManager::live(c.screen));
            tap(*page->mutexBtn().at(1));
            EXPECT_EQ(focus(), nullptr);
        }
        EXPECT_EQ(tipText(), korvane::TT(c.tip).text()) << c.screen;
        // No server answers the screen's requests here.
        LayerManager::removeLoadingEx("ack");
        LayerManager::removeLoading();
        tap(*tipPanel());
        EXPECT_TRUE(idleAndClear()) << c.screen;
    }
}

TEST_F(LittleHelperTest, TheViewSwitchButtonTwiceLeadsToTheWorldMap) {
    // Both goals take the same way, from the base to the outside view to the world map, and differ
    // only in the closing tip.
    for (int goal : {LHC::TO_ROB, LHC::TO_GATHER_RES}) {
        open();
        pick(4, goal == LHC::TO_ROB ? 2 : 3);
        ASSERT_NE(focus(), nullptr);
        tap(*hud->btnBase);
        // The tap reached the switch under the new focus in the same place.
        EXPECT_TRUE(world->outSideLayer->isVisible()) << goal;
        ASSERT_NE(focus(), nullptr) << goal;
        EXPECT_EQ(tipPanel(), nullptr);
        // A second tap on the same spot, now on the outside view's button. The chain moved its
        // focus on by itself after the first tap, with no tip in between.
        tap(*hud->btnOutSide);
        EXPECT_TRUE(world->worldLayer->isVisible()) << goal;
        EXPECT_EQ(focus(), nullptr);
        EXPECT_EQ(tipText(), korvane::TT(goal == LHC::TO_ROB ? korvane::txt::littlehelper::FindOtherPlayersBases
                                                             : korvane::txt::littlehelper::SendTroopsMinesOn)
                                 .text());
        tap(*tipPanel());
        EXPECT_TRUE(idleAndClear()) << goal;
    }
}

TEST_F(LittleHelperTest, TheFieldsGoalTipsOverTheOutsideViewThenFocusesTheFirstField) {
    open();
    pick(1, 3);
    ASSERT_NE(focus(), nullptr);
    tap(*hud->btnBase);  // the switch buttons stand in one place
    EXPECT_TRUE(world->outSideLayer->isVisible());
    EXPECT_EQ(tipText(), korvane::TT(korvane::txt::littlehelper::ResourceFieldsBuildOn).text());
    // Here the tip stands in the middle of the chain, so tapping it brings the next focus instead
    // of ending the run.
    tap(*tipPanel());
    EXPECT_EQ(tipPanel(), nullptr);
    ASSERT_NE(focus(), nullptr);
    const auto& field = world->outSideLayer->fields().front().btn;
    // The point is given in the field button's own space and converted, so it stays on the field
    // wherever the outside view places it.
    tapAt(field->convertToScreenSpace({100, 70}));
    EXPECT_EQ(focus(), nullptr);
    advance(0.7f);
    // The one entry that was there from the start plus the screen the field opened.
    EXPECT_EQ(LayerManager::stack().size(), 2u);
    EXPECT_EQ(tipText(), korvane::TT(korvane::txt::littlehelper::BuildUpgradeFieldProduce).text());
    tap(*tipPanel());
    EXPECT_TRUE(idleAndClear());
}

TEST_F(LittleHelperTest, TheResourceGoalWalksFromTheStripToTheWarehouseRowAndItsItemPopup) {
    open();
    pick(4, 6);
    ASSERT_NE(focus(), nullptr);
    const auto& w = *hud->btnWarehouse;
    // Half the width and half the height give the strip's centre, converted to the screen so the
    // tap goes through the focus overlay at that place.
    const auto strip = w.convertToScreenSpace({w.getContentSize().width / 2, w.getContentSize().height / 2});
    tapAt(strip);
    EXPECT_EQ(focus(), nullptr);
    advance(0.7f);
    ASSERT_TRUE(LayerManager::isShowing("WarehouseLayer"));
    ASSERT_NE(focus(), nullptr);  // on the first resource row's add button
    auto warehouse = LayerManager::live("WarehouseLayer");
    auto rows = warehouse->child<engine::ui::ListView>("lvWarehouse");
    // Item 0 of the list is passed over; the focused row is item 1.
    tap(*rows->getItem(1)->getChildByName("btnAdd"));
    auto popup = std::dynamic_pointer_cast<korvane::ViewBase>(LayerManager::getModal("UseResLayer"));
    ASSERT_NE(popup, nullptr);
    ASSERT_NE(focus(), nullptr);  // on its first item's use button, as the popup was made
    auto items = popup->child<engine::ui::ListView>("lvRes");
    // Stops the test before getItem(0) is used on an empty list.
    ASSERT_FALSE(items->getItems().empty());
    tap(*items->getItem(0)->getChildByName("btnUse"));
    EXPECT_EQ(focus(), nullptr);
    EXPECT_EQ(tipText(), korvane::TT(korvane::txt::littlehelper::UseItemsAddResources).text());
    tap(*tipPanel());
    EXPECT_TRUE(idleAndClear());
}

TEST_F(LittleHelperTest, SkippingAtTheFirstFocusLeavesNothingAndScreenGuidesStartAgain) {
    for (int goal : {LHC::TO_COMMAND_CENTER, LHC::TO_WAREHOUSE, LHC::TO_GIFT_MONTHLY, LHC::TO_ADD_LEADERSHIP,
                     LHC::TO_WORLD_CHAT, LHC::TO_SET_PHOTO, LHC::TO_MISSION, LHC::TO_SPEED_RES}) {
        open();
        auto& controller = LittleHelperController::instance();
        // Goes past the menu: setGuide() loads the chain and nextStep() shows its first focus. The
        // short wait after it lets goals that scroll the base get there.
        controller.setGuide(goal);
        controller.nextStep();
        advance(0.1f);
        ASSERT_NE(focus(), nullptr) << goal;
        tap(*focus()->getChildByName("skipBtn"));
        EXPECT_TRUE(idleAndClear()) << goal;
        EXPECT_TRUE(sent.empty()) << goal;  // the helper's guide has no type to report
        // A trigger now runs nothing.
        LayerManager::createModal("Popup11", engine::Value::record({{"str", engine::Value(2133)}}));
        EXPECT_EQ(focus(), nullptr);
        LayerManager::getModal("Popup11")->removeFromParent();
        LayerManager::createLayer("CommandLayer", nullptr, engine::Value::record({{"instId", engine::Value(1)}}));
        // During a chain this screen's own guide is held back. That it starts now shows that
        // skipping also freed the manager.
        EXPECT_EQ(running(), "CommandLayer") << goal;
        LayerManager::removeAllLayers();
    }
}

// ---- what the controller owes the guide manager -------------------------------------------------------------------

TEST_F(LittleHelperTest, AChainStartsOnlyWhenTheManagerRunsItAndEndsOnlyItsOwnGuide) {
    open();
    auto& controller = LittleHelperController::instance();
    // The manager runs one guide at a time, so with the world guide in place the helper's chain is
    // refused, and nextStep() has nothing to show.
    korvane::guideManager()->startGuide("World");
    ASSERT_EQ(running(), "World");
    controller.setGuide(LHC::TO_TASK);
    EXPECT_FALSE(controller.running());
    controller.nextStep();
    EXPECT_EQ(focus(), nullptr);
    // Must leave the manager alone when the running guide is not the helper's.
    controller.exitGuide();
    EXPECT_EQ(running(), "World");  // the world guide goes on
}

TEST_F(LittleHelperTest, AGameResetDropsTheChain) {
    open();
    auto& controller = LittleHelperController::instance();
    controller.setGuide(LHC::TO_RANK);
    // The chain counts as running from setGuide() on, before any step has been shown.
    ASSERT_TRUE(controller.running());
    korvane::AppHooks.layerManagerReSet();
    EXPECT_FALSE(controller.running());
    EXPECT_TRUE(LayerManager::stack().empty());  // the registry's own reset ran too
}

TEST_F(LittleHelperTest, AStepWhoseScreenIsGoneDoesNothingAndTheChainGoesOn) {
    open();
    auto& controller = LittleHelperController::instance();
    for (int goal : {LHC::TO_ADVANCED_CRAFT, LHC::TO_SKILL, LHC::TO_SPEED_RES, LHC::TO_SUPER_CASTLE}) {
        controller.setGuide(goal);
        // Read before the first step, as the count drops with each nextStep(). A chain of seven
        // steps would have four left after the three calls below.
        const auto steps = controller.stepsLeft();
        controller.nextStep();  // the first focus
        advance(0.1f);
        controller.nextStep();  // drops it; the screen the next step points into never opened
        // This step finds no screen to point into. It is still used up, so the chain cannot get
        // stuck on it.
        controller.nextStep();
        EXPECT_EQ(focus(), nullptr) << goal;
        EXPECT_EQ(tipPanel(), nullptr) << goal;
        EXPECT_EQ(controller.stepsLeft(), steps - 3) << goal;
        // Steps are still left, and the next goal needs an idle controller and manager.
        controller.exitGuide();
    }
}

// ---- the menu -----------------------------------------------------------------------------------------------------

TEST_F(LittleHelperTest, TheMainPageShowsTheSuperCastleOnlyInALegion) {
    // Guild id 0 stands for no legion and shows four entries; with id 7 there are five.
    for (auto [guild, shown] : {std::pair{0, 4}, {7, 5}}) {
        auto c = record(13);
        c->set_guildid(guild);
        open(c);
        auto menu = openMenu();
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(menu->page(), PopupLittleHelper::MAIN_PAGE);
        int visible = 0;
        // isVisible() adds 0 or 1 for each of the six buttons.
        for (int i = 1; i <= 6; ++i) visible += menu->child("btn" + std::to_string(i))->isVisible();
        EXPECT_EQ(visible, shown) << guild;
        EXPECT_EQ(menu->child<engine::ui::Text>("labTitle")->getString(),
                  korvane::TT(korvane::txt::littlehelper::LittleHelper).text());
        // No chain runs: the menu's own popup moved nothing on.
        EXPECT_EQ(focus(), nullptr);
        EXPECT_TRUE(running().empty());
        // open() clears only the guide and its overlays, so the popup has to be removed before the
        // next round.
        menu->removeFromParent();
    }
}

TEST_F(LittleHelperTest, GoalPagesShowSixTitlesWithinTheirWidth) {
    open();
    auto menu = openMenu();
    // Counts through the page constants, which relies on the goal pages being numbered without a
    // gap.
    for (int page = PopupLittleHelper::DEVELOP_PAGE; page <= PopupLittleHelper::COOL_PAGE; ++page) {
        menu->changeStateTo(page);
        advance(0.2f);
        // Full scale shows that the grow-in has finished within the 0.2 seconds the other tests
        // wait before tapping.
        EXPECT_FLOAT_EQ(menu->child("popRoot")->getScale(), 1);
        for (int i = 1; i <= 6; ++i) {
            auto b = menu->child<engine::ui::Button>("btn" + std::to_string(i));
            ASSERT_TRUE(b->isVisible()) << page << " " << i;
            // Buttons count from 1 and the table from 0, so btn1 takes entry 0 and btn6 takes
            // entry 5.
            EXPECT_EQ(b->getTitleText(), korvane::TT(PopupLittleHelper::wordsTable(page)[i - 1]).text());
            auto* title = b->getTitleRenderer();
            // The content size ignores the scale, so the width on screen is their product. A title
            // 1.25 times as wide as allowed fits at a scale of 0.8; the 0.01 below absorbs float
            // rounding.
            const float shown = title->getContentSize().width * title->getScale();
            EXPECT_LE(shown, PopupLittleHelper::kTitleWidth + 0.01f) << page << " " << i;
            // Titles that already fit must keep their natural size, neither shrunk nor stretched.
            if (title->getContentSize().width <= PopupLittleHelper::kTitleWidth) {
                EXPECT_FLOAT_EQ(title->getScale(), 1);
            }
        }
    }
}

TEST_F(LittleHelperTest, TheSuperCastleEntryFollowsTheCastlesState) {
    // Status 0 keeps the menu and shows a message box, status 1 keeps the menu and shows nothing,
    // and statuses 2 and 3 close the menu and start the chain.
    for (int status : {0, 1, 2, 3}) {
        auto c = record(13);
        // The castle's entry is shown only to legion members, so without this there would be no
        // button to tap.
        c->set_guildid(7);
        c->mutable_empiremainbldginfo()->set_status(status);
        open(c);
        auto menu = openMenu();
        tap(*menu->child("btn5"));
        // Hides the fixture's open() for the rest of the loop body.
        const bool open = status >= 2;
        EXPECT_EQ(LayerManager::getModal("PopupLittleHelper") == nullptr, open) << status;
        EXPECT_EQ(running() == "LittleHelper", open) << status;
        auto box = std::dynamic_pointer_cast<korvane::MessageBox>(LayerManager::getModal("Popup11"));
        EXPECT_EQ(box != nullptr, status == 0) << status;
        if (box) box->removeFromParent();
        if (auto m = LayerManager::getModal("PopupLittleHelper")) m->removeFromParent();
        // Ends the chain that statuses 2 and 3 started; for 0 and 1 there is none and the call
        // changes nothing.
        LittleHelperController::instance().exitGuide();
    }
}

TEST_F(LittleHelperTest, TheMaskClosesTheMenu) {
    open();
    auto menu = openMenu();
    ASSERT_NE(menu, nullptr);
    // A corner of the screen, outside the popup's body.
    tapAt({10, 10});
    EXPECT_EQ(LayerManager::getModal("PopupLittleHelper"), nullptr);
    EXPECT_EQ(running(), "");
}

TEST_F(LittleHelperTest, TheMenuInAHeadlessScreenshot) {
    engine::SdlRenderer::Options o;
    o.headless = true;
    std::shared_ptr<engine::SdlRenderer> r = engine::SdlRenderer::create(o);
    ASSERT_NE(r, nullptr);
    engine::Director::instance().setRenderer(r);
    // The shipped pictures and sheets, as the client registers them at start-up.
    engine::FileUtils::instance().addSearchPath((testsupport::sourceDir() / "res/UI").string() + "/");
    korvane::buildTextureIndex();
    auto c = record(13);
    // Membership in a legion puts the castle's entry into the picture as well.
    c->set_guildid(7);
    open(c);
    auto menu = openMenu();
    ASSERT_NE(menu, nullptr);
    // Checks only that a picture was written; how it looks is left to the person opening it.
    EXPECT_FALSE(testsupport::shootFrame(*r, "little_helper_menu.png", [] { step(0.016f); }).empty());
    tap(*menu->child("btn2"));
    advance(0.2f);
    EXPECT_FALSE(testsupport::shootFrame(*r, "little_helper_power_page.png", [] { step(0.016f); }).empty());
    // The field bubble beside the button, with a field free at this level.
    menu->removeFromParent();
    ASSERT_NE(hud->child("btnLittleHelper")->getChildByName(korvane::FieldBubble::kName), nullptr);
    EXPECT_FALSE(testsupport::shootFrame(*r, "little_helper_bubble.png", [] { step(0.016f); }).empty());
}

// ---- the field bubble ---------------------------------------------------------------------------------------------

TEST_F(LittleHelperTest, TheBubbleComesWithAFreeFieldAfterTheCommandCentreUpgradeOnce) {
    // Level 1 gives two fields, both built.
    auto c = record(1);
    // Fills the second of the two fields, so the test begins with none free and the bubble has no
    // reason to show.
    auto* second = c->mutable_buildings()->add_buildings();
    second->set_id(2);
    second->set_instid(102);
    second->set_positionid(2);
    second->set_level(1);
    c->mutable_subguidestats()->add_values(korvane::GuideType::GUIDE_SUBGUIDE_OUTSIDE);  // no guide over the fields
    open(c);
    auto helper = hud->child("btnLittleHelper");
    auto bubbles = [&] {
        int n = 0;
        // Counts instead of looking one up, so that a second bubble on top of the first would be
        // noticed.
        for (auto& child : helper->getChildren()) n += child->getName() == korvane::FieldBubble::kName;
        return n;
    };
    ASSERT_EQ(korvane::PlayerRules::getOutsideFreeFieldNum(Player::instance()), 0);
    EXPECT_EQ(bubbles(), 0);

    auto& bus = korvane::globalDispatcher();
    bus.dispatch(svr::S2C_BUILDING_UPGRADE_FINISHED, 5, 5, 4);  // another building: nothing
    // The events carry no data into the player record, so the level is raised by hand. This frees
    // a field, yet the same event for another building must still bring no bubble.
    Player::instance().charInfo->mutable_buildings()->mutable_buildings(0)->set_level(2);
    bus.dispatch(svr::S2C_BUILDING_UPGRADE_FINISHED, 5, 5, 4);
    EXPECT_EQ(bubbles(), 0);
    bus.dispatch(svr::S2C_BUILDING_UPGRADE_FINISHED, 1, 2, 1);
    EXPECT_EQ(bubbles(), 1);
    // The field is still free, but a repeated event must not stack a second bubble.
    bus.dispatch(svr::S2C_BUILDING_UPGRADE_FINISHED, 1, 2, 1);
    EXPECT_EQ(bubbles(), 1);

    // Left link: the outside view with its entry notice, and the bubble gone for good.
    auto bubble = helper->getChildByName(korvane::FieldBubble::kName);
    // Its lower-left corner on the button's lower-right corner.
    const auto box = bubble->getBoundingBox();
    // The box is in the button's own space, where its right edge is the content width and its
    // bottom is 0, so the bubble starts just outside the button.
    EXPECT_EQ((engine::Vec2{box.minX(), box.minY()}), engine::Vec2(helper->getContentSize().width, 0));
    tap(*bubble->getChildByName("linkGo"));
    EXPECT_TRUE(world->outSideLayer->isVisible());
    EXPECT_EQ(bubbles(), 0);
    ASSERT_FALSE(LayerManager::notices().empty());
    EXPECT_EQ(LayerManager::notices().back(), korvane::TT(korvane::txt::home::WelcomeResourceFields).text());
    // A field is still free on the way back to the base, but changing views does not bring the
    // bubble back.
    LayerManager::changeScene(SceneType::kBase);
    EXPECT_EQ(bubbles(), 0);

    // Right link: only closes it.
    hud->showLittleHelperBubble();
    ASSERT_EQ(bubbles(), 1);
    tap(*helper->getChildByName(korvane::FieldBubble::kName)->getChildByName("linkClose"));
    EXPECT_EQ(bubbles(), 0);
    // Unlike the left link, this one must not switch the view.
    EXPECT_TRUE(world->baseLayer->isVisible());
}

}  // namespace
