// The speed-up dialog of a building upgrade against the test server, as the building screens open it after a
// device login of the default player: an owned speed-up item takes its minute off the upgrade, then the gold
// finish, confirmed, pays the minutes beyond the free ones and the building reaches its next level. Neither
// leaves the wait mask to time out.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "engine/core/Value.h"
#include "src/ui/LayerManager.h"
#include "src/ui/dialogs/SpeedUpPopup.h"
#include "src/ui/dialogs/MessageBox.h"
#include "src/core/model/Player.h"
#include "tests/e2e/DeviceLogin.h"

namespace {

using korvane::LayerManager;

class SpeedupE2ETest : public e2etest::DeviceLoginTest {
protected:
    // The default player's tank factory (instance 2) with half an hour of its upgrade left.
    testserver::TestServerOptions serverOptions() override {
        return defaultScenarioWith(DeviceLoginTest::serverOptions(), [](nlohmann::json& record) {
            for (auto& b : record["buildings"]["buildings"])
                if (b["instId"] == 2) b["upgradeEndTime"] = "${now+1800000}";
        });
    }
    static const korvane::proto::BuildingProto* building(int instId) {
        return korvane::Player::instance().findBuildingWithInstId(instId);
    }
    static bool reconnectPrompt() {
        auto* scene = engine::Director::instance().getRunningScene();
        return scene && scene->getChildByName("ReconnectPop");
    }
};

TEST_F(SpeedupE2ETest, ABuildingIsShortenedByAnItemAndFinishedForGold) {
    toQuietHome();
    // Three 1-minute items in the bag.
    constexpr int kFactory = 2, kMinuteItem = 9001;
    const auto* factory = building(kFactory);
    ASSERT_NE(factory, nullptr);
    ASSERT_NE(factory->upgradeendtime(), 0);
    const std::int64_t end = factory->upgradeendtime();
    const int level = factory->level();
    auto& model = korvane::SpeedUpPopup::model();
    ASSERT_EQ(model.itemNum(kMinuteItem), 3);

    auto dialog = std::dynamic_pointer_cast<korvane::SpeedUpPopup>(
        LayerManager::createModal("Popup02", engine::Value::list({engine::Value(1), engine::Value(kFactory)})));
    ASSERT_NE(dialog, nullptr);
    ASSERT_FALSE(dialog->items().empty());
    ASSERT_EQ(dialog->items()[0].value("Id", 0), kMinuteItem);

    dialog->useItem(0);
    ASSERT_TRUE(frames([&] { return building(kFactory)->upgradeendtime() == end - 60000; }))
        << "client " << building(kFactory)->upgradeendtime() << ", sent " << end << ", server "
        << (state() && state()->building(kFactory) ? state()->building(kFactory)->endMs : 0) << ", items "
        << model.itemNum(kMinuteItem) << ", requests " << server->game().received("C2S_USE_ITEM").size();
    EXPECT_EQ(model.itemNum(kMinuteItem), 2);
    auto afterItem = state();
    ASSERT_TRUE(afterItem);
    EXPECT_EQ(afterItem->building(kFactory) ? afterItem->building(kFactory)->endMs : 0, end - 60000);
    EXPECT_EQ(afterItem->itemCount(kMinuteItem), 2);
    EXPECT_EQ(building(kFactory)->level(), level);

    // About 29 minutes left, 11 of them free at VIP 2: the rest is paid, at the price the box shows.
    const std::int64_t gold = model.gold();
    const double left = static_cast<double>(building(kFactory)->upgradeendtime()) / 1000 - model.serverTime();
    const auto paid = static_cast<std::int64_t>(std::ceil((left - static_cast<double>(model.freeSpeedupTime())) / 60));
    ASSERT_GT(paid, 0);
    dialog->useCoin();
    std::shared_ptr<korvane::MessageBox> box;
    for (const auto& child : dialog->getChildren())
        if (auto b = std::dynamic_pointer_cast<korvane::MessageBox>(child)) box = b;
    ASSERT_NE(box, nullptr);
    ASSERT_NE(box->btnSure, nullptr);
    tap(*box->btnSure);
    ASSERT_TRUE(frames([&] { return building(kFactory)->level() == level + 1; }));
    EXPECT_EQ(building(kFactory)->upgradeendtime(), 0);
    // A minute boundary may pass between the box and the server's turn.
    EXPECT_GE(gold - model.gold(), paid - 1);
    EXPECT_LE(gold - model.gold(), paid);
    auto finished = state();
    ASSERT_TRUE(finished);
    EXPECT_EQ(finished->gold(), model.gold());
    EXPECT_EQ(finished->building(kFactory)->level, level + 1);

    seconds(0.5f);
    EXPECT_FALSE(reconnectPrompt());
}

}  // namespace
