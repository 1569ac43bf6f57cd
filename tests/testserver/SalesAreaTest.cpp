// The test server's sale packs and the goal lists beside them: the push after an enter-game, the batch of
// item lists, the gold pack bought once for gold, a store pack delivered by the shop's bill of its activity,
// and the goal lists' progress from the player's state.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/testserver/AreaTurn.h"
#include "testserver/GameState.h"

namespace {

using nlohmann::json;
using testserver::PlayerState;
using testserver::ScenarioMessage;
using Names = std::vector<std::string>;

// The clock in milliseconds, handed to each call instead of being read, so the results do not
// depend on when the tests run. The offsets added to it below are milliseconds too: 30 * 60'000 is
// 30 minutes.
constexpr std::int64_t kSalesAreaNow = 1'700'000'000'000;

// The first message of that name, or null when there is none, so callers assert on it before they
// read the body. The pointer goes into `out` and lasts only while that vector is neither changed
// nor destroyed.
const ScenarioMessage* named(const std::vector<ScenarioMessage>& out, const std::string& name) {
    for (const auto& m : out)
        if (m.message == name) return &m;
    return nullptr;
}

TEST(SalesArea, ThePushNamesTheRunningSalesAndTheOnlineGift) {
    PlayerState s;
    // pushSales is called directly on a turn, with no request behind it; what it sends collects in
    // t.out.
    testserver::Turn t{s, kSalesAreaNow, {}};
    testserver::pushSales(t);
    const auto* sales = named(t.out, "S2C_SALE_ACTIVITIES");
    ASSERT_NE(sales, nullptr);
    std::vector<std::int64_t> ids;
    for (const auto& v : sales->body["values"]) ids.push_back(v["id"].get<std::int64_t>());
    // Vectors compare element by element, so this fixes the order of the sales as well as their
    // ids.
    EXPECT_EQ(ids, (std::vector<std::int64_t>{1506, 1606, 1706}));
    const auto* online = named(t.out, "S2C_ONLINE_ACTIVITY");
    ASSERT_NE(online, nullptr);
    EXPECT_EQ(online->body["brief"]["type"], 13);
    // Reading the bodies as JSON would not show a field that the encoder rejects, so each pushed
    // message is encoded as well.
    for (const auto& m : t.out) EXPECT_NO_THROW(testserver::encodeScenarioMessage(m, std::nullopt)) << m.message;

    // The batch of the sale kinds holds their three packs, prices as kept.
    std::vector<ScenarioMessage> out;
    ASSERT_EQ(areatest::run(s, "C2S_NORMAL_GET_ACTIVITIES_ITEM_LIST_BATCH", {{"values", {4, 8}}}, kSalesAreaNow, &out),
              Names{"S2C_NORMAL_BATCH_ACTIVITY_ITEMS"});
    const json lists = out[0].body["activities"];
    // This has to stop the test on a short list: indexing a const json array past its end is
    // undefined, and lists[2] is read below.
    ASSERT_EQ(lists.size(), 3u);
    EXPECT_EQ(lists[0]["items"][0]["value1"], 18);
    EXPECT_EQ(lists[0]["items"][0]["value2"], 60);
    EXPECT_TRUE(lists[2]["items"][0].contains("reward"));
    EXPECT_NO_THROW(testserver::encodeScenarioMessage(out[0], std::nullopt));
}

TEST(SalesArea, TheGoldPackSellsOnceForItsPrice) {
    PlayerState s;
    // The pack costs 200, so 150 alone is refused; the 100 of gold2 added next brings the purse to
    // 250.
    s.gold1 = 150;
    EXPECT_TRUE(
        areatest::run(s, "C2S_BUY_LIMITED_TIME_GIFTPACK", {{"values", {1706}}}, kSalesAreaNow).empty());  // poor
    s.gold2 = 100;
    std::vector<ScenarioMessage> out;
    const auto sent = areatest::run(s, "C2S_BUY_LIMITED_TIME_GIFTPACK", {{"values", {1706}}}, kSalesAreaNow, &out);
    // Guards sent[0], sent[1] and back() below, which must not be read from a shorter list.
    ASSERT_GE(sent.size(), 3u);
    // The gold taken first, the pack's own rewards, then the pack marked bought.
    EXPECT_EQ(sent[0], "S2C_GOLD1_CHANGE");
    EXPECT_EQ(sent[1], "S2C_GOLD2_CHANGE");
    EXPECT_EQ(sent.back(), "S2C_NORMAL_ACTIVITY_GOTTEN");
    EXPECT_EQ(out.back().body, (json{{"id", 1706}, {"value", 1}}));
    // 250 less the price of 200 is 50, and the pack's own 100 gold makes 150.
    EXPECT_EQ(s.gold(), 250 - 200 + 100);
    EXPECT_EQ(s.itemCount(9002), 10);
    EXPECT_EQ(s.tanks(101), 5);
    struct Case {
        json body;
        const char* why;
    };
    // The empty list is written as json::array() because a bare {} would become null in the body.
    const Case refused[] = {{{{"values", {1706}}}, "bought already"},
                            {{{"values", {1506}}}, "a store pack"},
                            {{{"values", json::array()}}, "no activity"}};
    for (const auto& c : refused)
        EXPECT_TRUE(areatest::run(s, "C2S_BUY_LIMITED_TIME_GIFTPACK", c.body, kSalesAreaNow).empty()) << c.why;
    // The spending list counts the gold spent on it.
    areatest::run(s, "C2S_NORMAL_ACTIVITY_GET_ITEM_LIST", {{"value", 1802}}, kSalesAreaNow, &out);
    // `out` held the purchase's messages until now, so a size of 1 also relies on run replacing
    // its contents.
    ASSERT_EQ(out.size(), 1u);
    // The whole price of 200 counts; the 100 gold that the pack gave back is not taken off.
    EXPECT_EQ(out[0].body["items"][0]["value2"], 200);
    EXPECT_EQ(areatest::run(s, "C2S_NORMAL_ACTIVITY_GET_REWARD", {{"id", 1802}, {"value", 1}}, kSalesAreaNow).back(),
              "S2C_ACTIVITY_REWARD_COUNT");
    EXPECT_TRUE(
        areatest::run(s, "C2S_NORMAL_ACTIVITY_GET_REWARD", {{"id", 1802}, {"value", 2}}, kSalesAreaNow).empty());
    // Ranking bands are never claimed.
    EXPECT_TRUE(
        areatest::run(s, "C2S_NORMAL_ACTIVITY_GET_REWARD", {{"id", 1911}, {"value", 1}}, kSalesAreaNow).empty());
}

TEST(SalesArea, GoldPaidInAnyAreaCountsOnTheSpendingList) {
    const struct {
        const char* what;
        const char* request;
        json body;
        // A plain function pointer is enough, as the lambdas below capture nothing; each one gives
        // a fresh state what its request needs.
        void (*prepare)(PlayerState&);
    } cases[] = {
        {"a research finished with gold",
         "C2S_TECH_SPEEDUP_UPGRADE",
         {{"value", 1}},
         [](PlayerState& s) {
             testserver::TechState tech;
             tech.id = 1;
             // The research is under way, begun a minute ago with 30 minutes left, so there is
             // time for the gold to buy off.
             tech.startMs = kSalesAreaNow - 60'000;
             tech.endMs = kSalesAreaNow + 30 * 60'000;
             s.techs.push_back(tech);
         }},
        {"an arena token", "C2S_BUY_TOKEN", {{"value", 1}}, [](PlayerState& s) { s.vip = 1; }},
        {"a legion founded with gold",
         "C2S_CREATE_GUILD",
         {{"name", "Ash Wardens"}, {"joinType", 0}, {"createType", 0}},
         [](PlayerState& s) { s.level = 12; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        PlayerState s;
        s.gold1 = 300;
        s.gold2 = 1000;
        c.prepare(s);
        const auto sent = areatest::run(s, c.request, c.body, kSalesAreaNow);
        ASSERT_FALSE(sent.empty());
        EXPECT_EQ(sent[0], "S2C_GOLD1_CHANGE");
        // The price is read from the purse, 300 + 1000 before the request, so no case has to state
        // it. This holds only for requests that grant no gold themselves.
        const std::int64_t paid = 1300 - s.gold();
        // Without this, a request that took nothing would pass the next check as 0 equal to 0.
        EXPECT_GT(paid, 0);
        EXPECT_EQ(testserver::saleProgress(s, 1802, kSalesAreaNow), paid);
    }
}

TEST(SalesArea, AStorePackIsDeliveredByTheBillOfItsActivity) {
    PlayerState s;
    // The product of one pack with the activity of another: 1506 is sold as giftpack18, so the
    // bill is refused.
    const json ofAnother{{"productid", "com.ostrevane.marchofcinder.giftpack60"}, {"activityid", 1506}};
    EXPECT_TRUE(areatest::run(s, "C2S_GET_BILL", {{"value", ofAnother.dump()}}, kSalesAreaNow).empty());
    const json pay{{"productid", "com.ostrevane.marchofcinder.giftpack18"}, {"activityid", 1506}};
    std::vector<ScenarioMessage> out;
    // The bill travels as JSON text inside a string value, hence dump() and not a nested object.
    const auto sent = areatest::run(s, "C2S_GET_BILL", {{"value", pay.dump()}}, kSalesAreaNow, &out);
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent[0], "S2C_RMB_PURCHASES_CHANGED");
    EXPECT_EQ(out[0].body["paidRMB"], 18);
    EXPECT_EQ(out[0].body["purchasedProductIdCount"]["values"][0], (json{{"id", 10018}, {"value", 1}}));
    EXPECT_EQ(sent.back(), "S2C_NORMAL_ACTIVITY_GOTTEN");
    EXPECT_EQ(s.oil, 50000);
    EXPECT_EQ(s.itemCount(9003), 5);
    // Once only; the iOS form names the activity after the store id.
    EXPECT_TRUE(areatest::run(s, "C2S_GET_BILL", {{"value", pay.dump()}}, kSalesAreaNow).empty());
    EXPECT_EQ(
        areatest::run(s, "C2S_GET_BILL", {{"value", "com.ostrevane.marchofcinder.giftpack60-1606"}}, kSalesAreaNow)
            .back(),
        "S2C_NORMAL_ACTIVITY_GOTTEN");
    // 18 + 60: the two refused bills added nothing.
    EXPECT_EQ(s.paidRMB, 78);
}

TEST(SalesArea, OnlineGoalsCountFromTheEnterGameWithoutAPush) {
    PlayerState s;
    testserver::Turn entered{s, kSalesAreaNow, {}};
    // Entering the game is what starts the count; pushSales is not called here, so the progress
    // cannot depend on it.
    testserver::AreaHandlers::all().enteredGame(entered);
    // The later time is simply passed in: 30 * 60000 ms after entering gives 30, one for each
    // minute, with no timer run in between.
    EXPECT_EQ(testserver::saleProgress(s, 2113, kSalesAreaNow + 30 * 60000), 30);
}

}  // namespace
