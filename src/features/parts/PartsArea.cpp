// The parts area's front door: the tank-part screens.
// Each screen by its registry name with its layout file; src/main/screens.cpp lists the areas.
#include "src/features/parts/PartsLayer.h"
#include "src/features/parts/PartsWarehouseLayer.h"
#include "src/ui/LayerManager.h"

namespace korvane {

void registerPartsArea() {
    using L = LayerManager;
    L::add<PartsLayer>("PartsLayer", "PartsLayer.csb");
    L::add<PartsWarehouseLayer>("PartsWarehouseLayer", "PartsWarehouseLayer.csb");
}

}  // namespace korvane
