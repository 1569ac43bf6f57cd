/*
 * Runs the army screen: four pages for sending a troop, watching the troops on the move, repairing
 * tanks and editing the stored template. reInitLayer records the target and clears the built
 * flags, and each page is then built the first time it is shown. The sending and template pages
 * share one set of formation methods, told apart by page number, and recompute must follow each
 * change to a formation. The send button calls whichever method buildDispatch stored in
 * sendAction_. Server answers arrive as events between onEnter and onExit; they rebuild the lists
 * or close the screen, and troopType_ remembers which kind of save an answer belongs to.
 */
#include "src/features/army/ArmyLayer.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <tuple>

#include "engine/core/Log.h"
#include "engine/ui/Widgets.h"
#include "proto/MessageIds.h"
#include "src/core/app/ErrorHandler.h"
#include "src/core/app/TextIds.h"
#include "src/core/app/TextTable.h"
#include "src/core/app/UtilFormats.h"
#include "src/core/app/ViewHelpers.h"
#include "src/ui/LayerManager.h"
#include "src/ui/dialogs/MessageBox.h"
#include "src/ui/SceneViews.h"
#include "src/ui/ViewsHelper.h"
#include "src/core/model/Enums.h"
#include "src/core/model/KorvaneConstants.h"
#include "src/core/model/Player.h"
#include "src/core/model/PlayerPower.h"
#include "src/core/model/PlayerRules.h"
#include "src/core/data/GConfig.h"
#include "src/ui/ViewNodes.h"
#include "src/ui/layout_nodes/ArmyLayer.h"
#include "src/net/requests/CrossWarRequests.h"
#include "src/net/requests/TroopRequests.h"

