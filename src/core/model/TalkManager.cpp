/*
 * Files incoming chat messages by channel or private partner and counts the unread ones.
 * addTalkMessage checks the text, then the blacklist, then who the partner of a private message
 * is; a message that passes becomes the newest, goes into its list and is followed by the unread
 * event. Private messages take the path through filePrivate, which creates the conversation and
 * its counter on first use. The lists and the newest-message slots share one message object
 * through shared pointers. The read side looks entries up without creating them.
 */
#include "src/core/model/TalkManager.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "proto/ExternalCommonProtocol.pb.h"
#include "src/core/app/ChatHelper.h"
#include "src/core/event/EventDispatcher.h"
#include "src/core/model/Enums.h"

namespace korvane {

bool TalkManager::addTalkMessage(const TalkMessagePtr& message) {
    // A null message counts as handled: nothing is stored and no event goes out.
    if (!message) return true;
    // The text is checked before the blacklist, so a refused text yields false even when its
    // sender is blocked.
    if (auto why = ChatHelper::refusedChatText(message->msg())) {
        engine::log().warn("chat message from {} dropped: {}", message->sendplayerid(), *why);
        return false;
    }
    // Without the callback nobody counts as blocked.
    if (view_.isInBlackList && view_.isInBlackList(message->sendplayerid())) return true;

    const int channel = message->channeltype();
    std::optional<int> partner;
    bool received = false;
    if (channel == mdl::TalkChannelType::PRIVATECHANNEL) {
        // The player's id decides which side is the partner. For player 7, messages 7 to 9 and 9
        // to 7 both belong to partner 9. Without a known id no partner can be found, and the
        // message is dropped.
        const auto cid = view_.cid ? view_.cid() : std::nullopt;
        if (cid && message->sendplayerid() == *cid) {
            partner = message->recvplayerid();
        } else if (cid && message->recvplayerid() == *cid) {
            partner = message->sendplayerid();
        }
        if (!partner) {
            engine::log().warn("private chat message from {} to {} is not the player's; dropped",
                               message->sendplayerid(), message->recvplayerid());
            return true;
        }
        // Tested apart from the partner choice, so a message the player sends to himself also
        // counts as received.
        received = cid && message->recvplayerid() == *cid;
    }

    // Set after the checks, so a dropped message cannot become the newest. A message of a channel
    // the switch does not list still lands here and raises the event, though no list takes it.
    latestMsg_ = message;
    latestMsgGroup_[channel] = message;
    switch (channel) {
        case mdl::TalkChannelType::WORLDCHANNEL:
            append(worldList_, message);
            ++worldUnreadNum_;
            break;
        case mdl::TalkChannelType::GUILDCHANNEL:
            append(guildList_, message);
            ++guildUnreadNum_;
            break;
        case mdl::TalkChannelType::SYSTEMCHANNEL:
            // System lines show in the world channel too, but count as system only.
            append(systemList_, message);
            // A system line uses up a place in the world list's limit too, and can push out an
            // older world message.
            append(worldList_, message);
            ++systemUnreadNum_;
            break;
        // The partner is set here, since a private message without one has already returned.
        case mdl::TalkChannelType::PRIVATECHANNEL: filePrivate(message, *partner, received); break;
        default: break;
    }
    raiseUnreadChange();
    return true;
}

void TalkManager::filePrivate(const TalkMessagePtr& message, int partnerId, bool received) {
    // The index operator creates a missing conversation, and on the next line a counter that
    // starts at 0.
    PrivateChat& chat = privateArray_[partnerId];
    int& unread = privateUnreadNum_[partnerId];
    // The head icon doubles as the mark that the partner's details are filled in, so later
    // messages do not change the name or photos.
    if (received && !chat.headIcon) {
        std::string text = message->msg();
        // Backslashes are removed from a copy for decoding; the stored message keeps its text.
        std::erase(text, '\\');
        const auto decoded = ChatHelper::jsonToTable(text);
        // Text that cannot be decoded gives the default head, so the icon is set either way and
        // this block runs once per conversation.
        chat.headIcon = decoded ? decoded->icon : ChatHelper::kDefaultHead;
        chat.name = message->sendplayername();
        chat.playerId = partnerId;
        if (message->has_photos()) chat.photos = message->photos();
    }
    ++unread;
    append(chat.chatList, message);
}

// Makes room before adding, so a list holds at most 30 messages and the 31st pushes out the first.
void TalkManager::append(ChatList& list, const TalkMessagePtr& message) {
    while (list.size() >= MAX_CHAT_MESSAGE) list.pop_front();
    list.push_back(message);
}

const PrivateChat* TalkManager::privateChat(int partnerId) const {
    // Uses find because the index operator would create an empty conversation, which
    // getPrivateArray would then list. The pointer stays valid until clean empties the map.
    auto it = privateArray_.find(partnerId);
    return it == privateArray_.end() ? nullptr : &it->second;
}

const ChatList* TalkManager::getPrivateChatList(int partnerId) const {
    const auto* chat = privateChat(partnerId);
    return chat ? &chat->chatList : nullptr;
}

std::optional<int> TalkManager::getPrivateChatHeadIcon(int partnerId) const {
    const auto* chat = privateChat(partnerId);
    return chat ? chat->headIcon : std::nullopt;
}

std::optional<std::string> TalkManager::getPrivateChatName(int partnerId) const {
    const auto* chat = privateChat(partnerId);
    return chat ? chat->name : std::nullopt;
}

std::optional<int> TalkManager::getPrivateChatPlayerId(int partnerId) const {
    const auto* chat = privateChat(partnerId);
    return chat ? chat->playerId : std::nullopt;
}

int TalkManager::getPrivateChatPhotos(int partnerId) const {
    const auto* chat = privateChat(partnerId);
    // Gives 0 both for an unknown partner and for a conversation whose photos were not set.
    return chat ? chat->photos.value_or(0) : 0;
}

int TalkManager::getPrivateUnreadNum(int partnerId) const {
    auto it = privateUnreadNum_.find(partnerId);
    return it == privateUnreadNum_.end() ? 0 : it->second;
}

int TalkManager::getAllPrivateUnreadNum() const {
    // Summed afresh on each call, so there is no separate total to keep in step with the counters.
    int sum = 0;
    for (const auto& [id, n] : privateUnreadNum_) sum += n;
    return sum;
}

void TalkManager::cleanWorldUnread() {
    worldUnreadNum_ = 0;
    raiseUnreadChange();
}

void TalkManager::cleanSystemUnread() {
    systemUnreadNum_ = 0;
    raiseUnreadChange();
}

void TalkManager::cleanGuildUnread() {
    guildUnreadNum_ = 0;
    raiseUnreadChange();
}

void TalkManager::cleanPrivateUnreadNum(int partnerId) {
    if (auto it = privateUnreadNum_.find(partnerId); it != privateUnreadNum_.end()) it->second = 0;
    raiseUnreadChange();
}

TalkMessagePtr TalkManager::getLatestChatMsg(std::optional<int> channel) const {
    if (!channel || *channel == -1) return latestMsg_;
    auto it = latestMsgGroup_.find(*channel);
    return it == latestMsgGroup_.end() ? nullptr : it->second;
}

// Drops the store's references; a caller that still holds a message pointer can go on using it.
void TalkManager::clean() {
    worldList_.clear();
    guildList_.clear();
    systemList_.clear();
    privateArray_.clear();
    latestMsg_.reset();
    latestMsgGroup_.clear();
    worldUnreadNum_ = systemUnreadNum_ = guildUnreadNum_ = 0;
    privateUnreadNum_.clear();
}

void TalkManager::raiseUnreadChange() { globalDispatcher().dispatch(EventChatUnreadNumChange, engine::Value()); }

}  // namespace korvane
