#pragma once
// The go tables: a quest's condition number leads to the screen or view where the quest is done.
#include <nlohmann/json.hpp>

namespace korvane::TaskGo {

enum class Table { Ordinary, Daily, Story, Bar };
// The screen whose go button was tapped; the bar closes nothing.
enum class Caller { TaskScreen, StoryWindow, Bar };

// Runs the entry of `number` in `table` with the quest's data row; false when the table has no entry.
bool run(Table table, int number, Caller caller, const nlohmann::json& row);

}  // namespace korvane::TaskGo
