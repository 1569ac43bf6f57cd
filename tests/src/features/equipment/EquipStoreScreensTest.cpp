// The storage, strengthening, draw and draw-result screens through the screen registry: windowed lists over
// records built per test, selections, the requests sent and how the screens follow the answers.
#include <gtest/gtest.h>

#include "engine/ui/Widgets.h"
#include "src/core/app/TextIds.h"
#include "src/core/app/TextTable.h"
#include "src/ui/LayerManager.h"
#include "src/ui/dialogs/MessageBox.h"
#include "src/features/equipment/EquipStorageLayer.h"
#include "src/features/equipment/EquipStoreRules.h"
#include "src/features/equipment/EquipUpgradeLayer.h"
#include "src/features/equipment/ExtractEquipLayer.h"
#include "src/features/equipment/ReceiveEquipLayer.h"
#include "src/core/event/EventDispatcher.h"
#include "tests/src/features/equipment/EquipFixture.h"

namespace {

using engine::Value;
using equiptest::Piece;
using korvane::LayerManager;
using korvane::EquipStore::Box;
using korvane::EquipStore::DrawBox;

// Sample kinds: 1000 * slot + quality (quality 1 to 6), experience cards 9001 to 9004.
constexpr int kind(int slot, int quality) { return 1000 * slot + quality; }

class EquipStoreTest : public equiptest::EquipTest {
protected:
    template <class T>
    std::shared_ptr<T> open(const std::string& name, const Value& args = Value::record({})) {
        LayerManager::createLayer(name, nullptr, args);
        advance(0.4f);
        return std::dynamic_pointer_cast<T>(LayerManager::live(name));
    }
    static Value target(int instId) {
        return Value::record({{"posId", Value(0)}, {"data", Value::record({{"instId", Value(instId)}})}});
    }
    // `n` stored items of slot 1, qualities cycling 1 to 6, instance ids from `first`.
    static void store(int n, int first = 1) {
        for (int i = 0; i < n; ++i) wear({{kind(1, 1 + i % 6), first + i}});
    }
    static void removed(int instId) {
        korvane::Player::instance().equipment.onRemoved(instId);
        korvane::globalDispatcher().dispatchEvent(svr::S2C_EQUIP_REMOVE, {Value(instId)});
    }
    static std::string text(const engine::Node& v, const std::string& name) {
        auto t = std::dynamic_pointer_cast<engine::ui::Text>(v.findChildByName(name));
        return t ? t->getString() : "<none>";
    }
    static std::size_t noticesSince(std::size_t before) { return LayerManager::notices().size() - before; }
    static std::string lastNotice() { return LayerManager::notices().empty() ? "" : LayerManager::notices().back(); }
    static std::int64_t now() { return korvane::Player::instance().getServerTime(); }
    std::vector<int> soldIds() const {
        std::vector<int> out;
        for (const auto& [id, body] : sent) {
            if (id != svr::C2S_SELL_EQUIP && id != svr::C2S_EQUIP_STRENGTHEN) continue;
            korvane::proto::EquipFoodsProto m;
            m.ParseFromString(body);
            for (const auto& f : m.fooditems()) out.push_back(f.equipinstid());
        }
        return out;
    }
};

TEST_F(EquipStoreTest, StorageRowsGrowByTwentyPerPullUpToTheListsEnd) {
    store(45);
    auto s = open<korvane::EquipStorageLayer>("EquipStorageLayer");
    ASSERT_TRUE(s);
    std::vector<std::size_t> seen{s->builtRows()};
    // With 45 items the first window holds 20 rows, the pulls bring 40 and then 45, and the third
    // pull finds nothing more to build.
    for (int pull = 0; pull < 3; ++pull) {
        s->pullRows();
        seen.push_back(s->builtRows());
    }
    EXPECT_EQ(seen, (std::vector<std::size_t>{20, 40, 45, 45}));
}

TEST_F(EquipStoreTest, StorageListsEquipmentByQualityThenCardsAndCountsEveryRecord) {
    // In a piece the first two values are kind and instance id, the third is the level and the
    // fourth the position it is worn at. Item 4 is worn at position 2.
    wear({{kind(1, 2), 1}, {9002, 2}, {kind(2, 5), 3}, {kind(3, 6), 4, 1, 2}, {9004, 5}, {kind(4, 1), 6}});
    auto s = open<korvane::EquipStorageLayer>("EquipStorageLayer");
    ASSERT_TRUE(s);
    // Equipment comes first by falling quality: 3 (quality 5), 1 (quality 2), 6 (quality 1). The
    // cards follow, also from high to low: 5 is 9004 and 2 is 9002.
    EXPECT_EQ(s->list(), (std::vector<int>{3, 1, 6, 5, 2}));  // the worn item 4 is left out
    // The count covers all six records, including the worn item that the list leaves out, because
    // worn pieces take up room too.
    EXPECT_EQ(text(*s, "labCount"), korvane::TT(korvane::txt::equipstore::Storage).text() + "6/200");
}

TEST_F(EquipStoreTest, SelectAllCountsTheWholeListAndSellsTheFirstHundredThenRefreshes) {
    store(150);
    auto s = open<korvane::EquipStorageLayer>("EquipStorageLayer");
    ASSERT_TRUE(s);
    int total = 0;
    // The price is 100 per quality step. A cycle of six items is worth 2100, and 150 items make 25
    // cycles, so the total is 52500.
    for (int i = 0; i < 150; ++i) total += 100 * (1 + i % 6);
    s->setSellMode(true);
    s->tickAll(true);
    EXPECT_EQ(s->selection().size(), 150u);
    EXPECT_EQ(s->selectedPrice(), total);
    // Row 19 is the last row of the first window. The selection covers all 150 items even though
    // 130 of them have no row yet.
    EXPECT_TRUE(s->rowTicked(19));
    s->confirmSale();
    // The ids are copied before the removals start, since the refresh replaces the list they come
    // from.
    const std::vector<int> first(s->list().begin(), s->list().begin() + 100);
    EXPECT_EQ(soldIds(), first);
    // Ninety-nine of the hundred sold items go first. The screen must hold its old selection until
    // the last one is confirmed, otherwise it would rebuild once per removal event.
    for (int i = 0; i < 99; ++i) removed(first[static_cast<std::size_t>(i)]);
    EXPECT_EQ(s->selection().size(), 150u) << "the refresh waits for every removal";
    removed(first.back());
    EXPECT_EQ(s->list().size(), 50u);
    EXPECT_TRUE(s->selection().empty());
    EXPECT_EQ(s->selectedPrice(), 0);
    // After the refresh the window starts over: 50 items remain, of which the first 20 have rows,
    // and none of the ticks carries over.
    EXPECT_EQ(s->builtRows(), 20u);
    EXPECT_FALSE(s->rowTicked(0));
}

TEST_F(EquipStoreTest, UntickingOneRowAfterSelectAllKeepsTheOthersAndLaterRowsTicked) {
    store(30);
    auto s = open<korvane::EquipStorageLayer>("EquipStorageLayer");
    ASSERT_TRUE(s);
    s->setSellMode(true);
    s->tickAll(true);
    // Row 3 lies in the first window, so the tick is taken off a row that is already built.
    const int gone = s->list()[3];
    s->tickRow(gone, false);
    EXPECT_EQ(s->selection().size(), 29u);
    auto all = s->child<engine::ui::CheckBox>("chkAll");
    ASSERT_TRUE(all);
    EXPECT_FALSE(all->isSelected());
    // The pull builds rows 20 to 29 after the select-all box has gone off. Row 25 still comes up
    // ticked, so new rows must take their tick from the selection and not from the box.
    s->pullRows();
    EXPECT_TRUE(s->rowTicked(25));
    EXPECT_FALSE(s->rowTicked(3));
    s->setSellMode(false);
    s->setSellMode(true);
    EXPECT_EQ(s->selection().size(), 29u) << "back keeps the selection";
}

// Walks the expansion button through gold and room limits. Both gold fields count together against
// a price of 50, and 500 is the highest room.
TEST_F(EquipStoreTest, ExpansionByGoldAndCapacity) {
    struct Case {
        int gold1, gold2, cap;
        bool sends, goldPrompt;
        int notice;
    };
    // The gold check comes before the room check: 49 gold at room 500 opens the gold prompt, while
    // 60 gold at the same room gives notice 901. A split of 30 + 20 is exactly enough, and room
    // 499 may still grow.
    const std::vector<Case> cases{
        {30, 20, 450, true, false, 0}, {49, 0, 500, false, true, 0}, {60, 0, 500, false, false, 901},
        {0, 49, 450, false, true, 0},  {50, 0, 499, true, false, 0},
    };
    for (const Case& c : cases) {
        info().set_gold1(c.gold1);
        info().set_gold2(c.gold2);
        info().set_maxequipcount(c.cap);
        store(1);
        auto s = open<korvane::EquipStorageLayer>("EquipStorageLayer");
        ASSERT_TRUE(s);
        // Requests of the earlier cases are dropped here; otherwise the one sent by the first case
        // would be counted again in the second.
        sent.clear();
        const auto before = LayerManager::notices().size();
        s->expand();
        const std::string what = std::to_string(c.gold1 + c.gold2) + " gold, room " + std::to_string(c.cap);
        EXPECT_EQ(sentCount(svr::C2S_BUY_EQUIP_MAX_COUNT), c.sends ? 1u : 0u) << what;
        EXPECT_EQ(LayerManager::getModal("GoldNotEnoughLayer") != nullptr, c.goldPrompt) << what;
        EXPECT_EQ(noticesSince(before), c.notice ? 1u : 0u) << what;
        if (c.notice) {
            EXPECT_EQ(lastNotice(), korvane::TT(c.notice).text()) << what;
        }
        // A prompt left open would be found by the next case, which may expect none, as the third
        // case does after the second.
        if (auto gold = LayerManager::getModal("GoldNotEnoughLayer")) gold->removeFromParent(true);
        LayerManager::removeLayer("EquipStorageLayer");
        advance(0.1f);
        // store(1) uses instance id 1 in each round, so the old record has to go before the next
        // one is added.
        info().mutable_equips()->clear_equips();
    }
}

TEST_F(EquipStoreTest, EmptyStorageRefusesEquipAndSell) {
    // The single item is worn, so the storage list is empty although the player owns a record. The
    // draw button then takes the place of the rows.
    wear({{kind(1, 3), 1, 1, 1}});
    auto s = open<korvane::EquipStorageLayer>("EquipStorageLayer");
    ASSERT_TRUE(s);
    EXPECT_TRUE(s->child("btnDraw")->isVisible());
    EXPECT_FALSE(s->child("lvRows")->isVisible());
    s->setSellMode(true);
    const auto before = LayerManager::notices().size();
    s->confirmSale();
    EXPECT_EQ(noticesSince(before), 1u);
    EXPECT_EQ(lastNotice(), korvane::TT(korvane::txt::equipstore::NoEquipmentSell).text());
    EXPECT_TRUE(sent.empty());
}

TEST_F(EquipStoreTest, FodderIsCardsThenEquipmentLowestQualityFirstNeverTheTargetOrWorn) {
    wear({{kind(1, 4), 1},
          {kind(2, 1), 2},
          {9003, 3},
          {kind(3, 2), 4},
          {9001, 5},
          {kind(4, 1), 6, 1, 2},
          {kind(5, 3), 7}});
    auto u = open<korvane::EquipUpgradeLayer>("EquipUpgradeLayer", target(1));
    ASSERT_TRUE(u);
    // Cards lead, lowest quality first: 5 is 9001 and 3 is 9003. Equipment follows by rising
    // quality: 2, 4, 7. The target 1 and the worn item 6 are missing, so cheap fodder is used up
    // before better pieces.
    EXPECT_EQ(u->fodder(), (std::vector<int>{5, 3, 2, 4, 7}));
}

TEST_F(EquipStoreTest, QuickChoiceBoxesCombine) {
    // Fodder: card q1 (2), equipment q1 (3), q2 (4), q3 (5); the target is 1.
    struct Case {
        const char* what;
        std::vector<std::pair<Box, bool>> ticks;
        std::vector<int> chosen;
        bool white, green;
    };
    // The order of ticks matters. White ticked after All leaves its ids 2 and 3 chosen when All is
    // released, though its own flag is off by then. All ticked last takes over the choice, and its
    // release empties it. Ids are kept in the order they were chosen, so green then white gives 4,
    // 2, 3 and not the list order.
    const std::vector<Case> cases{
        {"white", {{Box::White, true}}, {2, 3}, true, false},
        {"white then released", {{Box::White, true}, {Box::White, false}}, {}, false, false},
        {"all", {{Box::All, true}}, {2, 3, 4, 5}, false, false},
        {"all, white, all off keeps white's",
         {{Box::All, true}, {Box::White, true}, {Box::All, false}},
         {2, 3},
         false,
         false},
        {"white, green, all on and off",
         {{Box::White, true}, {Box::Green, true}, {Box::All, true}, {Box::All, false}},
         {},
         false,
         false},
        {"green then white", {{Box::Green, true}, {Box::White, true}}, {4, 2, 3}, true, true},
    };
    for (const Case& c : cases) {
        info().mutable_equips()->clear_equips();
        wear({{kind(1, 4), 1}, {9001, 2}, {kind(2, 1), 3}, {kind(3, 2), 4}, {kind(4, 3), 5}});
        auto u = open<korvane::EquipUpgradeLayer>("EquipUpgradeLayer", target(1));
        ASSERT_TRUE(u);
        for (const auto& [box, on] : c.ticks) u->tickBox(box, on);
        EXPECT_EQ(u->choice(), c.chosen) << c.what;
        EXPECT_EQ(u->boxes().white, c.white) << c.what;
        EXPECT_EQ(u->boxes().green, c.green) << c.what;
        // The expected experience is added up from the rules for the chosen ids, so the check
        // holds for changed table values too. Each id in chosen must exist in this case's records,
        // since the lookup is dereferenced directly.
        int sum = 0;
        for (int id : c.chosen)
            sum += korvane::EquipStore::fodderExp(*korvane::EquipRules::findItem(korvane::Player::instance(), id));
        EXPECT_EQ(u->sum(), sum) << c.what;
        LayerManager::removeLayer("EquipUpgradeLayer");
        advance(0.1f);
    }
}

TEST_F(EquipStoreTest, AllBoxTickedBeforeAPullTicksRowsBuiltLater) {
    wear({{kind(1, 4), 1}});
    // Ids start at 2 because 1 is the target. The records are then 2 to 26, which makes 25 pieces
    // of fodder.
    store(25, 2);
    auto u = open<korvane::EquipUpgradeLayer>("EquipUpgradeLayer", target(1));
    ASSERT_TRUE(u);
    // The box chooses all 25 ids at once, before the pull. Row 24, the last one, must then be
    // built with its tick already set.
    u->tickBox(Box::All, true);
    EXPECT_EQ(u->choice().size(), 25u);
    u->pullRows();
    ASSERT_EQ(u->builtRows(), 25u);
    EXPECT_TRUE(u->rowTicked(24));
}

TEST_F(EquipStoreTest, StrengthenRefusals) {
    const int cap = static_cast<int>(korvane::GConfig::getEquipmentLvLmt());
    // Item 1 stands at the level cap and item 3 one level below it, so one set of records serves
    // both refusals.
    wear({{kind(1, 4), 1, cap}, {kind(2, 1), 2}, {kind(1, 3), 3, cap - 1}});
    auto u = open<korvane::EquipUpgradeLayer>("EquipUpgradeLayer", target(1));
    ASSERT_TRUE(u);
    EXPECT_EQ(text(*u->child("pnlTarget"), "labNextLv"), "Lv.--");
    // Fodder is chosen on purpose here, so the refusal that follows can come from the level cap
    // and not from an empty choice.
    u->tickBox(Box::All, true);
    u->strengthen();
    std::shared_ptr<korvane::MessageBox> box;
    // The message box is added as a child of the screen itself, so it is searched for among the
    // children and not asked for as a modal.
    for (const auto& c : u->getChildren())
        if (auto p = std::dynamic_pointer_cast<korvane::MessageBox>(c)) box = p;
    ASSERT_TRUE(box) << "the message box at the cap";
    EXPECT_FALSE(box->btnVisible());
    EXPECT_EQ(box->text(), korvane::TT(korvane::txt::equipstore::EquipmentReachedHighestLevel).text());
    EXPECT_TRUE(sent.empty());
    LayerManager::removeLayer("EquipUpgradeLayer");
    advance(0.1f);

    auto below = open<korvane::EquipUpgradeLayer>("EquipUpgradeLayer", target(3));
    ASSERT_TRUE(below);
    below->tickBox(Box::Green, true);  // no quality-2 fodder: nothing chosen, the box stays ticked
    const auto before = LayerManager::notices().size();
    below->strengthen();
    EXPECT_EQ(lastNotice(), korvane::TT(korvane::txt::equipstore::ChooseEquipmentFeedFirst).text());
    EXPECT_EQ(noticesSince(before), 1u);
    // The refusal also releases the quick-choice boxes, so a ticked box with nothing behind it
    // does not linger.
    EXPECT_FALSE(below->boxes().green);
    EXPECT_TRUE(sent.empty());
}

TEST_F(EquipStoreTest, StrengthenSendsTheFirstHundredAndRebuildsOnTheResult) {
    wear({{kind(1, 4), 1, 2}});
    for (int i = 0; i < 130; ++i) wear({{i < 40 ? 9001 + i % 4 : kind(2, 1 + i % 3), 10 + i}});
    auto u = open<korvane::EquipUpgradeLayer>("EquipUpgradeLayer", target(1));
    ASSERT_TRUE(u);
    u->tickBox(Box::All, true);
    const std::vector<int> list = u->fodder();
    u->strengthen();
    ASSERT_EQ(sentCount(svr::C2S_EQUIP_STRENGTHEN), 1u);
    EXPECT_EQ(soldIds(), std::vector<int>(list.begin(), list.begin() + 100));
    for (int id : soldIds()) korvane::Player::instance().equipment.onRemoved(id);
    korvane::Player::instance().equipment.onLevelExpChanged(1, 5, 7);
    const auto before = LayerManager::notices().size();
    korvane::globalDispatcher().dispatchEvent(svr::S2C_EQUIP_LEVEL_EXPERIENCE_CHANGE, {Value(1), Value(5), Value(7)});
    EXPECT_EQ(noticesSince(before), 1u);
    EXPECT_EQ(lastNotice(), korvane::TT(korvane::txt::equipstore::Strengthened).text());
    EXPECT_EQ(u->fodder().size(), 30u);
    EXPECT_TRUE(u->choice().empty());
    EXPECT_EQ(u->sum(), 0);
    EXPECT_EQ(text(*u->child("pnlTarget"), "labNextLv"), "Lv.6");
}

TEST_F(EquipStoreTest, BoxFreeStateByTimeSinceTheLastDraw) {
    struct Case {
        DrawBox box;
        std::int64_t agoSeconds;
        bool free;
        int count;
        std::int64_t remaining;
    };
    // Green gains a free draw every 4 hours and holds at most 5: 30 hours would give 7 but count
    // as 5, and 8 hours give 2. One second short of 4 hours leaves 1 second remaining. Blue turns
    // free at 24 hours exactly.
    const std::vector<Case> cases{
        {DrawBox::Green, 30 * 3600, true, 5, 0},       {DrawBox::Green, 4 * 3600 - 1, false, 0, 1},
        {DrawBox::Green, 8 * 3600, true, 2, 0},        {DrawBox::Blue, 24 * 3600, true, 1, 0},
        {DrawBox::Blue, 24 * 3600 - 60, false, 0, 60}, {DrawBox::Purple, 49 * 3600, true, 1, 0},
    };
    for (const Case& c : cases) {
        // The present time goes in as seconds and the last draw as milliseconds, hence the factor
        // 1000 on one argument.
        const auto s = korvane::EquipStore::freeState(c.box, 1'000'000, (1'000'000 - c.agoSeconds) * 1000);
        EXPECT_EQ(s.free, c.free) << c.agoSeconds;
        EXPECT_EQ(s.count, c.count) << c.agoSeconds;
        EXPECT_EQ(s.remaining, c.remaining) << c.agoSeconds;
    }
    // The parts of the time are not padded with zeros: 60 seconds read as 0h1m0s.
    EXPECT_EQ(korvane::EquipStore::freeLabel({false, 0, 60}),
              "0h1m0s" + korvane::TT(korvane::txt::equipstore::UntilFree).text());
}

TEST_F(EquipStoreTest, CountdownTurnsTheGreenBoxFreeWithoutTouchingTheMiddlesPrice) {
    // Green was last drawn one second less than 4 hours ago, so its countdown stands at 1 second.
    // Blue and purple were drawn just now and stay locked throughout.
    info().set_lastequipbox1drawtime((now() - 4 * 3600 + 1) * 1000);
    info().set_lastequipbox2drawtime(now() * 1000);
    info().set_lastequipbox3drawtime(now() * 1000);
    info().set_gold1(1000);
    auto e = open<korvane::ExtractEquipLayer>("ExtractEquipLayer");
    ASSERT_TRUE(e);
    EXPECT_EQ(e->freeText(DrawBox::Green), "0h0m1s" + korvane::TT(korvane::txt::equipstore::UntilFree).text());
    e->turn(true);  // blue, not free, to the middle
    advance(0.4f);
    ASSERT_EQ(e->middle(), DrawBox::Blue);
    // The clock and the frame time are moved separately, so both go on by one second to let the
    // countdown run out.
    clock->advance(1.0);
    advance(1.0f);
    EXPECT_EQ(e->freeText(DrawBox::Green), korvane::TT(korvane::txt::equipstore::Free).text() + "1");
    EXPECT_FALSE(e->middleFree());
    // Green turning free must refresh its own label only. Blue is in the middle and still costs
    // 60, so the price beneath it may not switch to free.
    EXPECT_EQ(text(*e, "labOncePrice"), "60");
}

TEST_F(EquipStoreTest, CarouselTurnsAndIgnoresTheOnceButtonMeanwhile) {
    info().set_gold1(1000);
    auto e = open<korvane::ExtractEquipLayer>("ExtractEquipLayer");
    ASSERT_TRUE(e);
    EXPECT_EQ(e->middle(), DrawBox::Purple);
    EXPECT_TRUE(e->middleFree()) << "purple last drawn at 0";
    e->turn(true);
    EXPECT_TRUE(e->turning());
    e->drawOnce();
    EXPECT_TRUE(sent.empty());
    // If this second turn were taken, the carousel would go on past blue to green and the check on
    // the middle card below would fail.
    e->turn(true);  // no second turn while one runs
    advance(0.35f);
    EXPECT_EQ(e->middle(), DrawBox::Blue);
    EXPECT_FALSE(e->child("btnNine")->isVisible());
    // Turning the other way leads from blue back to purple and then to green. Each turn gets 0.35
    // s to finish, since a turn asked for while another runs is ignored.
    e->turn(false);
    advance(0.35f);
    e->turn(false);
    advance(0.35f);
    EXPECT_EQ(e->middle(), DrawBox::Green);
    e->drawOnce();
    // The request carries the box number and the number of draws: green is box 1, drawn once.
    EXPECT_EQ(sentInts(svr::C2S_DRAW_EQUIP), (std::vector<std::vector<int>>{{1, 1}}));
}

TEST_F(EquipStoreTest, DrawRefusalsByRoomAndGold) {
    struct Case {
        const char* what;
        int owned, cap, gold;
        bool nine;
        bool sends, goldPrompt;
        int notice;
    };
    // A draw needs room for each piece: 499 + 1 fits into 500, while 499 + 9 does not. Nine purple
    // draws cost 1080, so 1079 gold brings up the prompt and sends nothing.
    const std::vector<Case> cases{
        {"499 of 500, once", 499, 500, 2000, false, true, false, 0},
        {"499 of 500, nine", 499, 500, 2000, true, false, false, 8063},
        {"450 of 450, once", 450, 450, 2000, false, false, false, 8064},
        {"nine with 1079 gold", 0, 200, 1079, true, false, true, 0},
        {"nine with 1080 gold", 0, 200, 1080, true, true, false, 0},
    };
    for (const Case& c : cases) {
        info().mutable_equips()->clear_equips();
        store(c.owned);
        info().set_maxequipcount(c.cap);
        info().set_gold1(c.gold);
        // Purple counts as drawn just now, so a single draw is a paid one and cannot pass as free.
        info().set_lastequipbox3drawtime(now() * 1000);
        auto e = open<korvane::ExtractEquipLayer>("ExtractEquipLayer");
        ASSERT_TRUE(e);
        sent.clear();
        const auto before = LayerManager::notices().size();
        c.nine ? e->drawNine() : e->drawOnce();
        EXPECT_EQ(sentCount(svr::C2S_DRAW_EQUIP), c.sends ? 1u : 0u) << c.what;
        EXPECT_EQ(LayerManager::getModal("GoldNotEnoughLayer") != nullptr, c.goldPrompt) << c.what;
        EXPECT_EQ(noticesSince(before), c.notice ? 1u : 0u) << c.what;
        if (c.notice) {
            EXPECT_EQ(lastNotice(), korvane::TT(c.notice).text()) << c.what;
        }
        if (auto gold = LayerManager::getModal("GoldNotEnoughLayer")) gold->removeFromParent(true);
        LayerManager::removeLayer("ExtractEquipLayer");
        advance(0.1f);
    }
}

TEST_F(EquipStoreTest, NineDrawResultLaysAGridAndIgnoresDrawAgainUntilReady) {
    info().set_gold1(2000);
    engine::ValueList drawn;
    for (int i = 1; i <= 9; ++i) drawn.push_back(Value::record({{"id", Value(kind(1 + i % 6, 3))}}));
    // The tenth entry has an id without a table row. It gets no card and does not enter the terms,
    // which stay at 9 draws for 1080.
    drawn.push_back(Value::record({{"id", Value(12345)}}));  // no row: no card
    auto r = open<korvane::ReceiveEquipLayer>(
        "ReceiveEquipLayer", Value::record({{"type", Value("purple")}, {"eInfo", Value(std::move(drawn))}}));
    ASSERT_TRUE(r);
    EXPECT_EQ(r->cards().size(), 9u);
    EXPECT_EQ(r->terms().label, "1080");
    EXPECT_EQ(r->terms().count, 9);
    // open() ran 0.4 s, past the 0.2 s flight: reopen to test the draw again before the cards land.
    LayerManager::removeLayer("ReceiveEquipLayer");
    engine::ValueList again;
    for (int i = 1; i <= 9; ++i) again.push_back(Value::record({{"id", Value(kind(1, 3))}}));
    // The layer is created directly because open() would run the frames and let the cards land
    // before the early tap can be tested.
    LayerManager::createLayer("ReceiveEquipLayer", nullptr,
                              Value::record({{"type", Value("purple")}, {"eInfo", Value(std::move(again))}}));
    r = std::dynamic_pointer_cast<korvane::ReceiveEquipLayer>(LayerManager::live("ReceiveEquipLayer"));
    ASSERT_TRUE(r);
    r->drawAgain();
    EXPECT_TRUE(sent.empty()) << "the cards are still flying";
    advance(0.3f);
    ASSERT_TRUE(r->ready());
    const auto grid = r->gridCards();
    ASSERT_EQ(grid.size(), 9u);
    // The grid fills row by row from the top left: x is 140 + 180 * (i % 3) and y is 780 - 200 *
    // (i / 3). Card 4, for example, lies at 320, 580. Tags count from 1, so that card has tag 5.
    const std::vector<engine::Vec2> spots{{140, 780}, {320, 780}, {500, 780}, {140, 580}, {320, 580},
                                          {500, 580}, {140, 380}, {320, 380}, {500, 380}};
    for (std::size_t i = 0; i < 9; ++i) {
        EXPECT_NEAR(grid[i]->getPosition().x, spots[i].x, 0.5f) << i;
        EXPECT_NEAR(grid[i]->getPosition().y, spots[i].y, 0.5f) << i;
        EXPECT_EQ(grid[i]->getTag(), static_cast<int>(i) + 1);
    }
    r->drawAgain();
    EXPECT_EQ(sentInts(svr::C2S_DRAW_EQUIP), (std::vector<std::vector<int>>{{3, 9}}));
}

TEST_F(EquipStoreTest, DrawAgainTermsFollowTheBoxesTimers) {
    struct Case {
        const char* what;
        DrawBox box;
        std::int64_t agoSeconds;
        std::size_t drawn;
        bool free;
        std::string label;
    };
    const std::string freeWord = korvane::TT(korvane::txt::equipstore::Free).text();
    // The label is the free word with the number of free draws, or else the price. Nine purple
    // draws cost 1080 even after 49 hours, when a single draw would be free.
    const std::vector<Case> cases{
        {"green, two periods left", DrawBox::Green, 8 * 3600, 1, true, freeWord + "2"},
        {"green, none left", DrawBox::Green, 3600, 1, false, "5"},
        {"blue free", DrawBox::Blue, 25 * 3600, 1, true, freeWord + "1"},
        {"purple just drawn", DrawBox::Purple, 0, 1, false, "120"},
        {"purple nine", DrawBox::Purple, 49 * 3600, 9, false, "1080"},
    };
    for (const Case& c : cases) {
        // All three timers get the same value, so a wrong result points to the rules of the box
        // under test and not to a leftover time.
        const std::int64_t last = (now() - c.agoSeconds) * 1000;
        info().set_lastequipbox1drawtime(last);
        info().set_lastequipbox2drawtime(last);
        info().set_lastequipbox3drawtime(last);
        const auto t = korvane::EquipStore::againTerms(korvane::Player::instance(), c.box, c.drawn);
        EXPECT_EQ(t.free, c.free) << c.what;
        EXPECT_EQ(t.label, c.label) << c.what;
    }
}

}  // namespace

