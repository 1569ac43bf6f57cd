// The recharge area's front door: the gold purchase.
// Each screen by its registry name with its layout file; src/main/screens.cpp lists the areas.
#include "src/features/recharge/BuyCoinLayer.h"
#include "src/ui/LayerManager.h"

namespace korvane {

void registerRechargeArea() {
    using L = LayerManager;
    L::add<BuyCoinLayer>("BuyCoinLayer", "GotCoinLayer.csb");
}

}  // namespace korvane
