// Treasure search: the search buttons and presses by free draws and gold, the paid draws' confirms, what a draw
// sends, and the result: the tapped box opened, eight decoys from the page's ordinary and valuable rows of the
// player's level band (or nothing from an empty pool), the reward panel after the fly-out, and the confirm.
#include <gtest/gtest.h>

#include "engine/ui/Widgets.h"
#include "proto/ExternalCommonProtocol.pb.h"
#include "src/core/app/TextIds.h"
#include "src/features/slots/FindLayer.h"
#include "src/ui/dialogs/MessageBox.h"
#include "tests/src/features/activities/ActivityFixture.h"

namespace {

namespace ui = engine::ui;
using korvane::FindLayer;
using korvane::LayerManager;
using korvane::TT;
namespace T = korvane::Treasure;

// Checks the button's look and the outcome of a press side by side, since both depend on the page
// and the number of free draws, and the press also on gold.
TEST(FindLayerRules, SearchButtonsAndPressesByFreeDrawsAndGold) {
    struct Case {
        int drawType;
        std::int64_t freeDraws, gold;
        int text;
        bool priceShown;
        T::Search step;
    };
    // A normal draw costs 15 and is free from one free draw on. An expert draw costs 45 and needs
    // three: with 2 free and no gold the press ends in GoldShort, with 2 free and 45 gold it is
    // paid, and with 3 it is free. A free draw hides the price.
    const Case cases[] = {
        {T::kNormal, 0, 14, 8055, true, T::Search::GoldShort}, {T::kNormal, 0, 15, 8055, true, T::Search::Paid},
        {T::kExpert, 0, 44, 8055, true, T::Search::GoldShort}, {T::kExpert, 0, 45, 8055, true, T::Search::Paid},
        {T::kNormal, 2, 0, 915, false, T::Search::Free},       {T::kExpert, 2, 0, 8055, true, T::Search::GoldShort},
        {T::kExpert, 2, 45, 8055, true, T::Search::Paid},      {T::kNormal, 3, 0, 915, false, T::Search::Free},
        {T::kExpert, 3, 0, 915, false, T::Search::Free},       {T::kNormal, 1, 0, 915, false, T::Search::Free},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.drawType << " F=" << c.freeDraws << " G=" << c.gold);
        const auto look = T::searchButton(c.drawType, c.freeDraws);
        EXPECT_EQ(look.text, c.text);
        EXPECT_EQ(look.priceShown, c.priceShown);
        EXPECT_EQ(T::searchStep(c.drawType, c.freeDraws, c.gold), c.step);
    }
    // A band is written low:high and includes both ends, so 1 and 20 are inside and 21 is not.
    // Text without the colon, or with a bound that is not a number, matches no level.
    EXPECT_TRUE(T::inBand("1:20", 1));
    EXPECT_TRUE(T::inBand("1:20", 20));
    EXPECT_FALSE(T::inBand("1:20", 21));
    EXPECT_FALSE(T::inBand("1-20", 5));
    EXPECT_FALSE(T::inBand("a:20", 5));
}

// Opens the layer on a chosen purse and level and finds sample rows to feed back as results.
class FindLayerTest : public activitytest::ActivityTest {
protected:
    // The record is filled before the layer is created, so its first look already matches. The
    // second gold field is set to zero so that the first alone decides what the player can pay.
    // Level 25 falls in the 21:40 band.
    std::shared_ptr<FindLayer> open(int freeDraws, std::int64_t gold, int level = 25) {
        record().set_freetreasuredrawtimes(freeDraws);
        record().set_gold1(gold);
        record().set_gold2(0);
        record().set_lv(level);
        auto layer = std::dynamic_pointer_cast<FindLayer>(LayerManager::createLayer("FindLayer", nullptr, {}));
        advance(0.5f);
        return layer;
    }
    static korvane::proto::IntValueProto value(int v) {
        korvane::proto::IntValueProto m;
        m.set_value(v);
        return m;
    }
    // The first row of the page's band for level 25 of that kind.
    static int rowOf(int type, int valuables) {
        // The fallback of -1 keeps a row without the valuables field from passing as ordinary,
        // which is 0. A result of 0 means no row matched.
        for (const auto& row : korvane::GCfg("TreasureConfig"))
            if (row.value("type", 0) == type && row.value("level", "") == "21:40" &&
                row.value("isValuables", -1) == valuables)
                return row.value("id", 0);
        return 0;
    }
    // Null when no question is open, which is how the free draw shows that it skips it.
    std::shared_ptr<korvane::MessageBox> confirmBox(FindLayer& layer) {
        return std::dynamic_pointer_cast<korvane::MessageBox>(layer.getChildByName("Popup11"));
    }
};

