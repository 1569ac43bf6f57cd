// The equipment screen of the default player, reached as a player would: device login against the test
// server, the heads-up display's equipment button; drawn headless to a picture. Then the screen's requests
// played through against the server's own state of the player.
#include <gtest/gtest.h>

#include <SDL_image.h>

#include "engine/render/SdlRenderer.h"
#include "engine/scene/Touch.h"
#include "engine/ui/Widgets.h"
#include "src/core/app/TextIds.h"
#include "src/features/game_world/GameWorldLayer.h"
#include "src/ui/LayerManager.h"
#include "src/features/equipment/EquipLayer.h"
#include "src/features/equipment/EquipViewLayer.h"
#include "src/features/equipment/PopupEquipmentShardShow.h"
#include "src/core/model/Player.h"
#include "src/core/model/PlayerRules.h"
#include "support/Screenshot.h"
#include "tests/e2e/DeviceLogin.h"
#include "tests/e2e/PictureChecks.h"

namespace {

using e2etest::busyShare;
using korvane::LayerManager;

// Both cases log in, open the equipment screen through the helpers here and then find layers and
// popups by name through LayerManager. The first walks the screens and shoots a picture of each;
// the second sends requests and polls the player model until the server's answer shows in it.
// Instance ids, slot indices and expected rows all describe the default player's equipment, so a
// change to that player's items has to be carried over here.
class EquipLayerE2ETest : public e2etest::DeviceLoginTest {
protected:
    void toHome() { toQuietHome(); }
    // Gives null both when the display button cannot be tapped and when the live layer is missing
    // or of another type, so callers assert on the result before using it.
    std::shared_ptr<korvane::EquipLayer> openFromTheDisplay() {
        if (!tapDisplayButton("btnEquip")) return nullptr;
        return std::dynamic_pointer_cast<korvane::EquipLayer>(LayerManager::live("EquipLayer"));
    }
    // Looks the item up afresh on each call, so a polling lambda sees the model's current state
    // rather than a pointer kept from before the reply. The callers dereference the result
    // unchecked, so the id must belong to an item the player owns.
    static const korvane::proto::EquipProto* item(int instId) {
        return korvane::Player::instance().findEquipWithInstId(instId);
    }
};

TEST_F(EquipLayerE2ETest, EquipmentScreenFromTheDisplaysButton) {
    const auto r = useHeadlessRenderer();
    ASSERT_NE(r, nullptr);
    toHome();
    auto screen = openFromTheDisplay();
    ASSERT_NE(screen, nullptr);

    // The level-1 player opens on position 2, which wears nothing.
    EXPECT_EQ(screen->selectedPosition(), 2);
    // The slot's buffType is printed on failure, which tells which of the slots was unexpectedly
    // filled.
    for (const auto& slot : screen->equipBgs()) EXPECT_FALSE(slot.occupied) << slot.buffType;
    // Index 0 is the button of position 1, which wears the crit item; the selected position 2 is
    // empty and would not give this text. The expected string is joined from two text table
    // entries, so it follows the table's wording.
    auto plate = std::dynamic_pointer_cast<engine::ui::Text>(screen->positionButtons()[0]->findChildByName("labPlate"));
    ASSERT_NE(plate, nullptr);
    EXPECT_EQ(plate->getString(), korvane::TT(korvane::txt::equipment::Best).text() +
                                      korvane::TT(korvane::txt::equipment::Crit).text());  // item 1001, crit

    // The callback advances the scene by one frame of 0.016 s while the picture is taken. A
    // returned path only proves that a file was written, so the picture is loaded again below and
    // must hold some drawn detail.
    const std::string file = testsupport::shootFrame(*r, "equip_layer.png", [&] { seconds(0.016f); });
    ASSERT_FALSE(file.empty());
    SDL_Surface* s = IMG_Load(file.c_str());
    ASSERT_NE(s, nullptr);
    // A non-fatal check, so a picture that is too plain still reaches the release of the surface
    // below.
    EXPECT_GT(busyShare(s), 0.05);
    SDL_FreeSurface(s);

    // Position 3 with its items, and the popups over it.
    screen->selectPosition(3);
    seconds(0.1f);
    EXPECT_FALSE(testsupport::shootFrame(*r, "equip_layer_position3.png", [&] { seconds(0.016f); }).empty());
    tap(*screen->equipBgs()[1].btn);  // attack, worn
    seconds(0.3f);
    ASSERT_NE(LayerManager::getModal("CheckEquipLayer"), nullptr);
    EXPECT_FALSE(testsupport::shootFrame(*r, "check_equip_layer.png", [&] { seconds(0.016f); }).empty());
    // The change button leads from the worn item's popup to the choice list, which is a layer and
    // so is looked up with live instead of getModal.
    tap(*LayerManager::getModal("CheckEquipLayer")->findChildByName("btnChange"));
    seconds(0.6f);
    ASSERT_NE(LayerManager::live("EquipViewLayer"), nullptr);
    EXPECT_FALSE(testsupport::shootFrame(*r, "equip_view_layer.png", [&] { seconds(0.016f); }).empty());
    LayerManager::removeLayer("EquipViewLayer");
    seconds(0.4f);
    screen->selectPosition(2);
    tap(*screen->equipBgs()[3].btn);  // crit, empty: every crit item is offered
    seconds(0.6f);
    ASSERT_NE(LayerManager::live("EquipViewLayer"), nullptr);
    EXPECT_FALSE(testsupport::shootFrame(*r, "equip_view_layer_rows.png", [&] { seconds(0.016f); }).empty());
    LayerManager::removeLayer("EquipViewLayer");
    seconds(0.4f);
    // Opened directly by name with position 3 as its argument, not through a button of the screen.
    LayerManager::createModal("SuitLayer", engine::Value::record({{"posId", engine::Value(3)}}));
    seconds(0.1f);
    EXPECT_FALSE(testsupport::shootFrame(*r, "suit_layer.png", [&] { seconds(0.016f); }).empty());
    // Taken away so that the next picture shows the shard card without this popup.
    if (auto suit = LayerManager::getModal("SuitLayer")) suit->removeFromParent();
    // The prop1 text pairs an item with the shards it takes: the other case combines four shards
    // under 3001:4, so this card holds one of the eight needed for item 3002.
    LayerManager::createModal("PopupEquipmentShardShow",
                              engine::Value::record({{"id", engine::Value(9302)},
                                                     {"num", engine::Value(1)},
                                                     {"prop1", engine::Value("3002:8")},
                                                     {"iconbg", engine::Value(2)},
                                                     {"name", engine::Value("Green Equipment Shard")},
                                                     {"desc", engine::Value("Green Equipment Shard.")},
                                                     {"icon", engine::Value("equip_shard_2.png")}}));
    seconds(0.1f);
    EXPECT_FALSE(testsupport::shootFrame(*r, "equipment_shard_card.png", [&] { seconds(0.016f); }).empty());
    // The renderer is a local of this test, so the director is reset before it goes out of scope.
    engine::Director::instance().reset();
}

// The steps build on each other: item 3 has to be on position 2 before auto-dress runs, because
// only a filled crit slot explains why item 2 is expected to stay in storage.
TEST_F(EquipLayerE2ETest, DressSwapAutoDressAndCombineAgainstTheServer) {
    toHome();
    auto screen = openFromTheDisplay();
    ASSERT_NE(screen, nullptr);

    // The blue crit item from storage onto position 2, through the choice list of its crit slot; the list
    // holds every crit item, position 1's among them, best first.
    screen->selectPosition(2);
    tap(*screen->equipBgs()[3].btn);
    seconds(0.5f);
    auto list = std::dynamic_pointer_cast<korvane::EquipViewLayer>(LayerManager::live("EquipViewLayer"));
    ASSERT_NE(list, nullptr);
    // Rows hold instance ids, so row 0 is item 3, the one dressed next.
    ASSERT_EQ(list->rows(), (std::vector<int>{3, 2, 1}));
    tap(*list->dressButton(0));
    ASSERT_TRUE(frames([] { return item(3)->ownerpositionid() == 2; }));
    EXPECT_EQ(list->currentItem(), 3);
    // The dressed item moves from the rows to the current item, so 3, 2, 1 becomes 2, 1. Item 1
    // stays on offer although position 1 wears it.
    EXPECT_EQ(list->rows(), (std::vector<int>{2, 1}));
    LayerManager::removeLayer("EquipViewLayer");
    seconds(0.4f);
    EXPECT_TRUE(screen->equipBgs()[3].occupied);

    // Auto-dress fills position 2's empty slots from storage (hit 6, dodge 7); the worse crit item and the
    // experience card stay in storage.
    LayerManager::removeLoadingEx("ack");
    tap(*screen->getAutoWearButton());
    // The checks below read the model just once, so they come after both waits: item 7 on its new
    // position, then the loading mask gone.
    ASSERT_TRUE(frames([] { return item(7)->ownerpositionid() == 2; }));
    ASSERT_TRUE(frames([] { return LayerManager::getCurrentScene()->getChildByName("LoadingLayer") == nullptr; }));
    EXPECT_EQ(item(6)->ownerpositionid(), 2);
    // An owner position of 0 means that the item is in storage.
    EXPECT_EQ(item(2)->ownerpositionid(), 0);
    EXPECT_EQ(item(8)->ownerpositionid(), 0);
    EXPECT_TRUE(screen->equipBgs()[2].occupied);  // hit
    EXPECT_TRUE(screen->equipBgs()[5].occupied);  // dodge

    // Four white shards make item 3001.
    const auto before = korvane::PlayerRules::getCurrentEquipsNum(korvane::Player::instance());
    auto card = std::dynamic_pointer_cast<korvane::PopupEquipmentShardShow>(LayerManager::createModal(
        "PopupEquipmentShardShow",
        engine::Value::record(
            {{"id", engine::Value(9301)}, {"num", engine::Value(4)}, {"prop1", engine::Value("3001:4")}})));
    ASSERT_NE(card, nullptr);
    card->combine();
    ASSERT_TRUE(frames([] { return LayerManager::getModal("PopupEquipmentShardShow") == nullptr; }));
    // Polled apart from the popup's closing, so the test does not depend on which of the two
    // happens first.
    ASSERT_TRUE(
        frames([&] { return korvane::PlayerRules::getCurrentEquipsNum(korvane::Player::instance()) == before + 1; }));
    const auto& shards = korvane::Player::instance().getAllEquipmentShardsData();
    // Using up all four shards must remove the entry itself; one left behind with a count of zero
    // would fail here.
    EXPECT_TRUE(std::none_of(shards.begin(), shards.end(), [](const auto& s) { return s->id == 9301; }));
}

}  // namespace
