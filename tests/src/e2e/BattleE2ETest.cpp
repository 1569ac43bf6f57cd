// A battle replay as a player meets it: device login against the test server, the server pushes a bare battle
// report and the dispatcher opens the playback; the middle of the fight is drawn headless to a picture.
#include <gtest/gtest.h>

#include <SDL_image.h>

#include "engine/render/SdlRenderer.h"
#include "src/app/views/LayerManager.h"
#include "src/app/views/Missions/BattleHelper.h"
#include "src/app/views/Missions/BattleLayer.h"
#include "support/Screenshot.h"
#include "testserver/GameState.h"
#include "tests/src/e2e/DeviceLogin.h"
#include "tests/src/e2e/PictureChecks.h"

namespace {

using korvane::BattleLayer;
using korvane::LayerManager;

class BattleE2ETest : public e2etest::DeviceLoginTest {
protected:
    static std::shared_ptr<BattleLayer> battle() {
        return std::dynamic_pointer_cast<BattleLayer>(LayerManager::live("BattleLayer"));
    }
};

TEST_F(BattleE2ETest, APushedReportPlaysWithBothSidesAtTheirPlaces) {
    const auto r = e2etest::useHeadlessRenderer();
    ASSERT_NE(r, nullptr);
    toQuietHome();
    server->game().push("S2C_PVEBATTLERESULT", testserver::sampleBattleReport());
    ASSERT_TRUE(frames([] { return battle() != nullptr; }));
    auto b = battle();
    EXPECT_EQ(b->aTanks().size(), 6u);
    EXPECT_EQ(b->bTanks().size(), 6u);
    ASSERT_TRUE(frames([&] { return b->readyTanksNum() == 12; }, 60 * 6));
    seconds(2.2f);  // the first attacks are on their way
    EXPECT_FALSE(b->battleEnded());
    for (const auto* side : {&b->aTanks(), &b->bTanks()})
        for (const auto& [pos, unit] : *side) {
            ASSERT_TRUE(unit->sprite()->isVisible()) << pos;
            EXPECT_EQ(unit->sprite()->getParent(), pos < 6 ? b->leftRoot() : b->rightRoot()) << pos;
            const auto at = *korvane::BattleHelper::getBattlePos(pos);
            EXPECT_LE((unit->sprite()->getPosition() - at).length(), 18.f) << pos;  // hovering, recoiling
        }

    const std::string file = testsupport::shootFrame(*r, "battle_playback.png", [&] { seconds(0.016f); });
    ASSERT_FALSE(file.empty());
    SDL_Surface* s = IMG_Load(file.c_str());
    ASSERT_NE(s, nullptr);
    EXPECT_GT(e2etest::busyShare(s), 0.05);
    SDL_FreeSurface(s);
}

}  // namespace
