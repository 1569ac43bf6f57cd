// The legion economy area's front door: the hall, science, store and their popups.
// Each screen by its registry name with its layout file; src/main/screens.cpp lists the areas.
#include "src/features/legion_economy/LegionHallLayer.h"
#include "src/features/legion_economy/LegionScienceLayer.h"
#include "src/features/legion_economy/LegionStoreLayer.h"
#include "src/features/legion_economy/PopExchange.h"
#include "src/features/legion_economy/ScienceDonationPopup.h"
#include "src/ui/LayerManager.h"

namespace korvane {

void registerLegionEconomyArea() {
    using L = LayerManager;
    L::add<LegionHallLayer>("LegoinHallLayer", "LegoinHallLayer.csb");
    L::add<LegionScienceLayer>("LegoinScienceLayer", "LegoinScienceLayer.csb");
    L::add<LegionStoreLayer>("LegoinStoreLayer", "LegoinStoreLayer.csb");
    L::add<ScienceDonationPopup>("Popup04", "Popup04.csb");
    L::add<PopExchange>("PopExchange", "PopExchange.csb");
}

}  // namespace korvane
