#pragma once
// Tasks: screens whose classes are not built yet. Each alias is replaced by the real class.
#include "src/app/views/StandInScreen.h"
#include "src/app/views/Task/TaskLayer.h"

namespace korvane {

using StoryTaskLayer = StandIn<"StoryTaskLayer">;
using StoryRewardLayer = StandIn<"StoryRewardLayer">;

}  // namespace korvane
