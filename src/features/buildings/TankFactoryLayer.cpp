/*
 * Shows the factory that reInitLayer names, with an upgrade page, a production list and a queue.
 * The constructor loads nodes for reuse; reInitLayer must run before the rest, as it sets instId_
 * and the level and attaches one of two TankFactoryPage views. An order goes from produce through
 * the picker to produceTank and the server, whose answer adds the row. itemRecorder_ finds queue
 * rows by a key that contains the job's start time, so a row whose start changes must be
 * unregistered first and registered again afterwards.
 */
#include "src/features/buildings/TankFactoryLayer.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <fmt/format.h>

#include "engine/core/Log.h"
#include "proto/MessageIds.h"
#include "src/core/app/ColorConfig.h"
#include "src/core/app/TextIds.h"
#include "src/core/app/TextTable.h"
#include "src/core/app/UtilFormats.h"
#include "src/core/app/UtilToolsRules.h"
#include "src/core/app/ViewHelpers.h"
#include "src/features/buildings/BuildingFields.h"
#include "src/features/buildings/ProductionRules.h"
#include "src/ui/LayerManager.h"
#include "src/ui/dialogs/MessageBox.h"
#include "src/ui/ViewHooks.h"
#include "src/ui/ViewsHelper.h"
#include "src/core/event/EventDispatcher.h"
#include "src/core/model/Enums.h"
#include "src/core/model/Player.h"
#include "src/core/model/PlayerRules.h"
#include "src/core/data/Rows.h"
#include "src/net/requests/BuildingRequests.h"
#include "src/ui/ViewNodes.h"
#include "src/ui/layout_nodes/BuildingsLayer.h"
#include "src/ui/layout_nodes/TankFactoryPage.h"
#include "src/ui/layout_nodes/TankLayer.h"

