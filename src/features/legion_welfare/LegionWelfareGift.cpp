/*
 * Builds the cell for one welfare gift as a touchable layout holding the reward node and a
 * separate name label. The caller places the cell, whose anchor is its middle, and the tap handler
 * carries its own copy of the item card.
 */
#include "src/features/legion_welfare/LegionWelfareGift.h"

#include "engine/ui/Layout.h"
#include "engine/ui/Widgets.h"
#include "src/core/app/ViewHelpers.h"
#include "src/ui/LayerManager.h"
#include "src/ui/Taps.h"

namespace korvane::legion {

namespace {

namespace ui = engine::ui;
constexpr float kIconScale = 0.9f;
constexpr float kNameSize = 18;

}  // namespace

std::shared_ptr<ui::Widget> giftCell(const GiftInfo& gift) {
    auto cell = ui::Layout::create();
    cell->setName("gift");
    cell->setContentSize({kGiftCellWidth, kGiftCellHeight});
    cell->setAnchorPoint({0.5f, 0.5f});
    cell->setTouchEnabled(true);
    // Touches pass on to what lies beneath, so a cell does not block a parent that wants the drag.
    cell->setSwallowTouches(false);
    auto node = UtilTools::createGiftNode({gift.quality, gift.icon, gift.itemName, std::to_string(gift.count)});
    node->setPosition(kGiftCellWidth / 2, kGiftCellHeight - 48);
    node->setScale(kIconScale);
    // The reward node's one-line name is cut at its width; the cell shows the whole name on two lines.
    node->removeChildByName("itemName");
    cell->addChild(node);
    auto name = ui::Text::create(gift.itemName, "", kNameSize);
    name->setName("labGiftName");
    name->setTextHorizontalAlignment(engine::TextHAlign::Center);
    name->setWrapWidth(kGiftCellWidth);
    const Rgb colour = UtilTools::TankQuality(gift.quality).value_or(CLR::WHITE);
    name->setTextColor({colour.r, colour.g, colour.b, 255});
    // Anchored at its top edge, 38 units above the cell's bottom, so a second line grows
    // downwards, away from the icon.
    name->setAnchorPoint({0.5f, 1});
    name->setPosition(kGiftCellWidth / 2, kGiftCellHeight - 92);
    cell->addChild(name);
    // Built now and captured by value, since the gift reference may be gone when the tap comes.
    const engine::Value card = gift.card();
    korvane::onTap(*cell, [card] {
        LayerManager::createModal("NoticeLayer", engine::Value::record({{"Info", card}}));
    });
    return cell;
}

}  // namespace korvane::legion
