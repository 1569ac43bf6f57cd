// The assembled client: what wireClient connects across the layers, seen from the lower layer's side.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/platform/HttpClient.h"

#include "engine/scene/Director.h"
#include "proto/ExternalCommonProtocol.pb.h"
#include "proto/MessageIds.h"
#include "src/core/app/AppHooks.h"
#include "src/core/app/ChatHelper.h"
#include "src/core/app/ErrorHandler.h"
#include "src/core/app/HttpHelpers.h"
#include "src/ui/LayerManager.h"
#include "src/core/model/Enums.h"
#include "src/core/model/Player.h"
#include "src/net/MsgCenter.h"
#include "src/net/ScreenPort.h"
#include "tests/src/net/MessageLayerSupport.h"

namespace {

namespace chat = korvane::ChatHelper;
using korvane::Player;

// Starts each case from a reset message layer, whose set-up also runs wireClient, so the
// connections under test are the client's own. Outgoing requests are recorded and the helpers pick
// them out by message id.
class ClientWiring : public ::testing::Test {
protected:
    void SetUp() override { servertest::resetMessageLayer(); }
    void TearDown() override { servertest::tearDownMessageLayer(); }

    // Enters the game as a VIP 4 player with head 7 in legion `guildId`.
    static void enterGame(int guildId) {
        // The prepared reply is parsed back so that three fields can be changed while the rest,
        // such as character id 500001, stays as the support code made it.
        korvane::proto::EnterGameRetProto m;
        m.ParseFromString(servertest::enterGameBody(500001));
        m.mutable_entergamechar()->set_guildid(guildId);
        m.mutable_entergamechar()->set_photo(7);
        m.mutable_entergamechar()->mutable_vip()->set_level(4);
        korvane::GlobalOnReceiveProtoMessage(svr::S2C_ENTERGAMERET, m.SerializeAsString());
        // Entering the game sends requests of its own; they are dropped so that a test counts just
        // those it causes.
        servertest::sent().clear();
    }
    static std::vector<servertest::Sent> sentOf(int id) {
        std::vector<servertest::Sent> out;
        for (const auto& s : servertest::sent())
            if (s.id == id) out.push_back(s);
        return out;
    }
    // A talk request has two layers: a protobuf message whose msg field holds the chat line as
    // JSON text.
    static nlohmann::json talkBody(const servertest::Sent& s) {
        korvane::proto::C2STalkProto m;
        EXPECT_TRUE(m.ParseFromString(s.body.value_or("")));
        return nlohmann::json::parse(m.msg());
    }
};

TEST_F(ClientWiring, ChatMessagesCarryThePlayersVipAndHeadAndAreSent) {
    enterGame(9);
    const chat::ChatMessage made = chat::chatMsgCreate();
    EXPECT_EQ(made.vip, 4);
    EXPECT_EQ(made.icon, 7);

    // Sharing sends two requests: one gives the server the report's id, 77, and the other is a
    // talk that others can read, with the sender's vip and head in its JSON.
    chat::shareMailToWorld(77, "the report");
    const auto shares = sentOf(svr::C2S_SHARE_MAIL_REPORT);
    ASSERT_EQ(shares.size(), 1u);
    korvane::proto::LongValueProto mail;
    ASSERT_TRUE(mail.ParseFromString(shares[0].body.value_or("")));
    EXPECT_EQ(mail.value(), 77);
    const auto talks = sentOf(svr::C2S_TALK);
    ASSERT_EQ(talks.size(), 1u);
    const auto body = talkBody(talks[0]);
    // The fallback of -1 is not an expected value, so a missing key fails the check.
    EXPECT_EQ(body.value("vip", -1), 4);
    EXPECT_EQ(body.value("icon", -1), 7);
}

TEST_F(ClientWiring, TheRecruitingPostWaitsForTheLegionsFullInformation) {
    enterGame(9);
    chat::sendGuildWanted();
    EXPECT_TRUE(sentOf(svr::C2S_TALK).empty());  // the legion's name is not known yet
    // So far the client has just the legion's id from the enter-game reply. The full record, with
    // the name, is put straight into the model here.
    auto full = std::make_shared<korvane::proto::GuildFullInfoProto>();
    full->set_guildid(9);
    full->set_name("Iron Wolves");
    Player::instance().guildInfo.fullInfo() = full;
    chat::sendGuildWanted();
    // Exactly one talk: the first call was not queued for later, so the post has to be asked for
    // again once the name is known.
    ASSERT_EQ(sentOf(svr::C2S_TALK).size(), 1u);
    EXPECT_NE(talkBody(sentOf(svr::C2S_TALK)[0]).dump().find("guildWanted"), std::string::npos);
}

// A report address that takes connections and never answers them.
class HoldingAddress {
public:
    // The port is left at 0, so the system picks a free one and getsockname reports which. After
    // listen the kernel completes connections by itself; since accept is not called, a client can
    // connect and send but gets no reply.
    HoldingAddress() {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        ::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(fd_, 64);
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &size);
        port_ = ntohs(address.sin_port);
    }
    ~HoldingAddress() { ::close(fd_); }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/crashreport/report.php"; }

private:
    int fd_ = -1;
    int port_ = 0;
};

