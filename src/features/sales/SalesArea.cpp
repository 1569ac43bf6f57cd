// The sales area's front door: the limited sales and the recharge goals.
// Each screen by its registry name with its layout file; src/main/screens.cpp lists the areas.
#include "src/features/sales/GrandTotalRechargeLayer.h"
#include "src/features/sales/LimitedOnSale.h"
#include "src/ui/LayerManager.h"

namespace korvane {

void registerSalesArea() {
    using L = LayerManager;
    L::add<LimitedOnSale>("LimitedOnSale", "LimitedOnSale.csb");
    L::add<GrandTotalRechargeLayer>("GrandTotalRechargeLayer", "GrandTotalRechargeLayer.csb");
}

}  // namespace korvane
