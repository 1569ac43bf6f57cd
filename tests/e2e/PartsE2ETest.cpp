// The fight-power advisor of the default player, reached as a player would: device login against the test
// server, the heads-up display's fight-power button; drawn headless to a picture. Then the parts screen and
// its warehouse, and a part fitted and resolved against the server's own state of the player.
#include <gtest/gtest.h>

#include <SDL_image.h>

#include "engine/render/SdlRenderer.h"
#include "src/core/app/TextTable.h"
#include "src/core/app/HttpHelpers.h"
#include "src/ui/LayerManager.h"
#include "src/features/parts/PartsLayer.h"
#include "src/features/parts/PartsReinforceAndTransform.h"
#include "src/features/parts/PartsWarehouseLayer.h"
#include "src/features/parts/PopupPartResolvePreview.h"
#include "src/net/requests/EquipmentRequests.h"
#include "src/features/parts/PopupPartsInfo.h"
#include "src/features/commander/FightPowerLayer.h"
#include "src/core/model/Player.h"
#include "support/Screenshot.h"
#include "tests/e2e/DeviceLogin.h"
#include "tests/e2e/PictureChecks.h"

namespace {

using e2etest::busyShare;
using korvane::LayerManager;

class PartsE2ETest : public e2etest::DeviceLoginTest {
protected:
    static std::string passport() { return korvane::UtilTools::userid; }
    static void expectNotBlank(const std::string& file) {
        ASSERT_FALSE(file.empty());
        SDL_Surface* s = IMG_Load(file.c_str());
        ASSERT_NE(s, nullptr);
        EXPECT_GT(busyShare(s), 0.05);
        SDL_FreeSurface(s);
    }
    static const korvane::proto::SparePartProto* part(int instId) {
        auto found = korvane::Player::instance().findSparePartWithInstId(instId);
        return found ? found->first : nullptr;
    }
};

TEST_F(PartsE2ETest, FightPowerAdvisorFromTheDisplaysButton) {
    const auto r = useHeadlessRenderer();
    ASSERT_NE(r, nullptr);
    toQuietHome();
    ASSERT_TRUE(tapDisplayButton("btnFighting"));
    auto screen = std::dynamic_pointer_cast<korvane::FightPowerLayer>(LayerManager::live("FightPowerLayer"));
    ASSERT_NE(screen, nullptr);
    // The default player: level 1, leadership 3, two skill books and no leadership book, and the power the
    // server counts for its army.
    EXPECT_EQ(screen->percent(1), "300%");
    EXPECT_EQ(screen->statusLine(1).back(), "0");
    EXPECT_EQ(screen->statusLine(2).back(), "2");
    const auto power = server->game().playerState(passport())->legion.maxPower;
    EXPECT_EQ(korvane::Player::instance().charInfo->maxpower(), power);
    EXPECT_EQ(screen->powerText().rfind(std::to_string(power) + "(", 0), 0u);
    EXPECT_EQ(screen->rows()[11].statusText, 2625);
    LayerManager::removeLoading();  // the ranking is answered by the rankings area; not waited for here
    expectNotBlank(testsupport::shootFrame(*r, "fight_power_layer.png", [&] { seconds(0.016f); }));
}

TEST_F(PartsE2ETest, PartsScreenAndWarehouseAgainstTheServersState) {
    const auto r = useHeadlessRenderer();
    ASSERT_NE(r, nullptr);
    toQuietHome();
    // The screens check no level themselves; the server checks the slot's level against its own record.
    korvane::Player::instance().charInfo->set_lv(20);
    server->game().editPlayerState(passport(), [](testserver::PlayerState& s) { s.level = 20; });
    // Parts open at level 18, so the level-1 player has none fitted: part 2 goes into its slot now.
    ASSERT_EQ(part(2)->equippedpositionid(), 0);
    korvane::ProtoBuilder::sendC2SDressSparePart(2);
    ASSERT_TRUE(frames([] { return part(2) && part(2)->equippedpositionid() == 1; }));
    auto screen = std::dynamic_pointer_cast<korvane::PartsLayer>(
        LayerManager::createLayer("PartsLayer", nullptr, engine::Value::record({})));
    ASSERT_NE(screen, nullptr);
    seconds(0.5f);
    ASSERT_EQ(screen->builtPages(), 4u);
    screen->turn(true);  // to page 2: tank type 1, whose slot 1 holds part 2
    seconds(0.3f);
    ASSERT_EQ(screen->currentPage(), 2);
    EXPECT_EQ(screen->page(2).slots[0].instId, 2);
    expectNotBlank(testsupport::shootFrame(*r, "parts_layer.png", [&] { seconds(0.016f); }));

    tap(*screen->child("btnWareHouse"));
    seconds(0.6f);
    auto warehouse = std::dynamic_pointer_cast<korvane::PartsWarehouseLayer>(LayerManager::live("PartsWarehouseLayer"));
    ASSERT_NE(warehouse, nullptr);
    EXPECT_EQ(warehouse->placed(1), (std::vector<int>{3, 1}));  // list order: type, slot, quality
    expectNotBlank(testsupport::shootFrame(*r, "parts_warehouse.png", [&] { seconds(0.016f); }));

    // Part 3 (type 1, slot 1) fitted from its card takes part 2 off.
    warehouse->tapPart(3);
    auto card = std::dynamic_pointer_cast<korvane::PopupPartsInfo>(warehouse->getChildByName("PopupPartsInfo"));
    ASSERT_NE(card, nullptr);
    expectNotBlank(testsupport::shootFrame(*r, "parts_info.png", [&] { seconds(0.016f); }));
    tap(*card->child("btnDress"));
    ASSERT_TRUE(frames([] { return part(3) && part(3)->equippedpositionid() == 1; }));
    EXPECT_EQ(part(2)->equippedpositionid(), 0);
    EXPECT_FALSE(warehouse->getChildByName("PopupPartsInfo"));
    seconds(0.3f);
    EXPECT_EQ(warehouse->placed(1), (std::vector<int>{2, 1}));

    // The upgrade window and the shard card, drawn.
    warehouse->tapPart(1);
    card = std::dynamic_pointer_cast<korvane::PopupPartsInfo>(warehouse->getChildByName("PopupPartsInfo"));
    ASSERT_NE(card, nullptr);
    tap(*card->child("btnReinforce"));
    seconds(0.1f);
    auto window = std::dynamic_pointer_cast<korvane::PartsReinforceAndTransform>(warehouse->getChildren().back());
    ASSERT_NE(window, nullptr);
    expectNotBlank(testsupport::shootFrame(*r, "parts_reinforce.png", [&] { seconds(0.016f); }));
    window->switchTab(2);
    expectNotBlank(testsupport::shootFrame(*r, "parts_transform.png", [&] { seconds(0.016f); }));
    window->removeFromParent(true);
    warehouse->showTab(2);
    seconds(0.1f);
    warehouse->tapShard(9402);
    ASSERT_TRUE(warehouse->getChildByName("PopupPartShardShow"));
    expectNotBlank(testsupport::shootFrame(*r, "parts_shard.png", [&] { seconds(0.016f); }));
    warehouse->shutPopupPartShardShow();
    warehouse->showTab(1);
    seconds(0.1f);

    // Part 1 resolved: gone here and in the server's state.
    warehouse->tapPart(1);
    card = std::dynamic_pointer_cast<korvane::PopupPartsInfo>(warehouse->getChildByName("PopupPartsInfo"));
    ASSERT_NE(card, nullptr);
    tap(*card->child("btnResolve"));
    auto preview = std::dynamic_pointer_cast<korvane::PopupPartResolvePreview>(
        warehouse->getChildByName("PopupPartResolvePreview"));
    ASSERT_NE(preview, nullptr);
    preview->resolve();
    ASSERT_TRUE(frames([] { return part(1) == nullptr; }));
    auto state = server->game().playerState(passport());
    ASSERT_TRUE(state);
    EXPECT_EQ(state->parts.find(1), nullptr);
    EXPECT_EQ(state->parts.parts.size(), 2u);
}

}  // namespace
