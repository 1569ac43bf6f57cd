/*
 * Checks the popup that offers items for one buff type and id, each to be used if held or bought
 * and then used. Taps are judged by the messages they send, and the server's side is played by
 * changing item counts and dispatching its events. The full path runs from a tap through
 * confirmation and purchase to use, and the count must change before the event that reports it, as
 * the popup shows the new count when the event arrives. The last test swaps the shop table for one
 * without the item.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include <nlohmann/json.hpp>

#include "engine/platform/FileUtils.h"
#include "src/core/app/TextIds.h"
#include "src/core/data/GConfig.h"
#include "support/TempDir.h"

#include "src/core/app/TextTable.h"
#include "src/ui/dialogs/MessageBox.h"
#include "src/features/bag/UseResLayer.h"
#include "tests/src/features/shop/ShopFixture.h"

namespace {

using korvane::LayerManager;
using korvane::UseResLayer;
namespace ui = engine::ui;

// Keeps the popup opened last and reads its rows by position from 0. A row that does not exist
// makes at() throw, which fails the test at that point.
class UseResLayerTest : public shoptest::ShopTest {
protected:
    // Takes the type before the id, in the same order as offersFor(), and passes them on by name.
    // The stock should be set first, because button titles and states are drawn from what is held
    // at opening.
    std::shared_ptr<UseResLayer> open(int bufftype, int buffid) {
        popup = std::dynamic_pointer_cast<UseResLayer>(LayerManager::createModal(
            "UseResLayer",
            engine::Value::record({{"buffid", engine::Value(buffid)}, {"bufftype", engine::Value(bufftype)}})));
        return popup;
    }
    std::shared_ptr<ui::ListView> list() const { return popup->child<ui::ListView>("lvRes"); }
    std::shared_ptr<ui::Button> use(std::size_t row) const {
        return find<ui::Button>(*list()->getItems().at(row), "btnUse");
    }
    std::string count(std::size_t row) const {
        return find<ui::Text>(*list()->getItems().at(row), "labCount")->getString();
    }
    // The question box is a child of the popup and not a modal of LayerManager, so it is searched
    // for here. The last one found is returned, or null when nothing was asked.
    std::shared_ptr<korvane::MessageBox> confirmation() const {
        std::shared_ptr<korvane::MessageBox> last;
        for (const auto& c : popup->getChildren())
            if (auto p = std::dynamic_pointer_cast<korvane::MessageBox>(c)) last = p;
        return last;
    }
    std::shared_ptr<UseResLayer> popup;
};

TEST_F(UseResLayerTest, OffersComeFromTheFirstIndexRowAndTheFirstShopRowOfEachItem) {
    // Warehouse diamonds (kind 2, building type 5): the three diamond packs.
    const auto offers = UseResLayer::offersFor(2, 5);
    ASSERT_EQ(offers.size(), 3u);
    const auto& shop = korvane::GCfg("shopConfig");
    for (const auto& o : offers) {
        SCOPED_TRACE(o.itemId);
        const nlohmann::json* first = nullptr;
        // Positions in the table start at 1. The search stops at the first match, because an item
        // may stand in several shop rows and the offer must take its reference and price from the
        // first.
        for (std::size_t i = 1; i <= shop.size() && !first; ++i)
            if ((*shop.byPosition(i))["itemId"] == o.itemId) first = shop.byPosition(i);
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(o.refId, (*first)["refId"].get<int>());
        EXPECT_EQ(o.price, (*first)["price"].get<int>());
    }
    EXPECT_TRUE(UseResLayer::offersFor(3, 99).empty());  // no such pair: an empty popup
    open(3, 99);
    ASSERT_NE(popup, nullptr);
    EXPECT_TRUE(list()->getItems().empty());
    tap(*popup->child("btnClose"));
    EXPECT_EQ(popup->getParent(), nullptr);
}

// A held item skips the confirmation: the first tap sends the use message at once. The count held
// at the moment of the tap decides, not the title, so after the only shield is gone the same
// button asks to buy.
TEST_F(UseResLayerTest, AnItemHeldIsUsedWithOneTap) {
    hold(9201, 1);
    open(1, 11);  // war protection: the shield
    ASSERT_EQ(list()->getItems().size(), 1u);
    EXPECT_EQ(use(0)->getTitleText(), korvane::TT(korvane::txt::shop::Use).text());
    EXPECT_EQ(count(0), korvane::TT(korvane::txt::dialogs::Count).text() + "1");
    tap(*use(0));
    ASSERT_EQ(sentIds(), std::vector<int>{svr::C2S_USE_ITEM});
    // The count falls before the consumed event, as the row must already read 0 when the notice
    // appears.
    itemCountBecomes(9201, 0);
    korvane::globalDispatcher().dispatch(svr::S2C_ITEM_CONSUMED, 9201, 1);
    EXPECT_EQ(notices().back(), korvane::TT(korvane::txt::shop::ItemUsed).text());
    EXPECT_EQ(count(0), korvane::TT(korvane::txt::dialogs::Count).text() + "0");
    // The title stays; the next tap finds none held and asks to buy.
    EXPECT_EQ(use(0)->getTitleText(), korvane::TT(korvane::txt::shop::Use).text());
    sent.clear();
    tap(*use(0));
    EXPECT_TRUE(sent.empty());
    EXPECT_NE(confirmation(), nullptr);
}

// Follows one purchase with nothing held at the start. Only the confirmation sends the buy
// message, which carries the shop row's refId and not the item id; the purchase event then sends
// the use message by itself.
TEST_F(UseResLayerTest, BuyingWithExactGoldGoesFromConfirmationToPurchaseToUse) {
    open(1, 11);
    const auto offer = popup->offers().at(0);
    EXPECT_EQ(use(0)->getTitleText(), korvane::TT(korvane::txt::dialogs::BuyUse).text());
    gold(offer.price - 1, 1);  // exactly the price, of both kinds
    tap(*use(0));
    auto ask = confirmation();
    ASSERT_NE(ask, nullptr);
    EXPECT_EQ(ask->text(), korvane::TT(korvane::txt::shop::Spend).text() + std::to_string(offer.price) +
                               korvane::TT(korvane::txt::shop::Gold).text());
    EXPECT_TRUE(sent.empty());
    ask->confirm();
    ASSERT_EQ(sentIds(), std::vector<int>{svr::C2S_BUY_ITEM});
    EXPECT_EQ(decode<korvane::proto::VariableValueProto>(sent[0].second).id(), offer.refId);

    // The server: the count, then the purchase.
    itemCountBecomes(offer.itemId, 1);
    korvane::globalDispatcher().dispatch(svr::S2C_ITEM_PURCHASED, offer.itemId, 1);
    EXPECT_EQ(notices().back(), korvane::TT(korvane::txt::shop::PurchaseComplete).text());
    EXPECT_EQ(count(0), korvane::TT(korvane::txt::dialogs::Count).text() + "1");
    ASSERT_EQ(sentIds(), (std::vector<int>{svr::C2S_BUY_ITEM, svr::C2S_USE_ITEM}));
    // The button stays disabled while the use is unanswered, and the consumed event enables it
    // again.
    EXPECT_FALSE(use(0)->isEnabled());
    // The first event ended the pending purchase, so a repeated one must not use a second item.
    korvane::globalDispatcher().dispatch(svr::S2C_ITEM_PURCHASED, offer.itemId, 1);  // not pending any more
    EXPECT_EQ(sent.size(), 2u);
    itemCountBecomes(offer.itemId, 0);
    korvane::globalDispatcher().dispatch(svr::S2C_ITEM_CONSUMED, offer.itemId, 1);
    EXPECT_EQ(notices().back(), korvane::TT(korvane::txt::shop::ItemUsed).text());
    EXPECT_TRUE(use(0)->isEnabled());
}

TEST_F(UseResLayerTest, TooLittleGoldOpensTheGoldPromptAndSendsNothing) {
    open(1, 11);
    // One gold short of the price. The question is still asked, since the gold is checked only
    // when it is confirmed.
    gold(popup->offers().at(0).price - 1);
    tap(*use(0));
    confirmation()->confirm();
    EXPECT_TRUE(sent.empty());
    EXPECT_NE(LayerManager::getModal("GoldNotEnoughLayer"), nullptr);
    // A purchase made elsewhere starts no use here.
    korvane::globalDispatcher().dispatch(svr::S2C_ITEM_PURCHASED, 9201, 1);
    EXPECT_TRUE(sent.empty());
}

// An item the shop does not sell: its button is greyed while none is held, and works while one is.
TEST_F(UseResLayerTest, AnItemWithoutAShopRowCanOnlyBeUsed) {
    testsupport::TempDir data;
    // Read before the search paths change, so this is the shipped table.
    const auto shipped = engine::FileUtils::instance().getStringFromFile("shopConfig.json");
    ASSERT_TRUE(shipped);
    auto rows = nlohmann::json::parse(*shipped);
    auto& shop = rows["shopConfig"];
    // Removes every row of the item, since one left over would still put it on sale.
    shop.erase(std::remove_if(shop.begin(), shop.end(), [](const nlohmann::json& r) { return r["itemId"] == 9201; }),
               shop.end());
    data.write("shopConfig.json", rows.dump());
    const std::string res = (testsupport::sourceDir() / "res").string();
    // The temporary folder comes first, so its shopConfig.json hides the shipped one while the
    // other tables are still found under res. The loaded tables must then be dropped and read
    // again, or the old shop rows would stay in use.
    engine::FileUtils::instance().setSearchPaths({data.str() + "/", res + "/configEN/", res + "/"});
    korvane::GConfig::reset();
    korvane::GConfig::_init();

    open(1, 11);  // war protection: the shield
    ASSERT_EQ(list()->getItems().size(), 1u);
    EXPECT_FALSE(use(0)->isEnabled());
    tap(*use(0));
    EXPECT_TRUE(sent.empty());
    EXPECT_EQ(confirmation(), nullptr);
    // The popup drew its button with none held, so it is removed and a new one opened once the
    // item is there.
    popup->removeFromParent();

    hold(9201, 1);
    open(1, 11);
    ASSERT_TRUE(use(0)->isEnabled());
    tap(*use(0));
    EXPECT_EQ(sentIds(), std::vector<int>{svr::C2S_USE_ITEM});
    itemCountBecomes(9201, 0);
    korvane::globalDispatcher().dispatch(svr::S2C_ITEM_CONSUMED, 9201, 1);
    EXPECT_FALSE(use(0)->isEnabled());  // the last one is gone and none can be bought
}

}  // namespace
