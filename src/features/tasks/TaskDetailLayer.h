#pragma once
// What a quest, a daily box or a story quest gives: title, progress and a grid of reward cells.
#include <string>

#include "engine/core/Value.h"
#include "src/ui/ViewBase.h"

namespace korvane {

class TaskDetailLayer : public ViewClass<> {
public:
    // options: {IsActiveTask} for a daily box (id 1 to 8), {IsStoryTask} for a story quest, else a quest.
    TaskDetailLayer(int id, const engine::Value& options = {});

private:
    void fillRewards(const std::string& reward);
};

}  // namespace korvane
