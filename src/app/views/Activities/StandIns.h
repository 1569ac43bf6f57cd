#pragma once
// Activities and rewards: screens whose classes are not built yet. Each alias is replaced by the real class.
#include "src/app/views/StandInScreen.h"

namespace korvane {

using FindLayer = StandIn<"FindLayer">;
using DailyBonusLayer = StandIn<"DailyBonusLayer">;
using PopupSlot3X3 = StandIn<"PopupSlot3X3">;

}  // namespace korvane
