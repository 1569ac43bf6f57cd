// What the castle panel reads of a castle's detail and row, without nodes: the tribute entries, the stage line,
// the NPC attack and hand-in runs, the garrison, the levy yield and load, and the buttons' refusals.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "src/features/castle_war/SuperCastleRules.h"
#include "src/core/model/Enums.h"

namespace {

namespace castle_war = korvane::castle_war;
namespace proto = korvane::proto;
namespace mdl = korvane::mdl;

// Each case gives the tribute field of a row and the id and count pairs expected from it, in the
// order of the text. Five well-formed entries yield the first four.
TEST(CastleRulesTest, TributeEntriesAreItemIdsAndCountsAtMostFour) {
    struct Case {
        nlohmann::json tribute;
        std::vector<std::pair<std::int64_t, std::int64_t>> want;
    };
    const Case cases[] = {
        {"item:9001:5,item:99031:2", {{9001, 5}, {99031, 2}}},
        {"item:1:1,item:2:2,item:3:3,item:4:4,item:5:5", {{1, 1}, {2, 2}, {3, 3}, {4, 4}}},
        // A broken entry is skipped and the next one takes its place.
        {"item:x:1,item:7,item:8:9", {{8, 9}}},
        {"", {}},
        // The table's old form, a plain number, names no items.
        {37000, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tribute.dump());
        const nlohmann::json row = {{"castleId", 1}, {"tribute", c.tribute}};
        std::vector<std::pair<std::int64_t, std::int64_t>> got;
        // Entries are copied into plain pairs so that the whole list, order and length included,
        // is compared at once.
        for (const auto& e : castle_war::tributeEntries(&row)) got.emplace_back(e.itemId, e.count);
        EXPECT_EQ(got, c.want);
    }
    // A missing row is allowed and gives an empty list.
    EXPECT_TRUE(castle_war::tributeEntries(nullptr).empty());
}

// The tile at 300, 300 gives castle 37 although the detail says 3. At 35, 165 the id in the detail
// is taken as it stands.
TEST(CastleRulesTest, TheSuperCastleIsItsTileWhateverTheDetailSays) {
    proto::MapNodeDetailProto d;
    d.set_castleid(3);
    d.set_x(300);
    d.set_y(300);
    EXPECT_EQ(castle_war::castleIdOf(d), 37);
    d.set_x(35);
    d.set_y(165);
    EXPECT_EQ(castle_war::castleIdOf(d), 3);
}

// A free castle has no tail at stage 0 and 9992 at the higher stages tried, 10 included. A held
// one has 9991 up to stage 9 and 9990 at stage 10, so the last stage matters only when somebody
// holds the castle.
TEST(CastleRulesTest, StageLineTailsByStageAndHolder) {
    struct Case {
        int stage;
        bool held;
        std::optional<int> tail;
    };
    const Case cases[] = {{0, false, std::nullopt}, {3, false, 9992}, {10, false, 9992},
                          {0, true, 9991},          {9, true, 9991},  {10, true, 9990}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.stage << (c.held ? " held" : " free"));
        EXPECT_EQ(castle_war::stageTail(c.stage, c.held), c.tail);
    }
}

TEST(CastleRulesTest, NpcAttackRunMeasuresTheNextStageFromTheLastChange) {
    nlohmann::json row = {{"castleId", 1}};
    // Every stage gets its own length, 600 s for stage 1 up to 6000 s for stage 10, so reading the
    // wrong field gives a wrong number of seconds.
    for (int s = 1; s <= 10; ++s) row["NpcAttackStage" + std::to_string(s)] = 600 * s;
    const double now = 1'000'000;
    // Builds a detail from ages in seconds. The message keeps times in milliseconds while now is
    // in seconds, hence the factor of 1000. An empty optional leaves its field unset.
    const auto detail = [&](int stage, std::optional<double> changedAgo, std::optional<double> calledAgo) {
        proto::MapNodeDetailProto d;
        auto* sp = d.mutable_specialnodeinfo();
        sp->set_attackstage(stage);
        if (changedAgo) sp->set_laststagechangedtime(static_cast<std::int64_t>((now - *changedAgo) * 1000));
        if (calledAgo) sp->set_lastcallnpcattacktime(static_cast<std::int64_t>((now - *calledAgo) * 1000));
        return d;
    };
    // Nobody holds it at the safe stage: no countdown.
    EXPECT_FALSE(castle_war::npcAttackRun(detail(0, 100, std::nullopt), &row, false, now));
    // Held at stage 0: stage 1 lasts 600 s, 100 s gone.
    auto run = castle_war::npcAttackRun(detail(0, 100, std::nullopt), &row, true, now);
    ASSERT_TRUE(run);
    EXPECT_DOUBLE_EQ(run->seconds, 500);
    // The bar starts at the share already gone, 100 of 600 s, not at the share left.
    EXPECT_FLOAT_EQ(run->startScale, 1.f / 6);
    // Stage 10 measures the stage-10 length again.
    run = castle_war::npcAttackRun(detail(10, 1000, std::nullopt), &row, true, now);
    ASSERT_TRUE(run);
    // There is no stage 11, so the 6000 s of stage 10 are used: 6000 - 1000 = 5000.
    EXPECT_DOUBLE_EQ(run->seconds, 5000);
    // Without a stage change the last NPC call counts; a time already passed shows no run.
    run = castle_war::npcAttackRun(detail(2, std::nullopt, 1000), &row, false, now);
    ASSERT_TRUE(run);
    // From stage 2 the length of stage 3 applies: 1800 - 1000 = 800. The castle is free here, so
    // above stage 0 a run does not need a holder.
    EXPECT_DOUBLE_EQ(run->seconds, 800);
    // Exactly 1800 s of 1800 are gone. Zero seconds left already counts as passed.
    EXPECT_FALSE(castle_war::npcAttackRun(detail(2, 1800, std::nullopt), &row, false, now));
}

