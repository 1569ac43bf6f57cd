/*
 * Checks the commander's pure rule functions, which take plain numbers and strings and return a
 * refusal, a price, a next step or a sort key. No screen, player record or server is involved, so
 * limits such as the current day and the level cap are passed in by each test. Refusals are
 * compared as numbers, with 0 meaning the action may go ahead. Most tests sit on both sides of a
 * limit, and several break two rules at once to fix which refusal wins.
 */
#include <gtest/gtest.h>

#include <string>

#include "src/features/commander/CommanderRules.h"

namespace {

namespace PI = korvane::commander;

TEST(CommanderEnergy, PurchasesADayFollowTheVipLevelAndStartAgainTheNextDay) {
    struct Case {
        const char* what;
        int energy, vip, count, lastDay;
        int refusal, price;
    };
    constexpr int today = 20500;
    // VIP 0 may buy once a day and VIP 3 four times: with three bought the next costs 20, with
    // four it is refused. A count stored yesterday is dropped, so the price is back at 5. A stored
    // day later than today is refused even with a count of 0. Refused offers carry the price 0.
    const Case cases[] = {
        {"full", 100, 5, 0, 0, 226, 0},
        {"VIP 0, one bought today", 99, 0, 1, today, 225, 0},
        {"VIP 0, one bought yesterday", 99, 0, 1, today - 1, 0, 5},
        {"VIP 3, three bought today", 50, 3, 3, today, 0, 20},
        {"VIP 3, four bought today", 50, 3, 4, today, 225, 0},
        {"a stored day after today", 50, 3, 0, today + 1, 225, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto offer = PI::energyOffer(c.energy, c.vip, c.count, c.lastDay, today);
        EXPECT_EQ(offer.refusal, c.refusal);
        EXPECT_EQ(offer.price, c.price);
    }
}

TEST(CommanderNumbers, ProsperityLeadershipAndTanksPerSlot) {
    // The prices fit one gold for 50 missing points, rounded up: 1000 missing cost 20, a single
    // one costs 1, and 100 cost 2.
    EXPECT_EQ(PI::prosperityGold(0, 1000), 20);
    EXPECT_EQ(PI::prosperityGold(999, 1000), 1);
    EXPECT_EQ(PI::prosperityGold(5, 105), 2);
    // Level 10 starts at exactly 6000 and is the highest, so 90000 gives the same level. Its 110
    // tanks are a bigger step than the 90 of level 9 suggests.
    EXPECT_EQ(PI::prosperityLevel(5999), 9);
    EXPECT_EQ(PI::prosperityTanks(9), 90);
    EXPECT_EQ(PI::prosperityLevel(6000), 10);
    EXPECT_EQ(PI::prosperityLevel(90000), 10);
    EXPECT_EQ(PI::prosperityTanks(PI::prosperityLevel(90000)), 110);
    EXPECT_EQ(PI::prosperityTanks(11), 110);  // past the table: its top
    EXPECT_EQ(PI::baseTanks(1), 5);
    EXPECT_EQ(PI::leadershipBonus(0), 0);
    // The bonus is not a plain multiple: level 1 gives 2, level 10 gives 22.
    EXPECT_EQ(PI::leadershipBonus(1), 2);
    EXPECT_EQ(PI::leadershipBonus(10), 22);
}

TEST(CommanderUpgrades, RankLeadershipAndSkillChecksInOrder) {
    // rank: the top rank first, then level, then diamonds
    EXPECT_EQ(PI::rankRefusal(80, 0, 80, 80, 999999), 278);
    // A required level of -1 counts as the top rank, just like one equal to the cap of 80.
    EXPECT_EQ(PI::rankRefusal(-1, 0, 80, 80, 999999), 278);
    // Both level and diamonds are short here, and the level is the one reported.
    EXPECT_EQ(PI::rankRefusal(10, 500, 80, 9, 0), 227);
    EXPECT_EQ(PI::rankRefusal(10, 500, 80, 10, 499), 228);
    EXPECT_EQ(PI::rankRefusal(10, 500, 80, 10, 500), 0);

    using L = PI::LeadershipStep::Kind;
    EXPECT_EQ(PI::leadershipStep(-1, 80, 80, 5).refusal, 278);
    // The first number is the level asked for and the second the player's own. Equal levels pass;
    // one item then sends at once, while none leads to the gold question.
    EXPECT_EQ(PI::leadershipStep(5, 5, 80, 1).kind, L::SendNow);
    EXPECT_EQ(PI::leadershipStep(5, 9, 80, 0).kind, L::AskGold);
    EXPECT_EQ(PI::leadershipStep(9, 5, 80, 3).refusal, 227);
    EXPECT_EQ(PI::leadershipStep(90, 80, 80, 3).refusal, 278);  // the player at the level cap

    using S = PI::SkillStep::Kind;
    // A skill may not pass the player's level: going from 4 to 5 at level 4 is refused however
    // many books are held, and the step names the 5. At a sufficient level, 5 books send at once,
    // while 2 books lead to a question for 27 gold.
    const auto low = PI::skillStep(4, 4, 80, 9);
    EXPECT_EQ(low.refusal, 279);
    EXPECT_EQ(low.needLevel, 5);
    const auto gold = PI::skillStep(4, 10, 80, 2);
    EXPECT_EQ(gold.kind, S::AskGold);
    EXPECT_EQ(gold.gold, 27);
    EXPECT_EQ(PI::skillStep(4, 5, 80, 5).kind, S::SendNow);
    EXPECT_EQ(PI::skillStep(80, 80, 80, 99).refusal, 278);
}

TEST(CommanderBuildings, SortKeysAndWhatIsListed) {
    // The key is level x 1000 + instance id, here 5 x 1000 + 12 = 5012. The first flag keeps it
    // bare and sorts first; without it 10000000 is added, and another 1000000 if the second flag
    // is off too.
    EXPECT_EQ(PI::buildingSortKey(false, true, 5, 12), 10005012);
    EXPECT_EQ(PI::buildingSortKey(false, false, 5, 12), 11005012);
    EXPECT_EQ(PI::buildingSortKey(true, false, 5, 12), 5012);
    struct Case {
        int type, instId, level, centre;
        bool shown;
    };
    // Type 12 stays hidden at either level, and type 10 is shown at level 0 but gone at level 1.
    // Type 11 waits for the centre: instance 7 appears at centre level 6, not 5, and instance 8 at
    // 13, not 12.
    const Case cases[] = {{12, 9, 1, 30, false}, {12, 9, 0, 30, false}, {10, 6, 0, 1, true},   {10, 6, 1, 30, false},
                          {11, 7, 1, 5, false},  {11, 7, 1, 6, true},   {11, 8, 0, 12, false}, {11, 8, 0, 13, true},
                          {6, 1, 10, 10, true},  {1, 101, 2, 1, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.type) + "/" + std::to_string(c.instId));
        EXPECT_EQ(PI::buildingCanShow(c.type, c.instId, c.level, c.centre), c.shown);
    }
    // VIP 0 has 5 free minutes.
    EXPECT_TRUE(PI::freeSpeedup(300, 300));
    EXPECT_FALSE(PI::freeSpeedup(301, 300));
    // A last argument of -1 gives 237, but a missing value gives 604, the same as an ordinary
    // number, so the two must not be merged.
    EXPECT_EQ(PI::greyedUpgradeRefusal(true, 40, 40, 5), 237);
    EXPECT_EQ(PI::greyedUpgradeRefusal(false, 3, 40, -1), 237);
    EXPECT_EQ(PI::greyedUpgradeRefusal(false, 3, 40, 5), 604);
    EXPECT_EQ(PI::greyedUpgradeRefusal(false, 3, 40, std::nullopt), 604);
}

TEST(CommanderBoost, ChecksRunInOrderAndExactPricesBuy) {
    struct Case {
        const char* what;
        int flag, rankLv, lastDay;
        long long diamonds, gold;
        int refusal;
    };
    constexpr int today = 20500;
    // The rank cap is checked first, then the day, then the price. Offer 0 costs 1000 diamonds,
    // offers 1 to 3 cost 10, 40 and 100 gold. Unlike the energy purchase, only a stored day equal
    // to today blocks; a later one passes.
    const Case cases[] = {
        {"rank at its cap, not boosted today", 1, 60, today - 1, 0, 0, 237},
        {"rank at its cap and boosted today", 0, 60, today, 0, 0, 237},
        {"boosted today", 3, 5, today, 5000, 5000, 273},
        {"999 diamonds", 0, 5, today - 1, 999, 5000, 274},
        {"exactly 1000 diamonds", 0, 5, today - 1, 1000, 0, 0},
        {"9 gold", 1, 5, 0, 0, 9, 275},
        {"exactly 10 gold", 1, 5, 0, 0, 10, 0},
        {"exactly 40 gold", 2, 5, 0, 0, 40, 0},
        {"99 gold", 3, 5, 0, 0, 99, 275},
        {"exactly 100 gold", 3, 5, 0, 0, 100, 0},
        {"a later stored day passes the day check", 1, 5, today + 3, 0, 10, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(PI::boostRefusal(c.flag, c.rankLv, 60, c.lastDay, today, c.diamonds, c.gold), c.refusal);
    }
}

TEST(CommanderRename, NamesCountCodePointsOfValidUtf8) {
    struct Case {
        const char* what;
        int items;
        std::string name;
        bool banned;
        int refusal;
    };
    // The item is checked first, then the name, then the banned flag. A name needs one to six code
    // points, so 18 bytes of Chinese pass and seven letters fail. Malformed UTF-8 gets the same
    // refusal as a wrong length, even when its byte count would fit.
    const Case cases[] = {
        {"six Chinese characters (18 bytes)", 1, "指挥官大人好", false, 0},
        {"seven Chinese characters", 1, "指挥官大人好啊", false, 10063},
        {"six letters", 1, "Kestre", false, 0},
        {"seven letters", 1, "Kestrel", false, 10063},
        {"empty", 1, "", false, 10063},
        {"no item comes first", 0, "", true, 10062},
        {"a banned word", 2, "abc", true, 10064},
        {"a lone continuation byte", 1, "ab\x80", false, 10063},
        {"a cut sequence", 1, "ab\xe6\x8c", false, 10063},
        {"an overlong slash", 1, "\xc0\xaf", false, 10063},
        {"a surrogate", 1, "\xed\xa0\x80", false, 10063},
        {"past U+10FFFF", 1, "\xf4\x90\x80\x80", false, 10063},
        {"a four-byte character", 1, "\xf0\x9f\x98\x80", false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(PI::renameRefusal(c.items, c.name, c.banned), c.refusal);
    }
    EXPECT_EQ(PI::codePoints("指挥官大人好"), 6u);
    // Invalid bytes give no count at all, which keeps them apart from an empty name.
    EXPECT_EQ(PI::codePoints("\xff"), std::nullopt);
}

}  // namespace
