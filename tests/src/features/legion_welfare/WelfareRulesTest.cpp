// The welfare rules apart from the widgets: which gift row a welfare-building level takes, what a gift
// text shows, the leader's upgrade state, the order of the legion's items and the hand-out count.
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "src/core/app/TextIds.h"
#include "src/core/app/TextTable.h"
#include "src/features/legion_welfare/LegionWelfareRules.h"
#include "tests/src/features/legion_welfare/WelfareFixture.h"

namespace {

using namespace korvane::legion;
using korvane::TT;
using welfaretest::WelfareTest;

// The page shows both the gift and the figures beside it, but they are looked up by different
// rules: the gift by the nearest row at or below the level, the figures by an exact match.
TEST_F(WelfareTest, ABuildingLevelTakesTheRowBeforeTheFirstOneAboveIt) {
    useGiftTable(nlohmann::json::array({{{"level", 1}, {"needScore", 100}, {"needDedicate", 10}, {"gift", "a"}},
                                        {{"level", 3}, {"needScore", 300}, {"needDedicate", 30}, {"gift", "b"}},
                                        {{"level", 6}, {"needScore", 600}, {"needDedicate", 60}, {"gift", "c"}}}));
    // Below the first row there is no gift at all. Level 2 keeps row 1, level 5 keeps row 3, and a
    // level far past the table, 40, stays at the last row.
    const std::pair<int, const char*> cases[] = {{0, nullptr}, {1, "a"}, {2, "a"}, {3, "b"},
                                                 {5, "b"},     {6, "c"}, {40, "c"}};
    for (const auto& [level, gift] : cases) {
        SCOPED_TRACE(level);
        const auto* row = giftRowForLevel(level);
        if (!gift) {
            EXPECT_EQ(row, nullptr);
            continue;
        }
        ASSERT_NE(row, nullptr);
        EXPECT_EQ((*row)["gift"], gift);
    }
    // The figures beside the gift are those of the very level only.
    EXPECT_EQ(getScoreByLevel(3), 300);
    EXPECT_EQ(getDedicateByLevel(6), 60);
    // Level 2 has a gift, from row 1, but no score of its own.
    EXPECT_FALSE(getScoreByLevel(2));
}

TEST_F(WelfareTest, GiftTextsShowRankExperienceItemsAndEquipmentOnly) {
    // Opened before the parsing, so that the messages about skipped parts are caught.
    engine::LogCapture log;
    // Six parts, three shown. Gold is not a kind that is shown, item 424242 has no row, and the
    // last part lacks its count.
    const auto gifts = parseGift("PrestigeExp:20,item:20001:2,equip:1003:1,Gold:10,item:424242:1,item:9001");
    ASSERT_EQ(gifts.size(), 3u);
    EXPECT_EQ(gifts[0].itemName, TT(korvane::txt::things::RankExperience).text());
    EXPECT_EQ(gifts[0].desc, TT(korvane::txt::signin::RaisesCommanderRank).text());
    EXPECT_EQ(gifts[0].icon, "shengwang.png");
    EXPECT_EQ(gifts[0].quality, 1);
    EXPECT_EQ(gifts[0].count, 20);
    EXPECT_EQ(gifts[1].itemName, "Supply Box");
    EXPECT_EQ(gifts[1].quality, 2);  // the item's iconbg
    EXPECT_EQ(gifts[1].count, 2);
    EXPECT_EQ(gifts[2].itemName, "Blue Helmet");
    EXPECT_EQ(gifts[2].quality, 3);  // the equipment's ColorLvl
    // One message for each part left out, so a mistake in the table can be found though the rest
    // of the gift still shows.
    EXPECT_EQ(log.count("legionGiftConfig"), 3u);
    // The item card's record carries the quality frame and colour.
    const auto card = gifts[1].card();
    EXPECT_EQ(card["iconBg"].asText(), "gGreen.png");
    EXPECT_EQ(card["itemName"].asText(), "Supply Box");
    EXPECT_EQ(card["count"].asInt(), 2);
}

// Experience is looked at before the level: building 4 in a legion of level 4 is ShortOfExp with
// 10 of 500 and AtLegionLevel with 9000. A building above the legion's level, 5 against 4, is
// treated like one equal to it.
TEST(WelfareRules, UpgradeNeedsExperienceAndStaysBelowTheLegionLevel) {
    struct Case {
        int building, legionLevel, exp, need;
        WelfareUpgrade state;
    };
    const Case cases[] = {{2, 4, 500, 500, WelfareUpgrade::Allowed},
                          {4, 4, 9000, 500, WelfareUpgrade::AtLegionLevel},
                          {5, 4, 9000, 500, WelfareUpgrade::AtLegionLevel},
                          {2, 4, 499, 500, WelfareUpgrade::ShortOfExp},
                          {4, 4, 10, 500, WelfareUpgrade::ShortOfExp}};
    for (const auto& c : cases)
        EXPECT_EQ(welfareUpgrade(c.building, c.legionLevel, c.exp, c.need), c.state) << c.building << " " << c.exp;
    // Today comes first, the day of the last claim second. One day's difference is enough; the
    // same day is not.
    EXPECT_TRUE(welfareClaimable(20001, 20000));
    EXPECT_FALSE(welfareClaimable(20001, 20001));
}

TEST_F(WelfareTest, LegionItemsSortByQualityThenByIdHighestFirst) {
    // 9001 quality 1, 9002 and 20001 quality 2, 9305 quality 5, 777 has no row (quality 0).
    const auto sorted = sortedLegionItems(items({{9001, 1}, {777, 4}, {9002, 5}, {9305, 2}, {20001, 3}}));
    std::vector<int> ids;
    for (const auto& i : sorted) ids.push_back(i.id);
    EXPECT_EQ(ids, (std::vector<int>{9305, 20001, 9002, 9001, 777}));
    // The count must move with its id: 20001 was fed last with 3 and is now second.
    EXPECT_EQ(sorted[1].num, 3);
}

TEST(WelfareRules, TheHandOutCountStaysWithinTheStockAndAHundred) {
    struct Case {
        int stock, maximum, count, percent;
    };
    // No stock: nothing to hand out, and the slider stays at 0 rather than dividing by it.
    const Case starts[] = {{250, 100, 1, 1}, {100, 100, 1, 1}, {3, 3, 1, 33},
                           {1, 1, 1, 100},   {0, 0, 0, 0},     {-5, 0, 0, 0}};
    for (const auto& c : starts) {
        SCOPED_TRACE(c.stock);
        HandOutCount h(c.stock);
        EXPECT_EQ(h.maximum(), c.maximum);
        EXPECT_EQ(h.count(), c.count);
        EXPECT_EQ(h.startPercent(), c.percent);
    }
    // The slider rounds up: 50% of 3 is 1.5 and gives 2, 67% is 2.01 and gives 3. That makes the
    // start agree with itself, as 33% of 3 is 0.99 and still gives 1.
    const std::tuple<int, int, int> slides[] = {{3, 0, 0},   {3, 1, 1},     {3, 50, 2}, {3, 67, 3},
                                                {3, 100, 3}, {100, 37, 37}, {0, 80, 0}};
    for (const auto& [stock, percent, count] : slides) {
        HandOutCount h(stock);
        h.slideTo(percent);
        EXPECT_EQ(h.count(), count) << stock << " at " << percent << "%";
    }
    // Starts at 1, so two steps reach the maximum of 3; the third is refused and the count stays.
    HandOutCount h(3);
    EXPECT_TRUE(h.increase());
    EXPECT_TRUE(h.increase());
    EXPECT_FALSE(h.increase());  // at the maximum
    EXPECT_EQ(h.count(), 3);
    // The slider can go down to 0, a count that may be shown but not handed out. One step up makes
    // it valid again.
    h.slideTo(0);
    EXPECT_FALSE(h.valid());
    EXPECT_FALSE(h.decrease());  // at 0
    EXPECT_EQ(h.count(), 0);
    EXPECT_TRUE(h.increase());
    EXPECT_TRUE(h.valid());
}

}  // namespace
