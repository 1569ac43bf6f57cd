#pragma once
// Legion, legion wars and castles: screens whose classes are not built yet. Each alias is replaced by the real class.
#include "src/app/views/StandInScreen.h"

namespace korvane {

using SuperCastleReportLayer = StandIn<"SuperCastleReportLayer">;
using EmpireBldgReport = StandIn<"EmpireBldgReport">;

}  // namespace korvane
