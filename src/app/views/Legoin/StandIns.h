#pragma once
// Legion, legion wars and castles: screens whose classes are not built yet. Each alias is replaced by the real class.
#include "src/app/views/StandInScreen.h"

namespace korvane {

using LegoinHallLayer = StandIn<"LegoinHallLayer">;
using LegoinScienceLayer = StandIn<"LegoinScienceLayer">;
using LegoinWelfareLayer = StandIn<"LegoinWelfareLayer">;
using LegoinNewsLayer = StandIn<"LegoinNewsLayer">;
using LegoinStoreLayer = StandIn<"LegoinStoreLayer">;
using Popup04 = StandIn<"Popup04">;
using Popup09 = StandIn<"Popup09">;
using Popup10 = StandIn<"Popup10">;
using PopupDistributionMember = StandIn<"PopupDistributionMember">;
using PopupInputDistributeDetail = StandIn<"PopupInputDistributeDetail">;
using PopExchange = StandIn<"PopExchange">;
using LegoinInstanceLayer = StandIn<"LegoinInstanceLayer">;
using SuperCastleLayer = StandIn<"SuperCastleLayer">;
using SuperCastleReportLayer = StandIn<"SuperCastleReportLayer">;
using EmpireBldgReport = StandIn<"EmpireBldgReport">;
using GuildWarLayer = StandIn<"GuildWarLayer">;
using AttackFortressLayer = StandIn<"AttackFortressLayer">;

}  // namespace korvane
