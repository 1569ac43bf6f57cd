// The limited sale packs and the goal activities' reward lists on their shipped layouts and the sample tables:
// the rules each screen draws by, what a tap sends, and how the answers fed through the message layer change
// the screen.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "native/DeviceBridge.h"
#include "src/core/app/TextIds.h"
#include "src/net/sdk/SDK.h"
#include "src/core/app/TextFormat.h"
#include "src/features/sales/GrandTotalRechargeLayer.h"
#include "src/features/sales/LimitedOnSale.h"
#include "src/features/sales/SaleRules.h"
#include "src/features/legion/LegionListLayer.h"
#include "src/features/social/RankingLayer.h"
#include "tests/src/features/activities/ActivityFixture.h"

namespace {

namespace ui = engine::ui;
namespace sales = korvane::sales;
using activitytest::kNow;
using korvane::LayerManager;
using korvane::TT;
using korvane::proto::NormalActivityBriefProto;
using korvane::proto::NormalActivityItemProto;
using korvane::proto::NormalActivityItemsProto;
using korvane::proto::RewardProto;

// Times are in milliseconds, so the seconds of kNow are scaled by 1000. The window runs from one
// hour before kNow to two hours after it, which leaves each brief open at the test's time.
NormalActivityBriefProto briefSales(int id, int type, int value1, int firstItem = 1, const std::string& title = "") {
    NormalActivityBriefProto b;
    b.set_id(id);
    b.set_type(type);
    b.set_value1(value1);
    b.set_firstitemid(firstItem);
    b.set_title(title);
    b.set_starttime((kNow - 3600) * 1000);
    b.set_endtime((kNow + 7200) * 1000);
    return b;
}

std::vector<int> idsOf(const std::vector<NormalActivityBriefProto>& briefs) {
    std::vector<int> ids;
    for (const auto& b : briefs) ids.push_back(b.id());
    return ids;
}

// An id that the table lacks gives an empty string, so an expectation built on a wrong id compares
// against "" and does not crash.
std::string itemName(int id) {
    const auto* row = korvane::GCfg("ItemConfig").byKey(id);
    return row ? row->value("name", std::string()) : std::string();
}

// Each entry of items is {type, id, count}. Gold, experience and energy have fields of their own
// and are not part of that list.
RewardProto rewardOf(int gold, int exp, int energy, std::vector<std::array<int, 3>> items) {
    RewardProto r;
    r.set_gold(gold);
    r.set_experience(exp);
    r.set_energy(energy);
    for (const auto& [type, id, n] : items) {
        auto* e = r.add_items();
        e->set_type(type);
        e->set_id(id);
        e->set_num(n);
    }
    return r;
}

// ---- rules ----------------------------------------------------------------------------------------------

TEST(SaleRules, TabsSortByKindPriceAndFirstItemThenTheOpenedOneLeads) {
    const std::vector<NormalActivityBriefProto> briefs{briefSales(31, 8, 200), briefSales(32, 4, 18),
                                                       briefSales(33, 4, 60), briefSales(34, 4, 60, 0)};
    struct Case {
        int opened;
        std::vector<int> want;
    };
    // Sorted alone, the briefs read 34, 33, 32, 31: type 4 before type 8, the higher price first,
    // and at equal price the lower first item. The opened brief is then swapped with the first,
    // not moved to the front: opening 31 sends 34 to the last place, where a shift would have
    // given 31, 34, 33, 32.
    const Case cases[] = {
        {31, {31, 33, 32, 34}},  // the gold pack trades places with the first, the 60 pack of item 0
        {99, {34, 33, 32, 31}},  // no brief of that id: no swap
        {34, {34, 33, 32, 31}},  // already first
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.opened);
        EXPECT_EQ(idsOf(sales::tabOrder(briefs, c.opened)), c.want);
    }
}

TEST(SaleRules, CountdownDiscountAndPriceKey) {
    // The end is in milliseconds and the clock in seconds. 3725 s are 1 h, 2 min and 5 s, and the
    // extra 400 ms are dropped. A past end stays at zero, and hours run on beyond 99 instead of
    // turning into days.
    EXPECT_EQ(sales::restText((kNow + 3725) * 1000 + 400, static_cast<double>(kNow)), "01:02:05");
    EXPECT_EQ(sales::restText((kNow - 5) * 1000, static_cast<double>(kNow)), "00:00:00");
    EXPECT_EQ(sales::restText((kNow + 100 * 3600) * 1000, static_cast<double>(kNow)), "100:00:00");
    EXPECT_EQ(sales::discountArgument(5, 10), 5.0);
    // The argument is the price in tenths of the full price: 200 * 10 / 400 = 5. A full price of
    // zero or less yields no argument at all, which keeps the division from ever seeing it.
    EXPECT_EQ(sales::discountArgument(200, 400), 5.0);
    EXPECT_FALSE(sales::discountArgument(5, 0));
    EXPECT_FALSE(sales::discountArgument(5, -10));
    EXPECT_EQ(sales::productKey(18), "giftpack18");
}

