#include <gtest/gtest.h>

#include "src/core/app/TextTable.h"
#include "src/core/app/TextIds.h"
#include "src/ui/NoticeLayer.h"
#include "src/ui/dialogs/MessageBox.h"
#include "src/features/bag/BagLayer.h"
#include "src/features/bag/UseResLayer.h"
#include "tests/src/features/shop/ShopFixture.h"

namespace {

using korvane::LayerManager;
using korvane::bag::BagLayer;
using korvane::bag::PopItemUse;
namespace ui = engine::ui;

// Sample items: 9001.. speed-ups (Type 9, buffs), 9160.. iron and 9120.. other resource packs (many at a
// time), 9201 shield (buff), 9102 relocation, 20001 supply box (other), 1708 equipment box (other), 9301 shard
// (never listed).
class BagLayerTest : public shoptest::ShopTest {
protected:
    std::shared_ptr<BagLayer> open() {
        bag = std::dynamic_pointer_cast<BagLayer>(LayerManager::createLayer("PackageLayer", nullptr, {}));
        step(0);
        return bag;
    }
    std::vector<int> listed() const {
        std::vector<int> ids;
        for (const auto& e : bag->entries()) ids.push_back(static_cast<int>(e["Id"].asInt()));
        return ids;
    }
    std::shared_ptr<ui::Button> useButton(std::size_t row) const {
        return find<ui::Button>(*bag->list()->getItems().at(row), "btnUse");
    }
    std::size_t rowOf(int id) const {
        for (std::size_t i = 0; i < bag->entries().size(); ++i)
            if (bag->entries()[i]["Id"].asInt() == id) return i;
        return 999;
    }
    float emptyMark() const { return bag->child("imgEmpty")->getOpacity(); }
    std::shared_ptr<BagLayer> bag;
};

TEST_F(BagLayerTest, TabsListTheirKindsByBagOrderAndNeverShards) {
    hold(9001, 3);   // speed-up, buffs, order 1
    hold(9005, 1);   // speed-up, buffs, order 5
    hold(9160, 7);   // iron pack, resources
    hold(9201, 2);   // shield, buffs
    hold(20001, 3);  // supply box, other
    hold(9301, 4);   // equipment shard: filter 5
    hold(9501, 2);   // material: filter 4
    hold(12345, 1);  // no item row
    open();
    struct Case {
        int tab;
        std::vector<int> ids;
    };
    const Case cases[] = {{0, {9005, 9001, 9160, 9201, 20001}}, {1, {9160}}, {2, {9005, 9001, 9201}}, {3, {20001}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tab);
        bag->switchToPage(c.tab);
        // Equal bag orders keep no fixed order: compare the first two (ordered) and the rest as a set.
        auto got = listed();
        ASSERT_EQ(got.size(), c.ids.size());
        if (c.tab != 1 && c.tab != 3) {
            EXPECT_EQ(got[0], 9005);
            EXPECT_EQ(got[1], 9001);
        }
        std::sort(got.begin(), got.end());
        auto want = c.ids;
        std::sort(want.begin(), want.end());
        EXPECT_EQ(got, want);
        EXPECT_EQ(bag->list()->getItems().size(), c.ids.size());
    }
    // A speed-up has no use button and the wider description.
    bag->switchToPage(2);
    EXPECT_FALSE(useButton(rowOf(9001))->isVisible());
    EXPECT_TRUE(useButton(rowOf(9201))->isVisible());
    EXPECT_EQ(find<ui::Text>(*bag->list()->getItems()[rowOf(9201)], "labCount")->getString(),
              korvane::TT(korvane::txt::dialogs::Owned).text() + ":2");
    // A tap on the row opens its item card with the count held.
    tap(*bag->list()->getItems()[rowOf(9201)]);
    auto card = std::dynamic_pointer_cast<korvane::NoticeLayer>(LayerManager::getModal("NoticeLayer"));
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->info()["count"].asInt(), 2);
    EXPECT_EQ(card->info()["itemName"].asText(), bag->entries()[rowOf(9201)]["name"].asText());
    EXPECT_EQ(card->info()["iconBg"].asText(), "gBlue.png");
}

