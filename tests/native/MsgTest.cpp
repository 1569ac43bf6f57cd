// The network module against the real test server on loopback.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <asio.hpp>

#include "engine/core/Log.h"
#include "native/Frame.h"
#include "native/Msg.h"
#include "tests/native/Pump.h"
#include "proto/ExternalCommonProtocol.pb.h"
#include "proto/MessageIds.h"
#include "testserver/TestServer.h"

namespace {

using namespace std::chrono_literals;

// One entry for each handler call, in the order of arrival. Portal commands and messages share the
// list, so a test can check how they interleave; for a command, id stays 0 and body stays empty.
struct Seen {
    std::string what;  // "ServerConnected", "ServerDisconnected" or "message"
    int id = 0;
    std::string body;
};

// Joins one real server and one client module. Both handlers append to seen, and the tests pump
// the module until seen or the server's own records show what they wait for.
class MsgTest : public ::testing::Test {
protected:
    // The server starts first because the passport and the session come from its account store.
    // The handlers are set before a test connects, so the first connection report is already
    // recorded.
    void SetUp() override {
        server.start();
        passport = server.accounts().deviceLogin("device-1").passport;
        session = server.accounts().openSession(passport);
        msg.setPortalHandler([this](const std::string& command, const std::string&) {
            seen.push_back({command, 0, {}});
            // Logging in from inside the connect report puts the login ahead of whatever a test
            // sends once it has seen "ServerConnected".
            if (command == "ServerConnected" && loginOnConnect) sendLogin();
        });
        msg.setReceiveHandler([this](int id, std::string_view body) {
            // The body comes as a view, so it is copied to stay readable after the handler
            // returns.
            seen.push_back({"message", id, std::string(body)});
        });
        // The second argument contains the session id too, so the search in
        // SessionIdsNeverReachTheLog would also find this text.
        msg.SetSessionId(session, "descrambled-" + session);
    }

    // Reads session at the time of the call: a test that replaces it before reconnecting logs in
    // with the new one.
    void sendLogin() {
        korvane::proto::LoginProto login;
        login.set_loginsession(session);
        msg.SendMessage(svr::C2S_LOGIN, login.SerializeAsString());
    }

    // Uses the default limit of five seconds and returns false when it runs out, so callers assert
    // the result before they index into what should have arrived.
    bool pumpUntil(const std::function<bool()>& done) { return nettest::pumpUntil(msg, done); }

    std::size_t count(const std::string& what) const {
        std::size_t n = 0;
        for (const auto& s : seen) n += s.what == what;
        return n;
    }

    // Returns a filtered copy, so indexes count messages alone: with "ServerConnected" first in
    // seen, the login answer is still messages()[0].
    std::vector<Seen> messages() const {
        std::vector<Seen> out;
        for (const auto& s : seen)
            if (s.what == "message") out.push_back(s);
        return out;
    }

    // Looks at messages()[0], so messages left over from an earlier connection must be cleared
    // from seen before the call. A failed ASSERT leaves just this helper, not the test that called
    // it.
    void connectAndLogin() {
        msg.ConnectGameServer("127.0.0.1", server.game().port());
        ASSERT_TRUE(pumpUntil([&] { return !messages().empty(); })) << "no answer to the login";
        ASSERT_EQ(messages()[0].id, svr::S2C_NOCHARRET);
    }

    bool serverHas(std::size_t n) {
        return server.game().waitUntil([n](const auto& received, int) { return received.size() >= n; });
    }

