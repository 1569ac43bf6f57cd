/*
 * Shows the hub of activities as a list of tappable image rows: a fixed set built on first entry,
 * plus the rows the server's activity list asks for. Entering the view subscribes to the events
 * and requests that list; the reply removes, updates or inserts rows and then plays their
 * slide-in. `entries_` and the list widget hold the same rows at the same indexes, so both must
 * change together. A tap opens another layer by the row's id, or acts on the brief stored with the
 * row, in some cases after asking the server for its items.
 */
#include "src/features/activities/ActivityLayer.h"

#include "engine/core/Log.h"
#include "engine/scene/Action.h"
#include "engine/scene/Director.h"
#include "engine/scene/Ease.h"
#include "engine/scene/SpriteFrame.h"
#include "engine/ui/Widgets.h"
#include "proto/MessageIds.h"
#include "src/core/app/TextIds.h"
#include "src/core/app/TextTable.h"
#include "src/core/app/UtilFormats.h"
#include "src/core/app/UtilToolsRules.h"
#include "src/core/app/ViewHelpers.h"
#include "src/core/app/ViewLang.h"
#include "src/features/activities/ActivityRules.h"
#include "src/ui/LayerManager.h"
#include "src/core/model/Enums.h"
#include "src/core/model/Player.h"
#include "src/ui/ViewNodes.h"
#include "src/ui/layout_nodes/ActivityLayer.h"
#include "src/net/requests/ItemRequests.h"

