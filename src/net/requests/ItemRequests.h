#pragma once
// The senders of items, shop, VIP and activities.
// Bodies in ItemRequests.cpp; the common send path is src/net/ProtoBuilder.h.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "src/net/ProtoBuilder.h"

namespace korvane::ProtoBuilder {

void sendC2SBuyItem(int refId, std::int64_t itemcount);
void sendC2SUseItem(std::int64_t itemid, std::int64_t useCount, std::optional<std::int64_t> target = std::nullopt);
// The count is 1 when absent.
void sendC2SBuyAndUseItem(std::int64_t refId, std::int64_t itemId, std::optional<std::int64_t> useCount = std::nullopt,
                          std::optional<std::int64_t> target = std::nullopt);
void sendC2SUseItem2(int itemid, int useCount, const std::string& newName);
void sendC2SBuyVipBox(int refId);
void sendC2SBuyEnergy();
// No body without a product id.
void sendC2SGetBill(const std::optional<std::string>& productid);
void sendC2SGetCoupon(const std::string& couponString);
void sendC2SNormalActivityGetList();
void sendC2SNormalActivityGetItemList(int activityId);
void sendC2SNormalActivityGetReward(int activityId, std::int64_t itemId);
// Nothing is sent for an empty list.
void sendC2SNormalBatchActivityItems(const std::vector<int>& ids);
void sendC2SBuyLimitedTimeGiftPack(int id);
void sendC2SSpinDailySlot();
void sendC2SClaimDailySlotReward();
void sendC2SSpin3X3Slot(int slotId);
void sendC2SClaim3X3SlotReward(int slotId);
void sendC2SDrawTreasureBox(int drawType, int useGold);
void sendC2SBuyGrowthFund();
void sendC2SGetGrowthFunReward(int lv);
void sendC2SClaimMonthlyCard();
void sendC2SClaimWeeklyCard();
void sendC2SClaimCumulativeSignReward();
void sendC2SClaimConsecutiveSignReward(int day);
void sendC2SGetGrowthFundRewardSucceed();

}  // namespace korvane::ProtoBuilder
