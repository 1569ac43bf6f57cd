// The chat channel list: private rows learned from the peer's first message, blocked peers left out,
// badges, the latest message and the exact-name search.
#include <gtest/gtest.h>

#include "engine/ui/ScrollView.h"
#include "engine/ui/TextField.h"
#include "engine/ui/Widgets.h"
#include "src/core/app/TextIds.h"
#include "src/core/app/TextTable.h"
#include "src/features/chat/ChatLayer.h"
#include "src/features/chat/ChooseChatLayer.h"
#include "tests/src/features/chat/ChatFixture.h"

namespace {

using korvane::ChooseChatLayer;
using korvane::LayerManager;
using korvane::TT;
namespace proto = korvane::proto;

// Drives a real ChooseChatLayer through the fixture: talk messages and search replies are fed in
// as server traffic, and the results are read back from row labels, notices, sent requests and the
// live ChatLayer. The helpers open the layer and read a row's label or badge by child name. Block
// list and legion id are changed through me(), the player data the layer works from, so the moment
// of a change relative to open() or a fed message matters in these tests.
class ChooseChatLayerTest : public chattest::ChatTest {
protected:
    std::shared_ptr<ChooseChatLayer> open() {
        // Creation goes by layer name and returns a base pointer, hence the cast; the short
        // advance lets the layer run before a test looks at it.
        auto c = std::dynamic_pointer_cast<ChooseChatLayer>(LayerManager::createLayer("ChooseChatLayer"));
        advance(0.05f);
        return c;
    }
    static std::string label(const engine::Node& row, const char* name) {
        auto t = std::dynamic_pointer_cast<engine::ui::Text>(row.findChildByName(name));
        // The question mark keeps a missing label apart from one that exists but is empty.
        return t ? t->getString() : "?";
    }
    static std::string badge(const engine::Node& row) {
        auto img = row.findChildByName("imgUnread");
        // A hidden badge reads as empty whatever text its label still holds.
        return img->isVisible() ? label(*img, "labUnread") : "";
    }
    static proto::S2CTalkProto own(int peer) {
        // Builds a private message from the player to the peer, so the peer appears as receiver
        // and not as sender.
        auto t = talk(2, kCid, "Steel", "mine");
        t.set_recvplayerid(peer);
        return t;
    }
};

TEST_F(ChooseChatLayerTest, PrivateRowsComeWithThePeersFirstMessageAndSkipTheBlocked) {
    auto* b = me().mutable_blacklist()->add_blockedplayers();
    b->set_playerid(20003);
    feedTalk(own(20009));  // only the player wrote: no row
    feedTalk(talk(2, 20002, "Brannoc", "hi"));
    // The list opens after these messages arrived, so its first row comes from stored chat; the
    // ones fed further down test an already open list.
    auto c = open();
    EXPECT_EQ(c->privateRows().size(), 1u);
    ASSERT_TRUE(c->privateRows().contains(20002));
    EXPECT_EQ(label(*c->privateRows().at(20002), "labName"), "Brannoc");
    EXPECT_EQ(label(*c->privateRows().at(20002), "labSender"), "");
    EXPECT_EQ(badge(*c->privateRows().at(20002)), "1");
    // A blocked peer's messages are dropped on arrival; the peer with the player's line gets a row now.
    feedTalk(talk(2, 20003, "Kestrel", "spam"));
    feedTalk(talk(2, 20009, "Mira", "back"));
    EXPECT_EQ(c->privateRows().size(), 2u);
    EXPECT_TRUE(c->privateRows().contains(20009));
    // A peer blocked while the list is open keeps the row.
    auto* later = me().mutable_blacklist()->add_blockedplayers();
    later->set_playerid(20002);
    // This message gives the open list something to handle after the block, so the row is checked
    // after an update and not on an untouched screen.
    feedTalk(talk(0, 20004, "Mira", "world"));
    EXPECT_TRUE(c->privateRows().contains(20002));
}

TEST_F(ChooseChatLayerTest, WorldAndLegionRowsShowTheLatestMessageAndTheirBadges) {
    auto c = open();
    EXPECT_EQ(label(*c->worldRow(), "labSender"), "");
    for (int i = 0; i < 150; ++i) feedTalk(talk(1, 20003, "Kestrel"));
    feedTalk(talk(0, 20002, "Brannoc"));
    // A channel 4 message shows up on the world row: it replaces Brannoc as the latest sender,
    // while the badge stays at 1 from his message alone.
    feedTalk(talk(4, 0, "System", "maintenance"));
    EXPECT_EQ(badge(*c->guildRow()), "99+");
    EXPECT_EQ(badge(*c->worldRow()), "1");  // system messages are not counted
    EXPECT_EQ(label(*c->worldRow(), "labSender"), "System:");
    EXPECT_EQ(label(*c->guildRow(), "labSender"), "Kestrel:");
    EXPECT_NE(label(*c->worldRow(), "labTime"), "");
}

TEST_F(ChooseChatLayerTest, TheLegionRowNeedsALegion) {
    auto c = open();
    // Legion id 0 means no legion. The same open layer is used again once the id is 5, so
    // membership is looked up at the time of the call.
    me().set_guildid(0);
    c->openRow(1);
    EXPECT_EQ(LayerManager::notices().back(), TT(korvane::txt::task::JoinLegionFirst).text());
    EXPECT_EQ(LayerManager::live("ChatLayer"), nullptr);
    me().set_guildid(5);
    c->openRow(1);
    auto chat = std::dynamic_pointer_cast<korvane::ChatLayer>(LayerManager::live("ChatLayer"));
    ASSERT_NE(chat, nullptr);
    EXPECT_EQ(chat->channelType(), 1);
}

// A touch on the list below its rows closes the keyboard and opens nothing.
TEST_F(ChooseChatLayerTest, ATouchBelowTheRowsClosesTheKeyboard) {
    auto c = open();
    auto list = c->child<engine::ui::ListView>("list");
    auto field = c->child<engine::ui::TextField>("inputBox");
    field->attachWithIME();
    // Confirms the keyboard was attached before the tap; otherwise the later check would pass
    // without the tap doing anything.
    ASSERT_TRUE(field->isAttached());
    // The point lies 20 units from the list's lower edge, clear of the rows, and is converted
    // because it is given in the list's own coordinates.
    tapAt(list->convertToWorldSpace({list->getContentSize().width / 2, 20}));
    EXPECT_FALSE(field->isAttached());
    EXPECT_EQ(LayerManager::live("ChatLayer"), nullptr);
}

TEST_F(ChooseChatLayerTest, SearchByExactNameOpensAPrivateChatWithAnOnlinePlayer) {
    auto c = open();
    c->search();
    EXPECT_EQ(LayerManager::notices().back(), TT(korvane::txt::social::TypeNameSearch).text());
    EXPECT_TRUE(bodies(svr::C2S_SEARCH_PLAYER_BY_NAME).empty());

    proto::SearchPlayerResultsProto reply;
    // An empty result would raise the NoPlayer notice if it were handled, so the unchanged last
    // notice shows that a reply without a search is ignored.
    feed(svr::S2C_SEARCH_PLAYER_BY_NAME, reply);  // not ours
    EXPECT_EQ(LayerManager::notices().back(), TT(korvane::txt::social::TypeNameSearch).text());

    c->child<engine::ui::TextField>("inputBox")->setString("Kestrel");
    c->search();
    const auto asked = last<proto::SearchPlayerByNameProto>(svr::C2S_SEARCH_PLAYER_BY_NAME);
    EXPECT_EQ(asked.name(), "Kestrel");
    EXPECT_TRUE(asked.isexactmatch());
    feed(svr::S2C_SEARCH_PLAYER_BY_NAME, reply);
    EXPECT_EQ(LayerManager::notices().back(), TT(korvane::txt::social::NoPlayer).text());

    auto* p = reply.add_players();
    p->set_playerid(20003);
    p->set_name("Kestrel");
    p->set_ingame(false);
    // A match who is not in game yields a notice instead of a chat. The test searches again before
    // feeding each reply, because an unrequested one is dropped.
    c->search();
    feed(svr::S2C_SEARCH_PLAYER_BY_NAME, reply);
    EXPECT_EQ(LayerManager::notices().back(), TT(korvane::txt::social::PlayerNotInGame).text());

    // p still points into reply, so this turns the same result into an online player for the next
    // feed.
    p->set_ingame(true);
    c->search();
    feed(svr::S2C_SEARCH_PLAYER_BY_NAME, reply);
    auto chat = std::dynamic_pointer_cast<korvane::ChatLayer>(LayerManager::live("ChatLayer"));
    ASSERT_NE(chat, nullptr);
    EXPECT_EQ(chat->channelType(), 2);
    EXPECT_EQ(chat->peerId(), 20003);
}

}  // namespace
