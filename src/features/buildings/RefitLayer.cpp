/*
 * Mirrors two sets of data as rows: the refit recipes in tankMsg_ and the running refit jobs in
 * buildingData_. The constructor takes one of two layouts by level, and at level 0 it stops early,
 * leaving the lists null and the tick unscheduled. A refit goes from choose, which stores the row
 * in sid_ and opens the count picker, through produceTank, which sends the order, to onStarted,
 * which reloads the queue from the player model. The row buttons address jobs by position, so they
 * are bound again after the queue changes.
 */
#include "src/features/buildings/RefitLayer.h"

#include <algorithm>
#include <cmath>
#include <fmt/format.h>

#include "engine/core/Log.h"
#include "proto/MessageIds.h"
#include "src/core/app/TextIds.h"
#include "src/core/app/TextTable.h"
#include "src/core/app/UtilFormats.h"
#include "src/core/app/UtilToolsRules.h"
#include "src/core/app/ViewHelpers.h"
#include "src/features/buildings/BuildingFields.h"
#include "src/features/buildings/ProductionRules.h"
#include "src/ui/LayerManager.h"
#include "src/ui/ViewHooks.h"
#include "src/ui/ViewsHelper.h"
#include "src/core/model/Enums.h"
#include "src/core/model/Player.h"
#include "src/core/model/PlayerRules.h"
#include "src/core/data/GConfig.h"
#include "src/core/data/Rows.h"
#include "src/net/requests/BuildingRequests.h"
#include "src/ui/ViewNodes.h"
#include "src/ui/layout_nodes/BuildingsLayer.h"
#include "src/ui/layout_nodes/RefitLayer.h"

