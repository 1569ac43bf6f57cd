// A sweep played as a player would: device login of a VIP 3 player who won mission 1 of chapter 101 with three
// stars, the display's campaign button, the chapter, the mission's popup, the army screen in sweep mode and its
// sweep button; the window then fights the mission ten times at the test server, one request per round.
#include <gtest/gtest.h>

#include <fstream>

#include "src/core/app/Global.h"
#include "src/core/app/HttpHelpers.h"
#include "src/features/game_world/GameWorldLayer.h"
#include "src/features/home/HomeLayer.h"
#include "src/ui/LayerManager.h"
#include "src/features/campaign/ChapterLayer.h"
#include "src/features/campaign/MissionInfoPopup.h"
#include "src/features/campaign/PopupSweepResult.h"
#include "src/features/campaign/SelectMissionLayer.h"
#include "src/features/army/ArmyLayer.h"
#include "src/core/model/Player.h"
#include "support/Screenshot.h"
#include "support/TempDir.h"
#include "tests/e2e/CampaignFlow.h"
#include "tests/e2e/DeviceLogin.h"
#include "testserver/Scenario.h"

namespace {

using korvane::LayerManager;

class SweepE2ETest : public e2etest::CampaignFlowTest {
protected:
    testserver::TestServerOptions serverOptions() override {
        return defaultScenarioWith(CampaignFlowTest::serverOptions(), [](nlohmann::json& c) {
            c["vip"]["level"] = 3;
            c["chapters"]["chapters"] = nlohmann::json::array(
                {{{"id", 101},
                  {"type", 1},
                  {"lastFinishedInstanceId", 10101},
                  {"remainedTimes", 0},
                  {"instances", nlohmann::json::array({{{"id", 10101}, {"starsNum", 3}}})}}});
        });
    }

    std::optional<testserver::PlayerState> state() const {
        return server->game().playerState(korvane::UtilTools::userid);
    }
    template <class T>
    static std::shared_ptr<T> find(engine::Node& root) {
        if (auto t = std::dynamic_pointer_cast<T>(root.shared_from_this())) return t;
        for (const auto& c : root.getChildren())
            if (auto t = find<T>(*c)) return t;
        return nullptr;
    }
};

TEST_F(SweepE2ETest, TenRoundsFromTheMissionPopupAtTheServer) {
    const auto r = useHeadlessRenderer();
    ASSERT_NE(r, nullptr);
    toQuietHome();
    auto chapters = openChaptersFromTheDisplay();
    ASSERT_NE(chapters, nullptr);
    tap(*chapters->place(1));
    seconds(0.6f);
    auto path = std::dynamic_pointer_cast<korvane::SelectMissionLayer>(LayerManager::live("SelectMissionLayer"));
    ASSERT_NE(path, nullptr);
    path->onMissionTap(0);
    seconds(0.3f);
    auto popup = std::dynamic_pointer_cast<korvane::MissionInfoPopup>(path->getChildByName("Popup05"));
    ASSERT_NE(popup, nullptr);
    EXPECT_TRUE(popup->canSweep());
    tap(*popup->findChildByName("btnHangup"));
    seconds(0.6f);
    auto army = std::dynamic_pointer_cast<korvane::ArmyLayer>(LayerManager::live("ArmyLayer"));
    ASSERT_NE(army, nullptr);
    auto fill = army->findChildByName("btnMaxFighting");
    ASSERT_NE(fill, nullptr);
    tap(*fill);
    seconds(0.3f);
    auto sweepButton = army->findChildByName("btnSweep");
    ASSERT_NE(sweepButton, nullptr);
    ASSERT_TRUE(sweepButton->isVisible());

    const auto before = state();
    ASSERT_TRUE(before);
    tap(*sweepButton);
    seconds(0.3f);
    auto window = find<korvane::PopupSweepResult>(*engine::Director::instance().getRunningScene());
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(korvane::Global.inSweepStatus);
    EXPECT_EQ(window->sweepTimes(), 10);

    // Every round waits 4 s before its request, and the next begins on its result.
    ASSERT_TRUE(frames(
        [&] {
            return !window->running() || (window->rounds().size() == 10 && !window->requestPending() &&
                                          window->rounds().back().repaireCost.has_value());
        },
        60 * 60));
    EXPECT_EQ(window->sweepCounter(), 10);
    const auto after = state();
    ASSERT_TRUE(after);
    EXPECT_EQ(after->army.energy, before->army.energy - 10);
    EXPECT_EQ(korvane::Player::instance().charInfo->energy(), after->army.energy);
    // Each round's damaged tanks were repaired at the server for crystal.
    EXPECT_LT(after->diamond, before->diamond);
    ASSERT_FALSE(testsupport::shootFrame(*r, "sweep_ten_rounds.png", [&] { seconds(0.016f); }).empty());

    // Closed, the window leaves the mission path as it was: no battle replayed.
    tap(*window->findChildByName("btnClose"));
    seconds(0.5f);
    EXPECT_FALSE(korvane::Global.inSweepStatus);
    EXPECT_FALSE(LayerManager::isShowing("BattleLayer"));
}

}  // namespace
