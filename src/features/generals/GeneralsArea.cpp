// The generals area's front door: the general card screens.
// Each screen by its registry name with its layout file; src/main/screens.cpp lists the areas.
#include "src/features/generals/GeneralAdvancedLayer.h"
#include "src/features/generals/GeneralBookLayer.h"
#include "src/features/generals/GeneralLevelUpLayer.h"
#include "src/features/generals/GeneralPropertyLayer.h"
#include "src/features/generals/GeneralRecruitLayer.h"
#include "src/features/generals/MilitarySchoolLayer.h"
#include "src/ui/LayerManager.h"

namespace korvane {

void registerGeneralsArea() {
    using L = LayerManager;
    L::add<generals::MilitarySchoolLayer>("MilitarySchoolLayer", "MilitarySchoolLayer.csb");
    L::add<generals::GeneralBookLayer>("GeneralBookLayer", "GeneralBookLayer.csb");
    L::add<generals::GeneralRecruitLayer>("GeneralRecruitLayer", "GeneralRecruitLayer.csb");
    L::add<generals::GeneralAdvancedLayer>("GeneralAdvancedLayer", "GeneralAdvancedLayer.csb");
    L::add<generals::GeneralLevelUpLayer>("GeneralLevelUpLayer", "GeneralLevelUpLayer.csb");
    L::add<generals::GeneralPropertyLayer>("GeneralPropertyLayer", "GeneralPropertyLayer.csb");
}

}  // namespace korvane
