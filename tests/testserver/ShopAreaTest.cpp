// The test server's shop, bag, VIP and store answers, from the player's state: gold spent and items granted,
// items used and applied, VIP boxes once per level, bills that credit gold, VIP experience and cards.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "testserver/GameState.h"

namespace {

using nlohmann::json;
using testserver::PlayerState;

// Runs a request's handler on the state; the answers' names, in order.
std::vector<std::string> run(PlayerState& s, const std::string& request, const json& body, json* last = nullptr,
                             std::int64_t nowMs = 1'700'000'000'000) {
    const auto* handler = testserver::AreaHandlers::all().find(request);
    EXPECT_NE(handler, nullptr) << request;
    testserver::Turn turn{s, nowMs, {}};
    if (handler) (*handler)(body, turn);
    std::vector<std::string> names;
    for (const auto& m : turn.out) names.push_back(m.message);
    if (last && !turn.out.empty()) *last = turn.out.back().body;
    return names;
}

using Names = std::vector<std::string>;

TEST(ShopArea, BuyingSpendsBoughtGoldFirstAndGrantsTheItems) {
    PlayerState s;
    s.gold1 = 25;
    s.gold2 = 100;
    // Shop row 3100 sells item 9160 at 10 gold.
    json purchased;
    EXPECT_EQ(run(s, "C2S_BUY_ITEM", {{"id", 3100}, {"value", 3}}, &purchased),
              (Names{"S2C_GOLD1_CHANGE", "S2C_GOLD2_CHANGE", "S2C_ITEM_NUM_CHANGE", "S2C_ITEM_PURCHASED"}));
    EXPECT_EQ(s.gold1, 0);
    EXPECT_EQ(s.gold2, 95);
    EXPECT_EQ(s.items[9160], 3);
    EXPECT_EQ(purchased, (json{{"id", 9160}, {"value", 3}}));
    // Refused: not enough gold, no such row, a count out of range; nothing changes.
    for (const json& body : {json{{"id", 3100}, {"value", 10}}, json{{"id", 1}, {"value", 1}},
                             json{{"id", 3100}, {"value", 0}}, json::array()}) {
        EXPECT_TRUE(run(s, "C2S_BUY_ITEM", body).empty()) << body.dump();
        EXPECT_EQ(s.gold(), 95);
    }
}

TEST(ShopArea, UsingTakesTheItemsAndAppliesThem) {
    PlayerState s;
    s.iron = 5;
    s.items[9160] = 3;  // iron x1000
    s.items[9201] = 1;  // shield: buff 11 for 8 hours
    EXPECT_EQ(run(s, "C2S_USE_ITEM", {{"values", json::array({"9160", "2"})}}),
              (Names{"S2C_ITEM_NUM_CHANGE", "S2C_RESOURCE_CHANGED", "S2C_ITEM_CONSUMED"}));
    EXPECT_EQ(s.items[9160], 1);
    EXPECT_EQ(s.iron, 2005);
    json buff;
    const auto names = run(s, "C2S_USE_ITEM", {{"values", {9201, 1}}});
    EXPECT_EQ(names, (Names{"S2C_ITEM_NUM_CHANGE", "S2C_BUFF_STATUS_CHANGED", "S2C_ITEM_CONSUMED"}));
    EXPECT_EQ(s.items.count(9201), 0u);  // used up
    EXPECT_TRUE(run(s, "C2S_USE_ITEM", {{"values", {9201, 1}}}).empty());
    EXPECT_TRUE(run(s, "C2S_USE_ITEM", {{"values", {9160, 2}}}).empty());
    EXPECT_EQ(s.items[9160], 1);
}

TEST(ShopArea, VipBoxesOncePerLevelForTheLevelAndTheGold) {
    PlayerState s;
    s.vip = 2;
    s.gold1 = 250;
    // refId 700 + 2 * level + type: 704 the free box of VIP 2, 705 its discount box (300 gold), 706 VIP 3's.
    EXPECT_TRUE(run(s, "C2S_BUY_VIP_BOX", {{"value", 706}}).empty());
    EXPECT_TRUE(run(s, "C2S_BUY_VIP_BOX", {{"value", 705}}).empty());  // 300 gold
    json vip;
    const auto names = run(s, "C2S_BUY_VIP_BOX", {{"value", 704}}, &vip);
    ASSERT_FALSE(names.empty());
    EXPECT_EQ(names.back(), "S2C_BUY_VIP_BOX_SUCCEEDED");
    EXPECT_EQ(vip["freeGiftIndex"]["values"], json({2}));
    EXPECT_TRUE(run(s, "C2S_BUY_VIP_BOX", {{"value", 704}}).empty());  // taken at this level
    s.gold2 = 50;
    EXPECT_EQ(run(s, "C2S_BUY_VIP_BOX", {{"value", 705}}, &vip).back(), "S2C_BUY_VIP_BOX_SUCCEEDED");
    EXPECT_EQ(s.gold(), 0);
    EXPECT_EQ(vip["discountGiftIndex"]["values"], json({2}));
}

TEST(ShopArea, BillsCreditGoldVipAndCards) {
    PlayerState s;
    s.vip = 0;
    const std::int64_t now = 1'700'000'000'000;
    const int today = static_cast<int>((now / 1000 + 28800) / 86400);
    // The desktop store's "pay" record: pack 1's first purchase doubles.
    const json pay{{"productid", "com.ostrevane.marchofcinder.gold1"}, {"userid", "u"}, {"serverid", 1}};
    EXPECT_EQ(run(s, "C2S_GET_BILL", {{"value", pay.dump()}}, nullptr, now),
              (Names{"S2C_RMB_PURCHASES_CHANGED", "S2C_VIP_CHANGE", "S2C_GOLD1_CHANGE", "S2C_GOLD2_CHANGE"}));
    EXPECT_EQ(s.gold1, 60);
    EXPECT_EQ(s.gold2, 66);
    EXPECT_EQ(s.purchases[1], 1);
    EXPECT_EQ(s.vip, 1);  // 60 experience
    // The iOS bill form; the second purchase of the pack gives only its bonus.
    run(s, "C2S_GET_BILL", {{"value", "com.ostrevane.marchofcinder.gold1-"}}, nullptr, now);
    EXPECT_EQ(s.gold2, 72);
    // The weekly card runs 7 days and refuses a second purchase while it runs.
    json card;
    const json week{{"productid", "x.gold40"}};
    EXPECT_EQ(run(s, "C2S_GET_BILL", {{"value", week.dump()}}, &card, now),
              (Names{"S2C_RMB_PURCHASES_CHANGED", "S2C_VIP_CHANGE", "S2C_WEEKLY_CARD_CHANGED"}));
    EXPECT_EQ(card, (json{{"buyDay", today}, {"expireDay", today + 6}, {"lastClaimedDay", today - 1}}));
    EXPECT_TRUE(run(s, "C2S_GET_BILL", {{"value", week.dump()}}, nullptr, now).empty());
    EXPECT_TRUE(run(s, "C2S_GET_BILL", {{"value", "nothing"}}, nullptr, now).empty());
    // What was credited goes into the next enter-game record.
    json record;
    s.applyTo(record);
    const PlayerState again = PlayerState::fromEnterGame(record);
    EXPECT_EQ(again.purchases, s.purchases);
    EXPECT_EQ(again.weeklyCard.expireDay, today + 6);
    EXPECT_EQ(again.vipExp, s.vipExp);
}

}  // namespace
