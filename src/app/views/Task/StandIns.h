#pragma once
// Tasks: screens whose classes are not built yet. Each alias is replaced by the real class.
#include "src/app/views/StandInScreen.h"

namespace korvane {

using TaskLayer = StandIn<"TaskLayer">;
using StoryTaskLayer = StandIn<"StoryTaskLayer">;
using StoryRewardLayer = StandIn<"StoryRewardLayer">;

}  // namespace korvane
