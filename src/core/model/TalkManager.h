#pragma once
// The chat messages that arrived since the last login or game reset: the world, legion and system
// channels, one conversation per private partner, the newest message overall and per channel, and the
// unread counters. The player model owns one TalkManager (Player.talkMgr) and hands it every S2C_TALK.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "proto/ProtocolForward.h"

namespace korvane {

// Raised on the game's bus, with one absent argument, whenever an unread counter may have changed.
// It shares the key space of the server message ids.
inline constexpr std::int64_t EventChatUnreadNumChange = 1000;

using TalkMessagePtr = std::shared_ptr<proto::S2CTalkProto>;
using ChatList = std::deque<TalkMessagePtr>;  // oldest first

struct PrivateChat {
    ChatList chatList;
    // Set from the partner's first message to the player; absent while only the player has written.
    std::optional<int> headIcon;
    std::optional<std::string> name;
    std::optional<int> playerId;
    std::optional<int> photos;
};

class TalkManager {
public:
    static constexpr std::size_t MAX_CHAT_MESSAGE = 30;

    // What the store needs of the player model.
    struct PlayerView {
        std::function<std::optional<int>()> cid;          // Player.charInfo.cid; absent without a record
        std::function<bool(int playerId)> isInBlackList;  // Player:isInBlackList
    };

    PlayerView& playerView() { return view_; }

    // Files one incoming message and raises EventChatUnreadNumChange, unless the message is dropped. False
    // only when its text is too long or too deep to read safely: then nobody else may read it either.
    bool addTalkMessage(const TalkMessagePtr& message);

    const ChatList& getWorldChatList() const { return worldList_; }
    const ChatList& getGuildChatList() const { return guildList_; }
    const ChatList& getSystemChatList() const { return systemList_; }
    const ChatList* getPrivateChatList(int partnerId) const;  // nullptr without a conversation
    const std::map<int, PrivateChat>& getPrivateArray() const { return privateArray_; }

    // Asked for partners that getPrivateArray lists; absent until the partner's first message arrives.
    std::optional<int> getPrivateChatHeadIcon(int partnerId) const;
    std::optional<std::string> getPrivateChatName(int partnerId) const;
    std::optional<int> getPrivateChatPlayerId(int partnerId) const;
    int getPrivateChatPhotos(int partnerId) const;  // 0 when unknown

    int getWorldUnreadNum() const { return worldUnreadNum_; }
    int getSystemUnreadNum() const { return systemUnreadNum_; }
    int getGuildUnreadNum() const { return guildUnreadNum_; }
    int getPrivateUnreadNum(int partnerId) const;
    int getAllPrivateUnreadNum() const;
    const std::map<int, int>& privateUnreadNum() const { return privateUnreadNum_; }

    // Each sets its counter to 0 and raises the event; a partner without a counter gets none.
    void cleanWorldUnread();
    void cleanSystemUnread();
    void cleanGuildUnread();
    void cleanPrivateUnreadNum(int partnerId);

    // No channel or -1: the newest message of any channel; otherwise the newest of that channel.
    TalkMessagePtr getLatestChatMsg(std::optional<int> channel = std::nullopt) const;

    // Empties everything without raising the event (game reset, login scene). The wiring stays.
    void clean();

private:
    static void append(ChatList& list, const TalkMessagePtr& message);
    void filePrivate(const TalkMessagePtr& message, int partnerId, bool received);
    const PrivateChat* privateChat(int partnerId) const;
    static void raiseUnreadChange();

    PlayerView view_;
    ChatList worldList_;
    ChatList guildList_;
    ChatList systemList_;
    std::map<int, PrivateChat> privateArray_;
    TalkMessagePtr latestMsg_;
    std::map<int, TalkMessagePtr> latestMsgGroup_;
    int worldUnreadNum_ = 0;
    int systemUnreadNum_ = 0;
    int guildUnreadNum_ = 0;
    std::map<int, int> privateUnreadNum_;
};

}  // namespace korvane
