#pragma once
// The generals' screens as the screen list registers them.
#include "src/features/generals/GeneralAdvancedLayer.h"
#include "src/features/generals/GeneralBookLayer.h"
#include "src/features/generals/GeneralLevelUpLayer.h"
#include "src/features/generals/GeneralPropertyLayer.h"
#include "src/features/generals/GeneralRecruitLayer.h"
#include "src/features/generals/MilitarySchoolLayer.h"

namespace korvane {

using generals::GeneralAdvancedLayer;
using generals::GeneralBookLayer;
using generals::GeneralLevelUpLayer;
using generals::GeneralPropertyLayer;
using generals::GeneralRecruitLayer;
using generals::MilitarySchoolLayer;

}  // namespace korvane
