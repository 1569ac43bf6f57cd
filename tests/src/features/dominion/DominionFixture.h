#pragma once
// The dominion map through the screen registry on its shipped layout and the sample tables: a player in
// legion 12 with a base in district 1, the holders and legion names set as the model keeps them, requests
// recorded, and a game world of the tests' own that records the tiles the map is centred on.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/platform/FileUtils.h"
#include "src/core/app/Global.h"
#include "src/features/dominion/DominionWar.h"
#include "src/ui/SceneViews.h"
#include "src/core/data/GConfig.h"
#include "support/TempDir.h"
#include "tests/src/features/chat/ChatFixture.h"

namespace dominiontest {

class WorldProbe : public korvane::ViewBase, public korvane::GameWorldViews {
public:
    explicit WorldProbe(const engine::Value& = {}) : ViewBase("StandInScreen.csb") {}
    void changeUI(const std::string&) override {}
    engine::NodePtr showView(korvane::SceneType) override { return nullptr; }
    void hideView(korvane::SceneType) override {}
    engine::NodePtr view(korvane::SceneType) const override { return nullptr; }
    void gotoTile(int x, int y) override { tiles().emplace_back(x, y); }
    static std::vector<std::pair<int, int>>& tiles() {
        static std::vector<std::pair<int, int>> t;
        return t;
    }
};

class DominionTest : public chattest::ChatTest {
protected:
    static constexpr int kOwnLegion = 12;
    void SetUp() override {
        ChatTest::SetUp();
        // The pictures too: the frames' touch test reads their size.
        const std::string res = (testsupport::sourceDir() / "res").string();
        engine::FileUtils::instance().setSearchPaths({res + "/configEN/", res + "/", res + "/UI/"});
        korvane::Global._showMoveBaseTip = false;
        me().set_guildid(kOwnLegion);
        me().set_basex(100);
        me().set_basey(100);  // district 1
        WorldProbe::tiles().clear();
        korvane::LayerManager::add<WorldProbe>("GameWorldLayer", "StandInScreen.csb");
        korvane::LayerManager::createLayer("GameWorldLayer", view);
    }
    void TearDown() override {
        WorldProbe::tiles().clear();
        ChatTest::TearDown();
    }
    // Castle id to holder; castles not named are unheld.
    static void holders(const std::vector<std::pair<int, int>>& held) {
        std::vector<int> list(37, 0);
        for (const auto& [castle, guild] : held) list[static_cast<std::size_t>(castle - 1)] = guild;
        auto& p = korvane::Player::instance();
        p.mapEmpireNodeOccupiedInfo = list;
        p.guildNameCache = {{12, "Iron"}, {7, "Steel"}, {31, "Rook"}, {40, "Pawn"}};
    }
    std::shared_ptr<korvane::DominionWar> open(const engine::Value& args = {}) {
        auto screen = std::dynamic_pointer_cast<korvane::DominionWar>(
            korvane::LayerManager::createLayer("DominionWar", nullptr, args));
        advance(0.05f);
        korvane::LayerManager::removeLoadingEx("ack");
        return screen;
    }
    // Replaces one data table by these rows for the rest of the test.
    void table(const std::string& name, const nlohmann::json& rows) {
        const auto& files = korvane::GConfig::fileMapping();
        const auto it = files.find(name);
        ASSERT_NE(it, files.end()) << name;
        own.write(it->second, nlohmann::json{{name, rows}}.dump());
        const std::string res = (testsupport::sourceDir() / "res").string();
        engine::FileUtils::instance().setSearchPaths({own.str() + "/", res + "/configEN/", res + "/", res + "/UI/"});
        korvane::GConfig::reset();
        korvane::GConfig::_init();
    }
    static korvane::proto::TroopLineProto march(int sx, int sy, int tx, int ty, int status, int player,
                                                std::int64_t start, int guild = 0) {
        korvane::proto::TroopLineProto l;
        l.set_startx(sx);
        l.set_starty(sy);
        l.set_targetx(tx);
        l.set_targety(ty);
        l.set_status(status);
        l.set_playerid(player);
        l.set_guildid(guild);
        l.set_starttime(start);
        return l;
    }
    static void marches(const std::vector<korvane::proto::TroopLineProto>& lines) {
        korvane::proto::TroopLinesProto m;
        for (const auto& l : lines) *m.add_lines() = l;
        feed(svr::S2C_EMPIRE_TROOPS_ON_MAP, m);
    }
    testsupport::TempDir own;
};

}  // namespace dominiontest
