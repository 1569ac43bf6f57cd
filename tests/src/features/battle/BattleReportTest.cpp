// Reading a battle report: start times, the effect chosen by the attacker's tank type, replaced attack starts
// and the checks that skip what breaks the report's form.
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "src/features/battle/BattleHelper.h"
#include "src/features/battle/BattleReport.h"
#include "tests/src/features/battle/BattleFixture.h"

namespace {

using namespace battletest;
using korvane::battle::readReport;

// Tanks 1 to 3 have skills 1 to 3; the lengths come from the sample effect table (odd 2 s, even 3.2 s).
korvane::battle::SkillOfTank bySkill = [](int tank) -> std::optional<std::int64_t> {
    if (tank >= 1 && tank <= 3) return tank;
    return std::nullopt;
};

class BattleReportTest : public viewstest::ViewsTest {
protected:
    void SetUp() override {
        ViewsTest::SetUp();
        useSampleTables();
    }
};

TEST_F(BattleReportTest, ActionsStartOneAfterAnotherAcrossRounds) {
    ReportBuilder b;
    b.fighter(0, 1, 10, 100).fighter(1, 2, 10, 100).fighter(6, 1, 10, 100);
    for (int round = 0; round < 3; ++round) {
        b.round();
        b.action(0, {{6, 0, 0, 5, 95, 10}});
        b.action(1, {{6, 1, 0, 5, 90, 10}});
    }
    const auto r = readReport(*b.build(), bySkill);
    ASSERT_EQ(r.actions.size(), 6u);
    const std::vector<double> starts{0, 2, 5.2, 7.2, 10.4, 12.4, 15.6};
    ASSERT_EQ(r.actionsDelayTime.size(), starts.size());
    for (std::size_t i = 0; i < starts.size(); ++i) EXPECT_NEAR(r.actionsDelayTime[i], starts[i], 1e-9) << i;
    // Two attacks by one tank type preload its skill once.
    EXPECT_EQ(r.skills, (std::vector<std::int64_t>{1, 2}));
}

TEST_F(BattleReportTest, TheAttackersTankTypeChoosesTheEffectNotTheMessagesNumber) {
    ReportBuilder b;
    b.fighter(0, 2, 10, 100).fighter(6, 1, 10, 100);
    b.action(0, {{6, 0, 1, 30, 70, 7, /*message skill*/ 99}}, 99);
    const auto r = readReport(*b.build(), bySkill);
    ASSERT_EQ(r.actions.size(), 1u);
    EXPECT_EQ(r.actions[0].skillId, 2);
    EXPECT_EQ(r.actions[0].skillType, 99);
    ASSERT_EQ(r.actions[0].hitMessages.size(), 1u);
    EXPECT_EQ(r.actions[0].hitMessages[0].skillId, 2);
    EXPECT_EQ(r.actions[0].hitMessages[0].skillType, 99);
    EXPECT_NEAR(r.actionsDelayTime[1], 3.2, 1e-9);
}

TEST_F(BattleReportTest, ASecondAttackStartReplacesTheAttackerAndDropsEarlierHits) {
    ReportBuilder b;
    b.fighter(0, 1, 10, 100).fighter(1, 2, 10, 100).fighter(6, 1, 10, 100);
    auto* act = b.rawAction();
    ReportBuilder::start(act, 0);
    ReportBuilder::effect(act, {6, 0, 0, 5, 95, 10});
    ReportBuilder::start(act, 1);
    ReportBuilder::effect(act, {6, 1, 2, 0, 95, 10});
    const auto r = readReport(*b.build(), bySkill);
    ASSERT_EQ(r.actions.size(), 1u);
    EXPECT_EQ(r.actions[0].attackerId, 1);
    ASSERT_EQ(r.actions[0].hitMessages.size(), 1u);
    EXPECT_EQ(r.actions[0].hitMessages[0].type, 2);
}

TEST_F(BattleReportTest, WhatBreaksTheFormIsSkippedWithALogLine) {
    engine::LogCapture log;
    ReportBuilder b;
    b.fighter(0, 1, 10, 100)
        .fighter(12, 1, 10, 100)
        .fighter(-1, 1, 10, 100)
        .fighter(6, 1, 10, 100)
        .fighter(6, 2, 5, 50);
    auto* early = b.rawAction();  // an effect before the start: the effect goes, the action stays
    ReportBuilder::effect(early, {6, 0, 0, 5, 95, 10});
    ReportBuilder::start(early, 0);
    b.rawAction();                 // an action without messages
    auto* broken = b.rawAction();  // data that does not parse, then a start by a position without fighter
    auto* m = broken->add_battlemessages();
    m->set_type(1);
    m->set_data("\xff\xff\xff");
    ReportBuilder::start(broken, 3);
    auto* stray = b.rawAction();  // a hit on a position without fighter, and a message of another type
    ReportBuilder::start(stray, 6);
    ReportBuilder::effect(stray, {4, 6, 0, 5, 95, 10});
    stray->add_battlemessages()->set_type(7);
    const auto r = readReport(*b.build(), bySkill);
    ASSERT_EQ(r.fighters.size(), 2u);
    EXPECT_EQ(r.fighters[1].tankCount, 10);  // the first fighter of position 6 stays
    ASSERT_EQ(r.actions.size(), 2u);
    EXPECT_EQ(r.actions[0].attackerId, 0);
    EXPECT_TRUE(r.actions[0].hitMessages.empty());
    EXPECT_EQ(r.actions[1].attackerId, 6);
    EXPECT_TRUE(r.actions[1].hitMessages.empty());
    for (const char* line : {"outside 0 to 11", "a second fighter at position 6", "an effect before its attack start",
                             "an action without attack start", "does not parse", "without fighter"})
        EXPECT_TRUE(log.contains(line)) << line;
}

TEST_F(BattleReportTest, NoRoundsNoActionsAndOneSidedFightersStayOnTheirSide) {
    ReportBuilder b;
    b.fighter(1, 1, 10, 100).fighter(4, 1, 10, 100);
    const auto r = readReport(*b.build(), bySkill);
    EXPECT_TRUE(r.actions.empty());
    EXPECT_EQ(r.actionsDelayTime, std::vector<double>{0});
    for (const auto& f : r.fighters) EXPECT_TRUE(korvane::battle::isSideA(f.id));
    EXPECT_FALSE(readReport(pb::BattleResultProto{}, bySkill).usable());
}

TEST(BattlePositions, ATallWindowScalesYAndKeepsX) {
    const struct {
        int posid;
        float x, y;
    } cases[] = {{0, 145, 304}, {5, 465, 251}, {6, 195, 686}, {11, 563, 666}};
    for (const auto& c : cases) {
        auto at960 = korvane::BattleHelper::getBattlePos(c.posid, 960);
        auto at1136 = korvane::BattleHelper::getBattlePos(c.posid, 1136);
        ASSERT_TRUE(at960 && at1136);
        EXPECT_FLOAT_EQ(at960->x, c.x);
        EXPECT_FLOAT_EQ(at960->y, c.y);
        EXPECT_FLOAT_EQ(at1136->x, c.x);
        EXPECT_FLOAT_EQ(at1136->y, c.y * 1136 / 960);
    }
    EXPECT_FALSE(korvane::BattleHelper::getBattlePos(12, 960));
    EXPECT_FALSE(korvane::BattleHelper::getBattlePos(-1, 960));
}

}  // namespace