namespace {

TEST_F(EquipStoreTest, ShardPageIsBuiltOnFirstShowAndFollowsCountChanges) {
    auto& p = korvane::Player::instance();
    p.onItemNumChanged(9301, 3);
    store(1);
    auto s = open<korvane::EquipStorageLayer>("EquipStorageLayer");
    ASSERT_TRUE(s);
    // Plays a count change as the server would: the player's count is set first, then the event is
    // sent to the open screens.
    auto change = [&](int id, int num) {
        p.onItemNumChanged(id, num);
        korvane::globalDispatcher().dispatchEvent(svr::S2C_ITEM_NUM_CHANGE, {Value(id), Value(num), Value(0), Value()});
    };
    change(9302, 2);  // before the page is built: it reaches the page through the model
    EXPECT_TRUE(s->shardCells().empty());
    s->switchToPage(2);
    using Cells = std::vector<std::pair<int, int>>;
    EXPECT_EQ(s->shardCells(), (Cells{{9301, 3}, {9302, 2}}));
    EXPECT_TRUE(s->child("pnlShards")->isVisible());
    change(9303, 1);  // bought: a new cell at the end
    change(9301, 0);  // used up: the cell stays and shows 0
    change(9401, 5);  // a part shard is not for this page
    EXPECT_EQ(s->shardCells(), (Cells{{9301, 0}, {9302, 2}, {9303, 1}}));
    // Leaving the page and coming back must reuse the cells. Building them a second time would
    // give six instead of three.
    s->switchToPage(1);
    s->switchToPage(2);
    EXPECT_EQ(s->shardCells().size(), 3u) << "built once";
}

TEST_F(EquipStoreTest, StrengtheningNamesWhereTheTargetIs) {
    wear({{kind(1, 4), 1, 1, 3}, {kind(2, 4), 2}});
    struct Case {
        int posId, instId;
        std::string shown;
    };
    const std::vector<Case> cases{{3, 1, korvane::TF(korvane::txt::equipment::Tank, {std::string("3rd")}).text()},
                                  {0, 2, korvane::TT(korvane::txt::equipstore::InStorage).text()}};
    for (const Case& c : cases) {
        auto u = open<korvane::EquipUpgradeLayer>(
            "EquipUpgradeLayer",
            Value::record({{"posId", Value(c.posId)}, {"data", Value::record({{"instId", Value(c.instId)}})}}));
        ASSERT_TRUE(u);
        EXPECT_EQ(text(*u, "labWhere"), c.shown) << c.posId;
        // With item 1 as target, the stored item 2 is fodder and the list is filled. With item 2
        // as target, just the worn item 1 is left, so the list is empty.
        EXPECT_TRUE(u->fodder().empty() == (c.posId == 0)) << "the worn item 1 is never fodder";
        LayerManager::removeLayer("EquipUpgradeLayer");
        advance(0.1f);
    }
}

}  // namespace

