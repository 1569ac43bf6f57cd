/*
 * Checks the coin purchase screen: the rows it lists, the bonus and card texts in them, its
 * looping heading and what a price tap sends. Tests put the player's purchase state into the
 * shared record, open the layer through the fixture, then find widgets by row index and name. A
 * later change follows the same path as in play: the record is edited first, then the matching
 * server event is dispatched and the labels are read again. The VIP bar is checked on its own,
 * without a screen.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "native/DeviceBridge.h"
#include "src/core/app/TextIds.h"
#include "src/net/sdk/SDK.h"
#include "src/core/app/TextFormat.h"
#include "src/core/app/TextTable.h"
#include "src/ui/dialogs/MessageBox.h"
#include "src/features/recharge/BuyCoinLayer.h"
#include "tests/src/features/shop/ShopFixture.h"

namespace {

using korvane::BuyCoinLayer;
using korvane::LayerManager;
namespace ui = engine::ui;

class BuyCoinLayerTest : public shoptest::ShopTest {
protected:
    // The result is also kept in screen, which row, label and shown dereference, so those helpers
    // work only after this call. State that the first draw should show has to be in the record by
    // then.
    std::shared_ptr<BuyCoinLayer> open() {
        screen = std::dynamic_pointer_cast<BuyCoinLayer>(LayerManager::createLayer("BuyCoinLayer"));
        step(0);
        return screen;
    }
    std::shared_ptr<ui::Widget> row(std::size_t i) const { return screen->list()->getItems().at(i); }
    std::string label(std::size_t i, const char* name) const { return find<ui::Text>(*row(i), name)->getString(); }
    bool shown(std::size_t i, const char* name) const { return find<ui::Widget>(*row(i), name)->isVisible(); }
    // Each call appends a counter, so calling it twice for one id leaves two entries instead of
    // changing the first. It sets paidrmb to 6 even when times is 0, which makes the player one
    // who has already paid.
    static void bought(int counter, int times) {
        auto* r = record().mutable_rmbpurchases();
        r->set_paidrmb(6);
        auto* v = r->mutable_purchasedproductidcount()->add_values();
        v->set_id(counter);
        v->set_value(times);
    }
    static int today() { return static_cast<int>(korvane::Player::instance().getServerDay()); }
    std::shared_ptr<BuyCoinLayer> screen;
};

TEST(RechargeVipBar, CumulativeExperienceAgainstTheNextThreshold) {
    struct Case {
        int level;
        std::int64_t exp;
        const char* label;
        float fill;
    };
    // The label keeps the raw experience while the fill stops at 1: 2500 of 2000 would be 1.25.
    // Level 12 shows 1000000 on both sides whether the experience is 5 or 2000000.
    const Case cases[] = {{0, 0, "0/50", 0},
                          {2, 120, "120/1000", 0.12f},
                          {2, 690, "690/1000", 0.69f},
                          {3, 2500, "2500/2000", 1},  // not raised yet: full
                          {12, 5, "1000000/1000000", 1},
                          {12, 2000000, "1000000/1000000", 1}};
    for (const auto& c : cases) {
        const auto bar = BuyCoinLayer::vipBar(c.level, c.exp);
        EXPECT_EQ(bar.label, c.label) << c.level << "/" << c.exp;
        EXPECT_FLOAT_EQ(bar.fill, c.fill) << c.level << "/" << c.exp;
    }
}

TEST_F(BuyCoinLayerTest, RowsFollowTheChannelTableAndPacksShowTheirFirstPurchaseBonus) {
    bought(3, 1);  // pack 3 bought once
    bought(2, 0);  // a counter of 0 is never bought
    open();
    const auto& rows = BuyCoinLayer::products("google");
    ASSERT_EQ(rows.size(), 8u);
    EXPECT_EQ(rows[0].id, 69);
    EXPECT_EQ(rows[1].id, 7);
    ASSERT_EQ(screen->list()->getItems().size(), 8u);
    EXPECT_EQ(row(0)->getName(), "weeklyCardItem");
    for (std::size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(rows[i].id);
        // The desktop store gives no price: the table's own.
        EXPECT_EQ(find<ui::Button>(*row(i), "btnPrice")->getTitleText(), rows[i].price);
        EXPECT_EQ(shown(i, "imgBadge"), !rows[i].icon.empty());
    }
    // Pack 1 never bought: the stamp and str1 + str2 in green; pack 3 bought: str2 without the stamp.
    const std::size_t pack1 = 2, pack3 = 6, pack2 = 7;
    EXPECT_TRUE(shown(pack1, "imgStamp"));
    // 66 is 60 + 6; once the pack is bought, the same label drops to the 6 alone.
    EXPECT_EQ(label(pack1, "labBonus"), "66");
    EXPECT_FALSE(shown(pack3, "imgStamp"));
    EXPECT_EQ(label(pack3, "labBonus"), "107");
    EXPECT_TRUE(shown(pack2, "imgStamp"));
    EXPECT_EQ(label(pack2, "labBonus"), "330");
    // Paid before: no first-recharge preview.
    EXPECT_FALSE(screen->child("pFirst")->isVisible());

    // The server's purchases update turns pack 1 bought.
    bought(1, 1);
    // The event carries an empty value, so the new count can reach the row only through the
    // record, which is why bought comes first.
    korvane::globalDispatcher().dispatch(svr::S2C_RMB_PURCHASES_CHANGED, engine::Value());
    EXPECT_FALSE(shown(pack1, "imgStamp"));
    EXPECT_EQ(label(pack1, "labBonus"), "6");
}

TEST_F(BuyCoinLayerTest, TheLayoutsLoopPlaysOverAndOver) {
    open();
    auto heading = screen->child("labFirst");
    ASSERT_NE(heading, nullptr);
    step(3);  // three rounds of frames 0 to 60
    float low = 10, high = 0;
    // 62 frames are slightly more than one round of 60, so both the smallest and the largest scale
    // are sampled wherever the round stands. The starting values 10 and 0 lie outside the expected
    // range, so the first sample replaces them.
    for (int i = 0; i < 62; ++i) {
        step(1.0f / 60);
        low = std::min(low, heading->getScaleX());
        high = std::max(high, heading->getScaleX());
    }
    EXPECT_NEAR(low, 1, 0.01f);
    EXPECT_NEAR(high, 1.12f, 0.01f);
}

TEST_F(BuyCoinLayerTest, CardsShowTheirDaysWhileActiveAndTheWeeklyCardRefusesASecondPurchase) {
    auto* weekly = record().mutable_weeklycard();
    weekly->set_buyday(today() - 2);
    weekly->set_expireday(today() + 4);
    auto* monthly = record().mutable_monthlycard();
    monthly->set_buyday(today() - 30);
    monthly->set_expireday(today());  // its last day: 0 days left
    open();
    EXPECT_TRUE(screen->child("pFirst")->isVisible());  // never paid
    // The number shown is expireday minus today: today + 4 gives 4. A card still counts as active
    // on expireday itself, as the monthly row shows with 0.
    EXPECT_EQ(label(0, "labOffer"),
              korvane::formatText(korvane::TT(korvane::txt::shop::WeeklyCardDaysLeft).text(), {engine::Value(4)}));
    EXPECT_FALSE(shown(0, "imgStamp"));
    EXPECT_EQ(label(1, "labOffer"),
              korvane::formatText(korvane::TT(korvane::txt::shop::MonthlyCardDaysLeft).text(), {engine::Value(0)}));
    EXPECT_FALSE(shown(0, "imgGold1"));

    tap(*find<ui::Widget>(*row(0), "btnPrice"));
    std::shared_ptr<korvane::MessageBox> box;
    for (const auto& c : LayerManager::getCurrentScene()->getChildren())
        if (auto p = std::dynamic_pointer_cast<korvane::MessageBox>(c)) box = p;
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->text(), korvane::TT(korvane::txt::shop::WeeklyCardStillActive).text());
    EXPECT_FALSE(box->btnVisible());
    EXPECT_TRUE(native::deviceBridge().androidReceived().empty());

    // Expired: the offer text and the stamp again.
    weekly->set_expireday(today() - 1);
    korvane::globalDispatcher().dispatch(svr::S2C_WEEKLY_CARD_CHANGED, engine::Value());
    EXPECT_EQ(label(0, "labOffer"), BuyCoinLayer::products("google")[0].str1);
    EXPECT_TRUE(shown(0, "imgStamp"));
}

TEST_F(BuyCoinLayerTest, APriceTapHandsTheProductToTheStoreAndCreditsNothing) {
    korvane::SDK::load();  // the desktop's store: the purchase becomes the bill sent to the server
    gold(10);
    open();
    tap(*find<ui::Widget>(*row(2), "btnPrice"));  // pack 1
    ASSERT_EQ(sentIds(), std::vector<int>{svr::C2S_GET_BILL});
    const auto bill = nlohmann::json::parse(decode<korvane::proto::StringValueProto>(sent[0].second).value());
    EXPECT_EQ(bill["productid"], korvane::SDK::channel()->getProductIdStringFromCustomId(1));
    // Sending the bill leaves the balance at 10; it moves only on the server's report.
    EXPECT_EQ(find<ui::Text>(*screen, "labGold")->getString(), "10");
    // What the server then reports shows.
    gold(10 + 60, 66);
    korvane::globalDispatcher().dispatch(svr::S2C_GOLD2_CHANGE, 66);
    // The label adds both gold amounts, 70 + 66 = 136, and does not simply print the 66 that came
    // with the event.
    EXPECT_EQ(find<ui::Text>(*screen, "labGold")->getString(), "136");
}

}  // namespace
