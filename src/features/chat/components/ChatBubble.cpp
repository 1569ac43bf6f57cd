/*
 * Draws one chat message as a bubble, on the left or on the right according to its style. create()
 * loads the matching layout and hands the message to showTalkWithProto, which takes head, VIP
 * level and titles from ChatRules, measures the labels and the rich text, and only then sets sizes
 * and positions. Heights build up from the bottom: the speech frame stands at 0, the name area
 * above it. Tapping the photo asks for the sender's details on the left and opens the settings on
 * the right.
 */
#include "src/features/chat/components/ChatBubble.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/ui/LayoutReader.h"
#include "engine/ui/Widgets.h"
#include "src/core/app/ViewHelpers.h"
#include "src/features/chat/components/ChatRichNode.h"
#include "src/ui/LayerManager.h"
#include "src/net/requests/SocialRequests.h"
#include "src/ui/ViewNodes.h"
#include "src/ui/Taps.h"

namespace korvane {

namespace {

using engine::ui::TouchEventType;
constexpr float kNameFontSize = 20;

using viewnodes::c4;

std::shared_ptr<engine::ui::Text> nameLabel(const std::string& text, Rgb c) {
    auto label = engine::ui::Text::create(text, "", kNameFontSize);
    label->setTextColor(c4(c));
    return label;
}

}  // namespace

// Style and layout must be set before showTalkWithProto, which reads both. A layout that fails to
// load leaves out the speech frame and head ring, while texts and photo are still drawn.
std::shared_ptr<ChatBubble> ChatBubble::create(Style style, const std::shared_ptr<proto::S2CTalkProto>& message) {
    auto bubble = std::make_shared<ChatBubble>();
    bubble->style_ = style;
    bubble->layout_ = engine::ui::LayoutReader::tryLoad(style == Style::NormalLeft ? "ChatOtherItemNode.csb"
                                                                                   : "ChatSelfItemNode.csb");
    if (bubble->layout_) bubble->addChild(bubble->layout_);
    bubble->showTalkWithProto(message);
    return bubble;
}

// A null message is replaced by an empty one, so message_ can be dereferenced later in
// onPhotoTapped.
void ChatBubble::showTalkWithProto(const std::shared_ptr<proto::S2CTalkProto>& message) {
    message_ = message ? message : std::make_shared<proto::S2CTalkProto>();
    const auto& m = *message_;
    const bool left = style_ == Style::NormalLeft;
    const auto text = ChatHelper::jsonToTable(m.msg());
    const auto decoded = text.value_or(ChatHelper::placeholderMessage());

    // Presence decides here, not the value: a carried 0 is used as it is, and the text's icon
    // steps in only when the field is absent.
    const auto photos = m.has_photos() ? std::optional<std::int64_t>(m.photos()) : std::nullopt;
    head_ = ChatRules::bubbleHead(m.channeltype(), photos, decoded.icon);
    const auto vip = ChatRules::bubbleVip(m.has_vip() ? std::optional<std::int64_t>(m.vip()) : std::nullopt,
                                          decoded.vip);

    // Name line: name, VIP mark, titles; flowed over 450 with 10 between labels.
    for (auto& l : nameLabels_) l->removeFromParent();
    nameLabels_.clear();
    nameLabels_.push_back(nameLabel(m.sendplayername(), CLR::WHITE));
    if (vip > 0) nameLabels_.push_back(nameLabel("vip" + std::to_string(vip), CLR::GOLDEN));
    for (const auto& t : ChatRules::bubbleTitles(m)) nameLabels_.push_back(nameLabel(t.text, t.colour));
    // Widths follow the order of nameLabels_, so places[i] belongs to nameLabels_[i] in the last
    // loop.
    std::vector<float> widths;
    for (const auto& l : nameLabels_) widths.push_back(l->getContentSize().width);
    const auto places = ChatRules::flowLabels(widths);
    const int lines = ChatRules::lineCount(places);
    // One line needs 26 but gets the minimum of 50, while two lines get 52.
    nameAreaHeight_ = std::max(ChatRules::kNameLineHeight * static_cast<float>(lines), 50.0f);

    // Body and speech frame.
    auto rich = buildChatRichNode(ChatHelper::createChatRichText(decoded.msg));
    links_ = rich.links;
    linkNodes_ = rich.linkNodes;
    // The frame is the text's extent plus padding: a text of 200 by 40 gets a frame of 235 by 60
    // and, with a name area of 50, a bubble 110 high.
    const float frameW = rich.extent.width + 35, frameH = rich.extent.height + 20;
    const float height = nameAreaHeight_ + frameH;
    setContentSize({PANEL_WIDTH, height});
    if (layout_) layout_->setContentSize({PANEL_WIDTH, height});

    auto frame = layout_ ? std::dynamic_pointer_cast<engine::ui::ImageView>(layout_->getChildByName("imgChatBg"))
                         : nullptr;
    if (frame) {
        frame->setContentSize({frameW, frameH});
        // The anchor sits on the sender's side, so a left frame grows rightwards from 100 and a
        // right frame grows leftwards from 510.
        frame->setAnchorPoint({left ? 0.0f : 1.0f, 0});
        frame->setPosition(left ? 100 : 510, 0);
    }
    rich.node->setAnchorPoint({0, 1});
    // The text starts 20 inside the frame's fixed edge and 10 below its top. On the right its end
    // is held at 490, so a text 200 wide starts at 290.
    rich.node->setPosition(left ? 120 : 490 - rich.extent.width, frameH - 10);
    addChild(rich.node, 2);

    // Photo, its frame and the decoration: 50 from the outer edge, 50 below the top.
    const float photoX = left ? 50 : 560;
    if (auto ring = layout_ ? layout_->getChildByName("imgHeadFrame") : nullptr) ring->setPosition(photoX, height - 50);
    if (photo_) photo_->removeFromParent();
    photo_ = engine::ui::Button::create(head_.image, "", "", engine::ui::ImageSource::Frame);
    photo_->setPosition(photoX, height - 50);
    // The click sound is turned off here because onPhotoTapped plays it itself.
    korvane::onTap(*photo_, [this] { onPhotoTapped(); }, {.clickSound = false});
    addChild(photo_, 3);
    if (decoration_) decoration_->removeFromParent();
    decoration_ = nullptr;
    if (head_.decoration) {
        decoration_ = engine::ui::ImageView::create(*head_.decoration, engine::ui::ImageSource::Frame);
        decoration_->setScale(head_.decorationScale);
        decoration_->setPosition(photoX, height - 20);
        addChild(decoration_, 4);
    }

    // The name line stands on the bottom of the name area: left from 110, right ending at 500.
    for (std::size_t i = 0; i < nameLabels_.size(); ++i) {
        auto& l = nameLabels_[i];
        const float y = frameH + ChatRules::kNameLineHeight * static_cast<float>(lines - 1 - places[i].line);
        l->setAnchorPoint({left ? 0.0f : 1.0f, 0});
        // On the right the flow is mirrored, with distances counted back from 500: a name 80 wide
        // ends at 500, and the next label, placed at 90, ends at 410.
        l->setPosition(left ? 110 + places[i].x : 500 - places[i].x, y);
        addChild(l, 2);
    }
}

// The left branch sends the request and then tells onCardAsked, if set, whose details were asked
// for. It leaves the loading screen up, so whoever handles the reply has to remove it.
void ChatBubble::onPhotoTapped() {
    UtilTools::playSoundByName("click");
    if (style_ == Style::NormalLeft) {
        LayerManager::showLoading();
        ProtoBuilder::sendC2SGetOtherPlayerInfo(message_->sendplayerid());
        if (onCardAsked) onCardAsked(message_->sendplayerid());
        return;
    }
    LayerManager::createLayer("SettingLayer", nullptr, engine::Value::record({{"portraitsFrom", std::string("chat")}}));
}

}  // namespace korvane
