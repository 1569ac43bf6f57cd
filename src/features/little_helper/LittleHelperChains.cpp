// The goals' chains. Every step acts on the screen registry's live screens and views and does nothing when the
// screen or control it points at is gone; the chain then waits at its next step.
#include <optional>
#include <string>
#include <utility>

#include "engine/ui/ScrollView.h"
#include "src/core/app/TextIds.h"
#include "src/core/app/TextTable.h"
#include "src/features/buildings/TankFactoryLayer.h"
#include "src/features/game_world/GameWorldLayer.h"
#include "src/features/guide/GuideOverlay.h"
#include "src/features/home/HomeLayer.h"
#include "src/ui/LayerManager.h"
#include "src/features/legion/LegionLayer.h"
#include "src/features/little_helper/LittleHelperController.h"
#include "src/features/commander/PersonalInfoLayer.h"
#include "src/ui/ViewsHelper.h"
#include "src/features/equipment/EquipLayer.h"

namespace korvane {
namespace {

using R = LittleHelperController::RetCode;
using Chain = LittleHelperController::Chain;

// The science centre is not built yet: its screen has no research tab to point at.
constexpr TextId kNoScienceCentreText = txt::littlehelper::ScienceCentreNotBuilt;

// Null when the screen is not live or is of another type. The helpers below look their screens up
// anew on each call instead of keeping pointers, so a screen closed between two steps shows up as
// null.
std::shared_ptr<GameWorldLayer> gameWorldLittleHelperChains() {
    return std::dynamic_pointer_cast<GameWorldLayer>(LayerManager::live("GameWorldLayer"));
}

// Reached through the game world screen, so it is null whenever that one is.
std::shared_ptr<HomeLayer> hud() {
    auto gw = gameWorldLittleHelperChains();
    return gw ? std::dynamic_pointer_cast<HomeLayer>(gw->homeLayer) : nullptr;
}

// The type must fit the screen registered under the name: a mismatch gives null like a closed
// screen, and the step passes without a word.
template <class T = ViewBase>
std::shared_ptr<T> screen(const std::string& name) {
    return std::dynamic_pointer_cast<T>(LayerManager::live(name));
}

// A null control changes nothing, not even a focus already on show, which is why the chains drop
// the old focus themselves. The box is for callers whose target area differs from the control's
// own frame.
void focus(const engine::Node* control, bool rect = false, std::optional<engine::Rect> box = std::nullopt) {
    if (control) GuideOverlay::showFocusOn(control, rect, box);
}
void focus(const engine::NodePtr& control, bool rect = false, std::optional<engine::Rect> box = std::nullopt) {
    focus(control.get(), rect, box);
}
// The text is looked up when the step runs; the chains themselves store just the id.
void tip(int text) { GuideOverlay::showTipPanel(nullptr, TT(text).text()); }
// Focus and tip are removed separately, so a step has to drop whichever of them the step before
// may have put up.
void dropFocus() { GuideOverlay::removeFocusLayer(); }
void dropTip() { GuideOverlay::removeTipsPanel(); }
// The last step: the guide manager is idle again.
void end() { LittleHelperController::instance().exitGuide(); }

// The base scrolls the building to the middle, blinks it and puts the focus on it once there.
void centre(const std::string& building) {
    if (auto gw = gameWorldLittleHelperChains(); gw && gw->baseLayer) gw->baseLayer->scrollBuildingToCenter(building);
}

// Hands back the marked button, so that focus(mark(...)) does both in one line; without the home
// screen it is null and focus() ignores it.
engine::NodePtr mark(const std::string& button) {
    auto h = hud();
    return h ? h->takeAttentionOfButton(button) : nullptr;
}

// The bottom button bar scrolled to `percent` of its width, then the button marked and focused.
void barMarkAndFocus(float percent, const std::string& button) {
    auto h = hud();
    if (!h) return;
    // The jump comes before the focus, so that the focus is put on the button where it finally
    // stands. The chains pass 0, 50 or 100, for the start, the middle or the end of the bar.
    if (h->lvBtnView) h->lvBtnView->jumpToPercentHorizontal(percent);
    focus(mark(button));
}

// Takes a member pointer, so hudControl(&HomeLayer::btnHead) reads btnHead from the home screen
// live at that moment, or gives null without one.
engine::NodePtr hudControl(engine::NodePtr HomeLayer::*member) {
    auto h = hud();
    return h ? (*h).*member : nullptr;
}

// A row of a list view that is a named node of a screen, popup or node; null when any of them is missing.
engine::ui::Widget* listRow(const engine::NodePtr& holder, const std::string& list, std::size_t row) {
    if (!holder) return nullptr;
    auto view = std::dynamic_pointer_cast<ViewBase>(holder);
    // Screens and popups find the list through their own child(), a plain node through
    // getChildByName(); the cast accepts a list view only.
    auto lv = std::dynamic_pointer_cast<engine::ui::ListView>(view ? view->child(list) : holder->getChildByName(list));
    // The row belongs to the list, so the raw pointer is good for use within the same step and not
    // for keeping.
    return lv && row < lv->getItems().size() ? lv->getItem(row) : nullptr;
}

const engine::Node* rowChild(const engine::NodePtr& holder, const std::string& list, std::size_t row,
                             const std::string& name) {
    auto* item = listRow(holder, list, row);
    // The child stays owned by its row after the temporary pointer is gone, so the result lives as
    // long as the row does.
    return item ? item->getChildByName(name).get() : nullptr;
}

// Shorthands for steps that always report done.
template <class F>
LittleHelperController::Step does(F f) {
    // Reports Done even when f found nothing to point at, so a chain moves on to its next step and
    // does not repeat this one.
    return [f = std::move(f)] {
        f();
        return R::Done;
    };
}
LittleHelperController::Step dropFocusStep() { return does(dropFocus); }
LittleHelperController::Step tipStep(int text) {
    return does([text] { tip(text); });
}
// The overlay goes before the controller leaves the guide, and nothing of the chain runs after it.
LittleHelperController::Step dropTipAndEnd() {
    return does([] {
        dropTip();
        end();
    });
}
LittleHelperController::Step dropFocusAndEnd() {
    return does([] {
        dropFocus();
        end();
    });
}
// Both happen in one step, for tips that replace the focus at once. Chains that use
// dropFocusStep() and then tipStep() spend two steps on it.
LittleHelperController::Step dropFocusAndTip(int text) {
    return does([text] {
        dropFocus();
        tip(text);
    });
}

// A building of the base opens its screen; that screen's tip; the tip's tap ends it.
Chain toBuilding(const std::string& building, int text) {
    // The steps copy the building's name: they are stored in the table and run long after this
    // call, when a reference to the argument would dangle.
    return {does([building] { centre(building); }), dropFocusStep(), tipStep(text), dropTipAndEnd()};
}

// The activity button opens the activity screen, which gets the tip.
Chain toActivity(int text) {
    return {does([] { focus(mark("btnActivity")); }), dropFocusStep(), tipStep(text), dropTipAndEnd()};
}

// The view-switch button twice, to the world map (the base's and the outside view's buttons stand in one place).
Chain toWorldMap(int text) {
    auto focusSwitch = [] { focus(hudControl(&HomeLayer::btnBase)); };
    // The second step takes its own copy of focusSwitch, which looks the button up again; the old
    // focus is dropped first so the new one does not join it.
    return {does(focusSwitch), does([focusSwitch] {
                dropFocus();
                focusSwitch();
            }),
            dropFocusAndTip(text), dropTipAndEnd()};
}

// The chat strip opens the chat.
LittleHelperController::Step focusChat() {
    return does([] {
        // The button is marked for attention, but the focus goes to the chat strip, so the result
        // of mark() is not used.
        mark("btnTalking");
        focus(hudControl(&HomeLayer::imgMainChatBg), true);
    });
}

LittleHelperController::Step focusHead() {
    return does([] {
        focus(hudControl(&HomeLayer::btnHead));
        mark("btnHead");
    });
}

// The resource strip across the screen, 32 high, at the height of the warehouse button it opens.
void focusResourceStrip() {
    auto warehouse = hudControl(&HomeLayer::btnWarehouse);
    if (!warehouse) return;
    const engine::Size size = warehouse->getContentSize();
    // The button's middle gives the height alone: at y 600 the strip runs from 584 to 616, across
    // the full screen width.
    const float y = warehouse->convertToScreenSpace({size.width / 2, size.height / 2}).y;
    focus(warehouse, true, engine::Rect(0, y - 16, ViewsHelper::screenSize().width, 32));
}

void focusFirstField() {
    auto gw = gameWorldLittleHelperChains();
    // The check for an empty field list has to come before front(), which is undefined on an empty
    // list.
    if (!gw || !gw->outSideLayer || gw->outSideLayer->fields().empty()) return;
    const auto& button = gw->outSideLayer->fields().front().btn;
    if (!button) return;
    // A point inside the button becomes the centre of a 100 by 100 box: at screen position (300,
    // 200) the box starts at (250, 150).
    const engine::Vec2 at = button->convertToScreenSpace({100, 70});
    focus(button.get(), false, engine::Rect(at.x - 50, at.y - 50, 100, 100));
}

void focusProductionRow() {
    auto factory = screen<TankFactoryLayer>("TankFactoryLayer");
    auto* list = factory ? factory->productionList() : nullptr;
    if (!list) return;
    // Refreshed before it is measured, so that the row count and sizes read next belong to the
    // current contents.
    list->refreshView();
    if (list->getItems().empty()) return;
    auto* row = list->getItem(0);
    const engine::Size size = row->getContentSize();
    // The box is worked out from the list's frame and not from the row's position. In a list 600
    // high with a row of 120 its lower edge is at 480, so it covers the topmost slot, which is the
    // first row's place while the list is not scrolled.
    const engine::Vec2 corner = list->convertToScreenSpace({11, list->getContentSize().height - size.height});
    focus(row, true, engine::Rect(corner, size));
}

void focusLeadershipRow() {
    auto page = screen<PersonalInfoLayer>("PersonalInfoLayer");
    auto list = page ? page->getLay1() : nullptr;
    if (!list) return;
    list->refreshView();
    // Guards getItem(4) below; with fewer rows the step shows nothing.
    if (list->getItems().size() < 5) return;
    // The fifth row is the last: the list shows its end.
    list->jumpToBottom();
    focus(list->getItem(4), true);
}

void focusResearchTabOrTip() {
    auto centre = screen("TechnologyLayer");
    auto study = centre ? centre->child("btnStudy") : nullptr;
    // Three outcomes: a visible tab gets the focus, a live screen without one gets the tip, and
    // with no screen at all nothing appears. The next step of its chain therefore has to clear
    // both focus and tip.
    if (study && study->isVisible()) focus(study);
    else if (centre) tip(kNoScienceCentreText);
}

// Goes into its chain directly and not through does(), because its return value matters: it is the
// one step here that can end a chain early. With the popup open it reports Done, even if the
// button is not found.
R focusUpgradeOrEnd() {
    auto popup = std::dynamic_pointer_cast<ViewBase>(LayerManager::getModal("CheckEquipLayer"));
    if (!popup) return R::ExitGuide;  // the slot was empty: the equipment list opened instead
    focus(popup->child("btnUp"));
    return R::Done;
}

void focusLegionWar() {
    auto gw = gameWorldLittleHelperChains();
    auto legion = gw ? std::dynamic_pointer_cast<LegionLayer>(gw->legionLayer) : nullptr;
    if (!legion) return;
    // Scrolled to the middle in both directions first, so the focus is placed after the view has
    // moved.
    if (auto scroll = legion->scroll()) scroll->jumpToPercentBothDirection({50, 50});
    focus(legion->child("btnInstance"));
}

void focusGuildWarEntry() {
    auto war = screen("LegoinInstanceLayer");
    // The list sits one level down, inside a node of the screen; listRow() accepts a null holder
    // and focus() a null row, so no further checks are needed.
    focus(listRow(war ? war->child("lay1") : nullptr, "list", 0));
}

// The chains that lead into the base's buildings.
void addBuildingChains(std::map<int, Chain>& t) {
    t[LHC::TO_COMMAND_CENTER] = toBuilding("6", txt::littlehelper::CommandCentreUpgradeUnlock);
    t[LHC::TO_PLANE_FACTORY] = toBuilding("8", txt::littlehelper::BuildTanksTanksMake);
    // The third step clears the tip of the second and points at the first field, so this chain
    // alternates focus and tip twice before it ends.
    t[LHC::TO_WAREHOUSE] = {does([] { focus(hudControl(&HomeLayer::btnOutSide)); }),
                            dropFocusAndTip(txt::littlehelper::ResourceFieldsBuildOn),
                            does([] {
                                dropTip();
                                focusFirstField();
                            }),
                            dropFocusStep(),
                            tipStep(txt::littlehelper::BuildUpgradeFieldProduce),
                            dropTipAndEnd()};
    t[LHC::TO_TECH_CENTER] = toBuilding("7", txt::littlehelper::ResearchTechnologiesStrengthenBase);
    t[LHC::TO_GIFT_MONTHLY] = toActivity(txt::littlehelper::BuyMonthlyCardGet);
    t[LHC::TO_GIFT_LOGIN] = toActivity(txt::littlehelper::ClaimLoginGiftsEvery);
    t[LHC::TO_WEAR_EQUIP] = {does([] { centre("12"); }), dropFocusStep(), does([] {
                                 if (auto equip = screen<EquipLayer>("EquipLayer")) focus(equip->getAutoWearButton());
                             }),
                             dropFocusAndTip(txt::littlehelper::AutoWearDressesTroop), dropTipAndEnd()};
    t[LHC::TO_ADVANCED_EQUIP] = {does([] { centre("12"); }),
                                 dropFocusStep(),
                                 does([] {
                                     auto equip = screen<EquipLayer>("EquipLayer");
                                     // The second slot is used, hence the test for at least two
                                     // before indexing.
                                     if (equip && equip->equipBgs().size() >= 2) focus(equip->equipBgs()[1].btn);
                                 }),
                                 dropFocusStep(),
                                 focusUpgradeOrEnd,
                                 dropFocusStep(),
                                 tipStep(txt::littlehelper::StrengthenEquipmentRaiseStats),
                                 does([] {
                                     // Two tips in a row: the first is removed before the second
                                     // appears, and the step after removes that one.
                                     dropTip();
                                     tip(txt::littlehelper::StrengtheningNeedsMaterialsCampaign);
                                 }),
                                 dropTipAndEnd()};
    t[LHC::TO_ADVANCED_CRAFT] = {does([] { centre("8"); }),
                                 dropFocusStep(),
                                 does([] {
                                     auto factory = screen<TankFactoryLayer>("TankFactoryLayer");
                                     if (factory && factory->tabs().size() >= 2) focus(factory->tabs()[1]);
                                 }),
                                 does([] {
                                     // The tab leads to another list on the same screen, so
                                     // dropping the old focus and setting the new one share a
                                     // step, with no pause between as when a new screen opens.
                                     dropFocus();
                                     focusProductionRow();
                                 }),
                                 dropFocusAndTip(txt::littlehelper::PickTankBuildBetter),
                                 dropTipAndEnd()};
}

// The chains that lead to the commander, the screen's bars, the world and the legion.
void addBarChains(std::map<int, Chain>& t) {
    t[LHC::TO_ADD_LEADERSHIP] = {focusHead(), dropFocusStep(), does(focusLeadershipRow),
                                 dropFocusAndTip(txt::littlehelper::RaiseLeadershipLeadTanks), dropTipAndEnd()};
    t[LHC::TO_SKILL] = {focusHead(), dropFocusStep(), does([] {
                            auto page = screen<PersonalInfoLayer>("PersonalInfoLayer");
                            if (page && page->mutexBtn().size() >= 2) focus(page->mutexBtn()[1]);
                        }),
                        dropFocusAndTip(txt::littlehelper::LearnUpgradeCommanderSkills), dropTipAndEnd()};
    // Clears focus and tip together, as focusResearchTabOrTip() may have left either of them; the
    // closing tip then stands alone.
    t[LHC::TO_ADVABCED_TECH] = {does([] { centre("7"); }), dropFocusStep(), does(focusResearchTabOrTip), does([] {
                                    dropFocus();
                                    dropTip();
                                    tip(txt::littlehelper::PickTechnologyResearch);
                                }),
                                dropTipAndEnd()};
    t[LHC::TO_STIMULUS] = toActivity(txt::littlehelper::JoinEventsRichRewards);
    t[LHC::TO_DAMAGE_EQUIP] = toActivity(txt::littlehelper::EquipmentEventsGiveEquipment);
    // Chains that end at the opened screen have two steps and no tip: focus the way in, then drop
    // the focus and leave the guide.
    t[LHC::TO_WORLD_CHAT] = {focusChat(), dropFocusAndEnd()};
    t[LHC::TO_FRIEND] = {focusChat(), dropFocusStep(), tipStep(txt::littlehelper::AddPlayersMeetIn), dropTipAndEnd()};
    t[LHC::TO_SET_PHOTO] = {does([] { barMarkAndFocus(100, "btnSetting"); }), dropFocusStep(),
                            tipStep(txt::littlehelper::ChangePortraitInSettings), dropTipAndEnd()};
    t[LHC::TO_RANK] = {does([] { barMarkAndFocus(100, "btnRanking"); }), dropFocusAndEnd()};
    t[LHC::TO_MISSION] = {does([] { barMarkAndFocus(0, "btnPoints"); }), dropFocusStep(),
                          tipStep(txt::littlehelper::FightCampaignMissionsResources), dropTipAndEnd()};
    t[LHC::TO_ROB] = toWorldMap(txt::littlehelper::FindOtherPlayersBases);
    t[LHC::TO_GATHER_RES] = toWorldMap(txt::littlehelper::SendTroopsMinesOn);
    t[LHC::TO_TASK] = {does([] { barMarkAndFocus(50, "btnTask"); }), dropFocusAndEnd()};
    t[LHC::TO_GUILD] = {does([] { centre("guild"); }), dropFocusAndEnd()};
    // Goes from the strip to the warehouse and on to the popup it opens. Rows count from 0, so
    // this points at the second row's btnAdd in the warehouse and the first row's btnUse in the
    // popup, which is looked up among the modals and not the live screens.
    t[LHC::TO_SPEED_RES] = {does(focusResourceStrip),
                            dropFocusStep(),
                            does([] { focus(rowChild(screen("WarehouseLayer"), "lvWarehouse", 1, "btnAdd")); }),
                            dropFocusStep(),
                            does([] { focus(rowChild(LayerManager::getModal("UseResLayer"), "lvRes", 0, "btnUse")); }),
                            dropFocusAndTip(txt::littlehelper::UseItemsAddResources),
                            dropTipAndEnd()};
    t[LHC::TO_OUTSIDE] = {does([] { focus(hudControl(&HomeLayer::btnOutSide)); }),
                          dropFocusAndTip(txt::littlehelper::ButtonLeadsResourceFields), dropTipAndEnd()};
    // Three focus steps, each followed by a drop: the guild building, the button on the legion
    // screen, then the first list row of the screen behind it.
    t[LHC::TO_SUPER_CASTLE] = {does([] { centre("guild"); }), dropFocusStep(),  does(focusLegionWar), dropFocusStep(),
                               does(focusGuildWarEntry),      dropFocusAndEnd()};
}

}  // namespace

const std::map<int, Chain>& LittleHelperController::funcChain() {
    // Built once, on the first call, and shared by all later runs, so a step must not keep
    // anything from one run to the next. Both fillers assign by key: a goal entered twice would
    // keep the later chain.
    static const std::map<int, Chain> table = [] {
        std::map<int, Chain> t;
        addBuildingChains(t);
        addBarChains(t);
        return t;
    }();
    return table;
}

}  // namespace korvane