    // Declared before msg, so the client is destroyed while the server still exists.
    testserver::TestServer server;
    native::Msg msg;
    std::vector<Seen> seen;
    std::string passport;
    std::string session;
    // Set to false by a test that wants to send the login itself.
    bool loginOnConnect = true;
};

TEST_F(MsgTest, LoginGoesFirstAndMessagesKeepTheirOrder) {
    msg.ConnectGameServer("127.0.0.1", server.game().port());
    ASSERT_TRUE(pumpUntil([&] { return count("ServerConnected") == 1; }));
    EXPECT_TRUE(msg.isConnected());
    for (int i = 1; i <= 5; ++i) {
        korvane::proto::IntValueProto v;
        v.set_value(i);
        msg.SendMessage(svr::C2S_BUILDING_START_UPGRADE, v.SerializeAsString());
    }
    msg.SendMessage(svr::C2S_CLIENT_ENTERGAME_SUCCEEDED);  // no body
    // Seven is the login, the five numbered upgrades and the one message without a body.
    ASSERT_TRUE(pumpUntil([&] { return server.game().received().size() >= 7; }));

    const auto received = server.game().received();
    ASSERT_EQ(received.size(), 7u);
    EXPECT_EQ(received[0].name, "C2S_LOGIN");
    EXPECT_EQ(received[0].json["loginsession"], session);
    for (int i = 1; i <= 5; ++i) {
        EXPECT_EQ(received[i].name, "C2S_BUILDING_START_UPGRADE");
        EXPECT_EQ(received[i].json["value"], i);
    }
    EXPECT_EQ(received[6].name, "C2S_CLIENT_ENTERGAME_SUCCEEDED");
    EXPECT_TRUE(received[6].body.empty());

    // The new device has no character: the answer is a message without a body, delivered as empty bytes.
    ASSERT_TRUE(pumpUntil([&] { return !messages().empty(); }));
    EXPECT_EQ(messages()[0].id, svr::S2C_NOCHARRET);
    EXPECT_TRUE(messages()[0].body.empty());
    EXPECT_EQ(seen[0].what, "ServerConnected");
}

TEST_F(MsgTest, LargeSplitAndJoinedFramesArriveWhole) {
    connectAndLogin();
    seen.clear();

    // 3 << 20 is 3,145,728 bytes, more than one TCP segment can carry, so the body has to be put
    // together from pieces.
    const std::string big(3 << 20, 'b');
    server.game().sendRaw(native::encodeFrame(svr::S2C_NOTIFICATION, big));
    ASSERT_TRUE(pumpUntil([&] { return messages().size() == 1; }));
    EXPECT_EQ(messages()[0].body, big);

    // One frame in two writes, the second only after the first has been read.
    const std::string split = native::encodeFrame(svr::S2C_ACK, "split-body");
    // The counter already includes the login answer and the large frame, so the wait below is for
    // six bytes more than this value.
    const auto before = msg.stats().bytesReceived;
    server.game().sendRaw(split.substr(0, 6));
    ASSERT_TRUE(pumpUntil([&] { return msg.stats().bytesReceived >= before + 6; }));
    // Still the large message alone: six bytes are not even a whole header, and nothing may be
    // delivered for them.
    EXPECT_EQ(messages().size(), 1u);
    server.game().sendRaw(split.substr(6));
    ASSERT_TRUE(pumpUntil([&] { return messages().size() == 2; }));
    EXPECT_EQ(messages()[1].body, "split-body");

    // Three frames in one write keep their order.
    server.game().sendRaw(native::encodeFrame(svr::S2C_LEVELUP, "1") + native::encodeFrame(svr::S2C_ACK, "") +
                          native::encodeFrame(svr::S2C_REALTIME, "3"));
    // Two messages were there already, so the three joined frames take the indexes 2 to 4.
    ASSERT_TRUE(pumpUntil([&] { return messages().size() == 5; }));
    EXPECT_EQ(messages()[2].id, svr::S2C_LEVELUP);
    EXPECT_EQ(messages()[3].id, svr::S2C_ACK);
    EXPECT_EQ(messages()[4].id, svr::S2C_REALTIME);
    EXPECT_EQ(count("ServerDisconnected"), 0u);
}

TEST_F(MsgTest, PeerClosingMidFrameReportsDisconnectedAndDeliversNothingHalf) {
    connectAndLogin();
    seen.clear();
    engine::LogCapture logs;
    const std::string frame = native::encodeFrame(svr::S2C_ACK, "never complete");
    // A whole frame and one that lacks its last three bytes go out in a single write. The whole
    // one must still be delivered although the connection closes right behind it.
    server.game().sendRaw(native::encodeFrame(svr::S2C_LEVELUP, "7") + frame.substr(0, frame.size() - 3));
    server.game().closeConnections();
    ASSERT_TRUE(pumpUntil([&] { return count("ServerDisconnected") == 1; }));
    ASSERT_EQ(messages().size(), 1u);
    EXPECT_EQ(messages()[0].id, svr::S2C_LEVELUP);
    EXPECT_TRUE(logs.contains("closed in the middle of a frame"));
    EXPECT_FALSE(msg.isConnected());
}

TEST_F(MsgTest, BadFrameLengthIsAProtocolError) {
    // One length just above the maximum and one that is too small. The explicit uint32_t gives
    // both the same type, which the braced list needs.
    for (std::uint32_t length : {native::kMaxFrameLength + 1, std::uint32_t{2}}) {
        SCOPED_TRACE(length);
        // Cleared here because connectAndLogin checks the first message, and again after it so
        // that the counts below leave out the login answer.
        seen.clear();
        connectAndLogin();
        seen.clear();
        engine::LogCapture logs;
        std::string bad(4, '\0');
        // Writes the length with the highest byte first: 2 becomes the bytes 0, 0, 0, 2.
        for (int i = 0; i < 4; ++i) bad[i] = static_cast<char>(length >> (24 - 8 * i));
        // The good frame in front must be delivered, and the filler after the bad length must not
        // come out as a message.
        server.game().sendRaw(native::encodeFrame(svr::S2C_ACK, "before") + bad + std::string(64, 'x'));
        ASSERT_TRUE(pumpUntil([&] { return count("ServerDisconnected") == 1; }));
        ASSERT_EQ(messages().size(), 1u);
        EXPECT_EQ(messages()[0].body, "before");
        EXPECT_TRUE(logs.contains("protocol error"));
        // The module hung up on the server.
        EXPECT_TRUE(server.game().waitUntil([](const auto&, int open) { return open == 0; }));
    }
}

TEST_F(MsgTest, RefusedConnectReportsDisconnected) {
    asio::io_context io;
    // Port 0 lets the system choose a free port. Closing the listener then leaves a port number on
    // which the connect is refused.
    asio::ip::tcp::acceptor probe(io, asio::ip::tcp::endpoint(asio::ip::make_address("127.0.0.1"), 0));
    const auto port = probe.local_endpoint().port();
    probe.close();
    msg.ConnectGameServer("127.0.0.1", port);
    ASSERT_TRUE(pumpUntil([&] { return count("ServerDisconnected") == 1; }));
    EXPECT_EQ(count("ServerConnected"), 0u);
}

TEST_F(MsgTest, ConnectThatNeverCompletesTimesOut) {
    // A listener whose accept queue is full drops further connection attempts, so a connect hangs.
    asio::io_context io;
    asio::ip::tcp::acceptor full(io);
    // Opened step by step because the acceptor constructor that takes an endpoint also starts
    // listening, with its own default queue length; here the queue has to be as short as possible.
    full.open(asio::ip::tcp::v4());
    full.bind(asio::ip::tcp::endpoint(asio::ip::make_address("127.0.0.1"), 0));
    full.listen(0);
    const auto endpoint = full.local_endpoint();
    std::vector<std::unique_ptr<asio::ip::tcp::socket>> fillers;
    // These connections are never accepted, so they use up the queue. The vector keeps the sockets
    // open until the test ends.
    for (int i = 0; i < 4; ++i) {
        fillers.push_back(std::make_unique<asio::ip::tcp::socket>(io));
        fillers.back()->async_connect(endpoint, [](const asio::error_code&) {});
    }
    // Runs the handlers that are ready and returns at once; waiting for all four connects could
    // block, since some may hang.
    io.poll();

    // Well below the five seconds of pumpUntil, so the module's own time-out is what ends the
    // wait.
    msg.setConnectTimeout(300ms);
    msg.ConnectGameServer("127.0.0.1", endpoint.port());
    ASSERT_TRUE(pumpUntil([&] { return count("ServerDisconnected") == 1; }));
    EXPECT_EQ(count("ServerConnected"), 0u);
}

TEST_F(MsgTest, SendWhileDisconnectedIsDroppedWithALogLine) {
    engine::LogCapture logs;
    msg.SendMessage(svr::C2S_BUILDING_REMOVE, "x");
    loginOnConnect = false;
    msg.ConnectGameServer("127.0.0.1", server.game().port());
    msg.SendMessage(svr::C2S_BUILDING_ADD);  // still connecting
    // Both sends count as dropped: the one before the connect call and the one while the connect
    // was under way.
    EXPECT_EQ(msg.stats().messagesDropped, 2u);
    EXPECT_TRUE(logs.contains("C2S_BUILDING_REMOVE"));
    EXPECT_TRUE(logs.contains("C2S_BUILDING_ADD"));
    ASSERT_TRUE(pumpUntil([&] { return count("ServerConnected") == 1; }));
    sendLogin();
    ASSERT_TRUE(pumpUntil([&] { return !messages().empty(); }));
    const auto received = server.game().received();
    // The login alone arrived, so the dropped messages were not queued and sent after the
    // connection came up.
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].name, "C2S_LOGIN");
}

