// The battle area's front door: the battle playback and its result.
// Each screen by its registry name with its layout file; src/main/screens.cpp lists the areas.
#include "src/features/battle/BattleLayer.h"
#include "src/features/battle/ResultLayer.h"
#include "src/ui/LayerManager.h"

namespace korvane {

void registerBattleArea() {
    using L = LayerManager;
    L::add<BattleLayer>("BattleLayer", "BattleLayer.csb");
    L::add<ResultLayer>("ResultLayer", "ResultLayer.csb");
}

}  // namespace korvane
