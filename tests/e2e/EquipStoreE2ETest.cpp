// The equipment draws of the default player, reached as a player would: device login against the test
// server, the heads-up display's draw button; drawn headless to a picture. Then draws, sales, more room and
// strengthening played through against the server's own state of the player, and the server's warnings as
// draws fill the storage.
#include <gtest/gtest.h>

#include <fstream>

#include <SDL_image.h>
#include <nlohmann/json.hpp>

#include "engine/render/SdlRenderer.h"
#include "engine/scene/Touch.h"
#include "engine/ui/Widgets.h"
#include "src/core/app/TextIds.h"
#include "src/core/app/TextTable.h"
#include "src/features/game_world/GameWorldLayer.h"
#include "src/ui/LayerManager.h"
#include "src/features/equipment/EquipStorageLayer.h"
#include "src/features/equipment/EquipUpgradeLayer.h"
#include "src/features/equipment/ExtractEquipLayer.h"
#include "src/features/equipment/ReceiveEquipLayer.h"
#include "src/core/model/Player.h"
#include "src/ui/dialogs/MessageBox.h"
#include "support/Screenshot.h"
#include "support/TempDir.h"
#include "tests/e2e/DeviceLogin.h"
#include "tests/e2e/PictureChecks.h"

namespace {

using e2etest::busyShare;
using korvane::LayerManager;
using korvane::EquipStore::DrawBox;

class EquipStoreE2ETest : public e2etest::DeviceLoginTest {
protected:
    void toHome() { toQuietHome(); }
    std::shared_ptr<korvane::ExtractEquipLayer> openFromTheDisplay() {
        if (!tapDisplayButton("btnGetEquip")) return nullptr;
        return std::dynamic_pointer_cast<korvane::ExtractEquipLayer>(LayerManager::live("ExtractEquipLayer"));
    }
    static const korvane::CharInfoProto& info() { return *korvane::Player::instance().charInfo; }
    static std::int64_t gold() { return info().gold1() + info().gold2(); }
    static bool noMask() { return LayerManager::getCurrentScene()->getChildByName("LoadingLayer") == nullptr; }
};

TEST_F(EquipStoreE2ETest, DrawScreenFromTheDisplaysButton) {
    const auto r = useHeadlessRenderer();
    ASSERT_NE(r, nullptr);
    toHome();
    auto screen = openFromTheDisplay();
    ASSERT_NE(screen, nullptr);
    // The green box was last drawn 8 h ago: two free draws piled up. The purple box was never drawn.
    EXPECT_EQ(screen->freeText(DrawBox::Green), korvane::TT(korvane::txt::equipstore::Free).text() + "2");
    EXPECT_EQ(screen->middle(), DrawBox::Purple);
    EXPECT_TRUE(screen->middleFree());

    const std::string file = testsupport::shootFrame(*r, "extract_equip_layer.png", [&] { seconds(0.016f); });
    ASSERT_FALSE(file.empty());
    SDL_Surface* s = IMG_Load(file.c_str());
    ASSERT_NE(s, nullptr);
    EXPECT_GT(busyShare(s), 0.05);
    SDL_FreeSurface(s);

    // The free purple draw and its result card.
    tap(*screen->child("btnOnce"));
    ASSERT_TRUE(frames([] { return LayerManager::live("ReceiveEquipLayer") != nullptr; }));
    seconds(3.0f);  // past the notice and the gain pop-up
    EXPECT_FALSE(testsupport::shootFrame(*r, "receive_equip_layer.png", [&] { seconds(0.016f); }).empty());
    LayerManager::removeLayer("ReceiveEquipLayer");
    seconds(0.4f);
    LayerManager::removeLayer("ExtractEquipLayer");
    seconds(0.4f);
    LayerManager::createLayer("EquipStorageLayer", nullptr, engine::Value::record({}));
    seconds(0.5f);
    EXPECT_FALSE(testsupport::shootFrame(*r, "equip_storage_layer.png", [&] { seconds(0.016f); }).empty());
    LayerManager::createLayer("EquipUpgradeLayer", nullptr,
                              engine::Value::record({{"posId", engine::Value(0)},
                                                     {"data", engine::Value::record({{"instId", engine::Value(2)}})}}));
    seconds(0.5f);
    EXPECT_FALSE(testsupport::shootFrame(*r, "equip_upgrade_layer.png", [&] { seconds(0.016f); }).empty());
    engine::Director::instance().reset();
}

TEST_F(EquipStoreE2ETest, DrawsSalesRoomAndStrengtheningAgainstTheServer) {
    toHome();
    auto screen = openFromTheDisplay();
    ASSERT_NE(screen, nullptr);
    const int owned = info().equips().equips_size();
    const auto goldBefore = gold();

    // The purple box is free: one item, no gold, and its timer starts; draw again then costs 120.
    screen->drawOnce();
    ASSERT_TRUE(frames([] { return LayerManager::live("ReceiveEquipLayer") != nullptr; }));
    EXPECT_EQ(info().equips().equips_size(), owned + 1);
    EXPECT_EQ(gold(), goldBefore);
    auto result = std::dynamic_pointer_cast<korvane::ReceiveEquipLayer>(LayerManager::live("ReceiveEquipLayer"));
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->terms().label, "120");
    EXPECT_FALSE(screen->middleFree());