TEST(SaleRules, RowGapSpreadsRowsThatDoNotFit) {
    struct Case {
        float height;
        int rows;
        float want;
    };
    // The spread gaps agree with (height - 50) / n - 100: for 450 and n = 3 that is 133.3 - 100 =
    // 33.3, and for 800 and n = 6 it is 125 - 100 = 25. Where no n leaves a row its 100, as with
    // 250 / 3 = 83.3, the result is 10. The layout's own gap, 7 here, is kept only when the rows
    // fit.
    const Case cases[] = {
        {450, 6, 400.0f / 3 - 100},  // n = 3: 133.3 a row
        {450, 4, 7},                 // 430 fit: the layout's gap
        {300, 5, 10},                // 83.3 a row is too tight
        {800, 8, 25},                // n = 6: 125 a row
        {100, 2, 10},                // no n from 3 up to 2
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.height) + " " + std::to_string(c.rows));
        EXPECT_NEAR(sales::rowGap(c.height, c.rows, 7), c.want, 0.01);
    }
}

TEST(SaleRules, GoalStepsProgressAndRanks) {
    using T = korvane::mdl::NormalActivityType::Value;
    google::protobuf::RepeatedPtrField<NormalActivityItemProto> steps;
    for (int id = 1; id <= 5; ++id) {
        auto* s = steps.Add();
        s->set_id(id);
        // Steps 1 and 3 are claimed, so a list that moves claimed steps back has to shift two of
        // them and still keep 1 before 3.
        s->set_gotten(id == 1 || id == 3);
    }
    auto order = [&](int type) {
        std::vector<int> ids;
        for (const auto& s : sales::stepOrder(type, steps)) ids.push_back(s.id());
        return ids;
    };
    EXPECT_EQ(order(T::charge), (std::vector<int>{2, 4, 5, 1, 3}));
    EXPECT_EQ(order(T::dailyOnlineTime), (std::vector<int>{2, 4, 5, 1, 3}));
    // Rank lists are not reordered: a claimed step stays at its place among the ranks.
    EXPECT_EQ(order(T::playerPowerRank), (std::vector<int>{1, 2, 3, 4, 5}));

    struct Case {
        int type;
        std::int64_t value1, value2;
        sales::Progress want;
    };
    // A building goal packs both numbers into value1, the wanted level times 1000 plus the present
    // one: 10008 is level 8 of 10, and 10012 is level 12 of 10. The other types hold the target in
    // value1 and the present amount in value2. Reaching the target exactly is enough, as 300 of
    // 300 shows, while 299 is not.
    const Case cases[] = {
        {T::bldgLevel, 10008, 0, {"8", "10", false}},
        {T::bldgLevel, 10012, 0, {"12", "10", true}},
        {T::playerPowerGoal, 1'500'000, 1'600'000, {"1.60M", "1.50M", true}},
        {T::charge, 300, 299, {"299", "300", false}},
        {T::consume, 300, 300, {"300", "300", true}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value1);
        NormalActivityItemProto s;
        s.set_value1(c.value1);
        s.set_value2(c.value2);
        const auto p = sales::progressOf(c.type, s);
        EXPECT_EQ(p.current, c.want.current);
        EXPECT_EQ(p.target, c.want.target);
        EXPECT_EQ(p.reached, c.want.reached);
    }
    // The digits are taken together with the dash between them, so a range of ranks survives as a
    // range.
    EXPECT_EQ(sales::captionNumber("Rank4-10th"), "4-10");
    EXPECT_EQ(sales::captionNumber("no digits"), "");
}

// ---- the sales screen -------------------------------------------------------------------------------------

