// The arena area's front door: the arena, its report box, points shop and rank reward.
// Each screen by its registry name with its layout file; src/main/screens.cpp lists the areas.
#include "src/features/arena/ArenaLayer.h"
#include "src/features/arena/ArenaScreens.h"
#include "src/ui/LayerManager.h"

namespace korvane {

void registerArenaArea() {
    using L = LayerManager;
    L::add<ArenaReportBox>("ArenaReportBox", "ArenaReportBox.csb");
    L::add<ArenaLayer>("ArenaLayer", "ArenaLayer.csb");
    L::add<PVPExchangeLayer>("PVPExchangeLayer", "PVPExchangeLayer.csb");
    L::add<PVPClaimRewardLayer>("PVPClaimRewardLayer", "PVPClaimRewardLayer.csb");
}

}  // namespace korvane