namespace korvane {
namespace {

using engine::ui::Button;
using engine::ui::ImageSource;
using engine::ui::ImageView;
using engine::ui::Text;
using engine::ui::TouchEventType;
constexpr int kTankFactory = mdl::BuildingType::TankFactory;

using viewnodes::under;

using viewnodes::c4;

// The tank's rows; an empty row (no name, icon or cost) without one.
const TankPropertyConfigRow& tankRowTankFactory(int tankId) {
    if (const auto* row = tableRows<TankPropertyConfigRow>().byKey(std::int64_t{tankId})) return *row;
    engine::log().warn("TankFactoryLayer: no TankPropertyConfig row for tank {}", tankId);
    static const TankPropertyConfigRow none{};
    return none;
}
const TankBuildConfigRow& buildRowTankFactory(int tankId) {
    // Static, so the returned reference stays valid after the call. Unlike the property lookup,
    // this one falls back without a log entry.
    static const TankBuildConfigRow none{};
    const auto* row = tableRows<TankBuildConfigRow>().byKey(std::int64_t{tankId});
    return row ? *row : none;
}

int intArg(const engine::Value& args, const char* key) {
    // The conditional yields a temporary, and binding it to a const reference keeps it alive until
    // the function ends. A number given as text counts as missing and gives 0.
    const engine::Value& v = args.isRecord() ? args[key] : engine::Value();
    return v.isNumber() ? static_cast<int>(v.asInt()) : 0;
}

}  // namespace

// ---- page 1 -----------------------------------------------------------------------------------------------

const UpgradePageRules& TankFactoryPage::rules() {
    // Built on the first call and shared by both pages, the level-0 one and the normal one, which
    // are made with the same rules.
    static const UpgradePageRules r = [] {
        UpgradePageRules rules{"TankFactoryLayer",
                               txt::production::NotEnoughResourcesUpgrade,
                               txt::production::TankFactoryCannotPass,
                               true,
                               1,
                               UpgradeBar::ClampedFromRecord,
                               {{"labKind", "labSort"}, {"labHave", "labIsHave"}}};
        rules.goldAtMaxLevelText = txt::command::BuildingHighestLevel;
        rules.zeroTitle = UpgradePageRules::ZeroTitle::Name;
        return rules;
    }();
    return r;
}

// Built with an empty record because no building is known yet; open supplies the real one. host_
// is a plain reference to the screen that creates and holds this page.
TankFactoryPage::TankFactoryPage(TankFactoryLayer& host, const std::string& layout)
    : UpgradePage(rules(), layout, engine::Value::record({})), host_(host) {
    if (auto img = node<ImageView>("imgBuilding")) img->loadTexture("planeFactory.png", ImageSource::Frame);
}

void TankFactoryPage::open(const engine::Value& args) {
    rebind(args);
    // Must follow rebind, which brings in the new building's level. onUpgradeFinishedHere later
    // reports this value as the level before the upgrade.
    openedAt_ = currentLevel_;
    // Only the level-0 layout has a demolish button, which this factory never offers.
    if (loaded(nodes::BuildingsLayer::BuildingsLayer))
        if (auto del = child(nodes::BuildingsLayer::btnDelete)) del->setVisible(false);
    start();
    // The opening reads "upgrade"; the next refresh follows the level and the requirements.
    if (auto b = levelUpButton()) b->setTitleText(TT(txt::command::Upgrade).text());
    // The gold start shows at level 0 too, unless an upgrade runs.
    if (auto gold = child(nodes::TankFactoryPage::btnUpgradeUseGold); gold && currentLevel_ == 0)
        gold->setVisible(!upgrading_);
}

// The page is only one part of the screen, so closing goes to the host, which runs the opener's
// callback and removes the whole layer.
void TankFactoryPage::closeByPlayer() { host_.closeByPlayer(); }

void TankFactoryPage::afterRefresh() {
    // The text grows by five points a level: level 6 is described with 30.
    levelDescription(
        txt::production::BuildTankFactoryProduce,
        [this] { return TF(txt::production::ProductionSpeed, {std::int64_t{5} * currentLevel_}).text(); }, true);
}

void TankFactoryPage::onUpgradeFinishedHere() {
    const int was = openedAt_;
    // Updated before the host is told, because the host may remove the screen in that call. A
    // second upgrade then reports from the new level: first 1 to 2, then 2 to 3.
    openedAt_ = currentLevel_;
    host_.onUpgradeFinished(was, currentLevel_);
}

// ---- queue rows -------------------------------------------------------------------------------------------

TankQueueRow::TankQueueRow() : parts_(JobRow::fill(*this, "", "", "", std::nullopt)) { setAnchorPoint({0, 0}); }

// Computed from the current job at each call, so it changes as soon as the row is given a job with
// another start time.
std::string TankQueueRow::key() const { return production::queueKey(job_.tankinfo().id(), job_.starttime()); }

// Serves new rows and rows taken over from another job, so it replaces the icon and the name as
// well as the times.
void TankQueueRow::init(const proto::TankInBuildProto& job) {
    job_ = job;
    hasJob_ = true;
    const auto& row = tankRowTankFactory(job.tankinfo().id());
    parts_.icon->loadTexture(row.icon, ImageSource::Frame);
    parts_.name->setString(fmt::format("{}*{}", row.name, job.tankinfo().count()));
    // Forced, because a reused row may already be in the right mode while its labels and button
    // still belong to the previous job.
    checkMode(true);
}

void TankQueueRow::checkMode(bool force) {
    // The start is in milliseconds and the server clock in seconds. A start of 10500 ms is cut to
    // 10, so the job counts as running from second 10.
    if (job_.starttime() / 1000 <= Player::instance().getServerTime()) setProducingMode(force);
    else setWaitMode(force);
}

void TankQueueRow::setWaitMode(bool force) {
    // A row that already waits is left alone unless init forces a repaint.
    if (waiting_ && !force) return;
    waiting_ = true;
    parts_.speed->setVisible(false);
    parts_.time->setString(TT(txt::production::Waiting).text());
    parts_.time->setScale(0.8f);
    parts_.bar->setScaleX(0.01f);
}

void TankQueueRow::setProducingMode(bool force) {
    // The button is shown on the change from waiting, or when forced; a row that is already
    // producing keeps its button as it is.
    if (waiting_ || force) parts_.speed->setVisible(true);
    // Must be cleared before refreshTime. With the flag still set and the start reached,
    // refreshTime would call this method again without end.
    waiting_ = false;
    parts_.time->setScale(1);
    refreshTime(Player::instance().getServerTime());
}

void TankQueueRow::refreshTime(std::int64_t now) {
    if (waiting_) {
        // A waiting row shows no countdown and only watches for its start. The switch calls
        // refreshTime once more, which then draws the time and the bar.
        if (job_.starttime() / 1000 <= now) setProducingMode(true);
        return;
    }
    // For a job from 100000 to 160000 ms seen at second 145, rest is 15 and total 60, so the bar
    // stands at 1 - 15 / 60 = 0.75.
    const double rest = static_cast<double>(job_.endtime()) / 1000 - static_cast<double>(now);
    const double total = static_cast<double>(job_.endtime() - job_.starttime()) / 1000;
    // A job of no length leaves its bar as it is.
    if (total > 0) parts_.bar->setScaleX(static_cast<float>(std::clamp(1 - rest / total, 0.0, 1.0)));
    // Once the end has passed the row shows zero until the server's answer removes it.
    parts_.time->setString(UtilTools::formatTime(std::max(0.0, rest)));
}

// ---- the screen -------------------------------------------------------------------------------------------

TankFactoryLayer::TankFactoryLayer(const engine::Value&) : FullScreenPageBase("TankLayer.csb") {
    onTap(nodes::TankLayer::btnClose, &TankFactoryLayer::closeByPlayer);
    onTap(nodes::TankLayer::btnTitle, [this] {
        if (auto title = child<Button>(nodes::TankLayer::btnTitle); title && titleTapCloses(*title)) closeByPlayer();
    });
    onTap(nodes::TankLayer::btnBuild, [this] { switchToPage(1); });
    onTap(nodes::TankLayer::btnProduced, [this] { switchToPage(2); });
    onTap(nodes::TankLayer::btnProducing, [this] { switchToPage(3); });
    const auto* building = tableRows<BuildingConfigRow>().byKey(std::int64_t{kTankFactory});
    // A missing configuration row leaves the title empty and does not stop the screen.
    buildingName_ = building ? building->name : std::string();
    pageOne_ = child(nodes::TankLayer::lvTankFactory);
    produce_ = child<engine::ui::ListView>(nodes::TankLayer::LvProduce);
    producing_ = child<engine::ui::ListView>(nodes::TankLayer::lvProducing);
    if (produce_ && !produce_->getItems().empty()) {
        // The layout's first item is cloned before the list is emptied; initPageSecond copies it
        // for each tank.
        rowTemplate_ = produce_->getItems().front()->cloneWidget();
        produce_->removeAllItems();
    } else {
        engine::log().error("TankLayer.csb: LvProduce has no row template");
    }
    for (NodeName name : {nodes::TankLayer::btnBuild, nodes::TankLayer::btnProduced, nodes::TankLayer::btnProducing})
        if (auto b = child<Button>(name)) mutexBtn_.push_back(b.get());
    // The order is that of the page numbers, so page n is at index n - 1. A node missing from the
    // layout stays as a null entry and keeps the others in place.
    pages_ = {pageOne_, produce_, producing_};
    // Both views are loaded once for the screen's life; the zero-level one when it is needed.
    normalPage_ = std::make_shared<TankFactoryPage>(*this, "TankFactoryPage.csb");
    // The level-0 view is prepared only if the player has such a factory now. The test of
    // zeroPage_ stops a second site from loading it again, and reInitLayer makes it if a site
    // appears later.
    if (const auto& c = Player::instance().charInfo)
        for (const auto& b : c->buildings().buildings())
            if (b.id() == kTankFactory && b.level() == 0 && !zeroPage_)
                zeroPage_ = std::make_shared<TankFactoryPage>(*this, "BuildingsLayer.csb");
    showHelpButton();
}

int TankFactoryLayer::vipLevel() const { return UtilTools::currentVipLevel(); }

// Changes with currentLevel_, so the times on page 2 must be refreshed after an upgrade. The
// picker gets this value when it opens.
double TankFactoryLayer::getTrueTime(double reqTime) const {
    return production::tankTime(reqTime, currentLevel_, vipLevel());
}

void TankFactoryLayer::reInitLayer(const engine::Value& params) {
    // The screen is reused, so the source name and the callback are replaced at each opening, even
    // by empty values, and nothing from the last opener remains.
    fromP_ = params.isRecord() && params["layerName"].isText() ? params["layerName"].asText() : std::string();
    callback_ = params.isRecord() ? params["callback"] : engine::Value();
    // The instance id must be a number; an id given as text is refused with an exception.
    if (!params.isRecord() || !params["instId"].isNumber())
        throw std::invalid_argument("[TankFactoryLayer reInitLayer] init failed with no instId");
    instId_ = intArg(params, "instId");
    const auto* b = Player::instance().findBuildingWithInstId(instId_);
    // Both views stay built; only the shown one is attached, so the other hears no building events.
    for (const auto& page : {zeroPage_, normalPage_})
        if (page) page->removeFromParent(false);
    // Cleared before the building is checked, so that after a failed opening onShowAgain and
    // onBuildingFinished find no page and do nothing.
    upgrade_.reset();
    if (!b) {
        engine::log().error("TankFactoryLayer: the player has no building {}", instId_);
        // The removal waits for the scheduler, so the layer does not disappear while reInitLayer
        // is still running.
        scheduleOnce([](float) { LayerManager::removeLayer("TankFactoryLayer"); }, "noFactory", 0);
        return;
    }
    currentLevel_ = b->level();
    posId_ = b->positionid();
    id_ = b->id();
    const auto pageArgs = engine::Value::record({{"level", engine::Value(currentLevel_)},
                                                 {"instId", engine::Value(instId_)},
                                                 {"posId", engine::Value(posId_)},
                                                 {"id", engine::Value(id_)}});
    auto root = getResourceNode();
    // Set before the pages are touched, because switchToPage refuses to work while it is true and
    // it may still hold the last opening's value.
    zeroShown_ = currentLevel_ == 0;
    if (zeroShown_) {
        if (root) root->setVisible(false);
        if (!zeroPage_) zeroPage_ = std::make_shared<TankFactoryPage>(*this, "BuildingsLayer.csb");
        upgrade_ = zeroPage_;
        // Attached to the layer itself and not to the layout's root, which has just been hidden
        // together with its tabs.
        addChild(upgrade_, 1);
        upgrade_->open(pageArgs);
        hideHelpButton(false);
    } else {
        if (root) root->setVisible(true);
        upgrade_ = normalPage_;
        if (pageOne_) pageOne_->addChild(upgrade_);
        upgrade_->open(pageArgs);
        upgrade_->hideHelpButton(true);
        if (auto t = child<Text>(nodes::TankLayer::labTitle)) t->setString(buildingName_);
        if (auto t = child<Text>(nodes::TankLayer::labLevel)) t->setString(fmt::format("(Lv.{})", currentLevel_));
        const std::pair<NodeName, int> titles[] = {{nodes::TankLayer::btnBuild, txt::buildings::Build},
                                                   {nodes::TankLayer::btnProduced, txt::production::Produce},
                                                   {nodes::TankLayer::btnProducing, txt::production::Queue}};
        for (const auto& [name, text] : titles)
            if (auto t = child<Button>(name)) t->setTitleText(TT(text).text());
        switchToPage(1);
        // The rows depend only on the tables and are built once; the owned counts, the locks and
        // the times are filled in by refreshPageSecond at each opening.
        if (!pageSecondInited_) initPageSecond();
        refreshPageSecond();
        pageThirdInited_ = true;
        refreshPageThird();
        showHelpButton();
        // Comes last so that it overrides the first page chosen above; an opener named "shortcut"
        // lands on the production list.
        if (fromP_ == "shortcut") switchToPage(2);
    }
    barUpdater_ = 0;
    // An earlier opening may have left its tick running. It is dropped first so that one tick
    // remains, which runs every frame and is thinned out in update.
    unschedule("tankFactoryTick");
    schedule([this](float dt) { update(dt); }, "tankFactoryTick", 0);
}

void TankFactoryLayer::switchToPage(int n) {
    // The level-0 view has no tabs, and the highlight needs all three buttons, since page n uses
    // the button at n - 1.
    if (zeroShown_ || n < 1 || n > 3 || mutexBtn_.size() != 3) return;
    page_ = n;
    ViewsHelper::labelBtnSwitch(*mutexBtn_[static_cast<std::size_t>(n - 1)], mutexBtn_, {},
                                {"btnBuild", "btnProduced", "btnProducing"});
    for (std::size_t i = 0; i < pages_.size(); ++i)
        if (pages_[i]) pages_[i]->setVisible(static_cast<int>(i) == n - 1);
}

void TankFactoryLayer::onShowAgain() {
    // Other screens may have changed the resources or buildings in the meantime, so the
    // requirement rows are checked again. Nothing happens if no page was attached.
    if (upgrade_) upgrade_->refreshRequirements();
}

void TankFactoryLayer::onShowFinished() { LayerManager::removeLoadingEx("loadingProtection"); }

void TankFactoryLayer::closeByPlayer() {
    // Copied first, so the call does not depend on callback_, which the callback could replace by
    // opening this screen again.
    const engine::Value cb = callback_;
    if (cb.isCallable()) cb.call({});
    LayerManager::removeLayer("TankFactoryLayer");
}

void TankFactoryLayer::onUpgradeFinished(int oldLevel, int newLevel) {
    // The level-0 view has no list or queue to update, so the finished site closes the screen.
    if (oldLevel == 0) {
        LayerManager::removeLayer("TankFactoryLayer");
        return;
    }
    // Set before page 2 is refreshed, since both the locks and the production times there are read
    // from it.
    currentLevel_ = newLevel;
    if (auto t = child<Text>(nodes::TankLayer::labLevel)) t->setString(fmt::format("(Lv.{})", currentLevel_));
    refreshPageSecond();
}

// ---- page 2 -----------------------------------------------------------------------------------------------

void TankFactoryLayer::initPageSecond() {
    if (!produce_ || !rowTemplate_) return;
    // Set only after the list and the template were found, so a failed attempt is tried again at
    // the next opening.
    pageSecondInited_ = true;
    produce_->removeAllItems();
    for (const auto& build : tableRows<TankBuildConfigRow>()) {
        const int tankId = static_cast<int>(build.tankId);
        const auto& tank = tankRowTankFactory(tankId);
        auto row = rowTemplate_->cloneWidget();
        // The tag is how refreshPageSecond finds the tank of a row later, without a list kept
        // beside it.
        row->setTag(tankId);
        if (auto t = under<Text>(*row, nodes::TankLayer::labName)) {
            t->setString(tank.name);
            if (auto c = UtilTools::TankQuality(tank.color)) t->setTextColor(c4(*c));
        }
        if (auto img = under<ImageView>(*row, nodes::TankLayer::ImgTank))
            img->loadTexture(tank.icon, ImageSource::Frame);
        if (auto t = under<Text>(*row, nodes::TankLayer::labCount)) {
            t->setString(TT(txt::equipment::Owned).text());
            // Placed once, 6 units behind the caption, whose text does not change afterwards. The
            // number itself is written by refreshPageSecond.
            if (auto total = under<Text>(*row, nodes::TankLayer::labTotal))
                total->setPosition(t->getPosition().x + t->getContentSize().width + 6, total->getPosition().y);
        }
        if (auto t = under<Text>(*row, nodes::TankLayer::labNeedLevel))
            t->setString(TT(txt::production::NeedsTankFactoryLv).text() + std::to_string(build.reqFactLevel) +
                         TT(txt::production::LevelSuffix).text());
        if (auto b = under<Button>(*row, nodes::TankLayer::btnProduce)) {
            b->setTag(tankId);
            b->setTitleText(TT(txt::production::Produce).text());
            korvane::onTap(*b, [this, tankId] { produce(tankId); });
        }
        produce_->pushBackCustomItem(row);
    }
}

void TankFactoryLayer::refreshPageSecond() {
    if (!produce_) return;
    auto& p = Player::instance();
    for (const auto& row : produce_->getItems()) {
        const int tankId = row->getTag();
        const auto& build = buildRowTankFactory(tankId);
        if (auto t = under<Text>(*row, nodes::TankLayer::labTotal))
            t->setString(std::to_string(PlayerRules::getTankNumAtBase(p, tankId)));
        // At factory level 4, a tank that needs level 5 shows the level text and hides its button
        // background and time; at level 5 it is the other way round.
        const bool available = build.reqFactLevel <= currentLevel_;
        if (auto n = row->findChildByName("labNeedLevel")) n->setVisible(!available);
        for (const char* name : {"btnBg", "imgTime", "labTime"})
            if (auto n = row->findChildByName(name)) n->setVisible(available);
        if (auto t = under<Text>(*row, nodes::TankLayer::labTime))
            t->setString(UtilTools::formatTime(getTrueTime(static_cast<double>(build.reqTime))));
    }
}

void TankFactoryLayer::produce(int tankId) {
    auto& p = Player::instance();
    const int limit = UtilTools::VIP::row(vipLevel()).waitingQueueCount;
    // Counts this factory's jobs in the player model, not the rows on page 3. The VIP level sets
    // the limit, and a queue that has reached it opens no picker.
    if (PlayerRules::getTankCreatingQueueLength(p, instId_) >= limit) {
        LayerManager::createNotice({TT(txt::production::ProductionQueueFull), "word", nullptr});
        return;
    }
    const auto& tank = tankRowTankFactory(tankId);
    const auto& build = buildRowTankFactory(tankId);
    const auto quality = tank.color;
    const Rgb c = UtilTools::TankQuality(quality).value_or(CLR::WHITE);
    auto self = std::static_pointer_cast<TankFactoryLayer>(shared_from_this());
    // The picker holds only a weak pointer, so an answer that comes after this screen is gone is
    // dropped.
    std::weak_ptr<TankFactoryLayer> weak = self;
    LayerManager::createModal(
        "ChariotProduceLayer",
        engine::Value::record(
            {{"tankName", engine::Value(tank.name)},
             {"perTime", engine::Value(getTrueTime(static_cast<double>(build.reqTime)))},
             {"tankImg", engine::Value(tank.icon)},
             {"tankId", engine::Value(tankId)},
             {"tankNum", engine::Value(PlayerRules::getTankNumAtBase(p, tankId))},
             {"color", engine::Value::list({engine::Value(c.r), engine::Value(c.g), engine::Value(c.b)})},
             {"callback", engine::Value(engine::ValueCallable([weak](const engine::ValueList& a) {
                  if (auto s = weak.lock(); s && !a.empty()) s->produceTank(a[0]);
                  return engine::Value();
              }))}}));
}

void TankFactoryLayer::produceTank(const engine::Value& pm) {
    playSoundByName("training");
    LayerManager::createNotice(
        {TT(txt::production::ProductionOrdered), "word", getParent() ? getParent()->shared_from_this() : nullptr});
    // No row is added yet. The cover is lifted by onCreateStarted, which adds the row once the
    // server has accepted the order.
    LayerManager::showLoading();
    // Both the tank and the count come from the picker's answer, so no chosen row has to be
    // remembered here.
    ProtoBuilder::sendC2SStartCreateTank(static_cast<int>(pm["tankId"].asInt()),
                                         static_cast<int>(pm["tankCount"].asInt()), instId_);
}

// ---- page 3 -----------------------------------------------------------------------------------------------

bool TankFactoryLayer::isMine(const proto::TankInBuildProto& job) const {
    // The player model keeps refits and the jobs of other factories in the same list, so both the
    // kind and the factory must match.
    return job.isupgrade() == UtilTools::isUpgrade::isCreateNew && job.factoryinstid() == instId_;
}

std::vector<TankQueueRow*> TankFactoryLayer::queueRows() const {
    std::vector<TankQueueRow*> out;
    if (!producing_) return out;
    for (const auto& item : producing_->getItems())
        if (auto* row = dynamic_cast<TankQueueRow*>(item.get())) out.push_back(row);
    return out;
}

TankQueueRow* TankFactoryLayer::rowOf(const std::string& key) const {
    const auto it = itemRecorder_.find(key);
    return it == itemRecorder_.end() ? nullptr : it->second.get();
}

void TankFactoryLayer::takeOffList(TankQueueRow& row) {
    if (!producing_) return;
    // A negative index means that the row is not in the list, and then only the empty-queue hint
    // is updated.
    const long at = producing_->getIndex(&row);
    if (at >= 0) producing_->removeItem(static_cast<std::size_t>(at));
    showEmptyQueueHint(*producing_);
}

void TankFactoryLayer::registerRecorder(TankQueueRow& row) {
    const std::string key = row.key();
    if (auto it = itemRecorder_.find(key); it != itemRecorder_.end() && it->second.get() != &row) {
        // The old row leaves the list while the map still holds it; erasing it from the map first
        // could destroy it before takeOffList is done.
        takeOffList(*it->second);
        itemRecorder_.erase(it);
    }
    itemRecorder_[key] = std::static_pointer_cast<TankQueueRow>(row.shared_from_this());
}

void TankFactoryLayer::unregisterRecorder(const std::string& key, const TankQueueRow* row) {
    // The entry goes only if the key still leads to this very row, as another row may have taken
    // the key over.
    if (auto it = itemRecorder_.find(key); it != itemRecorder_.end() && it->second.get() == row)
        itemRecorder_.erase(it);
}

void TankFactoryLayer::removeItem(TankQueueRow& row) {
    // The map and the list may be the row's only owners, and both let go below, so this reference
    // keeps it alive until the end.
    auto keep = row.shared_from_this();
    unregisterRecorder(row.key(), &row);
    takeOffList(row);
}

TankQueueRow& TankFactoryLayer::pushNewItem(const proto::TankInBuildProto& job) {
    auto row = std::make_shared<TankQueueRow>();
    // The handlers sit on the row's own buttons. Capturing the shared pointer there would make the
    // row own itself and never be freed.
    TankQueueRow* raw = row.get();
    korvane::onTap(row->speedButton(), [this, raw] { speedUp(*raw); });
    korvane::onTap(row->cancelButton(), [this, raw] { cancel(*raw); });
    // Must come before registerRecorder, because the key is made from the job that init stores.
    row->init(job);
    registerRecorder(*row);
    if (producing_) {
        producing_->pushBackCustomItem(row);
        showEmptyQueueHint(*producing_);
    }
    return *row;
}

void TankFactoryLayer::refreshPageThird() {
    if (!producing_) return;
    // Rows still registered stay candidates until a job claims them.
    std::vector<std::shared_ptr<TankQueueRow>> candidates;
    // These shared copies also keep the rows alive while the list is emptied and while they are
    // moved between keys.
    for (const auto& [key, row] : itemRecorder_) candidates.push_back(row);
    producing_->removeAllItems();
    const auto& c = Player::instance().charInfo;
    std::vector<const proto::TankInBuildProto*> aside;
    if (c)
        for (const auto& job : c->buildingtanks().buildingtanks()) {
            if (!isMine(job)) continue;
            // A row that already stands for this job is put back and keeps its state. Jobs without
            // a row wait until all matches are known, so they cannot take a row that a later job
            // still needs.
            auto* row = rowOf(production::queueKey(job.tankinfo().id(), job.starttime()));
            if (!row) {
                aside.push_back(&job);
                continue;
            }
            producing_->pushBackCustomItem(std::static_pointer_cast<engine::ui::Widget>(row->shared_from_this()));
            row->setJob(job);
            row->refreshTime(Player::instance().getServerTime());
            std::erase_if(candidates, [row](const auto& r) { return r.get() == row; });
        }
    // Leftover rows are reused before new ones are made. With rows for A, B and C and jobs B, C
    // and D, the rows of B and C are kept and A's row is turned into D.
    for (const auto* job : aside) {
        if (candidates.empty()) {
            pushNewItem(*job);
            continue;
        }
        auto row = candidates.front();
        candidates.erase(candidates.begin());
        // The old key must go before init, which stores the new job and so changes what key()
        // returns.
        unregisterRecorder(row->key(), row.get());
        row->init(*job);
        registerRecorder(*row);
        producing_->pushBackCustomItem(row);
    }
    // No job has claimed these rows. Their map entries go here, and the rows are released when
    // candidates goes out of scope.
    for (const auto& row : candidates) unregisterRecorder(row->key(), row.get());
    showEmptyQueueHint(*producing_);
}

void TankFactoryLayer::cancel(const TankQueueRow& row) {
    // Copied now because the player answers later, when the row may have been removed or given
    // another job.
    const int tankId = row.job().tankinfo().id();
    const int count = row.job().tankinfo().count();
    const std::int64_t start = row.job().starttime();
    MessageBox::Params params;
    params.str = engine::Value(txt::production::CancelProductionResourcesReturned.id());
    params.btnVisible = true;
    std::weak_ptr<engine::Node> weak = shared_from_this();
    params.sureCall = [this, weak, tankId, count, start] {
        if (!weak.lock()) return;
        // The start time may have moved while the question was open. The old key then finds
        // nothing, and the player is asked to try again instead of an outdated start being sent.
        if (!rowOf(production::queueKey(tankId, start))) {
            LayerManager::createNotice({TT(txt::production::JobChangedTryAgain), "word", nullptr});
            return;
        }
        LayerManager::showLoading();
        ProtoBuilder::sendC2SCancelCreateTank(tankId, count, instId_, start);
    };
    addChild(MessageBox::create(std::move(params)), 10);
}

void TankFactoryLayer::speedUp(const TankQueueRow& row) {
    // The dialog gets the start time in milliseconds as the mark of the job; the row changes
    // later, when the model or an event brings the new times.
    LayerManager::createModal(
        "Popup02", engine::Value::list({engine::Value(mdl::SpeedupType::Plane), engine::Value(row.job().starttime())}));
}

void TankFactoryLayer::update(float dt) {
    barUpdater_ += dt;
    // Called every frame, but works only once the added frame times exceed kTickSeconds; the
    // surplus is dropped with the reset.
    if (barUpdater_ <= kTickSeconds) return;
    barUpdater_ = 0;
    const std::int64_t now = Player::instance().getServerTime();
    // Nothing in this loop may register or unregister rows, as that would change the map being
    // walked. The job is looked up by the same tank and start, so its key stays the same.
    for (const auto& [key, row] : itemRecorder_) {
        // Speed-ups change the model's job; the row follows it.
        const auto& j = row->job();
        if (const auto* job = PlayerRules::getTankCreateItem(Player::instance(), j.tankinfo().id(), j.starttime(),
                                                             j.factoryinstid()))
            row->setJob(*job);
        row->refreshTime(now);
    }
}

// ---- events -----------------------------------------------------------------------------------------------

void TankFactoryLayer::onEnter() {
    FullScreenPageBase::onEnter();
    events_.on<svr::S2C_TANK_CREATE_STARTED>(&TankFactoryLayer::onCreateStarted, this);
    events_.on<svr::S2C_TANK_CREATE_FINISHED>(&TankFactoryLayer::onCreateFinished, this);
    events_.on<svr::S2C_TANK_CREATE_CANCELED>(&TankFactoryLayer::onCreateCanceled, this);
    events_.on<svr::S2C_TANK_CREATE_UPGRADE_TIME_CHANGED>(&TankFactoryLayer::onTimeChanged, this);
    events_.on<svr::S2C_BUILDING_UPGRADE_FINISHED>(&TankFactoryLayer::onBuildingFinished, this);
}

void TankFactoryLayer::onExit() {
    // The subscriptions end with the screen's time on stage, so a hidden screen misses events;
    // reInitLayer rebuilds the queue from the model at the next opening.
    events_.clear();
    FullScreenPageBase::onExit();
}

void TankFactoryLayer::onCreateStarted(int tank, int count, int factory, std::int64_t start) {
    // Lifted before the checks, so the answer to an order removes the cover even if the screen now
    // shows another factory.
    LayerManager::removeLoading();
    if (zeroShown_) return;
    // The other factory's job has no row here.
    if (factory != instId_) return;
    // The row is built from the model's copy of the job; if the model has none, no row is added,
    // but the queue page still opens.
    if (const auto* job = PlayerRules::getTankCreateItem(Player::instance(), tank, start, factory)) pushNewItem(*job);
    switchToPage(3);
}

void TankFactoryLayer::onCreateFinished(int tank, int count, int factory, std::int64_t start) {
    if (factory != instId_ || zeroShown_) return;
    LayerManager::removeLoading();
    LayerManager::createNotice(
        {TT(txt::production::ProductionFinished), "word", getParent() ? getParent()->shared_from_this() : nullptr});
    playSoundByName("unitReady");
    // The finished row goes first, so refreshPageThird does not find it among the rows it could
    // reuse for another job.
    if (auto* row = rowOf(production::queueKey(tank, start))) removeItem(*row);
    refreshPageSecond();
    refreshPageThird();
}

void TankFactoryLayer::onCreateCanceled(int tank, int count, int factory, std::int64_t start) {
    if (factory != instId_ || zeroShown_) return;
    LayerManager::removeLoading();
    if (auto* row = rowOf(production::queueKey(tank, start))) removeItem(*row);
    const auto rows = queueRows();
    // The job now in front may be due already, so it is redrawn at once and does not wait for the
    // next tick.
    if (!rows.empty()) rows.front()->refreshTime(Player::instance().getServerTime());
}

void TankFactoryLayer::onTimeChanged(int tank, int count, int factory, std::int64_t start, std::int64_t,
                                     std::int64_t newStart, std::int64_t newEnd) {
    if (factory != instId_) return;
    // The row is still filed under the old start time, so that one is used for the search; a job
    // without a row needs no change.
    auto* row = rowOf(production::queueKey(tank, start));
    if (!row) return;
    auto keep = std::static_pointer_cast<TankQueueRow>(row->shared_from_this());
    // Done while the row still holds the old job, since key() would otherwise give the new key and
    // leave the old entry behind.
    unregisterRecorder(row->key(), row);
    if (const auto* job = PlayerRules::getTankCreateItem(Player::instance(), tank, newStart, instId_)) {
        row->setJob(*job);
    } else {
        // If the model has no job at the new start, the row's own copy is given the new times, so
        // that its countdown and key are still right.
        auto moved = row->job();
        moved.set_starttime(newStart);
        moved.set_endtime(newEnd);
        row->setJob(moved);
    }
    // Files the row under the new start; if another row already holds that key, registerRecorder
    // takes that one off.
    registerRecorder(*row);
}

// The command centre's new level changes page 1's first requirement row.
void TankFactoryLayer::onBuildingFinished(std::int64_t building) {
    if (!upgrade_) return;
    const auto* b = Player::instance().findBuildingWithInstId(static_cast<int>(building));
    if (b && b->id() == mdl::BuildingType::CommandCenter) upgrade_->refreshRequirements();
}

}  // namespace korvane
