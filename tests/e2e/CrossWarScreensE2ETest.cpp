// The war screens after a device login into the cross-war scenario, against the test server's war state: the
// display's war button lists the one room, the fort details of a fort the own legion holds list its holding
// troops with the own troop's move, the troop list shows the player's troops of the room, and the news and
// battle mails of the room come from the server.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/ui/ScrollView.h"
#include "engine/ui/Widgets.h"
#include "src/ui/LayerManager.h"
#include "src/features/cross_war/CrossWarMilitaryBaseInfoLayer.h"
#include "src/features/cross_war/CrossWarMilitaryLayer.h"
#include "src/features/cross_war/CrossWarSelectRoom.h"
#include "src/features/cross_war/CrossWarTroopList.h"
#include "src/core/model/Player.h"
#include "tests/e2e/DeviceLogin.h"
#include "support/Screenshot.h"

namespace {

using korvane::LayerManager;

class CrossWarScreensE2ETest : public e2etest::DeviceLoginTest {
protected:
    testserver::TestServerOptions serverOptions() override {
        auto o = DeviceLoginTest::serverOptions();
        o.scenarioFile = testsupport::sourceDir() / "testserver/scenarios/crosswar.json";
        return o;
    }
    template <class T>
    static std::shared_ptr<T> live(const std::string& name) {
        return std::dynamic_pointer_cast<T>(LayerManager::live(name));
    }
};

TEST_F(CrossWarScreensE2ETest, RoomsFortTroopsAndNewsFromTheServersWarState) {
    const auto renderer = useHeadlessRenderer();
    ASSERT_NE(renderer, nullptr);
    toQuietHome();
    ASSERT_TRUE(korvane::Player::instance().charInfo);
    EXPECT_NE(korvane::Player::instance().charInfo->crosswaractive(), 0);

    LayerManager::createLayer("CrossWarSelectRoom");
    auto rooms = live<korvane::CrossWarSelectRoom>("CrossWarSelectRoom");
    ASSERT_TRUE(rooms);
    ASSERT_TRUE(frames([&] { return rooms->roomCount() > 0; }));
    EXPECT_EQ(rooms->roomCount(), 1u);
    EXPECT_EQ(rooms->room(0).roomid(), 1);
    LayerManager::removeLayer("CrossWarSelectRoom");

    // Fort 32: the own legion's, with the player's troop holding it.
    LayerManager::createLayer("CrossWarMilitaryBaseInfoLayer", nullptr,
                              engine::Value::record({{"roomid", 1}, {"fortId", 32}}));
    auto fort = live<korvane::CrossWarMilitaryBaseInfoLayer>("CrossWarMilitaryBaseInfoLayer");
    ASSERT_TRUE(fort);
    ASSERT_TRUE(frames([&] { return !fort->rows().empty(); }));
    const auto cid = korvane::Player::instance().charInfo->cid();
    bool ownMoves = false;
    for (std::size_t i = 0; i < fort->rows().size(); ++i)
        if (fort->rows()[i].troop.ownerid() == cid)
            ownMoves = fort->list()->getItems()[i]->findChildByName("btnMove")->isVisible();
    EXPECT_TRUE(ownMoves);
    LayerManager::removeLayer("CrossWarMilitaryBaseInfoLayer");

    LayerManager::createLayer("CrossWarTroopList", nullptr, engine::Value(1));
    auto troops = live<korvane::CrossWarTroopList>("CrossWarTroopList");
    ASSERT_TRUE(troops);
    ASSERT_TRUE(frames([&] { return !troops->troops().empty(); }));
    EXPECT_EQ(troops->troops().size(), 2u);
    // The troop list with its target marks, to look at.
    seconds(0.5f);
    EXPECT_FALSE(testsupport::shootFrame(*renderer, "crosswar_troops.png", [] {
                     engine::Director::instance().step(1.0f / 60);
                 }).empty());
    LayerManager::removeLayer("CrossWarTroopList");

    LayerManager::createLayer("CrossWarMilitaryLayer", nullptr, engine::Value::record({{"roomid", 1}}));
    auto news = live<korvane::CrossWarMilitaryLayer>("CrossWarMilitaryLayer");
    ASSERT_TRUE(news);
    ASSERT_TRUE(frames([&] { return !news->newsList()->getItems().empty() && !news->mails().empty(); }));
    for (const auto& mail : news->mails()) EXPECT_EQ(korvane::CrossWarMilitaryLayer::placeOf(mail)->room, 1);
}

}  // namespace
