// The utility rules that act on a running scene: the build-worker offer, with requests recorded, and the
// delayed guide call.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/scene/Director.h"
#include "proto/MessageIds.h"
#include "src/core/app/ColorConfig.h"
#include "src/core/app/TextIds.h"
#include "src/core/app/TextTable.h"
#include "src/core/app/UtilToolsRules.h"
#include "src/ui/LayerManager.h"
#include "src/ui/dialogs/MessageBox.h"
#include "src/ui/UtilToolsViews.h"
#include "src/core/model/Player.h"
#include "tests/src/net/MessageLayerSupport.h"

namespace rulestest {
namespace {

using namespace korvane;

// The player, the layer manager and the record of sent requests are global, so each test starts
// from a reset message layer and tears it down afterwards.
class BuildTipsTest : public ::testing::Test {
protected:
    void SetUp() override {
        servertest::resetMessageLayer();
        servertest::enterGame();
        // Drops whatever entering the game has recorded, so the tests can count requests from
        // zero.
        servertest::sent().clear();
    }
    void TearDown() override { servertest::tearDownMessageLayer(); }

    // The second gold field is set to 0, so the amount passed in is all the gold the player has.
    void player(int vip, int workers, int gold) {
        auto& c = *Player::instance().charInfo;
        c.mutable_vip()->set_level(vip);
        c.set_buildingworkercount(workers);
        c.set_gold1(gold);
        c.set_gold2(0);
    }
    // Looks at direct children only and returns the first message box, or null, which the tests
    // use to show that no offer was opened.
    std::shared_ptr<MessageBox> box(const engine::NodePtr& parent) {
        for (const auto& child : parent->getChildren())
            if (auto b = std::dynamic_pointer_cast<MessageBox>(child)) return b;
        return nullptr;
    }
};

TEST_F(BuildTipsTest, ConfirmBuysTheWorkerWhenTheGoldReaches) {
    player(3, 3, 50);
    const auto parent = LayerManager::getCurrentScene();
    ASSERT_TRUE(parent);
    UtilTools::buildCountTips(parent);
    const auto offer = box(parent);
    ASSERT_TRUE(offer);
    EXPECT_TRUE(offer->btnVisible());
    EXPECT_EQ(offer->text(), "You have 3 building queues and may buy 1 more. Spend 50 gold to buy 1 more?");
    // Owned, buyable, price and count, each in green.
    std::vector<std::string> green;
    // The text is a list of variants, and get_if passes over items that are not text segments. The
    // green ones come in sentence order.
    for (const auto& item : offer->entry().rich())
        if (const auto* seg = std::get_if<Segment>(&item); seg && seg->color == CLR::GREEN) green.push_back(seg->text);
    EXPECT_EQ(green, (std::vector<std::string>{"3", "1", "50", "1"}));
    offer->confirm();
    ASSERT_EQ(servertest::sent().size(), 1u);
    EXPECT_EQ(servertest::sent()[0].id, svr::C2S_BUY_BUILDING_WORKER_COUNT);
    EXPECT_TRUE(servertest::hasPlainMask());
}

TEST_F(BuildTipsTest, ConfirmWithoutEnoughGoldOpensTheGoldPopup) {
    // One gold short of the price of 50: confirming sends no request and opens the popup instead.
    player(3, 3, 49);
    const auto parent = LayerManager::getCurrentScene();
    UtilTools::buildCountTips(parent);
    ASSERT_TRUE(box(parent));
    box(parent)->confirm();
    EXPECT_TRUE(servertest::sent().empty());
    EXPECT_TRUE(LayerManager::getModal("GoldNotEnoughLayer"));
}

TEST_F(BuildTipsTest, NoticesWhenNoWorkerCanBeBought) {
    const auto parent = LayerManager::getCurrentScene();
    // With 2 workers at VIP 0 a higher VIP level is asked for; with 7 at VIP 12 there is nothing
    // left to buy.
    player(0, 2, 1000);
    UtilTools::buildCountTips(parent);
    player(12, 7, 1000);
    UtilTools::buildCountTips(parent);
    EXPECT_FALSE(box(parent));
    const auto& notices = LayerManager::notices();
    // The size must be asserted before indexing, since size() - 2 wraps around on a shorter list.
    // Counting from the end ignores earlier notices.
    ASSERT_GE(notices.size(), 2u);
    EXPECT_EQ(notices[notices.size() - 2], TT(txt::common::RaiseVIPLevelBuy).text());
    EXPECT_EQ(notices.back(), TT(txt::common::EveryBuildingQueueBought).text());
}

TEST_F(BuildTipsTest, DelayedGuideCallRunsOnceAfterItsTime) {
    const auto node = LayerManager::getCurrentScene();
    int calls = 0;
    UtilTools::delayTimeGuideEvent(
        node, [&] { ++calls; }, 0.5f);
    // Without a delay argument the default applies. It has not passed after 0.6 seconds in total
    // but has after 1.1. Adding 10 instead of 1 shows which callback ran.
    UtilTools::delayTimeGuideEvent(node, [&] { calls += 10; });
    engine::Director::instance().step(0.4f);
    EXPECT_EQ(calls, 0);
    engine::Director::instance().step(0.2f);
    EXPECT_EQ(calls, 1);
    engine::Director::instance().step(0.5f);
    EXPECT_EQ(calls, 11);
    // A long step afterwards changes nothing, so neither callback repeats.
    engine::Director::instance().step(5);
    EXPECT_EQ(calls, 11);
}

}  // namespace
}  // namespace rulestest
