// The cross war area's front door: the cross-war screens.
// Each screen by its registry name with its layout file; src/main/screens.cpp lists the areas.
#include "src/features/cross_war/CrossWarLayer.h"
#include "src/features/cross_war/CrossWarMilitaryBaseInfoLayer.h"
#include "src/features/cross_war/CrossWarMilitaryLayer.h"
#include "src/features/cross_war/CrossWarPopupNotice.h"
#include "src/features/cross_war/CrossWarSelectRoom.h"
#include "src/features/cross_war/CrossWarTroopList.h"
#include "src/features/cross_war/CrossWarTroopsDetailsLayer.h"
#include "src/ui/LayerManager.h"

namespace korvane {

void registerCrossWarArea() {
    using L = LayerManager;
    L::add<CrossWarMilitaryBaseInfoLayer>("CrossWarMilitaryBaseInfoLayer", "CrossWarMilitaryBaseInfoLayer.csb");
    L::add<CrossWarSelectRoom>("CrossWarSelectRoom", "CrossWarSelectRoom.csb");
    L::add<CrossWarTroopList>("CrossWarTroopList", "CrossWarTroopList.csb");
    L::add<CrossWarMilitaryLayer>("CrossWarMilitaryLayer", "CrossWarMilitaryLayer.csb");
    L::add<CrossWarTroopsDetailsLayer>("CrossWarTroopsDetailsLayer", "CrossWarTroopsDetailsLayer.csb");
    L::add<CrossWarPopupNotice>("CrossWarPopupNotice", "CrossWarPopupNotice.csb");
    L::add<CrossWarLayer>("CrossWarLayer", "CrossWarLayer.csb");
}

}  // namespace korvane
