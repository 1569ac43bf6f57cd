/*
 * Runs the science centre's screen: the upgrade page comes from the UpgradePage base, and the
 * research list has one row for each technology in the config table. The player's model holds the
 * true state, while techBar_ keeps copies of the research times in whole seconds for the
 * countdown. refreshRowTimers fills those copies, cellChanged sets the buttons by state,
 * updateTechTime writes the research durations and settingTime moves bar and countdown at each
 * tick. Starting or cancelling research only sends a request; the rows change when the server's
 * events arrive and the handlers read the model again. Until the list is built techBar_ is empty,
 * so the tick has nothing to do.
 */
#include "src/features/buildings/TechnologyLayer.h"

#include <cmath>

#include <fmt/format.h>

#include "engine/core/Log.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Widgets.h"
#include "proto/ExternalCommonProtocol.pb.h"
#include "proto/MessageIds.h"
#include "src/core/app/ColorConfig.h"
#include "src/core/app/TextIds.h"
#include "src/core/app/TextTable.h"
#include "src/core/app/UtilFormats.h"
#include "src/core/app/UtilToolsRules.h"
#include "src/core/app/ViewHelpers.h"
#include "src/features/buildings/BuildingFields.h"
#include "src/ui/LayerManager.h"
#include "src/ui/dialogs/MessageBox.h"
#include "src/ui/ViewHooks.h"
#include "src/ui/ViewsHelper.h"
#include "src/core/event/EventDispatcher.h"
#include "src/core/model/Enums.h"
#include "src/core/model/Player.h"
#include "src/core/data/GConfig.h"
#include "src/core/data/Rows.h"
#include "src/net/requests/BuildingRequests.h"
#include "src/ui/layout_nodes/BuildingsLayer.h"
#include "src/ui/layout_nodes/TechLayer.h"