class LimitedOnSaleTest : public activitytest::ActivityTest {
protected:
    // Store packs 21 (18) and 22 (60), gold pack 23 (200 for 400, 100 gold extra).
    void SetUp() override {
        // The base fixture is set up first, as the player's activity list is filled right after
        // it. Briefs go in for all three packs but item lists only for 21 and 23; the tab test
        // relies on 22 having none. The reward of 23 includes a type 0 entry on purpose, to show
        // that it makes no row.
        ActivityTest::SetUp();
        auto list = std::make_shared<korvane::proto::NormalActivitiesProto>();
        for (const auto& b : {briefSales(21, 4, 18, 1, "限时资源包"), briefSales(22, 4, 60, 1, "限时加速包"),
                              briefSales(23, 8, 200, 1, "半价资源包")})
            *list->add_activities() = b;
        korvane::Player::instance().activityList.onGetActivityList(list);
        hold(items(21, 4, 18, 60, rewardOf(0, 0, 0, {{9, 0, 50000}, {1, 9003, 5}})));
        hold(items(23, 8, 200, 400, rewardOf(100, 500, 10, {{1, 9002, 10}, {0, 1, 1}, {8, 0, 5000}})));
    }
    // Builds an item list with a single pack. endSeconds is in seconds and gets 400 ms on top, so
    // countdown checks also cover the dropped fraction: the default end shows as 01:02:05 at kNow.
    // The window here is separate from the one in the brief.
    static NormalActivityItemsProto items(int id, int type, int price, int full, const RewardProto& r,
                                          std::int64_t endSeconds = kNow + 3725) {
        NormalActivityItemsProto l;
        l.set_id(id);
        l.set_starttime((kNow - 3600) * 1000);
        l.set_endtime(endSeconds * 1000 + 400);
        auto* p = l.add_items();
        p->set_id(1);
        p->set_type(type);
        p->set_title(type == 8 ? "半价资源包" : "限时资源包");
        p->set_value1(price);
        p->set_value2(full);
        *p->mutable_reward() = r;
        return l;
    }
    // Hands a copy of the list straight to the player's activity list, without the message that
    // feed sends. Used before open, it decides what the screen finds on its first draw.
    static void hold(const NormalActivityItemsProto& l) {
        korvane::Player::instance().activityList.onGetActivityItemList(std::make_shared<NormalActivityItemsProto>(l));
    }
    std::shared_ptr<korvane::LimitedOnSale> open(int id) {
        auto s = std::dynamic_pointer_cast<korvane::LimitedOnSale>(
            LayerManager::createLayer("LimitedOnSale", nullptr, engine::Value(id)));
        step(0);
        step(1.0f / 60);
        return s;
    }
    template <class T>
    static std::shared_ptr<T> at(const korvane::LimitedOnSale& s, const std::string& name) {
        return s.child<T>(name);
    }
    // A node that does not exist counts as not shown, just like a hidden one.
    static bool shown(const korvane::LimitedOnSale& s, const std::string& name) {
        auto n = s.child(name);
        return n && n->isVisible();
    }
    // Rows without a labName text are skipped, so the hint row never appears in the result. Tests
    // that care about the hint look at the first item's name instead.
    static std::vector<std::string> rowNames(const korvane::LimitedOnSale& s) {
        std::vector<std::string> names;
        for (const auto& row : s.contents()->getItems())
            if (auto name = std::dynamic_pointer_cast<ui::Text>(row->findChildByName("labName")))
                names.push_back(name->getString());
        return names;
    }
};

TEST_F(LimitedOnSaleTest, OpensOnTheGoldPackWithItsTabsPricesAndCountdown) {
    auto s = open(23);
    ASSERT_NE(s, nullptr);
    // Sorting gives 22, 21, 23, since the store packs come first and the dearer one leads. Opening
    // 23 then swaps it with 22.
    EXPECT_EQ(idsOf(s->tabs()), (std::vector<int>{23, 21, 22}));
    const auto tabs = s->tabButtons();
    ASSERT_EQ(tabs.size(), 3u);
    EXPECT_EQ(tabs[0]->getTitleText(), TT(korvane::txt::sales::HalfPriceResourcePack).text());
    // The tab on display takes no touches, so it cannot be tapped again; the others can.
    EXPECT_FALSE(tabs[0]->isTouchEnabled());
    EXPECT_TRUE(tabs[1]->isTouchEnabled());
    EXPECT_EQ(at<ui::Text>(*s, "labTitle")->getString(), TT(korvane::txt::sales::HalfPriceResourcePack).text());
    EXPECT_EQ(at<ui::Text>(*s, "labRestTime")->getString(), "01:02:05");
    // 200 of 400 gives the argument 5.0, passed as a floating value just as the screen's text
    // expects it.
    EXPECT_EQ(at<ui::Text>(*s, "labDiscount")->getString(),
              korvane::TF(korvane::txt::sales::N2g10Price, {engine::Value(5.0)}).text());
    EXPECT_TRUE(shown(*s, "labOldPrice"));
    EXPECT_EQ(at<ui::Text>(*s, "labOldPrice")->getString(), "400");
    EXPECT_EQ(at<ui::Text>(*s, "labPrice")->getString(), "200");
    EXPECT_TRUE(shown(*s, "imgGold"));
    EXPECT_TRUE(shown(*s, "labExtraGold"));
    EXPECT_NE(at<ui::Text>(*s, "labExtraGold")->getString().find("100"), std::string::npos);
    // Experience, energy, then the items in order; the card entry makes no row; a gold pack has no hint.
    EXPECT_EQ(rowNames(*s), (std::vector<std::string>{TT(korvane::txt::things::Experience).text(),
                                                      TT(korvane::txt::things::Energy).text(), itemName(9002),
                                                      TT(korvane::txt::things::Diamonds).text()}));
    // The countdown follows the clock, a second at a time.
    clock->setWall(static_cast<double>(kNow) + 1.1);
    advance(0.5f);
    EXPECT_EQ(at<ui::Text>(*s, "labRestTime")->getString(), "01:02:05");  // the last second's refresh holds
    advance(0.6f);
    EXPECT_EQ(at<ui::Text>(*s, "labRestTime")->getString(), "01:02:04");
}