namespace korvane {
namespace {

using engine::ui::Button;
using engine::ui::ImageSource;
using engine::ui::ImageView;
using engine::ui::Text;
using engine::ui::TouchEventType;
namespace TS = mdl::TroopStatus;

// Entry 0 is a filler so that page numbers 1 to 4 index the panels, tab names and tab texts
// directly. The three arrays must keep the same order.
constexpr const char* kPanels[] = {"", "pSetArmy", "pDoTask", "pFixTank", "pSetForm"};
constexpr const char* kArmyTabs[] = {"", "btnSetArmy", "btnDoTask", "btnFixTank", "btnSetForm"};
constexpr int kArmyTabTexts[] = {0, txt::army::Dispatch, txt::army::Marching2, txt::army::Repair2, txt::army::Template};
// These are base names: recompute adds "Info" to find the label that holds the value, so labTarget
// pairs with labTargetInfo. The order must match kCaptionTexts and the values array in recompute.
constexpr const char* kArmyCaptions[] = {"labTarget", "labTime",   "labCount", "labWeight", "labBasis",
                                         "labEquip",  "labSirdar", "labSkill", "labParts"};
constexpr TextId kCaptionTexts[] = {txt::army::Target2, txt::army::MarchTime,  txt::army::Tanks,
                                    txt::army::Load,    txt::army::BasePower,  txt::army::Equipment,
                                    txt::army::General, txt::army::TechSkills, txt::army::Parts};
constexpr engine::Color4B kLightYellow{252, 252, 126, 255};
constexpr engine::Color4B kRepairGreen{16, 244, 16, 255};

using viewnodes::c4;

using viewnodes::setText;
using viewnodes::under;

// A null node or one that is not a Button is ignored, so callers can pass the result of inPanel
// without checking it.
void setTitleArmy(const engine::NodePtr& node, int id) {
    if (auto b = std::dynamic_pointer_cast<Button>(node)) b->setTitleText(TT(id).text());
}

// Searches the player's cards by instance id, not by static id. The result points into the
// player's own data, so use it at once and do not keep it; null means no player data or no such
// card.
const proto::GeneralCardProto* heldCardArmy(int instId) {
    const auto& p = Player::instance();
    if (!p.charInfo) return nullptr;
    for (const auto& c : p.charInfo->generalcards().generalcards())
        if (c.instid() == instId) return &c;
    return nullptr;
}

bool baseHasTanks() {
    const auto& p = Player::instance();
    return p.charInfo && p.charInfo->tanksatbase().tanks_size() > 0;
}

// A list row of that size over its background picture, centred.
std::shared_ptr<engine::ui::Layout> framedRow(const std::string& name, engine::Size size, const std::string& image,
                                              engine::Size background) {
    // The background is centred in the row and may be smaller: a 600 by 130 row with a 596 by 124
    // background keeps a margin of 2 points left and right and 3 above and below.
    auto row = engine::ui::Layout::create();
    row->setName(name);
    row->setContentSize(size);
    auto bg = ImageView::create(image, ImageSource::Frame);
    bg->setScale9Enabled(true);
    bg->setContentSize(background);
    bg->setPosition({size.width / 2, size.height / 2});
    row->addChild(bg);
    return row;
}

engine::ui::WidgetPtr button(const std::string& name, const std::string& image, engine::Vec2 at) {
    auto b = Button::create(image, "", "", ImageSource::Frame);
    b->setName(name);
    b->setPosition(at);
    b->setTouchEnabled(true);
    return b;
}

// The default anchor centres the text on the position. Callers that want text to start at a fixed
// x and grow to the right pass {0, 0.5f}.
std::shared_ptr<Text> labelArmy(const std::string& name, const std::string& s, float size, engine::Vec2 at,
                                engine::Vec2 anchor = {0.5f, 0.5f}) {
    auto t = Text::create(s, "", size);
    t->setName(name);
    t->setAnchorPoint(anchor);
    t->setPosition(at);
    return t;
}

// One percentage per bonus, in the colour of its source (none for another source).
struct BonusLook {
    int from;
    Rgb colour;
    // Text id of the source's name, used by showBonuses in its popup.
    int text;
};
constexpr BonusLook kBonusLooks[] = {{mdl::BuffFrom::Vip, CLR::PURPLE, 9743},
                                     {mdl::BuffFrom::Guild, CLR::RED, 9744},
                                     {mdl::BuffFrom::Item, CLR::GREEN, 9745},
                                     {mdl::BuffFrom::Tech, CLR::BLUE, 9746},
                                     {mdl::BuffFrom::GuildTech, CLR::DARKGOLD, 9747},
                                     {mdl::BuffFrom::EmpireMainBldg, CLR::GOLDEN, 9748},
                                     {mdl::BuffFrom::EmpireBuff1Bldg, CLR::GOLDEN, 9842}};
// Null for a source that is not in the table. The row then leaves the label in its default colour,
// while the popup leaves that bonus out.
const BonusLook* bonusLook(int from) {
    for (const auto& l : kBonusLooks)
        if (l.from == from) return &l;
    return nullptr;
}
constexpr float kArmyRowButtonSide = 56;  // the moving-troop row's buttons, 65 points apart

// The rate is a fraction, and the cast drops what is left after the decimal point: 0.155 becomes
// 15.5 and shows as "+15%".
std::string percentArmy(double rate) { return "+" + std::to_string(static_cast<int>(rate * 100)) + "%"; }

// The troop's status picks the kind of bonus: map speed while marching either way, collect rate at
// the target tile while gathering or full. Other statuses give nullopt, which callers take as
// having no bonus line at all.
PlayerRules::BuffList bonusesOf(const army::MovingRow& row) {
    const auto& p = Player::instance();
    if (row.status == TS::OnWay2Target || row.status == TS::OnWayBackBase)
        return PlayerRules::getBuff(p, mdl::BuffType::IncreaseMapSpeed);
    if (row.status == TS::CollectingResource || row.status == TS::CollectFull)
        return PlayerRules::getBuff(p, mdl::BuffType::CollectRateUp, row.targetx, row.targety);
    return std::nullopt;
}

// Copies the unit into a shared message, so the value stays valid after the list it was read from
// is gone.
engine::Value unitValue(const proto::TroopUnitProto& u) {
    return engine::Value(engine::MessagePtr(std::make_shared<proto::TroopUnitProto>(u)));
}

}  // namespace

// Only wires the taps and the fixed titles. Nothing here depends on a target; that waits for
// reInitLayer, which can run again on the same layer.
ArmyLayer::ArmyLayer(const engine::Value&) : ViewClass("ArmyLayer") {
    onTap(nodes::ArmyLayer::btnClose, [] { LayerManager::removeLayer("ArmyLayer"); });
    onTap(nodes::ArmyLayer::btnTitle, [this] {
        auto title = child<Button>(nodes::ArmyLayer::btnTitle);
        if (title && titleTapCloses(*title)) LayerManager::removeLayer("ArmyLayer");
    });
    onTap(nodes::ArmyLayer::btnSetArmy, [this] { pageAtIndex(1); });
    onTap(nodes::ArmyLayer::btnDoTask, [this] { pageAtIndex(2); });
    onTap(nodes::ArmyLayer::btnFixTank, [this] { pageAtIndex(3); });
    onTap(nodes::ArmyLayer::btnSetForm, [this] { pageAtIndex(4); });
    onTap(nodes::ArmyLayer::btnEquip, &ArmyLayer::openEquipment);
    onTap(nodes::ArmyLayer::btnParts, [this] {
        // The parts screen opens from level 18. Missing player data is handled like a level that
        // is too low and gives the notice.
        const auto& c = Player::instance().charInfo;
        if (c && c->lv() >= 18) LayerManager::createLayer("PartsLayer", nullptr, engine::Value::record({}));
        else notice(txt::home::TankPartsOpenLevel);
    });
    onTap(nodes::ArmyLayer::btnFrom, [this] { loadTemplate(); });
    onTap(nodes::ArmyLayer::btnMaxFighting, [this] { autoFill(1, true); });
    // The second argument decides what happens when the base has no tanks: the dispatch page
    // empties its formation, while the template page keeps what it shows.
    onTap(nodes::ArmyLayer::btnMax, [this] { autoFill(4, false); });
    onTap(nodes::ArmyLayer::btnDef, [this] { storeTemplate(); });
    onTap(nodes::ArmyLayer::btnSweep, [this] { sweep(); });
    // The member pointer is read at the moment of the tap, so buildDispatch can change what the
    // button does without wiring it again.
    onTap(nodes::ArmyLayer::btnDefend, [this] { (this->*sendAction_)(); });
    onTap(nodes::ArmyLayer::btnCoinFix, &ArmyLayer::repairWithGold);
    onTap(nodes::ArmyLayer::btnMoneyFix, &ArmyLayer::repairWithCrystal);
    if (auto t = child(nodes::ArmyLayer::labTitle)) setText(t, TT(txt::army::Army).text());
    for (int i = 1; i <= 4; ++i)
        if (auto tab = child<Button>(kArmyTabs[i])) {
            tab->setTitleText(TT(kArmyTabTexts[i]).text());
            tab->setTitleFitWidth(90);
        }
    // buildDispatch renames this button according to the target, so a later search by its layout
    // name could miss it. The tag stays the same, and sendButton searches by it.
    if (auto send = under(panel(1), nodes::ArmyLayer::btnDefend)) send->setTag(kSendButtonTag);
}

// Null for a page number outside 1 to 4; the inPanel helpers build on this.
engine::NodePtr ArmyLayer::panel(int pageIndex) const {
    return pageIndex >= 1 && pageIndex <= 4 ? child(kPanels[pageIndex]) : nullptr;
}

engine::NodePtr ArmyLayer::inPanel(int pageIndex, const std::string& name) const {
    return under(panel(pageIndex), name);
}

engine::NodePtr ArmyLayer::inPanel(int pageIndex, NodeName name) const { return under(panel(pageIndex), name); }

engine::NodePtr ArmyLayer::sendButton() const {
    auto p = panel(1);
    return p ? p->getChildByTag(kSendButtonTag) : nullptr;
}

// A plain pointer to a view the formation owns; null until makeFormationView has run for that
// page.
TroopsView* ArmyLayer::troopsView(int pageIndex) const { return formation(pageIndex).view.get(); }
const TroopGeneral& ArmyLayer::chosenGeneral(int pageIndex) const { return formation(pageIndex).general; }

std::shared_ptr<engine::ui::ListView> ArmyLayer::movingList() const {
    return under<engine::ui::ListView>(panel(2), nodes::ArmyLayer::lvtasking);
}

// ---- opening ------------------------------------------------------------------------------------------

void ArmyLayer::reInitLayer(const engine::Value& args) {
    const auto& p = Player::instance();
    // A missing or non-text target type counts as the player's own base.
    targetType_ = args["targetType"].isText() ? args["targetType"].asText() : army::ArmTgtTyp::Home;
    // All target fields are cleared before any is read, so a tile, a mission or a protection flag
    // from an earlier opening cannot reach a send for the new target.
    pos_.reset();
    worldTarget_.clear();
    btnName_.clear();
    noWarProtection_ = false;
    missionData_ = {};
    crossWar_ = {};
    if (targetType_ == army::ArmTgtTyp::Home) {
        const int x = p.charInfo ? p.charInfo->basex() : 0, y = p.charInfo ? p.charInfo->basey() : 0;
        targetText_ = TT(txt::army::MyBase).text() + UtilTools::tileText(x, y);
    } else if (targetType_ == army::ArmTgtTyp::PVE) {
        missionData_ = args["missionData"];
        targetText_ = missionData_["name"].asText();
    } else if (targetType_ == army::ArmTgtTyp::WorldPos) {
        worldTarget_ = args["target"].toText();
        // Gives a null target an empty name, whatever toText makes of null.
        if (args["target"].isNull()) worldTarget_.clear();
        if (args["pos"].isRecord())
            pos_ = {static_cast<int>(args["pos"]["x"].asInt()), static_cast<int>(args["pos"]["y"].asInt())};
        else engine::log().error("ArmyLayer: a world target without pos");
        noWarProtection_ = args["isInNoWarProtection"].asBool();
        // The caller may pass the button's title as a text id or as finished text; both end up as
        // text here.
        btnName_ = args["btnName"].isNumber() ? TT(static_cast<int>(args["btnName"].asInt())).text()
                                              : args["btnName"].asText();
        targetText_ = worldTarget_;
        if (pos_) targetText_ += UtilTools::tileText(pos_->first, pos_->second);
    } else if (targetType_ == army::ArmTgtTyp::CrossWar) {
        targetText_ = args["target"].asText();
        // The whole record is kept because sendCrossWar later reads targetId and roomid from it.
        crossWar_ = args;
    } else {
        engine::log().warn("ArmyLayer: unknown target type {}", targetType_);
        targetText_.clear();
    }
    // Stays unset unless the caller gave a number, and sendWorld passes the optional on as it is.
    atkType_.reset();
    if (args["atkType"].isNumber()) atkType_ = static_cast<int>(args["atkType"].asInt());
    perCount_ = PlayerRules::getMaxUnitCountPerSlot(p);
    // Only a world target with a tile has a march time. For the others the function formats 0
    // seconds.
    timeText_ = UtilTools::formatTimeAsHour(pos_ ? army::travelSecondsFromBase(p, pos_->first, pos_->second) : 0);
    // With the flags cleared, each page is filled again for the new target when it is next shown.
    // The formation views themselves are kept, as makeFormationView reuses them.
    std::fill(std::begin(built_), std::end(built_), false);
    page_ = 0;
    pageAtIndex(1);
    refreshBadges();
}

// Puts the number of moving troops on the second tab and the number of damaged tank entries on the
// third. Without player data both counts are 0.
void ArmyLayer::refreshBadges() {
    const auto& p = Player::instance();
    const int moving = p.charInfo ? p.charInfo->movingtroopsqueue().movingtroops_size() : 0;
    const int damaged = p.charInfo ? p.charInfo->tankstorepair().tanks_size() : 0;
    if (auto tab = child(kArmyTabs[2])) UtilTools::AddRedTips(tab, moving, {140, 50});
    if (auto tab = child(kArmyTabs[3])) UtilTools::AddRedTips(tab, damaged, {140, 50});
}

void ArmyLayer::pageAtIndex(int index) {
    if (index < 1 || index > 4) {
        engine::log().error("ArmyLayer: no page {}", index);
        return;
    }
    // The page is built before the tab is marked, because markTab also switches the touch handling
    // of the formation views and a new view must already exist by then.
    buildOnce(index);
    page_ = index;
    markTab(index);
    // The template is read again on each visit, not only on the first build, so changes left
    // unsaved in the slots it lists are overwritten by the stored units.
    if (index == 4) showTemplateUnits();
}

// Returns true when the page was built by this call. The event handlers use that: a page just
// built already shows the current data, and only one built earlier needs a refresh. The index is
// not checked here, so callers must pass 1 to 4.
bool ArmyLayer::buildOnce(int index) {
    if (built_[index]) return false;
    built_[index] = true;
    if (index == 1) buildDispatch();
    if (index == 2) buildMoving();
    if (index == 3) buildRepair();
    if (index == 4) buildTemplate();
    return true;
}

// Highlights the tab, shows its panel and hides the other three. It does not build the page, so
// buildOnce has to come first, as in pageAtIndex and onTroopSentOut.
void ArmyLayer::markTab(int index) {
    std::vector<Button*> group;
    std::vector<std::string> names;
    for (int i = 1; i <= 4; ++i)
        if (auto tab = child<Button>(kArmyTabs[i])) {
            group.push_back(tab.get());
            names.push_back(kArmyTabs[i]);
        }
    if (auto tab = child<Button>(kArmyTabs[index])) ViewsHelper::labelBtnSwitch(*tab, group, {}, names);
    for (int i = 1; i <= 4; ++i)
        if (auto p = panel(i)) p->setVisible(i == index);
    // Set here too because onTroopSentOut calls markTab without pageAtIndex, and setTouches just
    // below compares against page_.
    page_ = index;
    setTouches();
}

// Pages 1 and 4 each have a formation view, and both stay alive while hidden. Only the one on the
// visible page may take touches; the other is paused so that it does not react to taps meant for
// the current page.
void ArmyLayer::setTouches() {
    for (int i : {1, 4}) {
        auto& f = formation(i);
        if (!f.view) continue;
        if (page_ == i) f.view->resumeTouch();
        else f.view->pauseTouch();
    }
}

// Swaps the send button for the sweep button, for mission targets only. It has to run after
// reInitLayer, because buildDispatch shows the send button and hides the sweep button again.
void ArmyLayer::showSweep() {
    if (targetType_ != army::ArmTgtTyp::PVE) return;
    const auto* chapter = GCfg("ChapterConfig").byKey(missionData_["chapterId"].asInt());
    // A chapter of type 1 gets the plain sweep title; any other type, or a chapter that is not in
    // the config, gets the venture title.
    const bool main = chapter && chapter->value("type", 0) == 1;
    if (auto b = inPanel(1, nodes::ArmyLayer::btnSweep)) {
        b->setVisible(true);
        setTitleArmy(b, main ? txt::army::Sweep : txt::army::VentureSweep);
    }
    if (auto send = sendButton()) send->setVisible(false);
}

// ---- formation pages ----------------------------------------------------------------------------------

void ArmyLayer::makeFormationView(int pageIndex) {
    auto& f = formation(pageIndex);
    auto host = panel(pageIndex);
    if (!host) return;
    // The view and its callbacks are made once per page and kept across openings. Making them
    // again would stack a second view on the first.
    if (!f.view) {
        f.view = createTroopsView();
        f.view->setName("troopsView");
        auto place = under(host, nodes::ArmyLayer::troopsPlace);
        // The fixed position is used when the layout has no troopsPlace node to mark the spot.
        f.view->setPosition(place ? place->getPosition() : engine::Vec2{320, 570});
        host->addChild(f.view);
        f.view->setHitCallback([this, pageIndex](engine::Node& slot, TouchEventType type) {
            // Only the end of a touch counts as a tap, so one tap triggers onSlotTap once.
            if (type != TouchEventType::Ended) return;
            if (auto* v = troopsView(pageIndex)) onSlotTap(pageIndex, v->getUnitIndex(slot));
        });
        f.view->onHitGeneral([this, pageIndex](engine::ui::Widget*, TouchEventType type) {
            if (type == TouchEventType::Ended) onGeneralTap(pageIndex);
        });
        // A swap changes the formation without passing through onSlotTap, so the figures are
        // recomputed when it ends.
        f.view->_onSwapActionEnd = [this, pageIndex] { recompute(pageIndex); };
        f.view->initTouch();
    } else if (!f.view->getParent()) {
        // A view that was kept but has lost its parent is attached again, with its callbacks still
        // in place.
        host->addChild(f.view);
    }
}

void ArmyLayer::buildDispatch() {
    // The view comes first, as recompute and autoFill below return early without one.
    makeFormationView(1);
    for (std::size_t i = 0; i < std::size(kArmyCaptions); ++i)
        setText(inPanel(1, kArmyCaptions[i]), TT(kCaptionTexts[i]));
    setText(inPanel(1, nodes::ArmyLayer::labTargetInfo), "---");
    if (auto t = under<Text>(panel(1), nodes::ArmyLayer::labTips)) {
        t->setString(TT(txt::army::TapSlotFillEmpty).text());
        t->setWrapWidth(600);  // the hint is longer than the screen is wide
    }
    if (auto t = under<Text>(panel(1), nodes::ArmyLayer::labTipsEmptyArmy)) {
        t->setString(TT(txt::army::NoTanksBaseBuild).text());
        t->setWrapWidth(600);
        // The empty-base hint is shown only while the player has no tanks at the base.
        t->setVisible(!baseHasTanks());
    }
    setTitleArmy(inPanel(1, nodes::ArmyLayer::btnEquip), txt::army::Equip);
    setTitleArmy(inPanel(1, nodes::ArmyLayer::btnParts), txt::army::Parts2);
    setTitleArmy(inPanel(1, nodes::ArmyLayer::btnFrom), txt::army::LoadTemplate);
    setTitleArmy(inPanel(1, nodes::ArmyLayer::btnMaxFighting), txt::army::AutoFill);
    refreshEquipBadge();
    // Makes the autoFill at the end of this method choose the strongest troop, whatever the toggle
    // was left at by an earlier opening.
    army_.toggle = "maxFighting";
    // Name, title and action of the button are set together here, so they always describe the same
    // kind of target.
    if (auto send = sendButton()) {
        send->setVisible(true);
        if (targetType_ == army::ArmTgtTyp::WorldPos) {
            send->setName("fight");
            sendAction_ = &ArmyLayer::sendWorld;
            if (auto b = std::dynamic_pointer_cast<Button>(send)) b->setTitleText(btnName_);
        } else if (targetType_ == army::ArmTgtTyp::PVE) {
            send->setName("fightMission");
            sendAction_ = &ArmyLayer::sendMission;
            setTitleArmy(send, txt::army::Attack);
        } else {
            // Every other target type shares this action; defend picks between the cross-war and
            // the home send when the button is tapped.
            send->setName("btnDefend");
            sendAction_ = &ArmyLayer::defend;
            setTitleArmy(send, targetType_ == army::ArmTgtTyp::CrossWar ? txt::army::Attack : txt::army::Defend);
        }
    }
    // Hidden by default; showSweep brings it back for missions.
    if (auto sweepBtn = inPanel(1, nodes::ArmyLayer::btnSweep)) sweepBtn->setVisible(false);
    recompute(1);
    // The page therefore opens with a troop already filled in. When the base has no tanks, it
    // opens empty with a notice instead.
    autoFill(1, true);
}

// The badge counts the equipment whose owner position is 0. It is refreshed again through the
// callback that openEquipment hands to the equipment screen.
void ArmyLayer::refreshEquipBadge() {
    auto b = inPanel(1, nodes::ArmyLayer::btnEquip);
    if (!b) return;
    int loose = 0;
    if (const auto& c = Player::instance().charInfo)
        for (const auto& e : c->equips().equips())
            if (e.ownerpositionid() == 0) ++loose;
    UtilTools::AddRedTips(b, loose, {100, 50});
}

void ArmyLayer::buildTemplate() {
    makeFormationView(4);
    for (std::size_t i = 0; i < std::size(kArmyCaptions); ++i)
        setText(inPanel(4, kArmyCaptions[i]), TT(kCaptionTexts[i]));
    setText(inPanel(4, nodes::ArmyLayer::labTips), TT(txt::army::TemplateTroopLoadTemplate));
    setTitleArmy(inPanel(4, nodes::ArmyLayer::btnMax), txt::army::AutoFill);
    setTitleArmy(inPanel(4, nodes::ArmyLayer::btnDef), txt::army::Save);
    // The view may still hold units from an earlier opening. It is emptied here, and pageAtIndex
    // then calls showTemplateUnits to load the stored ones.
    form_.view->resetTroops();
    recompute(4);
}

void ArmyLayer::showTemplateUnits() {
    // Without a stored template the view is left as it is and only the figures are recomputed.
    if (!form_.view) return;
    if (const auto* tmpl = army::storedTemplate(Player::instance(), mdl::StaticTroopType::DefaultTroopTemplate))
        showStoredUnits(4, tmpl->units(), true);
    recompute(4);
}

void ArmyLayer::showStoredUnits(int pageIndex, const google::protobuf::RepeatedPtrField<proto::TroopUnitProto>& units,
                                bool bareEmpties) {
    auto* view = troopsView(pageIndex);
    if (!view) return;
    for (const auto& u : units) {
        // Stored units count their slots from 0 and the view counts from 1, so slotid 0 goes to
        // slot 1 and slotid 5 to slot 6. Anything that falls outside 1 to 6 is skipped.
        const int slot = u.slotid() + 1;
        // With bareEmpties set, units without tanks pass through and clear their slot. Callers
        // that pass false have emptied the view beforehand, so such units can be skipped.
        if (slot < 1 || slot > 6 || (!bareEmpties && !u.has_tankinfo())) continue;
        view->showUnit(slot, u);  // a unit without tanks empties its slot
        recompute(pageIndex);
    }
}

// Two different ids are in play: the formation keeps the card's instance id, which is what gets
// sent, while the view needs the static id to show the general. The figures are not recomputed
// here; that is left to the caller.
void ArmyLayer::chooseCard(int pageIndex, const proto::GeneralCardProto& card) {
    auto& f = formation(pageIndex);
    f.general = {card.instid(), card.level()};
    if (f.view) f.view->showGeneral(card.staticid());
}

// Reads the units and the general back from the view and rewrites the power line and all nine
// values. The view is the only record of the units, so call this after every change to it.
void ArmyLayer::recompute(int pageIndex) {
    auto& f = formation(pageIndex);
    if (!f.view) return;
    const auto units = f.view->getShowingTroops();
    const auto shown = f.view->getShowingGeneralStaticId();
    const auto power = PowerHelper().getTroopsPower(
        units, shown ? std::optional<int>(static_cast<int>(*shown)) : std::nullopt);
    if (auto t = under<Text>(panel(pageIndex), nodes::ArmyLayer::labFighting)) {
        t->setString(TT(txt::army::TroopPower).text() + UtilTools::resFormat(power.fullPower));
        UtilTools::scaleInWidth(t, 200.0f);
    }
    // Same order as kArmyCaptions, as the loop below pairs them by index. The third entry compares
    // the tanks shown with six full slots: with 100 per slot and 250 placed it reads "250/600".
    const std::string values[] = {targetText_,
                                  timeText_,
                                  std::to_string(power.unitNum) + "/" + std::to_string(perCount_ * 6),
                                  UtilTools::resFormat(power.load),
                                  UtilTools::resFormat(power.basePower),
                                  UtilTools::resFormat(power.equipPower),
                                  UtilTools::resFormat(power.generalPower),
                                  UtilTools::resFormat(power.techSkillPower),
                                  UtilTools::resFormat(power.partPower)};
    for (std::size_t i = 0; i < std::size(kArmyCaptions); ++i) {
        auto caption = inPanel(pageIndex, kArmyCaptions[i]);
        auto value = inPanel(pageIndex, std::string(kArmyCaptions[i]) + "Info");
        setText(value, values[i]);
        if (caption && value) UtilTools::resetLabelPos(caption, value);
    }
}

// Clears the remembered general and the one on show together; if only one were cleared, the screen
// and the sent request would disagree. Callers recompute afterwards.
void ArmyLayer::clearGeneral(int pageIndex) {
    auto& f = formation(pageIndex);
    f.general = {};
    if (f.view) f.view->resetGeneral();
}

// Replaces the whole formation with the given troop and the best general. The view must exist,
// which autoFill checks before calling.
void ArmyLayer::fill(int pageIndex, const std::vector<PlayerRules::AutoTroopUnit>& troop) {
    auto& f = formation(pageIndex);
    const auto best = PlayerRules::getBestGeneral(Player::instance());
    f.general = {best.staticid, best.level};
    // The id returned for the best general is looked up as an instance id, and a negative one
    // means there is none. Without a matching card the view shows no general.
    const auto* card = best.staticid >= 0 ? heldCardArmy(best.staticid) : nullptr;
    if (card) f.view->showGeneral(card->staticid());
    else f.view->resetGeneral();
    recompute(pageIndex);
    f.view->resetTroops();
    for (const auto& u : troop) {
        proto::TroopUnitProto unit;
        // Slots in the computed troop count from 0 and those of the view from 1, hence the + 1
        // here and in showUnit.
        unit.set_slotid(u.slotid + 1);
        unit.mutable_tankinfo()->set_id(u.tankid);
        unit.mutable_tankinfo()->set_count(u.tankcount);
        f.view->showUnit(u.slotid + 1, unit);
        recompute(pageIndex);
    }
    recompute(pageIndex);
}

// Switches between the strongest troop and the one with the largest load on each press. The toggle
// names the fill that comes next, and the button's title is set to match.
void ArmyLayer::autoFill(int pageIndex, bool emptyWhenNoTanks) {
    auto& f = formation(pageIndex);
    if (!f.view) return;
    if (!baseHasTanks()) {
        notice(txt::army::NoTanksBase);
        // A caller that passed false gets the notice and keeps its formation.
        if (!emptyWhenNoTanks) return;
        f.view->resetTroops();
        if (f.general.staticid >= 0 || f.view->getShowingGeneralStaticId()) clearGeneral(pageIndex);
        recompute(pageIndex);
        return;
    }
    const auto& p = Player::instance();
    const char* title = pageIndex == 4 ? "btnMax" : "btnMaxFighting";
    if (f.toggle == "maxFighting") {
        fill(pageIndex, PlayerRules::getMaxPowerTroopFromBase(p));
        // After a fill for power the next press fills for load, so both the toggle and the title
        // move on to load; the other branch does the reverse.
        f.toggle = "maxLoad";
        setTitleArmy(inPanel(pageIndex, title), txt::army::MaxLoad);
    } else {
        fill(pageIndex, PlayerRules::getMaxLoadTroopFromBase(p));
        f.toggle = "maxFighting";
        setTitleArmy(inPanel(pageIndex, title), txt::army::MaxPower);
    }
}

void ArmyLayer::onSlotTap(int pageIndex, int slot) {
    auto& f = formation(pageIndex);
    if (!f.view || slot < 1 || slot > 6) return;
    // Tapping a filled slot empties it. Only an empty slot goes on to open the chooser.
    if (!f.view->isEmpty(slot)) {
        f.view->resetUnit(slot);
        recompute(pageIndex);
        return;
    }
    engine::ValueList ready;
    // The chooser is given the units already placed, next to the slot that was tapped.
    for (const auto& u : f.view->getShowingTroops()) ready.push_back(unitValue(u));
    // The chooser can outlive this screen. The callback holds a weak pointer and tests it before
    // it touches any member, because the captured this would dangle by then.
    std::weak_ptr<engine::Node> self = shared_from_this();
    auto callback = engine::ValueCallable([this, self, pageIndex](const engine::ValueList& a) {
        if (self.expired() || a.empty()) return engine::Value();
        auto unit = a[0].messageAs<proto::TroopUnitProto>();
        auto* view = troopsView(pageIndex);
        if (!unit || !view) return engine::Value();
        // The slot comes from the returned unit, not from the tap, so it is checked against 1 to 6
        // again before use.
        const int s = unit->slotid();
        if (s < 1 || s > 6) return engine::Value();
        // A returned unit without tanks means the slot should be emptied.
        if (unit->has_tankinfo()) view->showUnit(s, *unit);
        else view->resetUnit(s);
        recompute(pageIndex);
        return engine::Value();
    });
    LayerManager::createModal("ChooseArmyLayer", engine::Value::record({{"tanksReady", engine::Value(ready)},
                                                                        {"index", engine::Value(slot)},
                                                                        {"callback", engine::Value(callback)}}));
}

void ArmyLayer::onGeneralTap(int pageIndex) {
    auto& f = formation(pageIndex);
    if (!f.view) return;
    // A tap on a general already shown removes it; only an empty place opens the picker.
    if (f.view->getShowingGeneralStaticId()) {
        clearGeneral(pageIndex);
        recompute(pageIndex);
        return;
    }
    std::weak_ptr<engine::Node> self = shared_from_this();
    LayerManager::showChooseGeneralLayer(nullptr, [this, self, pageIndex](const engine::Value& chosen) {
        if (self.expired()) return;
        // The answer may be a record with instId or a bare number. Both fall back to -1, which
        // stands for no card and leads to the notice below.
        const std::int64_t instId = chosen.isRecord() ? chosen["instId"].asInt(-1) : chosen.asInt(-1);
        const auto* card = instId >= 0 ? heldCardArmy(static_cast<int>(instId)) : nullptr;
        if (!card) {
            // The notice hangs on the picker, which stays open so that the player can choose
            // again.
            LayerManager::createNotice(
                {TT(txt::army::EveryCardGeneralBusy), "word", LayerManager::live("MilitarySchoolLayer")});
            return;
        }
        chooseCard(pageIndex, *card);
        // The picker is closed only once a held card has been found and set.
        LayerManager::removeLayer("MilitarySchoolLayer");
        recompute(pageIndex);
    });
}

void ArmyLayer::loadTemplate() {
    const auto& p = Player::instance();
    const auto* tmpl = army::storedTemplate(p, mdl::StaticTroopType::DefaultTroopTemplate);
    // The stock is checked before anything is cleared, so a refused template leaves the current
    // formation untouched.
    if (tmpl && !army::templateFitsStock(p, *tmpl)) {
        notice(txt::army::BaseTooFewTanks);
        return;
    }
    army_.view->resetTroops();
    recompute(1);
    // Without a stored template the button just empties the slots.
    if (!tmpl) return;
    showStoredUnits(1, tmpl->units(), false);
    if (tmpl->has_generalcard())
        if (const auto* card = heldCardArmy(tmpl->generalcard().instid())) {
            chooseCard(1, *card);
            recompute(1);
        }
}

// ---- buttons ------------------------------------------------------------------------------------------

void ArmyLayer::defend() {
    if (targetType_ == army::ArmTgtTyp::CrossWar) sendCrossWar();
    else sendHome();
}

void ArmyLayer::openEquipment() {
    std::weak_ptr<engine::Node> self = shared_from_this();
    // The equipment screen receives this as "func". It tests the weak pointer first, as this
    // screen may have been closed in the meantime.
    auto refresh = engine::ValueCallable([this, self](const engine::ValueList&) {
        if (!self.expired()) refreshEquipBadge();
        return engine::Value();
    });
    LayerManager::createLayer("EquipLayer", nullptr, engine::Value::record({{"func", engine::Value(refresh)}}));
}

void ArmyLayer::repairWithGold() {
    // Compares against the total that refreshRepair last added up, so the rows and the totals have
    // to be refreshed together.
    if (PlayerRules::getGold(Player::instance()) >= goldTotal_) {
        LayerManager::showLoading();
        // Sends 0 in the place where repairOne sends the id of a single row. The loading sign goes
        // away when onRepairCountChanged runs.
        ProtoBuilder::sendC2SRepairTank(0, true);
    } else {
        LayerManager::createModal("GoldNotEnoughLayer", engine::Value::record({}));
    }
}

void ArmyLayer::repairWithCrystal() {
    const auto& c = Player::instance().charInfo;
    // Missing player data counts as not having enough crystal and ends in the notice.
    if (c && c->diamondres() >= crystalTotal_) {
        LayerManager::showLoading();
        ProtoBuilder::sendC2SRepairTank(0, false);
    } else {
        notice(txt::army::NotEnoughDiamondsRepair);
    }
}

// Asks before running an action. The box is a child of this screen, and the action is handed to it
// to run on confirmation, so it should capture copies and not references to locals.
void ArmyLayer::confirm(int textId, std::function<void()> onConfirm) {
    MessageBox::Params params;
    params.str = engine::Value(textId);
    params.btnVisible = true;
    params.sureCall = std::move(onConfirm);
    auto box = MessageBox::create(std::move(params));
    box->setName("Popup11");
    addChild(box, 100);
}

// A second id of 0 means there is no second text; otherwise the two are joined without a space.
// With overScene the notice gets no parent, which onStaticTroopSet needs because it removes this
// screen right after.
void ArmyLayer::notice(int id, int second, bool overScene) {
    std::string msg = TT(id).text();
    if (second) msg += TT(second).text();
    LayerManager::createNotice({TextEntry(msg), "word", overScene ? nullptr : shared_from_this()});
}

// ---- sending ------------------------------------------------------------------------------------------

void ArmyLayer::sendWorld() {
    const auto troop = army::requestTroop(army_.view->getShowingTroops());
    // The checks run from here in order: an empty troop, a missing tile, the march limit, a
    // general already marching, no energy. The first that fails ends the send, so the player sees
    // one notice at most.
    if (troop.empty()) return notice(txt::army::PutLeastOneTank);
    if (!pos_) return;
    const auto& p = Player::instance();
    // A refusal carries two text ids, which notice joins into one message.
    if (const auto refusal = army::marchCapRefusal(p, pos_->first, pos_->second))
        return notice(refusal->first, refusal->second);
    if (army::generalOnMarch(p, army_.general.staticid)) return notice(txt::army::GeneralOnMarch);
    if (p.charInfo && p.charInfo->energy() == 0) return notice(txt::army::NoEnergyLeft);
    const int x = pos_->first, y = pos_->second;
    const TroopGeneral general = army_.general;
    const auto slot = atkType_;
    // Everything is captured by value, since the action may run later from the confirmation box,
    // when the formation or the target could have changed.
    auto send = [x, y, troop, general, slot] {
        LayerManager::showLoading();
        ProtoBuilder::sendC2SSendTroopToNode(x, y, troop, general, slot);
    };
    // Only a base under protection needs the question; otherwise the troop leaves at once.
    if (!noWarProtection_) return send();
    confirm(txt::army::AttackingEndsBaseProtection, send);
}

void ArmyLayer::sendMission() {
    const auto troop = army::requestTroop(army_.view->getShowingTroops());
    if (army::generalOnMarch(Player::instance(), army_.general.staticid)) return notice(txt::army::GeneralOnMarch);
    troopType_ = mdl::StaticTroopType::DefaultTroopTemplate;
    if (troop.empty()) return notice(txt::army::PutLeastOneTankInTroop);
    ProtoBuilder::sendC2SEnterInstance(static_cast<int>(missionData_["instanceId"].asInt()),
                                       missionData_["skipView"].asBool(), troop, army_.general);
    LayerManager::showLoading();
}

void ArmyLayer::sweep() {
    const auto troop = army::requestTroop(army_.view->getShowingTroops());
    if (army::generalOnMarch(Player::instance(), army_.general.staticid)) return notice(txt::army::GeneralOnMarchSweep);
    troopType_ = mdl::StaticTroopType::DefaultTroopTemplate;
    if (troop.empty()) return notice(txt::army::PutLeastOneTankInTroopSweep);
    const auto* chapter = GCfg("ChapterConfig").byKey(missionData_["chapterId"].asInt());
    // Ten rounds for a chapter of type 1, five for any other type or a chapter missing from the
    // config.
    const int rounds = chapter && chapter->value("type", 0) == 1 ? 10 : 5;
    engine::ValueList units;
    for (const auto& u : troop)
        units.push_back(
            engine::Value::record({{"slotid", u.slotid}, {"tankid", u.tankid}, {"tankcount", u.tankcount}}));
    LayerManager::createModal("PopupSweepResult",
                              engine::Value::list({missionData_["instanceId"], engine::Value(units),
                                                   engine::Value::record({{"staticid", army_.general.staticid},
                                                                          {"level", army_.general.level}}),
                                                   engine::Value(rounds)}));
}

void ArmyLayer::sendHome() {
    const auto troop = army::requestTroop(army_.view->getShowingTroops());
    // Remembered for onStaticTroopSet, which uses it to tell a saved home defence from a saved
    // template. An empty troop is not refused here, unlike in the other sends.
    troopType_ = mdl::StaticTroopType::BaseDefenseTroop;
    LayerManager::showLoading();
    ProtoBuilder::sendC2SSetStaticTroopTemplate(mdl::StaticTroopType::BaseDefenseTroop, troop, army_.general);
}

void ArmyLayer::sendCrossWar() {
    const auto troop = army::requestTroop(army_.view->getShowingTroops());
    // Shown without a parent, as the last argument asks.
    if (troop.empty()) return notice(txt::army::PutLeastOneTank2, 0, true);
    const auto fortId = crossWar_["targetId"].asInt();
    const auto* fort = GCfg("LegionBattleConfig").byKey(fortId);
    // Only a fort of type 1 can be a target. For another type, or a fort missing from the config,
    // the error is raised inside runGuarded and nothing is sent.
    if (!fort || fort->value("fortType", 0) != 1) {
        runGuarded("ArmyLayer", [] { throw std::runtime_error("Can not send troop to node which is not edge node."); });
        return;
    }
    const int room = static_cast<int>(crossWar_["roomid"].asInt());
    ProtoBuilder::sendC2SSendTroopToCrossEdgeNode(static_cast<int>(fortId), room, troop, army_.general);
    // The screen closes straight away and shows no loading sign, so nothing here waits for the
    // answer.
    LayerManager::removeLayer("ArmyLayer");
}

void ArmyLayer::storeTemplate() {
    const auto troop = army::requestTroop(form_.view->getShowingTroops());
    troopType_ = mdl::StaticTroopType::DefaultTroopTemplate;
    // An empty template is refused, so saving cannot be used to clear the stored one.
    if (troop.empty()) return notice(txt::army::PutLeastOneTankIn);
    LayerManager::showLoading();
    ProtoBuilder::sendC2SSetStaticTroopTemplate(mdl::StaticTroopType::DefaultTroopTemplate, troop, form_.general);
}

// ---- moving troops ------------------------------------------------------------------------------------

void ArmyLayer::buildMoving() { rebuildMovingRows(); }

void ArmyLayer::rebuildMovingRows() {
    // Throws the old rows away and reads the queue anew. Data, widgets and list items are cleared
    // together, because the tap handlers find their row by its index in movingRows_.
    auto list = movingList();
    movingRows_.clear();
    movingWidgets_.clear();
    if (list) list->removeAllItems();
    const auto& c = Player::instance().charInfo;
    if (!c || !c->has_movingtroopsqueue()) return;
    std::vector<std::size_t> empire, normal;
    for (const auto& t : c->movingtroopsqueue().movingtroops()) {
        movingRows_.push_back(army::makeMovingRow(t));
        (t.type() == mdl::MovingTroopType::Normal ? normal : empire).push_back(movingRows_.size() - 1);
    }
    // Sized before the rows are made, so each widget can be stored under the same index as its
    // data even though the groups are built one after the other.
    movingWidgets_.resize(movingRows_.size());
    auto header = [&](int textId, Rgb colour) {
        auto row = framedRow("", {600, 40}, "panel4.png", {600, 40});
        auto t = labelArmy("labHeader", TT(textId).text(), 24, {300, 20});
        t->setTextColor(c4(colour));
        row->addChild(t);
        if (list) list->pushBackCustomItem(row);
    };
    auto rows = [&](const std::vector<std::size_t>& indexes) {
        for (std::size_t i : indexes) {
            auto w = makeMovingRow(i);
            movingWidgets_[i] = w;
            if (list) list->pushBackCustomItem(w);
        }
    };
    // A group without troops gets no header either.
    if (!empire.empty()) {
        header(9855, CLR::GOLDEN);
        rows(empire);
    }
    if (!normal.empty()) {
        header(9856, CLR::GREEN);
        rows(normal);
    }
    // Fills in the times at once, so the new rows do not wait for the next timer tick.
    refreshMovingRows();
}

engine::ui::WidgetPtr ArmyLayer::makeMovingRow(std::size_t index) {
    const auto& r = movingRows_[index];
    const auto now = Player::instance().getServerTime();
    auto row = framedRow("movingRow", {600, 130}, "popupBg.png", {596, 124});
    addMovingTarget(*row, index);
    // The bonus step may recolour the time label, so the label has to exist before it.
    auto time = addMovingProgress(*row, r, now);
    addMovingBonuses(*row, index, *time);
    addMovingButtons(*row, index);
    return row;
}

// The target's picture and its line, whose tile part is the link to it.
void ArmyLayer::addMovingTarget(engine::ui::Widget& row, std::size_t index) {
    const auto& r = movingRows_[index];
    if (!r.picture.empty()) {
        auto pic = ImageView::create(r.picture, ImageSource::Frame);
        pic->setName("imgTarget");
        pic->setPosition({55, 65});
        row.addChild(pic);
    }
    std::string line;
    if (r.type == mdl::MovingTroopType::Normal)
        line = std::to_string(r.targetLevel) + TT(txt::production::LevelSuffix).text() + r.targetName +
               UtilTools::levelText(r.targetLevel);
    else line = r.targetName;
    line += UtilTools::tileText(r.targetx, r.targety);
    // An empire troop collecting at a castle gets the tax word after the tile.
    if (army::isEmpireTroop(r.type) && r.status == TS::CastleCollecting) line += TT(txt::army::Tax).text();
    auto desc = labelArmy("troopDescription", line, 20, {105, 105}, {0, 0.5f});
    desc->setTextColor(kLightYellow);
    // The index stays right for as long as the widget lives, as rebuildMovingRows replaces both
    // together; gotoTarget checks the range as well.
    korvane::onTap(*desc, [this, index] { gotoTarget(index); });
    row.addChild(desc);
    // The tile part of the line is the link: underlined.
    const std::string tile = UtilTools::tileText(r.targetx, r.targety);
    auto measure = Text::create(tile, "", 20);
    const float width = measure->getContentSize().width;
    auto underline = UtilTools::getUnderLine(Rgb{252, 252, 126}, width, 2);
    if (underline) {
        underline->setAnchorPoint({0, 0.5f});
        underline->setPosition({105 + desc->getContentSize().width - width, 93});
        row.addChild(underline);
    }
}

// The march's bar, its time left and its end; the time label.
std::shared_ptr<Text> ArmyLayer::addMovingProgress(engine::ui::Widget& row, const army::MovingRow& r,
                                                   std::int64_t now) {
    auto barBg = ImageView::create("gl_barBg.png", ImageSource::Frame);
    barBg->setScale9Enabled(true);
    barBg->setContentSize({300, 26});
    barBg->setPosition({255, 65});
    barBg->setName("imgBarBg");
    auto bar = engine::ui::LoadingBar::create("gl_bar.png", 1, ImageSource::Frame);
    bar->setScale9Enabled(true);
    bar->setContentSize({296, 22});
    // The centre of the 300 by 26 background, in its own coordinates; the smaller bar leaves a
    // frame of 2 points.
    bar->setPosition({150, 13});
    bar->setName("bar");
    barBg->addChild(bar);
    row.addChild(barBg);
    auto time = labelArmy("labTime", "", 20, {255, 65});
    row.addChild(time);
    auto endLabel = labelArmy("labEndTime", "", 18, {255, 35});
    endLabel->setTextColor(c4(CLR::GREEN));
    row.addChild(endLabel);

    const auto first = army::firstRowView(r, now);
    // The view gives a fraction and the bar wants a percentage, so 0.25 becomes 25. A fraction
    // outside 0 to 1 is ignored here and the bar stays as created.
    if (first.bar && *first.bar >= 0 && *first.bar <= 1) bar->setPercent(static_cast<float>(*first.bar * 100));
    if (first.label) time->setString(*first.label);
    // These two special cases overwrite the label set just above, so they must stay after it.
    if (army::isEmpireTroop(r.type) && r.status == TS::OnHoldInNodeWait4Battle) {
        time->setString(TT(txt::army::WaitingBattle).text());
        time->setTextColor(c4(CLR::GOLDEN));
        time->setFontSize(20);
        UtilTools::scaleInWidth(time, 180.0f);
    }
    if (r.status == TS::CastleCollecting && army::isEmpireTroop(r.type))
        time->setString(UtilTools::formatTime(static_cast<double>(r.end - now)));
    return time;
}

void ArmyLayer::addMovingBonuses(engine::ui::Widget& row, std::size_t index, Text& time) {
    const auto& r = movingRows_[index];
    const auto bonuses = bonusesOf(r);
    // No bonus kind for this status means no line, and the time label keeps its colour too.
    if (!bonuses) return;
    auto line2 = engine::ui::Layout::create();
    line2->setName("bonusLine");
    line2->setAnchorPoint({0, 0.5f});
    line2->setPosition({105, 20});
    float x = 0;
    for (const auto& b : *bonuses) {
        auto t = labelArmy("labBonus", percentArmy(b.rateInc), 18, {x, 12}, {0, 0.5f});
        if (const auto* look = bonusLook(b.from)) t->setTextColor(c4(look->colour));
        // Each label starts 6 points after the end of the one before: a first label 40 wide puts
        // the second at x = 46.
        x += t->getContentSize().width + 6;
        line2->addChild(t);
    }
    // An empty bonus list would give a width of 0, so at least one point is kept.
    line2->setContentSize({std::max(x, 1.0f), 24});
    korvane::onTap(*line2, [this, index] { showBonuses(index); });
    row.addChild(line2);
    if (r.status == TS::CollectingResource || r.status == TS::CollectFull) time.setTextColor(c4(CLR::GREEN));
}

// Details, speed-up and recall; which of them shows depends on what the troop is doing.
void ArmyLayer::addMovingButtons(engine::ui::Widget& row, std::size_t index) {
    const auto& r = movingRows_[index];
    auto info = button("btnInfo", "gwordi.png", {440, 65});
    auto speed = button("btnSpeed", "l_FF.png", {505, 65});
    auto back = button("btnBack", "l_back.png", {565, 65});
    // The three round buttons stand at one size; the recall picture is drawn larger (it also marks a troop on
    // its way home), and at its own size it ran past the row's right edge.
    for (const auto& b : {info, speed, back}) {
        const auto size = b->getContentSize();
        // Scales by the longer side and only ever down: a picture 70 by 60 is drawn at 56 / 70 =
        // 0.8, and one of 50 by 50 stays as it is.
        const float side = std::max(size.width, size.height);
        if (side > kArmyRowButtonSide) b->setScale(kArmyRowButtonSide / side);
    }
    // A marching troop can be sped up but not recalled from here; a troop gathering, full or
    // waiting for battle can be recalled but not sped up.
    const bool marching = r.status == TS::OnWay2Target || r.status == TS::OnWayBackBase;
    const bool holding = r.status == TS::CollectingResource || r.status == TS::CollectFull ||
                         r.status == TS::OnHoldInNodeWait4Battle;
    speed->setVisible(!holding);
    back->setVisible(!marching);
    if (!marching && !holding) speed->setPosition({565, 65});
    if (army::isEmpireTroop(r.type) && r.status == TS::OnHoldInNodeWait4Battle) back->setBright(false);
    // Copied out of the row, so the popups name the troop itself and not a position in a list that
    // may be rebuilt.
    const std::int64_t uniqid = r.uniqid;
    korvane::onTap(*speed, [uniqid] {
        LayerManager::createModal("Popup02",
                                  engine::Value::list({engine::Value(mdl::SpeedupType::Troop), engine::Value(uniqid)}));
    });
    korvane::onTap(*back, [this, index] { recall(index); });
    korvane::onTap(*info, [this, uniqid] {
        LayerManager::createLayer("TroopsDetailsLayer", shared_from_this(), engine::Value(uniqid));
    });
    for (const auto& b : {info, speed, back}) row.addChild(b, b == back ? 2 : 1);
}

// Runs on the timer while the screen is open, and after each rebuild. It changes the texts and
// bars of existing rows and never adds or removes one.
void ArmyLayer::refreshMovingRows() {
    const auto now = Player::instance().getServerTime();
    for (std::size_t i = 0; i < movingRows_.size(); ++i) {
        // The widgets are held weakly, since the list owns them. One that is gone gives null and
        // its row is skipped below.
        auto w = i < movingWidgets_.size() ? movingWidgets_[i].lock() : nullptr;
        auto end = w ? under<Text>(w, "labEndTime") : nullptr;
        // Cleared first, so an old end text does not stay once the row no longer has one.
        if (end) end->setString("");
        const auto v = army::refreshRow(movingRows_[i], now);
        if (!w) continue;
        // A label or bar value that is not set leaves what the row already shows, such as the
        // texts that addMovingProgress put there.
        if (v.label) setText(under(w, nodes::ArmyLayer::labTime), *v.label);
        if (v.bar)
            if (auto bar = under<engine::ui::LoadingBar>(w, "bar")) bar->setPercent(static_cast<float>(*v.bar * 100));
        if (end && !v.endLabel.empty()) end->setString(v.endLabel);
    }
}

void ArmyLayer::recall(std::size_t index) {
    if (index >= movingRows_.size()) return;
    const auto& r = movingRows_[index];
    const std::int64_t uniqid = r.uniqid;
    // Two cases go without a question: an empire troop waiting for battle and a normal troop that
    // is fully loaded. All others ask first.
    const bool atOnce = (army::isEmpireTroop(r.type) && r.status == TS::OnHoldInNodeWait4Battle) ||
                        (r.type == mdl::MovingTroopType::Normal && r.status == TS::CollectFull);
    // Captures the troop's id and not the row, because the list may have been rebuilt by the time
    // the player confirms.
    auto send = [uniqid] {
        LayerManager::showLoading();
        ProtoBuilder::sendC2SReturnTroopNow(uniqid);
    };
    if (atOnce) return send();
    confirm(txt::army::CallTroopBack, send);
}

void ArmyLayer::gotoTarget(std::size_t index) {
    if (index >= movingRows_.size()) return;
    // Read out first, because removeAllLayers at the end takes this screen down with its rows.
    // Nothing after that call may use a member.
    const int x = movingRows_[index].targetx, y = movingRows_[index].targety;
    LayerManager::changeScene(SceneType::kWorld);
    // The map moves to the tile only if the live world layer really is a GameWorldViews; otherwise
    // just the scene changes.
    if (auto* world = dynamic_cast<GameWorldViews*>(LayerManager::live("GameWorldLayer").get())) world->gotoTile(x, y);
    LayerManager::removeAllLayers();
}

void ArmyLayer::showBonuses(std::size_t index) {
    if (index >= movingRows_.size()) return;
    const auto& r = movingRows_[index];
    const auto bonuses = bonusesOf(r);
    if (!bonuses) return;
    RichList lines;
    const bool march = r.status == TS::OnWay2Target || r.status == TS::OnWayBackBase;
    lines.push_back(TT(march ? txt::army::MarchSpeedBonuses : txt::army::GatheringBonuses).text() + "\n");
    for (const auto& b : *bonuses)
        if (const auto* look = bonusLook(b.from)) {
            lines.push_back(TT(look->text).text() + ":");
            Segment seg;
            seg.text = percentArmy(b.rateInc) + "\n";
            seg.color = look->colour;
            lines.push_back(seg);
        }
    MessageBox::Params params;
    params.entry = TextEntry(std::move(lines));
    auto box = MessageBox::create(std::move(params));
    box->setName("Popup11");
    addChild(box, 100);
}

// ---- repair -------------------------------------------------------------------------------------------

void ArmyLayer::buildRepair() {
    setText(inPanel(3, nodes::ArmyLayer::labFix), TT(txt::army::DamagedTanks));
    setTitleArmy(inPanel(3, nodes::ArmyLayer::btnCoinFix), txt::army::Repair3);
    setTitleArmy(inPanel(3, nodes::ArmyLayer::btnMoneyFix), txt::army::Repair3);
    refreshRepair();
}

// Reads the damaged tanks again and rebuilds totals, badge and list from them. The totals are kept
// in members because the two repair-all buttons compare the player's funds with them: rows costing
// 30 and 50 gold make 80.
void ArmyLayer::refreshRepair() {
    repairRows_ = army::repairRows(Player::instance());
    goldTotal_ = crystalTotal_ = 0;
    for (const auto& r : repairRows_) {
        goldTotal_ += r.gold;
        crystalTotal_ += r.crystal;
    }
    setText(inPanel(3, nodes::ArmyLayer::labCoinCount), UtilTools::resFormat(static_cast<double>(goldTotal_)));
    setText(inPanel(3, nodes::ArmyLayer::labMoneyCount), UtilTools::resFormat(static_cast<double>(crystalTotal_)));
    if (auto tab = child(kArmyTabs[3]))
        UtilTools::AddRedTips(tab, static_cast<std::int64_t>(repairRows_.size()), {140, 50});
    auto list = under<engine::ui::ListView>(panel(3), nodes::ArmyLayer::lvfixing);
    // The totals and the badge are already up to date at this point, so a layout without the list
    // still shows them correctly.
    if (!list) return;
    list->removeAllItems();
    showRepairEmptyWord(*list);
    for (std::size_t i = 0; i < repairRows_.size(); ++i) {
        const auto& r = repairRows_[i];
        auto row = framedRow("repairRow", {600, 110}, "popupBg.png", {596, 104});
        auto icon = ImageView::create(r.icon, ImageSource::Frame);
        icon->setPosition({60, 55});
        icon->setScale(0.8f);
        row->addChild(icon);
        auto name = labelArmy("labName", r.name, 22, {120, 78}, {0, 0.5f});
        UtilTools::scaleInWidth(name, 150.0f);  // ends short of the coin at 280
        row->addChild(name);
        auto count = labelArmy("labCount", UtilTools::resFormat(static_cast<double>(r.count)), 20, {120, 36},
                               {0, 0.5f});
        count->setTextColor(kRepairGreen);
        row->addChild(count);
        auto coin = ImageView::create("goldcoin.png", ImageSource::Frame);
        coin->setPosition({300, 78});
        row->addChild(coin);
        auto gold = labelArmy("labGold", UtilTools::resFormat(static_cast<double>(r.gold)), 20, {325, 78}, {0, 0.5f});
        gold->setTextColor(kRepairGreen);
        row->addChild(gold);
        auto jewel = ImageView::create("jewel.png", ImageSource::Frame);
        jewel->setPosition({300, 36});
        row->addChild(jewel);
        auto crystal = labelArmy("labCrystal", UtilTools::resFormat(static_cast<double>(r.crystal)), 20, {325, 36},
                                 {0, 0.5f});
        crystal->setTextColor(kRepairGreen);
        row->addChild(crystal);
        // One pass per payment: the upper button pays with gold, the lower one with crystal.
        for (const auto& [btnName, at, useGold] :
             {std::tuple{"btnGold", 77.0f, true}, std::tuple{"btnRes", 33.0f, false}}) {
            auto b = std::dynamic_pointer_cast<Button>(button(btnName, "button9.png", {500, at}));
            b->setScale9Enabled(true);
            b->setSize({130, 38});
            b->setTitleText(TT(txt::army::Repair).text());
            b->setTitleFontSize(18);
            // The lambda captures this copy because structured bindings cannot be captured
            // directly before C++20.
            const bool g = useGold;
            korvane::onTap(*b, [this, i, g] { repairOne(i, g); });
            row->addChild(b);
        }
        list->pushBackCustomItem(row);
    }
}

// An empty repair list says so, rather than looking like a list that did not load.
void ArmyLayer::showRepairEmptyWord(engine::ui::ListView& list) {
    auto* parent = list.getParent();
    if (!parent) return;
    // The word is a sibling of the list and not an item in it, so removeAllItems leaves it alone.
    // It is made once and afterwards found by its name.
    auto word = std::dynamic_pointer_cast<engine::ui::Text>(parent->getChildByName("labRepairEmpty"));
    if (!word) {
        word = engine::ui::Text::create(TT(txt::army::NoDamagedTanksNothing).text(), "", 24);
        word->setName("labRepairEmpty");
        word->setTextAreaSize({list.getContentSize().width - 40, 0});
        word->setTextHorizontalAlignment(engine::TextHAlign::Center);
        const auto box = list.getBoundingBox();
        // Centred over the list, 60 points below its top edge.
        word->setPosition({box.midX(), box.maxY() - 60});
        parent->addChild(word, 5);
    }
    word->setVisible(repairRows_.empty());
}

// Checks the funds for this one row. Being short of gold opens the gold popup; being short of
// crystal, or having no player data, opens the resource popup for the diamond factory.
void ArmyLayer::repairOne(std::size_t index, bool gold) {
    if (index >= repairRows_.size()) return;
    const auto& r = repairRows_[index];
    const auto& p = Player::instance();
    if (gold) {
        if (PlayerRules::getGold(p) >= r.gold) ProtoBuilder::sendC2SRepairTank(r.id, true);
        else LayerManager::createModal("GoldNotEnoughLayer", engine::Value::record({}));
    } else {
        if (p.charInfo && p.charInfo->diamondres() >= r.crystal) ProtoBuilder::sendC2SRepairTank(r.id, false);
        else
            LayerManager::createModal(
                "UseResLayer", engine::Value::record({{"buffid", mdl::BuildingType::DiamondFactory}, {"bufftype", 2}}));
    }
}

// ---- events -------------------------------------------------------------------------------------------

void ArmyLayer::onEnter() {
    ViewClass::onEnter();
    // The subscriptions last from here to onExit, so a screen that is not on show does not react
    // to server events.
    events_.on(svr::S2C_TROOP_SENT_OUT, &ArmyLayer::onTroopSentOut, this);
    events_.on(svr::S2C_TROOP_STATUS_CHANGED, &ArmyLayer::onTroopStatusChanged, this);
    events_.on(svr::S2C_REPAIR_TANK_COUNT_CHANGED, &ArmyLayer::onRepairCountChanged, this);
    events_.on(svr::S2C_STATIC_TROOP_WAS_SET, &ArmyLayer::onStaticTroopSet, this);
    events_.on(svr::S2C_BASE_DEFENSE_TROOP, &ArmyLayer::onBaseDefenseTroop, this);
    schedule([this](float) { refreshMovingRows(); }, "movingRefresh", kRefreshSeconds);
    refreshMovingRows();
}

void ArmyLayer::onExit() {
    events_.clear();
    unschedule("movingRefresh");
    // Until the next reInitLayer no target type is set, so showSweep does nothing in between.
    targetType_.clear();
    ViewClass::onExit();
}

void ArmyLayer::onTroopSentOut(EventDispatcher&, const EventDispatcher::Args&) {
    LayerManager::removeLoading();
    // A first build already reads the current queue; only a page built earlier needs its rows made
    // again.
    if (!buildOnce(2)) rebuildMovingRows();
    markTab(2);
    refreshBadges();
    if (army_.view) {
        army_.view->resetTroops();
        recompute(1);
        // The formation was emptied because its tanks have left, and the general goes with them,
        // whether it is only remembered or also on show.
        if (army_.general.staticid >= 0 || army_.view->getShowingGeneralStaticId()) {
            clearGeneral(1);
            recompute(1);
        }
    }
    // Toggle, title and picture are reset together, so the next press fills for power and the
    // button says so.
    army_.toggle = "maxFighting";
    if (auto b = std::dynamic_pointer_cast<Button>(inPanel(1, nodes::ArmyLayer::btnMaxFighting))) {
        b->setTitleText(TT(txt::army::MaxPower).text());
        b->loadTextureNormal("button4.png", ImageSource::Frame);
    }
}

void ArmyLayer::onTroopStatusChanged(EventDispatcher&, const EventDispatcher::Args&) {
    LayerManager::removeLoading();
    // Unlike after a send, the player stays on the current page; the moving page is brought up to
    // date behind it.
    if (!buildOnce(2)) rebuildMovingRows();
    refreshBadges();
}

void ArmyLayer::onRepairCountChanged(EventDispatcher&, const EventDispatcher::Args&) {
    LayerManager::removeLoading();
    // Both paths end in refreshRepair, which also sets the badge on the tab.
    if (!buildOnce(3)) refreshRepair();
}

void ArmyLayer::onStaticTroopSet(EventDispatcher&, const EventDispatcher::Args&) {
    LayerManager::removeLoading();
    // The kind is taken from what was sent last, not from the event. A saved home defence closes
    // the screen, a saved template keeps it open.
    if (troopType_ == mdl::StaticTroopType::BaseDefenseTroop) {
        notice(txt::army::DefenceTroopSet, 0, true);
        LayerManager::removeLayer("ArmyLayer");
    } else if (troopType_ == mdl::StaticTroopType::DefaultTroopTemplate) {
        notice(txt::army::TemplateSaved);
    }
}

void ArmyLayer::onBaseDefenseTroop(EventDispatcher&, const EventDispatcher::Args& a) {
    LayerManager::removeLoading();
    // An event without arguments or with another message is ignored, apart from taking the loading
    // sign away.
    auto m = a.empty() ? nullptr : a[0].messageAs<proto::StaticTroopProto>();
    if (!m || !army_.view) return;
    // Emptied first, because showStoredUnits is called with false below and would leave old units
    // in slots for which the message has no tanks.
    army_.view->resetTroops();
    army_.view->resetGeneral();
    showStoredUnits(1, m->units(), false);
    if (m->has_generalcard()) chooseCard(1, m->generalcard());
    else army_.general = {};
    recompute(1);
}

}  // namespace korvane
