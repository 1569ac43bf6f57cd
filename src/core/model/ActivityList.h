#pragma once
// The server's normal activities: the briefs of the last activity list, the item list of each activity
// once fetched, and the server's last activity operation time. The player model owns one ActivityList
// (Player.activityList); the message layer feeds it and the activity screens read it.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "proto/ProtocolForward.h"
#include "src/core/model/MailStore.h"  // AccountScope

namespace korvane {

using ActivityItemsPtr = std::shared_ptr<proto::NormalActivityItemsProto>;
using ActivityBriefs = google::protobuf::RepeatedPtrField<proto::NormalActivityBriefProto>;

class ActivityList {
public:
    // ---- updates ----
    // S2C_NORMAL_ACTIVITY_LIST: its list becomes the briefs; the item lists the old briefs named go.
    void onGetActivityList(const std::shared_ptr<proto::NormalActivitiesProto>& list);
    // S2C_NORMAL_ACTIVITY_ITEM_LIST: replaces the item list held for its activity.
    void onGetActivityItemList(const ActivityItemsPtr& items);
    // S2C_NORMAL_BATCH_ACTIVITY_ITEMS: each entry in order, each kept as the record that arrived.
    void onGetBatchActivityItems(const std::shared_ptr<proto::NormalBatchActivityItemsProto>& batch);
    // S2C_NORMAL_ACTIVITY_GOTTEN: the first item of that id is marked claimed.
    void onOnNormalActivityGotten(int activityId, std::int64_t itemId);
    // S2C_NORMAL_ACTIVITY_OPERATE_TIME, in ms.
    void onNormalActivityOperateTime(std::int64_t timeMs);
    // S2C_ONLINE_ACTIVITY: the daily online-time gift's brief comes (replacing one of its id) or goes.
    void onOnlineActivity(const proto::OnlineActivityProto& online);

    // ---- queries ----
    // nullptr before the first activity list.
    const ActivityBriefs* briefs() const;
    const std::map<int, ActivityItemsPtr>& itemLists() const { return itemLists_; }
    ActivityItemsPtr getActivityDetail(int activityId) const;
    std::optional<std::int64_t> normalActivityOperateTime() const { return operateTime_; }
    double getNormalActivityOperateTimeInSecond() const;
    // Good until the next change of the briefs; nullptr when there is none.
    const proto::NormalActivityBriefProto* getOnlineActivityBrief() const;
    // Copies of the sale and limited-consume briefs, in brief order.
    std::vector<proto::NormalActivityBriefProto> getLimitedActives() const;

    // ---- lifecycle ----
    // The player model calls this on every enter-game with the account's key (cid and server). Another
    // account or server than the last one drops everything; the same account keeps it. Returns whether
    // the list was emptied.
    bool onEnterGame(const std::string& accountKey);
    void reset();  // back to the state of a new list

private:
    void forgetAll();

    std::shared_ptr<proto::NormalActivitiesProto> briefs_;
    std::map<int, ActivityItemsPtr> itemLists_;
    std::optional<std::int64_t> operateTime_;
    AccountScope account_;
};

}  // namespace korvane