TEST_F(LimitedOnSaleTest, AStorePackShowsItsTablePriceAndTheFirstPurchaseHint) {
    // The store has to be loaded before the screen opens, because the pack's price is read from
    // the store's products. The next test opens the same pack without this call and gets "--".
    korvane::SDK::load();
    auto s = open(21);
    EXPECT_EQ(s->shownId(), 21);
    for (const char* hidden :
         {"labOldCaption", "imgOldGold", "imgOldRmb", "labOldPrice", "imgStrike", "imgGold", "labExtraGold", "labSign"})
        EXPECT_FALSE(shown(*s, hidden)) << hidden;
    EXPECT_EQ(at<ui::Text>(*s, "labPrice")->getString(), "2.99");  // the product table's, never "18"
    ASSERT_FALSE(s->contents()->getItems().empty());
    EXPECT_EQ(s->contents()->getItems().front()->getName(), "hintRow");
    EXPECT_EQ(rowNames(*s), (std::vector<std::string>{TT(korvane::txt::things::Oil).text(), itemName(9003)}));
    // A purchase record with money paid drops the hint.
    korvane::proto::RMBPurchasesProto paid;
    paid.set_paidrmb(6);
    feed(svr::S2C_RMB_PURCHASES_CHANGED, paid);
    EXPECT_NE(s->contents()->getItems().front()->getName(), "hintRow");

    // Buying hands the pack's product and the activity to the store: here the bill for the server.
    sent.clear();
    s->buy();
    ASSERT_EQ(sentIds(), std::vector<int>{svr::C2S_GET_BILL});
    const auto bill = nlohmann::json::parse(last<korvane::proto::StringValueProto>(svr::C2S_GET_BILL).value());
    // The product is looked up by the key made from the price, "giftpack" plus 18, while the
    // activity id travels beside it in the bill.
    EXPECT_EQ(bill["productid"], korvane::SDK::channel()->getProductIdStringFromCustomId(std::string("giftpack18")));
    EXPECT_EQ(bill["activityid"], 21);
    // The button stays disabled once the bill is out, so a second tap cannot start another
    // purchase of the same pack.
    EXPECT_FALSE(at<ui::Button>(*s, "btnBuy")->isEnabled());
}

// With no store loaded, buying ends in a popup. The button has to stay enabled, since no purchase
// is under way and no answer will come to enable it again. The last check also covers the opening:
// a pack whose list is already held is drawn without a request.
TEST_F(LimitedOnSaleTest, AStorePackWithoutAStoreSaysSoAndShowsNoPrice) {
    auto s = open(21);
    EXPECT_EQ(at<ui::Text>(*s, "labPrice")->getString(), "--");
    s->buy();
    EXPECT_NE(LayerManager::getModal("Popup11"), nullptr);
    EXPECT_TRUE(at<ui::Button>(*s, "btnBuy")->isEnabled());
    EXPECT_TRUE(sent.empty());
}

TEST_F(LimitedOnSaleTest, GoldPackBuyChecksGoldThenWaitsForItsConfirmation) {
    auto s = open(23);
    // 150 is short of the price of 200, so the refusal happens on the client with a notice and no
    // message goes out.
    record().set_gold1(150);
    s->buy();
    EXPECT_TRUE(noticed(1904));
    EXPECT_TRUE(sent.empty());
    EXPECT_TRUE(at<ui::Button>(*s, "btnBuy")->isEnabled());

    // Both kinds of gold count towards the price: 150 + 60 = 210 covers 200, though neither does
    // alone.
    record().set_gold2(60);
    s->buy();
    ASSERT_EQ(sentIds(), std::vector<int>{svr::C2S_BUY_LIMITED_TIME_GIFTPACK});
    const auto body = last<korvane::proto::IntValuesProto>(svr::C2S_BUY_LIMITED_TIME_GIFTPACK);
    ASSERT_EQ(body.values_size(), 1);
    EXPECT_EQ(body.values(0), 23);
    // From the request to its confirmation the screen is masked and the button disabled, so
    // nothing else can be bought in between.
    EXPECT_TRUE(masked());
    EXPECT_FALSE(at<ui::Button>(*s, "btnBuy")->isEnabled());

    // Another activity's confirmation changes nothing; its own marks the pack bought.
    korvane::proto::VariableValueProto gotten;
    // Pack 21 is a real tab of this screen, so the confirmation must be matched by activity id and
    // not merely by its kind. Only the one for 23 lifts the mask.
    gotten.set_id(21);
    gotten.set_value(1);
    feed(svr::S2C_NORMAL_ACTIVITY_GOTTEN, gotten);
    EXPECT_TRUE(masked());
    gotten.set_id(23);
    feed(svr::S2C_NORMAL_ACTIVITY_GOTTEN, gotten);
    EXPECT_FALSE(masked());
    EXPECT_TRUE(s->pack().gotten());
    EXPECT_EQ(at<ui::Text>(*s, "labCaption")->getString(), TT(korvane::txt::shop::Bought).text());
    EXPECT_FALSE(shown(*s, "labPrice"));
    EXPECT_FALSE(at<ui::Button>(*s, "btnBuy")->isEnabled());
}

