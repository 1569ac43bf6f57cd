// The message layer over a real loopback socket: the network module delivers to the client's entry
// points, the test server answers from its default scenario.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

#include "engine/scene/Director.h"
#include "native/Msg.h"
#include "proto/ExternalCommonProtocol.pb.h"
#include "proto/MessageIds.h"
#include "src/ui/dialogs/MessageBox.h"
#include "src/net/LoginHelper.h"
#include "src/core/event/EventDispatcher.h"
#include "src/core/model/Player.h"
#include "src/net/MsgCenter.h"
#include "testserver/TestServer.h"
#include "tests/src/net/MessageLayerSupport.h"

namespace {

using korvane::EventDispatcher;

// Checks the login handshake and the recovery from a dropped connection by comparing what the
// server recorded with what the client's model and windows show. SetUp starts the server and gives
// it one account with one character, whose passport and cid the tests share. Each test then opens
// a session with connectWithFreshSession and runs frames through pumpUntil until the expected
// effect shows. The received list grows over the whole test, so a second login is awaited as a
// count of 2.
class MessageLayerE2ETest : public ::testing::Test {
protected:
    void SetUp() override {
        server.start();
        servertest::resetMessageLayer(false);  // requests go to the real module
        auto account = server.accounts().deviceLogin("e2e-device");
        passport = account.passport;
        auto character = server.accounts().createCharacter(passport, "Tester", 1);
        // A fatal failure in SetUp keeps the test body from running, so no test goes on with a
        // missing character or a cid of 0.
        ASSERT_TRUE(character);
        cid = character->cid;
    }
    void TearDown() override {
        // The client leaves first: the server is a member of the fixture and is destroyed only
        // after TearDown.
        native::msg().Disconnect();
        servertest::tearDownMessageLayer();
    }

    // Frames of no time: the network module is polled, timers stand still.
    static bool pumpUntil(const std::function<bool()>& done) {
        // The limit is five seconds of real time, because frames of zero length never advance the
        // game's clock. The condition is tested before the limit, so one that already holds
        // returns true without a frame.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            engine::Director::instance().step(0);
            std::this_thread::yield();
        }
        return true;
    }

    // What the login flow does with a session reply.
    std::string connectWithFreshSession() {
        std::string session = server.accounts().openSession(passport);
        // Both holders of the session get the same string before the connection opens; the tests
        // then look for it in the login request.
        korvane::MsgCenter::instance().sessionid = session;
        native::msg().SetSessionId(session, "descrambled");
        native::msg().ConnectGameServer("127.0.0.1", server.game().port());
        return session;
    }

    std::size_t received(const std::string& name) { return server.game().received(name).size(); }

    testserver::TestServer server;
    std::string passport;
    int cid = 0;
};

TEST_F(MessageLayerE2ETest, ConnectLogsInOnceAndEnterGameReachesTheModelBeforeItsEvent) {
    // 0 means the event never came and -1 that it came before the record was filled, so a failed
    // comparison with cid tells the two apart.
    int cidAtEvent = 0;
    korvane::globalDispatcher().addEventListener(svr::S2C_ENTERGAMERET, EventDispatcher::ListenerId::token("e2e"),
                                                 [&](EventDispatcher&, const EventDispatcher::Args&) {
                                                     const auto& record = korvane::Player::instance().charInfo;
                                                     cidAtEvent = record ? record->cid() : -1;
                                                 });
    const std::string session = connectWithFreshSession();
    ASSERT_TRUE(pumpUntil([] { return native::msg().isConnected(); }));
    EXPECT_FALSE(servertest::hasAckMask()) << "the login shows no wait mask";

    // This is the last of the three requests checked below, so the earlier two are already
    // recorded once it arrives.
    ASSERT_TRUE(pumpUntil([&] { return received("C2S_CLIENT_ENTERGAME_SUCCEEDED") == 1; }));
    const auto all = server.game().received();
    ASSERT_GE(all.size(), 3u);
    EXPECT_EQ(all[0].name, "C2S_LOGIN");
    EXPECT_EQ(all[0].json["loginsession"], session);
    EXPECT_EQ(received("C2S_LOGIN"), 1u);
    EXPECT_EQ(all[1].name, "C2S_GET_SELF_GUILD_FULL_INFO");
    EXPECT_EQ(all[2].name, "C2S_CLIENT_ENTERGAME_SUCCEEDED");
    EXPECT_EQ(cidAtEvent, cid);

    // The scenario answers both requests with S2C_ACK, which lifts the mask.
    EXPECT_TRUE(pumpUntil([] { return !servertest::hasAckMask(); }));
}

TEST_F(MessageLayerE2ETest, DropOpensThePromptAndConfirmLogsInWithTheNewSession) {
    connectWithFreshSession();
    ASSERT_TRUE(pumpUntil([&] { return received("C2S_CLIENT_ENTERGAME_SUCCEEDED") == 1; }));
    // The server ends the connection, and the client notices while pumpUntil runs its frames.
    server.game().closeConnections();
    ASSERT_TRUE(pumpUntil([] { return servertest::reconnectPrompts() == 1; }));

    auto prompt = std::dynamic_pointer_cast<korvane::MessageBox>(
        engine::Director::instance().getRunningScene()->getChildByName("ReconnectPop"));
    ASSERT_NE(prompt, nullptr);
    prompt->confirm();
    EXPECT_EQ(korvane::LoginHelper::reConnectCount(), 1);

    // The test plays the login that follows the confirmed prompt, with a newly opened session.
    const std::string session = connectWithFreshSession();
    ASSERT_TRUE(pumpUntil([&] { return received("C2S_LOGIN") == 2; }));
    const auto logins = server.game().received("C2S_LOGIN");
    // The second login has to come over the second connection.
    EXPECT_EQ(logins[1].connection, 2);
    EXPECT_EQ(logins[1].json["loginsession"], session);
    EXPECT_EQ(servertest::reconnectPrompts(), 0);
}

}  // namespace