// Takes a paid draw through its stages: too little gold, uncovering the boxes, a cancelled
// question, and a confirmed one that sends the request.
TEST_F(FindLayerTest, PaidNormalDrawAsksFirstAndSendsOneAndOne) {
    auto layer = open(0, 14);
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->child<ui::Text>("labTitle")->getString(), TT(korvane::txt::slots::TreasureSearch).text());
    const auto& page = layer->page(T::kNormal);
    EXPECT_EQ(page.find->getTitleText(), TT(korvane::txt::slots::Search).text());
    // 14 gold: the gold prompt, the page stays covered.
    tap(*page.find);
    EXPECT_NE(LayerManager::getModal("GoldNotEnoughLayer"), nullptr);
    LayerManager::getModal("GoldNotEnoughLayer")->removeFromParent();
    EXPECT_TRUE(page.cover->isVisible());
    EXPECT_TRUE(sent.empty());

    // The gold is raised on the record with the layer still open, so the press has to read the
    // purse at that moment and not when the layer was built.
    record().set_gold1(15);
    tap(*page.find);
    EXPECT_FALSE(page.cover->isVisible());
    // Remembers that this draw is to be paid for; the same 1 goes out later as the second value of
    // the request.
    EXPECT_EQ(layer->useGold(), 1);
    EXPECT_TRUE(sent.empty());
    // A box asks first; cancel sends nothing and the boxes stay uncovered.
    layer->tapBox(T::kNormal, 5);
    auto ask = confirmBox(*layer);
    ASSERT_NE(ask, nullptr);
    EXPECT_EQ(ask->text(), TT(korvane::txt::slots::Spend15GoldOpen).text());
    // Cancelling gives up that one box, not the search: the page stays uncovered and another box
    // can be tapped without pressing the search button again.
    ask->cancel();
    EXPECT_TRUE(sent.empty());
    EXPECT_FALSE(page.cover->isVisible());
    advance(0.2f);
    layer->tapBox(T::kNormal, 2);
    ask = confirmBox(*layer);
    ASSERT_NE(ask, nullptr);
    ask->confirm();
    ASSERT_EQ(sentIds(), std::vector<int>{svr::C2S_DRAW_TREASURE_ITEM});
    const auto body = last<korvane::proto::IntValuesProto>(svr::C2S_DRAW_TREASURE_ITEM);
    ASSERT_EQ(body.values_size(), 2);
    // The first value is the page, 1 for normal and 2 for expert, and the second says whether gold
    // is used. The tapped box, number 2 here, is not part of the message.
    EXPECT_EQ(body.values(0), 1);
    EXPECT_EQ(body.values(1), 1);
    EXPECT_TRUE(masked());
    // Both tabs are locked while the answer is awaited, so the page cannot change under the
    // result.
    EXPECT_FALSE(layer->child<ui::Button>("btnNormal")->isEnabled());
    EXPECT_FALSE(layer->child<ui::Button>("btnExpert")->isEnabled());
}

