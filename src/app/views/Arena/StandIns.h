#pragma once
// Arena: screens whose classes are not built yet. Each alias is replaced by the real class.
#include "src/app/views/StandInScreen.h"

namespace korvane {

using ArenaReportBox = StandIn<"ArenaReportBox">;
using ArenaLayer = StandIn<"ArenaLayer">;
using PVPExchangeLayer = StandIn<"PVPExchangeLayer">;
using PVPClaimRewardLayer = StandIn<"PVPClaimRewardLayer">;

}  // namespace korvane
