// The commander area's front door: the commander's page, decorations, fight power and renaming.
// Each screen by its registry name with its layout file; src/main/screens.cpp lists the areas.
#include "src/features/commander/DecorateLayer.h"
#include "src/features/commander/FightPowerLayer.h"
#include "src/features/commander/PersonalInfoLayer.h"
#include "src/features/commander/PopRename.h"
#include "src/ui/LayerManager.h"

namespace korvane {

void registerCommanderArea() {
    using L = LayerManager;
    L::add<PersonalInfoLayer>("PersonalInfoLayer", "PersonalInfoLayer.csb");
    L::add<DecorateLayer>("DecorateLayer", "DecorateLayer.csb");
    L::add<FightPowerLayer>("FightPowerLayer", "FightPowerLayer.csb");
    L::add<PopRename>("PopRename", "PopRename.csb");
}

}  // namespace korvane
