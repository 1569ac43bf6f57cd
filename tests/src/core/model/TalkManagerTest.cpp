/*
 * Feeds hand-made chat messages to a TalkManager and checks where they end up: in the channel
 * lists, the private conversations, the unread counters and the record of the newest message. The
 * fixture answers the manager's questions about the player with lambdas and listens on the global
 * dispatcher, so that `events` counts the unread-change events. Tests that need some history first
 * set `events` back to 0 before the step they check. Lists hold shared pointers, so comparisons
 * are by identity, not by content.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "proto/ExternalCommonProtocol.pb.h"
#include "src/core/app/ChatHelper.h"
#include "src/core/event/EventDispatcher.h"
#include "src/core/event/Subscriptions.h"
#include "src/core/model/Enums.h"
#include "src/core/model/TalkManager.h"

using namespace korvane;
namespace Channel = mdl::TalkChannelType;

namespace {

// The player's own id, which decides whether a private message concerns the player and who the
// partner is.
constexpr int kTalkManagerSelf = 100;

// An empty `text` is replaced by a small valid chat JSON, so tests that do not care about the text
// still pass decoding. `photos` is set only when given, which keeps an absent field apart from a
// 0.
TalkMessagePtr talk(int channel, int from, int to = 0, std::string text = "", std::optional<int> photos = {}) {
    auto m = std::make_shared<proto::S2CTalkProto>();
    m->set_channeltype(channel);
    m->set_sendplayerid(from);
    m->set_recvplayerid(to);
    m->set_sendplayername("p" + std::to_string(from));
    m->set_msg(text.empty() ? R"({"vip":0,"icon":1,"msg":[{"type":0,"str":"hi"}]})" : text);
    if (photos) m->set_photos(*photos);
    return m;
}

class TalkManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The hooks are shared by the whole process, so one left by another test would still be
        // active here.
        ChatHelper::resetHooks();
        chat.playerView().cid = [] { return std::optional<int>(kTalkManagerSelf); };
        // The lambda looks into the set at each call, so a test may change `blackList` at any
        // time.
        chat.playerView().isInBlackList = [this](int id) { return blackList.contains(id); };
        // The dispatcher outlives the test; holding the subscription in the fixture keeps the
        // listener from being called after its `this` is gone.
        listening = subscribe(globalDispatcher(), EventChatUnreadNumChange, EventDispatcher::ListenerId::token("test"),
                              [this](EventDispatcher&, const EventDispatcher::Args& args) {
                                  ++events;
                                  eventArgs = args;
                              });
    }

    TalkManager chat;
    std::set<int> blackList{666};
    int events = 0;
    Subscription listening;  // ends with the test
    EventDispatcher::Args eventArgs;
};

// Message 0 has to go when message 30 arrives, so list entry i is sent[i + 1]. The unread counter
// is not capped with the list: it reaches 31 while the list holds 30.
TEST_F(TalkManagerTest, The31stWorldMessageDropsTheOldest) {
    std::vector<TalkMessagePtr> sent;
    for (int i = 0; i < 31; ++i) {
        sent.push_back(talk(Channel::WORLDCHANNEL, 200 + i));
        chat.addTalkMessage(sent.back());
    }
    const auto& world = chat.getWorldChatList();
    ASSERT_EQ(world.size(), TalkManager::MAX_CHAT_MESSAGE);
    EXPECT_EQ(world.front(), sent[1]);
    EXPECT_EQ(world.back(), sent[30]);
    for (std::size_t i = 0; i < world.size(); ++i) EXPECT_EQ(world[i], sent[i + 1]);
    EXPECT_EQ(chat.getWorldUnreadNum(), 31);
    EXPECT_EQ(events, 31);
    // The event carries exactly one argument, and it is null for a world message.
    ASSERT_EQ(eventArgs.size(), 1u);
    EXPECT_TRUE(eventArgs[0].isNull());
}

TEST_F(TalkManagerTest, DeepOrOverlongTextIsDroppedAndTheNextMessageStillArrives) {
    engine::LogCapture log;
    // Brackets nested 50000 deep would exhaust the stack of a parser that recurses without a
    // limit.
    const std::string deep = std::string(50000, '[') + std::string(50000, ']');
    // Well-formed JSON whose string alone already has the maximum size, so the whole text is over
    // the limit and only its length can be the reason for dropping it.
    const std::string overlong = R"({"vip":0,"icon":1,"msg":[{"type":0,"str":")" +
                                 std::string(ChatHelper::kMaxChatTextBytes, 'x') + R"("}]})";
    for (const auto& text : {deep, overlong}) {
        chat.addTalkMessage(talk(Channel::WORLDCHANNEL, 201, 0, text));
        chat.addTalkMessage(talk(Channel::PRIVATECHANNEL, 202, kTalkManagerSelf, text));
    }
    EXPECT_TRUE(chat.getWorldChatList().empty());
    // A dropped private message must not leave an empty conversation behind.
    EXPECT_EQ(chat.getPrivateChatList(202), nullptr);
    // Two texts on two channels make four log lines; the prefix matches both senders, 201 and 202.
    EXPECT_EQ(log.count("chat message from 20"), 4u);
    EXPECT_EQ(events, 0);
    chat.addTalkMessage(talk(Channel::WORLDCHANNEL, 203));
    EXPECT_EQ(chat.getWorldChatList().size(), 1u);
}

// The world list shows system messages too, but counting them there as well would report one
// message as unread twice.
TEST_F(TalkManagerTest, SystemMessageGoesToBothListsButRaisesOnlyTheSystemCounter) {
    auto m = talk(Channel::SYSTEMCHANNEL, 0);
    chat.addTalkMessage(m);
    EXPECT_EQ(chat.getSystemChatList().back(), m);
    EXPECT_EQ(chat.getWorldChatList().back(), m);
    EXPECT_EQ(chat.getSystemUnreadNum(), 1);
    EXPECT_EQ(chat.getWorldUnreadNum(), 0);
    EXPECT_EQ(chat.getLatestChatMsg(Channel::SYSTEMCHANNEL), m);
    // The newest message is kept under the message's own channel, so the copy in the world list
    // does not make it the newest world message.
    EXPECT_EQ(chat.getLatestChatMsg(Channel::WORLDCHANNEL), nullptr);

    auto g = talk(Channel::GUILDCHANNEL, 201);
    chat.addTalkMessage(g);
    EXPECT_EQ(chat.getGuildChatList().back(), g);
    EXPECT_EQ(chat.getGuildUnreadNum(), 1);
    // Without a channel, or with -1, the newest message of all channels is returned.
    EXPECT_EQ(chat.getLatestChatMsg(), g);
    EXPECT_EQ(chat.getLatestChatMsg(-1), g);
    EXPECT_EQ(events, 2);
}

TEST_F(TalkManagerTest, BlacklistedSenderChangesNothingAndRaisesNothing) {
    auto before = talk(Channel::WORLDCHANNEL, 201);
    chat.addTalkMessage(before);
    events = 0;
    for (int channel :
         {Channel::WORLDCHANNEL, Channel::GUILDCHANNEL, Channel::SYSTEMCHANNEL, Channel::PRIVATECHANNEL}) {
        // Addressed to the player, so that on the private channel the black list is the only
        // reason for refusal.
        chat.addTalkMessage(talk(channel, 666, kTalkManagerSelf));
    }
    EXPECT_EQ(events, 0);
    EXPECT_EQ(chat.getWorldChatList().size(), 1u);
    EXPECT_TRUE(chat.getGuildChatList().empty());
    EXPECT_TRUE(chat.getSystemChatList().empty());
    EXPECT_TRUE(chat.getPrivateArray().empty());
    // The refused messages must not replace the newest message either.
    EXPECT_EQ(chat.getLatestChatMsg(), before);
    EXPECT_EQ(chat.getWorldUnreadNum(), 1);
    EXPECT_EQ(chat.getGuildUnreadNum() + chat.getSystemUnreadNum() + chat.getAllPrivateUnreadNum(), 0);
}

// An unknown channel still raises the event and is remembered as newest under its own number, but
// no list or counter changes.
TEST_F(TalkManagerTest, UnknownChannelIsTheNewestMessageButFilesNowhere) {
    auto m = talk(7, 201);
    chat.addTalkMessage(m);
    EXPECT_EQ(chat.getLatestChatMsg(), m);
    EXPECT_EQ(chat.getLatestChatMsg(7), m);
    EXPECT_TRUE(chat.getWorldChatList().empty());
    EXPECT_EQ(chat.getWorldUnreadNum() + chat.getSystemUnreadNum() + chat.getGuildUnreadNum(), 0);
    EXPECT_EQ(events, 1);
}

TEST_F(TalkManagerTest, PrivateConversationTakesThePartnersHeadFromTheFirstReply) {
    // The player writes first: the conversation exists without the partner's card.
    auto mine = talk(Channel::PRIVATECHANNEL, kTalkManagerSelf, 300);
    chat.addTalkMessage(mine);
    // The conversation is filed under the other side's id: the receiver for an own message, the
    // sender for a reply.
    ASSERT_EQ(chat.getPrivateArray().count(300), 1u);
    // Icon, name and id are empty until the partner has written, while photos falls back to 0.
    EXPECT_EQ(chat.getPrivateChatHeadIcon(300), std::nullopt);
    EXPECT_EQ(chat.getPrivateChatName(300), std::nullopt);
    EXPECT_EQ(chat.getPrivateChatPlayerId(300), std::nullopt);
    EXPECT_EQ(chat.getPrivateChatPhotos(300), 0);
    EXPECT_EQ(chat.getPrivateUnreadNum(300), 1);  // own messages count too

    // The reply's text carries escaped quotes, as older writers sent it.
    auto reply = talk(Channel::PRIVATECHANNEL, 300, kTalkManagerSelf, R"({\"vip\":2,\"icon\":4,\"msg\":[]})", 205);
    chat.addTalkMessage(reply);
    EXPECT_EQ(chat.getPrivateChatHeadIcon(300), 4);
    EXPECT_EQ(chat.getPrivateChatName(300), "p300");
    EXPECT_EQ(chat.getPrivateChatPlayerId(300), 300);
    EXPECT_EQ(chat.getPrivateChatPhotos(300), 205);

    // Later messages change none of the card.
    auto later = talk(Channel::PRIVATECHANNEL, 300, kTalkManagerSelf, R"({"vip":2,"icon":7,"msg":[]})", 301);
    later->set_sendplayername("renamed");
    chat.addTalkMessage(later);
    EXPECT_EQ(chat.getPrivateChatHeadIcon(300), 4);
    EXPECT_EQ(chat.getPrivateChatName(300), "p300");
    EXPECT_EQ(chat.getPrivateChatPhotos(300), 205);

    const auto* list = chat.getPrivateChatList(300);
    ASSERT_NE(list, nullptr);
    // Both directions share one list in order of arrival.
    EXPECT_EQ(*list, (ChatList{mine, reply, later}));
    EXPECT_EQ(chat.getPrivateUnreadNum(300), 3);
    EXPECT_EQ(chat.getPrivateChatList(301), nullptr);
    EXPECT_EQ(chat.getLatestChatMsg(Channel::PRIVATECHANNEL), later);
}

// Text that is not JSON does not stop the message: the conversation is made with head icon 0, and
// the failure is reported to the server once.
TEST_F(TalkManagerTest, UndecodablePartnerTextGivesTheDefaultHead) {
    std::vector<std::string> reports;
    ChatHelper::hooks().logInformation2Server = [&](const std::string& m) { reports.push_back(m); };
    chat.addTalkMessage(talk(Channel::PRIVATECHANNEL, 300, kTalkManagerSelf, "not json"));
    EXPECT_EQ(chat.getPrivateChatHeadIcon(300), 0);
    EXPECT_EQ(reports.size(), 1u);
    // The hook refers to the local `reports`, so it must be removed before the test returns.
    ChatHelper::resetHooks();
}

// Neither 301 nor 302 is the player, so the message changes nothing, not even the newest message.
TEST_F(TalkManagerTest, PrivateMessageNotForThePlayerIsDroppedWithALogLine) {
    engine::LogCapture log;
    chat.addTalkMessage(talk(Channel::PRIVATECHANNEL, 301, 302));
    EXPECT_TRUE(chat.getPrivateArray().empty());
    EXPECT_EQ(chat.getLatestChatMsg(), nullptr);
    EXPECT_EQ(events, 0);
    EXPECT_TRUE(log.contains("private chat message from 301 to 302"));

    // Without a player record nobody is the player.
    chat.playerView().cid = [] { return std::optional<int>(); };
    // The sender is the id that counted as the player before; with no id at all the message is
    // dropped as well.
    chat.addTalkMessage(talk(Channel::PRIVATECHANNEL, kTalkManagerSelf, 302));
    EXPECT_TRUE(chat.getPrivateArray().empty());
}

TEST_F(TalkManagerTest, CountersClearAndRaiseTheEvent) {
    chat.addTalkMessage(talk(Channel::WORLDCHANNEL, 201));
    chat.addTalkMessage(talk(Channel::SYSTEMCHANNEL, 0));
    chat.addTalkMessage(talk(Channel::GUILDCHANNEL, 201));
    chat.addTalkMessage(talk(Channel::PRIVATECHANNEL, 300, kTalkManagerSelf));
    chat.addTalkMessage(talk(Channel::PRIVATECHANNEL, 301, kTalkManagerSelf));
    chat.addTalkMessage(talk(Channel::PRIVATECHANNEL, 301, kTalkManagerSelf));
    // One from 300 and two from 301; the total is the sum over the conversations.
    EXPECT_EQ(chat.getAllPrivateUnreadNum(), 3);
    events = 0;

    chat.cleanWorldUnread();
    chat.cleanSystemUnread();
    chat.cleanGuildUnread();
    chat.cleanPrivateUnreadNum(301);
    EXPECT_EQ(chat.getWorldUnreadNum() + chat.getSystemUnreadNum() + chat.getGuildUnreadNum(), 0);
    EXPECT_EQ(chat.getAllPrivateUnreadNum(), 1);
    // Each of the four calls raises the event once.
    EXPECT_EQ(events, 4);

    chat.cleanPrivateUnreadNum(999);  // no counter: the event fires, no counter is made
    EXPECT_EQ(events, 5);
    EXPECT_EQ(chat.privateUnreadNum().count(999), 0u);
    EXPECT_EQ(chat.getPrivateUnreadNum(999), 0);
}

// clean() empties lists, conversations, counters and newest messages in one go, and unlike the
// single clean calls it tells no listener.
TEST_F(TalkManagerTest, CleanEmptiesEverythingWithoutTheEvent) {
    for (int channel : {Channel::WORLDCHANNEL, Channel::GUILDCHANNEL, Channel::SYSTEMCHANNEL}) {
        chat.addTalkMessage(talk(channel, 201));
    }
    chat.addTalkMessage(talk(Channel::PRIVATECHANNEL, 300, kTalkManagerSelf));
    events = 0;
    chat.clean();
    EXPECT_EQ(events, 0);
    EXPECT_TRUE(chat.getWorldChatList().empty());
    EXPECT_TRUE(chat.getGuildChatList().empty());
    EXPECT_TRUE(chat.getSystemChatList().empty());
    EXPECT_TRUE(chat.getPrivateArray().empty());
    EXPECT_EQ(chat.getWorldUnreadNum() + chat.getSystemUnreadNum() + chat.getGuildUnreadNum(), 0);
    EXPECT_EQ(chat.getAllPrivateUnreadNum(), 0);
    EXPECT_EQ(chat.getLatestChatMsg(), nullptr);
    // Covers the overall newest message (-1) and the separate record of each channel, which could
    // otherwise survive the clearing.
    for (int channel : {-1, 0, 1, 2, 4}) EXPECT_EQ(chat.getLatestChatMsg(channel), nullptr) << channel;
}

}  // namespace
