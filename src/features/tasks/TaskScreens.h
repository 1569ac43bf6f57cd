#pragma once
// Tasks: every screen of the area is built; the registry includes them from here.
#include "src/features/tasks/StoryTaskLayer.h"
#include "src/features/tasks/TaskLayer.h"
