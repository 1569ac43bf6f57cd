#pragma once
// Draws a reward's look on a frame button with an "imgIcon" child, the sale rows' and the goal rows' alike; a
// tap on the button opens the reward's item card.
#include "engine/ui/Widgets.h"
#include "src/features/sales/SaleRules.h"

namespace korvane::sales {

void showRewardIcon(engine::ui::Button& slot, const RewardLook& look);

}  // namespace korvane::sales
