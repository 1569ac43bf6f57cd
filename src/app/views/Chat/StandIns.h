#pragma once
// Chat: screens whose classes are not built yet. Each alias is replaced by the real class.
#include "src/app/views/StandInScreen.h"

namespace korvane {

using ChatLayer = StandIn<"ChatLayer">;
using ChooseChatLayer = StandIn<"ChooseChatLayer">;

}  // namespace korvane