TEST_F(LimitedOnSaleTest, BuyingOutsideTheWindowIsRefusedOnScreen) {
    // Takes the place of the list from SetUp with one that ended 10 s ago. The brief of 23 still
    // runs for two hours, so it is the item list's window that closes the sale.
    hold(items(23, 8, 200, 400, rewardOf(0, 0, 0, {}), kNow - 10));
    auto s = open(23);
    EXPECT_EQ(at<ui::Text>(*s, "labRestTime")->getString(), "00:00:00");
    // More than the price of 200, so the refusal can only come from the window and not from the
    // gold check.
    record().set_gold1(1000);
    s->buy();
    EXPECT_TRUE(noticed(9894));
    EXPECT_FALSE(at<ui::Button>(*s, "btnBuy")->isEnabled());
    EXPECT_TRUE(sent.empty());
}

TEST_F(LimitedOnSaleTest, TabsShowHeldListsAskForMissingOnesAndIgnoreStrangers) {
    auto s = open(23);
    sent.clear();
    // Tab indexes follow the order 23, 21, 22, so 1 is pack 21 and 2 is pack 22.
    s->tapTab(1);  // 21: held, shown at once
    EXPECT_EQ(s->shownId(), 21);
    EXPECT_TRUE(sent.empty());
    // 22 is not held: nothing within a second of the last list shown...
    s->tapTab(2);
    EXPECT_TRUE(sent.empty());
    EXPECT_EQ(s->shownId(), 21);
    // ... and a request after it.
    s->tapTab(1);
    // The taps so far all ran at kNow; with the clock at kNow + 2 the next one is past the
    // one-second wait and may ask the server.
    clock->setWall(static_cast<double>(kNow) + 2);
    s->tapTab(2);
    EXPECT_EQ(sentIds(), std::vector<int>{svr::C2S_NORMAL_ACTIVITY_GET_ITEM_LIST});
    // An item list of an activity the screen does not show as a tab is not drawn over the pack.
    feed(svr::S2C_NORMAL_ACTIVITY_ITEM_LIST, items(77, 8, 5, 10, rewardOf(0, 0, 0, {})));
    EXPECT_EQ(s->shownId(), 21);
    // The list that was asked for arrives, and only now does the screen leave 21. A tap on a tab
    // without a held list does not change the pack by itself.
    feed(svr::S2C_NORMAL_ACTIVITY_ITEM_LIST, items(22, 4, 60, 128, rewardOf(0, 0, 0, {{1, 9004, 5}})));
    EXPECT_EQ(s->shownId(), 22);
    // A pack whose full price is 0 hides its discount; a reward of kinds without rows shows none.
    feed(svr::S2C_NORMAL_ACTIVITY_ITEM_LIST,
         items(22, 4, 60, 0, rewardOf(0, 0, 0, {{0, 1, 1}, {3, 0, 9}, {4, 0, 1}, {7, 0, 2}})));
    // With a full price of 0 there is no discount argument, so the label is hidden instead of
    // being filled with a number. The feed repeats id 22, which shows that a new list for the pack
    // on display redraws it.
    EXPECT_FALSE(shown(*s, "labDiscount"));
    EXPECT_TRUE(rowNames(*s).empty());
}

// ---- the goal list ----------------------------------------------------------------------------------------

