// The world map area's front door: the world map's cards and popups.
// Each screen by its registry name with its layout file; src/main/screens.cpp lists the areas.
#include "src/features/world_map/NearbyLayer.h"
#include "src/features/world_map/PopWorldIntroduce.h"
#include "src/features/world_map/PopupLegionWarNotice.h"
#include "src/features/world_map/PopupSuperCastleIncrease.h"
#include "src/features/world_map/WorldCards.h"
#include "src/ui/LayerManager.h"

namespace korvane {

void registerWorldMapArea() {
    using L = LayerManager;
    L::add<NpcCityLayer>("NpcCityLayer", "NpcCityLayer.csb");
    L::add<TargetInfoLayer>("TargetInfoLayer", "TargetInfoLayer.csb");
    L::add<NearbyLayer>("NearbyLayer", "SeekNearbyLayer.csb");
    L::add<PlayerScanPop>("PlayerScanPop", "PlayerScanPop.csb");
    L::add<BookmarkPopup>("Popup12", "Popup12.csb");
    L::add<PopupSuperCastleIncrease>("PopupSuperCastleIncrease", "PopupSuperCastleIncrease.csb");
    L::add<PopupLegionWarNotice>("PopupGuildWarNotice", "PopupGuildWarNotice.csb");
    L::add<PopWorldIntroduce>("PopWorldIntroduce", "PopWorldIntroduce.csb");
}

}  // namespace korvane