// The cool-down is a remaining time in milliseconds, not a moment, so no clock is passed in. It is
// rounded up to whole seconds: 1,800,001 ms gives 1801. No tribute, an unset cool-down or one of 0
// gives no run.
TEST(CastleRulesTest, HandInNeedsTributeAndACoolDown) {
    const nlohmann::json row = {{"handedInHoldTime", 7200}};
    struct Case {
        int tribute;
        std::optional<std::int64_t> cdMs;
        std::optional<double> seconds;
    };
    const Case cases[] = {{3, 1'800'000, 1800},
                          {3, 1'800'001, 1801},
                          {0, 1'800'000, std::nullopt},
                          {3, std::nullopt, std::nullopt},
                          {3, 0, std::nullopt}};
    for (const auto& c : cases) {
        proto::EmpireMainBldgNodeProto info;
        info.set_tributenumber(c.tribute);
        if (c.cdMs) info.set_gettributecd(*c.cdMs);
        const auto run = castle_war::handInRun(info, &row);
        // Fatal, so that below a run that is present always has an expected value to compare with.
        ASSERT_EQ(run.has_value(), c.seconds.has_value());
        if (run) {
            EXPECT_DOUBLE_EQ(run->seconds, *c.seconds);
        }
    }
}

// The stamps are in milliseconds and the clock argument is in seconds. With start and end equal
// the length is 0, and the bar has to be 1 instead of the result of a division by zero.
TEST(CastleRulesTest, HoldingBarOfAStartEqualToItsEndIsFull) {
    proto::EmpireMainBldgNodeProto info;
    info.mutable_curoccupyguildinfo()->set_lastoccupiedtimestamp(5'000'000);
    info.set_curstatusendtime(5'000'000);
    EXPECT_FLOAT_EQ(castle_war::holdingRun(info, 5000)->startScale, 1.f);
    info.set_curstatusendtime(5'400'000);
    const auto run = castle_war::holdingRun(info, 5100);
    // From 5000 s to 5400 s is 400 s; at 5100 s, 100 of them are gone, which gives 0.25 and leaves
    // 300 s.
    EXPECT_FLOAT_EQ(run->startScale, 0.25f);
    EXPECT_DOUBLE_EQ(run->seconds, 300);
}

TEST(CastleRulesTest, GarrisonIsTheHoldersHoldingTroopsEarliestFirst) {
    proto::MapNodeDetailProto d;
    d.mutable_specialnodeinfo()->mutable_mainbldginfo()->mutable_curoccupyguildinfo()->set_guildid(12);
    struct T {
        int id, status, guild;
        std::int64_t end;
    };
    // Holder is guild 12. Troop 2 is of another guild, and troops 3 and 5 have a status other than
    // 7. Troop 5 has the earliest end of all, so a missing status check would put it first. Troops
    // 4 (end 300) and 1 (end 900) remain, in that order.
    for (const T& t : {T{1, 7, 12, 900}, T{2, 7, 7, 100}, T{3, 1, 12, 50}, T{4, 7, 12, 300}, T{5, 8, 12, 10}}) {
        auto* m = d.add_movingtroops();
        m->set_uniqid(t.id);
        m->set_status(t.status);
        m->set_senderguildid(t.guild);
        m->set_endtime(t.end);
        m->add_units()->mutable_tankinfo()->set_count(10 * t.id);
        m->add_units()->mutable_tankinfo()->set_count(1);
    }
    const auto g = castle_war::garrison(d);
    ASSERT_EQ(g.size(), 2u);
    EXPECT_EQ(g[0].uniqid(), 4);
    EXPECT_EQ(g[1].uniqid(), 1);
    // The count adds up all units of the troop: 10 * 4 + 1 = 41.
    EXPECT_EQ(castle_war::tankCount(g[0]), 41);
    // Nobody holds it: the holding troops of no legion, the NPC defenders.
    d.mutable_specialnodeinfo()->mutable_mainbldginfo()->mutable_curoccupyguildinfo()->set_guildid(0);
    // Index 1 is troop 2, the one with status 7 from guild 7. With its guild set to 0 it matches
    // the holder id of 0, while troops 1 and 4 of guild 12 drop out.
    d.mutable_movingtroops(1)->set_senderguildid(0);
    ASSERT_EQ(castle_war::garrison(d).size(), 1u);
    EXPECT_EQ(castle_war::garrison(d)[0].uniqid(), 2);
}