TEST_F(ClientWiring, AFloodOfUnreadableChatLinesPostsOneReportAndNeverWaitsForIt) {
    HoldingAddress holding;
    korvane::installErrorHandler();
    // Set before the first unreadable line arrives, so that the report goes to the silent address.
    korvane::UtilTools::reportSettings() = {holding.url(), "abcdef123456"};
    enterGame(0);
    engine::LogCapture log;
    // 300 private lines from another player whose texts are JSON but no chat message.
    for (int i = 0; i < 300; ++i) {
        // The senders run from 300 to 599 and the texts differ as well, yet for reporting they all
        // count as one error.
        korvane::proto::S2CTalkProto talk;
        talk.set_channeltype(korvane::mdl::TalkChannelType::PRIVATECHANNEL);
        talk.set_sendplayerid(300 + i);
        talk.set_recvplayerid(500001);
        talk.set_sendplayername("flood");
        talk.set_msg(R"({"line":)" + std::to_string(i) + "}");
        korvane::GlobalOnReceiveProtoMessage(svr::S2C_TALK, talk.SerializeAsString());
    }
    // An unreadable text does not stop private lines from reaching the chat list.
    EXPECT_FALSE(Player::instance().talkMgr.getPrivateArray().empty());
    // One report went out and is still held by the address: the frame did not wait for it.
    EXPECT_EQ(engine::HttpClient::instance().pending(), 1u);
    EXPECT_TRUE(log.contains("already reported once"));
    // The held post gets no answer, so it is dropped here while the address still exists.
    engine::HttpClient::instance().reset();
}

TEST_F(ClientWiring, TheCoreAndTheMessageLayerReachTheServicesAboveThem) {
    // Without a player record the hook gives an empty result, which callers in the core have to
    // allow for.
    EXPECT_FALSE(korvane::AppHooks.player());
    enterGame(0);
    const auto brief = korvane::AppHooks.player();
    ASSERT_TRUE(brief);
    EXPECT_EQ(brief->cid, 500001);
    // The two readings can be compared exactly because the manual clock stands still between them.
    EXPECT_EQ(korvane::AppHooks.serverTime(), Player::instance().getServerTime());
    // The message layer's screen port opens registered screens through the registry.
    const auto& screens = korvane::ScreenPort::instance();
    EXPECT_EQ(screens.view(), korvane::LayerManager::getCurrentScene());
    screens.open("MailLayer");
    EXPECT_TRUE(korvane::LayerManager::isShowing("MailLayer"));
    EXPECT_NE(screens.screen("MailLayer"), nullptr);
    screens.closeAll();
    EXPECT_FALSE(korvane::LayerManager::isShowing("MailLayer"));
}

}  // namespace
