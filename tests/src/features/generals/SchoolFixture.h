/*
 * Gives the screens a player kept in the Player singleton and lets a test play the server's part.
 * The card and item helpers write straight into that player's record and announce nothing, so a
 * test lays its cards out before it opens a screen. Raise only dispatches an event; where the
 * model must change too, a test calls Player's own handler first. Outgoing messages land in sent
 * in order, and sentIds and sentValues read them back.
 */
#pragma once
// The generals' screens on the shipped layouts and the English sample tables, with a player whose cards a
// test lays out, and the requests the screens send recorded instead of sent.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "proto/ExternalCommonProtocol.pb.h"
#include "proto/MessageIds.h"
#include "src/core/app/TextTable.h"
#include "src/ui/LayerManager.h"
#include "src/core/event/EventDispatcher.h"
#include "src/core/model/Player.h"
#include "src/core/data/GConfig.h"
#include "src/net/ProtoBuilder.h"
#include "tests/src/ui/ViewsFixture.h"

namespace schooltest {

using korvane::LayerManager;
using korvane::Player;
using korvane::TT;

class SchoolTest : public viewstest::ViewsTest {
protected:
    void SetUp() override {
        ViewsTest::SetUp();
        useSampleTables();
        auto c = std::make_shared<korvane::CharInfoProto>();
        c->set_gold1(1000);
        c->set_diamondres(2000);
        c->set_lv(30);
        c->mutable_generalcards();
        Player::instance().charInfo = c;
        korvane::ProtoBuilder::setTransport([this](int id, std::optional<std::string_view> body) {
            sent.emplace_back(id, body ? std::string(*body) : std::string());
        });
    }
    void TearDown() override {
        // The transport lambda holds this fixture's pointer, so it must go before the fixture
        // does.
        korvane::ProtoBuilder::setTransport(nullptr);
        ViewsTest::TearDown();
        korvane::GConfig::reset();
    }

    // The order counts: card() stores the enumerator less one, so Free becomes 0, Troop 1 and
    // Secretary 2, while None leaves the usage record out.
    enum class Use { None, Free, Troop, Secretary };
    // A card appended to the player's list; `troop` and `secretary` as the server reports them.
    korvane::proto::GeneralCardProto* card(int staticId, int instId, Use usage = Use::None, std::int64_t troop = 0,
                                           int secretary = 0) {
        auto* c = Player::instance().charInfo->mutable_generalcards()->add_generalcards();
        c->set_staticid(staticId);
        c->set_instid(instId);
        c->set_level(1);
        c->set_movingtroopuniqid(troop);
        if (usage != Use::None) c->mutable_generalusage()->set_usage(static_cast<int>(usage) - 1);
        // A secretary of 0 leaves the field unset, whereas the troop is set even when 0.
        if (secretary) c->set_secretarybrief(secretary);
        return c;
    }
    void item(int id, int num) {
        auto* i = Player::instance().charInfo->mutable_items()->add_items();
        i->set_id(id);
        i->set_num(num);
    }
    static void raise(int id, engine::ValueList values) { korvane::globalDispatcher().dispatchEvent(id, values); }
    std::vector<int> sentIds() const {
        std::vector<int> ids;
        for (const auto& s : sent) ids.push_back(s.first);
        return ids;
    }
    std::vector<int> sentValues(std::size_t i) const {
        korvane::proto::IntValuesProto v;
        // A body that does not parse gives an empty list; an index past the last message throws.
        if (!v.ParseFromString(sent.at(i).second)) return {};
        return {v.values().begin(), v.values().end()};
    }
    static std::string lastNotice() { return LayerManager::notices().empty() ? "" : LayerManager::notices().back(); }
    bool masked() { return scene().getChildByName("LoadingLayer") != nullptr; }

    std::vector<std::pair<int, std::string>> sent;
};

}  // namespace schooltest