TEST(CastleRulesTest, LevyYieldsBySlotAndStageAndTheLoadStopsAtTheCapacity) {
    // The resource type is a string in the row and is read as the number 3. Slot 0 reads the First
    // field and slot 1 the Second, each with the stage number at its end.
    const nlohmann::json row = {{"PayTaxesType", "3"}, {"FirstPayTaxes2", 2.0}, {"SecondPayTaxes2", 0.5}};
    EXPECT_EQ(castle_war::levyResource(&row), 3);
    EXPECT_EQ(castle_war::resourceNameText(3), 2200);
    EXPECT_DOUBLE_EQ(castle_war::yieldPerSecond(&row, 0, 2), 2.0);
    EXPECT_DOUBLE_EQ(castle_war::yieldPerSecond(&row, 1, 2), 0.5);
    EXPECT_DOUBLE_EQ(castle_war::yieldPerSecond(&row, 0, 3), 0);  // no such field
    proto::MovingTroopProto t;
    t.set_oil(100);
    t.set_iron(999);
    t.set_collectcapacity(1000);
    t.set_lastresourceupdatetime(10'000 * 1000);
    // Type 3 starts from the oil, so the 999 iron must not count. 100 s at 2.0 on top of 100 make
    // 300. After 10,000 s the sum would be 20,100 and stops at the capacity of 1000. At 0.5 the
    // same 100 s make 150.
    EXPECT_EQ(castle_war::levyLoad(t, 3, 2.0, 10'100), 300);
    EXPECT_EQ(castle_war::levyLoad(t, 3, 2.0, 20'000), 1000);
    EXPECT_EQ(castle_war::levyLoad(t, 3, 0.5, 10'100), 150);
    // A capacity of 0 gathers nothing and its bar stays empty.
    t.set_collectcapacity(0);
    EXPECT_EQ(castle_war::levyLoad(t, 3, 2.0, 10'100), 0);
    // A capacity of 0 must give 0 here and not a division by zero.
    EXPECT_FLOAT_EQ(castle_war::levyBarStart(0, 0), 0.f);
    EXPECT_FLOAT_EQ(castle_war::levyBarStart(250, 1000), 0.25f);
}

// Type and status decide together. Waiting for battle goes direct for TopEmpire and LocalEmpire
// but asks for Normal, and CollectFull goes direct for Normal but asks for TopEmpire.
TEST(CastleRulesTest, SendingHomeAsksUnlessTheTroopHoldsForTheWarOrIsFull) {
    struct Case {
        int type, status;
        bool direct;
    };
    const Case cases[] = {{mdl::MovingTroopType::TopEmpire, mdl::TroopStatus::OnHoldInNodeWait4Battle, true},
                          {mdl::MovingTroopType::LocalEmpire, mdl::TroopStatus::OnHoldInNodeWait4Battle, true},
                          {mdl::MovingTroopType::Normal, mdl::TroopStatus::CollectFull, true},
                          {mdl::MovingTroopType::Normal, mdl::TroopStatus::CastleCollecting, false},
                          {mdl::MovingTroopType::Normal, mdl::TroopStatus::OnHoldInNodeWait4Battle, false},
                          {mdl::MovingTroopType::TopEmpire, mdl::TroopStatus::CollectFull, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.type << " status " << c.status);
        proto::MovingTroopProto t;
        t.set_type(c.type);
        t.set_status(c.status);
        EXPECT_EQ(castle_war::returnsWithoutConfirm(t), c.direct);
    }
}

TEST(CastleRulesTest, AttackRefusalsAndTheProtectionClose) {
    const nlohmann::json row = {{"openLevel", 20}};
    // The level is compared with openLevel first, and a level equal to it is enough: 19 is refused
    // with 9997, 20 passes. After that a third argument of 0 is refused with 1796. An empty result
    // means no refusal.
    EXPECT_EQ(castle_war::attackRefusal(19, &row, 12), 9997);
    EXPECT_EQ(castle_war::attackRefusal(20, &row, 0), 1796);
    EXPECT_EQ(castle_war::attackRefusal(20, &row, 12), std::nullopt);
    using S = mdl::EmpireBldgStatus::Value;
    // True when the second status is Protected and the first is not. Protected twice is no change,
    // so nothing closes.
    EXPECT_TRUE(castle_war::closesForProtection(S::OpenNoBattle, S::Protected));
    EXPECT_FALSE(castle_war::closesForProtection(S::Protected, S::Protected));
    EXPECT_FALSE(castle_war::closesForProtection(S::Preparing, S::OpenInBattle));
}

}  // namespace
