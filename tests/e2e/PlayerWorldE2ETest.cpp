// The default scenario's player in the field and among other players: troops, chat, relations, the legion
// and the empire castles, pushed by the test server over the real socket.
#include <gtest/gtest.h>

#include <functional>

#include "native/Msg.h"
#include "proto/ExternalCommonProtocol.pb.h"
#include "proto/MessageIds.h"
#include "src/core/event/EventDispatcher.h"
#include "src/core/model/Player.h"
#include "src/net/MsgCenter.h"
#include "testserver/TestServer.h"
#include "tests/native/Pump.h"
#include "tests/src/net/MessageLayerSupport.h"

namespace {

using engine::Value;
using engine::ValueList;
using korvane::Player;

// Brings a character into the game before a test body starts: SetUp connects and pumps until the
// enter-game reply has filled Player::instance(), so tests can use charInfo at once and add their
// listeners after the entering is done. A test then pushes messages from the server, pumps until
// events holds the expected number, and checks both the recorded arguments and the model.
class PlayerWorldE2ETest : public ::testing::Test {
protected:
    void SetUp() override {
        server.start();
        servertest::resetMessageLayer(false);  // requests go to the real module
        const auto passport = server.accounts().deviceLogin("device-world").passport;
        ASSERT_TRUE(server.accounts().createCharacter(passport, "Field", 1));
        const std::string session = server.accounts().openSession(passport);
        korvane::MsgCenter::instance().sessionid = session;
        native::msg().SetSessionId(session, "descrambled");
        native::msg().ConnectGameServer("127.0.0.1", server.game().port());
        ASSERT_TRUE(pumpUntil([] { return Player::instance().charInfo != nullptr; }));
    }
    void TearDown() override {
        native::msg().Disconnect();
        servertest::tearDownMessageLayer();
    }

    static bool pumpUntil(const std::function<bool()>& done) { return nettest::pumpUntil(native::msg(), done); }

    // The listeners for all the given ids write to the same list, so events keeps the order of
    // arrival across ids and its positions can be compared with the order of the pushes.
    void listen(std::initializer_list<int> ids) {
        for (int id : ids)
            korvane::globalDispatcher().addEventListener(
                id, korvane::EventDispatcher::ListenerId::token("e2e"),
                [this, id](korvane::EventDispatcher&, const ValueList& a) { events.emplace_back(id, a); });
    }

    testserver::TestServer server;
    std::vector<std::pair<int, ValueList>> events;
};

TEST_F(PlayerWorldE2ETest, TroopLegionAndChatThroughTheSocket) {
    Player& p = Player::instance();
    // The scenario must already have this troop out, or its absence at the end would prove
    // nothing.
    ASSERT_NE(p.findMovingTroopWithId(5001), nullptr);
    listen({svr::S2C_TROOP_STATUS_CHANGED, svr::S2C_TALK, svr::S2C_LEFT_GUILD, svr::S2C_SOCIAL_BECOME_FRIEND});

    auto& game = server.game();
    // Back home: status 2 with one unit's losses, then the troop is gone.
    game.push("S2C_TROOP_STATUS_CHANGED",
              {{"values", {5001, 2, 0, 0, 10, 20, 30, 40, 50, 9000, 1, 0, 101, 4, 700, 1234}}});
    game.push("S2C_TALK", {{"channelType", 0}, {"sendPlayerId", 3666}, {"msg", "spam"}});  // blocked
    game.push("S2C_TALK", {{"channelType", 0}, {"sendPlayerId", 3001}, {"msg", "hello"}});
    game.push("S2C_SOCIAL_BECOME_FRIEND", {{"value", 3001}});
    game.push("S2C_LEFT_GUILD", {{"value", 0}});
    game.push("S2C_TROOP_STATUS_CHANGED", {{"values", {5001, 1000}}});
    // Six pushes and six events are awaited, with the blocked line among the pushes. The blocking
    // shows in the chat list further down, which ends with one line only.
    ASSERT_TRUE(pumpUntil([&] { return events.size() == 6; }));

    // The argument at index 1 is the status held before the push: 1 from the scenario, then 2,
    // which the first push had set.
    EXPECT_EQ(events[0].second[1], Value(1));  // the old status
    EXPECT_EQ(events[5].second[1], Value(2));
    EXPECT_EQ(p.findMovingTroopWithId(5001), nullptr);

    ASSERT_EQ(p.talkMgr.getWorldChatList().size(), 1u);
    EXPECT_EQ(p.talkMgr.getWorldChatList().front()->msg(), "hello");
    ASSERT_EQ(p.charInfo->relation().friends_size(), 1);
    EXPECT_EQ(p.charInfo->relation().friends(0).name(), "Rook");
    EXPECT_EQ(p.charInfo->relation().concerns_size(), 0);
    EXPECT_EQ(p.charInfo->guildid(), 0);
    EXPECT_GT(p.charInfo->lastquitguildtime(), 0);
}

TEST_F(PlayerWorldE2ETest, CastleHoldersBringTheirLegionNames) {
    Player& p = Player::instance();
    // Set before the push, so the hook already answers true when the castle message is handled.
    p.hooks.isCastleEmpireWarOpen = [] { return true; };
    listen({svr::S2C_MAP_EMPIRE_NODE_OCCUPIED_INFO, svr::S2C_GUILD_NAME_LIST});
    server.game().push("S2C_MAP_EMPIRE_NODE_OCCUPIED_INFO", {{"values", {0, 12, 12, 7}}});
    // The client asks for the names; the scenario answers them.
    ASSERT_TRUE(pumpUntil([&] { return events.size() == 2; }));
    // The doubled braces are meant: the event has one argument, which is itself the list of four
    // numbers.
    EXPECT_EQ(events[0].second, (ValueList{ValueList{0, 12, 12, 7}}));
    EXPECT_EQ(p.guildNameCache.at(12), "Iron");
    EXPECT_EQ(p.guildNameCache.at(7), "Steel");
    EXPECT_EQ(p.mapEmpireNodeOccupiedInfo, (std::vector<int>{0, 12, 12, 7}));
}

}  // namespace
