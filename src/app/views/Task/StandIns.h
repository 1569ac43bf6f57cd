#pragma once
// Tasks: every screen of the area is built; the registry includes them from here.
#include "src/app/views/Task/StoryTaskLayer.h"
#include "src/app/views/Task/TaskLayer.h"
