#pragma once
// Activities and rewards: screens whose classes are not built yet. Each alias is replaced by the real class.
#include "src/app/views/StandInScreen.h"

namespace korvane {

using LimitedOnSale = StandIn<"LimitedOnSale">;
using GrandTotalRechargeLayer = StandIn<"GrandTotalRechargeLayer">;

}  // namespace korvane
