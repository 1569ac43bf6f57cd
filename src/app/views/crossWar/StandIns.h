#pragma once
// Cross-server war: screens whose classes are not built yet. Each alias is replaced by the real class.
#include "src/app/views/StandInScreen.h"

namespace korvane {

using CrossWarLayer = StandIn<"CrossWarLayer">;

}  // namespace korvane