namespace korvane {
namespace {

namespace ui = engine::ui;
using activities::StableItemId::drawEquipment;
using activities::StableItemId::growthFund;
using activities::StableItemId::loginGift;
using activities::StableItemId::luckDrawBox;
using activities::StableItemId::monthlyGift;
using activities::StableItemId::redeemReward;

constexpr float kPressScale = 1.05f;
// Seconds a tap waits before its item request is sent when it comes too soon after the activity
// list arrived.
constexpr float kThrottleDelay = 0.9f;
constexpr TextId kThrottleNotice = txt::activityhub::OneMomentLoadingEvent;
constexpr TextId kTitle = txt::activityhub::Events, kWindow = txt::activityhub::StrMinusStr;
constexpr TextId kSlotPrice = txt::common::GoldPerSpin;

struct Fixed {
    int id;
    const char* image;
};
// The order here is the order on screen. The gift code must stay last, because pushNewEntry puts
// server rows just before the final entry.
constexpr Fixed kFixed[] = {{loginGift, "lianxudenglu.png"}, {monthlyGift, "leijidenglu.png"},
                            {growthFund, "fazhanjijin.png"}, {drawEquipment, "chouzhuangbei.png"},
                            {luckDrawBox, "tanbao.png"},     {redeemReward, "duihuanma.png"}};

using viewnodes::under;

void hide(const ui::Widget& entry, NodeName name) {
    if (auto n = under(entry, name)) n->setVisible(false);
}

// The image fills the entry: the background takes it at the entry's size from its origin.
void fillWith(ui::Widget& entry, const std::string& image, ui::ImageSource source) {
    auto bg = under<ui::ImageView>(entry, nodes::ActivityLayer::imgBg);
    if (!bg) return;
    bg->loadTexture(image, source);
    bg->setScale9Enabled(false);
    bg->setAnchorPoint({0, 0});
    bg->setPosition({0, 0});
    bg->setContentSize(entry.getContentSize());
}

// A name is usable as a frame only if it is already in the cache. updateEntry relies on this to
// fall back to a stock background when the activity's own image is not loaded.
bool frameCached(const std::string& name) {
    return !name.empty() && engine::SpriteFrameCache::instance().getSpriteFrameByName(name) != nullptr;
}

}  // namespace

// Takes the first list item out as the model for every row. `model_` keeps it alive after the list
// lets go of it; if the layout has no item, `model_` stays null and no rows are made.
ActivityLayer::ActivityLayer(const engine::Value&) : ViewBase("ActivityLayer.csb") {
    if (auto t = child<ui::Text>(nodes::ActivityLayer::labScreenTitle)) t->setString(TT(kTitle).text());
    list_ = child<ui::ListView>(nodes::ActivityLayer::lvActivity);
    if (list_ && !list_->getItems().empty()) {
        model_ = list_->getItems().front();
        list_->removeItem(0);
        model_->setVisible(false);
        // A centred anchor makes the press and slide-in scaling grow and shrink about the row's
        // middle.
        model_->setAnchorPoint({0.5f, 0.5f});
    } else {
        engine::log().error("ActivityLayer.csb: no entry model in lvActivity");
    }
    // The list stays hidden until showItemsAction, so rows are not seen before their slide-in
    // starts.
    if (list_) list_->setVisible(false);
    onTap(nodes::ActivityLayer::btnClose, [this] { close(); });
    onTap(nodes::ActivityLayer::btnTitle, [this] {
        if (auto title = child<ui::Widget>(nodes::ActivityLayer::btnTitle); title && titleTapCloses(*title)) close();
    });
}

// Handlers for the activity list are subscribed before the request goes out, so its reply finds
// them in place. onExit clears every subscription, so entering again does not double them.
void ActivityLayer::onEnter() {
    ViewBase::onEnter();
    events_.on(svr::S2C_NORMAL_ACTIVITY_LIST, &ActivityLayer::onGetNormalActivityList, this);
    events_.on(svr::S2C_NORMAL_ACTIVITY_ITEM_LIST, &ActivityLayer::onNormalActivityItemList, this);
    requestActivityList();
    events_.on(svr::S2C_GROWTH_FUND_REWARD_GOTTEN_INFO, &ActivityLayer::onGrowthFundRewardGottenInfo, this);
    events_.on(svr::S2C_ACTIVITY_REWARD_COUNT, &ActivityLayer::onActivityRewardCountChanged, this);
    for (auto id : {svr::S2C_CONTSIGN_CUMULATIVE_REWARD_RECEIVED, svr::S2C_CONTSIGN_CONSECUTIVE_REWARD_RECEIVED,
                    svr::S2C_EQUIP_DRAWED, svr::S2C_DRAW_TREASURE_ITEM})
        events_.on(id, &ActivityLayer::onStableItemChanged, this);
    // Rows outlive an exit, so the fixed ones are added only while there are none; adding them
    // again on a second entry would duplicate them.
    if (entries_.empty()) addStableItemToList();
}

void ActivityLayer::onExit() {
    events_.clear();
    ViewBase::onExit();
}

void ActivityLayer::close() { LayerManager::removeLayer("ActivityLayer"); }

// The loading cover put up here is taken down by onGetNormalActivityList, whatever the reply
// holds.
void ActivityLayer::requestActivityList() {
    LayerManager::showLoading();
    ProtoBuilder::sendC2SNormalActivityGetList();
}

// Clones the model into a hidden, touchable row, or returns null without a model or when the clone
// is not a widget. Callers must check for null before adding the row.
std::shared_ptr<ui::Widget> ActivityLayer::newEntryNode() {
    if (!model_) return nullptr;
    auto node = std::dynamic_pointer_cast<ui::Widget>(model_->clone());
    if (!node) return nullptr;
    node->setVisible(false);
    node->setTouchEnabled(true);
    // The listener belongs to the node, so it captures a raw pointer: a shared one would make the
    // node keep itself alive.
    ui::Widget* raw = node.get();
    node->addTouchEventListener([this, raw](ui::Widget*, ui::TouchEventType t) {
        switch (t) {
            case ui::TouchEventType::Began: raw->setScale(kPressScale); break;
            // Any movement drops the press effect, but a touch that then ends on the row still
            // counts as a tap.
            case ui::TouchEventType::Moved: raw->setScale(1); break;
            case ui::TouchEventType::Cancelled: raw->setScale(1); break;
            case ui::TouchEventType::Ended: {
                raw->setScale(1);
                UtilTools::playSoundByName("click");
                // The index is looked up at tap time, because rows inserted or removed since the
                // row was made shift the positions.
                for (std::size_t i = 0; i < entries_.size(); ++i)
                    if (entries_[i].node.get() == raw) {
                        tapEntry(i);
                        break;
                    }
                break;
            }
        }
    });
    return node;
}

void ActivityLayer::addStableItemToList() {
    if (!list_) return;
    for (const auto& f : kFixed) {
        auto node = newEntryNode();
        if (!node) return;
        fillWith(*node, ViewLang::getTex(f.image), ui::ImageSource::File);
        for (NodeName n :
             {nodes::ActivityLayer::imgIcon, nodes::ActivityLayer::labTitle, nodes::ActivityLayer::labTime,
              nodes::ActivityLayer::imgTimeBg, nodes::ActivityLayer::labDesc, nodes::ActivityLayer::imgBadge})
            hide(*node, n);
        node->setName(std::string("entry") + std::to_string(f.id));
        list_->pushBackCustomItem(node);
        // Fixed rows carry no brief; tapEntry handles them by id before it looks for one.
        entries_.push_back({f.id, std::nullopt, node});
    }
    updateStableItemInList();
}

// A count of 0 or less hides the badge, and its label is still set so that it is never left with
// an old number.
void ActivityLayer::showBadge(ui::Widget& entry, std::int64_t count) {
    auto badge = under<ui::Widget>(entry, nodes::ActivityLayer::imgBadge);
    if (!badge) return;
    badge->setVisible(count > 0);
    if (auto label = under<ui::Text>(entry, nodes::ActivityLayer::labBadge)) label->setString(std::to_string(count));
}

void ActivityLayer::showFixedBadge(std::size_t position) {
    // The gift code has no count of its own, so its badge stays hidden as addStableItemToList left
    // it.
    if (position >= entries_.size() || entries_[position].id == redeemReward) return;
    showBadge(*entries_[position].node, activities::fixedBadge(Player::instance(), entries_[position].id));
}

// Ids of 0 or below mark the fixed rows, ids above 0 the server's activities.
// onGetNormalActivityList and onActivityRewardCountChanged split the rows by the same rule.
void ActivityLayer::updateStableItemInList() {
    for (std::size_t i = 0; i < entries_.size(); ++i)
        if (entries_[i].id <= 0) showFixedBadge(i);
}

std::optional<std::size_t> ActivityLayer::getItemEntry(int id) const {
    for (std::size_t i = 0; i < entries_.size(); ++i)
        if (entries_[i].id == id) return i;
    return std::nullopt;
}

void ActivityLayer::pushNewEntry(const proto::NormalActivityBriefProto& brief) {
    auto node = newEntryNode();
    if (!node || !list_) return;
    node->setName("entry" + std::to_string(brief.id()));
    // Just before the gift code, which stays last.
    const std::size_t at = entries_.empty() ? 0 : entries_.size() - 1;
    // The widget and the entry go in at the same index. With the six fixed rows, the first
    // activity lands at index 5 and moves the gift code to 6; the next one lands at 6, so
    // activities keep the order in which they are pushed.
    list_->insertCustomItem(node, at);
    entries_.insert(entries_.begin() + static_cast<std::ptrdiff_t>(at), {brief.id(), std::nullopt, node});
    updateEntry(at, brief);
}

// Dresses a row from its brief, for new and existing rows alike. A cached image of the activity
// wins over everything else; without one, kinds 4 and 5 get a slot picture with the price per
// spin, and other kinds a plain background with the icon shown.
void ActivityLayer::updateEntry(std::size_t position, const proto::NormalActivityBriefProto& brief) {
    if (position >= entries_.size()) return;
    auto& entry = entries_[position];
    ui::Widget& node = *entry.node;
    const int k = activities::kindCode(brief.id());
    const std::string icon = brief.icon().empty() ? std::string() : ViewLang::getTex(brief.icon());
    auto bg = under<ui::ImageView>(node, nodes::ActivityLayer::imgBg);
    auto iconView = under<ui::ImageView>(node, nodes::ActivityLayer::imgIcon);
    auto desc = under<ui::Text>(node, nodes::ActivityLayer::labDesc);
    if (frameCached(icon)) {
        fillWith(node, icon, ui::ImageSource::Frame);
        if (iconView) iconView->setVisible(false);
        if (desc) desc->setVisible(false);
    } else if (k == 4 || k == 5) {
        if (bg) bg->loadTexture(std::string(UtilTools::ItemBg(4).value_or("")), ui::ImageSource::Frame);
        if (iconView) {
            iconView->setVisible(true);
            iconView->loadTexture(k == 4 ? "hongzhaji_zi_a.png" : "wannengsuipian.png", ui::ImageSource::Frame);
        }
        if (desc) {
            desc->setVisible(true);
            desc->setString(TF(kSlotPrice, {k == 4 ? UtilTools::TankSlotPrice : UtilTools::SparePartSlotPrice}).text());
        }
    } else {
        if (bg) bg->loadTexture(std::string(UtilTools::ItemBg(1).value_or("")), ui::ImageSource::Frame);
        if (iconView) iconView->setVisible(true);
        if (desc) desc->setVisible(false);
    }
    hide(node, nodes::ActivityLayer::labTitle);  // the image carries the activity's name
    auto time = under<ui::Text>(node, nodes::ActivityLayer::labTime);
    auto timeBg = under<ui::Widget>(node, nodes::ActivityLayer::imgTimeBg);
    // Only an activity with an end time shows its window. Both times are divided by 1000 before
    // formatDate, so 1500000 is passed as 1500.
    const bool windowed = brief.has_endtime();
    if (time) {
        time->setVisible(windowed);
        if (windowed)
            time->setString(TF(kWindow, {UtilTools::formatDate(brief.starttime() / 1000),
                                         UtilTools::formatDate(brief.endtime() / 1000)})
                                .text());
    }
    if (timeBg) timeBg->setVisible(windowed);
    showBadge(node, activities::rewardCount(Player::instance().activityRewardCounts, brief.id()).value_or(0));
    // The copy kept here is what a later tap acts on, so it is replaced at each update.
    entry.brief = brief;
}

void ActivityLayer::removeEntryAt(std::size_t position) {
    if (position >= entries_.size() || !list_) return;
    list_->removeItem(position);
    entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(position));
}