TEST_F(MsgTest, ReconnectAfterADropLogsInAgain) {
    connectAndLogin();
    server.game().closeConnections();
    ASSERT_TRUE(pumpUntil([&] { return count("ServerDisconnected") == 1; }));
    // Replaced before connecting, because the connect report sends whatever session holds then.
    // The new id also lets the last check tell the second login from the first.
    session = server.accounts().openSession(passport);
    msg.SetSessionId(session, "d");
    msg.ConnectGameServer("127.0.0.1", server.game().port());
    // seen is not cleared in this test, so the second message is the answer to the second login
    // and the list covers both connections.
    ASSERT_TRUE(pumpUntil([&] { return messages().size() == 2; }));
    std::vector<std::string> order;
    for (const auto& s : seen)
        order.push_back(s.what == "message"
                            ? std::string(korvane::proto::messageName(s.id, korvane::proto::Direction::ServerMessage))
                            : s.what);
    EXPECT_EQ(order, (std::vector<std::string>{"ServerConnected", "S2C_NOCHARRET", "ServerDisconnected",
                                               "ServerConnected", "S2C_NOCHARRET"}));
    const auto logins = server.game().received("C2S_LOGIN");
    ASSERT_EQ(logins.size(), 2u);
    EXPECT_EQ(logins[1].connection, 2);
    EXPECT_EQ(logins[1].json["loginsession"], session);
}