    // Draw again pays 120 and replaces the result screen.
    seconds(0.8f);
    ASSERT_TRUE(result->ready());
    result->drawAgain();
    ASSERT_TRUE(frames([&] { return gold() == goldBefore - 120; }));
    ASSERT_TRUE(frames([&] { return LayerManager::live("ReceiveEquipLayer") != result; }));
    EXPECT_EQ(info().equips().equips_size(), owned + 2);
    LayerManager::removeLayer("ReceiveEquipLayer");
    seconds(0.4f);

    // The green box on the left: one of its two free draws, which moves its timer on by one period only.
    screen->turn(false);
    seconds(0.4f);
    ASSERT_EQ(screen->middle(), DrawBox::Green);
    const auto greenBefore = info().lastequipbox1drawtime();
    screen->drawOnce();
    ASSERT_TRUE(frames([] { return LayerManager::live("ReceiveEquipLayer") != nullptr; }));
    EXPECT_EQ(info().lastequipbox1drawtime(), greenBefore + 4 * 3600 * 1000);
    EXPECT_EQ(gold(), goldBefore - 120);
    LayerManager::removeLayer("ReceiveEquipLayer");
    LayerManager::removeLayer("ExtractEquipLayer");
    seconds(0.4f);

    // Storage: sell the last stored item; the server takes it and pays its price.
    LayerManager::createLayer("EquipStorageLayer", nullptr, engine::Value::record({}));
    seconds(0.5f);
    auto storage = std::dynamic_pointer_cast<korvane::EquipStorageLayer>(LayerManager::live("EquipStorageLayer"));
    ASSERT_NE(storage, nullptr);
    const auto listed = storage->list().size();
    const int sold = storage->list().back();
    storage->setSellMode(true);
    storage->tickRow(sold, true);
    const int price = storage->selectedPrice();
    const auto beforeSale = gold();
    storage->confirmSale();
    ASSERT_TRUE(frames([&] { return storage->list().size() == listed - 1; }));
    EXPECT_TRUE(frames([&] { return gold() == beforeSale + price; }));
    EXPECT_EQ(korvane::Player::instance().findEquipWithInstId(sold), nullptr);
    EXPECT_TRUE(noMask());

    // More room for 50 gold.
    const int room = info().maxequipcount();
    const auto beforeRoom = gold();
    storage->expand();
    ASSERT_TRUE(frames([&] { return info().maxequipcount() > room; }));
    EXPECT_TRUE(frames([&] { return gold() == beforeRoom - 50; }));

