#pragma once
// Bag: screens whose classes are not built yet. Each alias is replaced by the real class.
#include "src/app/views/StandInScreen.h"

namespace korvane {

using PackageLayer = StandIn<"PackageLayer">;
using BuyLayer = StandIn<"BuyLayer">;
using UseResLayer = StandIn<"UseResLayer">;

}  // namespace korvane
