// The test server's legion hall, science and store from the player's state: donations priced and counted
// per day and target, the leader's building upgrades with legion experience, and the store's goods for the
// two legion currencies.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/testserver/AreaTurn.h"

namespace {

using nlohmann::json;
using testserver::PlayerState;
using Names = std::vector<std::string>;

constexpr std::int64_t kLegionEconomyAreaNowMs = 1'700'000'000'000;
constexpr int kMe = 500001;
// The server day of kNowMs (days turn at 00:00 UTC+8).
constexpr int kLegionEconomyAreaToday = static_cast<int>((kLegionEconomyAreaNowMs / 1000 + 28800) / 86400);

// A member (or the leader) of legion 12 at level 3 with 10000 experience and centre level 2.
PlayerState member(bool leader = false) {
    PlayerState s;
    s.army.cid = kMe;
    s.vip = 1;
    s.gold1 = 15;
    s.gold2 = 100;
    s.iron = 50000;
    s.diamond = 300;
    s.legion.full = {{"guildId", 12},
                     {"level", 3},
                     {"exp", 10000},
                     {"ownerHumanId", leader ? kMe : 1001},
                     {"detail",
                      {{"techBuildingLevel", 2},
                       {"welfareBuildingLevel", 1},
                       {"members", json::array({{{"playerId", kMe}, {"contribution", 5}}})},
                       {"techs", json::array({{{"techId", 1}, {"level", 0}, {"exp", 490}}})}}}};
    return s;
}

json contrib(int target, int material) { return {{"values", {target, material}}}; }

const json* recordOf(const PlayerState& s, int target) {
    for (const json& r : s.legionEconomy.records)
        if (r["recordType"] == target) return &r;
    return nullptr;
}

TEST(LegionEconomyArea, HallDonationsSpendAndCountPerDay) {
    PlayerState s = member();
    std::vector<testserver::ScenarioMessage> out;
    EXPECT_EQ(areatest::run(s, "C2S_GUILD_MAKE_CONTRIB", contrib(0, 1), kLegionEconomyAreaNowMs, &out),
              (Names{"S2C_RESOURCE_CHANGED", "S2C_GUILD_CONTRIBUTION_CHANGED", "S2C_GUILD_EXP_LEVEL_CHANGED",
                     "S2C_GUILD_CONTRIB_INFO"}));
    EXPECT_EQ(s.iron, 48000);
    EXPECT_EQ(s.legionEconomy.contribution, 2);
    EXPECT_EQ(s.legion.full["exp"], 10005);
    EXPECT_EQ(s.legion.full["detail"]["members"][0]["contribution"], 7);
    EXPECT_EQ(out[2].body["values"], json({3, 10005}));
    EXPECT_EQ(out[3].body["ironContribTimes"], 1);
    EXPECT_EQ(out[3].body["lastContribDay"], kLegionEconomyAreaToday);
    // The second iron donation costs 4000; diamonds (300) pay for none.
    areatest::run(s, "C2S_GUILD_MAKE_CONTRIB", contrib(0, 1), kLegionEconomyAreaNowMs);
    EXPECT_EQ(s.iron, 44000);
    EXPECT_TRUE(areatest::run(s, "C2S_GUILD_MAKE_CONTRIB", contrib(0, 5), kLegionEconomyAreaNowMs).empty());
    // Gold goes from the bought gold first, then the given gold; VIP 0 gives no gold.
    areatest::run(s, "C2S_GUILD_MAKE_CONTRIB", contrib(0, 0), kLegionEconomyAreaNowMs);
    EXPECT_EQ(areatest::run(s, "C2S_GUILD_MAKE_CONTRIB", contrib(0, 0), kLegionEconomyAreaNowMs).front(),
              "S2C_GOLD1_CHANGE");
    EXPECT_EQ(s.gold1, 0);
    EXPECT_EQ(s.gold2, 85);  // 10 then 20: 15 of the second from gold2
    s.vip = 0;
    EXPECT_TRUE(areatest::run(s, "C2S_GUILD_MAKE_CONTRIB", contrib(0, 0), kLegionEconomyAreaNowMs).empty());
    // The next server day starts again at the first price.
    areatest::run(s, "C2S_GUILD_MAKE_CONTRIB", contrib(0, 1), kLegionEconomyAreaNowMs + 86'400'000, &out);
    EXPECT_EQ(s.iron, 42000);
    EXPECT_EQ(out.back().body["ironContribTimes"], 1);
    EXPECT_EQ(out.back().body["goldContribTimes"], 0);
    // Ten a day: the eleventh is refused.
    s.iron = 1'000'000;
    for (int i = 0; i < 9; ++i)
        areatest::run(s, "C2S_GUILD_MAKE_CONTRIB", contrib(0, 1), kLegionEconomyAreaNowMs + 86'400'000);
    EXPECT_EQ((*recordOf(s, 0))["ironContribTimes"], 10);
    EXPECT_TRUE(
        areatest::run(s, "C2S_GUILD_MAKE_CONTRIB", contrib(0, 1), kLegionEconomyAreaNowMs + 86'400'000).empty());
}

TEST(LegionEconomyArea, TechnologyDonationsFillLevelsInIdOrder) {
    PlayerState s = member();
    std::vector<testserver::ScenarioMessage> out;
    // Technology 4 needs centre level 2 (open), technology 7 level 3 (closed).
    EXPECT_TRUE(areatest::run(s, "C2S_GUILD_MAKE_CONTRIB", contrib(7, 1), kLegionEconomyAreaNowMs).empty());
    EXPECT_TRUE(areatest::run(s, "C2S_GUILD_MAKE_CONTRIB", contrib(99, 1), kLegionEconomyAreaNowMs).empty());
    EXPECT_EQ(areatest::run(s, "C2S_GUILD_MAKE_CONTRIB", contrib(1, 1), kLegionEconomyAreaNowMs, &out),
              (Names{"S2C_RESOURCE_CHANGED", "S2C_GUILD_CONTRIBUTION_CHANGED", "S2C_GUILD_TECH_EXP_LEVEL_CHANGED",
                     "S2C_GUILD_CONTRIB_INFO"}));
    // 490 + 5 of 500 at level 0; the next one turns the level.
    EXPECT_EQ(out[2].body, json({{"techId", 1}, {"level", 0}, {"exp", 495}}));
    areatest::run(s, "C2S_GUILD_MAKE_CONTRIB", contrib(1, 1), kLegionEconomyAreaNowMs, &out);
    EXPECT_EQ(out[2].body, json({{"techId", 1}, {"level", 1}, {"exp", 5}}));
    EXPECT_EQ(s.legion.full["exp"], 10000);  // the legion's own experience is the hall's
    areatest::run(s, "C2S_GUILD_MAKE_CONTRIB", contrib(4, 1), kLegionEconomyAreaNowMs);
    const json& techs = s.legion.full["detail"]["techs"];
    ASSERT_EQ(techs.size(), 4u);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(techs[static_cast<std::size_t>(i)]["techId"], i + 1);
    // Each target counts its own day.
    EXPECT_EQ((*recordOf(s, 1))["ironContribTimes"], 2);
    EXPECT_EQ((*recordOf(s, 4))["ironContribTimes"], 1);
    EXPECT_EQ(recordOf(s, 0), nullptr);
}

TEST(LegionEconomyArea, OnlyTheLeaderUpgradesWithLegionExperience) {
    PlayerState s = member();
    EXPECT_TRUE(areatest::run(s, "C2S_GUILD_UPGRADE_BLDG", {{"value", 0}}, kLegionEconomyAreaNowMs).empty());
    s = member(true);
    std::vector<testserver::ScenarioMessage> out;
    // Hall level 3 needs 9000 of the 10000.
    EXPECT_EQ(areatest::run(s, "C2S_GUILD_UPGRADE_BLDG", {{"value", 0}}, kLegionEconomyAreaNowMs, &out),
              (Names{"S2C_GUILD_UPGRADE_BLDG", "S2C_GUILD_EXP_LEVEL_CHANGED"}));
    EXPECT_EQ(out[0].body["values"], json({0, 4}));
    EXPECT_EQ(out[1].body["values"], json({4, 1000}));
    EXPECT_TRUE(
        areatest::run(s, "C2S_GUILD_UPGRADE_BLDG", {{"value", 0}}, kLegionEconomyAreaNowMs).empty());  // 16000 needed
    // The centre (level 2, 3200) and then no further than the legion's level 4.
    s.legion.full["exp"] = 20000;
    areatest::run(s, "C2S_GUILD_UPGRADE_BLDG", {{"value", 1}}, kLegionEconomyAreaNowMs, &out);
    EXPECT_EQ(out[0].body["values"], json({1, 3}));
    areatest::run(s, "C2S_GUILD_UPGRADE_BLDG", {{"value", 1}}, kLegionEconomyAreaNowMs);
    EXPECT_EQ(s.legion.full["detail"]["techBuildingLevel"], 4);
    EXPECT_TRUE(areatest::run(s, "C2S_GUILD_UPGRADE_BLDG", {{"value", 1}}, kLegionEconomyAreaNowMs).empty());
    EXPECT_EQ(s.legion.full["exp"], 20000 - 3200 - 7200);
}

TEST(LegionEconomyArea, StoreSellsForEachPagesCurrency) {
    PlayerState s = member();
    s.legionEconomy.contribution = 500;
    s.legionEconomy.warContribution = 350;
    std::vector<testserver::ScenarioMessage> out;
    // 8002: five green part shards for 150 contribution.
    EXPECT_EQ(areatest::run(s, "C2S_BUY_ITEM", {{"id", 8002}, {"value", 1}}, kLegionEconomyAreaNowMs, &out).back(),
              "S2C_GUILD_CONTRIBUTION_CHANGED");
    EXPECT_EQ(s.legionEconomy.contribution, 350);
    EXPECT_EQ(s.itemCount(9402), 5);
    EXPECT_EQ(out.back().body["value"], 350);
    // Contribution goods go one at a time; a good above the legion's level is refused.
    EXPECT_TRUE(areatest::run(s, "C2S_BUY_ITEM", {{"id", 8002}, {"value", 2}}, kLegionEconomyAreaNowMs).empty());
    EXPECT_TRUE(areatest::run(s, "C2S_BUY_ITEM", {{"id", 8004}, {"value", 1}}, kLegionEconomyAreaNowMs).empty());
    // 8008: castle tokens for 100 war contribution each, three at once.
    EXPECT_EQ(areatest::run(s, "C2S_BUY_ITEM", {{"id", 8008}, {"value", 3}}, kLegionEconomyAreaNowMs, &out).back(),
              "S2C_GUILD_WAR_CONTRIBUTION_CHANGED");
    EXPECT_EQ(s.legionEconomy.warContribution, 50);
    EXPECT_EQ(s.itemCount(99031), 3);
    EXPECT_TRUE(areatest::run(s, "C2S_BUY_ITEM", {{"id", 8008}, {"value", 1}}, kLegionEconomyAreaNowMs).empty());
    // Outside a legion nothing sells.
    s.legion.full = nullptr;
    EXPECT_TRUE(areatest::run(s, "C2S_BUY_ITEM", {{"id", 8001}, {"value", 1}}, kLegionEconomyAreaNowMs).empty());
}

TEST(LegionEconomyArea, CurrenciesAndRecordsGoIntoTheNextEnterGame) {
    const json c = {{"guildContribution", 40},
                    {"guildWarContribution", "12"},
                    {"guildContribRecords", {{"records", json::array({{{"recordType", 0}, {"lastContribDay", 5}}})}}}};
    const auto e = testserver::LegionEconomyState::fromEnterGame(c);
    EXPECT_EQ(e.contribution, 40);
    EXPECT_EQ(e.warContribution, 12);
    json back = json::object();
    e.applyTo(back);
    EXPECT_EQ(back["guildContribRecords"], c["guildContribRecords"]);
    EXPECT_EQ(back["guildWarContribution"], 12);
}

}  // namespace
