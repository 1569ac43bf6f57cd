// The task rules on the sample data: first tab, order, shown progress, the activity bar and boxes, reward
// cells, the heads-up bar's quest and the tank factory a go entry picks.
#include <gtest/gtest.h>

#include "src/core/app/TextTable.h"
#include "src/core/app/TextIds.h"
#include "src/features/tasks/TaskRules.h"
#include "tests/src/features/tasks/TaskFixture.h"

namespace {

namespace TR = korvane::TaskRules;
using tasktest::Q;

class TaskRulesTest : public tasktest::TaskTest {};

// Sample quests: ids 1, 5, 9 ... are type 1, 2, 6 ... type 2, 3, 7 ... type 3, 4, 8 ... daily.
TEST_F(TaskRulesTest, FirstTabFollowsWhatIsFinished) {
    struct Case {
        std::vector<Q> quests;
        int page;
    } cases[] = {
        {{}, 1},
        {{{1, false}, {4, false}}, 1},
        {{{4, true}, {8, true}, {1, false}}, 3},  // only daily quests finished
        {{{4, true}, {2, true}}, 1},              // a finished type-2 quest beside them
        {{{4, true}, {7001, true}}, 3},           // a quest without a data row does not count
        {{{7001, true}}, 3},
    };
    for (const auto& c : cases) EXPECT_EQ(TR::firstPage(quests(c.quests)), c.page) << c.quests.size();
}

TEST_F(TaskRulesTest, FinishedFirstThenUnfinishedByIdAndTheShownTarget) {
    auto list = quests({{9, false}, {1, false}, {5, true}});
    TR::sortQuests(list);
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0].questid(), 5);
    EXPECT_EQ(list[1].questid(), 1);
    EXPECT_EQ(list[2].questid(), 9);

    const auto q = quests({{2003, false, 3, 5}})[0];
    EXPECT_EQ(TR::progressText(q, true), "3/4");
    EXPECT_EQ(TR::progressText(q, true), "3/4");  // the record is not changed
    EXPECT_EQ(q.targetvalue(), 5);
    EXPECT_EQ(TR::progressText(q, false), "3/5");
    EXPECT_EQ(TR::progressText(quests({{1999, false, 3, 5}})[0], true), "3/5");
    EXPECT_EQ(TR::progressText(quests({{2003, true, 5, 5}})[0], true), korvane::TT(korvane::txt::task::Done).text());
}

TEST_F(TaskRulesTest, ActivityBarPercentAndBoxes) {
    const std::vector<int> needs = {10, 20, 35, 50, 65, 80, 100, 120};
    struct Case {
        int active;
        double percent;
    } cases[] = {{0, 0}, {5, 2.5}, {10, 5}, {15, 10}, {35, 28}, {110, 90}, {120, 100}, {500, 100}};
    for (const auto& c : cases) EXPECT_DOUBLE_EQ(TR::activityPercent(c.active, needs), c.percent) << c.active;
    EXPECT_DOUBLE_EQ(TR::activityPercent(30, {20, 40}), 10);

    EXPECT_EQ(TR::boxLook(0, 10, 0, 1), TR::BoxLook::NotReached);
    EXPECT_EQ(TR::boxLook(10, 10, 2, 1), TR::BoxLook::Claimed);    // bit 1 is box 1
    EXPECT_EQ(TR::boxLook(10, 10, 1, 1), TR::BoxLook::Claimable);  // bit 0 marks no box
    EXPECT_EQ(TR::boxLook(25, 20, 2, 2), TR::BoxLook::Claimable);
}

TEST_F(TaskRulesTest, ScrollPercentStaysWithinTheList) {
    EXPECT_FLOAT_EQ(TR::scrollPercentFor(10, 10, 1500), 100);
    EXPECT_FLOAT_EQ(TR::scrollPercentFor(5, 10, 1500), 50);
    EXPECT_FLOAT_EQ(TR::scrollPercentFor(1, 10, 300), 0);  // would be far below 0
    EXPECT_FLOAT_EQ(TR::scrollPercentFor(1, 1, 0), 0);
}

