#pragma once
// The generals' screens as the screen list registers them.
#include "src/features/generals/GeneralAdvancedLayer.h"
#include "src/features/generals/GeneralBookLayer.h"
#include "src/features/generals/GeneralLevelUpLayer.h"
#include "src/features/generals/GeneralPropertyLayer.h"
#include "src/features/generals/GeneralRecruitLayer.h"
#include "src/features/generals/MilitarySchoolLayer.h"

namespace korvane {

using MilitarySchool::GeneralAdvancedLayer;
using MilitarySchool::GeneralBookLayer;
using MilitarySchool::GeneralLevelUpLayer;
using MilitarySchool::GeneralPropertyLayer;
using MilitarySchool::GeneralRecruitLayer;
using MilitarySchool::MilitarySchoolLayer;

}  // namespace korvane
