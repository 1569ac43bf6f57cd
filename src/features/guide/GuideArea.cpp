// The guide area's front door: the opening animation.
// Each screen by its registry name with its layout file; src/main/screens.cpp lists the areas.
#include "src/features/guide/NoviceAnimationLayer.h"
#include "src/ui/LayerManager.h"

namespace korvane {

void registerGuideArea() {
    using L = LayerManager;
    L::add<NoviceAnimationLayer>("NoviceAnimationLayer", L::kInCode);
}

}  // namespace korvane