TEST_F(MsgTest, DisconnectClosesWithoutAReport) {
    connectAndLogin();
    seen.clear();
    server.game().push("S2C_LEVELUP", {{"value", 3}});
    ASSERT_TRUE(pumpUntil([&] { return messages().size() == 1; }));
    msg.Disconnect();
    EXPECT_FALSE(msg.isConnected());
    EXPECT_TRUE(server.game().waitUntil([](const auto&, int open) { return open == 0; }));
    // A late report could show up only while the module is polled, so a few more polls come before
    // the count is checked.
    for (int i = 0; i < 20; ++i) msg.poll();
    EXPECT_EQ(count("ServerDisconnected"), 0u);
    EXPECT_EQ(messages().size(), 1u);
}

TEST_F(MsgTest, ConnectWhileConnectedReplacesTheConnectionWithoutAReport) {
    connectAndLogin();
    msg.ConnectGameServer("127.0.0.1", server.game().port());
    ASSERT_TRUE(pumpUntil([&] { return messages().size() == 2; }));
    EXPECT_EQ(count("ServerDisconnected"), 0u);
    EXPECT_EQ(count("ServerConnected"), 2u);
    // Two connections were accepted in all, and one open now means that the server saw the
    // replaced one close.
    EXPECT_TRUE(server.game().waitUntil([](const auto&, int open) { return open == 1; }));
    EXPECT_EQ(server.game().accepted(), 2);
}

TEST_F(MsgTest, BodyTooLargeForAFrameIsDroppedAndTheConnectionStays) {
    connectAndLogin();
    engine::LogCapture logs;
    // The body alone is as long as the largest permitted frame length, which is already refused.
    msg.SendMessage(svr::C2S_SEND_MAIL, std::string(native::kMaxFrameLength, 'm'));
    // Messages keep their order, so once this one has arrived the mail cannot merely be late.
    msg.SendMessage(svr::C2S_GUIDE_NEXT);
    EXPECT_TRUE(logs.contains("too large"));
    ASSERT_TRUE(pumpUntil([&] { return server.game().received("C2S_GUIDE_NEXT").size() == 1; }));
    EXPECT_TRUE(server.game().received("C2S_SEND_MAIL").empty());
    EXPECT_TRUE(msg.isConnected());
}

TEST_F(MsgTest, SessionIdsNeverReachTheLog) {
    // Starts before the connect, so the capture spans the login, the loss of the connection and
    // the send after it.
    engine::LogCapture logs;
    connectAndLogin();
    msg.SendMessage(svr::C2S_GUIDE_NEXT);
    server.game().closeConnections();
    ASSERT_TRUE(pumpUntil([&] { return count("ServerDisconnected") == 1; }));
    msg.SendMessage(svr::C2S_LOGIN, "after");
    // The session outlives the connection; losing the server does not clear it.
    EXPECT_TRUE(msg.hasSession());
    for (const auto& line : logs.texts()) EXPECT_EQ(line.find(session), std::string::npos) << line;
}

