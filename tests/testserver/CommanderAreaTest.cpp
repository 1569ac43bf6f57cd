// The test server's commander answers, from the player's state: energy purchases by VIP and day, prosperity
// for gold, rank and leadership upgrades, skills with books or gold, the daily rank boost, rename, portraits.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "testserver/GameState.h"

namespace {

using nlohmann::json;
using testserver::PlayerState;
using Names = std::vector<std::string>;

constexpr std::int64_t kNowMs = 1'700'000'000'000;
// The server's day runs on a clock 28800 s (eight hours) ahead of UTC, so this is 1,700,028,800 /
// 86400 = 19676, where plain UTC would give 19675. The tests compare stored days with this number.
constexpr int kToday = static_cast<int>((kNowMs / 1000 + 28800) / 86400);

// Looks the request up in the handler table and runs it on one fresh turn, so the state carries
// over between calls but the messages don't. The result is the message names in sending order; a
// request refused without an answer shows as an empty list.
Names runCommanderArea(PlayerState& s, const std::string& request, const json& body, json* last = nullptr,
                       std::int64_t nowMs = kNowMs) {
    const auto* handler = testserver::AreaHandlers::all().find(request);
    EXPECT_NE(handler, nullptr) << request;
    testserver::Turn turn{s, nowMs, {}};
    // EXPECT_NE records a missing handler but lets the run go on, so this check keeps a null
    // pointer from being called.
    if (handler) (*handler)(body, turn);
    Names names;
    for (const auto& m : turn.out) names.push_back(m.message);
    // With no message sent, the caller's value keeps what an earlier call put there, so read it
    // only after checking the names.
    if (last && !turn.out.empty()) *last = turn.out.back().body;
    return names;
}

TEST(CommanderArea, EnergyPurchasesFollowTheVipLevelAndTheServerDay) {
    PlayerState s;
    s.gold1 = 100;
    s.vip = 0;
    s.army.energy = 50;
    json count;
    EXPECT_EQ(runCommanderArea(s, "C2S_BUY_ENERGY", {{"value", 0}}, &count),
              (Names{"S2C_GOLD1_CHANGE", "S2C_ENERGY_CHANGE", "S2C_BUY_ENERGY_COUNT_CHANGE"}));
    EXPECT_EQ(s.gold1, 95);
    EXPECT_EQ(s.army.energy, 70);
    EXPECT_EQ(count, (json{{"count", 1}, {"lastday", kToday}}));
    // VIP 0: one a day; the next day it starts again at 5 gold.
    EXPECT_TRUE(runCommanderArea(s, "C2S_BUY_ENERGY", {{"value", 0}}).empty());
    EXPECT_FALSE(runCommanderArea(s, "C2S_BUY_ENERGY", {{"value", 0}}, nullptr, kNowMs + 86'400'000).empty());
    EXPECT_EQ(s.gold1, 90);
    // Full energy is the one thing against this purchase: 90 gold is left, and two days on the
    // day's purchase is still open.
    s.army.energy = 100;
    EXPECT_TRUE(runCommanderArea(s, "C2S_BUY_ENERGY", {{"value", 0}}, nullptr, kNowMs + 2 * 86'400'000).empty());
}

TEST(CommanderArea, ProsperityRankAndLeadership) {
    PlayerState s;
    s.gold2 = 30;
    s.commander.curProsperity = 0;
    s.commander.totalProsperity = 1000;
    EXPECT_EQ(runCommanderArea(s, "C2S_RECOVER_PROSPERITY", nullptr),
              (Names{"S2C_GOLD2_CHANGE", "S2C_PLAYER_PROSPERITY_CHANGED"}));
    EXPECT_EQ(s.gold2, 10);
    EXPECT_TRUE(runCommanderArea(s, "C2S_RECOVER_PROSPERITY", nullptr).empty());

    // Rank 1 needs level 10 and 200 diamonds for the next.
    s.level = 9;
    // 500 diamonds already cover the 200 at level 9, so the first refusal comes from the level
    // alone; at level 10 the same purse pays and keeps 300.
    s.diamond = 500;
    s.commander.militaryRank = 1;
    EXPECT_TRUE(runCommanderArea(s, "C2S_UPGRADE_MILITARY_RANK", {{"value", 0}}).empty());
    s.level = 10;
    EXPECT_EQ(runCommanderArea(s, "C2S_UPGRADE_MILITARY_RANK", {{"value", 0}}),
              (Names{"S2C_RESOURCE_CHANGED", "S2C_MILITARY_RANK_UP"}));
    EXPECT_EQ(s.diamond, 300);
    EXPECT_EQ(s.commander.militaryRank, 2);
    // The top rank asks for the level cap: no further rank.
    s.level = 80;
    s.diamond = 99999;
    s.commander.militaryRank = 8;
    EXPECT_TRUE(runCommanderArea(s, "C2S_UPGRADE_MILITARY_RANK", {{"value", 0}}).empty());

    // Leadership 0 at player level 4 (it needs 4): a manual first, then 28 gold.
    s.level = 4;
    // Both means of payment are at hand for the first upgrade. Only the item message comes back,
    // so the manual goes first and the 28 gold is still whole for the second upgrade, which takes
    // it to exactly 0.
    s.gold1 = 28;
    s.gold2 = 0;
    s.setItemCount(9105, 1);
    json result;
    EXPECT_EQ(runCommanderArea(s, "C2S_UPGRADE_LEADERSHIP_LEVEL", {{"value", 0}}, &result),
              (Names{"S2C_ITEM_NUM_CHANGE", "S2C_LEADERSHIP_LEVEL_CHANGED"}));
    EXPECT_EQ(result, (json{{"values", {1, 1}}}));
    EXPECT_TRUE(runCommanderArea(s, "C2S_UPGRADE_LEADERSHIP_LEVEL", {{"value", 0}}).empty());  // level 1 needs 5
    s.level = 5;
    EXPECT_EQ(runCommanderArea(s, "C2S_UPGRADE_LEADERSHIP_LEVEL", {{"value", 0}}),
              (Names{"S2C_GOLD1_CHANGE", "S2C_LEADERSHIP_LEVEL_CHANGED"}));
    EXPECT_EQ(s.gold1, 0);
}

TEST(CommanderArea, SkillsTakeBooksAndGoldForTheMissingOnes) {
    PlayerState s;
    s.level = 10;
    s.commander.skills[1] = 4;
    s.setItemCount(9104, 2);
    // Three books are missing and cost 27 together, 9 each, so 26 is one gold short: the call with
    // the flag set fails on the price, and the same call passes at 27.
    s.gold1 = 26;
    // 5 books needed, 2 held: 27 gold for the rest, and only with the gold flag.
    EXPECT_TRUE(runCommanderArea(s, "C2S_PLAYERSKILL_UPGRADE", {{"values", {1, 0}}}).empty());
    EXPECT_TRUE(runCommanderArea(s, "C2S_PLAYERSKILL_UPGRADE", {{"values", {1, 1}}}).empty());
    s.gold1 = 27;
    json done;
    EXPECT_EQ(runCommanderArea(s, "C2S_PLAYERSKILL_UPGRADE", {{"values", {1, 1}}}, &done),
              (Names{"S2C_GOLD1_CHANGE", "S2C_ITEM_NUM_CHANGE", "S2C_PLAYERSKILL_UPGRADE_FINISHED"}));
    EXPECT_EQ(done, (json{{"id", 1}, {"value", 5}}));
    EXPECT_EQ(s.itemCount(9104), 0);
    s.level = 5;
    EXPECT_TRUE(
        runCommanderArea(s, "C2S_PLAYERSKILL_UPGRADE", {{"values", {1, 1}}}).empty());  // level 6 needs player 6
    EXPECT_TRUE(runCommanderArea(s, "C2S_PLAYERSKILL_UPGRADE", {{"values", {99, 1}}}).empty());
    EXPECT_TRUE(runCommanderArea(s, "C2S_PLAYERSKILL_UPGRADE", json::array()).empty());
}

TEST(CommanderArea, RankBoostOnceADay) {
    PlayerState s;
    s.diamond = 1000;
    s.commander.rankExp = 30;
    EXPECT_EQ(runCommanderArea(s, "C2S_INCREASE_RANK_EXP", {{"value", 0}}),
              (Names{"S2C_RESOURCE_CHANGED", "S2C_RANK_EXPERIENCE_DAY_CHANGED", "S2C_RANK_EXPERIENCE_CHANGE"}));
    EXPECT_EQ(s.diamond, 0);
    EXPECT_EQ(s.commander.rankExp, 40);
    EXPECT_EQ(s.commander.lastIncreaseRankDay, kToday);
    // With 100 gold in hand the next refusal can't be about the price. A day later the same
    // request passes and adds 1200, from 40 to 1240.
    s.gold1 = 100;
    EXPECT_TRUE(runCommanderArea(s, "C2S_INCREASE_RANK_EXP", {{"value", 3}}).empty());  // today's is taken
    EXPECT_FALSE(runCommanderArea(s, "C2S_INCREASE_RANK_EXP", {{"value", 3}}, nullptr, kNowMs + 86'400'000).empty());
    EXPECT_EQ(s.commander.rankExp, 1240);
    // The last boost was one day after the start, so days 3 and 4 keep the once-a-day rule out of
    // the two refusals that follow.
    s.rankLv = 60;
    EXPECT_TRUE(runCommanderArea(s, "C2S_INCREASE_RANK_EXP", {{"value", 1}}, nullptr, kNowMs + 3 * 86'400'000).empty());
    EXPECT_TRUE(runCommanderArea(s, "C2S_INCREASE_RANK_EXP", {{"value", 4}}, nullptr, kNowMs + 4 * 86'400'000).empty());
}

TEST(CommanderArea, RenameSpendsTheCardAndPortraitsChange) {
    PlayerState s;
    // Mira is taken by this player and gives status 1. The byte 0xff can't occur in UTF-8, so the
    // other bad name gives status 2.
    s.mail.players = {json{{"playerId", 20002}, {"name", "Mira"}}};
    const json ask{{"itemId", 9115}, {"count", 1}, {"newName", "指挥官大人好"}};
    EXPECT_TRUE(runCommanderArea(s, "C2S_USE_ITEM_2", ask).empty());  // no card
    s.setItemCount(9115, 2);
    json answer;
    EXPECT_EQ(runCommanderArea(s, "C2S_USE_ITEM_2", {{"itemId", 9115}, {"count", 1}, {"newName", "Mira"}}, &answer),
              (Names{"S2C_NAME_CHANGED"}));
    EXPECT_EQ(answer["status"], 1);
    EXPECT_EQ(runCommanderArea(s, "C2S_USE_ITEM_2", {{"itemId", 9115}, {"count", 1}, {"newName", "ab\xff"}}, &answer),
              (Names{"S2C_NAME_CHANGED"}));
    EXPECT_EQ(answer["status"], 2);
    EXPECT_EQ(runCommanderArea(s, "C2S_USE_ITEM_2", ask, &answer), (Names{"S2C_ITEM_NUM_CHANGE", "S2C_NAME_CHANGED"}));
    EXPECT_EQ(answer, (json{{"status", 0}, {"name", "指挥官大人好"}}));
    // Two cards were held and one is left: the two rejected names were answered with a status but
    // cost nothing, and only the accepted one took a card.
    EXPECT_EQ(s.itemCount(9115), 1);
    // applyTo writes the state into a record; the new name must be there too, or it would be lost
    // when a state is next built from that record.
    json record = json::object();
    s.applyTo(record);
    EXPECT_EQ(record["name"], "指挥官大人好");

    EXPECT_EQ(runCommanderArea(s, "C2S_CHANGE_PHOTO", {{"values", {3, 2}}}, &answer), (Names{"S2C_PHOTO_CHANGED"}));
    EXPECT_EQ(answer, (json{{"values", {3, 2}}}));
    EXPECT_TRUE(runCommanderArea(s, "C2S_CHANGE_PHOTO", {{"values", {3}}}).empty());
}

}  // namespace
