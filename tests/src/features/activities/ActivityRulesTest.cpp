/*
 * Checks the activity rules as plain functions: messages, numbers and config rows go in, and a
 * list, a choice or a count comes out. The current second or day is passed in as an argument, so
 * most cases need neither a layer nor a clock. Each test walks a table whose rows sit on either
 * side of a limit. Only the reward cells use the activity fixture, because they look up items in
 * the config tables.
 */
#include <gtest/gtest.h>

#include <optional>

#include <nlohmann/json.hpp>

#include "src/features/activities/ActivityRules.h"
#include "src/core/app/TextIds.h"
#include "tests/src/features/activities/ActivityFixture.h"

namespace {

namespace A = korvane::activities;
using korvane::proto::NormalActivityBriefProto;

// Times are milliseconds here, because some cases differ by less than a second.
NormalActivityBriefProto brief(int id, int type, std::int64_t startMs, std::optional<std::int64_t> endMs) {
    NormalActivityBriefProto b;
    b.set_id(id);
    b.set_type(type);
    b.set_starttime(startMs);
    if (endMs) b.set_endtime(*endMs);
    return b;
}

TEST(ActivityRules, OnlyRunningActivitiesOutsideTheSalesGetAnEntry) {
    // The same moment in two units: hubBriefs takes seconds, the briefs carry milliseconds. A
    // start of ms + 999 divides down to 1,700,000,000 and counts as started, while ms + 1000 gives
    // one second more and does not.
    const std::int64_t now = 1'700'000'000, ms = now * 1000;
    struct Case {
        const char* what;
        int type;
        std::int64_t startMs;
        std::optional<std::int64_t> endMs;
        bool listed;
    };
    const Case cases[] = {
        {"running", 1, ms - 1000, ms + 1000, true},
        {"no end time", 7, ms - 1000, std::nullopt, true},
        {"starts in a second", 1, ms + 1000, ms + 5000, false},
        {"started this second", 1, ms + 999, ms + 5000, true},  // whole seconds compared
        {"ended a second ago", 1, ms - 5000, ms - 1000, false},
        {"sale", 4, ms - 1000, ms + 1000, false},
        {"limited-time consume", 8, ms - 1000, ms + 1000, false},
        {"tank slot", 6, ms - 1000, ms + 1000, true},
    };
    for (const auto& c : cases) {
        // Each list holds one brief, so its size is 1 when the brief is kept and 0 when it is
        // dropped.
        google::protobuf::RepeatedPtrField<NormalActivityBriefProto> list;
        *list.Add() = brief(101, c.type, c.startMs, c.endMs);
        EXPECT_EQ(A::hubBriefs(list, now).size(), c.listed ? 1u : 0u) << c.what;
    }
}

TEST(ActivityRules, KindCodeDecidesBeforeTheType) {
    struct Case {
        int id, type;
        A::Tap tap;
    };
    // Ids ending in 02 to 06 are settled by the id alone: 1304 is a tank slot even with type 1,
    // and 1305 a spare part slot even with type 6. For other endings the type decides, so 1307
    // asks for the item list with type 7 and does nothing with type 0.
    const Case taps[] = {
        {1304, 1, A::Tap::TankSlot},  {1305, 6, A::Tap::SparePartSlot}, {1302, 0, A::Tap::ItemList},
        {1303, 5, A::Tap::ItemList},  {1306, 0, A::Tap::ItemList},      {1307, 7, A::Tap::ItemList},
        {1311, 14, A::Tap::ItemList}, {1307, 0, A::Tap::None},          {1399, 3, A::Tap::None},
    };
    for (const auto& c : taps) EXPECT_EQ(A::tapAction(brief(c.id, c.type, 0, std::nullopt)), c.tap) << c.id;

    struct Reply {
        int id;
        std::vector<int> itemTypes;
        A::Opens opens;
    };
    // The id comes first here too: item type 8 gives the reward list under 1203 but a sale under
    // 1211. Under 1207 the items decide, where 7 and 4 together open the reward list, but 4 alone
    // or no items open nothing.
    const Reply replies[] = {
        {1102, {}, A::Opens::RewardList},     {1203, {8}, A::Opens::RewardList}, {1206, {1}, A::Opens::Sale},
        {1207, {7, 4}, A::Opens::RewardList}, {1211, {8}, A::Opens::Sale},       {1207, {}, A::Opens::None},
        {1207, {4}, A::Opens::None},
    };
    for (const auto& r : replies) {
        korvane::proto::NormalActivityItemsProto items;
        items.set_id(r.id);
        for (int t : r.itemTypes) items.add_items()->set_type(t);
        EXPECT_EQ(A::itemListOpens(items), r.opens) << r.id;
    }
}

TEST(ActivityRules, GrowthFundBadgeCountsReachedRowsNotClaimed) {
    const std::vector<int> rows = {5, 10, 15, 20, 25, 30, 35, 40};
    struct Case {
        bool bought;
        int level;
        std::vector<int> claimed;  // the rows' levels the record lists
        int badge;
    };
    // The badge is the number of rows at or below the level, less those of them that are claimed.
    // Level 40 reaches all eight rows, and three claimed leave 5. Claimed rows above the level
    // must not count: level 10 with four claimed gives 0, not 2 - 4.
    const Case cases[] = {
        {false, 40, {}, 0},  // not bought: hidden whatever the level
        {true, 4, {}, 0},
        {true, 5, {}, 1},
        {true, 12, {5}, 1},
        {true, 40, {5, 10, 15}, 5},
        {true, 17, {}, 3},    // the rows reached, not the level divided by five
        {true, 12, {10}, 1},  // the claimed row itself drops out, not the first one
        {true, 10, {5, 10, 15, 20}, 0},
    };
    for (const auto& c : cases) {
        korvane::proto::GrowthFundProto record;
        // The purchase time only has to be set for the fund to count as bought; the cases that
        // were not bought leave the field unset.
        if (c.bought) record.set_buygrowthfundtime(1);
        for (int l : c.claimed) record.add_growthfundgotten(l);
        EXPECT_EQ(A::growthFundBadge(&record, c.level, rows), c.badge) << c.level << "/" << c.claimed.size();
    }
    // Without a record the badge is 0, even at a level that reaches every row.
    EXPECT_EQ(A::growthFundBadge(nullptr, 40, rows), 0);
}

TEST(ActivityRules, SecondDayCountdownRunsToTheDayTheRewardOpens) {
    // 23:00 UTC+8: an hour to the server day's rollover.
    const std::int64_t elevenPm = activitytest::kNow + 3600;
    struct Case {
        int cumulative, unclaimed;
        std::optional<std::int64_t> seconds;
    };
    // With one day signed in, the reward opens at the next rollover, 3600 seconds away. With none
    // it takes a full day more: 3600 + 86400 = 90000. An unclaimed reward for day 1 does not
    // change the countdown.
    const Case cases[] = {
        {1, 0, 3600},         {0, 0, 90000}, {1, 1, 3600}, {2, 1, std::nullopt},  // day 2 reached: no countdown
        {2, 0, std::nullopt},                                                     // two claimed: not offered at all
        {3, 3, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(A::secondDayCountdown(elevenPm, c.cumulative, c.unclaimed), c.seconds) << c.cumulative;
}

TEST(ActivityRules, CardsAreClaimableOnEveryDayOfTheirTermOnce) {
    struct Case {
        const char* what;
        int buy, expire, last;
        bool claimable;
    };
    const int d = 19676;
    // A card can be claimed when the day lies from the buying day to the expiry day, both
    // included, and the last claim was on an earlier day. Expiring on d still counts on d,
    // expiring on d - 1 does not. A card never bought has zeros throughout and fails on its expiry
    // day.
    const Case cases[] = {
        {"expiry day", d - 5, d, d - 1, true},    {"day after expiry", d - 5, d - 1, d - 2, false},
        {"bought today", d, d + 29, d - 1, true}, {"claimed today", d - 3, d + 3, d, false},
        {"not bought", 0, 0, 0, false},           {"bought later", d + 1, d + 30, d, false},
    };
    for (const auto& c : cases) {
        korvane::proto::MonthlyCardProto card;
        card.set_buyday(c.buy);
        card.set_expireday(c.expire);
        card.set_lastclaimedday(c.last);
        EXPECT_EQ(A::cardClaimable(card, d), c.claimable) << c.what;
    }
}

class DayRewardCells : public activitytest::ActivityTest {};

TEST_F(DayRewardCells, EnergyGoldAndExperienceBeforeTheItemsWithoutGaps) {
    using nlohmann::json;
    struct Case {
        const char* what;
        json row;
        std::vector<std::string> icons;
        std::vector<std::int64_t> amounts;
    };
    const json item = {{"itemType", 1}, {"itemId", 9602}, {"num", 3}};
    // Type 6 yields no cell. In the gold case it stands before the item, and the item must still
    // come directly after the gold.
    const json tank = {{"itemType", 6}, {"itemId", 101}, {"num", 5}};
    // Read from the table instead of written out, so the expected icon follows the table's
    // content.
    const std::string itemIcon = korvane::GCfg("ItemConfig").byKey(9602)->value("icon", "");
    const Case cases[] = {
        {"all kinds",
         {{"energy", 10}, {"gold", 40}, {"experience", 100}, {"items", {item}}},
         {"energy.png", "jinbi1.png", "shengwang.png", itemIcon},
         {10, 40, 100, 3}},
        {"no energy: gold first", {{"gold", 40}, {"items", {tank, item}}}, {"jinbi1.png", itemIcon}, {40, 3}},
        {"nothing", json::object(), {}, {}},
    };
    for (const auto& c : cases) {
        const auto cells = korvane::activities::dayRewardCells(c.row);
        // Stops the test on a wrong size, because the loop below indexes the expected lists by the
        // number of cells.
        ASSERT_EQ(cells.size(), c.icons.size()) << c.what;
        for (std::size_t i = 0; i < cells.size(); ++i) {
            EXPECT_EQ(cells[i].icon, c.icons[i]) << c.what << " " << i;
            EXPECT_EQ(cells[i].amount, c.amounts[i]) << c.what << " " << i;
        }
    }
    // The energy cell names its kind.
    EXPECT_EQ(korvane::activities::dayRewardCells({{"energy", 5}}).at(0).name,
              korvane::TT(korvane::txt::things::Energy).text());
    // More than eight rewards: the popup's eight cells take the first eight.
    json many = {{"gold", 1}, {"items", json::array()}};
    // Nine items and the gold make ten rewards, of which the last two must be cut.
    for (int i = 0; i < 9; ++i) many["items"].push_back(item);
    EXPECT_EQ(korvane::activities::dayRewardCells(many).size(), korvane::activities::kSecondDayCells);
}

}  // namespace
