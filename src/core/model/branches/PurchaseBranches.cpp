// The player model's branches of purchases, VIP, cards, sign-ins and activities.
#include <array>
#include <functional>
#include <optional>
#include <tuple>
#include <utility>
#include <vector>

#include "src/core/model/branches/BranchKit.h"

namespace korvane::branchkit {

namespace {

// VIP, paid purchases, cards, the growth fund and sign-ins.
void paidPurchaseBranches(MessageBranches& b) {
    b.on<VipProto>(svr::S2C_VIP_CHANGE, [](const auto& m) {
        // The change has to be worked out before onVipChanged, which may overwrite the level in
        // the record. With level 3 stored and level 5 sent, 5 is compared with 3; after the update
        // the old level could be gone.
        const std::int64_t change = changeOf(m->level(), record().vip().level());
        player().onVipChanged(*m);
        raise(svr::S2C_VIP_CHANGE, engine::MessagePtr(m), change);
    });
    // The lambda is there only because onBuyVipBoxSucceeded takes a pointer, while the update is
    // handed a reference.
    recordUpdate<VipProto>(b, svr::S2C_BUY_VIP_BOX_SUCCEEDED,
                           [](Player& p, const VipProto& vip) { p.onBuyVipBoxSucceeded(&vip); });
    recordUpdate<RMBPurchasesProto>(b, svr::S2C_RMB_PURCHASES_CHANGED, &Player::onRMBPurchasesChanged);
    recordUpdate<MonthlyCardProto>(b, svr::S2C_MONTHLY_CARD_CHANGED, [](Player& p, const MonthlyCardProto& c) {
        // CopyFrom replaces the stored card whole, so a field the new message leaves out is
        // cleared rather than kept from the old card.
        p.charInfo->mutable_monthlycard()->CopyFrom(c);
    });
    // The weekly card uses the same message type as the monthly one. Only the message id tells
    // them apart, so each must write to its own field.
    recordUpdate<MonthlyCardProto>(b, svr::S2C_WEEKLY_CARD_CHANGED, [](Player& p, const MonthlyCardProto& c) {
        p.charInfo->mutable_weeklycard()->CopyFrom(c);
    });
    recordUpdate<GrowthFundProto>(b, svr::S2C_GROWTH_FUND_REWARD_GOTTEN_INFO, &Player::onGrowthFundRewardGottenInfo);
    passValue<IntValueProto>(b, svr::S2C_GET_GROWTH_FUND_REWARD_SUCCEED);

    recordUpdate<ContSignProto>(b, svr::S2C_CONTSIGN,
                                [](Player& p, const ContSignProto& c) { p.charInfo->mutable_contsign()->CopyFrom(c); });
    passValue<IntValueProto>(b, svr::S2C_CONTSIGN_CONSECUTIVE_REWARD_RECEIVED);
    // This message has no body to read, and its event goes out without arguments.
    b.onEmpty(
        svr::S2C_CONTSIGN_CUMULATIVE_REWARD_RECEIVED, [] { raise(svr::S2C_CONTSIGN_CUMULATIVE_REWARD_RECEIVED); },
        NeedsPlayer::No);
}

// The normal activities, sales and reward counts.
void activityBranches(MessageBranches& b) {
    b.on<NormalActivitiesProto>(svr::S2C_NORMAL_ACTIVITY_LIST, [](const auto& m) {
        // The store takes the whole message before the event hands out its activities as separate
        // parts.
        player().activityList.onGetActivityList(m);
        raise(svr::S2C_NORMAL_ACTIVITY_LIST, partsOf(m, m->mutable_activities()));
    });
    b.on<NormalActivityItemsProto>(svr::S2C_NORMAL_ACTIVITY_ITEM_LIST, [](const auto& m) {
        player().activityList.onGetActivityItemList(m);
        raise(svr::S2C_NORMAL_ACTIVITY_ITEM_LIST, engine::MessagePtr(m));
    });
    b.on<NormalBatchActivityItemsProto>(svr::S2C_NORMAL_BATCH_ACTIVITY_ITEMS, [](const auto& m) {
        player().activityList.onGetBatchActivityItems(m);
        raise(svr::S2C_NORMAL_BATCH_ACTIVITY_ITEMS, engine::MessagePtr(m));
    });
    b.on<VariableValueProto>(svr::S2C_NORMAL_ACTIVITY_GOTTEN, [](const auto& m) {
        // Without an id there is no telling which activity was gotten, so neither the store nor
        // the listeners are told.
        if (!hasId(*m, svr::S2C_NORMAL_ACTIVITY_GOTTEN)) return;
        player().activityList.onOnNormalActivityGotten(m->id(), m->value());
        raise(svr::S2C_NORMAL_ACTIVITY_GOTTEN, m->id(), m->value());
    });
    // The limited-sale page keeps the argument as its last refresh and subtracts it from the server time in
    // seconds: it goes out in seconds.
    b.on<LongValueProto>(svr::S2C_NORMAL_ACTIVITY_OPERATE_TIME, [](const auto& m) {
        if (!hasValue(*m, svr::S2C_NORMAL_ACTIVITY_OPERATE_TIME)) return;
        player().activityList.onNormalActivityOperateTime(m->value());
        // The time is read back from the store instead of being taken from the message, so the
        // update above must come first; otherwise listeners would get the former time.
        raise(svr::S2C_NORMAL_ACTIVITY_OPERATE_TIME, player().activityList.getNormalActivityOperateTimeInSecond());
    });
    recordUpdate<OnlineActivityProto>(b, svr::S2C_ONLINE_ACTIVITY, [](Player& p, const OnlineActivityProto& o) {
        p.activityList.onOnlineActivity(o);
    });
    b.on<VariableValuesProto>(svr::S2C_SALE_ACTIVITIES, [](const auto& m) {
        // The model reads the repeated values directly, and the event then carries the same
        // entries as parts.
        player().onSaleActivities(m->values());
        raise(svr::S2C_SALE_ACTIVITIES, partsOf(m, m->mutable_values()));
    });
    b.on<VariableValuesProto>(svr::S2C_ACTIVITY_REWARD_COUNT, [](const auto& m) {
        player().onActivityRewardCount(m->values());
        raise(svr::S2C_ACTIVITY_REWARD_COUNT, partsOf(m, m->mutable_values()));
    });
}

// The daily slots, treasure draws and coupons.
void slotAndCouponBranches(MessageBranches& b) {
    // Slot results: positions 1, 2, 4 and 6; 3 and 5 are not read.
    b.on<IntValuesProto>(svr::S2C_SPIN_DAILY_SLOT_RESULT, [](const auto& m) {
        // Only four values are used, but the last of them is at index 5, so all six positions must
        // be present.
        if (!hasPositions(*m, 6, svr::S2C_SPIN_DAILY_SLOT_RESULT)) return;
        // Indices count from 0: a result of (1, 2, 3, 4, 5, 6) passes on 1, 2, 4 and 6.
        player().onSpinDailySlotResult(m->values(0), m->values(1), m->values(3), m->values(5));
        raise(svr::S2C_SPIN_DAILY_SLOT_RESULT, m->values(0), m->values(1), m->values(3), m->values(5));
    });
    // The value in the body is ignored; listeners learn only that the slot was claimed.
    b.on<IntValueProto>(
        svr::S2C_DAILY_SLOT_CLAIMED, [](const auto&) { raise(svr::S2C_DAILY_SLOT_CLAIMED); }, NeedsPlayer::No);
    b.on<IntValuesProto>(
        svr::S2C_SPIN_3X3_SLOT,
        [](const auto& m) {
            // The same six positions are needed and the same four picked as for the daily slot,
            // but here only the event goes out and the model is not changed.
            if (!hasPositions(*m, 6, svr::S2C_SPIN_3X3_SLOT)) return;
            raise(svr::S2C_SPIN_3X3_SLOT, m->values(0), m->values(1), m->values(3), m->values(5));
        },
        NeedsPlayer::No);
    passValue<IntValueProto>(b, svr::S2C_3X3_SLOT_CLAIMED);
    b.on<IntValueProto>(
        svr::S2C_DRAW_TREASURE_FREE_TIME_CHANGED,
        [](const auto& m) {
            if (!hasValue(*m, svr::S2C_DRAW_TREASURE_FREE_TIME_CHANGED)) return;
            // This branch also runs without a player record, so charInfo may be null. The count is
            // then not stored, but the event below still goes out with it.
            if (auto& r = player().charInfo) r->set_freetreasuredrawtimes(m->value());
            raise(svr::S2C_DRAW_TREASURE_FREE_TIME_CHANGED, m->value());
        },
        NeedsPlayer::No);
    passValue<IntValueProto>(b, svr::S2C_DRAW_TREASURE_ITEM);
    passOn<RewardProto>(b, svr::S2C_GET_COUPON);
    // The event carries one empty Value, not an empty argument list, so a listener that expects
    // one argument still gets it.
    b.onEmpty(
        svr::S2C_GET_COUPON_ERROR, [] { raise(svr::S2C_GET_COUPON_ERROR, Value()); }, NeedsPlayer::No);
}

}  // namespace

// Registers the three groups above. They share no message id, so the order of the calls does not
// decide which handler a message reaches.
void purchaseBranches(MessageBranches& b) {
    paidPurchaseBranches(b);
    activityBranches(b);
    slotAndCouponBranches(b);
}

}  // namespace korvane::branchkit
