// The tank-part rules on the sample data: stats and score, the better-part mark and best part, the bag's
// shards and materials, refunds, the VIP bonus and the checks the screens make before they send.
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "src/features/parts/PartsRules.h"
#include "tests/src/features/parts/PartsFixture.h"

namespace {

namespace P = korvane::parts;
namespace PartsIH = korvane::parts::InfoHelper;
using partstest::kindOf;
using partstest::PartsTest;

using PartsRulesTest = PartsTest;

TEST_F(PartsRulesTest, StatsAndScoreOfAKindAtALevelAndStar) {
    const nlohmann::json example{{"atkBase", 0.02}, {"atkReinforce", "0.01"}, {"hpBase", ""}, {"spearBase", "x"}};
    const auto s = P::statsOf(example, 3, 0);
    EXPECT_DOUBLE_EQ(s.atk, 0.05);
    EXPECT_EQ(s.hp, 0);
    EXPECT_EQ(s.wreck, 0);  // a non-numeric text counts as 0
    EXPECT_EQ(s.def, 0);
    EXPECT_DOUBLE_EQ(s.score, 40);
    // Every stat and the star term: 800 x (0.01 + 0.002 x 2 + 0.005) for attack and life, 20 x (1 + 2 + 1) x 2.
    const nlohmann::json all{{"atkBase", 0.01}, {"atkReinforce", 0.002}, {"atkTransform", 0.005},
                             {"hpBase", 0.01},  {"hpReinforce", 0.002},  {"hpTransform", 0.005},
                             {"spearBase", 1},  {"spearReinforce", 1},   {"spearTransform", 1},
                             {"armorBase", 1},  {"armorReinforce", 1},   {"armorTransform", 1}};
    const auto t = P::statsOf(all, 2, 1);
    EXPECT_DOUBLE_EQ(t.atk, 0.019);
    EXPECT_DOUBLE_EQ(t.wreck, 4);
    EXPECT_NEAR(t.score, 800 * 0.019 * 2 + 20 * 4 * 2, 1e-9);
    EXPECT_EQ(P::numberText(0.05 * 100), "5");
    EXPECT_EQ(P::numberText(12.5), "12.5");
    EXPECT_EQ(P::numberText(0.1 + 0.2), "0.3");  // 14 digits hide the binary tail
}

TEST_F(PartsRulesTest, PageAndTankTypeSwapOneAndTwo) {
    for (const auto& [page, type] : {std::pair{1, 2}, std::pair{2, 1}, std::pair{3, 3}, std::pair{4, 4}}) {
        EXPECT_EQ(P::pageToTankType(page), type);
        EXPECT_EQ(P::tankTypeToPage(type), page);
    }
}

TEST_F(PartsRulesTest, DetailsCarryTheRowAndCopiesNeverChangeTheModel) {
    own({{7, kindOf(2, 3, 4), 5, 2, 3}});
    auto d = PartsIH::getPartsDetail(player(), 7);
    ASSERT_TRUE(d);
    EXPECT_EQ(d->tankType, 2);
    EXPECT_EQ(d->part, 3);
    EXPECT_EQ(d->quality, 4);
    EXPECT_EQ(d->evolutionTarget, std::to_string(kindOf(2, 3, 5)));
    d->level = 40;
    EXPECT_EQ(info().parts().parts(0).level(), 5);
    EXPECT_FALSE(PartsIH::getPartsDetail(player(), 8));
    info().clear_parts();
    EXPECT_TRUE(PartsIH::getPartsDetail(player()).empty());
    EXPECT_TRUE(PartsIH::getEquippedParts(player()).empty());
    EXPECT_FALSE(PartsIH::getBestPartForSlot(player(), 1, 1));
    EXPECT_FALSE(PartsIH::isThereBetterPart(player(), nullptr, 1, 1));
}

TEST_F(PartsRulesTest, BestPartAndTheMarkOfAFittedPart) {
    // List order as the model keeps it: quality, star, level descending within type and slot.
    const int q3 = kindOf(1, 1, 3), q2 = kindOf(1, 1, 2);
    own({{1, q3, 7, 0, 0}, {2, q3, 5, 0, 1}, {3, q2, 9, 4, 0}});
    const auto best = PartsIH::getBestPartForSlot(player(), 1, 1);
    ASSERT_TRUE(best);
    EXPECT_EQ(best->instId, 1);
    const auto fitted = PartsIH::getPartsDetail(player(), 2);
    EXPECT_TRUE(PartsIH::isThereBetterPart(player(), &*fitted, 1, 1));
    const auto top = PartsIH::getPartsDetail(player(), 1);
    EXPECT_FALSE(PartsIH::isThereBetterPart(player(), &*top, 1, 1));
    // An empty slot is marked as soon as any part for it exists.
    EXPECT_TRUE(PartsIH::isThereBetterPart(player(), nullptr, 1, 1));
    EXPECT_FALSE(PartsIH::isThereBetterPart(player(), nullptr, 2, 1));
    EXPECT_FALSE(PartsIH::isThereBetterPart(player(), nullptr, 1, 2));
    // The higher star at a lower quality neither wins nor marks.
    info().mutable_parts()->mutable_parts()->DeleteSubrange(0, 1);
    EXPECT_EQ(PartsIH::getBestPartForSlot(player(), 1, 1)->instId, 2);
    EXPECT_FALSE(PartsIH::isThereBetterPart(player(), &*fitted, 1, 1));
}

TEST_F(PartsRulesTest, TiesKeepTheFirstAndEqualPartsNeverMark) {
    const int q4 = kindOf(3, 2, 4);
    own({{5, q4, 3, 1, 0}, {6, q4, 3, 1, 2}, {4, q4, 3, 1, 0}});
    EXPECT_EQ(PartsIH::getBestPartForSlot(player(), 2, 3)->instId, 5);
    const auto fitted = PartsIH::getPartsDetail(player(), 6);
    EXPECT_FALSE(PartsIH::isThereBetterPart(player(), &*fitted, 2, 3));
}

TEST_F(PartsRulesTest, FreeAndFittedPartsAndTheStepWiseWalk) {
    for (int k = 1; k <= 25; ++k) own({{k, kindOf(1, 1 + k % 8, 2), 0, 0, k % 5 == 0 ? 1 + k % 8 : 0}});
    own({{99, 9999, 0, 0, 0}});  // no row: left out with a log line
    engine::LogCapture log;
    EXPECT_EQ(PartsIH::getFreeParts(player()).size(), 20u);
    EXPECT_EQ(PartsIH::getEquippedParts(player()).size(), 5u);
    PartsIH::FreePartsWalk walk;
    std::vector<P::PartDetail> found;
    int steps = 0;
    while (walk.step(player(), found, 10)) {
        ++steps;
        ASSERT_LT(steps, 10);
        if (steps == 1) {
            EXPECT_EQ(found.size(), 8u);                                     // ten records walked, two of them fitted
            info().mutable_parts()->mutable_parts()->DeleteSubrange(0, 12);  // the list shrinks under the walk
        }
    }
    EXPECT_TRUE(walk.done());
    // After the cut the cursor stands at part 23: 23 and 24 are free, 25 is fitted, the stray has no row.
    EXPECT_EQ(found.size(), 10u);
    EXPECT_EQ(found.back().instId, 24);
    EXPECT_TRUE(log.contains("BUGBUG: cannot find config for spare part with id = 9999"));
}

TEST_F(PartsRulesTest, ShardsMaterialsAndMissingRows) {
    for (const int id : {9108, 9403, 9112, 11701, 123456, 9001, 9110}) hold(id, 3);
    engine::LogCapture log;
    std::vector<int> shards, materials;
    for (const auto& s : PartsIH::getPlayerShard(player())) shards.push_back(s.id);
    for (const auto& m : PartsIH::getPartMaterial(player())) materials.push_back(m.id);
    EXPECT_EQ(shards, (std::vector<int>{9403, 11701}));
    EXPECT_EQ(materials, (std::vector<int>{9108, 9112, 9110}));
    EXPECT_TRUE(log.contains("BUGBUG: cannot find config for item with itemid = 123456"));
    EXPECT_EQ(PartsIH::getPlayerShard(player(), 9001)->num, 3);  // by id whatever its filter
    EXPECT_FALSE(PartsIH::getPlayerShard(player(), 9404));
    EXPECT_TRUE(PartsIH::isShard(11701));
    EXPECT_TRUE(PartsIH::isMaterial(9113));
    EXPECT_FALSE(PartsIH::isShard(9001));
    EXPECT_FALSE(PartsIH::isMaterial(123456));
}

TEST_F(PartsRulesTest, ResolveAndEvolutionRefunds) {
    // Sample rows: resolveDiamond = quality x level; remouldItem j = star x j for j up to quality - 1.
    struct Case {
        int quality, level, star;
        std::vector<double> counts;  // diamonds first when above 0, then the materials above 0
    } cases[] = {
        {3, 2, 1, {6, 1, 2}},  // 9108 and 9109
        {3, 0, 2, {2, 4}},     // level 0: no diamond entry
        {2, 0, 0, {}},
        {4, 60, 1, {1, 2, 3}},  // no reinforce row above the cap: its entry is left out
    };
    for (const auto& c : cases) {
        std::vector<double> counts;
        for (const auto& r : PartsIH::getPartResolveRefunds(1, c.quality, c.level, c.star)) counts.push_back(r.num);
        EXPECT_EQ(counts, c.counts) << c.quality << " " << c.level << " " << c.star;
    }
    const auto withDiamond = PartsIH::getPartResolveRefunds(1, 3, 2, 1);
    EXPECT_EQ(withDiamond[0].icon, "Itembaoshi.png");
    EXPECT_EQ(withDiamond[0].quality, 1);
    EXPECT_EQ(withDiamond[1].quality, 2);  // 9108's iconbg
    const auto shard = P::itemDetail(9405, 100);
    const auto refund = PartsIH::getShardResolveRefunds(*shard);
    EXPECT_EQ(refund.num, 5);  // extendProp per shard
    // Evolution returns keep zero counts and always have four entries when the row exists.
    const auto back = PartsIH::getEvolutionRefund(2, 4, 0);
    ASSERT_EQ(back.size(), 4u);
    EXPECT_EQ(back[0].id, 9108);
    EXPECT_EQ(back[0].num, 0);
    EXPECT_EQ(PartsIH::getEvolutionRefund(2, 4, 5)[3].num, 20);
    EXPECT_TRUE(PartsIH::getEvolutionRefund(2, 4, 11).empty());
    const auto need = PartsIH::getEvolutionNeed(kindOf(1, 2, 4));
    ASSERT_EQ(need.size(), 2u);
    EXPECT_EQ(need[0].id, 9404);
    EXPECT_EQ(need[0].need, "40");
    EXPECT_EQ(need[1].id, 11701);
    EXPECT_TRUE(PartsIH::getEvolutionNeed(424242).empty());
}

TEST_F(PartsRulesTest, AdditionLeavesOutZeroStats) {
    P::PartDetail d;
    EXPECT_FALSE(PartsIH::getAddtiion(d));
    d.wreckAdd = 3;
    const auto a = PartsIH::getAddtiion(d);
    ASSERT_TRUE(a);
    EXPECT_EQ(a->wreckAdd, 3);
    EXPECT_FALSE(a->atkAdd);
}

TEST_F(PartsRulesTest, VipBonusOfReinforcement) {
    EXPECT_EQ(PartsIH::getAddReinforceChanceForVip(player()), 0);  // no VIP record
    for (const auto& [level, bonus] : {std::pair{0, 0}, std::pair{2, 0}, std::pair{3, 10}, std::pair{5, 10},
                                       std::pair{6, 20}, std::pair{8, 20}, std::pair{9, 30}, std::pair{12, 30}}) {
        vip(level);
        EXPECT_EQ(PartsIH::getAddReinforceChanceForVip(player()), bonus) << level;
    }
}

TEST_F(PartsRulesTest, LuckItemsUpToTheRateAtVipZeroAndNine) {
    // Rate 60 (quality 4 at level 0): five points a luck item plus the VIP bonus, up to 100.
    hold(P::KEEP_MATERIAL_ID, 20);
    struct Case {
        int vipLevel, accepted;
        int bonusWithNone, bonusAtEnd;
    } cases[] = {{0, 8, 0, 40}, {9, 2, 30, 40}};
    for (const auto& c : cases) {
        vip(c.vipLevel);
        int chosen = 0;
        while (!P::plusRefusal(player(), 60, chosen)) ++chosen;
        EXPECT_EQ(chosen, c.accepted) << c.vipLevel;
        EXPECT_EQ(P::plusRefusal(player(), 60, chosen), 1440);
        const int v = PartsIH::getAddReinforceChanceForVip(player());
        EXPECT_EQ(P::reinforceBonus(60, 0, v), c.bonusWithNone);
        EXPECT_EQ(P::reinforceBonus(60, chosen, v), c.bonusAtEnd);
    }
    hold(P::KEEP_MATERIAL_ID, 2);
    vip(0);
    EXPECT_EQ(P::plusRefusal(player(), 60, 2), 1431);  // no more in the bag than chosen
}

TEST_F(PartsRulesTest, ReinforceRefusals) {
    own({{1, kindOf(1, 1, 4), 0}, {2, kindOf(1, 1, 4), 50}});
    const auto fresh = *PartsIH::getPartsDetail(player(), 1);
    const auto capped = *PartsIH::getPartsDetail(player(), 2);
    const int price = static_cast<int>(P::number(*PartsIH::getReinforceCfg(1, 4, 0), "needDiamond"));
    info().set_diamondres(price - 1);
    EXPECT_EQ(P::reinforceRefusal(player(), fresh, 0), 1431);
    info().set_diamondres(price);
    EXPECT_FALSE(P::reinforceRefusal(player(), fresh, 0));
    EXPECT_EQ(P::reinforceRefusal(player(), fresh, 1), 1431);  // a chosen luck item the bag lacks
    info().set_diamondres(1000000);
    EXPECT_EQ(P::reinforceRefusal(player(), capped, 0), 1441);  // the cap, whatever is owned; no row there
    EXPECT_FALSE(PartsIH::getReinforceCfg(1, 4, 50));
}

TEST_F(PartsRulesTest, TransformRefusalsInTheirOrder) {
    // Quality 3 at star 0 asks 1 of 9108 and 2 of 9109.
    own({{1, kindOf(1, 1, 3), 2, 0}, {2, kindOf(1, 1, 3), 5, 0}, {3, kindOf(1, 1, 3), 5, 10}});
    const auto low = *PartsIH::getPartsDetail(player(), 1);
    const auto ok = *PartsIH::getPartsDetail(player(), 2);
    const auto top = *PartsIH::getPartsDetail(player(), 3);
    for (const int id : {9108, 9109, 9110, 9111, 9113}) hold(id, 99);
    EXPECT_EQ(P::transformRefusal(player(), top, true), 1442);
    EXPECT_EQ(P::transformRefusal(player(), low, false), 1443);
    EXPECT_FALSE(P::transformRefusal(player(), low, true));
    EXPECT_FALSE(P::transformRefusal(player(), ok, false));
    hold(9109, 1);
    EXPECT_EQ(P::transformRefusal(player(), ok, false), 1444);
    hold(9109, 2);
    hold(9113, 4);
    EXPECT_FALSE(P::transformRefusal(player(), ok, false));  // the box off asks nothing of 9113
    EXPECT_EQ(P::transformRefusal(player(), ok, true), 1444);
    hold(9110, 0);  // -1 in the row: not asked for
    EXPECT_FALSE(P::transformRefusal(player(), ok, false));
}

TEST_F(PartsRulesTest, EvolutionTabAndCosts) {
    own({{1, kindOf(1, 2, 4), 3, 3}, {2, kindOf(1, 2, 4), 3, 4}, {3, kindOf(1, 2, 5), 3, 10}});
    EXPECT_FALSE(P::canEvolve(*PartsIH::getPartsDetail(player(), 1)));
    const auto ready = *PartsIH::getPartsDetail(player(), 2);
    EXPECT_TRUE(P::canEvolve(ready));
    EXPECT_FALSE(P::canEvolve(*PartsIH::getPartsDetail(player(), 3)));  // no target
    const auto target = PartsIH::getEvolutionTargetPart(ready);
    ASSERT_TRUE(target);
    EXPECT_EQ(target->quality, 5);
    EXPECT_EQ(target->level, 3);
    EXPECT_EQ(target->star, 4);
    EXPECT_GT(target->score, ready.score);
    EXPECT_EQ(P::evolutionShortItem(player(), ready), P::itemDetail(9404, 0)->name);
    hold(9404, 40);
    EXPECT_EQ(P::evolutionShortItem(player(), ready), P::itemDetail(11701, 0)->name);
    hold(11701, 4);
    EXPECT_FALSE(P::evolutionShortItem(player(), ready));
}

TEST_F(PartsRulesTest, ShardResolveCountsFollowTheSlider) {
    struct Case {
        std::int64_t owned;
        int percent, count;
    } cases[] = {{250, 50, 50}, {250, 100, 100}, {7, 50, 4}, {7, 1, 1}, {7, 0, 0}, {7, 100, 7}, {0, 100, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(P::shardResolveCount(c.percent, P::shardResolveMost(c.owned)), c.count)
            << c.owned << " " << c.percent;
}

TEST_F(PartsRulesTest, ShardCombineWithAndWithoutUniversalShards) {
    struct Case {
        int own, universal;
        P::CombineChoice::Kind kind;
        int used;
    } cases[] = {
        {6, 3, P::CombineChoice::Kind::Venture, 0},
        {6, 4, P::CombineChoice::Kind::AskUniversal, 4},
        {12, 0, P::CombineChoice::Kind::Combine, 0},
        {10, 0, P::CombineChoice::Kind::Combine, 0},
    };
    for (const auto& c : cases) {
        hold(P::COMMON_SHARD_ID, c.universal);
        auto shard = *P::itemDetail(9402, c.own);  // need 10
        ASSERT_EQ(P::shardNeed(shard.prop1), 10);
        const auto choice = P::combineChoice(player(), shard);
        EXPECT_EQ(choice.kind, c.kind) << c.own << " " << c.universal;
        EXPECT_EQ(choice.universalUsed, c.used);
    }
    // The universal shard never combines and its own stock is not counted twice.
    hold(P::COMMON_SHARD_ID, 50);
    EXPECT_EQ(P::universalShards(player(), P::COMMON_SHARD_ID), 0);
    EXPECT_EQ(P::combineChoice(player(), *P::itemDetail(P::COMMON_SHARD_ID, 50)).kind, P::CombineChoice::Kind::Venture);
    for (const char* prop1 : {"", "7", "3:", "3:x"}) EXPECT_FALSE(P::shardNeed(prop1)) << prop1;
}

}  // namespace
