#pragma once
// The chat window: one channel at a time (world with the system messages, the legion, or a private
// conversation) as bubbles, the typed line with faces, links that open what they point to, the black list
// panel and other players' cards. Every stored message brings its bubble in (and the oldest one out).
// Layout "TalkingLayer.csb". The model's Player::hooks.refreshChatScreen, set by installHooks in wireClient, is how
// it hears of a stored message; wireClient also fills SettingLayer::chatRefresh, so the chat includes nothing of the
// settings screen. The chat's screens take only the replies they asked for: a card, a legion brief or a search by
// the id they await. A bubble is components/ChatBubble.h, its body components/ChatRichNode.h (from ChatHelper's
// pieces); the player card and the black list panel belong to the window; ChooseChatLayer lists the channels.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Value.h"
#include "proto/ExternalCommonProtocol.pb.h"
#include "src/core/app/ChatHelper.h"
#include "src/core/model/TalkManager.h"
#include "src/ui/ViewBase.h"
#include "src/core/event/EventDispatcher.h"
#include "src/core/event/Subscriptions.h"

namespace engine::ui {
class ListView;
class TextField;
}  // namespace engine::ui

namespace korvane {

class ChatBubble;
class ChatPlayerCard;

class ChatLayer : public ViewBase {
public:
    explicit ChatLayer(const engine::Value& args = {});

    void onEnter() override;
    void onExit() override;

    // Rebuilds the list from the chat store and clears the channel's unread count.
    void updateFromTalkManager();
    // The store filed a message: before the next frame, only the bubbles that came or went are built or
    // removed (once for all the messages of a frame); the channel's unread count is cleared at once.
    void takeStoredMessages();
    void setUnreadNum(std::int64_t count);
    // The send button and the Enter key.
    void send();
    // A touch that ended in the message list at this screen point.
    void listTouchEnded(engine::Vec2 screenPoint);
    // What a tap on a link of a bubble does.
    void openLink(const ChatHelper::ChatElement& element);
    void showSharedMail(const std::shared_ptr<proto::MailProto>& mail);
    // Asks for a player's card; only its reply opens one.
    void requestPlayerCard(int playerId);
    void showBlackList();
    void setFacePanelShown(bool shown);
    bool facePanelShown() const;
    bool blackListShown() const;

    int channelType() const { return channelType_; }
    int peerId() const { return peerId_; }
    // The bubbles shown, the messages stored meanwhile included.
    const std::vector<std::shared_ptr<ChatBubble>>& bubbles();
    std::shared_ptr<ChatPlayerCard> card() const { return card_.lock(); }
    std::optional<int> awaitedCard() const { return awaitedCard_; }
    bool waitingForMail() const { return waitingForMail_; }

    // The model's and the settings screen's calls into the open window.
    static void installHooks();

private:
    void closeAll();
    const ChatList* channelMessages();  // the channel's stored list, its unread count cleared
    void addBubble(const TalkMessagePtr& m);
    void finishUpdate(bool atBottom);
    void syncBubbles();
    void onPlayerInfo(EventDispatcher&, const EventDispatcher::Args& a);
    void onGuildBrief(EventDispatcher&, const EventDispatcher::Args& a);
    void onSharedMail(EventDispatcher&, const EventDispatcher::Args& a);
    void onTalkFailed(EventDispatcher&, const EventDispatcher::Args& a);
    void onUnread(EventDispatcher&, const EventDispatcher::Args& a);
    void onKeyboard(bool shown);
    void recomputeBadge();

    int channelType_ = 0;
    int peerId_ = 0;
    std::string name_;
    // The touch on a bubble now under way began while the face panel showed: its end only hides the panel.
    bool touchBeganOverFacePanel_ = false;
    bool scrollToBottom_ = false;
    bool syncDue_ = false;
    bool waitingForMail_ = false;
    std::optional<int> awaitedCard_;
    std::optional<int> awaitedGuild_;
    float restY_ = 0;
    std::shared_ptr<engine::ui::ListView> list_;
    std::shared_ptr<engine::ui::ListView> blackList_;
    std::shared_ptr<engine::ui::TextField> input_;
    std::vector<std::shared_ptr<ChatBubble>> bubbles_;
    std::weak_ptr<ChatPlayerCard> card_;
    Subscriptions events_;
};

}  // namespace korvane
