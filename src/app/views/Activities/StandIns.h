#pragma once
// Activities and rewards: screens whose classes are not built yet. Each alias is replaced by the real class.
#include "src/app/views/StandInScreen.h"

namespace korvane {

using ActivityLayer = StandIn<"ActivityLayer">;
using LimitedOnSale = StandIn<"LimitedOnSale">;
using FindLayer = StandIn<"FindLayer">;
using GrandTotalRechargeLayer = StandIn<"GrandTotalRechargeLayer">;
using DailyBonusLayer = StandIn<"DailyBonusLayer">;
using CDKeyLayer = StandIn<"CDKeyLayer">;
using PopGetMonthlyCardReward = StandIn<"PopGetMonthlyCardReward">;
using PopGetWeeklyCardReward = StandIn<"PopGetWeeklyCardReward">;
using PopupSlot3X3 = StandIn<"PopupSlot3X3">;
using FirstChargePop = StandIn<"FirstChargePop">;
using SecondDayLogin = StandIn<"SecondDayLogin">;

}  // namespace korvane
