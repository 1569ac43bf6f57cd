// The dominion area's front door: the nine-district map.
// Each screen by its registry name with its layout file; src/main/screens.cpp lists the areas.
#include "src/features/dominion/DominionWar.h"
#include "src/ui/LayerManager.h"

namespace korvane {

void registerDominionArea() {
    using L = LayerManager;
    L::add<DominionWar>("DominionWar", "DominionWar.csb");
}

}  // namespace korvane
