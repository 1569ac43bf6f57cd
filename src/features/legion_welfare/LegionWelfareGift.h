#pragma once
// One welfare gift as the welfare page and the gift list draw it: the reward icon with its count and the
// name below it, wrapped to the cell; a tap opens the gift's item card.
#include <memory>

#include "engine/ui/Widget.h"
#include "src/features/legion_welfare/LegionWelfareRules.h"

namespace korvane::legion {

inline constexpr float kGiftCellWidth = 110, kGiftCellHeight = 130;

std::shared_ptr<engine::ui::Widget> giftCell(const GiftInfo& gift);

}  // namespace korvane::legion
