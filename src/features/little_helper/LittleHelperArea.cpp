// The little helper area's front door: the little helper's menu.
// Each screen by its registry name with its layout file; src/main/screens.cpp lists the areas.
#include "src/features/little_helper/PopupLittleHelper.h"
#include "src/ui/LayerManager.h"

namespace korvane {

void registerLittleHelperArea() {
    using L = LayerManager;
    L::add<PopupLittleHelper>("PopupLittleHelper", "PopupLittleHelper.csb");
}

}  // namespace korvane
