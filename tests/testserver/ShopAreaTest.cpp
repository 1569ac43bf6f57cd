// The test server's shop, bag, VIP and store answers, from the player's state: gold spent and items granted,
// items used and applied (equipment boxes opened, the base moved), VIP boxes once per level with all they
// hold, bills that credit gold, VIP experience and cards, and the cards' daily claims.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "testserver/GameState.h"
#include "testserver/Rewards.h"
#include "tests/testserver/AreaTurn.h"

namespace {

using nlohmann::json;
using testserver::PlayerState;

// Runs a request's handler on the state; the answers' names, in order.
std::vector<std::string> runShopArea(PlayerState& s, const std::string& request, const json& body, json* last = nullptr,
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
    EXPECT_EQ(runShopArea(s, "C2S_BUY_ITEM", {{"id", 3100}, {"value", 3}}, &purchased),
              (Names{"S2C_GOLD1_CHANGE", "S2C_GOLD2_CHANGE", "S2C_ITEM_NUM_CHANGE", "S2C_ITEM_PURCHASED"}));
    EXPECT_EQ(s.gold1, 0);
    EXPECT_EQ(s.gold2, 95);
    EXPECT_EQ(s.items[9160], 3);
    EXPECT_EQ(purchased, (json{{"id", 9160}, {"value", 3}}));
    // Refused: not enough gold, no such row, a count out of range; nothing changes.
    for (const json& body : {json{{"id", 3100}, {"value", 10}}, json{{"id", 1}, {"value", 1}},
                             json{{"id", 3100}, {"value", 0}}, json::array()}) {
        EXPECT_TRUE(runShopArea(s, "C2S_BUY_ITEM", body).empty()) << body.dump();
        EXPECT_EQ(s.gold(), 95);
    }
}

TEST(ShopArea, UsingTakesTheItemsAndAppliesThem) {
    PlayerState s;
    s.iron = 5;
    s.items[9160] = 3;  // iron x1000
    s.items[9201] = 1;  // shield: buff 11 for 8 hours
    EXPECT_EQ(runShopArea(s, "C2S_USE_ITEM", {{"values", json::array({"9160", "2"})}}),
              (Names{"S2C_ITEM_NUM_CHANGE", "S2C_RESOURCE_CHANGED", "S2C_ITEM_CONSUMED"}));
    EXPECT_EQ(s.items[9160], 1);
    EXPECT_EQ(s.iron, 2005);
    json buff;
    const auto names = runShopArea(s, "C2S_USE_ITEM", {{"values", {9201, 1}}});
    EXPECT_EQ(names, (Names{"S2C_ITEM_NUM_CHANGE", "S2C_BUFF_STATUS_CHANGED", "S2C_ITEM_CONSUMED"}));
    EXPECT_EQ(s.items.count(9201), 0u);  // used up
    EXPECT_TRUE(runShopArea(s, "C2S_USE_ITEM", {{"values", {9201, 1}}}).empty());
    EXPECT_TRUE(runShopArea(s, "C2S_USE_ITEM", {{"values", {9160, 2}}}).empty());
    EXPECT_EQ(s.items[9160], 1);
}

TEST(ShopArea, VipBoxesOncePerLevelForTheLevelAndTheGold) {
    PlayerState s;
    s.vip = 2;
    s.gold1 = 250;
    // refId 700 + 2 * level + type: 704 the free box of VIP 2, 705 its discount box (300 gold), 706 VIP 3's.
    EXPECT_TRUE(runShopArea(s, "C2S_BUY_VIP_BOX", {{"value", 706}}).empty());
    EXPECT_TRUE(runShopArea(s, "C2S_BUY_VIP_BOX", {{"value", 705}}).empty());  // 300 gold
    json vip;
    const auto names = runShopArea(s, "C2S_BUY_VIP_BOX", {{"value", 704}}, &vip);
    ASSERT_FALSE(names.empty());
    EXPECT_EQ(names.back(), "S2C_BUY_VIP_BOX_SUCCEEDED");
    EXPECT_EQ(vip["freeGiftIndex"]["values"], json({2}));
    EXPECT_TRUE(runShopArea(s, "C2S_BUY_VIP_BOX", {{"value", 704}}).empty());  // taken at this level
    s.gold2 = 50;
    EXPECT_EQ(runShopArea(s, "C2S_BUY_VIP_BOX", {{"value", 705}}, &vip).back(), "S2C_BUY_VIP_BOX_SUCCEEDED");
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
    const Names paid = runShopArea(s, "C2S_GET_BILL", {{"value", pay.dump()}}, nullptr, now);
    ASSERT_GE(paid.size(), 4u);
    EXPECT_EQ(Names(paid.begin(), paid.begin() + 4),
              (Names{"S2C_RMB_PURCHASES_CHANGED", "S2C_VIP_CHANGE", "S2C_GOLD1_CHANGE", "S2C_GOLD2_CHANGE"}));
    // The first recharge's rewards come with it: the general and the three items its offer shows.
    ASSERT_EQ(s.generalCards.size(), 1u);
    EXPECT_EQ(s.generalCards[0].staticId, 500005);
    EXPECT_EQ(s.itemCount(9602), 100);
    EXPECT_EQ(s.itemCount(1603), 1);
    EXPECT_EQ(s.itemCount(4101), 100);
    EXPECT_EQ(s.gold1, 60);
    EXPECT_EQ(s.gold2, 66);
    EXPECT_EQ(s.purchases[1], 1);
    EXPECT_EQ(s.vip, 1);  // 60 experience
    // The iOS bill form; the second purchase of the pack gives only its bonus.
    runShopArea(s, "C2S_GET_BILL", {{"value", "com.ostrevane.marchofcinder.gold1-"}}, nullptr, now);
    EXPECT_EQ(s.gold2, 72);
    EXPECT_EQ(s.itemCount(9602), 100);  // the first recharge's rewards come once
    // The weekly card runs 7 days and refuses a second purchase while it runs.
    json card;
    const json week{{"productid", "x.gold40"}};
    EXPECT_EQ(runShopArea(s, "C2S_GET_BILL", {{"value", week.dump()}}, &card, now),
              (Names{"S2C_RMB_PURCHASES_CHANGED", "S2C_VIP_CHANGE", "S2C_WEEKLY_CARD_CHANGED"}));
    EXPECT_EQ(card, (json{{"buyDay", today}, {"expireDay", today + 6}, {"lastClaimedDay", today - 1}}));
    EXPECT_TRUE(runShopArea(s, "C2S_GET_BILL", {{"value", week.dump()}}, nullptr, now).empty());
    EXPECT_TRUE(runShopArea(s, "C2S_GET_BILL", {{"value", "nothing"}}, nullptr, now).empty());
    // What was credited goes into the next enter-game record.
    json record;
    s.applyTo(record);
    const PlayerState again = PlayerState::fromEnterGame(record);
    EXPECT_EQ(again.purchases, s.purchases);
    EXPECT_EQ(again.weeklyCard.expireDay, today + 6);
    EXPECT_EQ(again.vipExp, s.vipExp);
}

TEST(ShopArea, VipBoxesGrantEquipmentAndTanksWhenTheStorageHasRoom) {
    PlayerState s;
    s.vip = 8;
    s.maxEquipCount = 1;
    s.equips.push_back({1001, 7, 1, 0, 0, 0, 0});
    // 716, VIP 8's free box: nine of item 9003, equipment 3005 and tank 401.
    EXPECT_TRUE(runShopArea(s, "C2S_BUY_VIP_BOX", {{"value", 716}}).empty());
    EXPECT_TRUE(s.freeGifts.empty());
    s.maxEquipCount = 2;
    std::vector<testserver::ScenarioMessage> out;
    EXPECT_EQ(areatest::run(s, "C2S_BUY_VIP_BOX", {{"value", 716}}, 1'700'000'000'000, &out),
              (Names{"S2C_ITEM_NUM_CHANGE", "S2C_EQUIP_ADD", "S2C_BASE_TANK_COUNT_CHANGED",
                     "S2C_SHOW_TANK_COUNT_REMINDER", "S2C_BUY_VIP_BOX_SUCCEEDED"}));
    // The tanks come with their reminder for the gain pop-ups: tank, count, 0 for a gain.
    ASSERT_EQ(out.size(), 5u);
    EXPECT_EQ(out[3].body, (json{{"values", {401, 1, 0}}}));
    EXPECT_EQ(s.itemCount(9003), 9);
    ASSERT_EQ(s.equips.size(), 2u);
    EXPECT_EQ(s.equips[1].id, 3005);
    EXPECT_EQ(s.equips[1].instId, 8);
    EXPECT_EQ(s.tanks(401), 1);
}

TEST(ShopArea, EquipmentBoxesOpenIntoPiecesOfTheirQuality) {
    PlayerState s;
    s.maxEquipCount = 3;
    s.items[99412] = 2;                                                             // two purple pieces each
    s.items[1708] = 1;                                                              // one green piece
    EXPECT_TRUE(runShopArea(s, "C2S_USE_ITEM", {{"values", {99412, 2}}}).empty());  // four pieces, room for three
    EXPECT_EQ(s.itemCount(99412), 2);
    EXPECT_EQ(runShopArea(s, "C2S_USE_ITEM", {{"values", {99412, 1}}}),
              (Names{"S2C_ITEM_NUM_CHANGE", "S2C_EQUIP_ADD", "S2C_EQUIP_ADD", "S2C_ITEM_CONSUMED"}));
    runShopArea(s, "C2S_USE_ITEM", {{"values", {1708, 1}}});
    ASSERT_EQ(s.equips.size(), 3u);
    const json& rows = testserver::GameData::instance().rows("equipsDataConfig");
    auto quality = [&](int id) {
        for (const json& r : rows)
            if (r["id"] == id) return r["ColorLvl"].get<int>();
        return 0;
    };
    EXPECT_EQ(quality(s.equips[0].id), 4);
    EXPECT_EQ(quality(s.equips[1].id), 4);
    EXPECT_NE(s.equips[0].id, s.equips[1].id);
    EXPECT_EQ(quality(s.equips[2].id), 2);
}

TEST(ShopArea, TheRelocationItemMovesTheBaseWhenNoTroopMarches) {
    PlayerState s;
    s.army.baseX = 312;
    s.army.baseY = 325;
    s.items[9102] = 2;
    s.army.movingTroops.push_back({{"uniqid", 1}});
    EXPECT_TRUE(runShopArea(s, "C2S_USE_ITEM", {{"values", {9102, 1}}}).empty());
    s.army.movingTroops.clear();
    json moved;
    const auto names = runShopArea(s, "C2S_USE_ITEM", {{"values", {9102, 1}}});
    EXPECT_EQ(names, (Names{"S2C_ITEM_NUM_CHANGE", "S2C_PLAYER_BASE_MOVED", "S2C_ITEM_CONSUMED"}));
    EXPECT_NE(std::pair(s.army.baseX, s.army.baseY), std::pair(312, 325));
    for (int v : {s.army.baseX, s.army.baseY}) {
        EXPECT_GE(v, 10);
        EXPECT_LT(v, 590);
    }
    EXPECT_EQ(s.itemCount(9102), 1);
}

TEST(ShopArea, CardsAreClaimedOnceADayWithinTheirTerm) {
    const std::int64_t day = 86'400'000, now = 1'700'000'000'000;
    const int today = static_cast<int>((now / 1000 + 28800) / 86400);
    PlayerState s;
    s.monthlyCard = {today, today + 29, today - 1};
    s.weeklyCard = {today - 7, today - 1, today - 2};  // ran out yesterday
    json card;
    EXPECT_EQ(runShopArea(s, "C2S_CLAIM_MONTHLY_CARD", json::object(), &card, now),
              (Names{"S2C_GOLD2_CHANGE", "S2C_MONTHLY_CARD_CHANGED"}));
    EXPECT_EQ(s.gold2, 120);
    EXPECT_EQ(card["lastClaimedDay"], today);
    EXPECT_TRUE(runShopArea(s, "C2S_CLAIM_MONTHLY_CARD", json::object(), nullptr, now + 1000).empty());
    EXPECT_FALSE(runShopArea(s, "C2S_CLAIM_MONTHLY_CARD", json::object(), nullptr, now + day).empty());
    EXPECT_TRUE(runShopArea(s, "C2S_CLAIM_WEEKLY_CARD", json::object(), nullptr, now).empty());
    s.weeklyCard = {today, today + 6, today - 1};
    EXPECT_EQ(runShopArea(s, "C2S_CLAIM_WEEKLY_CARD", json::object(), &card, now),
              (Names{"S2C_RESOURCE_CHANGED", "S2C_WEEKLY_CARD_CHANGED"}));
    EXPECT_EQ(std::vector<std::int64_t>({s.copper, s.iron, s.oil, s.si, s.diamond}),
              (std::vector<std::int64_t>{3090, 6180, 4630, 1550, 1550}));
    EXPECT_EQ(s.weeklyCard.lastClaimedDay, today);
}

TEST(Rewards, TextsAndRecordsListWhatTheServerKeeps) {
    using K = testserver::Reward::Kind;
    struct Case {
        std::string text;
        std::vector<std::pair<K, int>> kinds;  // kind and id of each entry read
    };
    const Case cases[] = {
        {"item:9001:2,equip:5003:1,tank:401:1", {{K::Item, 9001}, {K::Equip, 5003}, {K::Tank, 401}}},
        {"Gold:100,exp:5,part:1:1,general:500003:1", {{K::Gold, 0}, {K::Exp, 0}, {K::Part, 1}, {K::General, 500003}}},
        {"item:x:2,medal:3:1,item:9001,,gold", {}},  // broken, unknown and cut entries
    };
    for (const Case& c : cases) {
        std::vector<std::pair<K, int>> read;
        for (const auto& r : testserver::rewardsOfText(c.text)) read.emplace_back(r.kind, r.id);
        EXPECT_EQ(read, c.kinds) << c.text;
    }
    // A mail's record: silver and skill points (kind 7) are kept, a kind the server knows nothing of (4) is not;
    // an entry of 0 grants nothing.
    const json mail{{"experience", 5},
                    {"silver", 9},
                    {"items",
                     {{{"type", 7}, {"id", 0}, {"num", 3}},
                      {{"type", 4}, {"id", 0}, {"num", 3}},
                      {{"type", 14}, {"id", 1}, {"num", 1}},
                      {{"type", 1}, {"id", 9001}, {"num", 0}}}}};
    const auto rewards = testserver::rewardsOfMail(mail);
    ASSERT_EQ(rewards.size(), 4u);
    EXPECT_EQ(rewards[1].kind, K::Silver);
    EXPECT_EQ(rewards[2].kind, K::SkillPoint);
    EXPECT_EQ(rewards[3].kind, K::Part);

    // Parts, generals and tanks without a data row are left out; the rest is granted.
    PlayerState s;
    testserver::Turn turn{s, 0, {}};
    testserver::grantRewards(turn, {{K::Part, 1, 2}, {K::Part, 999, 1}, {K::General, 42, 1}, {K::Tank, 7, 1}});
    ASSERT_EQ(s.parts.parts.size(), 2u);
    EXPECT_EQ(s.parts.parts[1].instId, 2);
    EXPECT_TRUE(s.generalCards.empty());
    EXPECT_TRUE(s.army.tanksAtBase.empty());
    json record;
    s.applyTo(record);
    EXPECT_EQ(PlayerState::fromEnterGame(record).parts.parts.size(), 2u);
}

}  // namespace
