// The test server's slot machines and treasure search, from the player's state: one daily spin a server day and
// its claim once, a 3x3 spin paid before its result and claimed once, treasure draws paid with free draws or
// gold (the count and the gold before the result) from the page's rows of the player's level band, and free
// draws that come back on a new server day.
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
using Names = std::vector<std::string>;
constexpr std::int64_t kSlotsAreaNow = 1'700'000'000'000;
constexpr int kSlotsAreaToday = static_cast<int>((kSlotsAreaNow / 1000 + 28800) / 86400);

const json* row(const char* table, const char* key, std::int64_t id) {
    for (const json& r : testserver::GameData::instance().rows(table))
        if (testserver::num(r, key) == id) return &r;
    return nullptr;
}

TEST(SlotsArea, TheDailySlotSpinsOnceADayAndItsClaimGrantsOnce) {
    PlayerState s;
    s.slots.lastSpinDailySlotDay = kSlotsAreaToday - 1;
    std::vector<testserver::ScenarioMessage> out;
    EXPECT_EQ(areatest::run(s, "C2S_SPIN_DAILY_SLOT", nullptr, kSlotsAreaNow, &out),
              Names{"S2C_SPIN_DAILY_SLOT_RESULT"});
    const auto& values = out[0].body["values"];
    ASSERT_EQ(values.size(), 6u);
    EXPECT_EQ(values[0], kSlotsAreaToday);
    for (int at : {1, 3, 5}) EXPECT_NE(row("SlotMachineConfig", "id", values[at].get<int>()), nullptr) << at;
    EXPECT_EQ(s.slots.lastSpinDailySlotDay, kSlotsAreaToday);
    // A second spin the same day is refused.
    EXPECT_TRUE(areatest::run(s, "C2S_SPIN_DAILY_SLOT", nullptr, kSlotsAreaNow).empty());

    const Names claim = areatest::run(s, "C2S_CLAIM_DAILY_SLOT", nullptr, kSlotsAreaNow);
    ASSERT_FALSE(claim.empty());
    EXPECT_EQ(claim.back(), "S2C_DAILY_SLOT_CLAIMED");
    EXPECT_TRUE(areatest::run(s, "C2S_CLAIM_DAILY_SLOT", nullptr, kSlotsAreaNow).empty());
    // The next day spins again, and the day goes into the next enter-game record.
    EXPECT_EQ(areatest::run(s, "C2S_SPIN_DAILY_SLOT", nullptr, kSlotsAreaNow + 86'400'000).size(), 1u);
    json c = json::object();
    s.slots.applyTo(c);
    EXPECT_EQ(c["lastSpinDailySlotDay"], kSlotsAreaToday + 1);
}

TEST(SlotsArea, ThreeByThreeSpinsArePaidFirstAndClaimedOnce) {
    struct Case {
        int kind;
        std::int64_t gold;
        bool spins;
    };
    const Case cases[] = {{1, 200, true}, {1, 199, false}, {2, 400, true}, {2, 399, false}, {3, 1000, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind * 10000 + c.gold);
        PlayerState s;
        s.gold2 = c.gold;
        std::vector<testserver::ScenarioMessage> out;
        const Names names = areatest::run(s, "C2S_SPIN_3X3_SLOT", {{"value", c.kind}}, kSlotsAreaNow, &out);
        if (!c.spins) {
            EXPECT_TRUE(names.empty());
            EXPECT_EQ(s.gold2, c.gold);
            continue;
        }
        EXPECT_EQ(names, (Names{"S2C_GOLD2_CHANGE", "S2C_SPIN_3X3_SLOT"}));
        EXPECT_EQ(s.gold2, 0);
        const auto& values = out[1].body["values"];
        EXPECT_EQ(values[0], c.kind);
        const char* table = c.kind == 1 ? "ActivityTankSlot" : "ActivitySparePartSlot";
        for (int at : {1, 3, 5}) EXPECT_NE(row(table, "id", values[at].get<int>()), nullptr);
        // A claim of the other kind finds nothing; this kind's is granted once.
        EXPECT_TRUE(areatest::run(s, "C2S_CLAIM_3X3_SLOT", {{"value", 3 - c.kind}}, kSlotsAreaNow).empty());
        out.clear();
        const Names claim = areatest::run(s, "C2S_CLAIM_3X3_SLOT", {{"value", c.kind}}, kSlotsAreaNow, &out);
        ASSERT_FALSE(claim.empty());
        EXPECT_EQ(claim.back(), "S2C_3X3_SLOT_CLAIMED");
        EXPECT_EQ(out.back().body["value"], c.kind);
        EXPECT_TRUE(areatest::run(s, "C2S_CLAIM_3X3_SLOT", {{"value", c.kind}}, kSlotsAreaNow).empty());
    }
}

