/*
 * Builds the whole bubble in its constructor: a tinted background, then the message and two links
 * one layer above it. A tap on a link ends in goLink or closeLink, which take the bubble off its
 * parent; goLink runs the stored callback first. Both call shared_from_this, so a bubble has to be
 * owned by a shared_ptr, as createBubble arranges.
 */
#include "src/ui/widgets/FieldBubble.h"

#include <algorithm>
#include <functional>
#include <string>
#include <utility>

#include "engine/scene/Sprite.h"
#include "engine/ui/Widgets.h"
#include "src/core/app/ColorConfig.h"
#include "src/core/app/TextIds.h"
#include "src/core/app/TextTable.h"
#include "src/core/app/ViewHelpers.h"
#include "src/ui/Taps.h"
#include "src/ui/ViewHooks.h"
#include "src/ui/ViewNodes.h"

namespace korvane {
namespace {

constexpr TextId kMessageText = txt::littlehelper::FreeFieldsBuildOn, kGoText = txt::littlehelper::Go,
                 kCloseText = txt::worldmap::OK;
constexpr float kFieldBubbleFontSize = 24, kLinkBarWidth = 70, kLinkBarHeight = 4;

using viewnodes::c4;

// The bar is a child of the label, so it moves with the text; its width is fixed and does not
// follow the text's length.
std::shared_ptr<engine::ui::Text> link(int text, float x, std::function<void()> onTap) {
    auto label = engine::ui::Text::create(TT(text).text(), "", kFieldBubbleFontSize);
    label->setTextColor(c4(CLR::GREEN));
    label->setAnchorPoint({0.5f, 0.5f});
    label->setPosition(x, 20);
    label->setTouchEnabled(true);
    // The parameter hides the function of the same name, hence the qualified call.
    korvane::onTap(*label, [onTap = std::move(onTap)] { onTap(); });
    auto bar = UtilTools::getUnderLine(CLR::GREEN, kLinkBarWidth, kLinkBarHeight);
    bar->setPosition(label->getContentSize().width / 2, 0);
    label->addChild(bar);
    return label;
}

}  // namespace

FieldBubble::FieldBubble(std::function<void()> onGo) : go_(std::move(onGo)) {
    setName(kName);
    setContentSize({kWidth, kHeight});
    // Placed by the middle of its left edge.
    setAnchorPoint({0, 0.5f});
    auto bg = engine::Scale9Sprite::createWithSpriteFrameName("gwordsBg.png");
    bg->setContentSize({kWidth, kHeight});
    bg->setAnchorPoint({0, 0});
    bg->setColor({165, 210, 230});
    bg->setOpacity(230);
    bg->setName("bg");
    addChild(bg);

    auto message = engine::ui::Text::create(TT(kMessageText).text(), "", kFieldBubbleFontSize);
    message->setName("labMessage");
    message->setTextColor({255, 255, 255, 255});
    message->enableShadow({0, 0, 0, 200}, {1, -1});
    message->setAnchorPoint({0.5f, 0.5f});
    message->setPosition(kWidth / 2, 50);
    // 220 - 16 = 204, which leaves 8 free on each side of the centred message.
    UtilTools::scaleInWidth(message, kWidth - 16);
    addChild(message, 1);

    // The links are centred at a quarter and three quarters of the width, x = 55 and x = 165.
    auto go = link(kGoText, kWidth / 4, [this] { goLink(); });
    go->setName("linkGo");
    addChild(go, 1);
    auto close = link(kCloseText, kWidth * 3 / 4, [this] { closeLink(); });
    close->setName("linkClose");
    addChild(close, 1);
}

void FieldBubble::goLink() {
    auto self = shared_from_this();  // alive until the tap is handled
    // Without a callback this link just closes the bubble.
    if (go_) go_();
    removeFromParent();
}

void FieldBubble::closeLink() {
    // Removal can drop the last other reference, so this one keeps the object until the method
    // returns.
    auto self = shared_from_this();
    removeFromParent();
}

BubbleFactory& BubbleFactory::instance() {
    static BubbleFactory factory;
    return factory;
}

std::shared_ptr<engine::Node> BubbleFactory::createBubble(std::function<void()> go) const {
    return std::make_shared<FieldBubble>(std::move(go));
}

}  // namespace korvane
