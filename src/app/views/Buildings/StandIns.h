#pragma once
// Buildings, research, and tank and item production: screens whose classes are not built yet. Each alias
// is replaced by the real class.
#include "src/app/views/StandInScreen.h"

namespace korvane {

using TankFactoryLayer = StandIn<"TankFactoryLayer", true>;
using RefitLayer = StandIn<"RefitLayer">;
using ManuFactoryLayer = StandIn<"ManuFactoryLayer">;
using ResProduceLayer = StandIn<"ResProduceLayer">;
using ChariotProduceLayer = StandIn<"ChariotProduceLayer">;

}  // namespace korvane
