/*
 * Checks ActivityList, which holds activity briefs, item lists by activity id, and the operate
 * time. The helpers build the protobuf messages; the tests hand them to the store and read back
 * what it kept. The two kinds of record are tied together: a new brief list also decides which
 * item lists stay, and entering the game with another account clears both along with the operate
 * time.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/Log.h"
#include "proto/ExternalCommonProtocol.pb.h"
#include "src/core/model/ActivityList.h"
#include "src/core/model/Enums.h"

using namespace korvane;
namespace Kind = mdl::NormalActivityType;

namespace {

proto::NormalActivityBriefProto brief(int id, int type, std::string title = "") {
    proto::NormalActivityBriefProto b;
    b.set_id(id);
    b.set_type(type);
    b.set_title(title);
    return b;
}

std::shared_ptr<proto::NormalActivitiesProto> activities(const std::vector<proto::NormalActivityBriefProto>& briefs) {
    auto list = std::make_shared<proto::NormalActivitiesProto>();
    for (const auto& b : briefs) *list->add_activities() = b;
    return list;
}

// Items get an id and nothing else, so gotten starts out unset; the claim test relies on that.
ActivityItemsPtr items(int activityId, const std::vector<int>& itemIds) {
    auto list = std::make_shared<proto::NormalActivityItemsProto>();
    list->set_id(activityId);
    for (int id : itemIds) list->add_items()->set_id(id);
    return list;
}

// No list and an empty list both give an empty vector, so tests that need the difference look at
// briefs() itself.
std::vector<int> briefIds(const ActivityList& store) {
    std::vector<int> out;
    if (store.briefs()) {
        for (const auto& b : *store.briefs()) out.push_back(b.id());
    }
    return out;
}

TEST(ActivityListTest, NewListDropsTheItemListsTheOldListNamed) {
    ActivityList store;
    store.onGetActivityList(activities({brief(1, Kind::sale), brief(2, Kind::charge)}));
    store.onGetActivityItemList(items(1, {10}));
    store.onGetActivityItemList(items(2, {20}));
    store.onGetActivityItemList(items(3, {30}));  // fetched by id while not listed

    // Item lists 1 and 2 go with the briefs that named them. List 3 stays, because the replaced
    // list did not name it.
    store.onGetActivityList(activities({brief(3, Kind::sale)}));
    EXPECT_EQ(briefIds(store), std::vector<int>{3});
    EXPECT_EQ(store.getActivityDetail(1), nullptr);
    EXPECT_EQ(store.getActivityDetail(2), nullptr);
    ASSERT_NE(store.getActivityDetail(3), nullptr);

    // Now 3 is named by the list being replaced, so it goes too. An empty message still leaves a
    // list object, not null.
    store.onGetActivityList(activities({}));
    EXPECT_EQ(store.getActivityDetail(3), nullptr);
    ASSERT_NE(store.briefs(), nullptr);
    EXPECT_TRUE(store.briefs()->empty());
}

TEST(ActivityListTest, ItemListsAreTheReceivedRecordsAndTheLaterWins) {
    ActivityList store;
    auto first = items(1, {10});
    auto second = items(1, {11});
    store.onGetActivityItemList(first);
    store.onGetActivityItemList(second);
    EXPECT_EQ(store.getActivityDetail(1), second);

    auto batch = std::make_shared<proto::NormalBatchActivityItemsProto>();
    for (int id : {4, 5, 4}) {
        auto* entry = batch->add_activities();
        entry->set_id(id);
        entry->add_items()->set_id(static_cast<int>(batch->activities_size()));
    }
    store.onGetBatchActivityItems(batch);
    // Equal addresses show that the details point into the batch message instead of holding
    // copies. Id 4 stands at positions 0 and 2, and position 2 is the one kept.
    EXPECT_EQ(store.getActivityDetail(5).get(), batch->mutable_activities(1));
    EXPECT_EQ(store.getActivityDetail(4).get(), batch->mutable_activities(2));  // in list order: the last wins

    engine::LogCapture log;
    store.onGetActivityItemList(std::make_shared<proto::NormalActivityItemsProto>());
    EXPECT_TRUE(log.contains("without an activity id"));
    // These are ids 1, 5 and 4; the record without an id was logged and not kept.
    EXPECT_EQ(store.itemLists().size(), 3u);
}

TEST(ActivityListTest, ClaimMarksTheFirstItemOfItsIdOnly) {
    ActivityList store;
    store.onOnNormalActivityGotten(1, 10);  // never fetched: nothing
    EXPECT_TRUE(store.itemLists().empty());

    store.onGetActivityItemList(items(1, {10, 11, 10}));
    store.onOnNormalActivityGotten(1, 10);
    // An item id that is not in the list changes nothing.
    store.onOnNormalActivityGotten(1, 99);
    const auto& list = store.getActivityDetail(1)->items();
    EXPECT_TRUE(list.Get(0).gotten());
    // Asking has_gotten() is stricter than gotten(): even a false written into the other items
    // would fail here.
    EXPECT_FALSE(list.Get(1).has_gotten());
    EXPECT_FALSE(list.Get(2).has_gotten());
}

TEST(ActivityListTest, OnlineActivityBriefComesAndGoes) {
    ActivityList store;
    proto::OnlineActivityProto without;
    // A message without a brief takes the online activity away; with no list held, none is created
    // for it.
    store.onOnlineActivity(without);  // nothing held: nothing changes
    EXPECT_EQ(store.briefs(), nullptr);

    proto::OnlineActivityProto online;
    *online.mutable_brief() = brief(13, Kind::dailyOnlineTime, "first");
    store.onOnlineActivity(online);  // the list is made for it
    EXPECT_EQ(briefIds(store), std::vector<int>{13});

    store.onGetActivityList(
        activities({brief(1, Kind::sale), brief(13, Kind::dailyOnlineTime), brief(2, Kind::charge)}));
    online.mutable_brief()->set_title("second");
    // The held brief 13 is replaced where it stands, so the order 1, 13, 2 is kept.
    store.onOnlineActivity(online);
    EXPECT_EQ(briefIds(store), (std::vector<int>{1, 13, 2}));
    ASSERT_NE(store.getOnlineActivityBrief(), nullptr);
    EXPECT_EQ(store.getOnlineActivityBrief()->title(), "second");

    store.onOnlineActivity(without);
    EXPECT_EQ(briefIds(store), (std::vector<int>{1, 2}));
    EXPECT_EQ(store.getOnlineActivityBrief(), nullptr);
    store.onOnlineActivity(without);
    EXPECT_EQ(briefIds(store), (std::vector<int>{1, 2}));
}

TEST(ActivityListTest, OperateTimeInSeconds) {
    ActivityList store;
    EXPECT_DOUBLE_EQ(store.getNormalActivityOperateTimeInSecond(), 0);
    // The value comes in milliseconds: 1500 / 1000 = 1.5.
    store.onNormalActivityOperateTime(1500);
    EXPECT_DOUBLE_EQ(store.getNormalActivityOperateTimeInSecond(), 1.5);
}

TEST(ActivityListTest, LimitedActivesAreCopiesOfTheSaleAndConsumeBriefs) {
    ActivityList store;
    EXPECT_TRUE(store.getLimitedActives().empty());
    store.onGetActivityList(activities({brief(1, Kind::sale, "a"), brief(2, Kind::charge),
                                        brief(3, Kind::limitTimeConsume, "c"), brief(4, Kind::sale, "d")}));
    // Brief 2 is of kind charge and is left out; the others keep their list order.
    auto limited = store.getLimitedActives();
    ASSERT_EQ(limited.size(), 3u);
    EXPECT_EQ(limited[0].id(), 1);
    EXPECT_EQ(limited[1].id(), 3);
    EXPECT_EQ(limited[2].id(), 4);
    limited[0].set_title("changed");
    EXPECT_EQ(store.briefs()->Get(0).title(), "a");
}

TEST(ActivityListTest, AnotherAccountEmptiesTheListAndAReconnectKeepsIt) {
    ActivityList store;
    auto fill = [&] {
        store.onGetActivityList(activities({brief(1, Kind::sale)}));
        store.onGetActivityItemList(items(1, {10}));
        store.onNormalActivityOperateTime(5000);
    };
    // The first entry has no earlier account to differ from, so it reports false; true means the
    // store was emptied.
    EXPECT_FALSE(store.onEnterGame("1&9"));
    fill();
    EXPECT_FALSE(store.onEnterGame("1&9"));
    EXPECT_EQ(briefIds(store), std::vector<int>{1});
    EXPECT_NE(store.getActivityDetail(1), nullptr);

    EXPECT_TRUE(store.onEnterGame("1&10"));
    // The store is back to its state before the first message: briefs() is null, not an empty
    // list.
    EXPECT_EQ(store.briefs(), nullptr);
    EXPECT_TRUE(store.itemLists().empty());
    EXPECT_DOUBLE_EQ(store.getNormalActivityOperateTimeInSecond(), 0);
}

}  // namespace
