#pragma once
// Draws one equipment item into the nodes of a layout block: the quality frame, the icon, the glow, the level
// badge, the name in the quality colour, the buff name with the value text in green and the wrapped
// description. Every equipment screen and popup uses the same node names for the block.
#include <memory>

#include "engine/render/Types.h"
#include "engine/scene/Node.h"
#include "src/core/app/ColorConfig.h"
#include "src/features/equipment/EquipRules.h"

namespace korvane::EquipView {

inline engine::Color4B color4(Rgb c) { return {c.r, c.g, c.b, 255}; }
inline engine::Color3B color3(Rgb c) { return {c.r, c.g, c.b}; }

// Frame "imgFrame" (a button) with "imgIcon"; texts "labName", "labBuff", "labValue", "labDesc" under `block`.
void drawItem(engine::Node& block, const EquipRules::Item& item, float descWidth);
// Frame and icon only: for the equipment screen's slots (the frame node itself, the icon child named `icon`).
void drawFrame(const engine::NodePtr& frame, const std::string& icon, const EquipRules::Item& item);

}  // namespace korvane::EquipView