void ActivityLayer::onGetNormalActivityList(EventDispatcher&, const EventDispatcher::Args&) {
    auto& p = Player::instance();
    // requestItemList measures from this moment, so it is set on every list reply, even an empty
    // one.
    getActivityListItemTime_ = p.getServerTime();
    LayerManager::removeLoading();
    const auto* briefs = p.activityList.briefs();
    if (!briefs || briefs->empty()) {
        // With no activities to merge, the rows already there are shown as they are.
        if (!entries_.empty()) showItemsAction();
        return;
    }
    activityInfoList_ = activities::hubBriefs(*briefs, p.getServerTime());
    // Walks from the end because removeEntryAt shifts later rows down: going forward would skip
    // the row after each removed one. The decrement inside the condition lets the unsigned index
    // reach 0 without wrapping in the body.
    for (std::size_t i = entries_.size(); i-- > 0;) {
        const int id = entries_[i].id;
        if (id <= 0) continue;
        const bool remains = std::any_of(activityInfoList_.begin(), activityInfoList_.end(),
                                         [&](const auto& b) { return b.id() == id; });
        if (!remains) removeEntryAt(i);
    }
    // Rows already present are updated where they stand; only ids not found are inserted.
    for (const auto& b : activityInfoList_) {
        if (const auto at = getItemEntry(b.id())) updateEntry(*at, b);
        else pushNewEntry(b);
    }
    runItemActionLater();
}

