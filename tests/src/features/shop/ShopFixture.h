#pragma once
// The shop, bag, VIP and recharge screens on the shipped layouts and sample data, with a player record
// whose server clock is the test's manual clock, and a recorder of the requests sent.
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Value.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Widgets.h"
#include "proto/ExternalCommonProtocol.pb.h"
#include "proto/MessageIds.h"
#include "src/ui/LayerManager.h"
#include "src/core/event/EventDispatcher.h"
#include "src/core/model/Player.h"
#include "src/core/data/GConfig.h"
#include "src/net/ProtoBuilder.h"
#include "tests/src/ui/ViewsFixture.h"

namespace shoptest {

class ShopTest : public viewstest::ViewsTest {
protected:
    void SetUp() override {
        ViewsTest::SetUp();
        useSampleTables();
        auto& p = korvane::Player::instance();
        p.charInfo = std::make_shared<korvane::CharInfoProto>();
        korvane::ProtoBuilder::setTransport([this](int id, std::optional<std::string_view> body) {
            sent.emplace_back(id, body ? std::string(*body) : std::string());
        });
    }
    void TearDown() override {
        korvane::ProtoBuilder::setTransport(nullptr);
        ViewsTest::TearDown();
        korvane::GConfig::reset();
    }
    static korvane::CharInfoProto& record() { return *korvane::Player::instance().charInfo; }
    static void gold(std::int64_t first, std::int64_t second = 0) {
        record().set_gold1(static_cast<std::int32_t>(first));
        record().set_gold2(static_cast<std::int32_t>(second));
    }
    static void hold(int id, int num) {
        auto* items = record().mutable_items();
        for (auto& it : *items->mutable_items())
            if (it.id() == id) {
                it.set_num(num);
                return;
            }
        auto* it = items->add_items();
        it->set_id(id);
        it->set_num(num);
    }
    // The server's answer lifts the wait mask that every request puts up.
    static void answered() { korvane::LayerManager::removeLoadingEx("ack"); }
    // What the server's messages do: the model first, then the event.
    static void itemCountBecomes(int id, int num) {
        answered();
        const int before = [&] {
            for (const auto& it : record().items().items())
                if (it.id() == id) return it.num();
            return 0;
        }();
        hold(id, num);
        korvane::globalDispatcher().dispatch(svr::S2C_ITEM_NUM_CHANGE, id, num, num - before, engine::Value());
    }
    template <class M>
    static M decode(const std::string& body) {
        M m;
        m.ParseFromString(body);
        return m;
    }
    std::vector<int> sentIds() const {
        std::vector<int> ids;
        for (const auto& [id, body] : sent) ids.push_back(id);
        return ids;
    }
    // The texts of the floating word notices made so far.
    static std::vector<std::string> notices() { return korvane::LayerManager::notices(); }
    static std::shared_ptr<engine::Node> named(const engine::Node& under, const std::string& name) {
        return under.findChildByName(name);
    }
    template <class T>
    static std::shared_ptr<T> find(const engine::Node& under, const std::string& name) {
        return std::dynamic_pointer_cast<T>(under.findChildByName(name));
    }

    std::vector<std::pair<int, std::string>> sent;
};

}  // namespace shoptest
