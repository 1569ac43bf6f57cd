/*
 * Feeds stored items to one target item to strengthen it. The constructor takes the target from
 * its arguments, fills the texts, wires the buttons and builds the fodder rows a window at a time.
 * Hand ticks and the three quick boxes both change the one choice of instance ids, and showChoice
 * then redraws the sum and the ticks from it. strengthen sends the choice to the server; the level
 * event that answers redraws the target, empties the choice and builds the list again.
 */
#include "src/features/equipment/EquipUpgradeLayer.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "proto/MessageIds.h"
#include "src/core/app/TextIds.h"
#include "src/core/app/TextTable.h"
#include "src/core/app/UtilFormats.h"
#include "src/core/app/ViewHelpers.h"
#include "src/ui/LayerManager.h"
#include "src/ui/dialogs/MessageBox.h"
#include "src/features/equipment/CheckEquipLayer.h"
#include "src/features/equipment/EquipItemView.h"
#include "src/features/equipment/EquipItemWindow.h"
#include "src/core/model/Player.h"
#include "src/core/data/GConfig.h"
#include "src/net/requests/EquipmentRequests.h"
#include "src/ui/ViewNodes.h"
#include "src/ui/layout_nodes/EquipUpgradeLayer.h"

namespace korvane {
namespace {

constexpr TextId kEquipUpgradeTitleText = txt::equipstore::Strengthen, kWhiteText = txt::equipstore::White,
                 kGreenText = txt::equipstore::Green, kEquipUpgradeAllText = txt::generals::All,
                 kEquipUpgradeUpText = txt::command::Upgrade, kEquipUpgradeDrawText = txt::equipment::Draw,
                 kMissionText = txt::equipment::Missions, kEquipUpgradeEmptyText = txt::equipstore::NoEquipmentFeedDraw,
                 kSumText = txt::equipstore::Experience;

constexpr TextId kInStorage = txt::equipstore::InStorage;
constexpr TextId kEquipUpgradeNothingChosen = txt::equipstore::ChooseEquipmentFeedFirst,
                 kEquipUpgradeDone = txt::equipstore::Strengthened;
constexpr TextId kAtCap = txt::equipstore::EquipmentReachedHighestLevel;
constexpr float kEquipUpgradeDescWidth = 300;
// The panel with the ways to draws and missions; rebuildList shows it when there is no fodder at
// all.
constexpr EquipView::EmptyListPanel kEquipUpgradeEmptyList{nodes::EquipUpgradeLayer::btnDraw,
                                                           nodes::EquipUpgradeLayer::btnMiss, "EquipUpgradeLayer"};

using viewnodes::under;

using viewnodes::setText;

}  // namespace

EquipUpgradeLayer::EquipUpgradeLayer(const engine::Value& args) : ViewClass("EquipUpgradeLayer") {
    if (args.isRecord()) {
        posId_ = static_cast<int>(args["posId"].asInt());
        // An entry without an id leaves the target at 0. Either way a target the player does not
        // own is logged and the screen still opens; showTarget then draws nothing.
        target_ = entryInstId(args["data"]).value_or(0);
    }
    if (!EquipRules::findItem(Player::instance(), target_))
        engine::log().warn("EquipUpgradeLayer: no equipment {} to strengthen", target_);
    setText(*this, nodes::EquipUpgradeLayer::labTitle, TT(kEquipUpgradeTitleText).text());
    setText(*this, nodes::EquipUpgradeLayer::labEmpty, TT(kEquipUpgradeEmptyText).text());
    setText(*this, nodes::EquipUpgradeLayer::labWhite, TT(kWhiteText).text());
    setText(*this, nodes::EquipUpgradeLayer::labGreen, TT(kGreenText).text());
    setText(*this, nodes::EquipUpgradeLayer::labAll, TT(kEquipUpgradeAllText).text());
    // Position 0 means the item lies in storage and is not worn, so it has no slot name.
    setText(*this, nodes::EquipUpgradeLayer::labWhere,
            posId_ == 0 ? TT(kInStorage).text() : EquipRules::positionText(posId_));
    for (const auto& [name, text] : {std::pair{nodes::EquipUpgradeLayer::btnUp, kEquipUpgradeUpText},
                                     std::pair{nodes::EquipUpgradeLayer::btnDraw, kEquipUpgradeDrawText},
                                     std::pair{nodes::EquipUpgradeLayer::btnMiss, kMissionText}})
        if (auto b = child<engine::ui::Button>(name)) b->setTitleText(TT(text).text());
    for (const auto& [name, box] : {std::pair{nodes::EquipUpgradeLayer::chkWhite, EquipStore::Box::White},
                                    std::pair{nodes::EquipUpgradeLayer::chkGreen, EquipStore::Box::Green},
                                    std::pair{nodes::EquipUpgradeLayer::chkAll, EquipStore::Box::All}}) {
        // The box is copied into the listener by an init-capture, since the loop's binding is gone
        // by the time the box is tapped.
        if (auto c = child<engine::ui::CheckBox>(name))
            c->addEventListener([this, box = box](engine::ui::CheckBox*, engine::ui::CheckBox::EventType e) {
                UtilTools::playSoundByName("click");
                tickBox(box, e == engine::ui::CheckBox::EventType::Selected);
            });
    }
    listView_ = child<engine::ui::ListView>(nodes::EquipUpgradeLayer::lvRows);
    if (listView_) EquipView::pullOnBounce(*listView_, [this] { pullRows(); });
    if (auto t = child(nodes::EquipUpgradeLayer::rowTemplate)) {
        // template_ keeps the row alive once it has left the tree; appendRows hands it to the
        // window for the rows it builds.
        template_ = t;
        t->removeFromParent(true);
    }
    kEquipUpgradeEmptyList.bindTaps(*this, &EquipUpgradeLayer::rebuildList);
    onTap(nodes::EquipUpgradeLayer::btnClose, &EquipUpgradeLayer::close);
    onTap(nodes::EquipUpgradeLayer::btnTitle, [this] {
        auto title = child<engine::ui::Button>(nodes::EquipUpgradeLayer::btnTitle);
        if (title && titleTapCloses(*title)) close();
    });
    onTap(nodes::EquipUpgradeLayer::btnUp, &EquipUpgradeLayer::strengthen);
    showTarget();
    rebuildList();
}

// Reads the fodder afresh from the player record and starts again at the first window. The choice
// is left alone, so an id that was ticked before shows its tick again when its row is rebuilt.
void EquipUpgradeLayer::rebuildList() {
    std::vector<int> ids;
    for (const auto& item : EquipStore::fodderList(Player::instance(), target_)) ids.push_back(item.instId);
    window_.reset(std::move(ids), listView_.get());
    appendRows();
    // Asks the window's full id list, not the rows built so far.
    kEquipUpgradeEmptyList.show(*this, listView_.get(), window_.list.empty());
}

// Builds the rows of the current window. The callback adds what the shared row drawing does not
// know here: the experience the item would give and its tick box.
void EquipUpgradeLayer::appendRows() {
    const auto width = [](const EquipRules::Item&) { return kEquipUpgradeDescWidth; };
    window_.build(
        template_, listView_.get(), width, [this](const engine::ui::WidgetPtr& row, const EquipRules::Item& item) {
            setText(*row, nodes::EquipUpgradeLayer::labExp, "+" + std::to_string(EquipStore::fodderExp(item)));
            // The listener outlives this call, so it keeps the id and not the reference to the
            // item.
            const int id = item.instId;
            if (auto box = under<engine::ui::CheckBox>(*row, nodes::EquipUpgradeLayer::chkEat)) {
                // A row may be built after its item was chosen, for example when a quick box was
                // ticked and the list pulled later, so the tick has to come from the choice.
                box->setSelected(choice_.has(id));
                box->addEventListener([this, id](engine::ui::CheckBox*, engine::ui::CheckBox::EventType e) {
                    UtilTools::playSoundByName("click");
                    tickRow(id, e == engine::ui::CheckBox::EventType::Selected);
                });
            }
        });
}

// Does nothing once the window reports that no further rows are left.
void EquipUpgradeLayer::pullRows() {
    if (window_.next()) appendRows();
}

bool EquipUpgradeLayer::rowTicked(std::size_t row) const { return window_.ticked(row, "chkEat", choice_); }

// Changes the choice alone. The quick boxes keep their state when one of their rows is unticked by
// hand.
void EquipUpgradeLayer::tickRow(int instId, bool on) {
    if (on) choice_.add(instId);
    else choice_.remove(instId);
    showChoice();
}

// Works on the whole fodder list and not on the built rows, so items further down that have no row
// yet are chosen too. The rule changes boxes_ and choice_ in place, and showChoice brings the
// screen in line.
void EquipUpgradeLayer::tickBox(EquipStore::Box box, bool on) {
    EquipStore::tickBox(boxes_, box, on, choice_, EquipStore::fodderList(Player::instance(), target_));
    showChoice();
}

// The sum, the ticks of the built rows and of the three boxes follow the choice.
void EquipUpgradeLayer::showChoice() {
    const auto& p = Player::instance();
    // Summed anew from the whole choice rather than adjusted per tick, so it cannot drift; an id
    // whose item is gone adds nothing.
    sum_ = 0;
    for (int id : choice_.ids())
        if (const auto item = EquipRules::findItem(p, id)) sum_ += EquipStore::fodderExp(*item);
    window_.showTicks("chkEat", choice_);
    for (const auto& [name, on] : {std::pair{nodes::EquipUpgradeLayer::chkWhite, boxes_.white},
                                   std::pair{nodes::EquipUpgradeLayer::chkGreen, boxes_.green},
                                   std::pair{nodes::EquipUpgradeLayer::chkAll, boxes_.all}})
        if (auto c = child<engine::ui::CheckBox>(name)) c->setSelected(on);
    setText(*this, nodes::EquipUpgradeLayer::labSum, TT(kSumText).text() + std::to_string(sum_));
}

// Draws the target's progress and its values now and one level up. Without the item or the panel
// it returns early and leaves what is on screen.
void EquipUpgradeLayer::showTarget() {
    const auto& p = Player::instance();
    const auto item = EquipRules::findItem(p, target_);
    auto panel = child(nodes::EquipUpgradeLayer::pnlTarget);
    if (!item || !panel) return;
    EquipView::drawItem(*panel, *item, kEquipUpgradeDescWidth);
    // An item row without a quality is treated as quality 1 when its needed experience is looked
    // up.
    const int q = EquipRules::qualityOf(*item->row).value_or(1);
    const int need = EquipStore::needExp(q, item->level);
    const int have = EquipStore::experienceOf(p, target_);
    setText(*panel, nodes::EquipUpgradeLayer::labProgress, std::to_string(have) + "/" + std::to_string(need));
    // A need of 0 means there is no further level to fill, so the bar is full and the division is
    // skipped. Otherwise 30 of 120 gives 25 percent, and 150 of 120 is held at 100.
    if (auto bar = under<engine::ui::LoadingBar>(*panel, nodes::EquipUpgradeLayer::barExp))
        bar->setPercent(need == 0 ? 100.0f : std::min(1.0f, static_cast<float>(have) / static_cast<float>(need)) * 100);
    const bool atCap = item->level >= GConfig::getEquipmentLvLmt();
    setText(*panel, nodes::EquipUpgradeLayer::labNowLv, UtilTools::levelText(item->level));
    setText(*panel, nodes::EquipUpgradeLayer::labNextLv,
            atCap ? std::string("Lv.--") : UtilTools::levelText(item->level + 1));
    // An unknown buff type gives an empty name, and the value then stands alone.
    const auto buffText = EquipRules::buffNameText(EquipRules::buffTypeOf(*item->row));
    const std::string buff = buffText ? TT(*buffText).text() : std::string();
    const auto now = EquipRules::valueOf(*item);
    setText(*panel, nodes::EquipUpgradeLayer::labNow, buff + (now ? now->text : std::string()));
    // The next value comes from the same rule applied to a copy one level higher; the item in the
    // player record is not touched. At the level cap there is no next value, so the label is
    // emptied.
    EquipRules::Item next = *item;
    ++next.level;
    const auto later = atCap ? std::nullopt : EquipRules::valueOf(next);
    setText(*panel, nodes::EquipUpgradeLayer::labNext, later ? buff + later->text : std::string());
    // Resets the shown sum but not the choice. onLevelChanged therefore clears the choice and
    // calls showChoice right after this.
    sum_ = 0;
    setText(*this, nodes::EquipUpgradeLayer::labSum, TT(kSumText).text() + "0");
}

// Refuses a target at the level cap first, then an empty choice, and shows the loading cover only
// when a request really goes out, because the level event is what removes it.
void EquipUpgradeLayer::strengthen() {
    const auto item = EquipRules::findItem(Player::instance(), target_);
    if (item && item->level >= GConfig::getEquipmentLvLmt()) {
        MessageBox::Params params;
        params.str = engine::Value(kAtCap);
        addChild(MessageBox::create(std::move(params)));
        return;
    }
    if (choice_.ids().empty()) {
        // A quick box can still be ticked after its rows were unticked by hand; clearing the boxes
        // makes them match the empty choice.
        boxes_ = {};
        showChoice();
        LayerManager::createNotice(LayerManager::Notice(TT(kEquipUpgradeNothingChosen)));
        return;
    }
    LayerManager::showLoading();
    // One request carries at most kBatch ids. With 130 chosen the first 100 in choice order are
    // sent, and as the answer clears the choice, the other 30 have to be chosen again.
    ProtoBuilder::sendC2SStrengthenEquip(target_, choice_.first(EquipStore::kBatch));
}

void EquipUpgradeLayer::close() { LayerManager::removeLayer("EquipUpgradeLayer"); }

void EquipUpgradeLayer::onEnter() {
    ViewClass::onEnter();
    // The handler is bound to this object, so the subscription lasts from onEnter to onExit.
    events_.on(svr::S2C_EQUIP_LEVEL_EXPERIENCE_CHANGE, &EquipUpgradeLayer::onLevelChanged, this);
}

void EquipUpgradeLayer::onExit() {
    events_.clear();
    ViewClass::onExit();
}

// Takes the new level and the remaining items from the player record, not from the event's
// arguments.
void EquipUpgradeLayer::onLevelChanged(EventDispatcher&, const EventDispatcher::Args&) {
    LayerManager::removeLoading();
    LayerManager::createNotice(LayerManager::Notice(TT(kEquipUpgradeDone)));
    UtilTools::playSoundByName("getItem");
    showTarget();
    // The boxes and the choice are emptied before showChoice and rebuildList because both read
    // them; otherwise eaten ids would stay in the choice.
    boxes_ = {};
    choice_.clear();
    showChoice();
    rebuildList();
}

}  // namespace korvane