namespace {

TEST_F(EquipStoreTest, DrawsFromAnEmptyFodderListRebuildItOncePerAnswer) {
    wear({{kind(1, 4), 1}});
    auto u = open<korvane::EquipUpgradeLayer>("EquipUpgradeLayer", target(1));
    ASSERT_TRUE(u);
    ASSERT_TRUE(u->child("btnDraw")->isVisible());
    tap(*u->child("btnDraw"));
    advance(0.4f);
    ASSERT_NE(LayerManager::live("ExtractEquipLayer"), nullptr);
    EXPECT_NE(LayerManager::live("EquipUpgradeLayer"), nullptr) << "stays open beneath";
    wear({{kind(2, 1), 2}});
    // The same answer arrives twice with an empty list of draws. The fodder comes from the
    // player's records, so item 2 appears, and a rebuild must replace the old rows: appending
    // would leave two of them.
    for (int answer = 0; answer < 2; ++answer)
        korvane::globalDispatcher().dispatchEvent(svr::S2C_EQUIP_DRAWED, {Value(engine::ValueList{})});
    EXPECT_EQ(u->fodder(), std::vector<int>{2});
    EXPECT_EQ(u->builtRows(), 1u);
    EXPECT_FALSE(u->child("btnDraw")->isVisible());
}

TEST_F(EquipStoreTest, StorageRowOpensTheItemCardAndTheEmptyListLeadsToTheDraws) {
    wear({{kind(2, 5), 1}});
    auto s = open<korvane::EquipStorageLayer>("EquipStorageLayer");
    ASSERT_TRUE(s);
    auto list = s->child<engine::ui::ListView>("lvRows");
    ASSERT_TRUE(list);
    ASSERT_EQ(list->getItems().size(), 1u);
    tap(*list->getItems()[0]);
    auto card = LayerManager::getModal("NoticeLayer");
    ASSERT_NE(card, nullptr);
    card->removeFromParent(true);

    // The records are emptied without an event, so the screen learns of it when it is shown again
    // and rereads them.
    info().mutable_equips()->clear_equips();
    s->onShowAgain();
    ASSERT_TRUE(s->child("btnDraw")->isVisible());
    tap(*s->child("btnDraw"));
    advance(0.4f);
    EXPECT_NE(LayerManager::live("ExtractEquipLayer"), nullptr);
    // Unlike the strengthening screen, the storage closes when its draw button leads to the draws.
    EXPECT_EQ(LayerManager::live("EquipStorageLayer"), nullptr);
}

}  // namespace

