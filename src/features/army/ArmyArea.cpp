// The army area's front door: the army and troop screens.
// Each screen by its registry name with its layout file; src/main/screens.cpp lists the areas.
#include "src/features/army/ArmyDetails.h"
#include "src/features/army/ArmyLayer.h"
#include "src/features/army/ChooseArmyLayer.h"
#include "src/ui/LayerManager.h"

namespace korvane {

void registerArmyArea() {
    using L = LayerManager;
    L::add<ArmyLayer>("ArmyLayer", "ArmyLayer.csb");
    L::add<TroopsDetailsLayer>("TroopsDetailsLayer", "TroopsDetailsLayer.csb");
    L::add<AdvanceTankLayer>("AdvanceTankLayer", "AdvanceTankLayer.csb");
    L::add<TankDetailLayer>("TankDetailLayer", "TankDetailLayer.csb");
    L::add<ChooseArmyLayer>("ChooseArmyLayer", "ChooseArmyLayer.csb");
    L::add<EnemyStrikeLayer>("EnemyStrikeLayer", "EnemyStrikeLayer.csb");
}

}  // namespace korvane
