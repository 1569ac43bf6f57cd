#pragma once
// The activity hub: six fixed entries (sign-ins, growth fund, equipment draw, treasure search, gift code last)
// and one entry per running server activity between the fifth fixed entry and the gift code, each with the
// number of rewards waiting behind it. A server entry asks for its item list and the reply opens the screen
// that suits the activity; the slot activities open their popup at once.
// It keeps one Entry per list row, in list order; the fixed entries have negative ids. The login offers, the card
// claims, the gift code and the growth fund (InvestLayer) are in this folder; the first-recharge cells are the
// shop's (Shop::showFirstRechargeCell). Rules are Activities:: (ActivityRules.h); layouts:
// tools/gen_activity_layouts.py. The test server's side is testserver/areas/Activities.cpp (the gift codes
// "KORVANE2026" and "WELCOME"; the card claims are the shop area's).
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Value.h"
#include "engine/ui/ScrollView.h"
#include "proto/ExternalCommonProtocol.pb.h"
#include "src/ui/ViewBase.h"
#include "src/core/event/EventDispatcher.h"
#include "src/core/event/Subscriptions.h"

namespace korvane {

class ActivityLayer : public ViewBase {
public:
    struct Entry {
        int id = 0;                                            // fixed entries: their StableItemId
        std::optional<proto::NormalActivityBriefProto> brief;  // server entries
        std::shared_ptr<engine::ui::Widget> node;
    };

    explicit ActivityLayer(const engine::Value& args = {});
    void onEnter() override;
    void onExit() override;

    std::shared_ptr<engine::ui::ListView> list() const { return list_; }
    // The entries in list order.
    const std::vector<Entry>& entries() const { return entries_; }
    // The entry of an id and its position, or none.
    std::optional<std::size_t> getItemEntry(int id) const;
    // What a tap on the entry at `position` does.
    void tapEntry(std::size_t position);
    const std::vector<proto::NormalActivityBriefProto>& activityInfoList() const { return activityInfoList_; }

    void onGetNormalActivityList(EventDispatcher& d, const EventDispatcher::Args& a);
    void onNormalActivityItemList(EventDispatcher& d, const EventDispatcher::Args& a);
    void onActivityRewardCountChanged(EventDispatcher& d, const EventDispatcher::Args& a);
    void onGrowthFundRewardGottenInfo(EventDispatcher& d, const EventDispatcher::Args& a);
    void onStableItemChanged(EventDispatcher& d, const EventDispatcher::Args& a);

private:
    void requestActivityList();
    void addStableItemToList();
    void updateStableItemInList();
    std::shared_ptr<engine::ui::Widget> newEntryNode();
    void pushNewEntry(const proto::NormalActivityBriefProto& brief);
    void updateEntry(std::size_t position, const proto::NormalActivityBriefProto& brief);
    void removeEntryAt(std::size_t position);
    void showBadge(engine::ui::Widget& entry, std::int64_t count);
    void showFixedBadge(std::size_t position);
    void requestItemList(int activityId);
    void showActivitySlot(const proto::NormalActivityBriefProto& brief, int slotType);
    void onEnterSubActivity();
    void onReturnActivityLayer();
    void runItemActionLater();
    void showItemsAction();
    void close();

    std::shared_ptr<engine::ui::ListView> list_;
    std::shared_ptr<engine::ui::Widget> model_;
    std::vector<Entry> entries_;
    std::vector<proto::NormalActivityBriefProto> activityInfoList_;
    std::int64_t getActivityListItemTime_ = 0;
    Subscriptions events_;
};

}  // namespace korvane