    // Strengthen the stored item 2 with every other stored item: the fodder goes and the level rises.
    LayerManager::createLayer("EquipUpgradeLayer", nullptr,
                              engine::Value::record({{"posId", engine::Value(0)},
                                                     {"data", engine::Value::record({{"instId", engine::Value(2)}})}}));
    seconds(0.5f);
    auto up = std::dynamic_pointer_cast<korvane::EquipUpgradeLayer>(LayerManager::live("EquipUpgradeLayer"));
    ASSERT_NE(up, nullptr);
    const std::vector<int> fodder = up->fodder();
    ASSERT_FALSE(fodder.empty());
    up->tickBox(korvane::EquipStore::Box::All, true);
    up->strengthen();
    ASSERT_TRUE(frames([] { return korvane::Player::instance().findEquipWithInstId(2)->level() > 1; }));
    EXPECT_TRUE(up->fodder().empty());
    EXPECT_TRUE(up->choice().empty());
    for (int id : fodder) EXPECT_EQ(korvane::Player::instance().findEquipWithInstId(id), nullptr) << id;
}

}  // namespace

// The same player with room for only two more items: the server warns as the storage fills up, and the
// warning comes up as a message box over the draw's result.
class EquipStoreNearlyFullE2ETest : public EquipStoreE2ETest {
protected:
    testserver::TestServerOptions serverOptions() override {
        auto o = EquipStoreE2ETest::serverOptions();
        std::ifstream in(testsupport::sourceDir() / "testserver/scenarios/default.json");
        auto doc = nlohmann::json::parse(in);
        auto& c = doc["templates"]["enterGame"]["body"]["enterGameChar"];
        c["maxEquipCount"] = c["equips"]["equips"].size() + 2;
        scenario = std::make_unique<testsupport::TempDir>();
        scenario->write("nearly_full.json", doc.dump());
        o.scenarioFile = std::filesystem::path(scenario->str()) / "nearly_full.json";
        return o;
    }
    static std::shared_ptr<korvane::MessageBox> box() {
        return std::dynamic_pointer_cast<korvane::MessageBox>(LayerManager::getModal("Popup11"));
    }
    std::unique_ptr<testsupport::TempDir> scenario;
};

TEST_F(EquipStoreNearlyFullE2ETest, DrawsThatFillTheStorageBringUpItsWarningOverTheResult) {
    const auto r = useHeadlessRenderer();
    ASSERT_NE(r, nullptr);
    toHome();
    ASSERT_EQ(box(), nullptr);
    auto screen = openFromTheDisplay();
    ASSERT_NE(screen, nullptr);
    const int room = info().maxequipcount() - info().equips().equips_size();
    ASSERT_EQ(room, 2);

    // The free purple draw leaves one place: "almost full", above the result screen, no buttons.
    screen->drawOnce();
    ASSERT_TRUE(frames([] { return box() != nullptr; }));
    EXPECT_NE(LayerManager::live("ReceiveEquipLayer"), nullptr);
    auto almost = box();
    EXPECT_EQ(almost->text(), korvane::TT(korvane::txt::common::EquipmentStorageAlmostFull).text());
    EXPECT_FALSE(almost->btnVisible());
    EXPECT_EQ(almost->getLocalZOrder(), 9999);
    seconds(3.0f);  // past the result's notice and gain pop-up; the box stays until tapped
    ASSERT_EQ(box(), almost);
    EXPECT_FALSE(testsupport::shootFrame(*r, "equip_storage_almost_full.png", [&] { seconds(0.016f); }).empty());

    // A tap closes it; the paid draw then fills the last place: "full".
    almost->close();
    ASSERT_TRUE(frames([] { return box() == nullptr; }));
    LayerManager::removeLayer("ReceiveEquipLayer");
    seconds(0.4f);
    screen->drawOnce();
    ASSERT_TRUE(frames([] { return box() != nullptr; }));
    EXPECT_EQ(box()->text(), korvane::TT(korvane::txt::common::EquipmentStorageFull).text());
    EXPECT_EQ(info().equips().equips_size(), info().maxequipcount());
    engine::Director::instance().reset();
}
