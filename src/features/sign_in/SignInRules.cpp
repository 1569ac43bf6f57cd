/*
 * Pure decisions on sign-in days, calendar windows and the growth fund, computed from the
 * arguments alone. The calendar hangs on the first unclaimed day, from which both the claim button
 * and the window limits follow.
 */
#include "src/features/sign_in/SignInRules.h"

#include <algorithm>

namespace korvane::sign_in {

// Day d is bit d - 1, so a flag of 5 marks days 1 and 3. The range check keeps the shift within
// the 32 bits.
bool dayClaimed(std::int32_t flag, int day) {
    if (day < 1 || day > kFlagDays) return false;
    return (static_cast<std::uint32_t>(flag) >> (day - 1)) & 1u;
}

ClaimButton consecutiveButton(int day, int count, std::int32_t flag) {
    // A day past what the flag carries can never be marked claimed, so it is never offered.
    if (day > count || day > kFlagDays) return {kUnreached, false};
    if (dayClaimed(flag, day)) return {kClaimed, false};
    return {kClaim, true};
}

int firstUnclaimedDay(const proto::ContSignProto& sign) {
    return sign.cumulativenum() - sign.cumulativerewardnum() + 1;
}

// With cumulativenum 10 and cumulativerewardnum 3, the first unclaimed day is 8 and days 8 to 10
// are ready.
int getLoginRewardStateByDay(int day, const proto::ContSignProto& sign) {
    const int place = day - firstUnclaimedDay(sign) + 1;
    return place >= 1 && place <= sign.cumulativerewardnum() ? LOGIN_REWARD_RECEIVE : LOGIN_REWARD_UNREACH;
}

ClaimButton cumulativeButton(int day, const proto::ContSignProto& sign) {
    if (day == firstUnclaimedDay(sign) && getLoginRewardStateByDay(day, sign) == LOGIN_REWARD_RECEIVE)
        return {kTake, true};
    return {kTake, false};
}

Window windowFrom(int first, int rows) { return {first, std::min(first + kWindowDays - 1, rows)}; }

// With 12 rows, 6-10 moves to 9-13 and is pulled back to 8-12, keeping five days.
std::optional<Window> pastBottom(Window w, int rows) {
    if (w.end >= rows) return std::nullopt;
    w.start += kWindowStep;
    w.end = w.start + kWindowDays - 1;
    if (w.end > rows) w = {std::max(1, rows - kWindowDays + 1), rows};
    return w;
}

// With first day 6, 8-12 would move to 5-9, so it restarts as 6-10.
std::optional<Window> pastTop(Window w, int first, int rows) {
    if (w.start <= first) return std::nullopt;
    w.start -= kWindowStep;
    w.end -= kWindowStep;
    if (w.start < first) w = windowFrom(first, rows);
    return w;
}

bool fundBought(const proto::GrowthFundProto* record) { return record && record->buygrowthfundtime() > 0; }

ClaimButton fundRow(int buildLevel, const proto::GrowthFundProto* record, int commandCenterLevel) {
    if (record) {
        const auto& got = record->growthfundgotten();
        if (std::find(got.begin(), got.end(), buildLevel) != got.end()) return {kClaimed, false};
    }
    if (fundBought(record) && buildLevel <= commandCenterLevel) return {kTake, true};
    return {kUnreached, false};
}

BuyStep buyStep(std::optional<int> vipLevel, std::int64_t gold) {
    if (!vipLevel || *vipLevel < kFundVip) return BuyStep::VipLow;
    if (gold < kFundPrice) return BuyStep::GoldShort;
    return BuyStep::Confirm;
}

}  // namespace korvane::sign_in