namespace korvane {
namespace {

using engine::ui::Button;
using engine::ui::ImageSource;
using engine::ui::ImageView;
using engine::ui::Text;
using engine::ui::TouchEventType;

// A tank id without a row shows the table's first row.
const TankPropertyConfigRow& tankRow(int id) {
    const auto& table = tableRows<TankPropertyConfigRow>();
    if (const auto* row = table.byKey(std::int64_t{id})) return *row;
    engine::log().warn("RefitLayer: no TankPropertyConfig row for tank {}", id);
    // A static empty row gives the returned reference something that outlives the call even when
    // the table holds no rows.
    static const TankPropertyConfigRow none{};
    const auto* first = table.byPosition(1);
    return first ? *first : none;
}

using viewnodes::under;

}  // namespace

const UpgradePageRules& RefitLayer::rules() {
    // Built once on first use, so the reference handed to UpgradePage in the constructor stays
    // valid for as long as the page lives.
    static const UpgradePageRules r = [] {
        UpgradePageRules rules{"RefitLayer",
                               txt::buildings::NotEnoughResourcesUpgrade,
                               txt::production::RefitFactoryCannotPass,
                               true,
                               0,
                               UpgradeBar::InRangeOnly,
                               {{"labHave", "labIsHave"}, {"labBarTime", "labLoading"}}};
        rules.goldAtMaxLevelText = txt::production::RefitFactoryHighestLevel;
        rules.zeroTitle = UpgradePageRules::ZeroTitle::Name;
        return rules;
    }();
    return r;
}

// The layout is picked from the arguments because currentLevel_ belongs to the base class and has
// no value until the base constructor has run.
RefitLayer::RefitLayer(const engine::Value& args)
    : UpgradePage(rules(), buildings::levelArg(args) == 0 ? "BuildingsLayer.csb" : "RefitLayer.csb", args) {
    if (currentLevel_ == 0) {
        // Kept apart from currentLevel_, which moves on when the building is finished;
        // onUpgradeFinishedHere needs to know how the screen was opened.
        openedAtZero_ = true;
        if (auto img = child<ImageView>(nodes::BuildingsLayer::imgBuilding))
            img->loadTexture("refitFactory.png", ImageSource::Frame);
        if (auto n = child(nodes::BuildingsLayer::btnDelete)) n->setVisible(false);
        if (auto t = child<Text>(nodes::BuildingsLayer::labBoom)) t->setString("5");
        start();
        // Comes after start(), so this is the last choice made here: the gold button shows unless
        // an upgrade is already running.
        if (auto gold = child(nodes::BuildingsLayer::btnUpgradeUseGold)) gold->setVisible(!upgrading_);
        // From here on list_, queue_ and template_ stay null and tabs_ stays empty at level 0,
        // which is why the paging methods test currentLevel_ first.
        return;
    }
    // The highest tank factory decides which refits are open. With factories at levels 3 and 7 the
    // field becomes 7; without character data it stays 0 and recipes that need a level stay
    // locked.
    if (const auto& c = Player::instance().charInfo)
        for (const auto& b : c->buildings().buildings())
            if (b.id() == mdl::BuildingType::TankFactory)
                maxTankFactoryLevel_ = std::max(maxTankFactoryLevel_, b.level());
    if (const auto* config = tableRows<BuildingConfigRow>().byKey(std::int64_t{id_}))
        if (auto img = child<ImageView>(nodes::RefitLayer::imgBuilding))
            img->loadTexture(config->icon, ImageSource::Frame);
    list_ = child<engine::ui::ListView>(nodes::RefitLayer::LvProduce);
    queue_ = child<engine::ui::ListView>(nodes::RefitLayer::lvProducing);
    if (list_ && !list_->getItems().empty()) {
        // The first item of the layout's list is cloned before the list is emptied; initUpTankView
        // then clones this copy once for each recipe.
        template_ = list_->getItems().front()->cloneWidget();
        list_->removeAllItems();
    } else {
        engine::log().error("RefitLayer.csb: LvProduce has no row template");
    }
    const std::pair<const char*, int> titles[] = {{"btnBuild", txt::buildings::Build},
                                                  {"btnRefit", txt::production::Refit},
                                                  {"btnProducing", txt::production::Queue}};
    for (const auto& [name, text] : titles)
        if (auto b = node<Button>(name)) {
            b->setTitleText(TT(text).text());
            // The order here matches the tab names in showPage, which switches the highlight only
            // when all three buttons were found.
            tabs_.push_back(b.get());
        }
    bindTabs();
    showPage("pBuilding", "btnBuild");
    initViewInfo();
    initView();
    // Ten ticks a second, although the server clock is compared in whole seconds, so a countdown
    // changes soon after the second does.
    schedule([this](float) { updateProTankTimes(); }, "refitTick", kTickSeconds);
    start();
}

// Recounts from the player model instead of reading maxTankFactoryLevel_, so it also works on the
// level-0 screen, where the constructor returns before that field is filled. Without a tank
// factory the cap is 0.
int RefitLayer::goldLevelCap() const {
    int top = 0;
    if (const auto& c = Player::instance().charInfo)
        for (const auto& b : c->buildings().buildings())
            if (b.id() == mdl::BuildingType::TankFactory) top = std::max(top, b.level());
    return top;
}

// Level 0 tells what the first level brings; the percent follows the level above it.
void RefitLayer::afterRefresh() {
    levelDescription(
        txt::production::BuildRefitFactoryTurn,
        [this] {
            return TF(txt::production::RefitSpeedColorGreen, {std::int64_t{5} * currentLevel_, std::int64_t{5}}).text();
        },
        false);
    auto percent = node<Text>("labPercent");
    // Five points a level with level 1 as the floor: levels 0 and 1 both show 5%, level 4 shows
    // 20%.
    if (percent) percent->setString(std::to_string(5 * std::max(1, currentLevel_)) + "%");
    // The figure is the refit speed's bonus: its caption says so, the figure follows it.
    if (auto caption = node<Text>("labPercentCaption"); caption && percent) {
        caption->setString(TT(txt::personalinfo::SpeedBonus).text());
        // Runs after both strings are set, because the labels' widths depend on their text.
        UtilTools::resetLabelPos(caption, percent);
    }
}

// The plain request holds the button until the upgrading state ends.
void RefitLayer::onLevelUpPassed() {
    UpgradePage::onLevelUpPassed();
    if (auto b = levelUpButton()) b->setEnabled(false);
}

void RefitLayer::setUpgradingState(bool on) {
    UpgradePage::setUpgradingState(on);
    // Undoes the lock set by onLevelUpPassed. Only the end of the upgrading state enables the
    // button; entering that state leaves it as it is.
    if (auto b = levelUpButton(); b && !on) b->setEnabled(true);
}

// A site built from level 0 has no refit pages yet: the screen closes.
void RefitLayer::onUpgradeFinishedHere() {
    if (openedAtZero_) close();
}

// Depends on the refit factory's own level and the VIP level at the time of the call. The list
// shows the value from when its row was built, while choose computes it afresh for the picker.
double RefitLayer::getTrueTime(double reqTime) const {
    return production::refitTime(reqTime, currentLevel_, UtilTools::currentVipLevel());
}

void RefitLayer::showPage(const std::string& page, const std::string& tab) {
    curPage_ = page;
    // The page names are also the node names, so the comparison leaves exactly the matching page
    // visible. An unknown name would hide all three.
    for (const char* name : {"pBuilding", "LvProduce", "lvProducing"})
        if (auto n = child(name)) n->setVisible(page == name);
    if (auto b = node<Button>(tab); b && tabs_.size() == 3)
        ViewsHelper::labelBtnSwitch(*b, tabs_, {}, {"btnBuild", "btnRefit", "btnProducing"});
}

void RefitLayer::showPageTwo() {
    if (currentLevel_ == 0) return;
    // The list is built on the first visit only. The event handlers that rebuild it set pageTwo_
    // too, so a later visit does not build it a second time.
    if (!pageTwo_) {
        initUpTankView();
        pageTwo_ = true;
    }
    showPage("LvProduce", "btnRefit");
}

void RefitLayer::switchToPage(int n) {
    if (currentLevel_ == 0) return;
    // Numbers outside 1 to 3 fall through and leave the current page showing.
    if (n == 1) showPage("pBuilding", "btnBuild");
    else if (n == 2) showPageTwo();
    else if (n == 3) showPage("lvProducing", "btnProducing");
}

void RefitLayer::bindTabs() {
    onTap(nodes::RefitLayer::btnBuild, [this] {
        if (currentLevel_ > 0) showPage("pBuilding", "btnBuild");
    });
    onTap(nodes::RefitLayer::btnRefit, [this] {
        if (currentLevel_ > 0) showPageTwo();
    });
    onTap(nodes::RefitLayer::btnProducing, [this] {
        if (currentLevel_ > 0) showPage("lvProducing", "btnProducing");
    });
}

void RefitLayer::initUpTankView() {
    if (!list_ || !template_) return;
    list_->removeAllItems();
    // Cleared together with the list, because row i's button reads tankMsg_ at i - 1; the two must
    // keep the same length and order.
    tankMsg_.clear();
    auto& p = Player::instance();
    int i = 0;
    for (const auto& up : tableRows<TankUpgradeConfigRow>()) {
        // Counts from 1, so the first recipe is row 1. This number becomes the button's tag and
        // the argument of choose.
        ++i;
        const int tankId = static_cast<int>(up.tankId);
        const int source = static_cast<int>(up.reqTankId);
        const int need = static_cast<int>(up.reqFactLevel);
        const auto& tank = tankRow(tankId);
        auto row = template_->cloneWidget();
        if (auto img = under<ImageView>(*row, nodes::RefitLayer::ImgTank))
            img->loadTexture(tank.icon, ImageSource::Frame);
        if (auto t = under<Text>(*row, nodes::RefitLayer::labName)) {
            t->setString(tank.name);
            if (auto c = UtilTools::TankQuality(tank.color)) t->setTextColor({c->r, c->g, c->b, 255});
        }
        if (auto t = under<Text>(*row, nodes::RefitLayer::labCount)) {
            t->setString(TT(txt::production::SourceTanks).text());
            if (auto total = under<Text>(*row, nodes::RefitLayer::labTotal)) {
                // The row shows how many source tanks are at the base, the material of the refit.
                // The count stored in tankMsg_ below is that of the resulting tank.
                total->setString(std::to_string(PlayerRules::getTankNumAtBase(p, source)));
                // The number sits 6 units behind the caption: a caption at x 40 with width 60 puts
                // it at 106. The caption's text must be set first.
                total->setPosition(t->getPosition().x + t->getContentSize().width + 6, total->getPosition().y);
            }
        }
        if (auto t = under<Text>(*row, nodes::RefitLayer::labNeedLevel))
            t->setString(TT(txt::production::NeedsTankFactoryLv2).text() + std::to_string(need) +
                         TT(txt::production::LevelSuffix).text());
        // Fractions are cut off for display only, so 90.7 seconds shows as 90; the picker receives
        // the unrounded time.
        if (auto t = under<Text>(*row, nodes::RefitLayer::labTime))
            t->setString(UtilTools::formatTimeAsHour(std::floor(getTrueTime(static_cast<double>(up.reqTime)))));
        // A recipe shows either its time or the level it needs, depending on this flag. A best
        // factory of level 5 opens a recipe that needs 5 but not one that needs 6.
        const bool open = maxTankFactoryLevel_ >= need;
        for (const char* name : {"labTime", "imgTime"})
            if (auto n = row->findChildByName(name)) n->setVisible(open);
        if (auto n = row->findChildByName("labNeedLevel")) n->setVisible(!open);
        if (auto n = row->findChildByName("btnBg")) n->setVisible(true);
        if (auto b = under<Button>(*row, nodes::RefitLayer::btnProduce)) {
            b->setTag(i);
            b->setTitleText(TT(txt::production::Refit).text());
            // A locked row's button stays tappable (it tells the level needed) but looks locked.
            b->setBright(open);
            korvane::onTap(*b, [this, i] { choose(i); });
        }
        tankMsg_.push_back({tank.name, tank.icon, PlayerRules::getTankNumAtBase(p, tankId), tankId, need,
                            static_cast<double>(up.reqTime)});
        list_->pushBackCustomItem(row);
    }
}

void RefitLayer::choose(int i) {
    if (i < 1 || i > static_cast<int>(tankMsg_.size())) return;
    // Remembered for produceTank, which runs later from the picker's callback and is told only the
    // count.
    sid_ = i;
    const TankMsg& m = tankMsg_[static_cast<std::size_t>(i - 1)];
    if (maxTankFactoryLevel_ < m.reqFactLevel) {
        LayerManager::createNotice(
            {TF(txt::production::NeedsTankFactoryLv3, {m.reqFactLevel}), "word", shared_from_this()});
        return;
    }
    const auto quality = tankRow(m.tankId).color;
    // A quality without a colour of its own is shown in white, so the picker gets three numbers in
    // every case.
    const Rgb c = UtilTools::TankQuality(quality).value_or(CLR::WHITE);
    // The picker can outlive this screen. The callback uses the captured this only after the weak
    // pointer has locked.
    std::weak_ptr<engine::Node> weak = shared_from_this();
    LayerManager::createModal(
        "ChariotProduceLayer",
        engine::Value::record(
            {{"fromWhere", engine::Value("refitLayer")},
             {"tankName", engine::Value(m.name)},
             {"perTime", engine::Value(getTrueTime(m.reqTime))},
             {"tankImg", engine::Value(m.tankimg)},
             {"tankId", engine::Value(m.tankId)},
             {"tankNum", engine::Value(m.num)},
             {"color", engine::Value::list({engine::Value(c.r), engine::Value(c.g), engine::Value(c.b)})},
             {"callback", engine::Value(engine::ValueCallable([this, weak](const engine::ValueList& a) {
                  if (weak.lock() && !a.empty()) produceTank(a[0]);
                  return engine::Value();
              }))}}));
}

void RefitLayer::produceTank(const engine::Value& pm) {
    const int n = static_cast<int>(buildingData_.size());
    // Checked when the order is confirmed, not when the picker opens, as the queue may have grown
    // meanwhile. With a limit of 3, two entries pass and three are refused.
    if (UtilTools::VIP::row(UtilTools::currentVipLevel()).waitingQueueCount <= n) {
        LayerManager::createNotice({TT(txt::production::RefitQueueFull), "word", shared_from_this()});
        return;
    }
    // The list may have been rebuilt while the picker was open, so the stored row number is
    // checked again before it is used as an index.
    if (sid_ < 1 || sid_ > static_cast<int>(tankMsg_.size())) return;
    LayerManager::createNotice(
        {TT(txt::production::RefitOrdered), "word", getParent() ? getParent()->shared_from_this() : nullptr});
    // Nothing is added to the queue here. The loading cover stays until onStarted removes it and
    // reads the new job from the model.
    LayerManager::showLoading();
    ProtoBuilder::sendC2SStartUpgradeTank(tankMsg_[static_cast<std::size_t>(sid_ - 1)].tankId,
                                          static_cast<int>(pm["tankCount"].asInt()), instId_);
}

void RefitLayer::initViewInfo() {
    // Built aside so that replaceKeepingRows still finds the old entries. onTimeChanged depends on
    // this, as it makes no new rows; onStarted and onSpeedup clear buildingData_ first because
    // they rebuild them.
    std::vector<Entry> fresh;
    if (const auto& c = Player::instance().charInfo)
        for (const auto& j : c->buildingtanks().buildingtanks()) {
            // The model keeps new production and refits in one list; this test leaves only the
            // refits.
            if (j.isupgrade() != UtilTools::isUpgrade::isGradeNew) continue;
            Entry e;
            e.tankId = j.tankinfo().id();
            e.tankCount = j.tankinfo().count();
            const auto& tank = tankRow(e.tankId);
            e.tankName = tank.name;
            e.tankImg = tank.icon;
            e.startTime = j.starttime();
            e.endTime = j.endtime();
            // Each time is cut to whole seconds before subtracting. A start of 1999 ms and an end
            // of 61000 ms give 61 - 1 = 60, where dividing the difference would give 59.
            e.firstTime = j.endtime() / 1000 - j.starttime() / 1000;
            fresh.push_back(std::move(e));
        }
    // The entries are bound to the rows' buttons again by setViewBtnTag.
    replaceKeepingRows(buildingData_, std::move(fresh));
}

void RefitLayer::initView() {
    if (!queue_) return;
    queue_->removeAllItems();
    for (std::size_t i = 0; i < buildingData_.size(); ++i) {
        Entry& e = buildingData_[i];
        const auto colour = tankRow(e.tankId).color;
        e.row = JobRow::make(e.tankImg, "", fmt::format("{}*{}", e.tankName, e.tankCount),
                             colour == 0 ? std::nullopt : UtilTools::TankQuality(colour));
        // Jobs run one after another, so only the first counts down and can be sped up; those
        // behind it show the waiting text.
        if (i > 0) {
            e.row.speed->setVisible(false);
            e.row.time->setString(TT(txt::production::Waiting2).text());
        }
        queue_->pushBackCustomItem(e.row.root);
    }
    showEmptyQueueHint(*queue_);
    setViewBtnTag();
}

// Row k's buttons act on the entry at position k when tapped.
void RefitLayer::setViewBtnTag() {
    for (std::size_t i = 0; i < buildingData_.size(); ++i) {
        auto& r = buildingData_[i].row;
        // An entry can be without a row after initViewInfo alone has loaded it; it has no buttons
        // to bind.
        if (!r.root) continue;
        // The position is captured instead of a pointer to the entry, because erasing or reloading
        // the vector moves its entries.
        const int k = static_cast<int>(i) + 1;
        r.speed->setTag(k);
        r.cancel->setTag(k);
        r.onTaps([this, k] { tapSpeed(k); }, [this, k] { tapCancel(k); });
    }
}

void RefitLayer::tapSpeed(int k) {
    if (k < 1 || k > static_cast<int>(buildingData_.size())) return;
    index_ = k;
    // The start time in milliseconds tells the dialog which job is meant.
    LayerManager::createModal("Popup02", engine::Value::list({engine::Value(mdl::SpeedupType::Plane),
                                                              engine::Value(buildingData_[k - 1].startTime)}));
}

void RefitLayer::tapCancel(int k) {
    if (k < 1 || k > static_cast<int>(buildingData_.size())) return;
    index_ = k;
    const Entry& e = buildingData_[static_cast<std::size_t>(k - 1)];
    // The row stays until the server confirms; onCanceled then finds it by the same tank, count
    // and start time sent here.
    LayerManager::showLoading();
    ProtoBuilder::sendC2SCancelUpgradeTank(e.tankId, e.tankCount, instId_, e.startTime);
}

void RefitLayer::updateProTankTimes() {
    // One clock reading serves the whole queue, so its rows count in step.
    const std::int64_t now = Player::instance().getServerTime();
    for (Entry& e : buildingData_) e.row.countDown(e.startTime, e.endTime, e.firstTime, now);
}

void RefitLayer::removeEntry(int tankId, int count, std::int64_t start) {
    const auto it = std::find_if(buildingData_.begin(), buildingData_.end(), [&](const Entry& e) {
        // Two orders of the same tank and count differ only in their start, so all three values
        // must match.
        return e.tankId == tankId && e.tankCount == count && e.startTime == start;
    });
    if (it == buildingData_.end()) return;
    // The row leaves the list before the entry is erased, since erasing destroys the JobRow that
    // is needed to find it.
    if (queue_) it->row.takeOff(*queue_);
    buildingData_.erase(it);
}

void RefitLayer::onEnter() {
    UpgradePage::onEnter();
    if (currentLevel_ == 0) return;
    events_.on<svr::S2C_TANK_UPGRADE_STARTED>(&RefitLayer::onStarted, this);
    events_.on<svr::S2C_TANK_UPGRADE_FINISHED>(&RefitLayer::onFinished, this);
    events_.on<svr::S2C_TANK_UPGRADE_CANCELED>(&RefitLayer::onCanceled, this);
    events_.on<svr::S2C_TANK_CREATE_UPGRADE_TIME_CHANGED>(&RefitLayer::onTimeChanged, this);
    events_.on<svr::S2C_SPEEDUP_SUCCEEDED>(&RefitLayer::onSpeedup, this);
    events_.on<svr::S2C_BUILDING_UPGRADE_FINISHED>(&RefitLayer::onBuildingFinished, this);
}

void RefitLayer::onExit() {
    // Dropped before the base class leaves, so no handler runs on a detached screen; onEnter
    // subscribes again.
    events_.clear();
    UpgradePage::onExit();
}

void RefitLayer::onStarted() {
    LayerManager::removeLoading();
    // Emptying the queue first leaves no old rows to carry over, so initView starts from fresh
    // entries.
    buildingData_.clear();
    initViewInfo();
    initView();
    showPage("lvProducing", "btnProducing");
    initUpTankView();
    pageTwo_ = true;
}

// The answer removes its own job's row.
void RefitLayer::onFinished(int tank, int count, int, std::int64_t start) {
    LayerManager::removeLoading();
    removeEntry(tank, count, start);
    // The next job has moved to the front, and initView had hidden its speed button while it
    // waited.
    if (!buildingData_.empty() && buildingData_.front().row.speed) buildingData_.front().row.speed->setVisible(true);
    // Positions have shifted: after the first of three jobs goes, the former second and third must
    // answer to 1 and 2.
    setViewBtnTag();
    initUpTankView();
    pageTwo_ = true;
}

void RefitLayer::onCanceled(int tank, int count, int, std::int64_t start) {
    LayerManager::removeLoading();
    removeEntry(tank, count, start);
    index_ = 1;
    setViewBtnTag();
    initUpTankView();
    pageTwo_ = true;
}

void RefitLayer::onTimeChanged() {
    // Loads the new start and end times without rebuilding the list. The new start matters beyond
    // the display, as cancelling and speeding up identify the job by it.
    initViewInfo();
    setViewBtnTag();
    if (!buildingData_.empty() && buildingData_.front().row.speed) buildingData_.front().row.speed->setVisible(true);
}

void RefitLayer::onSpeedup(int kind) {
    // Reacts to the kind that tapSpeed sends and leaves the loading cover alone for other kinds.
    if (kind != mdl::SpeedupType::Plane) return;
    LayerManager::removeLoading();
    buildingData_.clear();
    initViewInfo();
    initView();
    initUpTankView();
    pageTwo_ = true;
}

void RefitLayer::onBuildingFinished(std::int64_t building, int newLevel) {
    if (building == instId_) return;
    const auto* b = Player::instance().findBuildingWithInstId(static_cast<int>(building));
    // The maximum only rises: with 7 stored, a second factory reaching level 4 leaves it at 7.
    if (b && b->id() == mdl::BuildingType::TankFactory) maxTankFactoryLevel_ = std::max(maxTankFactoryLevel_, newLevel);
}

}  // namespace korvane
