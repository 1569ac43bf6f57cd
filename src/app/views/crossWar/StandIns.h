#pragma once
// Cross-server war: screens whose classes are not built yet. Each alias is replaced by the real class.
#include "src/app/views/StandInScreen.h"

namespace korvane {

using CrossWarMilitaryBaseInfoLayer = StandIn<"CrossWarMilitaryBaseInfoLayer">;
using CrossWarSelectRoom = StandIn<"CrossWarSelectRoom">;
using CrossWarTroopList = StandIn<"CrossWarTroopList">;
using CrossWarMilitaryLayer = StandIn<"CrossWarMilitaryLayer">;
using CrossWarTroopsDetailsLayer = StandIn<"CrossWarTroopsDetailsLayer">;
using CrossWarPopupNotice = StandIn<"CrossWarPopupNotice">;

}  // namespace korvane
