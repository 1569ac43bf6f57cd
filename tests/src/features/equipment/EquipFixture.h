#pragma once
// The equipment screens on the shipped layouts and sample data, with a player record built per test and a
// recorder of the requests sent.
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "proto/ExternalCommonProtocol.pb.h"
#include "proto/MessageIds.h"
#include "src/core/model/Player.h"
#include "src/core/data/GConfig.h"
#include "src/net/ProtoBuilder.h"
#include "tests/src/ui/ViewsFixture.h"

namespace equiptest {

// One item of the record: static id, instance id, level, position.
struct Piece {
    int id;
    int instId;
    int level = 1;
    int position = 0;
};

class EquipTest : public viewstest::ViewsTest {
protected:
    void SetUp() override {
        ViewsTest::SetUp();
        useSampleTables();
        auto& p = korvane::Player::instance();
        p.charInfo = std::make_shared<korvane::CharInfoProto>();
        p.charInfo->set_lv(1);
        p.charInfo->set_maxequipcount(200);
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
    static void wear(std::initializer_list<Piece> pieces) {
        for (const Piece& piece : pieces) {
            auto* e = info().mutable_equips()->add_equips();
            e->set_id(piece.id);
            e->set_instid(piece.instId);
            e->set_level(piece.level);
            e->set_ownerpositionid(piece.position);
        }
    }
    // The values of the requests of that id, in the order sent.
    std::vector<std::vector<int>> sentInts(int id) const {
        std::vector<std::vector<int>> out;
        for (const auto& [which, body] : sent) {
            if (which != id) continue;
            korvane::proto::IntValuesProto v;
            if (v.ParseFromString(body) && v.values_size() > 0) {
                out.emplace_back(v.values().begin(), v.values().end());
            } else {
                korvane::proto::IntValueProto one;
                out.push_back(one.ParseFromString(body) ? std::vector<int>{one.value()} : std::vector<int>{});
            }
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

}  // namespace equiptest
