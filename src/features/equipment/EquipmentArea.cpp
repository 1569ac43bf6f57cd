// The equipment area's front door: the equipment screens.
// Each screen by its registry name with its layout file; src/main/screens.cpp lists the areas.
#include "src/features/equipment/CheckEquipLayer.h"
#include "src/features/equipment/EquipLayer.h"
#include "src/features/equipment/EquipStorageLayer.h"
#include "src/features/equipment/EquipUpgradeLayer.h"
#include "src/features/equipment/EquipViewLayer.h"
#include "src/features/equipment/ExtractEquipLayer.h"
#include "src/features/equipment/PopupEquipmentShardShow.h"
#include "src/features/equipment/ReceiveEquipLayer.h"
#include "src/features/equipment/SuitLayer.h"
#include "src/ui/LayerManager.h"

namespace korvane {

// Binds each screen class to the string that callers hand to LayerManager. The compiler cannot
// check these strings, so a name changed here must change at its callers too: ExtractEquipLayer,
// for one, opens "EquipLayer" and "ReceiveEquipLayer" by name.
void registerEquipmentArea() {
    using L = LayerManager;
    // The layout file need not share the registry name: this screen loads ArmyEquipLayer.csb,
    // while the other eight use their own name plus .csb.
    L::add<EquipLayer>("EquipLayer", "ArmyEquipLayer.csb");
    L::add<EquipStorageLayer>("EquipStorageLayer", "EquipStorageLayer.csb");
    L::add<EquipViewLayer>("EquipViewLayer", "EquipViewLayer.csb");
    L::add<EquipUpgradeLayer>("EquipUpgradeLayer", "EquipUpgradeLayer.csb");
    L::add<ReceiveEquipLayer>("ReceiveEquipLayer", "ReceiveEquipLayer.csb");
    L::add<ExtractEquipLayer>("ExtractEquipLayer", "ExtractEquipLayer.csb");
    L::add<CheckEquipLayer>("CheckEquipLayer", "CheckEquipLayer.csb");
    L::add<SuitLayer>("SuitLayer", "SuitLayer.csb");
    L::add<PopupEquipmentShardShow>("PopupEquipmentShardShow", "PopupEquipmentShardShow.csb");
}

}  // namespace korvane