class GoalListTest : public activitytest::ActivityTest {
protected:
    static NormalActivityItemProto goal(int id, std::int64_t v1, std::int64_t v2, bool gotten, const RewardProto& r,
                                        const std::string& title = "") {
        NormalActivityItemProto s;
        s.set_id(id);
        s.set_value1(v1);
        s.set_value2(v2);
        s.set_gotten(gotten);
        s.set_title(title);
        *s.mutable_reward() = r;
        return s;
    }
    // The list is stored before the layer is created, because the layer is handed only the brief
    // and finds its steps under the same id. Opening a building goal this way sends nothing, which
    // the claim test depends on when it compares all sent ids. The ten frames give the screen time
    // to build its rows.
    std::shared_ptr<korvane::GrandTotalRechargeLayer> open(int id, int type,
                                                           const std::vector<NormalActivityItemProto>& steps) {
        auto l = std::make_shared<NormalActivityItemsProto>();
        l->set_id(id);
        for (const auto& s : steps) *l->add_items() = s;
        korvane::Player::instance().activityList.onGetActivityItemList(l);
        auto b = std::make_shared<NormalActivityBriefProto>(briefSales(id, type, 0));
        auto screen = std::dynamic_pointer_cast<korvane::GrandTotalRechargeLayer>(
            LayerManager::createLayer("GrandTotalRechargeLayer", nullptr, engine::Value(engine::MessagePtr(b))));
        for (int i = 0; i < 10; ++i) step(1.0f / 60);
        return screen;
    }
    // A label that is not there reads as "?", which sets it apart from one that is present but
    // empty.
    static std::string textOf(const engine::Node& row, const char* name) {
        auto t = std::dynamic_pointer_cast<ui::Text>(row.findChildByName(name));
        return t ? t->getString() : std::string("?");
    }
    static std::shared_ptr<ui::Button> claimOf(const engine::Node& row) {
        return std::dynamic_pointer_cast<ui::Button>(row.findChildByName("btnGet"));
    }
    // Counts btnIcon1, btnIcon2 and so on up to the first number without a node, so it is right
    // only while the icons are numbered without gaps.
    static std::size_t icons(const engine::Node& row) {
        std::size_t n = 0;
        for (int k = 1; row.findChildByName("btnIcon" + std::to_string(k)); ++k) ++n;
        return n;
    }
};

TEST_F(GoalListTest, BuildingGoalsShowProgressByLevelAndClaimInPlace) {
    using T = korvane::mdl::NormalActivityType::Value;
    const auto gold = rewardOf(30, 0, 0, {});
    auto s = open(1207, T::bldgLevel,
                  {goal(1, 5006, 0, true, gold, "5"), goal(2, 10008, 0, false, gold, "10"),
                   goal(3, 10012, 0, false, gold, "Level 10")});
    ASSERT_EQ(s->rows().size(), 3u);
    EXPECT_EQ(s->child<ui::Text>("labScreenTitle")->getString(), TT(korvane::txt::sales::CommandCentreGoals).text());
    // The claimed step goes last; the others keep the server's order.
    std::vector<std::int64_t> ids;
    for (const auto& st : s->steps()) ids.push_back(st.id());
    EXPECT_EQ(ids, (std::vector<std::int64_t>{2, 3, 1}));
    const auto& short_ = *s->rows()[0];
    const auto& ready = *s->rows()[1];
    const auto& done = *s->rows()[2];
    EXPECT_EQ(textOf(short_, "labCur"), "8");
    EXPECT_EQ(textOf(short_, "labTarget"), "/10");
    // The colour of the present level tells a goal that is short from one that is reached; one
    // channel of each is enough to tell them apart here.
    EXPECT_EQ(std::dynamic_pointer_cast<ui::Text>(short_.findChildByName("labCur"))->getTextColor().r, 254);
    EXPECT_FALSE(claimOf(short_)->isEnabled());
    EXPECT_EQ(textOf(ready, "labCur"), "12");
    EXPECT_EQ(std::dynamic_pointer_cast<ui::Text>(ready.findChildByName("labCur"))->getTextColor().g, 229);
    EXPECT_TRUE(claimOf(ready)->isEnabled());
    EXPECT_EQ(textOf(ready, "labTitle"),
              korvane::TF(korvane::txt::sales::CommandCentreLevel, {engine::Value(std::string("10"))}).text());
    EXPECT_EQ(claimOf(done)->getTitleText(), TT(korvane::txt::mail::Claimed).text());

    s->claim(3);
    ASSERT_EQ(sentIds(), std::vector<int>{svr::C2S_NORMAL_ACTIVITY_GET_REWARD});
    const auto body = last<korvane::proto::VariableValueProto>(svr::C2S_NORMAL_ACTIVITY_GET_REWARD);
    // The claim names the activity in id and the step in value, and the confirmation comes back in
    // the same shape.
    EXPECT_EQ(body.id(), 1207);
    EXPECT_EQ(body.value(), 3);
    EXPECT_TRUE(masked());
    korvane::proto::VariableValueProto gotten;
    // The step number is the same and only the activity differs, so a screen that compared steps
    // alone would wrongly mark its row as claimed.
    gotten.set_id(1102);
    gotten.set_value(3);
    feed(svr::S2C_NORMAL_ACTIVITY_GOTTEN, gotten);  // another activity's
    EXPECT_TRUE(masked());
    EXPECT_TRUE(claimOf(ready)->isEnabled());
    gotten.set_id(1207);
    feed(svr::S2C_NORMAL_ACTIVITY_GOTTEN, gotten);
    EXPECT_FALSE(masked());
    // The row is fetched again from rows() instead of through ready, so the check also holds if
    // the claim replaced the node.
    EXPECT_EQ(claimOf(*s->rows()[1])->getTitleText(), TT(korvane::txt::mail::Claimed).text());
    EXPECT_FALSE(claimOf(*s->rows()[1])->isEnabled());
    // stepOrder would put a claimed step last, but that order applies when the list is opened.
    // After a claim the row keeps its index, so it does not jump away under the player's finger.
    EXPECT_EQ(s->steps()[1].id(), 3);  // in place
}