TEST(SlotsArea, TreasureDrawsSpendFreeDrawsOrGoldBeforeTheResult) {
    struct Case {
        int type, paid, freeDraws;
        std::int64_t gold;
        bool draws;
        int freeAfter;
        std::int64_t goldAfter;
    };
    const Case cases[] = {
        {1, 0, 1, 0, true, 0, 0},                                      // a free normal draw
        {1, 0, 0, 100, false, 0, 100},                                 // no free draw left
        {2, 0, 2, 0, false, 2, 0},                                     // an expert draw needs three
        {2, 0, 3, 0, true, 0, 0},      {1, 1, 0, 15, true, 0, 0},      // paid: 15 and 45 gold
        {1, 1, 0, 14, false, 0, 14},   {2, 1, 5, 45, true, 5, 0},      // paid draws keep the free ones
        {2, 1, 0, 44, false, 0, 44},   {3, 0, 5, 100, false, 5, 100},  // no such page
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.type << "/" << c.paid << "/" << c.freeDraws << "/" << c.gold);
        PlayerState s;
        s.level = 25;
        s.gold2 = c.gold;
        s.slots.freeTreasureDraws = c.freeDraws;
        std::vector<testserver::ScenarioMessage> out;
        const Names names = areatest::run(s, "C2S_DRAW_TREASURE_ITEM", {{"values", {c.type, c.paid}}}, kSlotsAreaNow,
                                          &out);
        EXPECT_EQ(s.slots.freeTreasureDraws, c.freeAfter);
        EXPECT_EQ(s.gold2, c.goldAfter);
        if (!c.draws) {
            EXPECT_TRUE(names.empty());
            continue;
        }
        ASSERT_GE(names.size(), 2u);
        EXPECT_EQ(names.back(), "S2C_DRAW_TREASURE_ITEM");
        const auto count = std::find(names.begin(), names.end(), "S2C_DRAW_TREASURE_FREE_TIME_CHANGED");
        ASSERT_NE(count, names.end());
        EXPECT_EQ(out[static_cast<std::size_t>(count - names.begin())].body["value"], c.freeAfter);
        if (c.paid) {
            EXPECT_LT(std::find(names.begin(), names.end(), "S2C_GOLD2_CHANGE") - names.begin(),
                      static_cast<long>(names.size()) - 1);
        }
        // The won row is of the page and holds level 25.
        const json* won = row("TreasureConfig", "id", out.back().body["value"].get<int>());
        ASSERT_NE(won, nullptr);
        EXPECT_EQ(testserver::num(*won, "type"), c.type);
        EXPECT_EQ((*won)["level"], "21:40");
    }
}

TEST(SlotsArea, FreeTreasureDrawsComeBackOnANewServerDay) {
    PlayerState s;
    s.level = 5;
    s.slots.freeTreasureDraws = 1;
    s.slots.lastFreeDrawDay = kSlotsAreaToday;
    areatest::run(s, "C2S_DRAW_TREASURE_ITEM", {{"values", {1, 0}}}, kSlotsAreaNow);
    EXPECT_EQ(s.slots.freeTreasureDraws, 0);
    EXPECT_TRUE(areatest::run(s, "C2S_DRAW_TREASURE_ITEM", {{"values", {1, 0}}}, kSlotsAreaNow).empty());
    // The next day they are three again: an expert draw takes all three.
    const Names names = areatest::run(s, "C2S_DRAW_TREASURE_ITEM", {{"values", {2, 0}}}, kSlotsAreaNow + 86'400'000);
    ASSERT_FALSE(names.empty());
    EXPECT_EQ(names.front(), "S2C_DRAW_TREASURE_FREE_TIME_CHANGED");
    EXPECT_EQ(s.slots.freeTreasureDraws, 0);
}

}  // namespace
