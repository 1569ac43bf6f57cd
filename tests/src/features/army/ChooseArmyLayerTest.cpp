// The tank-count picker through the registry on its shipped layout: start values at the selection's
// maximum, minus, plus and the slider within it, the cards by rows of three, and what OK hands back.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/ui/ScrollView.h"
#include "engine/ui/Widgets.h"
#include "proto/ExternalCommonProtocol.pb.h"
#include "src/core/app/TextIds.h"
#include "src/core/app/TextTable.h"
#include "src/ui/LayerManager.h"
#include "src/features/army/ArmyLayer.h"
#include "src/features/army/ChooseArmyLayer.h"
#include "src/core/model/Player.h"
#include "src/core/data/GConfig.h"
#include "tests/src/ui/ViewsFixture.h"

namespace {

using engine::Value;
using korvane::ChooseArmyLayer;
using korvane::LayerManager;
using korvane::Player;

// Opens the picker through LayerManager with a callback that stores each unit handed back in
// results, so a test can tell OK with a selection from a close without one. Stock and leadership
// must be set before open(), which reads them when the layer is built.
class ChooseArmyLayerTest : public viewstest::ViewsTest {
protected:
    void SetUp() override {
        ViewsTest::SetUp();
        useSampleTables();
        c = std::make_shared<korvane::CharInfoProto>();
        Player::instance().charInfo = c;
    }
    void TearDown() override {
        ViewsTest::TearDown();
        korvane::GConfig::reset();
    }
    // Leadership and level giving the per-slot maximum: (3, 11) 30, (4, 10) 29.
    void perSlot(int leadership, int level) {
        c->set_leadershiplevel(leadership);
        c->set_lv(level);
    }
    // Replaces the stock, so one test can open the picker several times on different stacks.
    void tanks(std::vector<std::pair<int, int>> stacks) {
        c->mutable_tanksatbase()->clear_tanks();
        for (auto [id, count] : stacks) {
            auto* t = c->mutable_tanksatbase()->add_tanks();
            t->set_id(id);
            t->set_count(count);
        }
    }
    // ready holds the units already placed in the formation; by default there are none. The index
    // 3 passed here comes back as the slot id of the chosen unit. The callback stores a copy, so
    // results stays valid after the picker has closed.
    std::shared_ptr<ChooseArmyLayer> open(Value ready = Value::list()) {
        auto cb = engine::ValueCallable([this](const engine::ValueList& a) {
            if (!a.empty()) results.push_back(*a[0].messageAs<korvane::proto::TroopUnitProto>());
            return Value();
        });
        picker = std::dynamic_pointer_cast<ChooseArmyLayer>(LayerManager::createModal(
            "ChooseArmyLayer", Value::record({{"tanksReady", ready}, {"index", 3}, {"callback", Value(cb)}})));
        EXPECT_NE(picker, nullptr);
        step(0);
        return picker;
    }
    // Card tags count from 1 while offers() counts from 0. A label that is missing or is no text
    // gives an empty string, so the comparison fails instead of crashing.
    std::string cardText(int tag, const char* label) const {
        auto t = std::dynamic_pointer_cast<engine::ui::Text>(picker->card(tag)->getChildByName(label));
        return t ? t->getString() : std::string();
    }
    void press(const char* name) { tap(*picker->child(name)); }

    std::shared_ptr<korvane::CharInfoProto> c;
    std::shared_ptr<ChooseArmyLayer> picker;
    std::vector<korvane::proto::TroopUnitProto> results;
};

// The start value is the smaller of stack and slot maximum: 12 of 12 under a maximum of 30, then
// 29 of 100. labCount shows what stays behind, so it and the chosen count add up to the stack, as
// in 100 - 29 = 71.
TEST_F(ChooseArmyLayerTest, SelectionStartsAtItsMaximumAndStaysWithinIt) {
    perSlot(3, 11);
    tanks({{100001, 12}});
    open();
    ASSERT_EQ(picker->maxTanks(), 30);
    EXPECT_EQ(picker->chosenCount(), 12);
    EXPECT_EQ(cardText(1, "labCount"), "0");
    EXPECT_EQ(cardText(1, "labChosen"), "12");
    press("btnAdd");
    EXPECT_EQ(picker->chosenCount(), 12);
    // 15 presses are more than the 11 steps from 12 down to 1, so the last four must change
    // nothing.
    for (int k = 0; k < 15; ++k) press("btnSub");
    EXPECT_EQ(picker->chosenCount(), 1);
    EXPECT_EQ(cardText(1, "labCount"), "11");
    // Closing without OK must not call the callback: after the second picker's OK, results holds
    // one unit only.
    LayerManager::getModal("ChooseArmyLayer")->removeFromParent(true);

    perSlot(4, 10);
    tanks({{100001, 100}});
    open();
    ASSERT_EQ(picker->maxTanks(), 29);
    EXPECT_EQ(picker->chosenCount(), 29);
    EXPECT_EQ(cardText(1, "labCount"), "71");
    struct Case {
        int percent, count;
    };
    // 50% of 29 is 14.5 and gives 15. The order matters: the last case leaves 1 chosen, the count
    // OK hands back below.
    for (const Case& k : {Case{100, 29}, Case{50, 15}, Case{1, 1}, Case{0, 1}}) {
        picker->setFromSlider(k.percent);
        EXPECT_EQ(picker->chosenCount(), k.count) << k.percent;
    }
    press("btnOk");
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].slotid(), 3);
    EXPECT_EQ(results[0].tankinfo().id(), 100001);
    EXPECT_EQ(results[0].tankinfo().count(), 1);
    EXPECT_EQ(LayerManager::getModal("ChooseArmyLayer"), nullptr);
}

