// The castle war area's front door: the super castle, castle-war reports and the fortress list.
// Each screen by its registry name with its layout file; src/main/screens.cpp lists the areas.
#include "src/features/castle_war/AttackFortressLayer.h"
#include "src/features/castle_war/CastleWarReport.h"
#include "src/features/castle_war/SuperCastleLayer.h"
#include "src/features/castle_war/SuperCastleReportLayer.h"
#include "src/ui/LayerManager.h"

namespace korvane {

void registerCastleWarArea() {
    using L = LayerManager;
    L::add<SuperCastleLayer>("SuperCastleLayer", "SuperCastleLayer.csb");
    L::add<SuperCastleReportLayer>("SuperCastleReportLayer", "SuperCastleReportLayer.csb");
    L::add<CastleWarReport>("EmpireBldgReport", "EmpireBldgReport.csb");
    L::add<AttackFortressLayer>("AttackFortressLayer", "SeekNearbyLayer.csb");
}

}  // namespace korvane
