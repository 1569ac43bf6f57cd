/*
 * Shows one building's upgrade requirements and countdown, and turns button taps into server
 * requests. The constructor reads the arguments, binds the taps and lays out the first state;
 * start() then checks the requirements and schedules tick(). The refresh leaves its verdict in
 * commandLevel_ and noTouch_, which levelUp() reads, and tick() leaves the current price in
 * costGold_, which the speed-up reads. An endTime_ of 0 means that no countdown runs. The server
 * event handlers change this state and redraw, and rebind() takes the page back to its opening
 * state for another building, after which start() is needed again.
 */
#include "src/features/buildings/UpgradePage.h"

#include <algorithm>
#include <cmath>
#include <fmt/format.h>

#include "engine/core/Log.h"
#include "proto/MessageIds.h"
#include "src/core/app/ColorConfig.h"
#include "src/core/app/TextIds.h"
#include "src/core/app/TextTable.h"
#include "src/core/app/UtilFormats.h"
#include "src/core/app/UtilToolsRules.h"
#include "src/features/buildings/BuildingFields.h"
#include "src/ui/LayerManager.h"
#include "src/ui/dialogs/MessageBox.h"
#include "src/ui/UtilToolsViews.h"
#include "src/ui/ViewHooks.h"
#include "src/ui/widgets/StyledRichText.h"
#include "src/ui/layout_nodes/BuildingsLayer.h"
#include "src/ui/layout_nodes/CommandLayer.h"
#include "src/ui/layout_nodes/ManuFactoryLayer.h"
#include "src/ui/layout_nodes/RefitLayer.h"
#include "src/ui/layout_nodes/TankFactoryPage.h"
#include "src/ui/layout_nodes/TechLayer.h"
#include "src/core/event/EventDispatcher.h"
#include "src/core/model/Enums.h"
#include "src/core/model/Player.h"
#include "src/core/model/PlayerRules.h"
#include "src/core/data/GConfig.h"
#include "src/core/data/Rows.h"
#include "src/net/requests/BuildingRequests.h"

