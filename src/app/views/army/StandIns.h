#pragma once
// Army and troops: screens whose classes are not built yet. Each alias is replaced by the real class.
#include "src/app/views/StandInScreen.h"

namespace korvane {

using TroopsDetailsLayer = StandIn<"TroopsDetailsLayer">;
using AdvanceTankLayer = StandIn<"AdvanceTankLayer">;
using TankDetailLayer = StandIn<"TankDetailLayer">;
using EnemyStrikeLayer = StandIn<"EnemyStrikeLayer">;

}  // namespace korvane
