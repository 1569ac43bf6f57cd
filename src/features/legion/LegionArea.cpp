// The legion area's front door: the legion list, scene, information page, news and popups.
// Each screen by its registry name with its layout file; src/main/screens.cpp lists the areas.
#include "src/features/legion/LegionInfoLayer.h"
#include "src/features/legion/LegionLayer.h"
#include "src/features/legion/LegionListLayer.h"
#include "src/features/legion/LegionNewsLayer.h"
#include "src/features/legion/PopupApprovals.h"
#include "src/features/legion/PopupLegionEdit.h"
#include "src/features/legion/PopupLegionPrivilege.h"
#include "src/ui/LayerManager.h"

namespace korvane {

void registerLegionArea() {
    using L = LayerManager;
    L::add<LegionListLayer>("ArmyGroupLayer", "ArmyGroupLayer.csb");
    L::add<LegionNewsLayer>("LegoinNewsLayer", "LegoinNewsLayer.csb");
    L::add<LegionInfoLayer>("LegoinInfoLayer", "LegoinInfoLayer.csb");
    L::add<PopLegionRename>("PopGuildReName", "PopGuildReName.csb");
    L::add<PopupApprovals>("PopupApprovals", "PopupApprovals.csb");
    L::add<PopupLegionEdit>("PopupGuildEdit", "PopupGuildEdit.csb");
    L::add<OtherLegionScan>("OtherGuildScan", "OtherGuildScan.csb");
    L::add<PopupLegionPrivilege>("PopupGuildPrivilege", "PopupGuildPrivilege.csb");
    L::add<LegionLayer>("LegoinLayer", "LegoinLayer.csb");
    L::add<FieldTrials>("FieldTrials", "FieldTrials.csb");
}

}  // namespace korvane