void ActivityLayer::tapEntry(std::size_t position) {
    if (position >= entries_.size()) return;
    // Works on a copy, so that opening a layer or sending a request cannot leave it holding a
    // reference into a changed `entries_`.
    const Entry entry = entries_[position];
    const auto empty = engine::Value::record();
    switch (entry.id) {
        case loginGift: LayerManager::createLayer("ContinueLayer", nullptr, empty); return;
        case monthlyGift: LayerManager::createLayer("OpenServiceLayer", nullptr, empty); return;
        case growthFund: LayerManager::createLayer("InvestLayer"); return;
        case drawEquipment: LayerManager::createLayer("ExtractEquipLayer", nullptr, empty); return;
        case luckDrawBox: LayerManager::createLayer("FindLayer", nullptr, empty); return;
        case redeemReward: LayerManager::createModal("CDKeyLayer", empty); return;
        default: break;
    }
    if (!entry.brief) return;
    switch (activities::tapAction(*entry.brief)) {
        case activities::Tap::TankSlot: showActivitySlot(*entry.brief, mdl::Slot3X3::TankSlot); break;
        case activities::Tap::SparePartSlot: showActivitySlot(*entry.brief, mdl::Slot3X3::SparePartSlot); break;
        case activities::Tap::ItemList: requestItemList(entry.brief->id()); break;
        case activities::Tap::None: break;
    }
}

void ActivityLayer::requestItemList(int activityId) {
    // A request goes out at once only when more than 1 has passed on the server clock since the
    // last list reply. With the list received at 100, a tap at 101 gets the notice and the delayed
    // request, while one at 102 is sent directly.
    if (Player::instance().getServerTime() - getActivityListItemTime_ > 1) {
        ProtoBuilder::sendC2SNormalActivityGetItemList(activityId);
    } else {
        LayerManager::createNotice({TT(kThrottleNotice)});
        runAction(engine::Sequence::create(
            engine::DelayTime::create(kThrottleDelay),
            engine::CallFunc::create([activityId] { ProtoBuilder::sendC2SNormalActivityGetItemList(activityId); })));
    }
    // Covers both branches, so the screen is also under the loading cover during the delay.
    // onNormalActivityItemList removes it.
    LayerManager::showLoading();
}