namespace korvane {
namespace {

namespace BT = mdl::BuildingType;
using engine::ui::Button;
using engine::ui::Text;

// Yields 0 when the arguments are no record, the key is absent or its value is not a number. For
// instId that 0 means no building instance, and the methods that send upgrade requests or handle
// building events test for it.
int intArgUpgradePage(const engine::Value& args, const char* key) {
    const engine::Value& v = args.isRecord() ? args[key] : engine::Value();
    return v.isNumber() ? static_cast<int>(v.asInt()) : 0;
}

// Null until the player's data has arrived, or when the list holds no command centre. The pointer
// leads into the player's own record, so use it at once rather than keep it.
const proto::BuildingProto* commandCenter() {
    const auto& c = Player::instance().charInfo;
    if (!c) return nullptr;
    for (const auto& b : c->buildings().buildings())
        if (b.id() == BT::CommandCenter) return &b;
    return nullptr;
}

// Takes the getter as a member pointer so that one function serves iron, oil and copper. Without
// player data the amount is 0, which leaves every row with a positive cost unmet.
std::int64_t owned(std::int64_t (proto::CharInfoProto::*get)() const) {
    const auto& c = Player::instance().charInfo;
    return c ? ((*c).*get)() : 0;
}

// The page's buttons as each of its layouts names them; one a layout lacks stays unset.
struct PageButtons {
    std::optional<NodeName> close, title, levelUp, goldUpgrade, giveUp, speedUp, addCommand, addIron, addOil, addCopper;
};

// The layouts that share the page's own names.
PageButtons pageButtonsNamedAsPage(NodeName btnLevelup, NodeName btnUpgradeUseGold, NodeName btnGiveup,
                                   NodeName btnSpeedup, NodeName btnAddCLV, NodeName btnAddResI, NodeName btnAddResO,
                                   NodeName btnAddResC) {
    // All eight parameters have the same type, so two swapped arguments would still compile and
    // tie a button to the wrong action. The macro below keeps the argument order in one place.
    PageButtons b;
    b.levelUp = btnLevelup;
    b.goldUpgrade = btnUpgradeUseGold;
    b.giveUp = btnGiveup;
    b.speedUp = btnSpeedup;
    b.addCommand = btnAddCLV;
    b.addIron = btnAddResI;
    b.addOil = btnAddResO;
    b.addCopper = btnAddResC;
    return b;
}

// A layout's nodes namespace names the eight buttons as the page does.
#define PAGE_BUTTONS_NAMED_AS_PAGE(L)                                                                      \
    pageButtonsNamedAsPage(L::btnLevelup, L::btnUpgradeUseGold, L::btnGiveup, L::btnSpeedup, L::btnAddCLV, \
                           L::btnAddResI, L::btnAddResO, L::btnAddResC)

// Works on its own copy of the set, so a layout without these two buttons can use the plain set
// unchanged.
PageButtons pageWithCloseAndTitle(PageButtons b, NodeName close, NodeName title) {
    b.close = close;
    b.title = title;
    return b;
}

// Compares the whole resource file name, extension included, with each known layout's root. An
// unknown layout gives nothing, which bindPageButtons() logs, leaving the page's taps unbound. A
// new layout for this page therefore needs a branch here.
std::optional<PageButtons> pageButtonsOf(const std::string& layout) {
    const auto is = [&](NodeName root) { return layout == fmt::format("{}.csb", root.layout); };
    if (is(nodes::BuildingsLayer::BuildingsLayer)) {
        namespace L = nodes::BuildingsLayer;
        return pageWithCloseAndTitle(PAGE_BUTTONS_NAMED_AS_PAGE(L), L::btnClose, L::btnTitle);
    }
    if (is(nodes::RefitLayer::RefitLayer)) {
        namespace L = nodes::RefitLayer;
        return pageWithCloseAndTitle(PAGE_BUTTONS_NAMED_AS_PAGE(L), L::btnClose, L::btnTitle);
    }
    if (is(nodes::TechLayer::TechLayer)) {
        namespace L = nodes::TechLayer;
        return pageWithCloseAndTitle(PAGE_BUTTONS_NAMED_AS_PAGE(L), L::btnClose, L::btnTitle);
    }
    if (is(nodes::TankFactoryPage::TankFactoryPage)) {
        // Shown inside the factory's screen, whose own buttons close it.
        namespace L = nodes::TankFactoryPage;
        return PAGE_BUTTONS_NAMED_AS_PAGE(L);
    }
    if (is(nodes::CommandLayer::CommandLayer)) {
        // The command centre needs no command centre level, and its layout names three buttons otherwise.
        namespace L = nodes::CommandLayer;
        PageButtons b;
        b.close = L::btnClose;
        b.title = L::btnTitle;
        b.levelUp = L::btnLevelUp;
        b.goldUpgrade = L::btnUpgradeUseGold;
        b.giveUp = L::btnGiveUp;
        b.speedUp = L::btnSpeedUp;
        b.addIron = L::btnAddResI;
        b.addOil = L::btnAddResO;
        b.addCopper = L::btnAddResC;
        return b;
    }
    if (is(nodes::ManuFactoryLayer::ManuFactoryLayer)) {
        // The item factory's production view upgrades nothing.
        namespace L = nodes::ManuFactoryLayer;
        // With only these two set, bindPageButtons() skips the upgrade, gold, give-up, speed-up
        // and add-resource actions for this layout.
        PageButtons b;
        b.close = L::btnClose;
        b.title = L::btnTitle;
        return b;
    }
    return std::nullopt;
}
#undef PAGE_BUTTONS_NAMED_AS_PAGE

}  // namespace

// The rules differ only outside 0 to 1. For 1.2, EmptiesWhenDue and ClampedFromRecord give 1 while
// the other two give nothing; for -0.1, SliverBelowZero gives 0.01, ClampedFromRecord gives 0 and
// the other two give nothing. Nothing tells tick() to leave the bar untouched.
std::optional<float> upgradeBarScale(UpgradeBar rule, double fraction) {
    switch (rule) {
        case UpgradeBar::EmptiesWhenDue:
            if (fraction < 0) return std::nullopt;
            return static_cast<float>(std::min(fraction, 1.0));
        case UpgradeBar::InRangeOnly:
            if (fraction < 0 || fraction > 1) return std::nullopt;
            return static_cast<float>(fraction);
        case UpgradeBar::SliverBelowZero:
            if (fraction < 0) return 0.01f;
            if (fraction > 1) return std::nullopt;
            return static_cast<float>(fraction);
        case UpgradeBar::ClampedFromRecord: return static_cast<float>(std::clamp(fraction, 0.0, 1.0));
    }
    // Reached only by a value that is none of the enumerators; the bar then stays as it is.
    return std::nullopt;
}

// Empty pieces are dropped, so doubled, leading or trailing accents add no set and do not shift
// the numbering of the others.
std::vector<std::string> descriptionStyles() {
    std::vector<std::string> sets;
    const std::string& all = TT(txt::buildings::N1ColorGreenFlag).text();
    std::size_t from = 0;
    // For "a`b", of size 3, the first pass takes "a" and moves to 2, the second finds no accent,
    // takes "b" up to the end and moves to 4, which stops the loop. The position may equal the
    // size after a trailing accent; that pass adds nothing.
    while (from <= all.size()) {
        const std::size_t to = std::min(all.find('`', from), all.size());
        if (to > from) sets.push_back(all.substr(from, to - from));
        from = to + 1;
    }
    return sets;
}

// The base class loads the layout first, since binding looks at the loaded file's name and the
// labels must exist to be filled. start() is left to the member: virtual calls made from this
// constructor would not reach a member's overrides of afterRefresh() or setUpgradingState().
UpgradePage::UpgradePage(UpgradePageRules rules, const std::string& layout, const engine::Value& args)
    : FullScreenPageBase(layout), rules_(std::move(rules)) {
    readArgs(args);
    bindPageButtons();

    const std::pair<const char*, int> fixed[] = {
        {"labKind", txt::buildings::Kind}, {"labNeed", txt::buildings::Needed},      {"labHave", txt::buildings::Owned},
        {"labTips", txt::buildings::Add},  {"labCName", txt::things::CommandCentre}, {"labIName", txt::things::Iron},
        {"labOName", txt::things::Oil},    {"labCuName", txt::things::Copper}};
    // A label the layout lacks is skipped, so one list serves layouts with different sets of
    // nodes.
    for (const auto& [name, text] : fixed)
        if (auto t = node<Text>(name)) t->setString(TT(text).text());
    const std::pair<const char*, int> buttons[] = {{"btnGiveup", txt::common::Cancel},
                                                   {"btnSpeedup", txt::buildings::SpeedUp},
                                                   {"btnDelete", txt::buildings::Remove},
                                                   {"btnUpgradeUseGold", txt::buildings::Upgrade}};
    for (const auto& [name, text] : buttons)
        if (auto b = node<Button>(name)) b->setTitleText(TT(text).text());
    showBuilding();
}

// Each field is written even when the arguments are no record, so rebind() cannot carry the
// previous building's level, callback or ids into the next opening.
void UpgradePage::readArgs(const engine::Value& args) {
    currentLevel_ = 0;
    callback_ = engine::Value();
    if (args.isRecord()) {
        currentLevel_ = buildings::levelOf(args["level"]);
        callback_ = args["callback"];
    }
    instId_ = intArgUpgradePage(args, "instId");
    posId_ = intArgUpgradePage(args, "posId");
    id_ = intArgUpgradePage(args, "id");
}

// Expects the level and ids from readArgs() and no earlier "labBuild" label, since a second call
// without its removal would stack another one on the title. rebind() removes the old label before
// calling this.
void UpgradePage::showBuilding() {
    for (const char* name :
         {"btnGiveup", "btnSpeedup", "btnDelete", "btnAddCLV", "btnAddResI", "btnAddResO", "btnAddResC", "imgBarBg"})
        if (auto n = pageNode(name)) n->setVisible(false);
    if (auto bar = pageNode("imgBar")) bar->setScaleX(0);
    if (auto t = node<Text>("labBarTime")) t->setString("");

    auto levelUp = node<Button>("btnLevelup");
    // Level 0 is a site with nothing built yet, so it has no level to show, nothing to demolish
    // and no gold upgrade.
    if (currentLevel_ == 0) {
        for (const char* name : {"labLevel", "btnUpgradeUseGold", "btnDelete"})
            if (auto n = pageNode(name)) n->setVisible(false);
        const bool buildLabel = rules_.zeroTitle == UpgradePageRules::ZeroTitle::BuildLabel;
        if (auto n = pageNode("labTitle"); n && buildLabel) n->setVisible(false);
        if (auto title = pageNode("btnTitle"); title && buildLabel) {
            auto label = engine::Label::createWithSystemFont(TT(txt::homelayer::Build).text(), 36);
            // The name is how rebind() and onFinished() find the label again to remove it; change
            // it in all three places.
            label->setName("labBuild");
            label->setPosition(title->getContentSize().width / 2, title->getContentSize().height / 2);
            title->addChild(label);
        }
        if (levelUp) levelUp->setTitleText(TT(txt::homelayer::Build).text());
    } else if (levelUp) {
        levelUp->setTitleText(TT(txt::buildings::Upgrade2).text());
    }

    // The division brings the record's times to the unit of getServerTime(), from which tick()
    // counts, and drops the remainder: an end of 90500 becomes 90. A record with no upgrade end
    // gives 0, so start() does not enter the upgrading state.
    if (const auto* b = instId_ ? Player::instance().findBuildingWithInstId(instId_) : nullptr) {
        endTime_ = b->upgradeendtime() / 1000;
        upgradeTotalTime_ = (b->upgradeendtime() - b->upgradestarttime()) / 1000;
    }
}

// Reuses the loaded layout and its tap bindings, which read instId_ and the other fields at the
// tap and so follow the new building. The tick is stopped first and stays stopped until the member
// calls start().
void UpgradePage::rebind(const engine::Value& args) {
    unschedule("upgradeTick");
    readArgs(args);
    // showBuilding() writes these times only when it finds the building, so without the reset a
    // level-0 site would count down the previous building's upgrade.
    endTime_ = upgradeTotalTime_ = 0;
    costGold_ = 0;
    commandLevel_ = noTouch_ = false;
    // Undo what the last opening's level and upgrade changed, then show the building as a new page would.
    setUpgradingState(false);
    for (const char* name : {"labTitle", "labLevel"})
        if (auto n = pageNode(name)) n->setVisible(true);
    if (auto title = pageNode("btnTitle"))
        if (auto build = title->getChildByName("labBuild")) build->removeFromParent(true);
    // levelDescription() changes only the number in a text it finds above level 0, so a text kept
    // from the last building would stay on the page with its old wording.
    if (levelDescription_) {
        levelDescription_->removeFromParent(true);
        levelDescription_.reset();
    }
    // Has to come last: the calls above make the gold button, title and level visible, and this
    // hides them again where a level-0 site must not show them.
    showBuilding();
}

// A member's other layout (its level-0 page) may keep the page's own name.
engine::NodePtr UpgradePage::pageNode(const std::string& name) const {
    // The member's renamed node wins when the layout has it; otherwise the page's own name is
    // tried. The result is null when neither exists, and callers test for that.
    for (const auto& [page, layout] : rules_.renamed)
        if (page == name)
            if (auto n = child(layout)) return n;
    return child(name);
}

// The refresh comes first because it settles the requirement flags and texts. The direct tick()
// fills the bar, countdown and price at once instead of after the first 0.1 second interval.
void UpgradePage::start() {
    refreshUpgradeConditionAndTitle();
    if (endTime_ != 0) setUpgradingState(true);
    tick();
    schedule([this](float) { tick(); }, "upgradeTick", kTickSeconds);
    if (currentLevel_ == 0) hideHelpButton(false);
    else showHelpButton();
}

// The last two events are subscribed only for members that follow resources; the others redraw
// just on started, finished and canceled. The handlers are bound to this object, so onExit() must
// drop them.
void UpgradePage::onEnter() {
    FullScreenPageBase::onEnter();
    events_.on<svr::S2C_BUILDING_UPGRADE_STARTED>(&UpgradePage::onStarted, this);
    events_.on<svr::S2C_BUILDING_UPGRADE_FINISHED>(&UpgradePage::onFinished, this);
    events_.on<svr::S2C_BUILDING_UPGRADE_CANCELED>(&UpgradePage::onCanceled, this);
    if (!rules_.followsResources) return;
    events_.on<svr::S2C_SPEEDUP_SUCCEEDED>(&UpgradePage::onSpeedup, this);
    events_.on<svr::S2C_RESOURCE_CHANGED>(&UpgradePage::onResources, this);
}

void UpgradePage::onExit() {
    events_.clear();
    FullScreenPageBase::onExit();
}

// With the default rule a level-0 site reads row 1, and a building of level 7 reads row 7. Null
// means the table has no row for that type and level.
const BuildingUpgradeConfigRow* UpgradePage::requirementRow() const {
    return tableRows<BuildingUpgradeConfigRow>().of(
        GConfig::getBuildingUpgradeConfig(id_, currentLevel_ == 0 ? rules_.rowLevelAtZero : currentLevel_));
}

// A missing upgrade row means there is no next level.
bool UpgradePage::atMaxLevel() const {
    // A type without a configuration row gets a maximum of 0, so every level counts as the
    // highest. With a maximum of 80, level 80 is at the top, and level 79 is not as long as its
    // upgrade row exists.
    const auto* config = tableRows<BuildingConfigRow>().byKey(std::int64_t{id_});
    const std::int64_t max = config ? config->maxLevel : 0;
    return currentLevel_ >= max || !requirementRow();
}

void UpgradePage::markRow(const std::string& nameLabel, const std::string& needLabel, const std::string& mark,
                          const std::string& addButton, bool met) {
    const Rgb c = met ? CLR::WHITE : CLR::RED;
    for (const auto& name : {nameLabel, needLabel})
        if (auto t = node<Text>(name)) t->setTextColor(engine::Color4B(c.r, c.g, c.b));
    if (auto m = node<engine::ui::ImageView>(mark))
        m->loadTexture(met ? "gl_greenJ.png" : "gl_redCross.png", engine::ui::ImageSource::Frame);
    if (auto b = pageNode(addButton)) b->setVisible(!met);
    // Only ever raises the flag. The refresh clears it before the four rows, so that afterwards it
    // tells whether at least one of them failed.
    if (!met) noTouch_ = true;
}

// Can run at any time after opening: it recomputes everything from the player's data and the
// tables and keeps nothing from the last run. It leaves the countdown alone, which belongs to
// tick().
void UpgradePage::refreshUpgradeConditionAndTitle() {
    // Must be cleared before the rows are marked; otherwise one unmet requirement would block
    // level-ups even after the player has gathered enough.
    noTouch_ = false;
    const auto* config = tableRows<BuildingConfigRow>().byKey(std::int64_t{id_});
    const std::string name = config ? config->name : std::string();
    if (!config) engine::log().warn("{}: no BuildingConfig row for type {}", rules_.screenName, id_);
    for (const char* label : {"labTitle", "labName"})
        if (auto t = node<Text>(label)) t->setString(name);
    const bool buildText = rules_.zeroTitle == UpgradePageRules::ZeroTitle::BuildText;
    if (auto t = node<Text>("labTitle"); t && currentLevel_ == 0 && buildText)
        t->setString(TT(txt::homelayer::Build).text());
    if (auto t = node<Text>("labLevel")) t->setString(fmt::format("(Lv.{})", currentLevel_));

    const auto* row = requirementRow();
    if (!row) engine::log().info("{}: type {} level {} has no upgrade row", rules_.screenName, id_, currentLevel_);
    // A default row stands in for a missing one so that the labels are still filled. Whether a
    // next level exists is decided by atMaxLevel(), not by these numbers.
    const BuildingUpgradeConfigRow r = row ? *row : BuildingUpgradeConfigRow{};
    const std::int64_t needCommand = r.reqCommandCenterLevel;
    const std::int64_t iron = r.reqIron, oil = r.reqOil, copper = r.reqCopper;
    const int commandLevel = PlayerRules::getCommandCenterLevel(Player::instance());
    if (auto t = node<Text>("labNeedLv"))
        t->setString(rules_.maxLevelDashes && atMaxLevel() ? std::string("Lv.--") : fmt::format("Lv.{}", needCommand));
    if (auto t = node<Text>("labCurLv")) t->setString(fmt::format("Lv.{}", commandLevel));
    const std::int64_t haveIron = owned(&proto::CharInfoProto::ironres);
    const std::int64_t haveOil = owned(&proto::CharInfoProto::oilres);
    const std::int64_t haveCopper = owned(&proto::CharInfoProto::copperres);
    const std::pair<const char*, std::int64_t> numbers[] = {{"labNeedI", iron},       {"labNeedO", oil},
                                                            {"labNeedC", copper},     {"labTotalIron", haveIron},
                                                            {"labTotalOil", haveOil}, {"labTotalCu", haveCopper}};
    for (const auto& [label, value] : numbers)
        if (auto t = node<Text>(label)) t->setString(UtilTools::resFormat(static_cast<double>(value)));
    if (auto t = node<Text>("labTime"))
        t->setString(UtilTools::formatTime(std::floor(UtilTools::getRealNeedTime(static_cast<double>(r.reqTime)))));

    // True means the command centre's level is too low, the reverse of a met row, hence the
    // negation in the next call. Needing 12 with 10 sets it; 12 with 12 does not. Members without
    // that row count as having met it.
    commandLevel_ = rules_.commandCentreRow && commandLevel < needCommand;
    markRow("labCName", "labNeedLv", "imgLvTrue", "btnAddCLV", !commandLevel_);
    markRow("labIName", "labNeedI", "imgITrue", "btnAddResI", haveIron >= iron);
    markRow("labOName", "labNeedO", "imgOTrue", "btnAddResO", haveOil >= oil);
    markRow("labCuName", "labNeedC", "imgCTrue", "btnAddResC", haveCopper >= copper);
    // Comes after the rows because a level-0 site's button reads the unmet text or the build text
    // depending on noTouch_. A text set in the rules wins over both.
    if (auto b = node<Button>("btnLevelup"))
        b->setTitleText(TT(rules_.levelUpText   ? rules_.levelUpText
                           : currentLevel_ == 0 ? (noTouch_ ? txt::buildings::RequirementsUnmet : txt::homelayer::Build)
                                                : txt::buildings::Upgrade2)
                            .text());
    // Members' additions run last, when the flags, labels and button texts are already current.
    // They run on every refresh, resource changes included, so they must bear being repeated.
    afterRefresh();
}

// Swaps two groups of controls, so the buttons that start an upgrade are never shown together with
// those that stop or hurry it. It leaves endTime_ alone; callers clear or set that themselves.
void UpgradePage::setUpgradingState(bool on) {
    upgrading_ = on;
    for (const char* name : {"btnLevelup", "btnUpgradeUseGold"})
        if (auto n = pageNode(name)) n->setVisible(!on);
    for (const char* name : {"imgBarBg", "imgBar", "btnGiveup", "btnSpeedup"})
        if (auto n = pageNode(name)) n->setVisible(on);
    if (!on && rules_.bar == UpgradeBar::ClampedFromRecord)
        if (auto bar = pageNode("imgBar")) bar->setScaleX(0.01f);
}

// ClampedFromRecord keeps the 0.01 sliver that setUpgradingState(false) drew, so its bar is not
// set to 0 here.
void UpgradePage::emptyBar() {
    endTime_ = 0;
    if (rules_.bar != UpgradeBar::ClampedFromRecord)
        if (auto bar = pageNode("imgBar")) bar->setScaleX(0);
    if (auto t = node<Text>("labBarTime")) t->setString("");
}

// Brings the countdown, the bar and the speed-up price in line with the server's clock. It runs
// every 0.1 second and also right after an event changed the times, so the price is current before
// a tap can read it.
void UpgradePage::tick() {
    // Stays null for members with the gold box, which keeps the branches below from changing that
    // button's title.
    auto speed = rules_.goldSpeedupBox ? nullptr : node<Button>("btnSpeedup");
    const bool fromRecord = rules_.bar == UpgradeBar::ClampedFromRecord;
    // These members take both times afresh on each tick, so whatever endTime_ held before is
    // overwritten and a change in the record shows without an event.
    if (fromRecord) {
        const auto* b = instId_ ? Player::instance().findBuildingWithInstId(instId_) : nullptr;
        const bool running = b && b->upgradeendtime() > 0;
        endTime_ = running ? b->upgradeendtime() / 1000 : 0;
        upgradeTotalTime_ = running ? (b->upgradeendtime() - b->upgradestarttime()) / 1000 : 0;
    }
    if (endTime_ == 0) {
        if (speed) speed->setTitleText(TT(txt::buildings::SpeedUp).text());
        return;
    }
    // Can be negative on the tick that first passes the end, which makes the fraction exceed 1;
    // upgradeBarScale() settles what each rule draws then. Members reading the record stop at 0.
    std::int64_t remaining = endTime_ - Player::instance().getServerTime();
    if (fromRecord) remaining = std::max<std::int64_t>(remaining, 0);
    if (auto t = node<Text>("labBarTime")) t->setString(UtilTools::formatTime(static_cast<double>(remaining)));
    // An upgrade of no length leaves the bar as it is.
    if (upgradeTotalTime_ > 0) {
        // With a total of 200 and 50 remaining, 1 - 50 / 200 draws the bar at 0.75.
        const double fraction = 1 - static_cast<double>(remaining) / static_cast<double>(upgradeTotalTime_);
        if (const auto scale = upgradeBarScale(rules_.bar, fraction))
            if (auto bar = pageNode("imgBar")) bar->setScaleX(*scale);
    }
    // Clearing the end time makes later ticks return early. The level and buttons do not change
    // here: only the server's finished event does that. Members reading the record get the end
    // time back on the next tick for as long as the record holds it.
    if (remaining <= 0) {
        endTime_ = 0;
        if (rules_.bar == UpgradeBar::EmptiesWhenDue)
            if (auto bar = pageNode("imgBar")) bar->setScaleX(0);
    }
    if (rules_.goldSpeedupBox) {
        costGold_ = UtilTools::timeOfGold(static_cast<double>(remaining));
        return;
    }
    // With 300 free and 300 remaining, the speed-up is free only under freeSpeedupAtBoundary; at
    // 299 it is free under both rules.
    const std::int64_t free = PlayerRules::getFreeSpeedupTime(Player::instance());
    const bool isFree = rules_.freeSpeedupAtBoundary ? remaining <= free : remaining < free;
    if (isFree) {
        costGold_ = 0;
        if (speed) speed->setTitleText(TT(txt::dialogs::Free).text());
    } else {
        const int vip = UtilTools::currentVipLevel();
        // From VIP level 1 on the free time is taken off before pricing: 900 remaining with 300
        // free is priced as 600, while without VIP the whole 900 counts.
        costGold_ = UtilTools::timeOfGold(static_cast<double>(vip >= 1 ? remaining - free : remaining));
        if (speed) speed->setTitleText(TT(txt::buildings::SpeedUp).text());
    }
}

// Above level 0 an existing text only gets its number replaced, for example "60%" at level 12, so
// above() is not called again. At level 0 the old text is removed and rebuilt on each refresh,
// which keeps texts from piling up in the box.
void UpgradePage::levelDescription(int atZero, const std::function<std::string()>& above, bool styled) {
    if (currentLevel_ > 0 && levelDescription_) {
        levelDescription_->updateString("1", std::to_string(5 * currentLevel_) + "%");
        return;
    }
    auto box = pageNode("descriptionBox");
    if (!box) return;
    if (levelDescription_) levelDescription_->removeFromParent(true);
    levelDescription_ = StyledRichText::createNewInstanceWithFixBoard(*box);
    levelDescription_->showStringSimpleStyle(currentLevel_ > 0 ? above() : TT(atZero).text(),
                                             styled ? descriptionStyles() : std::vector<std::string>{});
}

// Hands this page to the notice through shared_from_this(), so the page must already be owned by a
// shared pointer; do not call it from a constructor.
void UpgradePage::notice(int textId) { LayerManager::createNotice({TT(textId), "word", shared_from_this()}); }

void UpgradePage::close() { LayerManager::removeLayer(rules_.screenName); }

bool UpgradePage::loaded(NodeName layoutRoot) const {
    return resourceFile() == fmt::format("{}.csb", layoutRoot.layout);
}

// Needs the layout loaded, since the loaded file's name selects the set of buttons. It runs once
// per page: rebind() keeps the layout and with it these bindings.
void UpgradePage::bindPageButtons() {
    const auto buttons = pageButtonsOf(resourceFile());
    if (!buttons) {
        engine::log().error("{}: the upgrade page knows no buttons of {}", rules_.screenName, resourceFile());
        return;
    }
    const auto bind = [this](const std::optional<NodeName>& node, std::function<void()> action) {
        if (node) onTap(*node, std::move(action));
    };
    bind(buttons->close, [this] { closeByPlayer(); });
    // A tap on the title does not close the page by itself; titleTapCloses() decides at each tap.
    bind(buttons->title, [this, title = buttons->title] {
        if (auto t = child<Button>(*title); t && titleTapCloses(*t)) closeByPlayer();
    });
    bind(buttons->levelUp, [this] { levelUp(); });
    bind(buttons->goldUpgrade, [this] { goldUpgrade(); });
    bind(buttons->giveUp, [this] { giveUp(); });
    bind(buttons->speedUp, [this] { speedUp(); });
    bind(buttons->addCommand, &UpgradePage::openCommandCenter);
    bind(buttons->addIron, [] { offerResource(BT::IronFactory); });
    bind(buttons->addOil, [] { offerResource(BT::OilFactory); });
    bind(buttons->addCopper, [] { offerResource(BT::CopperFactory); });
}

// Opens the resource popup for the factory type that yields the missing resource.
void UpgradePage::offerResource(int factory) {
    const engine::Value kind(UtilTools::resType::RESBUILDING);
    LayerManager::createModal("UseResLayer",
                              engine::Value::record({{"buffid", engine::Value(factory)}, {"bufftype", kind}}));
}

// Relies on the flags of the last refresh instead of checking the resources again. The first check
// that fails answers the tap and ends it, so the player sees one reason at a time.
void UpgradePage::levelUp() {
    if (rules_.maxLevelTest && atMaxLevel()) {
        if (rules_.maxLevelNoticeOnScene)
            LayerManager::createNotice({TT(txt::common::BuildingHighestLevel), "word", nullptr});
        else notice(txt::common::BuildingHighestLevel);
        return;
    }
    if (PlayerRules::getFreeBuildingWorkerCount(Player::instance()) < 1)
        return UtilTools::buildCountTips(shared_from_this());
    // Must precede the noTouch_ test: an unmet command centre row raises both flags, and the other
    // order would answer with the resource refusal instead of offering the way to the command
    // centre.
    if (commandLevel_) {
        MessageBox::Params params;
        params.str = engine::Value(txt::buildings::CommandCentreLevelToo.id());
        params.btnVisible = true;
        params.sureCall = openCommandCenter;
        addChild(MessageBox::create(std::move(params)));
        return;
    }
    if (noTouch_) {
        // A member that returns true has taken over the tap, so no refusal follows.
        if (offerGoldStart()) return;
        return notice(rules_.resourceRefusalText);
    }
    onLevelUpPassed();
}

void UpgradePage::onLevelUpPassed() {
    playSoundByName("building");
    // Without an instance nothing is sent, so the wait mask must not go up either: no event would
    // come to take it down. The started handler removes it otherwise.
    if (!instId_) return;
    LayerManager::showLoading();
    ProtoBuilder::sendC2SStartUpgradeBuilding(instId_, false);
}

int UpgradePage::goldLevelCap() const { return PlayerRules::getCommandCenterLevel(Player::instance()); }

// Shows the full and the discounted price and sends the request only once the player confirms.
// Unlike the requirement table, it looks up the row of the current level itself, without the rule
// for level 0.
void UpgradePage::goldUpgrade() {
    if (!instId_) return;
    if (atMaxLevel()) return notice(rules_.goldAtMaxLevelText);
    auto& p = Player::instance();
    // With a cap of 10, level 10 is refused and level 9 passes. A text of 0 in the rules drops
    // this test altogether.
    if (rules_.goldAtCommandLevelText && currentLevel_ >= goldLevelCap()) return notice(rules_.goldAtCommandLevelText);
    const auto* row = tableRows<BuildingUpgradeConfigRow>().of(GConfig::getBuildingUpgradeConfig(id_, currentLevel_));
    if (!row) return notice(rules_.goldAtMaxLevelText);
    const double free = PlayerRules::getFreeSpeedupTime(p);
    const double real = UtilTools::getRealNeedTime(static_cast<double>(row->reqTime));
    const int reqGold = static_cast<int>(row->reqGold);
    const int full = reqGold + UtilTools::timeOfGold(real);
    // With a base of 20 gold, a real time of 900 and 300 free, the full price is 20 plus the gold
    // for 900, and the price paid is 20 plus the gold for 600. Free time beyond the real time
    // counts as no time left, never as negative time.
    const int pay = reqGold + UtilTools::timeOfGold(std::max(0.0, real - free));
    if (pay > PlayerRules::getGold(p)) {
        LayerManager::createModal("GoldNotEnoughLayer");
        return;
    }
    auto box = std::dynamic_pointer_cast<MessageBox>(LayerManager::createBuildingUpgradeVipDiscountModal(full, pay));
    if (!box) return;
    // Copied so that the confirmed request goes to the building the price was made for, even if
    // the page has been bound to another one in the meantime.
    const int instId = instId_;
    box->setSureCall([pay, instId] {
        // The player's gold can change while the box is open, so the amount is compared again at
        // the confirm.
        if (pay > PlayerRules::getGold(Player::instance())) {
            LayerManager::createModal("GoldNotEnoughLayer");
            return;
        }
        LayerManager::showLoading();
        ProtoBuilder::sendC2SUpgradeBuildingUseGlod(instId);
    });
}

void UpgradePage::giveUp() {
    if (!instId_) return;
    MessageBox::Params params;
    params.str = engine::Value(txt::buildings::GiveUpJobCost.id());
    params.btnVisible = true;
    const int instId = instId_;
    // Holds only the copied id and not the page, so the callback does not depend on what the page
    // shows by the time the player confirms.
    params.sureCall = [instId] {
        LayerManager::showLoading();
        ProtoBuilder::sendC2SCancelUpgradeBuilding(instId);
    };
    addChild(MessageBox::create(std::move(params)));
}

// The price from the last tick decides: above 0 a popup offers the paid ways, and at 0 the request
// goes out directly as a free speed-up.
void UpgradePage::speedUp() {
    if (rules_.goldSpeedupBox) return goldSpeedupBox();
    if (costGold_ > 0) {
        LayerManager::createModal(
            "Popup02", engine::Value::list({engine::Value(mdl::SpeedupType::Building), engine::Value(instId_)}));
        return;
    }
    if (rules_.freeSpeedupMasked) LayerManager::showLoading();
    ProtoBuilder::sendC2SSpeedUpUpgradeBuilding(instId_);
}

// The whole time left at one gold a started minute; the record tells at the confirm whether it still runs.
void UpgradePage::goldSpeedupBox() {
    // The price is fixed at the tap while tick() goes on lowering costGold_, so the amount checked
    // at the confirm is the one the box shows.
    const int price = costGold_;
    const int instId = instId_;
    MessageBox::Params params;
    params.str = engine::Value(TF(txt::production::FinishConstructionGold, {price}).text());
    params.btnVisible = true;
    params.sureCall = [price, instId] {
        auto& p = Player::instance();
        if (PlayerRules::getGold(p) < price) {
            LayerManager::createModal("GoldNotEnoughLayer");
            return;
        }
        const auto* b = p.findBuildingWithInstId(instId);
        // Both times at 0 mean that no upgrade is running, for instance because it ended while the
        // box was open.
        if (!b || (b->upgradestarttime() == 0 && b->upgradeendtime() == 0)) {
            LayerManager::createNotice({TT(txt::dialogs::BuildingNotUpgrading), "word", nullptr});
            return;
        }
        LayerManager::showLoading();
        ProtoBuilder::sendC2SSpeedUpUpgradeBuilding(instId);
    };
    addChild(MessageBox::create(std::move(params)), 10);
}

// Passes the four keys that readArgs() reads, so the command centre's page opens on that building.
// Nothing happens when the player has none.
void UpgradePage::openCommandCenter() {
    if (const auto* c = commandCenter())
        LayerManager::createLayer("CommandLayer", nullptr,
                                  engine::Value::record({{"level", engine::Value(c->level())},
                                                         {"instId", engine::Value(c->instid())},
                                                         {"posId", engine::Value(c->positionid())},
                                                         {"id", engine::Value(c->id())}}));
}

// The second test matters for a page without an instance: an event for building 0 would otherwise
// match its instId_ of 0.
void UpgradePage::onStarted(std::int64_t building) {
    if (building != instId_ || !instId_) return;
    LayerManager::removeLoading();
    // A site that was at level 0 has now begun its construction, so its page closes instead of
    // showing the countdown.
    if (currentLevel_ == 0) return close();
    if (const auto* b = Player::instance().findBuildingWithInstId(instId_)) {
        endTime_ = b->upgradeendtime() / 1000;
        upgradeTotalTime_ = (b->upgradeendtime() - b->upgradestarttime()) / 1000;
    }
    // Needs the times set just above, because with an endTime_ of 0 it returns early and leaves
    // the bar and countdown as they were.
    tick();
    setUpgradingState(true);
    refreshUpgradeConditionAndTitle();
}

void UpgradePage::onFinished(std::int64_t building, int newLevel) {
    if (building != instId_ || !instId_) return;
    LayerManager::removeLoading();
    playSoundByName("constructionComplete");
    // Goes before emptyBar(), which relies on it to draw the sliver for members reading the
    // record.
    setUpgradingState(false);
    emptyBar();
    // Must be set before the refresh, which picks the upgrade row, the level label and the button
    // text by it.
    currentLevel_ = newLevel;
    if (auto title = pageNode("btnTitle"))
        if (auto build = title->getChildByName("labBuild")) build->removeFromParent(true);
    for (const char* name : {"labTitle", "labLevel"})
        if (auto n = pageNode(name)) n->setVisible(true);
    refreshUpgradeConditionAndTitle();
    onUpgradeFinishedHere();
}

// The level stays as it was, so only the controls, the requirements and the countdown go back to
// their idle state.
void UpgradePage::onCanceled(std::int64_t building) {
    if (building != instId_ || !instId_) return;
    LayerManager::removeLoading();
    setUpgradingState(false);
    refreshUpgradeConditionAndTitle();
    emptyBar();
}

void UpgradePage::onSpeedup(int kind, std::int64_t target, std::int64_t end) {
    if (kind != mdl::SpeedupType::Building || target != instId_ || !instId_) return;
    // The total time is kept, so the bar jumps ahead: with a total of 600, going from 400 to 100
    // remaining moves it from about 0.33 to 0.83. Members reading the record overwrite this end
    // time in the tick that follows.
    endTime_ = end / 1000;
    tick();
}

// A gain or a spending can turn a row from unmet to met or back, so the flags that levelUp() tests
// have to be worked out again.
void UpgradePage::onResources() { refreshUpgradeConditionAndTitle(); }

}  // namespace korvane
