#pragma once
// The activity screens on the shipped layouts and sample tables, with a player record, the server clock at a
// chosen second, server messages fed through the message layer and a recorder of the requests sent.
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/ui/Widgets.h"
#include "proto/ExternalCommonProtocol.pb.h"
#include "proto/MessageIds.h"
#include "src/core/app/TextTable.h"
#include "src/ui/LayerManager.h"
#include "src/core/model/Player.h"
#include "src/core/data/GConfig.h"
#include "src/net/MsgCenter.h"
#include "src/net/ProtoBuilder.h"
#include "tests/src/ui/ViewsFixture.h"

namespace activitytest {

// 2023-11-14 22:00:00 UTC+8, a round server second.
inline constexpr std::int64_t kNow = 1699970400;

class ActivityTest : public viewstest::ViewsTest {
protected:
    void SetUp() override {
        ViewsTest::SetUp();
        useSampleTables();
        clock->setWall(static_cast<double>(kNow));
        auto& p = korvane::Player::instance();
        p.charInfo = std::make_shared<korvane::CharInfoProto>();
        p.serverTimeDelta = 0;
        // The body is only a view, so its bytes are copied to outlive the call. A request without
        // a body is stored as an empty string, the same as one with an empty body.
        korvane::ProtoBuilder::setTransport([this](int id, std::optional<std::string_view> body) {
            sent.emplace_back(id, body ? std::string(*body) : std::string());
        });
    }
    void TearDown() override {
        // The transport lambda holds this fixture's pointer, so it must be dropped before the
        // fixture is destroyed.
        korvane::ProtoBuilder::setTransport(nullptr);
        ViewsTest::TearDown();
        korvane::GConfig::reset();
    }
    static korvane::CharInfoProto& record() { return *korvane::Player::instance().charInfo; }
    static std::int64_t now() { return korvane::Player::instance().getServerTime(); }
    static void feed(int id, const google::protobuf::Message& m) {
        korvane::MsgCenter::instance().processServerMessage(id, m.SerializeAsString());
    }
    static void feedEmpty(int id) { korvane::MsgCenter::instance().processServerMessage(id, std::string()); }
    std::vector<int> sentIds() const {
        std::vector<int> ids;
        for (const auto& [id, body] : sent) ids.push_back(id);
        return ids;
    }
    std::size_t sentCount(int id) const {
        std::size_t n = 0;
        for (const auto& [i, body] : sent) n += i == id;
        return n;
    }
    // Each match overwrites the one before, since parsing clears the message first, so the newest
    // request wins. With no match the result is a default message; check sentCount to tell the two
    // apart.
    template <class M>
    M last(int id) const {
        M m;
        for (const auto& [i, body] : sent)
            if (i == id) m.ParseFromString(body);
        return m;
    }
    static bool noticed(int textId) {
        const std::string text = korvane::TT(textId).text();
        for (const auto& n : korvane::LayerManager::notices())
            if (n == text) return true;
        return false;
    }
    static bool masked() { return scene().getChildByName("LoadingLayer") != nullptr; }
    // Null when no node has that name or when the node found is not a T.
    template <class T>
    static std::shared_ptr<T> find(const engine::Node& under, const std::string& name) {
        return std::dynamic_pointer_cast<T>(under.findChildByName(name));
    }

    std::vector<std::pair<int, std::string>> sent;
};

}  // namespace activitytest