void ActivityLayer::onNormalActivityItemList(EventDispatcher&, const EventDispatcher::Args& a) {
    auto reply = a.empty() ? nullptr : a[0].messageAs<proto::NormalActivityItemsProto>();
    // Comes before the check of the reply, so that a reply that cannot be read does not leave the
    // loading cover up.
    LayerManager::removeLoading();
    if (!reply) return;
    // Points into `activityInfoList_` and stays null when the activity is not among the current
    // ones; the reward layer then gets an empty Value.
    const proto::NormalActivityBriefProto* brief = nullptr;
    for (const auto& b : activityInfoList_)
        if (b.id() == reply->id()) brief = &b;
    switch (activities::itemListOpens(*reply)) {
        case activities::Opens::RewardList: {
            // The layer gets its own copy of the brief, since the next activity list replaces
            // `activityInfoList_`.
            auto arg = brief ? engine::Value(
                                   engine::MessagePtr(std::make_shared<proto::NormalActivityBriefProto>(*brief)))
                             : engine::Value();
            LayerManager::createLayer("GrandTotalRechargeLayer", nullptr, arg);
            break;
        }
        case activities::Opens::Sale:
            LayerManager::createLayer("LimitedOnSale", nullptr, engine::Value(reply->id()));
            break;
        case activities::Opens::None: break;
    }
}

void ActivityLayer::onActivityRewardCountChanged(EventDispatcher&, const EventDispatcher::Args&) {
    const auto& counts = Player::instance().activityRewardCounts;
    for (auto& e : entries_)
        if (e.id > 0) showBadge(*e.node, activities::rewardCount(counts, e.id).value_or(0));
    // The fixed entries keep their own counts, recomputed from the model.
    updateStableItemInList();
}

// Only the growth fund's row depends on this event, so the other badges are left alone.
void ActivityLayer::onGrowthFundRewardGottenInfo(EventDispatcher&, const EventDispatcher::Args&) {
    if (const auto at = getItemEntry(growthFund)) showFixedBadge(*at);
}

void ActivityLayer::onStableItemChanged(EventDispatcher&, const EventDispatcher::Args&) { updateStableItemInList(); }

void ActivityLayer::showActivitySlot(const proto::NormalActivityBriefProto& brief, int slotType) {
    onEnterSubActivity();
    const engine::Value args(
        engine::ValueList{engine::Value(slotType),
                          engine::Value(engine::MessagePtr(std::make_shared<proto::NormalActivityBriefProto>(brief)))});
    auto popup = LayerManager::createModal("PopupSlot3X3", args);
    if (!popup) return;
    const auto at = popup->getPosition();
    const float width = engine::Director::instance().getVisibleSize().width;
    // The popup starts one screen width to the left and eases to the place it was created at
    // within 0.5 seconds, so `at` must be read before it is moved.
    popup->setPosition({at.x - width, at.y});
    popup->runAction(engine::EaseExponentialOut(engine::MoveTo::create(0.5f, at)));
    // The popup can outlive this view, so the callback holds a weak pointer and touches `this`
    // only while the view still exists.
    popup->pushExitCall([self = std::weak_ptr<Node>(shared_from_this()), this] {
        if (self.lock()) onReturnActivityLayer();
    });
}

void ActivityLayer::onEnterSubActivity() {
    for (auto& e : entries_) {
        // Stopping a slide-in midway leaves a row off its place. That does no harm, as the list is
        // hidden next and showItemsAction sets the start position again.
        e.node->stopAllActions();
        e.node->setScale(1);
    }
    if (!list_) return;
    list_->refreshView();
    // The scheduled call holds its own shared pointer to the list rather than reaching it through
    // the view.
    auto list = list_;
    scheduleOnce([list](float) { list->setVisible(false); }, "hideList", 0);
}

void ActivityLayer::onReturnActivityLayer() {
    scheduleOnce([this](float) { runItemActionLater(); }, "returnList", 0);
}

void ActivityLayer::runItemActionLater() {
    scheduleOnce([this](float) { showItemsAction(); }, "itemsAction", 0);
}

// Replays the slide-in for all rows and may be called at any time: it stops running actions and
// resets scale and position first, so an interrupted run leaves no trace.
void ActivityLayer::showItemsAction() {
    if (!list_) return;
    list_->setVisible(true);
    list_->refreshView();
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        auto& node = *entries_[i].node;
        node.stopAllActions();
        // Read after refreshView, so that y comes from the refreshed layout; only x is animated.
        const float y = node.getPosition().y;
        node.setScale(1);
        node.setPosition({950, y});
        node.setScale(1.3f);
        node.setVisible(true);
        // Each row starts 0.05 seconds after the one before: row 3 waits 0.15 and is in place at
        // 0.20. It moves from x 950 by -640 to 310 while shrinking from 1.3 to 1.
        node.runAction(engine::Sequence::create(
            engine::DelayTime::create(0.05f * static_cast<float>(i)),
            engine::Spawn::create(engine::ScaleTo::create(0.05f, 1), engine::MoveBy::create(0.05f, {-640, 0}))));
    }
}

}  // namespace korvane
