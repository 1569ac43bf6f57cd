#pragma once
// Equipment: screens whose classes are not built yet. Each alias is replaced by the real class.
#include "src/app/views/StandInScreen.h"

namespace korvane {

using EquipLayer = StandIn<"EquipLayer">;
using EquipStorageLayer = StandIn<"EquipStorageLayer">;
using EquipViewLayer = StandIn<"EquipViewLayer">;
using EquipUpgradeLayer = StandIn<"EquipUpgradeLayer">;
using ReceiveEquipLayer = StandIn<"ReceiveEquipLayer">;
using ExtractEquipLayer = StandIn<"ExtractEquipLayer">;
using CheckEquipLayer = StandIn<"CheckEquipLayer">;
using SuitLayer = StandIn<"SuitLayer">;
using PopupEquipmentShardShow = StandIn<"PopupEquipmentShardShow">;

}  // namespace korvane
