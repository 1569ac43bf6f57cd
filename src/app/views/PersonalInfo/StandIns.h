#pragma once
// Commander: screens whose classes are not built yet. Each alias is replaced by the real class.
#include "src/app/views/StandInScreen.h"

namespace korvane {

using PersonalInfoLayer = StandIn<"PersonalInfoLayer">;
using DecorateLayer = StandIn<"DecorateLayer">;
using FightPowerLayer = StandIn<"FightPowerLayer">;
using PopRename = StandIn<"PopRename">;

}  // namespace korvane
