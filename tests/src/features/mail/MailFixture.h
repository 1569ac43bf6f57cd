/*
 * Lets mail tests run the real screens without a server. A transport hook appends outgoing
 * requests to `sent`, and server messages are serialized and pushed through MsgCenter, so decoding
 * and dispatch are exercised along with the screens. The feed helpers drive the incoming side;
 * bodies and last read the outgoing side back by message id. SetUp has to run before a test feeds
 * or opens anything, since it puts the tables, the player record and the hook in place.
 */
#pragma once
// The mail screens through the screen registry on their shipped layouts: a player record, requests recorded
// instead of sent, and server messages fed through the message layer's own branches.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "proto/ExternalCommonProtocol.pb.h"
#include "proto/MessageIds.h"
#include "src/ui/LayerManager.h"
#include "src/core/model/Player.h"
#include "src/net/MsgCenter.h"
#include "src/net/ProtoBuilder.h"
#include "tests/src/ui/ViewsFixture.h"

namespace mailtest {

class MailTest : public viewstest::ViewsTest {
protected:
    void SetUp() override {
        ViewsTest::SetUp();
        useSampleTables();
        auto c = std::make_shared<korvane::CharInfoProto>();
        c->set_cid(500001);
        // Name and level matter to the report tests: a side called Steel is the player and shows
        // this level 7, not the one in the report.
        c->set_name("Steel");
        c->set_lv(7);
        korvane::Player::instance().charInfo = c;
        // A request without a body is stored as an empty string, so it still counts in bodies().
        // The hook captures this, which is why TearDown clears it.
        korvane::ProtoBuilder::setTransport([this](int id, std::optional<std::string_view> body) {
            sent.emplace_back(id, body ? std::string(*body) : std::string());
        });
    }
    void TearDown() override {
        korvane::ProtoBuilder::setTransport(nullptr);
        ViewsTest::TearDown();
    }

    static void feed(int id, const google::protobuf::Message& m) {
        korvane::MsgCenter::instance().processServerMessage(id, m.SerializeAsString());
    }
    static void feedCount(int box, int unread) {
        korvane::proto::MailNumProto n;
        n.set_mailboxid(box);
        n.set_totalnum(unread);
        n.set_unreadnum(unread);
        feed(svr::S2C_MAIL_NUM_CHANGE, n);
    }
    // A time of 0 becomes a default that grows with the id, so among such briefs the higher id is
    // the newer mail.
    static korvane::proto::MailBriefProto brief(std::int64_t id, int type, int status = 0, std::int64_t time = 0) {
        korvane::proto::MailBriefProto b;
        b.set_mailid(id);
        b.set_type(type);
        b.set_status(status);
        b.set_time(time ? time : 1'700'000'000'000 + id);
        return b;
    }
    static void feedList(int box, const std::vector<korvane::proto::MailBriefProto>& briefs) {
        korvane::proto::MailListProto l;
        l.set_mailboxid(box);
        for (const auto& b : briefs) *l.add_mailbriefs() = b;
        feed(svr::S2C_MAIL_LIST, l);
    }
    static void feedLong(int id, std::int64_t value) {
        korvane::proto::LongValueProto v;
        v.set_value(value);
        feed(id, v);
    }
    // The requests of one id, in order.
    std::vector<std::string> bodies(int id) const {
        std::vector<std::string> out;
        for (const auto& [i, b] : sent)
            if (i == id) out.push_back(b);
        return out;
    }
    template <class M>
    M last(int id) const {
        // Without a request of this id the message keeps its defaults and value() reads 0, so
        // expected values should be nonzero.
        M m;
        const auto all = bodies(id);
        if (!all.empty()) m.ParseFromString(all.back());
        return m;
    }
    static bool noticed(const std::string& text) {
        const auto& n = korvane::LayerManager::notices();
        return std::find(n.begin(), n.end(), text) != n.end();
    }

    std::vector<std::pair<int, std::string>> sent;
};

}  // namespace mailtest
