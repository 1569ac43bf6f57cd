#pragma once
// The chat and social screens through the screen registry on their shipped layouts: a player record,
// requests recorded instead of sent, and server messages fed through the message layer's own branches.
#include <gtest/gtest.h>

#include <algorithm>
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

namespace chattest {

class ChatTest : public viewstest::ViewsTest {
protected:
    static constexpr int kCid = 500001;
    void SetUp() override {
        ViewsTest::SetUp();
        useSampleTables();
        auto c = std::make_shared<korvane::CharInfoProto>();
        c->set_cid(kCid);
        c->set_name("Steel");
        c->set_lv(15);
        korvane::Player::instance().charInfo = c;
        korvane::ProtoBuilder::setTransport([this](int id, std::optional<std::string_view> body) {
            sent.emplace_back(id, body ? std::string(*body) : std::string());
        });
    }
    void TearDown() override {
        korvane::ProtoBuilder::setTransport(nullptr);
        ViewsTest::TearDown();
    }
    static korvane::CharInfoProto& me() { return *korvane::Player::instance().charInfo; }

    static void feed(int id, const google::protobuf::Message& m) {
        korvane::MsgCenter::instance().processServerMessage(id, m.SerializeAsString());
    }
    static void feedInt(int id, int value) {
        korvane::proto::IntValueProto v;
        v.set_value(value);
        feed(id, v);
    }
    // A chat line as the server delivers it; `text` is the typed line (faces and all).
    static korvane::proto::S2CTalkProto talk(int channel, int sender, const std::string& name,
                                             const std::string& text = "hello") {
        korvane::proto::S2CTalkProto t;
        t.set_channeltype(channel);
        t.set_sendplayerid(sender);
        t.set_sendplayername(name);
        if (channel == 2 && sender != kCid) t.set_recvplayerid(kCid);
        t.set_msg(R"({"vip":0,"icon":1,"msg":[{"type":0,"str":")" + text + R"("}]})");
        return t;
    }
    static void feedTalk(const korvane::proto::S2CTalkProto& t) { feed(svr::S2C_TALK, t); }

    std::vector<std::string> bodies(int id) const {
        std::vector<std::string> out;
        for (const auto& [i, b] : sent)
            if (i == id) out.push_back(b);
        return out;
    }
    template <class M>
    M last(int id) const {
        M m;
        const auto all = bodies(id);
        if (!all.empty()) m.ParseFromString(all.back());
        return m;
    }
    static bool noticed(const std::string& text) {
        const auto& n = korvane::LayerManager::notices();
        return std::find(n.begin(), n.end(), text) != n.end();
    }
    // A tap, then the request's wait mask lifted as the server's answer would.
    void press(const engine::Node& node) {
        tap(node);
        advance(0.1f);
        korvane::LayerManager::removeLoadingEx("ack");
    }
    static std::size_t noticeCount() { return korvane::LayerManager::notices().size(); }

    std::vector<std::pair<int, std::string>> sent;
};

}  // namespace chattest
