// What the generals' screens work out from the cards and the sample tables: display properties, cost texts,
// counts by quality, codex entries and their owned marks, recruit prices, and the chooser's window.
#include <gtest/gtest.h>

#include "src/features/generals/GeneralInfo.h"
#include "tests/src/features/generals/SchoolFixture.h"

namespace {

using korvane::LayerManager;
using korvane::Player;
using korvane::TT;
using namespace korvane::generals;
using Lines = std::vector<PropertyLine>;

class GeneralInfoTest : public schooltest::SchoolTest {};

TEST(GeneralInfoTexts, PropertiesSplitOnTheFullWidthCommaOnly) {
    const struct {
        const char* text;
        Lines lines;
    } cases[] = {
        {"Attack+10%\xEF\xBC\x8CLife+5%", {{"Attack", "+10%"}, {"Life", "+5%"}}},
        {"", {}},
        {"Attack+10%+3", {{"Attack", "+10%"}}},             // further parts are dropped
        {"Attack+10%,Life+5%", {{"Attack", "+10%,Life"}}},  // an ordinary comma joins nothing
        {"Attack\xEF\xBC\x8CLife+5%", {{"Life", "+5%"}}},   // a piece without "+" gives no line
    };
    for (const auto& c : cases) EXPECT_EQ(splitPropertyText(c.text), c.lines) << c.text;
}

TEST(GeneralInfoTexts, ItemListsTakeTheIdAndCountOfEachEntry) {
    EXPECT_EQ(parseItemList("item:9501:2,item:9601:1"), (std::vector<ItemNeed>{{9501, 2}, {9601, 1}}));
    EXPECT_EQ(parseItemList(""), std::vector<ItemNeed>{});
    EXPECT_EQ(parseItemList("item:9501,item:x:1,item:9502:3"), (std::vector<ItemNeed>{{9502, 3}}));
}

TEST(GeneralInfoTexts, TheChooserWindowMovesByBounces) {
    const struct {
        int start, total;
        std::optional<int> bottom, top;
    } cases[] = {
        {1, 25, 7, std::nullopt},             // the last ten rows: (13 - 10) x 2 + 1
        {7, 25, std::nullopt, 1},             // already showing the end; the top goes back to 1
        {1, 20, std::nullopt, std::nullopt},  // 20 or fewer never page
        {1, 60, 11, std::nullopt},
        {11, 60, 21, 1},
        {21, 60, 31, 11},
        {31, 60, 41, 21},            // 31 + 29 = 60 is not past the end yet
        {41, 60, std::nullopt, 31},  // (30 - 10) x 2 + 1 = 41
    };
    for (const auto& c : cases) {
        EXPECT_EQ(pageAtBottom(c.start, c.total), c.bottom) << c.start << " of " << c.total;
        EXPECT_EQ(pageAtTop(c.start, c.total), c.top) << c.start << " of " << c.total;
    }
}

TEST_F(GeneralInfoTest, RecruitPricesForOneAndFiveFollowTodaysDraws) {
    // Gold rows 50 five times, then 60 to 100; diamond rows 100 five times, then 120 to 200. Five at the
    // day's start cost five singles.
    const struct {
        int pay, count, draws;
        std::int64_t price;
    } cases[] = {
        {1, 1, 0, 50},   {1, 5, 0, 250}, {1, 1, 5, 60},  {1, 5, 3, 50 + 50 + 60 + 70 + 80},
        {1, 1, 99, 100}, {2, 1, 0, 100}, {2, 5, 0, 500}, {2, 1, 5, 120},
    };
    for (const auto& c : cases)
        EXPECT_EQ(recruitPrice(c.pay, c.count, c.draws), c.price) << c.pay << " " << c.count << " " << c.draws;
}

TEST_F(GeneralInfoTest, CountsByQualitySkipCardsWithoutARow) {
    card(500001, 1);
    card(100001, 2);
    card(100002, 3);
    card(424242, 4);  // no row
    EXPECT_EQ(InfoHelper::getGeneralsNum(0), 4);
    EXPECT_EQ(InfoHelper::getGeneralsNum(1), 2);
    EXPECT_EQ(InfoHelper::getGeneralsNum(5), 1);
    EXPECT_EQ(InfoHelper::getGeneralsNum(3), 0);
    Player::instance().generals.onBatchRemoved(std::vector<int>{2});
    EXPECT_EQ(InfoHelper::getGeneralsNum(1), 1);
    Player::instance().charInfo.reset();
    EXPECT_EQ(InfoHelper::getGeneralsNum(0), 0);
}

TEST_F(GeneralInfoTest, CodexEntriesAreOwnRowsMarkedByAnyForm) {
    card(500101, 1);  // the second level of 500001
    card(500201, 2);  // and its third
    card(300002, 3);
    const auto books = InfoHelper::getGeneralsBooksInfo();
    std::vector<std::int64_t> ids, owned;
    for (const auto& b : books) {
        ids.push_back(intField(&b, "id"));
        if (b.value("own", false)) owned.push_back(intField(&b, "id"));
    }
    EXPECT_EQ(ids, (std::vector<std::int64_t>{500001, 500002, 500003, 500004, 500005, 100001, 100002, 200001, 200002,
                                              300001, 300002, 400001, 400002}));
    EXPECT_EQ(owned, (std::vector<std::int64_t>{500001, 300002}));
}

TEST_F(GeneralInfoTest, UpgradeTargetsAndDecomposeYields) {
    EXPECT_TRUE(InfoHelper::isGeneralCanStrengthen(500001));
    EXPECT_FALSE(InfoHelper::isGeneralCanStrengthen(500201));  // the top of its chain
    EXPECT_FALSE(InfoHelper::isGeneralCanStrengthen(424242));
    const auto out = InfoHelper::getGeneralDecomposeOutPut(500001);
    ASSERT_EQ(out.size(), 3u);
    EXPECT_EQ(out[0].name, "Gear");
    EXPECT_EQ(out[0].num, "+5");
    EXPECT_EQ(out[0].icon, "material_1.png");
    EXPECT_EQ(out[0].quality, 2);
    EXPECT_EQ(InfoHelper::getGeneralPropertiesDescription(500001), (Lines{{"Attack", "+10%"}, {"Life", "+5%"}}));
}

}  // namespace
