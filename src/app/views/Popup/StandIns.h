#pragma once
// Generic dialogs: screens whose classes are not built yet. Each alias is replaced by the real class.
#include "src/app/views/StandInScreen.h"

namespace korvane {

using NoticeLayer = StandIn<"NoticeLayer">;
using Popup02 = StandIn<"Popup02">;
using Popup06 = StandIn<"Popup06">;
using Popup07 = StandIn<"Popup07">;
using Popup08 = StandIn<"Popup08">;

}  // namespace korvane