namespace korvane {
namespace {

using engine::ui::Button;
using engine::ui::Text;
namespace BT = mdl::BuildingType;

// The opening record, or the first science centre's when none is given.
engine::Value withCentre(const engine::Value& args) {
    // A record with an instId is used whole. Anything else is replaced by the centre's own record,
    // so a level passed without instId is dropped; if the player has no centre, the arguments come
    // back unchanged.
    if (args.isRecord() && args.has("instId")) return args;
    const auto centres = Player::instance().findBuildingsWithTypeId(BT::ScienceCenter);
    if (centres.empty()) return args;
    const auto* b = centres.front();
    return engine::Value::record({{"level", engine::Value(b->level())},
                                  {"instId", engine::Value(b->instid())},
                                  {"posId", engine::Value(b->positionid())},
                                  {"id", engine::Value(b->id())}});
}

// The level picks the layout, so it has to come from the same completed record that the base
// receives. A level of 0, or a value that is not a record, loads the plain building layout; level
// 1 and up loads the one with the research tabs.
std::string layoutOf(const engine::Value& args) {
    return args.isRecord() && buildings::levelOf(args["level"]) > 0 ? "TechLayer.csb" : "BuildingsLayer.csb";
}

// The first research row of a technology at a level.
const TechUpgradeConfigRow* researchRow(int tech, int level) {
    // The row for level L holds the needs and the time for leaving level L, so a null result is
    // what atTopLevel takes as the top.
    for (const auto& row : tableRows<TechUpgradeConfigRow>())
        if (row.TypeId == tech && row.level == level) return &row;
    return nullptr;
}

// A missing technology record reads as level 0, not under research.
const proto::TechProto* techOf(int tech) { return Player::instance().findTechWithId(tech); }
int techLevel(int tech) {
    const auto* t = techOf(tech);
    return t ? t->level() : 0;
}
// Research that is still waiting counts too: both times are set, though the start lies ahead.
// Callers that need the difference compare the start with the server's time, as cellChanged does.
bool underResearch(const proto::TechProto* t) { return t && t->upgradestarttime() != 0 && t->upgradeendtime() != 0; }

// Looks among the row's direct children first, then inside imgBarBg. A direct child of another
// type gives null without a look into the bar, so callers test the result before using it.
template <class T = engine::Node>
std::shared_ptr<T> part(const engine::NodePtr& row, const char* name) {
    if (!row) return nullptr;
    if (auto direct = row->getChildByName(name)) return std::dynamic_pointer_cast<T>(direct);
    if (auto bar = row->getChildByName("imgBarBg")) return std::dynamic_pointer_cast<T>(bar->getChildByName(name));
    return nullptr;
}
void showTechnology(const engine::NodePtr& row, const char* name, bool on) {
    if (auto n = part(row, name)) n->setVisible(on);
}

}  // namespace

const UpgradePageRules& TechnologyLayer::rules() {
    // Built by the lambda at the first call and kept from then on, so all screens of this class
    // share one constant object.
    static const UpgradePageRules r = [] {
        UpgradePageRules rules{"TechnologyLayer",
                               txt::production::NotEnoughResourcesUpgrade,
                               txt::research::OnlyScienceCentreBelow,
                               true,
                               0,
                               UpgradeBar::SliverBelowZero,
                               {{"labKind", "labSort"}, {"labHave", "labIsHave"}}};
        rules.goldAtMaxLevelText = txt::command::BuildingHighestLevel;
        rules.freeSpeedupMasked = true;
        rules.zeroTitle = UpgradePageRules::ZeroTitle::BuildText;
        return rules;
    }();
    return r;
}

// withCentre runs twice because both base arguments need the completed record before any member of
// this class exists.
TechnologyLayer::TechnologyLayer(const engine::Value& args)
    : UpgradePage(rules(), layoutOf(withCentre(args)), withCentre(args)) {
    if (id_ == 0) id_ = BT::ScienceCenter;
    if (currentLevel_ == 0) {
        // Stays set for the life of the screen: the layout is not exchanged when the level rises,
        // so onUpgradeFinishedHere has to close the screen.
        openedAtZero_ = true;
        if (auto img = child<engine::ui::ImageView>(nodes::BuildingsLayer::imgBuilding))
            img->loadTexture("scienceMuseum.png", engine::ui::ImageSource::Frame);
    } else {
        if (auto b = child<Button>(nodes::TechLayer::btnBuild)) b->setTitleText(TT(txt::buildings::Build).text());
        if (auto b = child<Button>(nodes::TechLayer::btnStudy)) b->setTitleText(TT(txt::research::Research).text());
        // Goes straight to changeBtn because switchToPage ignores every page but 2.
        onTap(nodes::TechLayer::btnBuild, [this] { changeBtn(1); });
        onTap(nodes::TechLayer::btnStudy, [this] { switchToPage(2); });
        if (auto list = child<engine::ui::ListView>(nodes::TechLayer::LvProduce); list && !list->getItems().empty()) {
            // The list's first entry is the pattern for all rows. It is cloned before the list is
            // emptied, so template_ outlives the removal; with no list or no entry template_ stays
            // null and initPageTwo logs a warning and stops.
            template_ = list->getItems().front()->cloneWidget();
            list->removeAllItems();
        }
        changeBtn(1);
    }
    start();
    settingTime();
    schedule([this](float) { settingTime(); }, "techTick", kTickSeconds);
}

void TechnologyLayer::onEnter() {
    UpgradePage::onEnter();
    events_.on<svr::S2C_TECH_UPGRADE_STARTED>(&TechnologyLayer::techStarted, this);
    events_.on<svr::S2C_TECH_UPGRADE_FINISHED>(&TechnologyLayer::techFinished, this);
    events_.on<svr::S2C_TECH_UPGRADE_CANCELED>(&TechnologyLayer::techCancel, this);
    events_.on<svr::S2C_TECH_UPGRADE_TIME_CHANGED>(&TechnologyLayer::techTimeChange, this);
    events_.on<svr::S2C_SPEEDUP_SUCCEEDED>(&TechnologyLayer::onTechSpeedup, this);
}

void TechnologyLayer::onExit() {
    // The subscriptions go before the base's own exit work, the reverse of onEnter, so no handler
    // runs for a screen that has left.
    events_.clear();
    UpgradePage::onExit();
}

void TechnologyLayer::onShowFinished() { LayerManager::removeLoadingEx("loadingProtection"); }

void TechnologyLayer::onShowAgain() { refreshUpgradeConditionAndTitle(); }

void TechnologyLayer::afterRefresh() {
    levelDescription(
        txt::research::BuildScienceCentreResearch,
        [this] {
            // The level is read when the lambda runs. At level 6 the two numbers are 30 and 8; the
            // second is the same at every level.
            return TF(txt::research::ResearchSpeedResearchQueues, {std::int64_t{5} * currentLevel_, std::int64_t{8}})
                .text();
        },
        true);
}

void TechnologyLayer::switchToPage(int n) {
    if (currentLevel_ <= 0 || n != 2) return;
    if (!pageTwo_) {
        // Set even when initPageTwo finds no list, so a second visit does not try the build again.
        // The event handlers also take this flag as leave to touch the rows.
        pageTwo_ = true;
        initPageTwo();
    }
    changeBtn(2);
}

// Switches by visibility alone, so the rows stay alive and their countdown goes on while page 1 is
// in front.
void TechnologyLayer::changeBtn(int n) {
    page_ = n;
    if (auto p = child(nodes::TechLayer::pBuilding)) p->setVisible(n == 1);
    if (auto l = child(nodes::TechLayer::LvProduce)) l->setVisible(n == 2);
    auto build = child<Button>(nodes::TechLayer::btnBuild), study = child<Button>(nodes::TechLayer::btnStudy);
    if (build && study) {
        const std::vector<Button*> group{build.get(), study.get()};
        ViewsHelper::labelBtnSwitch(n == 1 ? *build : *study, group, ViewsHelper::TabTextures{},
                                    {"btnBuild", "btnStudy"});
    }
}

bool TechnologyLayer::atTopLevel(int tech, int level) { return researchRow(tech, level) == nullptr; }

// With no row or no character data there is nothing to compare and the answer is true, so callers
// test atTopLevel beside it.
bool TechnologyLayer::checkResEnough(int tech, int level) const {
    const auto* row = researchRow(tech, level);
    const auto& c = Player::instance().charInfo;
    if (!row || !c) return true;
    using R = TechUpgradeConfigRow;
    // Each pair sets what the player has against the row field with the need. Having exactly
    // enough passes: a centre at level 5 meets a need of 5, one at level 4 does not. A further
    // kind of need takes one more pair.
    const std::pair<double, std::int64_t R::*> checks[] = {{currentLevel_, &R::reqScienceCenterLevel},
                                                           {c->ranklv(), &R::reqPrestige},
                                                           {static_cast<double>(c->diamondres()), &R::reqDiamond},
                                                           {static_cast<double>(c->oilres()), &R::reqOil},
                                                           {static_cast<double>(c->copperres()), &R::reqCopper},
                                                           {static_cast<double>(c->ironres()), &R::reqIron},
                                                           {static_cast<double>(c->sires()), &R::reqSi}};
    for (const auto& [have, need] : checks)
        if (have < static_cast<double>(row->*need)) return false;
    return true;
}

void TechnologyLayer::initPageTwo() {
    auto list = child<engine::ui::ListView>(nodes::TechLayer::LvProduce);
    if (!list || !template_) {
        engine::log().warn("TechnologyLayer: the layout has no research list");
        return;
    }
    // This can run again after an upgrade, so the old rows go first; techBar_ is cleared with them
    // because its records hold the removed nodes.
    list->removeAllItems();
    techBar_.clear();
    int position = 0;
    for (const TechConfigRow& config : tableRows<TechConfigRow>()) {
        // The place in the config table, counted from 1, is compared with currentLevel_ to settle
        // the lock: at level 3 the first three rows lose the red label and the fourth keeps it.
        ++position;
        auto row = std::dynamic_pointer_cast<engine::ui::Widget>(template_->cloneWidget());
        if (!row) continue;
        list->pushBackCustomItem(row);
        const int tech = static_cast<int>(config.scienceType);
        if (auto t = part<Text>(row, "labName")) t->setString(config.name);
        if (auto t = part<Text>(row, "desc")) t->setString("");
        const std::pair<const char*, int> titles[] = {{"levelupBtn", txt::research::Research},
                                                      {"speedupBtn", txt::buildings::SpeedUp},
                                                      {"btnCancel", txt::common::Cancel}};
        for (const auto& [button, words] : titles)
            if (auto b = part<Button>(row, button)) b->setTitleText(TT(words).text());
        if (auto img = part<engine::ui::ImageView>(row, "ImgRes"))
            img->loadTexture(config.icon, engine::ui::ImageSource::Frame);
        if (auto t = part<Text>(row, "labNeedLevel")) {
            t->setString(TT(txt::research::NeedsScienceCentreLevel).text() +
                         fmt::format("{}", config.reqScienceCenterLevel) + TT(txt::research::LevelSuffix).text());
            t->setTextColor(engine::Color4B(CLR::RED.r, CLR::RED.g, CLR::RED.b));
            // Left of where the speed-up button stands (385), which a running research shows on any row.
            UtilTools::scaleInWidth(t, 255);
        }
        // cellChanged skips locked rows, so what is hidden here stays hidden on them, apart from
        // the speed-up button, which settingTime shows for a running research.
        for (const char* name : {"labTime", "imgTime", "levelupBtn", "btnMsg", "speedupBtn", "btnCancel", "imgBarBg"})
            showTechnology(row, name, false);
        if (auto bar = part(row, "imgBar")) bar->setScaleX(0);
        // The tap's closure keeps this, tech and act, but not row: a row held there would own
        // itself through its button and would never be freed.
        auto bind = [this, row, tech](const char* name, void (TechnologyLayer::*act)(int)) {
            if (auto b = part<Button>(row, name)) korvane::onTap(*b, [this, tech, act] { (this->*act)(tech); });
        };
        bind("levelupBtn", &TechnologyLayer::startResearch);
        bind("btnCancel", &TechnologyLayer::cancelResearch);
        if (auto b = part<Button>(row, "speedupBtn"))
            korvane::onTap(*b, [tech] {
                LayerManager::createModal(
                    "Popup02", engine::Value::list({engine::Value(mdl::SpeedupType::Tech), engine::Value(tech)}));
            });
        if (auto b = part<Button>(row, "btnMsg"))
            korvane::onTap(*b, [this, tech] {
                // The record is made at the tap and not with the row, so the popup gets the levels
                // of that moment.
                LayerManager::createModal("TechInfoLayer",
                                          engine::Value::record({{"level", engine::Value(techLevel(tech))},
                                                                 {"id", engine::Value(tech)},
                                                                 {"tlevel", engine::Value(currentLevel_)}}));
            });
        if (position <= currentLevel_) showTechnology(row, "labNeedLevel", false);
        // Times of 0 mean no countdown until refreshRowTimers has read the model.
        techBar_.push_back(RowRecord{tech, row, 0, 0, 0});
    }
    refreshRowTimers();
    cellChanged();
    updateTechTime();
}

// Row timers from the model's research times.
void TechnologyLayer::refreshRowTimers() {
    const std::int64_t now = Player::instance().getServerTime();
    for (auto& r : techBar_) {
        const auto* t = techOf(r.tech);
        if (underResearch(t)) {
            // The model's times are in milliseconds and are cut to whole seconds. A start of 10000
            // and an end of 70999 give a startTime of 10, an endTime of 70 and a firstTime of 60,
            // the full length that the bar is measured against.
            r.firstTime = (t->upgradeendtime() - t->upgradestarttime()) / 1000;
            r.endTime = t->upgradeendtime() / 1000;
            r.startTime = t->upgradestarttime() / 1000;
            // settingTime passes over a row that has not started, so this text stands until the
            // start time comes and the countdown replaces it.
            if (r.startTime > now)
                if (auto label = part<Text>(r.node, "labRate")) label->setString(TT(txt::production::Waiting2).text());
        } else {
            // firstTime keeps its old value; an endTime of 0 is enough to stop the countdown.
            r.endTime = r.startTime = 0;
        }
        if (auto label = part<Text>(r.node, "labLevel")) {
            label->setString(fmt::format("Lv.{}", t ? t->level() : 0));
            // Right after the name, whatever its length.
            if (auto name = part<Text>(r.node, "labName")) {
                const auto& size = name->getContentSize();
                // The right edge depends on the anchor: a name at x 100, 80 wide and anchored at
                // 0.5, ends at 140, so the level goes to 150.
                const float right = name->getPosition().x + size.width * (1 - name->getAnchorPoint().x);
                label->setPositionX(right + 10);
            }
        }
    }
}

// Buttons, bar and time by each usable row's state.
void TechnologyLayer::cellChanged() {
    const std::int64_t now = Player::instance().getServerTime();
    for (std::size_t i = 0; i < techBar_.size(); ++i) {
        const RowRecord& r = techBar_[i];
        // The index starts at 0: at level 3 the indexes 0 to 2 are handled and index 3 stays as it
        // was built.
        if (static_cast<int>(i + 1) > currentLevel_) continue;
        const auto* t = techOf(r.tech);
        const bool busy = underResearch(t);
        // Three states follow. An idle row shows start, information and time; a running one shows
        // cancel, speed-up and bar; a waiting one looks like a running one without speed-up, which
        // settingTime turns on once the start has come.
        const bool waiting = busy && t->upgradestarttime() / 1000 > now;
        showTechnology(r.node, "speedupBtn", busy && !waiting);
        showTechnology(r.node, "btnCancel", busy);
        showTechnology(r.node, "btnMsg", !busy);
        showTechnology(r.node, "imgTime", !busy);
        showTechnology(r.node, "labTime", !busy);
        showTechnology(r.node, "imgBarBg", busy);
        showTechnology(r.node, "levelupBtn", !busy);
        // Ended or cancelled research leaves the bar partly filled, so it is emptied before the
        // next one can show it.
        if (!busy)
            if (auto bar = part(r.node, "imgBar")) bar->setScaleX(0);
        if (auto b = part<Button>(r.node, "levelupBtn")) {
            const int level = t ? t->level() : 0;
            // This only changes the button's look; startResearch makes the same two checks again
            // at the tap.
            b->setBright(!atTopLevel(r.tech, level) && checkResEnough(r.tech, level));
        }
    }
}

void TechnologyLayer::updateTechTime() {
    for (const auto& r : techBar_) {
        const auto* row = researchRow(r.tech, techLevel(r.tech));
        if (!row) continue;  // the top level keeps what it shows
        if (auto t = part<Text>(r.node, "labTime"))
            t->setString(UtilTools::formatTime(UtilTools::getRealTechNeedTime(static_cast<double>(row->reqTime))));
    }
}

void TechnologyLayer::settingTime() {
    const std::int64_t now = Player::instance().getServerTime();
    for (auto& r : techBar_) {
        // Passes over idle rows, rows whose countdown has run out and rows still waiting for their
        // start.
        if (r.endTime == 0 || r.startTime > now) continue;
        showTechnology(r.node, "speedupBtn", true);
        const std::int64_t remaining = r.endTime - now;
        if (auto label = part<Text>(r.node, "labRate"))
            label->setString(UtilTools::formatTime(static_cast<double>(remaining)));
        if (r.firstTime > 0)
            if (auto bar = part(r.node, "imgBar")) {
                // With a firstTime of 60 and 15 seconds left the bar stands at 0.75. Cutting to
                // seconds can make the rest longer than the whole: a start of 10900 and an end of
                // 70500 give a firstTime of 59 but 60 seconds left at second 10, a fraction just
                // below 0, which shows as a sliver. Above 1 the bar keeps its last width.
                const double fraction = 1 - static_cast<double>(remaining) / static_cast<double>(r.firstTime);
                if (fraction < 0) bar->setScaleX(0.01f);
                else if (fraction <= 1) bar->setScaleX(static_cast<float>(fraction));
            }
        // Stops the ticking for this row only. Its buttons and level wait for the server's event,
        // which leads to cellChanged and refreshRowTimers.
        if (remaining <= 0) r.endTime = 0;
    }
}

void TechnologyLayer::startResearch(int tech) {
    const int level = techLevel(tech);
    // No row for the level: the technology is at its top and nothing goes out.
    if (atTopLevel(tech, level)) return;
    if (!checkResEnough(tech, level)) return notice(txt::research::ResearchNeedsNotMet);
    // Waiting research takes a place as well as running research. With a limit of 2, one busy
    // technology still leaves room and two bring the notice.
    int busy = 0;
    if (const auto& c = Player::instance().charInfo)
        for (const auto& t : c->technologies().techs()) busy += underResearch(&t) ? 1 : 0;
    if (UtilTools::VIP::row(UtilTools::currentVipLevel()).waitingQueueCount <= busy)
        return notice(txt::research::ResearchQueueFullRaise);
    // The loading cover goes up before the request and stays until techStarted removes it.
    LayerManager::showLoading();
    ProtoBuilder::sendC2SStartUpgradeTech(tech);
}

void TechnologyLayer::cancelResearch(int tech) {
    MessageBox::Params params;
    params.str = engine::Value(txt::buildings::GiveUpJobCost.id());
    params.btnVisible = true;
    // Holds the technology's id and not the screen; the request goes out only from this callback.
    params.sureCall = [tech] {
        LayerManager::showLoading();
        ProtoBuilder::sendC2SCancelUpgradeTech(tech);
    };
    addChild(MessageBox::create(std::move(params)), 10);
}

void TechnologyLayer::onUpgradeFinishedHere() {
    if (openedAtZero_) return close();
    // The lock depends on currentLevel_, so rows that already exist are built again for the new
    // level.
    if (pageTwo_) initPageTwo();
    updateTechTime();
}

void TechnologyLayer::techStarted() {
    LayerManager::removeLoading();
    playSoundByName("newTechnologyAcquire");
    if (!pageTwo_) return;
    // Old countdown texts are wiped before refreshRowTimers. The other way round, the waiting text
    // it writes would be lost, and settingTime would not put it back.
    for (const auto& r : techBar_)
        if (auto label = part<Text>(r.node, "labRate")) label->setString("");
    refreshRowTimers();
    cellChanged();
}

void TechnologyLayer::techFinished() {
    LayerManager::removeLoading();
    playSoundByName("missionComplete");
    if (!pageTwo_) return;
    refreshRowTimers();
    cellChanged();
    // A finished research raises the level, and the next step has its own time. techCancel leaves
    // this call out because the level stays as it was.
    updateTechTime();
}

void TechnologyLayer::techCancel() {
    LayerManager::removeLoading();
    playSoundByName("missionComplete");
    if (!pageTwo_) return;
    refreshRowTimers();
    cellChanged();
}

void TechnologyLayer::techTimeChange() {
    // Only the stored times change here; the next tick of settingTime draws label and bar from
    // them.
    if (pageTwo_) refreshRowTimers();
}

void TechnologyLayer::onTechSpeedup(int kind) {
    // The event carries the kind of job that was sped up, and only research concerns these rows.
    if (kind != mdl::SpeedupType::Tech || !pageTwo_) return;
    refreshRowTimers();
    updateTechTime();
}

}  // namespace korvane
