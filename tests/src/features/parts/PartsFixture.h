#pragma once
// The tank-part screens on the shipped layouts and sample data, with a player record built per test and a
// recorder of the requests sent.
//
// Sample kinds: id = 32 x (tank type - 1) + 4 x (slot - 1) + quality - 1 for qualities 2 to 5, so kinds 1 to 4
// are tank type 1, slot 1, qualities 2 to 5 and kind 35 is tank type 2, slot 1, quality 4.
#include <initializer_list>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "proto/ExternalCommonProtocol.pb.h"
#include "proto/MessageIds.h"
#include "src/core/model/Player.h"
#include "src/core/data/GConfig.h"
#include "src/net/ProtoBuilder.h"
#include "tests/src/ui/ViewsFixture.h"

namespace partstest {

inline int kindOf(int tankType, int slot, int quality) { return 32 * (tankType - 1) + 4 * (slot - 1) + quality - 1; }

struct Piece {
    int instId;
    int staticId;
    int level = 0;
    int star = 0;
    int position = 0;
};

class PartsTest : public viewstest::ViewsTest {
protected:
    void SetUp() override {
        ViewsTest::SetUp();
        useSampleTables();
        auto& p = korvane::Player::instance();
        p.charInfo = std::make_shared<korvane::CharInfoProto>();
        p.charInfo->set_lv(40);
        korvane::ProtoBuilder::setTransport([this](int id, std::optional<std::string_view> body) {
            sent.emplace_back(id, body ? std::string(*body) : std::string());
        });
    }
    void TearDown() override {
        korvane::ProtoBuilder::setTransport(nullptr);
        ViewsTest::TearDown();
        korvane::GConfig::reset();
    }
    static korvane::CharInfoProto& info() { return *korvane::Player::instance().charInfo; }
    static const korvane::Player& player() { return korvane::Player::instance(); }
    // Parts in the order given (the list order of the model).
    static void own(std::initializer_list<Piece> pieces) {
        for (const Piece& piece : pieces) {
            auto* e = info().mutable_parts()->add_parts();
            e->set_instid(piece.instId);
            e->set_staticid(piece.staticId);
            e->set_level(piece.level);
            e->set_star(piece.star);
            e->set_equippedpositionid(piece.position);
        }
    }
    static void hold(int id, int num) {
        for (auto& item : *info().mutable_items()->mutable_items())
            if (item.id() == id) {
                item.set_num(num);
                return;
            }
        auto* item = info().mutable_items()->add_items();
        item->set_id(id);
        item->set_num(num);
    }
    static void vip(int level) { info().mutable_vip()->set_level(level); }
    std::vector<std::vector<int>> sentInts(int id) const {
        std::vector<std::vector<int>> out;
        for (const auto& [which, body] : sent) {
            if (which != id) continue;
            korvane::proto::IntValuesProto v;
            if (v.ParseFromString(body) && v.values_size() > 0) {
                out.emplace_back(v.values().begin(), v.values().end());
                continue;
            }
            korvane::proto::IntValueProto one;
            out.push_back(one.ParseFromString(body) ? std::vector<int>{one.value()} : std::vector<int>{});
        }
        return out;
    }
    std::size_t sentCount(int id) const {
        std::size_t n = 0;
        for (const auto& [which, body] : sent) n += which == id;
        return n;
    }

    std::vector<std::pair<int, std::string>> sent;
};

}  // namespace partstest
