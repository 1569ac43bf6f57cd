// The tasks area's front door: the quest and story-task screens.
// Each screen by its registry name with its layout file; src/main/screens.cpp lists the areas.
#include "src/features/tasks/StoryTaskLayer.h"
#include "src/features/tasks/TaskLayer.h"
#include "src/ui/LayerManager.h"

namespace korvane {

void registerTasksArea() {
    using L = LayerManager;
    L::add<TaskLayer>("TaskLayer", "TaskLayer.csb");
    L::add<StoryTaskLayer>("StoryTaskLayer", "StoryTaskLayer.csb");
    L::add<StoryRewardLayer>("StoryRewardLayer", "");
}

}  // namespace korvane
