// A battle replay as a player meets it: device login against the test server, the server pushes a bare battle
// report and the dispatcher opens the playback; the middle of the fight is drawn headless to a picture.
#include <gtest/gtest.h>

#include <SDL_image.h>

#include "engine/render/SdlRenderer.h"
#include "engine/ui/Widgets.h"
#include "src/core/app/TextTable.h"
#include "src/features/arena/ArenaLayer.h"
#include "src/ui/LayerManager.h"
#include "src/features/battle/BattleHelper.h"
#include "src/features/battle/BattleLayer.h"
#include "support/Screenshot.h"
#include "testserver/GameState.h"
#include "tests/e2e/DeviceLogin.h"
#include "tests/e2e/PictureChecks.h"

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
    // The generals' intro: each side's first-strike number on its plate.
    ASSERT_TRUE(frames([&] { return b->findChildByName("firstValueR") != nullptr; }));
    for (const char* side : {"firstValueL", "firstValueR"}) {
        auto value = std::dynamic_pointer_cast<engine::Label>(b->findChildByName(side));
        ASSERT_NE(value, nullptr) << side;
        EXPECT_FALSE(value->getString().empty()) << side;
    }
    seconds(0.8f);
    EXPECT_FALSE(testsupport::shootFrame(*r, "battle_intro.png", [&] { seconds(0.016f); }).empty());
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

namespace {

// The arena window against the test server: the ladder troop saved, the opponents the server lists, a
// challenge replayed and the window pictured.
TEST_F(BattleE2ETest, TheArenaSavesTheLadderTroopListsOpponentsAndReplaysAChallenge) {
    const auto r = e2etest::useHeadlessRenderer();
    ASSERT_NE(r, nullptr);
    toQuietHome();
    auto arena = std::dynamic_pointer_cast<korvane::ArenaLayer>(
        LayerManager::createLayer("ArenaLayer", nullptr, engine::Value::record({})));
    ASSERT_NE(arena, nullptr);
    ASSERT_EQ(arena->page(), 2);  // a new account has no ladder troop
    arena->onSlotTap(1);          // the tank picker over the page, pictured for a look
    ASSERT_NE(arena->getChildByName("LadderTankPicker"), nullptr);
    seconds(0.3f);
    EXPECT_FALSE(testsupport::shootFrame(*r, "ladder_tank_picker.png", [&] { seconds(0.016f); }).empty());
    arena->getChildByName("LadderTankPicker")->removeFromParent();
    arena->fillMaxPower();
    arena->save();
    // A row for the player and one for every other player the server knows.
    ASSERT_TRUE(frames([&] {
        return arena->page() == 1 && arena->opponents().lists_size() > 1 &&
               arena->rankList()->getItems().size() == static_cast<std::size_t>(arena->opponents().lists_size());
    }));
    seconds(0.5f);
    EXPECT_FALSE(testsupport::shootFrame(*r, "arena_layer.png", [&] { seconds(0.016f); }).empty());
    // The window's own screens over it, answered by the test server, pictured for a look.
    for (const char* screen : {"ArenaReportBox", "PVPClaimRewardLayer", "PVPExchangeLayer"}) {
        LayerManager::createLayer(screen, arena, engine::Value::record({}));
        seconds(1.0f);
        EXPECT_FALSE(testsupport::shootFrame(*r, std::string(screen) + ".png", [&] { seconds(0.016f); }).empty());
        LayerManager::removeLayer(screen);
        seconds(0.2f);
    }
    // Challenge the first other player on the list.
    for (const auto& e : arena->opponents().lists())
        if (e.playerid() != arena->opponents().playerentry().playerid()) {
            arena->challenge(e);
            break;
        }
    ASSERT_TRUE(frames([] { return battle() != nullptr; }));
    // Both sides as the server fought them: the ladder troop against the opponent's defence, up to six places each.
    EXPECT_FALSE(battle()->aTanks().empty());
    EXPECT_FALSE(battle()->bTanks().empty());
    EXPECT_LE(battle()->bTanks().size(), 6u);
}

}  // namespace
