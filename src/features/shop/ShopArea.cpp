// The shop area's front door: the shop and the buy popup.
// Each screen by its registry name with its layout file; src/main/screens.cpp lists the areas.
#include "src/features/shop/BuyLayer.h"
#include "src/features/shop/ShopLayer.h"
#include "src/ui/LayerManager.h"

namespace korvane {

void registerShopArea() {
    using L = LayerManager;
    L::add<ShopLayer>("ShopLayer", "ShopLayer.csb");
    L::add<BuyLayer>("BuyLayer", "BuyLayer.csb");
}

}  // namespace korvane
