// The legion hall after a device login against the legion-12 scenario: base site 10 enters the legion scene,
// a tap on the hall opens it, and its donation rows show the day's counts of the player's record; drawn
// headless. Then a donation is answered from the server's state of the player and the legion, and the
// science, its donation popup, the store and the exchange picker are drawn.
#include <gtest/gtest.h>

#include <SDL_image.h>

#include "engine/render/SdlRenderer.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Widgets.h"
#include "src/core/app/HttpHelpers.h"
#include "src/core/app/TextIds.h"
#include "src/core/app/TextTable.h"
#include "src/features/game_world/BaseLayer.h"
#include "src/features/game_world/GameWorldLayer.h"
#include "src/features/home_boards/PagedScreen.h"
#include "src/ui/LayerManager.h"
#include "src/features/legion_economy/LegionHallLayer.h"
#include "src/features/legion/LegionLayer.h"
#include "src/features/legion_economy/LegionScienceLayer.h"
#include "src/features/legion_economy/ScienceDonationPopup.h"
#include "src/features/legion_economy/LegionStoreLayer.h"
#include "support/Screenshot.h"
#include "tests/e2e/DeviceLogin.h"
#include "tests/e2e/PictureChecks.h"

namespace {

using korvane::LayerManager;

class LegionHallE2ETest : public e2etest::DeviceLoginTest {
protected:
    testserver::TestServerOptions serverOptions() override {
        auto o = DeviceLoginTest::serverOptions();
        o.scenarioFile = testsupport::sourceDir() / "testserver/scenarios/legion12.json";
        return o;
    }
    static std::shared_ptr<korvane::LegionHallLayer> hall() {
        return std::dynamic_pointer_cast<korvane::LegionHallLayer>(LayerManager::live("LegoinHallLayer"));
    }
    static std::string text(const engine::Node& root, const std::string& name) {
        auto t = std::dynamic_pointer_cast<engine::ui::Text>(root.findChildByName(name));
        return t ? t->getString() : "?";
    }
};

TEST_F(LegionHallE2ETest, HallFromTheLegionSceneShowsTodaysDonations) {
    const auto r = useHeadlessRenderer();
    ASSERT_NE(r, nullptr);
    toQuietHome();
    closeStartupPopups();
    auto w = world();
    ASSERT_NE(w, nullptr);
    tapSite(*w->baseLayer, 10);
    ASSERT_TRUE(frames([&] { return w->legionLayer != nullptr; }));
    auto legion = std::dynamic_pointer_cast<korvane::LegionLayer>(w->legionLayer);
    ASSERT_NE(legion, nullptr);
    seconds(0.5f);
    auto building = legion->buildingNode("btnHall");
    ASSERT_NE(building, nullptr);
    tap(*building);
    ASSERT_TRUE(frames([] { return hall() != nullptr; }));
    auto h = hall();
    // The page's request brings the legion's record, which names it and lifts the mask.
    ASSERT_TRUE(frames([&] { return text(*h, "labName") == "Iron"; }));
    closeStartupPopups();
    seconds(0.5f);
    // The scenario's record of today: two gold, three iron, one copper and all ten oil donations done.
    const auto& rows = h->rows();
    EXPECT_EQ(rows[0].count, 2);
    EXPECT_EQ(rows[2].count, 3);
    EXPECT_EQ(rows[3].count, 1);
    EXPECT_EQ(rows[4].count, 10);
    EXPECT_EQ(text(*h->child("row1"), "labPrice"), "50");
    EXPECT_EQ(text(*h->child("row1"), "labOwned"), "520");
    EXPECT_EQ(text(*h->child("row3"), "labPrice"), "8.00K");
    EXPECT_EQ(text(*h->child("row5"), "labPrice"), "20.0K");
    EXPECT_EQ(text(*h, "labLevel"), "Lv.3");
    const std::string file = testsupport::shootFrame(*r, "legion_hall.png", [&] { seconds(0.016f); });
    ASSERT_FALSE(file.empty());
    SDL_Surface* pic = IMG_Load(file.c_str());
    ASSERT_NE(pic, nullptr);
    EXPECT_GT(e2etest::busyShare(pic), 0.05);
    SDL_FreeSurface(pic);

    // An iron donation: the server spends 8000 iron and answers with the new record, which redraws the row.
    LayerManager::removeLoadingEx("ack");
    tap(*h->child("btnDonate3"));
    ASSERT_TRUE(frames([&] { return h->rows()[2].count == 4; }));
    EXPECT_EQ(text(*h->child("row3"), "labPrice"), "10.0K");
    const auto after = state();
    ASSERT_TRUE(after);
    EXPECT_EQ(after->iron, 42000);
    EXPECT_EQ(after->legion.full["exp"], 1220);
    EXPECT_EQ(after->legionEconomy.contribution, 868);
    seconds(0.3f);
    EXPECT_FALSE(testsupport::shootFrame(*r, "legion_hall_donated.png", [&] { seconds(0.016f); }).empty());
    LayerManager::removeLayer("LegoinHallLayer");

    // The science with its first technology's donation popup, from the same record of the legion.
    LayerManager::removeLoadingEx("ack");
    auto science = std::dynamic_pointer_cast<korvane::LegionScienceLayer>(
        LayerManager::createLayer("LegoinScienceLayer"));
    ASSERT_NE(science, nullptr);
    closeStartupPopups();
    ASSERT_TRUE(frames([&] { return text(*science->row(1), "labTitle").find("Lv.2") != std::string::npos; }));
    EXPECT_FALSE(testsupport::shootFrame(*r, "legion_science.png", [&] { seconds(0.016f); }).empty());
    science->openDonation(1);
    seconds(0.3f);
    EXPECT_FALSE(testsupport::shootFrame(*r, "legion_science_donation.png", [&] { seconds(0.016f); }).empty());
    // Diamonds short of the price: the refusal shows over the popup, and nothing is asked of the server.
    auto donation = std::dynamic_pointer_cast<korvane::ScienceDonationPopup>(science->getChildByName("Popup04"));
    ASSERT_NE(donation, nullptr);
    const auto asked = LayerManager::notices().size();
    donation->donate(1);
    seconds(0.2f);
    ASSERT_EQ(LayerManager::notices().size(), asked + 1);
    EXPECT_EQ(LayerManager::notices().back(),
              korvane::TT(korvane::txt::things::DiamondMine).text() +
                  korvane::TT(korvane::txt::legioneconomy::NotEnoughNextDonation).text());
    EXPECT_FALSE(testsupport::shootFrame(*r, "legion_science_refused.png", [&] { seconds(0.016f); }).empty());
    LayerManager::removeLayer("LegoinScienceLayer");

    // The store's rare goods and the exchange's picker.
    auto store = std::dynamic_pointer_cast<korvane::LegionStoreLayer>(korvane::openOnPage("LegoinStoreLayer", 2));
    ASSERT_NE(store, nullptr);
    closeStartupPopups();
    EXPECT_EQ(store->list(2)->getItems().size(), store->entries(2).size());
    EXPECT_FALSE(testsupport::shootFrame(*r, "legion_store.png", [&] { seconds(0.016f); }).empty());
    korvane::Player::instance().charInfo->mutable_empiremainbldginfo();
    store->switchToPage(3);
    seconds(0.3f);
    store->buy(0);
    seconds(0.3f);
    ASSERT_NE(LayerManager::getModal("PopExchange"), nullptr);
    EXPECT_FALSE(testsupport::shootFrame(*r, "legion_exchange.png", [&] { seconds(0.016f); }).empty());
    engine::Director::instance().reset();
}

}  // namespace
