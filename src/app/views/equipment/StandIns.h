#pragma once
// Equipment: screens whose classes are not built yet. Each alias is replaced by the real class.
#include "src/app/views/StandInScreen.h"

namespace korvane {

using EquipStorageLayer = StandIn<"EquipStorageLayer">;
using EquipUpgradeLayer = StandIn<"EquipUpgradeLayer">;
using ReceiveEquipLayer = StandIn<"ReceiveEquipLayer">;
using ExtractEquipLayer = StandIn<"ExtractEquipLayer">;

}  // namespace korvane
