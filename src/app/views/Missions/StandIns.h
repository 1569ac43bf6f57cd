#pragma once
// Battle and campaign: screens whose classes are not built yet. Each alias is replaced by the real class.
#include "src/app/views/StandInScreen.h"

namespace korvane {

using Popup05 = StandIn<"Popup05">;
using PopupSweepResult = StandIn<"PopupSweepResult">;

}  // namespace korvane
