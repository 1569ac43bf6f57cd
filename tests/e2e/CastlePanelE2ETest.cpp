// The castle panel after a device login as a legion member whose legion holds castle 1: the world view, a tap
// on the castle's tile, the server's node detail and the panel drawn headless with the holder, the NPC attack
// stage and its running countdown.
#include <chrono>
#include <filesystem>
#include <fstream>

#include "engine/scene/Director.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Widgets.h"
#include "src/core/app/TextIds.h"
#include "src/core/app/TextTable.h"
#include "src/features/game_world/GameWorldLayer.h"
#include "src/ui/LayerManager.h"
#include "src/features/castle_war/SuperCastleLayer.h"
#include "src/features/army/ArmyLayer.h"
#include "src/core/model/Player.h"
#include "support/Screenshot.h"
#include "tests/e2e/DeviceLogin.h"

namespace {

using korvane::LayerManager;

class CastlePanelE2ETest : public e2etest::DeviceLoginTest {
protected:
    // The legion-12 player ("Iron"); its legion holds castle 1, whose NPC attacks began 1000 s ago.
    testserver::TestServerOptions serverOptions() override {
        auto o = DeviceLoginTest::serverOptions();
        std::ifstream in(testsupport::sourceDir() / "testserver/scenarios/legion12.json");
        auto doc = nlohmann::json::parse(in);
        doc["castleHolders"] = {{"1", 12}};
        doc["dominion"]["npcAttacks"] = {{"1", "${now-1000000}"}};
        scenario = std::make_unique<testsupport::TempDir>();
        scenario->write("castle.json", doc.dump());
        o.scenarioFile = std::filesystem::path(scenario->str()) / "castle.json";
        return o;
    }
    std::unique_ptr<testsupport::TempDir> scenario;
};

// The same player at level 20 with a strong stock of tanks, to take castle 17 (235, 165), which nobody holds.
class CastleAttackE2ETest : public CastlePanelE2ETest {
protected:
    testserver::TestServerOptions serverOptions() override {
        auto o = CastlePanelE2ETest::serverOptions();
        auto doc = nlohmann::json::parse(std::ifstream(*o.scenarioFile));
        auto& c = doc["templates"]["enterGame"]["body"]["enterGameChar"];
        c["lv"] = 20;
        c["tanksAtBase"]["tanks"].push_back({{"id", 404}, {"count", 400}});
        scenario->write("castle.json", doc.dump());
        return o;
    }
    // The castle's panel, opened by a tap on its tile.
    std::shared_ptr<korvane::SuperCastleLayer> openPanel(int x, int y) {
        auto gw = std::dynamic_pointer_cast<korvane::GameWorldLayer>(LayerManager::live("GameWorldLayer"));
        if (!gw) return nullptr;
        gw->worldLayer->gotoTile(x, y);
        seconds(0.5f);
        gw->worldLayer->onTileClicked(x, y);
        std::shared_ptr<korvane::SuperCastleLayer> panel;
        frames([&] {
            panel = std::dynamic_pointer_cast<korvane::SuperCastleLayer>(LayerManager::live("SuperCastleLayer"));
            return panel != nullptr;
        });
        return panel;
    }
};

std::string textOf(const korvane::SuperCastleLayer& p, const std::string& name) {
    auto* t = dynamic_cast<engine::ui::Text*>(p.child(name).get());
    return t ? t->getString() : std::string();
}

TEST_F(CastlePanelE2ETest, ATapOnTheCastleOpensItsPanelWithHolderStageAndCountdown) {
    const auto r = e2etest::useHeadlessRenderer();
    ASSERT_NE(r, nullptr);
    ASSERT_NO_FATAL_FAILURE(toQuietHome());
    closeStartupPopups(20, false);
    LayerManager::changeScene(korvane::SceneType::kWorld);
    if (auto* scene = engine::Director::instance().getRunningScene()) scene->removeChildByName("guideNode");
    auto gw = std::dynamic_pointer_cast<korvane::GameWorldLayer>(LayerManager::live("GameWorldLayer"));
    ASSERT_NE(gw, nullptr);
    auto world = gw->worldLayer;
    world->gotoTile(35, 165);
    seconds(0.5f);
    world->onTileClicked(35, 165);
    std::shared_ptr<korvane::SuperCastleLayer> panel;
    ASSERT_TRUE(frames([&] {
        panel = std::dynamic_pointer_cast<korvane::SuperCastleLayer>(LayerManager::live("SuperCastleLayer"));
        return panel != nullptr;
    }));
    EXPECT_EQ(panel->castleId(), 1);
    // The own legion holds it; stage 1 ran out after 600 s, 400 s of stage 2's 1200 s are gone.
    ASSERT_TRUE(frames([&] { return textOf(*panel, "labHolder") == "Iron"; }));
    EXPECT_EQ(textOf(*panel, "labStage"), korvane::TF(korvane::txt::castlepanel::Stage, {1}).text() +
                                              korvane::TT(korvane::txt::castlepanel::AttacksGrow).text());
    const std::string countdown = textOf(*panel, "labNpcTime");
    EXPECT_NE(countdown, "--:--");
    seconds(1.2f);
    EXPECT_NE(textOf(*panel, "labNpcTime"), countdown);
    EXPECT_EQ(textOf(*panel, "labGarrison"), "2");

    const std::string file = testsupport::shootFrame(*r, "castle_panel.png",
                                                     [] { engine::Director::instance().step(0.016f); });
    ASSERT_FALSE(file.empty());
    EXPECT_GT(e2etest::colours(std::filesystem::absolute(file).string()), 50u);
    // Further down: the levy slots, both empty, and the garrison rows of the legion's other members.
    if (auto list = panel->child<engine::ui::ListView>("lvMain")) list->scrollToBottom(0.01f);
    seconds(0.3f);
    const std::string lower = testsupport::shootFrame(*r, "castle_panel_levy.png",
                                                      [] { engine::Director::instance().step(0.016f); });
    EXPECT_FALSE(lower.empty());
    engine::Director::instance().setRenderer(nullptr);
}

// The attack button of a castle nobody holds sends a troop against its NPC defenders; at its arrival the troop
// wins, the castle is the own legion's and the panel shows it held, with the winning troop as its garrison.
TEST_F(CastleAttackE2ETest, AnAttackFromThePanelTakesTheCastleForTheLegion) {
    const auto r = e2etest::useHeadlessRenderer();
    ASSERT_NE(r, nullptr);
    ASSERT_NO_FATAL_FAILURE(toQuietHome());
    closeStartupPopups(20, false);
    LayerManager::changeScene(korvane::SceneType::kWorld);
    if (auto* scene = engine::Director::instance().getRunningScene()) scene->removeChildByName("guideNode");
    auto panel = openPanel(235, 165);
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->castleId(), 17);
    ASSERT_TRUE(frames([&] { return textOf(*panel, "labGarrison") == "2"; }));  // its NPC defenders
    auto atk = panel->child<engine::ui::Button>("btnAtk");
    ASSERT_NE(atk, nullptr);
    tap(*atk);
    std::shared_ptr<korvane::ArmyLayer> army;
    ASSERT_TRUE(frames([&] {
        army = std::dynamic_pointer_cast<korvane::ArmyLayer>(LayerManager::live("ArmyLayer"));
        return army != nullptr;
    }));
    seconds(0.4f);
    const auto troopsOut = [&] {
        return server->game().playerState(korvane::UtilTools::userid)->army.movingTroops.size();
    };
    const auto before = troopsOut();
    tap(*army->sendButton());
    ASSERT_TRUE(frames([&] { return troopsOut() == before + 1; }));
    LayerManager::removeLayer("ArmyLayer");
    // The march ends now at the server.
    server->game().editPlayerState(korvane::UtilTools::userid, [](testserver::PlayerState& s) {
        auto& tr = s.army.movingTroops.back();
        const auto now = std::chrono::duration_cast<std::chrono::milliseconds>(
                             std::chrono::system_clock::now().time_since_epoch())
                             .count();
        tr["startTime"] = now - (tr.value("endTime", now) - tr.value("startTime", now));
        tr["endTime"] = now;
    });
    ASSERT_TRUE(frames(
        [&] {
            const auto s = server->game().playerState(korvane::UtilTools::userid);
            return s && s->world.castleHolders.size() >= 17 && s->world.castleHolders[16] == 12;
        },
        600));
    ASSERT_TRUE(frames([] {
        const auto& n = LayerManager::notices();
        return !n.empty() &&
               n.back().find(korvane::TT(korvane::txt::common::Won).text()) != std::string::npos;  // "... won."
    })) << (LayerManager::notices().empty() ? "" : LayerManager::notices().back());
    LayerManager::removeLayer("SuperCastleLayer");
    panel = openPanel(235, 165);
    ASSERT_NE(panel, nullptr);
    ASSERT_TRUE(frames([&] { return textOf(*panel, "labHolder") == "Iron"; }));
    EXPECT_EQ(textOf(*panel, "labGarrison"), "1");
    EXPECT_FALSE(
        testsupport::shootFrame(*r, "castle_taken.png", [] { engine::Director::instance().step(0.016f); }).empty());
    auto* scene = engine::Director::instance().getRunningScene();
    EXPECT_FALSE(scene && scene->getChildByName("ReconnectPop"));
    engine::Director::instance().setRenderer(nullptr);
}

}  // namespace