// Follows a free expert draw from the tab to the confirm. Three free draws are the least that make
// this page free, and with no gold any slip into the paid path would show.
TEST_F(FindLayerTest, FreeExpertDrawSendsAtOnceAndRevealsDecoysOfTheBand) {
    auto layer = open(3, 0);
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->page(T::kExpert).find->getTitleText(), TT(korvane::txt::equipstore::FreeDraw).text());
    tap(*layer->child("btnExpert"));
    EXPECT_EQ(layer->pageType(), "expert");
    const auto& page = layer->page(T::kExpert);
    EXPECT_TRUE(page.root->isVisible());
    EXPECT_FALSE(layer->page(T::kNormal).root->isVisible());
    tap(*page.find);
    EXPECT_EQ(layer->useGold(), 0);
    layer->tapBox(T::kExpert, 4);
    EXPECT_EQ(confirmBox(*layer), nullptr);
    const auto body = last<korvane::proto::IntValuesProto>(svr::C2S_DRAW_TREASURE_ITEM);
    ASSERT_EQ(body.values_size(), 2);
    EXPECT_EQ(body.values(0), 2);
    EXPECT_EQ(body.values(1), 0);

    // The server's count first, then the result.
    const int won = rowOf(T::kExpert, 1);
    // rowOf gives 0 when the table has no match; stopping here keeps a missing sample row from
    // looking like a fault in the reveal.
    ASSERT_NE(won, 0);
    // With no free draws left both pages go back to the paid title, though the draw was made on
    // one of them.
    feed(svr::S2C_DRAW_TREASURE_FREE_TIME_CHANGED, value(0));
    feed(svr::S2C_DRAW_TREASURE_ITEM, value(won));
    EXPECT_FALSE(masked());
    // Both searches now cost gold.
    EXPECT_EQ(page.find->getTitleText(), TT(korvane::txt::slots::Search).text());
    EXPECT_EQ(layer->page(T::kNormal).find->getTitleText(), TT(korvane::txt::slots::Search).text());
    // tapBox counts from 1 and the array from 0, so box 4 is element 3.
    const auto& tapped = page.boxes[3];
    EXPECT_EQ(tapped.data->value("id", 0), won);
    // The tapped box stays visible but disabled with its own icon hidden, the opposite of the
    // decoys below, which hide the button and show icon and frame.
    EXPECT_FALSE(tapped.button->isEnabled());
    EXPECT_TRUE(tapped.button->isVisible());
    EXPECT_FALSE(tapped.icon->isVisible());
    // The decoys are tallied by kind with the tapped box left out, so the 3 ordinary and 5
    // valuable ones make up the eight others.
    int ordinary = 0, valuable = 0;
    for (int n = 0; n < T::kBoxes; ++n) {
        if (n == 3) continue;
        const auto& box = page.boxes[static_cast<std::size_t>(n)];
        ASSERT_NE(box.data, nullptr) << n;
        EXPECT_EQ(box.data->value("type", 0), T::kExpert);
        EXPECT_EQ(box.data->value("level", ""), "21:40");
        (box.data->value("isValuables", 0) == 1 ? valuable : ordinary) += 1;
        EXPECT_FALSE(box.button->isVisible());
        EXPECT_TRUE(box.icon->isVisible());
        EXPECT_TRUE(box.frame->isVisible());
        // Tank pictures are shown at 0.8 of their size, other rewards at full size.
        EXPECT_FLOAT_EQ(box.icon->getScaleX(), box.info->tank() ? 0.8f : 1.0f);
    }
    EXPECT_EQ(ordinary, 3);
    EXPECT_EQ(valuable, 5);
    // The reward panel comes when the flying copy arrives.
    auto panel = layer->child("pnlReward");
    advance(0.7f);
    // After 0.7 seconds the copy is still on its way; by 0.9 the panel is up and the copy has been
    // removed from the board.
    EXPECT_FALSE(panel->isVisible());
    advance(0.2f);
    EXPECT_TRUE(panel->isVisible());
    EXPECT_EQ(layer->page(T::kExpert).board->getChildByName("flyCopy"), nullptr);
    EXPECT_EQ(layer->child<ui::Text>("labName")->getString(), tapped.info->name);
    // The tabs stay locked beyond the answer, until the reward is confirmed.
    EXPECT_FALSE(layer->child<ui::Button>("btnNormal")->isEnabled());

    // Confirming resets the page for another draw: panel closed, cover back, tabs unlocked,
    // buttons shown and icons hidden again.
    tap(*layer->child("btnSure"));
    EXPECT_FALSE(panel->isVisible());
    EXPECT_TRUE(page.cover->isVisible());
    EXPECT_TRUE(layer->child<ui::Button>("btnNormal")->isEnabled());
    EXPECT_TRUE(tapped.button->isEnabled());
    for (const auto& box : page.boxes) {
        EXPECT_TRUE(box.button->isVisible());
        EXPECT_FALSE(box.icon->isVisible());
    }
}

// Level 99 has no rows to take decoys from. The reveal must leave those boxes without data and
// still bring out the reward.
TEST_F(FindLayerTest, ALevelWithoutRowsLeavesTheOtherBoxesEmpty) {
    auto layer = open(1, 0, 99);
    ASSERT_NE(layer, nullptr);
    const auto& page = layer->page(T::kNormal);
    tap(*page.find);
    layer->tapBox(T::kNormal, 1);
    // The won row belongs to the 21:40 band while the player is at level 99, so the result is
    // found by its id whatever the player's level.
    feed(svr::S2C_DRAW_TREASURE_ITEM, value(rowOf(T::kNormal, 0)));
    // Starts at 1 because element 0 is the tapped box, which does hold the reward.
    for (int n = 1; n < T::kBoxes; ++n) {
        const auto& box = page.boxes[static_cast<std::size_t>(n)];
        EXPECT_EQ(box.data, nullptr);
        EXPECT_FALSE(box.icon->isVisible());
        EXPECT_FALSE(box.frame->isVisible());
    }
    // The won reward still comes out.
    advance(1.0f);
    EXPECT_TRUE(layer->child("pnlReward")->isVisible());
}

// A tap on a box counts only between a press of the search button and the next time the page is
// covered.
TEST_F(FindLayerTest, BoxesTakeNoTapWhileTheirPageIsCovered) {
    // Five free draws rule out both the gold prompt and the question, so the cover alone can
    // explain why nothing is sent.
    auto layer = open(5, 0);
    ASSERT_NE(layer, nullptr);
    layer->tapBox(T::kNormal, 1);
    EXPECT_TRUE(sent.empty());
    tap(*layer->page(T::kNormal).find);
    // A tab press covers the page again.
    tap(*layer->child("btnExpert"));
    tap(*layer->child("btnNormal"));
    // The search pressed before the tab change no longer counts; the page must be searched again
    // before its boxes react.
    layer->tapBox(T::kNormal, 1);
    EXPECT_TRUE(sent.empty());
    EXPECT_TRUE(layer->page(T::kNormal).cover->isVisible());
}

}  // namespace
