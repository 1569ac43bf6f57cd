#pragma once
// Battle and campaign: screens whose classes are not built yet. Each alias is replaced by the real class.
#include "src/app/views/StandInScreen.h"

namespace korvane {

using ChapterLayer = StandIn<"ChapterLayer">;
using SelectMissionLayer = StandIn<"SelectMissionLayer">;
using SelectMissionMenu = StandIn<"SelectMissionMenu">;

}  // namespace korvane
