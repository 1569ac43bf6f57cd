// The vip area's front door: the VIP page and the not-enough-gold popup.
// Each screen by its registry name with its layout file; src/main/screens.cpp lists the areas.
#include "src/features/vip/GoldNotEnoughLayer.h"
#include "src/features/vip/VipLayer.h"
#include "src/ui/LayerManager.h"

namespace korvane {

void registerVipArea() {
    using L = LayerManager;
    L::add<VipLayer>("VipLayer", "VipLayer.csb");
    L::add<GoldNotEnoughLayer>("GoldNotEnoughLayer", "GoldNotEnoughLayer.csb");
}

}  // namespace korvane
