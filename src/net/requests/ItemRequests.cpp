// The requests of items, shop, VIP and activities.
#include "src/net/requests/ItemRequests.h"

#include "src/net/requests/RequestKit.h"

namespace korvane::ProtoBuilder {

using namespace detail;
using namespace korvane::proto;

// The reference id is an int but the count is 64-bit, so the pair goes through sendVariable and
// not through a list of ints.
void sendC2SBuyItem(int refId, std::int64_t itemcount) { sendVariable(svr::C2S_BUY_ITEM, refId, itemcount); }
void sendC2SUseItem(std::int64_t itemid, std::int64_t useCount, std::optional<std::int64_t> target) {
    std::vector<std::int64_t> values{itemid, useCount};
    // The target is appended only when given, so the length of the list shows whether there is
    // one: two of item 5 give {5, 2}, and with target 9 they give {5, 2, 9}.
    if (target) values.push_back(*target);
    sendLongs(svr::C2S_USE_ITEM, values);
}
void sendC2SBuyAndUseItem(std::int64_t refId, std::int64_t itemId, std::optional<std::int64_t> useCount,
                          std::optional<std::int64_t> target) {
    // The count has to be filled in even when absent, because values are known by their place:
    // without the 1, a target would slide into the count's position. Reference 4, item 5 and
    // target 9 give {4, 5, 1, 9}.
    std::vector<std::int64_t> values{refId, itemId, useCount.value_or(1)};
    if (target) values.push_back(*target);
    sendLongs(svr::C2S_BUY_AND_USE_ITEM, values);
}
// Needs a message type of its own because the new name is text, which the number lists of the
// other two use requests cannot carry.
void sendC2SUseItem2(int itemid, int useCount, const std::string& newName) {
    UseItemProto m;
    m.set_itemid(itemid);
    m.set_count(useCount);
    m.set_newname(newName);
    sendBody(svr::C2S_USE_ITEM_2, m);
}
void sendC2SBuyVipBox(int refId) { sendInt(svr::C2S_BUY_VIP_BOX, refId); }
// The 0 is a fixed filler for a message that carries an int but has nothing to choose.
void sendC2SBuyEnergy() { sendInt(svr::C2S_BUY_ENERGY, 0); }
void sendC2SGetBill(const std::optional<std::string>& productid) {
    // An absent id and an empty one differ: an empty string that is present still goes out as a
    // string body.
    if (productid) {
        sendString(svr::C2S_GET_BILL, *productid);
    } else {
        sendEmpty(svr::C2S_GET_BILL);
    }
}
void sendC2SGetCoupon(const std::string& couponString) { sendString(svr::C2S_GET_COUPON, couponString); }
void sendC2SNormalActivityGetList() { sendEmpty(svr::C2S_NORMAL_ACTIVITY_GET_LIST); }
void sendC2SNormalActivityGetItemList(int activityId) { sendInt(svr::C2S_NORMAL_ACTIVITY_GET_ITEM_LIST, activityId); }
// The item id is 64-bit here while the activity id is an int, hence sendVariable as in
// sendC2SBuyItem.
void sendC2SNormalActivityGetReward(int activityId, std::int64_t itemId) {
    sendVariable(svr::C2S_NORMAL_ACTIVITY_GET_REWARD, activityId, itemId);
}
void sendC2SNormalBatchActivityItems(const std::vector<int>& ids) {
    if (ids.empty()) return;
    sendInts(svr::C2S_NORMAL_GET_ACTIVITIES_ITEM_LIST_BATCH, ids);
}
void sendC2SBuyLimitedTimeGiftPack(int id) { sendInts(svr::C2S_BUY_LIMITED_TIME_GIFTPACK, {id}); }
void sendC2SSpinDailySlot() { sendEmpty(svr::C2S_SPIN_DAILY_SLOT); }
void sendC2SClaimDailySlotReward() { sendEmpty(svr::C2S_CLAIM_DAILY_SLOT); }
void sendC2SSpin3X3Slot(int slotId) { sendInt(svr::C2S_SPIN_3X3_SLOT, slotId); }
// Spinning and claiming are separate requests. Nothing here checks that a spin came first, so the
// caller keeps the order and passes the same slot id to both.
void sendC2SClaim3X3SlotReward(int slotId) { sendInt(svr::C2S_CLAIM_3X3_SLOT, slotId); }
void sendC2SDrawTreasureBox(int drawType, int useGold) { sendInts(svr::C2S_DRAW_TREASURE_ITEM, {drawType, useGold}); }
void sendC2SBuyGrowthFund() { sendEmpty(svr::C2S_BUY_GROWTH_FUND); }
void sendC2SGetGrowthFunReward(int lv) { sendInt(svr::C2S_GET_GROWTH_FUND_REWARD, lv); }
void sendC2SClaimMonthlyCard() { sendEmpty(svr::C2S_CLAIM_MONTHLY_CARD); }
void sendC2SClaimWeeklyCard() { sendEmpty(svr::C2S_CLAIM_WEEKLY_CARD); }
void sendC2SClaimCumulativeSignReward() { sendEmpty(svr::C2S_CONTSIGN_RECEIVE_CUMULATIVE_SIGN_REWARD); }
void sendC2SClaimConsecutiveSignReward(int day) { sendInt(svr::C2S_CONTSIGN_RECEIVE_CONSECUTIVE_SIGN_REWARD, day); }
// Has no body, so unlike sendC2SGetGrowthFunReward it does not say which level it concerns.
void sendC2SGetGrowthFundRewardSucceed() { sendEmpty(svr::C2S_GET_GROWTH_FUND_REWARD_SUCCEED); }

}  // namespace korvane::ProtoBuilder
