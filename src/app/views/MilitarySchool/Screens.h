#pragma once
// The generals' screens as the screen list registers them.
#include "src/app/views/MilitarySchool/GeneralAdvancedLayer.h"
#include "src/app/views/MilitarySchool/GeneralBookLayer.h"
#include "src/app/views/MilitarySchool/GeneralLevelUpLayer.h"
#include "src/app/views/MilitarySchool/GeneralPropertyLayer.h"
#include "src/app/views/MilitarySchool/GeneralRecruitLayer.h"
#include "src/app/views/MilitarySchool/MilitarySchoolLayer.h"

namespace korvane {

using MilitarySchool::GeneralAdvancedLayer;
using MilitarySchool::GeneralBookLayer;
using MilitarySchool::GeneralLevelUpLayer;
using MilitarySchool::GeneralPropertyLayer;
using MilitarySchool::GeneralRecruitLayer;
using MilitarySchool::MilitarySchoolLayer;

}  // namespace korvane
