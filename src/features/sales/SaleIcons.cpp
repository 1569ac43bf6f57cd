/*
 * Dresses one button as a reward: frame, icon and tap action. A general's portrait is cropped to a
 * square sprite, other icons load whole, and a tap opens NoticeLayer with the look's card.
 */
#include "src/features/sales/SaleIcons.h"

#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrame.h"
#include "src/ui/LayerManager.h"
#include "src/features/shop/ItemCells.h"
#include "src/ui/Taps.h"

namespace korvane::sales {

namespace ui = engine::ui;

void showRewardIcon(ui::Button& slot, const RewardLook& look) {
    slot.loadTextureNormal(look.frame, ui::ImageSource::Frame);
    auto icon = std::dynamic_pointer_cast<ui::ImageView>(slot.getChildByName("imgIcon"));
    if (icon && look.general) {
        // Only the portrait's central square, laid over the frame.
        constexpr float kCut = 90;
        if (auto frame = engine::SpriteFrameCache::instance().getSpriteFrameByName(look.icon)) {
            const auto full = frame->getOriginalSize();
            // A 200 by 300 portrait is cut from x 55, y 105. The square is then scaled to
            // imgIcon's size and centred in it, and the widget's own image is hidden so that it
            // doesn't show behind.
            auto square = engine::Sprite::createWithFramePart(
                frame, {(full.width - kCut) / 2, (full.height - kCut) / 2, kCut, kCut});
            const auto box = icon->getContentSize();
            square->setScale(box.width / kCut, box.height / kCut);
            square->setPosition(box.width / 2, box.height / 2);
            square->setName("generalSquare");
            icon->addChild(square);
            if (auto image = icon->getImageRenderer()) image->setVisible(false);
        }
    } else if (icon && !look.icon.empty()) {
        icon->loadTexture(look.icon, ui::ImageSource::Frame);
    }
    // The handler runs after this call has returned, so it holds its own copy of the card, not the
    // look reference.
    const engine::Value card = look.card;
    korvane::onTap(slot, [card] { LayerManager::createModal("NoticeLayer", engine::Value::record({{"Info", card}})); });
}

}  // namespace korvane::sales
