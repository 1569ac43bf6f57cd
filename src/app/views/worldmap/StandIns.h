#pragma once
// World map: screens whose classes are not built yet. Each alias is replaced by the real class.
#include "src/app/views/StandInScreen.h"

namespace korvane {

using NpcCityLayer = StandIn<"NpcCityLayer">;
using TargetInfoLayer = StandIn<"TargetInfoLayer">;
using NearbyLayer = StandIn<"NearbyLayer">;
using PlayerScanPop = StandIn<"PlayerScanPop">;
using Popup12 = StandIn<"Popup12">;
using PopWorldIntroduce = StandIn<"PopWorldIntroduce">;

}  // namespace korvane
