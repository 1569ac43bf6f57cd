// The campaign area's front door: the chapter and mission screens.
// Each screen by its registry name with its layout file; src/main/screens.cpp lists the areas.
#include "src/features/campaign/ChapterLayer.h"
#include "src/features/campaign/MissionInfoPopup.h"
#include "src/features/campaign/PopupSweepResult.h"
#include "src/features/campaign/SelectMissionLayer.h"
#include "src/features/campaign/SelectMissionMenu.h"
#include "src/ui/LayerManager.h"

namespace korvane {

void registerCampaignArea() {
    using L = LayerManager;
    L::add<ChapterLayer>("ChapterLayer", "ChapterLayer.csb");
    L::add<SelectMissionLayer>("SelectMissionLayer", "SelectMissionLayer.csb");
    L::add<MissionInfoPopup>("Popup05", "Popup05.csb");
    L::add<PopupSweepResult>("PopupSweepResult", "PopupSweepResult.csb");
    L::add<SelectMissionMenu>("SelectMissionMenu", "SelectMissionMenu.csb");
}

}  // namespace korvane
