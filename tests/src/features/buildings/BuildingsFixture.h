/*
 * Gives the building screens' tests a controlled world: requests leaving through ProtoBuilder are
 * recorded in place of being sent, and game events are raised by hand on the global dispatcher.
 * The production fixture builds on this by giving the shared Player a fresh character, into which
 * tests write buildings and jobs before opening a page. After acting on a page, a test reads back
 * the recorded requests, the notices, or the texts and boxes in the node tree. Player, dispatcher
 * and transport are global, so the set-up and tear-down order matters.
 */
#pragma once
// The building screens' tests: the sample tables, the requests the screens send and the notices they show;
// for the production screens a player with resources, a command centre of level 10 and the buildings and jobs
// a test adds, and the helpers that read what the pages show.
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/ui/Widgets.h"
#include "proto/ExternalCommonProtocol.pb.h"
#include "src/ui/LayerManager.h"
#include "src/ui/dialogs/MessageBox.h"
#include "src/ui/widgets/StyledRichText.h"
#include "src/core/event/EventDispatcher.h"
#include "src/core/model/Player.h"
#include "src/core/data/GConfig.h"
#include "src/net/ProtoBuilder.h"
#include "tests/src/ui/ViewsFixture.h"

namespace buildingstest {

class BuildingsTest : public viewstest::ViewsTest {
protected:
    void SetUp() override {
        ViewsTest::SetUp();
        useSampleTables();
        // The body is a view, so its bytes are copied before the call returns. A request without a
        // body and one with an empty body are both recorded as an empty string.
        korvane::ProtoBuilder::setTransport([this](int id, std::optional<std::string_view> body) {
            sent.emplace_back(id, body ? std::string(*body) : std::string());
        });
    }
    void TearDown() override {
        // The transport holds this fixture's address, so it has to be cleared before the fixture
        // is destroyed.
        korvane::ProtoBuilder::setTransport(nullptr);
        ViewsTest::TearDown();
        korvane::GConfig::reset();
    }
    std::vector<int> sentIds() const {
        std::vector<int> ids;
        for (const auto& s : sent) ids.push_back(s.first);
        return ids;
    }
    static void raise(int id, engine::ValueList values) { korvane::globalDispatcher().dispatchEvent(id, values); }
    // An empty string means that no notice has been shown.
    static std::string lastNotice() {
        const auto& all = korvane::LayerManager::notices();
        return all.empty() ? "" : all.back();
    }

    // Message id and serialized body of each request, in the order of sending.
    std::vector<std::pair<int, std::string>> sent;
};

class FactoryTest : public BuildingsTest {
protected:
    void SetUp() override {
        BuildingsTest::SetUp();
        auto c = std::make_shared<korvane::CharInfoProto>();
        c->set_ironres(100000);
        c->set_oilres(100000);
        c->set_copperres(100000);
        c->set_sires(100000);
        c->set_buildingworkercount(2);
        // Must come before add(), which writes through charInfo() into this object. Replacing the
        // whole object also drops the buildings and jobs of an earlier test.
        korvane::Player::instance().charInfo = c;
        add(6, 6, 10, 1);  // command centre
    }
    static korvane::CharInfoProto& charInfo() { return *korvane::Player::instance().charInfo; }
    // Records the building in two places, the character's list and the player's map from instance
    // to type; a building added to one alone would leave them disagreeing.
    static void add(int type, int instId, int level, int pos) {
        auto* b = charInfo().mutable_buildings()->add_buildings();
        b->set_id(type);
        b->set_instid(instId);
        b->set_level(level);
        b->set_positionid(pos);
        korvane::Player::instance().buildingInstIdToType[instId] = type;
    }
    // The server time is in seconds while job times are in milliseconds, hence the factor of 1000.
    static std::int64_t nowMs() { return korvane::Player::instance().getServerTime() * 1000; }
    // Returns the stored job itself, so a test can set further fields on it after adding it.
    static korvane::proto::TankInBuildProto& tankJob(int tank, int count, int factory, std::int64_t startMs,
                                                     std::int64_t endMs, int refit = 0) {
        auto* j = charInfo().mutable_buildingtanks()->add_buildingtanks();
        j->set_starttime(startMs);
        j->set_endtime(endMs);
        j->mutable_tankinfo()->set_id(tank);
        j->mutable_tankinfo()->set_count(count);
        j->set_factoryinstid(factory);
        j->set_isupgrade(refit);
        return *j;
    }
    static void itemJob(int made, int count, std::int64_t startMs, std::int64_t endMs) {
        auto* j = charInfo().mutable_itemsinbuild()->add_itemsinbuild();
        j->set_starttime(startMs);
        j->set_endtime(endMs);
        j->set_itemmadeid(made);
        j->set_count(count);
    }
    // Finds the first message box among the node's direct children, not deeper, or gives null.
    static std::shared_ptr<korvane::MessageBox> box(const engine::Node& on) {
        for (const auto& c : on.getChildren())
            if (auto p = std::dynamic_pointer_cast<korvane::MessageBox>(c)) return p;
        return nullptr;
    }
    // Reads request i as a list of numbers. An index past the recorded requests throws, while a
    // body that does not parse fails the test but lets it go on.
    std::vector<std::int64_t> longs(std::size_t i) const {
        korvane::proto::LongValuesProto v;
        EXPECT_TRUE(v.ParseFromString(sent.at(i).second));
        return {v.values().begin(), v.values().end()};
    }
    // The runs of the rich text in a page's description box, joined; empty without one.
    static std::string description(const engine::Node& page) {
        std::string out;
        const auto box = page.findChildByName("descriptionBox");
        if (!box) return out;
        for (const auto& c : box->getChildren())
            if (auto rich = std::dynamic_pointer_cast<korvane::StyledRichText>(c))
                for (const auto& line : rich->textArea().lines)
                    for (const auto& e : line.entries)
                        if (e.element) out += e.element->string;
        return out;
    }
    // A label's text, or "(none)" when the node is missing.
    static std::string label(const engine::Node& on, const std::string& name) {
        auto t = std::dynamic_pointer_cast<engine::ui::Text>(on.findChildByName(name));
        return t ? t->getString() : "(none)";
    }
};

}  // namespace buildingstest
