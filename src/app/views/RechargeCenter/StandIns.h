#pragma once
// Shop and recharge: screens whose classes are not built yet. Each alias is replaced by the real class.
#include "src/app/views/StandInScreen.h"

namespace korvane {

using BuyCoinLayer = StandIn<"BuyCoinLayer">;
using ShopLayer = StandIn<"ShopLayer">;

}  // namespace korvane