// A server that goes quiet, or sends a frame whose rest never comes, ends the connection by the module's own
// time-outs; one that keeps talking, even in pieces, keeps it.
TEST_F(MsgTest, LivenessTimeOuts) {
    // Bytes to send, then the time to keep polling before the next step; empty bytes send nothing.
    struct Step {
        std::string bytes;
        std::chrono::milliseconds pause;
    };
    const std::string frame = native::encodeFrame(svr::S2C_ACK, std::string(40, 'a'));
    const std::string header = frame.substr(0, 8);  // announces a body that does not follow
    std::vector<Step> trickle{{header, 0ms}};
    // One byte every 50 ms keeps the line busy, but 30 of the 40 body bytes never complete the
    // frame. The partial-frame limit must therefore count from the start of a frame and not from
    // the last byte.
    for (int i = 0; i < 30; ++i) trickle.push_back({"a", 50ms});
    std::vector<Step> pushes, pieces;
    // Twelve pushes take 1200 ms, three times the idle limit of 400 ms, yet no gap is longer than
    // 100 ms.
    for (int i = 0; i < 12; ++i) pushes.push_back({frame, 100ms});
    // Each frame completes within the partial-frame time, though a piece of the next is always pending.
    pieces.push_back({frame.substr(0, 20), 150ms});
    // Each piece ends one 48-byte frame with its last 28 bytes and opens the next with 20. A frame
    // stays open for about 150 ms, under the limit of 300 ms, while some frame is pending for the
    // whole run.
    for (int i = 0; i < 8; ++i) pieces.push_back({frame.substr(20) + frame.substr(0, 20), 150ms});
    struct Case {
        const char* name;
        std::chrono::milliseconds idle, partial;
        std::vector<Step> steps;
        const char* lost;  // the log line's reason, or nullptr: still connected after the steps
    };
    // In the cases that lose the connection the other limit is 10 s, so just one time-out can fire
    // and the logged reason is certain. The surviving cases keep both limits short.
    const Case cases[] = {
        {"silent server", 300ms, 10s, {{"", 1000ms}}, "nothing received for 300 ms"},
        {"header without its body", 10s, 300ms, {{header, 1000ms}}, "a frame stayed incomplete for 300 ms"},
        {"body trickling in", 10s, 400ms, trickle, "a frame stayed incomplete for 400 ms"},
        {"regular pushes", 400ms, 300ms, pushes, nullptr},
        {"frames in pieces", 400ms, 300ms, pieces, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        msg.setIdleTimeout(c.idle);
        msg.setPartialFrameTimeout(c.partial);
        // Entries of the previous case would satisfy the wait in connectAndLogin too early.
        seen.clear();
        connectAndLogin();
        engine::LogCapture logs;
        for (const Step& step : c.steps) {
            if (!step.bytes.empty()) server.game().sendRaw(step.bytes);
            const auto until = std::chrono::steady_clock::now() + step.pause;
            // The pause is spent polling so that the module goes on reading and can act on its
            // time-outs. The result is ignored because the condition is only the clock, and the
            // longest pause of 1 s is within the limit.
            nettest::pumpUntil(msg, [&] { return std::chrono::steady_clock::now() >= until; });
        }
        if (c.lost) {
            ASSERT_TRUE(pumpUntil([&] { return count("ServerDisconnected") == 1; }));
            EXPECT_TRUE(logs.contains(c.lost)) << "expected the reason: " << c.lost;
            EXPECT_FALSE(msg.isConnected());
            EXPECT_TRUE(server.game().waitUntil([](const auto&, int open) { return open == 0; }));
        } else {
            EXPECT_EQ(count("ServerDisconnected"), 0u);
            EXPECT_TRUE(msg.isConnected());
            // The login answer and the eight frames completed by the pieces make 9; the regular
            // pushes give 13.
            EXPECT_GE(messages().size(), 9u);
            // Closes the surviving connection so that the next case starts with none open on the
            // server.
            msg.Disconnect();
            EXPECT_TRUE(server.game().waitUntil([](const auto&, int open) { return open == 0; }));
        }
    }
}

TEST(MsgQueryTest, CodeFolderAndUnknownQueries) {
    // No server is needed, as these queries are answered without a connection.
    native::Msg msg;
    engine::LogCapture logs;
    EXPECT_EQ(msg.CallCStringFunc(native::Msg::kCodeFolderQuery, "dummy"), "src");
    msg.setCodeFolder("scripts");
    EXPECT_EQ(msg.CallCStringFunc(native::Msg::kCodeFolderQuery, "dummy"), "scripts");
    // An unknown query gives an empty string and leaves its name in the log.
    EXPECT_EQ(msg.CallCStringFunc("noSuchQuery", "x"), "");
    EXPECT_TRUE(logs.contains("noSuchQuery"));
}

}  // namespace
