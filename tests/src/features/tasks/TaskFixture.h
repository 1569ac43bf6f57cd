/*
 * Gives each test a fresh level 1 player record in the shared Player instance and records what
 * ProtoBuilder sends as pairs of id and body. Tests fill that record with hold, building and
 * producing, run the code under test, and read the requests back with sentValues. The base SetUp
 * comes first, and TearDown removes the recorder before the base cleans up.
 */
#pragma once
// The task screens on the shipped layouts and sample data, with a player record built per test and a
// recorder of the requests sent.
#include <memory>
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

namespace tasktest {

// Short form of a quest for test tables; cur and target may be left out, which gives a progress of
// 0 of 1.
struct Q {
    int id;
    bool finished;
    int cur = 0, target = 1;
};

class TaskTest : public viewstest::ViewsTest {
protected:
    void SetUp() override {
        ViewsTest::SetUp();
        useSampleTables();
        auto& p = korvane::Player::instance();
        p.charInfo = std::make_shared<korvane::CharInfoProto>();
        p.charInfo->set_lv(1);
        // The recorder writes to this fixture's sent, so it must not outlive the test. The body is
        // only a view and is copied; a request without one is kept as an empty string.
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
    static std::vector<korvane::proto::QuestProto> quests(const std::vector<Q>& list) {
        std::vector<korvane::proto::QuestProto> out;
        for (const auto& q : list) {
            korvane::proto::QuestProto p;
            p.set_questid(q.id);
            p.set_finished(q.finished);
            p.set_curvalue(q.cur);
            p.set_targetvalue(q.target);
            out.push_back(p);
        }
        return out;
    }
    // Replaces the player's whole quest list, whereas quests only builds loose records.
    static void hold(const std::vector<Q>& list) {
        auto* l = info().mutable_quests()->mutable_quests();
        l->Clear();
        for (const auto& q : quests(list)) *l->Add() = q;
    }
    static void building(int type, int instId, int level) {
        auto* b = info().mutable_buildings()->add_buildings();
        b->set_id(type);
        b->set_instid(instId);
        b->set_level(level);
        b->set_positionid(instId);
    }
    // Marks a factory as busy by adding a production entry with its instance id.
    static void producing(int factoryInstId) {
        info().mutable_buildingtanks()->add_buildingtanks()->set_factoryinstid(factoryInstId);
    }
    // The single numbers of the requests `id` sent, in order.
    std::vector<int> sentValues(int id) const {
        std::vector<int> out;
        for (const auto& [which, body] : sent) {
            korvane::proto::IntValueProto one;
            if (which == id && one.ParseFromString(body)) out.push_back(one.value());
        }
        return out;
    }
    std::vector<std::pair<int, std::string>> sent;
};

}  // namespace tasktest
