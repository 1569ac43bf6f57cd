/*
 * Drives the shop screen and its buy dialog with taps and slider settings, and checks what they
 * show against the config tables and the player record. The tests open the shop through openShop,
 * then compare entries(page), the data of a page, with list(page), the row widgets built from it;
 * the two share their indexes. A purchase goes from an entry to BuyLayer, then to a MessageBox
 * among the shop's children, and the request reaches the fixture's sent list once that box is
 * confirmed.
 */
#include <gtest/gtest.h>

#include "src/core/app/TextTable.h"
#include "src/core/app/TextIds.h"
#include "src/features/home_boards/PagedScreen.h"
#include "src/ui/dialogs/MessageBox.h"
#include "src/features/shop/BuyLayer.h"
#include "src/features/shop/ShopLayer.h"
#include "tests/src/features/shop/ShopFixture.h"

namespace {

using korvane::BuyLayer;
using korvane::LayerManager;
using korvane::ShopLayer;
namespace ui = engine::ui;

class ShopLayerTest : public shoptest::ShopTest {
protected:
    // The layers are preloaded before the shop is created. The cast gives null both when creation
    // fails and when the layer has another type.
    std::shared_ptr<ShopLayer> openShop() {
        LayerManager::preloadLayers();
        auto shop = std::dynamic_pointer_cast<ShopLayer>(LayerManager::createLayer("ShopLayer", nullptr, {}));
        step(0);
        return shop;
    }
    // Opens the dialog directly on an entry, passed under the key "Info", so a test can pick its
    // goods without going through a row's button.
    std::shared_ptr<BuyLayer> openBuy(const engine::Value& entry) {
        return std::dynamic_pointer_cast<BuyLayer>(
            LayerManager::createModal("BuyLayer", engine::Value::record({{"Info", entry}})));
    }
    static std::string label(const engine::Node& n, const std::string& name) {
        auto t = find<ui::Text>(n, name);
        return t ? t->getString() : "<none>";
    }
};

TEST_F(ShopLayerTest, PagesHoldTheirGoldRowsInShopIdOrderJoinedWithTheirItems) {
    auto shop = openShop();
    ASSERT_NE(shop, nullptr);
    const auto& table = korvane::GCfg("shopConfig");
    for (int page = 1; page <= ShopLayer::kPages; ++page) {
        SCOPED_TRACE(page);
        // The expected count comes from the raw table, not from the shop, so a row the shop drops
        // or doubles shows up. Positions in the table start at 1 and include size(), while entries
        // are indexed from 0.
        std::size_t expected = 0;
        for (std::size_t i = 1; i <= table.size(); ++i)
            if ((*table.byPosition(i))["pageType"] == page) ++expected;
        const auto& entries = shop->entries(page);
        EXPECT_EQ(entries.size(), expected);
        // Starting at 1 leaves nothing to compare on a page with no entries or one. Equal ids in a
        // row are accepted.
        for (std::size_t i = 1; i < entries.size(); ++i)
            EXPECT_LE(entries[i - 1]["refId"].asInt(), entries[i]["refId"].asInt());
        for (const auto& e : entries) {
            const auto* item = korvane::GCfg("ItemConfig").byKey(static_cast<int>(e["itemId"].asInt()));
            ASSERT_NE(item, nullptr);
            EXPECT_EQ(e["itemName"].asText(), (*item)["name"].get<std::string>());
            EXPECT_EQ(e["etype"].asInt(), (*item)["iconbg"].get<int>());
        }
    }
    // Only the first page has rows until another is shown.
    EXPECT_EQ(shop->list(1)->getItems().size(), shop->entries(1).size());
    for (int page = 2; page <= ShopLayer::kPages; ++page) EXPECT_TRUE(shop->list(page)->getItems().empty());
}

TEST_F(ShopLayerTest, APageIsBuiltOnceAndTheShopKeepsItsPageBetweenOpenings) {
    auto shop = openShop();
    shop->switchToPage(4);
    const auto rows = shop->list(4)->getItems().size();
    EXPECT_EQ(rows, shop->entries(4).size());
    // Showing the same page again must not append its rows a second time: 6 rows have to stay 6,
    // not become 12.
    shop->switchToPage(4);
    EXPECT_EQ(shop->list(4)->getItems().size(), rows);
    EXPECT_EQ(shop->pageName(), "pSpecial");
    EXPECT_TRUE(shop->child("pSpecial")->isVisible());
    EXPECT_FALSE(shop->child("pResource")->isVisible());
    tap(*shop->child("btnClose"));
    EXPECT_FALSE(LayerManager::isShowing("ShopLayer"));
    auto again = std::dynamic_pointer_cast<ShopLayer>(LayerManager::createLayer("ShopLayer", nullptr, {}));
    // Closing hides the shop but keeps the object. Creating it again returns the same one, which
    // is why its page survives.
    EXPECT_EQ(again, shop);
    EXPECT_EQ(again->pageName(), "pSpecial");
    // The commander page opens the shop on its growth page.
    tap(*again->child("btnClose"));
    EXPECT_EQ(korvane::openOnPage("ShopLayer", 3), again);
    EXPECT_EQ(again->pageName(), "pGrow");
    // A tab tap switches like switchToPage.
    tap(*again->child("btnBuffer"));
    EXPECT_EQ(again->pageName(), "pBuffer");
    EXPECT_EQ(again->list(2)->getItems().size(), again->entries(2).size());
}

TEST_F(ShopLayerTest, RowsShowPriceAndTheFormerPriceOnlyWhenThereIsOne) {
    auto shop = openShop();
    const auto& entries = shop->entries(1);
    const auto& rows = shop->list(1)->getItems();
    ASSERT_EQ(rows.size(), entries.size());
    // Both kinds of row must turn up in the sample data; otherwise the check on "strike" could
    // pass with one of its two outcomes never tried.
    bool sawStrike = false, sawPlain = false;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(label(*rows[i], "labPrice"), std::to_string(entries[i]["price"].asInt()));
        const bool former = entries[i]["originalPrice"].asInt() > 0;
        // Without a former price the strike node must be absent from the row, not merely hidden.
        EXPECT_EQ(named(*rows[i], "strike") != nullptr, former) << i;
        (former ? sawStrike : sawPlain) = true;
        EXPECT_EQ(find<ui::Button>(*rows[i], "btnBuy")->getTitleText(), korvane::TT(korvane::txt::shop::Buy).text());
    }
    EXPECT_TRUE(sawStrike && sawPlain);
    // The buy button opens the dialog on its row's entry; the icon opens the item card with a count.
    tap(*find<ui::Widget>(*rows[2], "btnBuy"));
    auto buy = std::dynamic_pointer_cast<BuyLayer>(LayerManager::getModal("BuyLayer"));
    ASSERT_NE(buy, nullptr);
    EXPECT_EQ(label(*buy, "labName"), entries[2]["itemName"].asText());
    buy->removeFromParent();
    tap(*find<ui::Widget>(*rows[1], "imageItem"));
    EXPECT_NE(LayerManager::getModal("NoticeLayer"), nullptr);
    EXPECT_EQ(shop->entries(1)[1]["count"].asInt(), 1);
}

