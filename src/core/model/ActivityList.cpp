/*
 * Keeps the activity briefs, the item lists by activity id and an operate time as last received.
 * Records are mostly shared rather than copied, and later updates edit them in place, so other
 * holders of the same record see the change. Briefs and item lists arrive separately, and a new
 * brief list drops the item lists of the activities named in the old one.
 */
#include "src/core/model/ActivityList.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "proto/ExternalCommonProtocol.pb.h"
#include "src/core/model/Enums.h"

namespace korvane {

void ActivityList::onGetActivityList(const std::shared_ptr<proto::NormalActivitiesProto>& list) {
    if (!list) return;
    // The ids come from the old list, so this has to run before briefs_ is replaced. With old
    // briefs 3 and 5 and item lists for 3, 5 and 9, only the list for 9 stays.
    if (briefs_) {
        for (const auto& brief : briefs_->activities()) itemLists_.erase(brief.id());
    }
    briefs_ = list;
}

void ActivityList::onGetActivityItemList(const ActivityItemsPtr& items) {
    if (!items) return;
    if (!items->has_id()) {
        engine::log().warn("activity item list without an activity id ignored");
        return;
    }
    itemLists_[items->id()] = items;
}

void ActivityList::onGetBatchActivityItems(const std::shared_ptr<proto::NormalBatchActivityItemsProto>& batch) {
    if (!batch) return;
    // Each pointer shares ownership of the whole batch while pointing at one element, so the batch
    // lives as long as one of its lists is held.
    for (auto& items : *batch->mutable_activities()) onGetActivityItemList(ActivityItemsPtr(batch, &items));
}

void ActivityList::onOnNormalActivityGotten(int activityId, std::int64_t itemId) {
    auto held = getActivityDetail(activityId);
    if (!held) return;
    auto& items = *held->mutable_items();
    auto it = std::find_if(items.begin(), items.end(), [&](const auto& item) { return item.id() == itemId; });
    if (it != items.end()) it->set_gotten(true);
}

void ActivityList::onNormalActivityOperateTime(std::int64_t timeMs) { operateTime_ = timeMs; }

// A brief replaces the entry with its id or is appended; a message without one removes the first
// entry of the daily online type instead.
void ActivityList::onOnlineActivity(const proto::OnlineActivityProto& online) {
    if (online.has_brief()) {
        if (!briefs_) briefs_ = std::make_shared<proto::NormalActivitiesProto>();
        auto& list = *briefs_->mutable_activities();
        auto it = std::find_if(list.begin(), list.end(), [&](const auto& b) { return b.id() == online.brief().id(); });
        (it != list.end() ? *it : *list.Add()).CopyFrom(online.brief());
        return;
    }
    if (!briefs_) return;
    auto& list = *briefs_->mutable_activities();
    auto it = std::find_if(list.begin(), list.end(),
                           [](const auto& b) { return b.type() == mdl::NormalActivityType::dailyOnlineTime; });
    if (it != list.end()) list.erase(it);
}

// Null means no brief list is held, which differs from a held list without entries.
const ActivityBriefs* ActivityList::briefs() const { return briefs_ ? &briefs_->activities() : nullptr; }

ActivityItemsPtr ActivityList::getActivityDetail(int activityId) const {
    auto it = itemLists_.find(activityId);
    return it == itemLists_.end() ? nullptr : it->second;
}

// 1500 ms gives 1.5; with no time held the result is 0.0, the same as for a received zero.
double ActivityList::getNormalActivityOperateTimeInSecond() const {
    return operateTime_ ? static_cast<double>(*operateTime_) / 1000.0 : 0.0;
}

const proto::NormalActivityBriefProto* ActivityList::getOnlineActivityBrief() const {
    if (!briefs_) return nullptr;
    for (const auto& brief : briefs_->activities()) {
        if (brief.type() == mdl::NormalActivityType::dailyOnlineTime) return &brief;
    }
    return nullptr;
}

std::vector<proto::NormalActivityBriefProto> ActivityList::getLimitedActives() const {
    std::vector<proto::NormalActivityBriefProto> limited;
    if (!briefs_) return limited;
    for (const auto& brief : briefs_->activities()) {
        const int type = brief.type();
        if (type == mdl::NormalActivityType::sale || type == mdl::NormalActivityType::limitTimeConsume) {
            limited.push_back(brief);
        }
    }
    return limited;
}

bool ActivityList::onEnterGame(const std::string& accountKey) {
    const bool other = account_.enter(accountKey);
    if (other) forgetAll();
    return other;
}

// Leaves account_ alone, because onEnterGame() has just passed it the new key; reset() clears it
// as well.
void ActivityList::forgetAll() {
    briefs_.reset();
    itemLists_.clear();
    operateTime_.reset();
}

void ActivityList::reset() {
    forgetAll();
    account_.reset();
}

}  // namespace korvane