TEST_F(BagLayerTest, FourRowsAtOnceThenOnePerFrame) {
    for (int k = 0; k < 10; ++k) hold(9120 + (k % 3) + 10 * (k / 3 % 4), 1 + k);  // resource packs
    bag = std::dynamic_pointer_cast<BagLayer>(LayerManager::createLayer("PackageLayer", nullptr, {}));
    const std::size_t n = bag->entries().size();
    ASSERT_GT(n, 5u);
    EXPECT_EQ(bag->list()->getItems().size(), 4u);
    EXPECT_TRUE(bag->filling());
    for (std::size_t frame = 1; bag->filling(); ++frame) {
        step(1.0f / 60);
        EXPECT_EQ(bag->list()->getItems().size(), std::min(n, 4 + frame));
    }
    EXPECT_EQ(bag->list()->getItems().size(), n);
    // A tab with three items draws them at once and starts no fill; rows are reused.
    bag->switchToPage(2);
    EXPECT_FALSE(bag->filling());
}

TEST_F(BagLayerTest, CountChangesTouchOnlyTheirRowAndTheEmptyMarkFollows) {
    hold(9201, 1);
    open();
    bag->switchToPage(3);  // other: nothing held
    EXPECT_TRUE(bag->list()->getItems().empty());
    EXPECT_EQ(emptyMark(), 255);
    itemCountBecomes(9201, 3);  // a buff item: another tab
    EXPECT_TRUE(bag->list()->getItems().empty());
    itemCountBecomes(9301, 5);  // a shard: never listed
    EXPECT_TRUE(bag->list()->getItems().empty());
    itemCountBecomes(20001, 2);  // new in this tab: appended
    ASSERT_EQ(listed(), std::vector<int>{20001});
    EXPECT_EQ(emptyMark(), 0);
    itemCountBecomes(20001, 0);  // the last one used up
    EXPECT_TRUE(bag->list()->getItems().empty());
    EXPECT_EQ(emptyMark(), 255);
}

TEST_F(BagLayerTest, UseButtonPathsAndRefusals) {
    hold(20001, 3);
    hold(9102, 1);
    hold(1708, 1);
    record().set_maxequipcount(500);
    for (int k = 0; k < 500; ++k) record().mutable_equips()->add_equips()->set_instid(k + 1);
    open();
    bag->switchToPage(3);

    // An equipment box over a full storage of 500: text 8063, nothing sent.
    tap(*useButton(rowOf(1708)));
    EXPECT_EQ(notices().back(), korvane::TT(korvane::txt::equipment::EquipmentStorageFull).text());
    record().set_maxequipcount(400);
    tap(*useButton(rowOf(1708)));
    EXPECT_EQ(notices().back(), korvane::TT(korvane::txt::equipment::EquipmentStorageFullExpand).text());
    EXPECT_TRUE(sent.empty());

    // Relocation while a troop marches: text 8034; with none it asks first.
    record().mutable_movingtroopsqueue()->add_movingtroops()->set_uniqid(1);
    tap(*useButton(rowOf(9102)));
    EXPECT_EQ(notices().back(), korvane::TT(korvane::txt::shop::TroopsOnMoveBase).text());
    EXPECT_TRUE(sent.empty());
    record().mutable_movingtroopsqueue()->clear_movingtroops();
    tap(*useButton(rowOf(9102)));
    std::shared_ptr<korvane::MessageBox> ask;
    for (const auto& c : bag->getChildren())
        if (auto p = std::dynamic_pointer_cast<korvane::MessageBox>(c)) ask = p;
    ASSERT_NE(ask, nullptr);
    EXPECT_TRUE(sent.empty());
    ask->confirm();
    ASSERT_EQ(sentIds(), std::vector<int>{svr::C2S_USE_ITEM});
    EXPECT_FALSE(useButton(rowOf(9102))->isEnabled());

    // Any other item is used at once; its button waits for the row's next drawing.
    answered();
    sent.clear();
    tap(*useButton(rowOf(20001)));
    ASSERT_EQ(sentIds(), std::vector<int>{svr::C2S_USE_ITEM});
    const auto body = decode<korvane::proto::LongValuesProto>(sent[0].second);
    EXPECT_EQ(std::vector<std::int64_t>(body.values().begin(), body.values().end()),
              (std::vector<std::int64_t>{20001, 1}));
    EXPECT_FALSE(useButton(rowOf(20001))->isEnabled());
    itemCountBecomes(20001, 2);
    EXPECT_TRUE(useButton(rowOf(20001))->isEnabled());
    korvane::globalDispatcher().dispatch(svr::S2C_ITEM_CONSUMED, 20001, 1);
    EXPECT_EQ(notices().back(), korvane::TT(korvane::txt::shop::Use).text() +
                                    bag->entries()[rowOf(20001)]["name"].asText() +
                                    korvane::TT(korvane::txt::shop::Done).text());
}