TEST_F(ShopLayerTest, BuyDialogCountStaysWithinOneAndAHundred) {
    struct Case {
        const char* what;
        int startPercent;
        const char* button;  // nullptr: only the slider
        int count;
    };
    // The slider's 0 already counts as 1, so adding from there gives 2, not 1. At the ends, 1 and
    // 100, the button that would leave the range changes nothing.
    const Case cases[] = {
        {"slider at 0 reads 1", 0, nullptr, 1}, {"sub at 1 does nothing", 1, "btnSub", 1},
        {"sub lowers", 50, "btnSub", 49},       {"add from 0 gives 2", 0, "btnAdd", 2},
        {"add raises", 7, "btnAdd", 8},         {"add at 100 does nothing", 100, "btnAdd", 100},
    };
    gold(100000);
    auto shop = openShop();
    const engine::Value entry = shop->entries(1).front();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A new dialog for each case keeps the previous slider position out of the next one.
        auto buy = openBuy(entry);
        ASSERT_NE(buy, nullptr);
        auto slider = buy->child<ui::Slider>("slider");
        slider->setPercent(c.startPercent);
        if (c.button) tap(*buy->child(c.button));
        EXPECT_EQ(buy->count(), c.count);
        EXPECT_EQ(buy->total(), entry["price"].asInt() * c.count);
        buy->removeFromParent();
    }
}

TEST_F(ShopLayerTest, TotalEqualToTheGoldIsAskedAndOneMoreOpensTheGoldPrompt) {
    auto shop = openShop();
    const engine::Value entry = shop->entries(1).front();
    const std::int64_t price = entry["price"].asInt();
    // Three items with one gold too few.
    gold(3 * price - 1);
    auto buy = openBuy(entry);
    buy->child<ui::Slider>("slider")->setPercent(3);
    tap(*buy->child("btnBuy"));
    auto prompt = LayerManager::getModal("GoldNotEnoughLayer");
    ASSERT_NE(prompt, nullptr);
    // Only the prompt goes away. The same dialog stays open with its slider at 3, and the second
    // attempt below relies on that.
    prompt->removeFromParent();
    EXPECT_NE(buy->getParent(), nullptr);
    EXPECT_TRUE(buy->child<ui::Button>("btnBuy")->isEnabled());
    EXPECT_TRUE(sent.empty());

    // Gold arriving while the dialog is open shows at once; the check uses it.
    gold(3 * price);
    // The record is changed before the event is sent, the order the fixture uses for server
    // messages. With a price of 50, 149 gold was refused above and 150 must now pass.
    korvane::globalDispatcher().dispatch(svr::S2C_GOLD1_CHANGE, 3 * price);
    EXPECT_EQ(label(*buy, "labGold"), std::to_string(3 * price));
    tap(*buy->child("btnBuy"));
    EXPECT_EQ(buy->getParent(), nullptr);
    std::shared_ptr<korvane::MessageBox> confirm;
    // The confirmation is looked up by type among the shop's children, since the buy dialog has
    // already left the tree.
    for (const auto& c : shop->getChildren())
        if (auto p = std::dynamic_pointer_cast<korvane::MessageBox>(c)) confirm = p;
    ASSERT_NE(confirm, nullptr);
    EXPECT_EQ(confirm->text(), korvane::TT(korvane::txt::shop::Spend2).text() + std::to_string(3 * price) +
                                   korvane::TT(korvane::txt::shop::Gold).text());
    EXPECT_TRUE(sent.empty());
    confirm->confirm();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].first, svr::C2S_BUY_ITEM);
    const auto body = decode<korvane::proto::VariableValueProto>(sent[0].second);
    // The request names the shop row by its refId, not by the itemId of the goods, and carries the
    // count chosen on the slider.
    EXPECT_EQ(body.id(), entry["refId"].asInt());
    EXPECT_EQ(body.value(), 3);
}

}  // namespace