TEST_F(TaskRulesTest, RewardEntriesGiveIconNameAndCount) {
    const auto entries = TR::parseReward("copper:1500,item:9001:2,exp:500");
    ASSERT_EQ(entries.size(), 3u);
    const auto copper = TR::rewardCell(entries[0]), item = TR::rewardCell(entries[1]), exp = TR::rewardCell(entries[2]);
    EXPECT_EQ(copper.icon, "Itemtong.png");
    EXPECT_EQ(copper.name, korvane::TT(korvane::txt::things::Copper).text());
    EXPECT_EQ(copper.count, "+1.50K");
    const auto* row = korvane::GConfig::getConfig("ItemConfig").byKey(9001);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(item.icon, row->value("icon", std::string()));
    EXPECT_EQ(item.count, "+2");
    EXPECT_FALSE(item.frame.empty());
    EXPECT_EQ(exp.icon, "zhandoujingyan.png");
    EXPECT_EQ(exp.count, "+500");
    // Kinds outside the table, unknown tanks and other shapes have nothing to show.
    EXPECT_FALSE(TR::rewardCell({"Gold", "20"}).known);
    EXPECT_FALSE(TR::rewardCell({"tank", "123", "5"}).known);
    EXPECT_FALSE(TR::rewardCell({"exp"}).known);
    EXPECT_TRUE(TR::parseReward("").empty());
}

TEST_F(TaskRulesTest, HeadsUpBarQuest) {
    // Sample questGuide: (id - 1) % 12 + 1.
    EXPECT_EQ(TR::topQuest(quests({{1, false}, {9, true}}))->questid(), 9);     // finished, guide 9, beats guide 1
    EXPECT_EQ(TR::topQuest(quests({{13, false}, {1, false}}))->questid(), 13);  // equal guide: the earlier
    EXPECT_EQ(TR::topQuest(quests({{3, false}, {2, false}}))->questid(), 2);
    EXPECT_EQ(TR::topQuest(quests({{7001, true}, {3, false}}))->questid(), 3);  // no data row: never chosen
    EXPECT_FALSE(TR::topQuest({}).has_value());
}

TEST_F(TaskRulesTest, TankFactoryChoice) {
    struct F {
        int instId, level;
        bool busy;
    };
    struct Case {
        std::vector<F> factories;
        bool anyLevel;
        std::optional<int> chosen;
    } cases[] = {
        {{}, false, std::nullopt},
        {{{11, 3, false}}, false, 11},
        {{{11, 5, true}, {12, 2, false}}, false, 12},   // the idle one, though lower
        {{{11, 3, false}, {12, 5, false}}, false, 12},  // both idle: the higher
        {{{11, 5, true}, {12, 3, true}}, false, 11},    // both busy: the higher
        {{{11, 4, false}, {12, 4, false}}, false, 12},  // equal: the second of the list
        {{{11, 0, false}, {12, 2, false}}, false, 12},  // level 0 does not count for the task screen
        {{{11, 0, false}}, false, std::nullopt},
        {{{11, 0, false}}, true, 11},  // but does for the heads-up bar
        {{{11, 1, false}, {12, 1, false}, {13, 1, false}}, false, std::nullopt},
    };
    for (const auto& c : cases) {
        info().clear_buildings();
        info().clear_buildingtanks();
        for (const auto& f : c.factories) {
            building(8, f.instId, f.level);
            if (f.busy) producing(f.instId);
        }
        const auto got = TR::chooseTankFactory(info(), c.anyLevel);
        EXPECT_EQ(got ? std::optional<int>(got->instid()) : std::nullopt, c.chosen) << c.factories.size();
    }
}

TEST_F(TaskRulesTest, AbsentLegionIdIsNoLegion) {
    EXPECT_FALSE(TR::inLegion(info()));
    info().set_guildid(0);
    EXPECT_FALSE(TR::inLegion(info()));
    info().set_guildid(12);
    EXPECT_TRUE(TR::inLegion(info()));
}

}  // namespace
