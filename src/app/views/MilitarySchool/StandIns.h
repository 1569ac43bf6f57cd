#pragma once
// Generals: screens whose classes are not built yet. Each alias is replaced by the real class.
#include "src/app/views/StandInScreen.h"

namespace korvane {

using MilitarySchoolLayer = StandIn<"MilitarySchoolLayer">;
using GeneralBookLayer = StandIn<"GeneralBookLayer">;
using GeneralRecruitLayer = StandIn<"GeneralRecruitLayer">;
using GeneralAdvancedLayer = StandIn<"GeneralAdvancedLayer">;
using GeneralLevelUpLayer = StandIn<"GeneralLevelUpLayer">;
using GeneralPropertyLayer = StandIn<"GeneralPropertyLayer">;

}  // namespace korvane
