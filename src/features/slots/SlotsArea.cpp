// The slots area's front door: the daily slot, the 3x3 slot and the treasure search.
// Each screen by its registry name with its layout file; src/main/screens.cpp lists the areas.
#include "src/features/slots/DailyBonusLayer.h"
#include "src/features/slots/FindLayer.h"
#include "src/features/slots/SlotMachinePopup.h"
#include "src/ui/LayerManager.h"

namespace korvane {

void registerSlotsArea() {
    using L = LayerManager;
    L::add<FindLayer>("FindLayer", "FindLayer.csb");
    L::add<DailyBonusLayer>("DailyBonusLayer", "DailyBonusLayer.csb");
    L::add<SlotMachinePopup>("PopupSlot3X3", "PopupSlot3X3.csb");
}

}  // namespace korvane
