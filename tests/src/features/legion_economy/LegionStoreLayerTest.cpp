// The legion store and its exchange picker on their shipped layouts: pages and their currency lines, the
// rows drawn one a frame, the level note, prices against their own page's currency, the buy requests, the
// picker's count and the answers that refill a page or close the picker.
#include <gtest/gtest.h>

#include "engine/ui/ScrollView.h"
#include "src/core/app/TextIds.h"
#include "src/features/home_boards/PagedScreen.h"
#include "src/features/legion_economy/LegionStoreLayer.h"
#include "src/features/legion_economy/PopExchange.h"
#include "src/core/tools/TextWrap.h"
#include "tests/src/features/legion_economy/LegionEconomyFixture.h"

namespace {

using economytest::EconomyTest;
namespace proto = korvane::proto;
using korvane::LayerManager;
using korvane::LegionStoreLayer;
using korvane::PopExchange;
using korvane::TT;

constexpr engine::Color4B kPriceGreen{40, 229, 40, 255}, kPriceRed{254, 0, 0, 255};

class LegionStoreLayerTest : public EconomyTest {
protected:
    std::shared_ptr<LegionStoreLayer> open(int page = 1) {
        auto store = std::dynamic_pointer_cast<LegionStoreLayer>(korvane::openOnPage("LegoinStoreLayer", page));
        advance(0.4f);
        return store;
    }
    static engine::Node& row(const LegionStoreLayer& store, int page, std::size_t k) {
        return *store.list(page)->getItem(k);
    }
    static std::shared_ptr<PopExchange> picker() {
        return std::dynamic_pointer_cast<PopExchange>(LayerManager::getModal("PopExchange"));
    }
    static void feedWar(int value) { feedInt(svr::S2C_GUILD_WAR_CONTRIBUTION_CHANGED, value); }
    std::vector<std::pair<int, std::int64_t>> buys() const {
        std::vector<std::pair<int, std::int64_t>> out;
        for (const auto& m : sentOf<proto::VariableValueProto>(svr::C2S_BUY_ITEM)) out.emplace_back(m.id(), m.value());
        return out;
    }
};

TEST_F(LegionStoreLayerTest, PagesFillOneRowAFrameWithTheirCurrency) {
    auto store = open();
    ASSERT_NE(store, nullptr);
    EXPECT_EQ(store->page(), 1);
    EXPECT_EQ(text(*store, "labCurrency"), TT(korvane::txt::legioneconomy::Contribution3).text() + "800");
    ASSERT_EQ(store->list(1)->getItems().size(), 4u);
    EXPECT_FALSE(store->filling(1));
    // A refill draws one row a frame into the rows it has; page 2 starts empty.
    store->switchToPage(2);
    EXPECT_FALSE(shown(*store, "list1"));
    EXPECT_TRUE(shown(*store, "list2"));
    for (std::size_t frame = 1; frame <= 3; ++frame) {
        advance(1.0f / 60);
        EXPECT_EQ(store->list(2)->getItems().size(), frame);
    }
    EXPECT_FALSE(store->filling(2));
    const auto& tank = row(*store, 2, 1);
    EXPECT_EQ(text(tank, "labTitle"), "Tank Mk II x2");
    EXPECT_EQ(text(tank, "labPrice"), "1200");
    EXPECT_EQ(colour(tank, "labPrice"), kPriceRed);  // 800 contribution for 1200
    EXPECT_EQ(colour(row(*store, 2, 0), "labPrice"), kPriceRed);
    // The chest opens at legion level 4: the note instead of the price and the button.
    const auto& chest = row(*store, 2, 2);
    EXPECT_FALSE(shown(chest, "btnBuy"));
    EXPECT_FALSE(shown(chest, "labPrice"));
    EXPECT_EQ(text(chest, "labNote"),
              korvane::stringAutoWrap(TT(korvane::txt::legioneconomy::OpensLegionLevel).text() + "4", 150));
    EXPECT_TRUE(shown(tank, "btnBuy"));
    EXPECT_EQ(text(tank, "labNote"), "");

    store->switchToPage(3);
    advance(0.2f);
    EXPECT_EQ(text(*store, "labCurrency"), TT(korvane::txt::legioneconomy::WarContribution).text() + ":250");
    EXPECT_EQ(colour(row(*store, 3, 0), "labPrice"), kPriceGreen);  // 250 war contribution for 100
    EXPECT_EQ(colour(row(*store, 3, 2), "labPrice"), kPriceRed);    // for 400
}

TEST_F(LegionStoreLayerTest, ContributionGoodsAreBoughtOneAtATime) {
    auto store = open();
    EXPECT_FALSE(shown(row(*store, 1, 3), "btnBuy"));  // from legion level 5
    press(*row(*store, 1, 2).findChildByName("btnBuy"));
    press(*row(*store, 1, 0).findChildByName("btnBuy"));
    EXPECT_EQ(buys(), (std::vector<std::pair<int, std::int64_t>>{{8003, 1}, {8001, 1}}));
    advance(0.6f);
    EXPECT_TRUE(masked());
    // The new total refills the page and lifts the mask; the prices now read against 100.
    feedInt(svr::S2C_GUILD_CONTRIBUTION_CHANGED, 100);
    EXPECT_FALSE(masked());
    advance(0.2f);
    EXPECT_EQ(text(*store, "labCurrency"), TT(korvane::txt::legioneconomy::Contribution3).text() + "100");
    EXPECT_EQ(colour(row(*store, 1, 0), "labPrice"), kPriceRed);
    press(*row(*store, 1, 0).findChildByName("btnBuy"));
    EXPECT_TRUE(noticed(TT(korvane::txt::legioneconomy::NotEnoughLegionContribution).text()));
    EXPECT_EQ(buys().size(), 2u);
}

// A currency answer redraws only the rows whose price it turns green or red; the others keep what they show.
TEST_F(LegionStoreLayerTest, ACurrencyChangeRedrawsOnlyThePricesItTurns) {
    auto store = open();  // page 1 at 800: prices 200, 150 and 300, and a locked row
    ASSERT_EQ(store->list(1)->getItems().size(), 4u);
    const struct {
        int contribution;
        std::size_t redrawn;
    } cases[] = {{700, 0}, {250, 1}, {100, 2}, {100, 0}, {5000, 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.contribution);
        const std::size_t before = store->rowDraws();
        feedInt(svr::S2C_GUILD_CONTRIBUTION_CHANGED, c.contribution);
        advance(0.2f);
        EXPECT_FALSE(store->filling(1));
        EXPECT_EQ(store->rowDraws() - before, c.redrawn);
        for (std::size_t k = 0; k < 3; ++k)
            EXPECT_EQ(colour(row(*store, 1, k), "labPrice"),
                      c.contribution >= std::stoi(text(row(*store, 1, k), "labPrice")) ? kPriceGreen : kPriceRed);
    }
    EXPECT_EQ(store->list(1)->getItems().size(), 4u);
}

TEST_F(LegionStoreLayerTest, ExchangeNeedsTheSuperCastleAndPicksACount) {
    auto store = open(3);
    ASSERT_NE(store, nullptr);
    EXPECT_EQ(store->page(), 3);
    // Without the super castle's record a tap does nothing.
    press(*row(*store, 3, 0).findChildByName("btnBuy"));
    EXPECT_TRUE(buys().empty());
    EXPECT_EQ(picker(), nullptr);
    me().mutable_empiremainbldginfo();
    // 250 for 400: too poor; 250 for 250: bought at once; 250 for 100: the picker at 2.
    press(*row(*store, 3, 2).findChildByName("btnBuy"));
    EXPECT_TRUE(noticed(TT(korvane::txt::legioneconomy::NotEnoughWarContribution).text() + "!"));
    press(*row(*store, 3, 1).findChildByName("btnBuy"));
    EXPECT_EQ(buys(), (std::vector<std::pair<int, std::int64_t>>{{8009, 1}}));
    EXPECT_EQ(picker(), nullptr);
    me().set_guildwarcontribution(700);
    press(*row(*store, 3, 0).findChildByName("btnBuy"));
    auto pick = picker();
    ASSERT_NE(pick, nullptr);
    EXPECT_EQ(pick->maxNum(), 7);
    EXPECT_EQ(pick->count(), 7);
    EXPECT_EQ(pick->sliderPercent(), 100);
    EXPECT_EQ(text(*pick, "labTitle"), TT(korvane::txt::legioneconomy::Exchange).text());
    pick->slideTo(15);
    EXPECT_EQ(pick->count(), 2);
    pick->step(-1);
    pick->step(-1);
    EXPECT_EQ(pick->count(), 1);
    EXPECT_EQ(pick->sliderPercent(), 15);
    for (int i = 0; i < 9; ++i) pick->step(1);
    EXPECT_EQ(pick->count(), 7);
    pick->slideTo(50);
    press(*pick->child("btnSure"));
    EXPECT_EQ(buys().back(), (std::pair<int, std::int64_t>{8008, 4}));
    EXPECT_NE(picker(), nullptr);  // it stays until the war contribution falls
    // A contribution change on page 3 only lifts the mask; a rise of the war contribution keeps the picker.
    advance(0.6f);
    feedInt(svr::S2C_GUILD_CONTRIBUTION_CHANGED, 900);
    EXPECT_FALSE(masked());
    EXPECT_EQ(text(*store, "labCurrency"), TT(korvane::txt::legioneconomy::WarContribution).text() + ":250");
    feedWar(800);
    EXPECT_NE(picker(), nullptr);
    EXPECT_EQ(text(*store, "labCurrency"), TT(korvane::txt::legioneconomy::WarContribution).text() + ":800");
    LayerManager::showLoading();
    feedWar(400);
    EXPECT_EQ(picker(), nullptr);
    EXPECT_FALSE(masked());
    EXPECT_EQ(text(*store, "labCurrency"), TT(korvane::txt::legioneconomy::WarContribution).text() + ":400");
}

TEST_F(LegionStoreLayerTest, WarContributionChangesLeaveTheContributionPagesAlone) {
    auto store = open(2);
    LayerManager::showLoading();
    advance(0.6f);
    feedWar(10);
    EXPECT_TRUE(masked());
    EXPECT_EQ(text(*store, "labCurrency"), TT(korvane::txt::legioneconomy::Contribution3).text() + "800");
    EXPECT_FALSE(store->filling(2));
}

}  // namespace
