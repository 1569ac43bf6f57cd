#pragma once
// Tank parts: screens whose classes are not built yet. Each alias is replaced by the real class.
#include "src/app/views/StandInScreen.h"

namespace korvane {

using PartsLayer = StandIn<"PartsLayer">;
using PartsWarehouseLayer = StandIn<"PartsWarehouseLayer">;

}  // namespace korvane
