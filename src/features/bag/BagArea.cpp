// The bag area's front door: the bag and the resource use.
// Each screen by its registry name with its layout file; src/main/screens.cpp lists the areas.
#include "src/features/bag/BagLayer.h"
#include "src/features/bag/UseResLayer.h"
#include "src/ui/LayerManager.h"

namespace korvane {

void registerBagArea() {
    using L = LayerManager;
    L::add<bag::BagLayer>("PackageLayer", "PackageLayer.csb");
    L::add<UseResLayer>("UseResLayer", "UseResLayer.csb");
}

}  // namespace korvane