TEST_F(GoalListTest, IconCapsAndOrderByActivityType) {
    using T = korvane::mdl::NormalActivityType::Value;
    // six makes 3 + 3 = 6 possible icons and many makes 3 + 7 = 10, so each cap is met by a reward
    // that exceeds it: 5, 4, 6 and 8. The last case stays below the cap of 8 and shows all six.
    const auto six = rewardOf(100, 200, 3, {{1, 9001, 1}, {1, 9002, 1}, {8, 0, 9}});
    const auto many = rewardOf(100, 200, 3,
                               {{1, 9001, 1}, {1, 9002, 1}, {8, 0, 9}, {9, 0, 9}, {10, 0, 9}, {11, 0, 9}, {12, 0, 9}});
    struct Case {
        int type;
        RewardProto reward;
        std::size_t want;
    };
    const Case cases[] = {{T::guildPowerRank, six, 5},
                          {T::dailyOnlineTime, six, 4},
                          {T::playerPowerRank, many, 6},
                          {T::charge, many, 8},
                          {T::charge, six, 6}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        // The id differs for each type, so every case has its own item list.
        auto s = open(3000 + c.type, c.type, {goal(1, 10, 0, false, c.reward, "1-3")});
        ASSERT_EQ(s->rows().size(), 1u);
        EXPECT_EQ(icons(*s->rows()[0]), c.want);
        EXPECT_EQ(s->card(0, 0)["itemName"].asText(), TT(korvane::txt::things::Gold).text());  // gold leads
        // The layer is closed before the next case opens the same one with another brief.
        LayerManager::removeLayer("GrandTotalRechargeLayer");
    }
    // Gold 0: experience first, the item second.
    auto s = open(3100, T::charge, {goal(1, 10, 0, false, rewardOf(0, 500, 0, {{1, 9001, 2}}))});
    // An amount of 0 takes no place: without gold the experience moves up to index 0 and the item
    // follows at 1.
    EXPECT_EQ(s->card(0, 0)["itemName"].asText(), TT(korvane::txt::things::Experience).text());
    EXPECT_EQ(s->card(0, 1)["itemName"].asText(), itemName(9001));
    EXPECT_EQ(s->card(0, 1)["count"].asInt(), 2);
}

TEST_F(GoalListTest, RankPanelTakesOnlyTheReplyToItsOwnRequest) {
    using T = korvane::mdl::NormalActivityType::Value;
    auto s = open(1911, T::playerPowerRank, {goal(1, 0, 0, false, rewardOf(10, 0, 0, {}), "1")});
    const auto ask = last<korvane::proto::IntValuesProto>(svr::C2S_GET_RANKING_LIST);
    ASSERT_EQ(ask.values_size(), 3);
    EXPECT_EQ(std::vector<int>(ask.values().begin(), ask.values().end()), (std::vector<int>{2, 0, 1}));
    // Rank lists offer nothing to claim by hand, so the button is hidden and not just disabled.
    EXPECT_FALSE(claimOf(*s->rows()[0])->isVisible());
    korvane::proto::RankListProto reply;
    // Ranks arrive counted from 0 and are shown from 1: 0 reads "1" and 41 reads "42". 999999
    // stands for no rank and gets a text instead of a number.
    reply.mutable_playerentry()->set_rank(0);
    reply.mutable_playerentry()->set_rankvalue(2'500'000);
    feed(svr::S2C_RANKING_LIST, reply);
    EXPECT_EQ(s->child<ui::Text>("labRank")->getString(), "1");
    EXPECT_EQ(s->child<ui::Text>("labPower")->getString(), "2.50M");
    // A later reply answers someone else's request (a rankings page): the panel keeps its labels.
    reply.mutable_playerentry()->set_rank(999999);
    // The panel sent one request and has had its reply, so this second one is not its own. Were it
    // taken, the label would turn to the text for no rank.
    feed(svr::S2C_RANKING_LIST, reply);
    EXPECT_EQ(s->child<ui::Text>("labRank")->getString(), "1");
    EXPECT_EQ(sales::rankText(999999), TT(korvane::txt::battle::NotRanked).text());
    EXPECT_EQ(sales::rankText(41), "42");

    // The rank button opens the power board with one request only.
    sent.clear();
    s->tapRankButton();
    auto board = std::dynamic_pointer_cast<korvane::RankingLayer>(LayerManager::live("RankingLayer"));
    ASSERT_NE(board, nullptr);
    EXPECT_EQ(board->board(), 2);
    // The count starts from the clear above, so the one request belongs to opening the board; the
    // panel must not add a second.
    EXPECT_EQ(sentCount(svr::C2S_GET_RANKING_LIST), 1u);
}

