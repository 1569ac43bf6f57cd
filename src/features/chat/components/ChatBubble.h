#pragma once
// One row of the chat window: the sender's photo and decoration, the name line (name, VIP mark, titles) and
// the body in a speech frame. Made once from a style and a received message; it shows no time.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/ui/Layout.h"
#include "proto/ExternalCommonProtocol.pb.h"
#include "src/core/app/ChatHelper.h"
#include "src/features/chat/ChatRules.h"

namespace engine::ui {
class Button;
class ImageView;
class Text;
}  // namespace engine::ui

namespace korvane {

class ChatBubble : public engine::ui::Layout {
public:
    enum class Style { NormalLeft = 1, NormalRight = 2 };
    static constexpr float PANEL_WIDTH = 610;

    static std::shared_ptr<ChatBubble> create(Style style, const std::shared_ptr<proto::S2CTalkProto>& message);

    void showTalkWithProto(const std::shared_ptr<proto::S2CTalkProto>& message);
    // The body's link records and their nodes, for the window's hit test.
    std::vector<ChatHelper::LinkRecord> getChatButtonTextButtons() const { return links_; }
    const std::vector<engine::NodePtr>& linkNodes() const { return linkNodes_; }

    Style style() const { return style_; }
    const ChatRules::Head& head() const { return head_; }
    // The name line's labels in order (name, VIP mark, titles).
    const std::vector<std::shared_ptr<engine::ui::Text>>& nameLabels() const { return nameLabels_; }
    float nameAreaHeight() const { return nameAreaHeight_; }
    std::shared_ptr<engine::ui::Button> photo() const { return photo_; }
    const std::shared_ptr<proto::S2CTalkProto>& message() const { return message_; }
    // What a tap on the photo does: a card request for others, the head-image settings for the own photo.
    void onPhotoTapped();
    // Told the player id whose card a photo tap asked for (the window awaits that reply only).
    std::function<void(int playerId)> onCardAsked;

private:
    Style style_ = Style::NormalLeft;
    std::shared_ptr<proto::S2CTalkProto> message_;
    ChatRules::Head head_;
    engine::NodePtr layout_;
    std::shared_ptr<engine::ui::Button> photo_;
    std::shared_ptr<engine::ui::ImageView> decoration_;
    std::vector<std::shared_ptr<engine::ui::Text>> nameLabels_;
    std::vector<ChatHelper::LinkRecord> links_;
    std::vector<engine::NodePtr> linkNodes_;
    float nameAreaHeight_ = 50;
};

}  // namespace korvane
