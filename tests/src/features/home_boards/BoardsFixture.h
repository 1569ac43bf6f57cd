#pragma once
// The boards on the shipped layouts and data, with a player record whose server clock is the test's manual
// clock, and a recorder of the requests sent.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/platform/FileUtils.h"
#include "proto/ExternalCommonProtocol.pb.h"
#include "proto/MessageIds.h"
#include "src/features/home_boards/PagedScreen.h"
#include "src/ui/LayerManager.h"
#include "src/core/model/Player.h"
#include "src/core/data/GConfig.h"
#include "src/net/ProtoBuilder.h"
#include "support/TempDir.h"
#include "tests/src/ui/ViewsFixture.h"

namespace boardstest {

// A screen with pages standing in for the legion screens: remembers the pages it was turned to.
class PagedStandIn : public korvane::StandInScreen, public korvane::PagedScreen {
public:
    PagedStandIn(std::string name, const engine::Value& args) : StandInScreen(std::move(name), args) {}
    void switchToPage(int page) override { pages.push_back(page); }
    std::vector<int> pages;
};

class BoardsTest : public viewstest::ViewsTest {
protected:
    void SetUp() override {
        ViewsTest::SetUp();
        useSampleTables();
        auto& p = korvane::Player::instance();
        p.charInfo = std::make_shared<korvane::CharInfoProto>();
        korvane::ProtoBuilder::setTransport([this](int id, std::optional<std::string_view> body) {
            sent.emplace_back(id, body ? std::string(*body) : std::string());
        });
        for (const char* name : {"LegoinInstanceLayer"})
            korvane::LayerManager::registerScreen(
                name, [name](const engine::Value& args) { return std::make_shared<PagedStandIn>(name, args); });
    }
    void TearDown() override {
        korvane::ProtoBuilder::setTransport(nullptr);
        ViewsTest::TearDown();
        korvane::GConfig::reset();
    }
    // Server time and frames move on together (the frames a hair longer, so that a timer due at the end of
    // the span has fired despite rounding in the frame steps).
    void pass(double seconds) {
        clock->advance(seconds);
        advance(static_cast<float>(seconds) + 1e-4f);
    }
    std::int64_t now() const { return korvane::Player::instance().getServerTime(); }
    static std::shared_ptr<PagedStandIn> paged(const std::string& name) {
        return std::dynamic_pointer_cast<PagedStandIn>(korvane::LayerManager::live(name));
    }
    // The legion ids of the brief-information requests sent.
    std::vector<int> briefRequests() const {
        std::vector<int> ids;
        for (const auto& [id, body] : sent) {
            if (id != svr::C2S_GET_GUILD_BRIEF_INFO) continue;
            korvane::proto::IntValueProto v;
            ids.push_back(v.ParseFromString(body) ? v.value() : -1);
        }
        return ids;
    }

    std::vector<std::pair<int, std::string>> sent;
};

}  // namespace boardstest