TEST_F(GoalListTest, LegionRankButtonWithoutALegionOpensTheListAlone) {
    using T = korvane::mdl::NormalActivityType::Value;
    auto s = open(2012, T::guildPowerRank, {goal(1, 0, 0, false, rewardOf(10, 0, 0, {}), "1")});
    EXPECT_EQ(sentCount(svr::C2S_GET_GUILD_RANKING_LIST), 1u);
    korvane::proto::GuildRankListProto none;  // no selfEntry: labels kept
    // A reply without an entry for the player's own legion leaves the placeholder in the label,
    // where reading the absent entry would have shown a default rank.
    feed(svr::S2C_GUILD_RANKING_LIST, none);
    EXPECT_EQ(s->child<ui::Text>("labRank")->getString(), "---");
    s->tapRankButton();
    auto legions = std::dynamic_pointer_cast<korvane::LegionListLayer>(LayerManager::live("ArmyGroupLayer"));
    ASSERT_NE(legions, nullptr);
    // The list has to be the top layer: no ranking board may be opened over it for a player
    // without a legion.
    EXPECT_EQ(LayerManager::stack().back(), "ArmyGroupLayer");
}

// The goal lists' fixed rewards: the name under the icon and the card's name and text each come from their own
// texts (prestige reads differently under its icon than on its card).
TEST_F(GoalListTest, FixedRewardsTakeTheirOwnNamesAndCards) {
    struct Case {
        const char* what;
        RewardProto reward;
        const char* icon;
        int name, cardName, cardDesc;
    };
    // The three numbers are text ids for the name under the icon, the card's name and the card's
    // description. Gold and energy use one name for both places, while the others differ: diamonds
    // take 9437 under the icon and 1702 on the card.
    const Case cases[] = {
        {"gold", rewardOf(10, 0, 0, {}), "jinbi1.png", 1701, 1701, 802},
        {"experience", rewardOf(0, 10, 0, {}), "zhandoujingyan.png", 2008, 1839, 9701},
        {"energy", rewardOf(0, 0, 10, {}), "nengliang1.png", 1840, 1840, 9701},
        {"prestige", rewardOf(0, 0, 0, {{5, 0, 10}}), "shengwang.png", 9593, 1731, 9703},
        {"diamond", rewardOf(0, 0, 0, {{8, 0, 10}}), "Itembaoshi.png", 9437, 1702, 9704},
        {"oil", rewardOf(0, 0, 0, {{9, 0, 10}}), "Itemyou.png", 2200, 1705, 9704},
        {"copper", rewardOf(0, 0, 0, {{10, 0, 10}}), "Itemtong.png", 2201, 1704, 9704},
        {"iron", rewardOf(0, 0, 0, {{11, 0, 10}}), "Itemtie.png", 2203, 1703, 9704},
        {"silicon", rewardOf(0, 0, 0, {{12, 0, 10}}), "Itemgui.png", 2202, 1706, 9704},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto looks = sales::rewardLooks(c.reward, sales::Screen::Goal);
        // Exactly one look per case also shows that the amounts left at 0 produce no entry of
        // their own.
        ASSERT_EQ(looks.size(), 1u);
        EXPECT_EQ(looks[0].icon, c.icon);
        EXPECT_EQ(looks[0].frame, "gWhite.png");
        EXPECT_EQ(looks[0].name, TT(c.name).text());
        EXPECT_EQ(looks[0].card["itemName"].asText(), TT(c.cardName).text());
        EXPECT_EQ(looks[0].card["desc"].asText(), TT(c.cardDesc).text());
        EXPECT_EQ(looks[0].count, 10);
    }
    // Reward kinds without an icon on these lists get neither icon nor card.
    EXPECT_TRUE(sales::rewardLooks(rewardOf(0, 0, 0, {{0, 1, 1}, {2, 0, 5}, {3, 0, 5}, {4, 0, 5}, {7, 0, 5}}),
                                   sales::Screen::Goal)
                    .empty());
}

}  // namespace
