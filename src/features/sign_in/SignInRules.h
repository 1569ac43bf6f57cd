#pragma once
// The rules of the sign-in gifts and the growth fund, without nodes: which day's claim is open, the five-day
// window of the cumulative calendar and its moves, the growth fund's rows and the checks before a purchase.
// The growth fund's screen is InvestLayer (src/features/activities). The reward slots both sign-in screens draw are
// SignIn::showRewards (SignInRewards.h). Layouts: tools/gen_signin_layouts.py; the test server's side is
// testserver/areas/SignIn.cpp.
#include <cstdint>
#include <optional>
#include <vector>

#include "proto/ExternalCommonProtocol.pb.h"
#include "src/core/app/TextIds.h"

namespace korvane::sign_in {

inline constexpr TextId kUnreached = txt::signin::NotReached, kClaim = txt::signin::Claim,
                        kClaimed = txt::mail::Claimed, kTake = txt::task::Claim;
inline constexpr int kFlagDays = 31;  // days a claim flag carries

struct ClaimButton {
    int text = kUnreached;
    bool enabled = false;
    bool operator==(const ClaimButton&) const = default;
};

// Consecutive gifts: day (from 1) against the run `count` and the claim bits.
bool dayClaimed(std::int32_t flag, int day);
ClaimButton consecutiveButton(int day, int count, std::int32_t flag);

// Cumulative calendar.
inline constexpr int kWindowDays = 5, kWindowStep = 3;
inline constexpr int LOGIN_REWARD_UNREACH = 0, LOGIN_REWARD_RECEIVE = 1;
// S: the first day not claimed yet.
int firstUnclaimedDay(const proto::ContSignProto& sign);
int getLoginRewardStateByDay(int day, const proto::ContSignProto& sign);
// Only the day a claim takes (S) can be claimed, wherever the window stands.
ClaimButton cumulativeButton(int day, const proto::ContSignProto& sign);
struct Window {
    int start = 1, end = 0;  // days, both shown
    bool operator==(const Window&) const = default;
};
// S to the smaller of S + 4 and N.
Window windowFrom(int first, int rows);
// The moves of a drag past the list's bottom and top; nothing when the window stays.
std::optional<Window> pastBottom(Window w, int rows);
std::optional<Window> pastTop(Window w, int first, int rows);

// Growth fund.
inline constexpr int kFundPrice = 988, kFundVip = 2;
inline constexpr TextId kBuy = txt::shop::Buy2, kBought = txt::shop::Bought, kVipLow = txt::common::GrowthFundNeedsVIP,
                        kAskBuy = txt::common::BuyGrowthFundGold;
ClaimButton fundRow(int buildLevel, const proto::GrowthFundProto* record, int commandCenterLevel);
bool fundBought(const proto::GrowthFundProto* record);
enum class BuyStep { VipLow, GoldShort, Confirm };
// `vipLevel` absent: no VIP record.
BuyStep buyStep(std::optional<int> vipLevel, std::int64_t gold);

}  // namespace korvane::sign_in