TEST(PopItemUseCount, SliderCountsAreExact) {
    struct Case {
        std::int64_t num;
        int percent, count;
    };
    const Case cases[] = {{7, 100, 7},     {7, 99, 7},    {7, 1, 1},       {7, 0, 0},  {7, 50, 4},
                          {250, 100, 100}, {250, 37, 37}, {100, 100, 100}, {3, 34, 2}, {1, 100, 1}};
    for (const auto& c : cases)
        EXPECT_EQ(PopItemUse::countAt(c.percent, c.num), c.count) << c.num << " at " << c.percent << "%";
    // The buttons set the slider to count / f rounded up.
    const Case back[] = {{3, 34, 1}, {7, 100, 7}, {7, 15, 1}, {250, 100, 100}, {250, 0, 0}, {0, 0, 0}};
    for (const auto& c : back) EXPECT_EQ(PopItemUse::percentOf(c.count, c.num), c.percent) << c.num << ", " << c.count;
}

TEST_F(BagLayerTest, MultiUsePopupPicksUsesAndClosesOnTheFirstDrop) {
    hold(9160, 7);
    hold(9121, 250);
    hold(20001, 3);
    open();
    bag->switchToPage(1);
    tap(*useButton(rowOf(9160)));
    auto pop = std::dynamic_pointer_cast<PopItemUse>(bag->getChildByName("PopItemUse"));
    ASSERT_NE(pop, nullptr);
    EXPECT_EQ(pop->itemcount(), 1);
    tap(*useButton(rowOf(9121)));  // a second popup does not open
    EXPECT_EQ(bag->getChildByName("PopItemUse"), pop);
    for (int i = 0; i < 10; ++i) tap(*pop->child("btnAdd"));
    EXPECT_EQ(pop->itemcount(), 7);
    for (int i = 0; i < 10; ++i) tap(*pop->child("btnSub"));
    EXPECT_EQ(pop->itemcount(), 0);
    tap(*pop->child("btnUse"));
    EXPECT_EQ(notices().back(), korvane::TT(korvane::txt::shop::ChooseHowManyUse).text());
    EXPECT_TRUE(sent.empty());
    tap(*pop->child("btnAdd"));
    tap(*pop->child("btnAdd"));
    tap(*pop->child("btnUse"));
    ASSERT_EQ(sentIds(), std::vector<int>{svr::C2S_USE_ITEM});
    const auto body = decode<korvane::proto::LongValuesProto>(sent[0].second);
    EXPECT_EQ(body.values(1), 2);
    // A rise leaves it open; the first drop closes it.
    itemCountBecomes(9160, 9);
    EXPECT_NE(pop->getParent(), nullptr);
    itemCountBecomes(9160, 7);
    EXPECT_EQ(pop->getParent(), nullptr);
    EXPECT_EQ(bag->getChildByName("PopItemUse"), nullptr);

    // The drop of another item's count closes it too.
    tap(*useButton(rowOf(9121)));
    pop = std::dynamic_pointer_cast<PopItemUse>(bag->getChildByName("PopItemUse"));
    ASSERT_NE(pop, nullptr);
    itemCountBecomes(20001, 2);
    EXPECT_EQ(bag->getChildByName("PopItemUse"), nullptr);
}

}  // namespace