TEST_F(ChooseArmyLayerTest, CardsComeInRowsOfThreeAndAnotherCardRestartsAtItsMaximum) {
    perSlot(3, 11);
    struct Case {
        int stacks, rows;
    };
    // A row is begun for every three cards, so 7 stacks need a third row for the last one.
    for (const Case& k : {Case{3, 1}, Case{6, 2}, Case{7, 3}}) {
        std::vector<std::pair<int, int>> list;
        // Gives each stack an id of its own: i = 0 to 3 run from 100001 to 100301 in steps of 100,
        // and i = 4 starts over at 100002. A repeated id could not be told from a larger stack.
        for (int i = 0; i < k.stacks; ++i) list.push_back({100001 + 100 * (i % 4) + i / 4, 10 + i});
        tanks(list);
        open();
        EXPECT_EQ(picker->child<engine::ui::ListView>("lvTanks")->getItems().size(), static_cast<std::size_t>(k.rows));
        LayerManager::getModal("ChooseArmyLayer")->removeFromParent(true);
    }
    tanks({{100001, 60}, {100005, 8}});
    open();
    EXPECT_EQ(picker->offers()[0].id, 100005);  // the higher quality first
    EXPECT_EQ(picker->selected(), 1);
    // Moves the first card off its maximum, so that the 8 checked at the end shows its tanks were
    // all put back when the second card was tapped. That card starts at 30, the slot maximum, not
    // at its 60 tanks.
    picker->setFromSlider(50);
    tap(*picker->card(2));
    EXPECT_EQ(picker->selected(), 2);
    EXPECT_EQ(picker->chosenCount(), 30);
    EXPECT_EQ(cardText(1, "labCount"), "8");
}

// The two ready units hold 40 + 20 = 60 tanks of the only type in stock, so no offer is left. The
// picker still opens, with selected() at -1; plus does nothing, and OK closes it with a notice.
TEST_F(ChooseArmyLayerTest, NothingToOfferClosesWithANoticeAndNoCallback) {
    tanks({{100001, 60}});
    korvane::proto::TroopUnitProto a, b;
    a.set_slotid(1);
    a.mutable_tankinfo()->set_id(100001);
    a.mutable_tankinfo()->set_count(40);
    b = a;
    b.set_slotid(2);
    b.mutable_tankinfo()->set_count(20);
    open(Value::list({Value(engine::MessagePtr(std::make_shared<korvane::proto::TroopUnitProto>(a))),
                      Value(engine::MessagePtr(std::make_shared<korvane::proto::TroopUnitProto>(b)))}));
    EXPECT_TRUE(picker->offers().empty());
    EXPECT_EQ(picker->selected(), -1);
    press("btnAdd");
    EXPECT_EQ(picker->chosenCount(), 0);
    press("btnOk");
    EXPECT_TRUE(results.empty());
    EXPECT_EQ(LayerManager::notices().back(), korvane::TT(korvane::txt::army::ChooseTankFirst).text());
    EXPECT_EQ(LayerManager::getModal("ChooseArmyLayer"), nullptr);
}

TEST_F(ChooseArmyLayerTest, ArmySlotTapFillsTheSlotFromThePicker) {
    perSlot(3, 11);
    tanks({{100001, 12}});
    auto army = std::dynamic_pointer_cast<korvane::ArmyLayer>(LayerManager::createLayer("ArmyLayer"));
    ASSERT_NE(army, nullptr);
    step(0);
    auto* view = army->troopsView(1);
    // The slot must be empty before the tap, since a tap on a filled slot clears it instead of
    // opening the picker.
    view->resetTroops();
    army->onSlotTap(1, 5);
    // The army layer opened this picker with its own callback, so the unit goes to the view and
    // not to results. Slots count from 1 and getShowingTroops() from 0, hence slot 5 at index 4.
    picker = std::dynamic_pointer_cast<ChooseArmyLayer>(LayerManager::getModal("ChooseArmyLayer"));
    ASSERT_NE(picker, nullptr);
    press("btnOk");
    ASSERT_FALSE(view->isEmpty(5));
    EXPECT_EQ(view->getShowingTroops()[4].tankinfo().count(), 12);
    army->onSlotTap(1, 5);  // a filled slot empties
    EXPECT_TRUE(view->isEmpty(5));
}

}  // namespace