namespace {

TEST_F(EquipStoreTest, CarouselSwipesAndTapsOnTheSideCards) {
    auto e = open<korvane::ExtractEquipLayer>("ExtractEquipLayer");
    ASSERT_TRUE(e);
    // Gives the middle of a card in screen coordinates, the space in which swipe() takes its
    // points.
    auto centre = [&](const char* name) {
        auto n = e->child(name);
        const auto size = n->getContentSize();
        return n->convertToScreenSpace({size.width / 2, size.height / 2});
    };
    const engine::Vec2 middle = centre("cardPurple");
    struct Case {
        const char* what;
        engine::Vec2 from, to;
        DrawBox after;
    };
    // The cases run on one screen and build on each other: purple, blue, purple again, then green.
    // The side card's point is measured now, with purple in the middle, and fits the fourth case
    // because purple is back in the middle by then. The last swipe is 220 px long but starts at y
    // 250, so green stays.
    const std::vector<Case> cases{
        {"5 px is a tap on the middle card", middle, middle + engine::Vec2{-5, 0}, DrawBox::Purple},
        {"6 px to the left turns left", middle, middle + engine::Vec2{-6, 0}, DrawBox::Blue},
        {"6 px to the right turns right", middle, middle + engine::Vec2{6, 0}, DrawBox::Purple},
        {"a tap on the left card turns right", centre("cardGreen"), centre("cardGreen"), DrawBox::Green},
        {"below y 300 nothing counts", {320, 250}, {100, 250}, DrawBox::Green},
    };
    for (const Case& c : cases) {
        e->swipe(c.from, c.to);
        advance(0.35f);
        EXPECT_EQ(e->middle(), c.after) << c.what;
    }
}

}  // namespace
