#pragma once
// VIP: screens whose classes are not built yet. Each alias is replaced by the real class.
#include "src/app/views/StandInScreen.h"

namespace korvane {

using VipLayer = StandIn<"VipLayer">;
using GoldNotEnoughLayer = StandIn<"GoldNotEnoughLayer">;

}  // namespace korvane
