// Troop composition: tanks per slot, the power and load fills, the best general.
#include <gmock/gmock.h>

#include "engine/core/Log.h"
#include "proto/ExternalCommonProtocol.pb.h"
#include "tests/src/core/model/RulesFixture.h"
#include "src/core/model/Enums.h"
#include "src/core/model/PlayerRules.h"

namespace rulestest {
namespace {

using namespace korvane;
using PlayerRules::AutoTroopUnit;

// Helpers that fill a player record for the automatic troop choices. They only work on the record
// passed in, so they are called from the `fill` function of start().
class TroopsTest : public RulesTest {
protected:
    // Adds a new entry even when the id is already there, which a later test uses to make a
    // duplicate stack.
    static void stack(CharInfoProto& r, int id, int count) {
        auto* t = r.mutable_tanksatbase()->add_tanks();
        t->set_id(id);
        t->set_count(count);
    }
    // The returned card belongs to the record; callers use it to set further fields, such as a
    // moving troop that makes the card busy.
    static proto::GeneralCardProto* card(CharInfoProto& r, int staticId, int instId, int level = 1) {
        auto* c = r.mutable_generalcards()->add_generalcards();
        c->set_staticid(staticId);
        c->set_instid(instId);
        c->set_level(level);
        return c;
    }
    // Leadership 2 and level 2 at no prosperity: 10 tanks per slot.
    static void tenPerSlot(CharInfoProto& r) {
        r.set_leadershiplevel(2);
        r.set_lv(2);
    }
};

// Level 1 without leadership or prosperity gives 5 tanks. Prosperity adds in steps that begin
// exactly at their threshold: 599 adds nothing, 600 adds 5, 1199 still 5 and 1200 adds 10. At
// 99999 the addition is 110.
TEST_F(TroopsTest, TanksPerSlotAtTheBoundaries) {
    struct Case {
        int leadership, level, prosperity, tanks;
    };
    for (const auto& c : std::vector<Case>{{0, 1, 0, 5},
                                           {10, 30, 6000, 248},
                                           {1, 1, 599, 7},
                                           {1, 1, 600, 12},
                                           {2, 2, 0, 10},
                                           {0, 1, 1199, 10},
                                           {0, 1, 1200, 15},
                                           {0, 1, 5999, 95},
                                           {0, 1, 99999, 115}}) {
        start([&](CharInfoProto& r) {
            r.set_leadershiplevel(c.leadership);
            r.set_lv(c.level);
            r.set_curprosperity(c.prosperity);
            r.set_totalprosperity(100000);  // the current prosperity counts, not the full one
        });
        EXPECT_EQ(PlayerRules::getMaxUnitCountPerSlot(player), c.tanks)
            << c.leadership << " " << c.level << " " << c.prosperity;
    }
}

// A slot's worth is power per tank times the tanks that fit. Troop slots count from 0 in the
// result, while item positions count from 1, so position 3 is slot 2.
TEST_F(TroopsTest, PowerFillTakesTheMostValuableSlotFirst) {
    // Tank 1: power 100, 120 at position 3 (attack equipment there); tank 2: 90, 105 at position 3.
    table("TankPropertyConfig", nlohmann::json::array({{{"id", 1}, {"type", 1}, {"atk", 200}, {"load", 5}},
                                                       {{"id", 2}, {"type", 1}, {"atk", 150}, {"maxHp", 150}}}));
    // At level 0 the item gives 20% attack. Tank 1 goes from 100 to 120; for tank 2 only the
    // attack share grows, 75 to 90, and with 15 for life it reaches 105.
    table("equipsDataConfig",
          nlohmann::json::array({{{"id", 77}, {"equipBuffType", 3}, {"baseattack", 20}, {"attackfactor", 0}}}));
    start([](CharInfoProto& r) {
        tenPerSlot(r);
        stack(r, 1, 25);
        stack(r, 2, 8);
        auto* e = r.mutable_equips()->add_equips();
        e->set_id(77);
        e->set_level(0);
        e->set_ownerpositionid(3);
    });
    // Slot 2 comes first with 10 x 120 = 1200, then ten more of tank 1 for 1000. The 8 of tank 2
    // are worth 720 and beat the remaining 5 of tank 1 at 500, although a single tank 2 is weaker.
    // The order of the entries is part of the check.
    EXPECT_EQ(PlayerRules::getMaxPowerTroopFromBase(player),
              (std::vector<AutoTroopUnit>{{2, 1, 10}, {0, 1, 10}, {1, 2, 8}, {3, 1, 5}}));
}

// Both cases give an empty troop rather than slots with a count of 0.
TEST_F(TroopsTest, PowerFillOfAnEmptyBaseOrUnknownTanks) {
    start([](CharInfoProto& r) { tenPerSlot(r); });
    EXPECT_TRUE(PlayerRules::getMaxPowerTroopFromBase(player).empty());
    start([](CharInfoProto& r) {
        tenPerSlot(r);
        stack(r, 987654, 30);  // no data row: worth 0, never taken
    });
    EXPECT_TRUE(PlayerRules::getMaxPowerTroopFromBase(player).empty());
}

// Each stack is cut into chunks of at most 10, and the chunks are placed by falling total load,
// filling slots from 0 upwards.
TEST_F(TroopsTest, LoadFillCutsStacksIntoSlotChunks) {
    table("TankPropertyConfig",
          nlohmann::json::array({{{"id", 1}, {"type", 1}, {"load", 10}}, {{"id", 2}, {"type", 1}, {"load", 30}}}));
    start([](CharInfoProto& r) {
        tenPerSlot(r);
        stack(r, 1, 25);
    });
    EXPECT_EQ(PlayerRules::getMaxLoadTroopFromBase(player),
              (std::vector<AutoTroopUnit>{{0, 1, 10}, {1, 1, 10}, {2, 1, 5}}));
    start([](CharInfoProto& r) {
        tenPerSlot(r);
        stack(r, 1, 45);  // 10, 10, 10, 10, 5 worth 100 each, 50 the last
        stack(r, 2, 14);  // 10 worth 300, 4 worth 120
    });
    // Seven chunks compete for six slots, so the one worth 50 is left out. The 4 tanks of type id
    // 2 come before full chunks of tank 1, because 120 is more than 100.
    EXPECT_EQ(PlayerRules::getMaxLoadTroopFromBase(player),
              (std::vector<AutoTroopUnit>{{0, 2, 10}, {1, 2, 4}, {2, 1, 10}, {3, 1, 10}, {4, 1, 10}, {5, 1, 10}}));
}

// A usage of 0 means free, whatever the other fields say. With another usage, or none set, the
// card is free only while it has no moving troop and no secretary post.
TEST_F(TroopsTest, FreeGeneralCards) {
    struct Case {
        std::optional<int> usage;
        std::int64_t troop;
        std::optional<int> secretary;
        bool free;
    };
    for (const auto& c : std::vector<Case>{{0, 5, 3, true},
                                           {1, 0, {}, true},
                                           {1, 0, 0, true},
                                           {1, 9, {}, false},
                                           {2, 0, 4, false},
                                           {{}, 0, {}, true},
                                           {{}, 3, {}, false}}) {
        proto::GeneralCardProto card;
        // Set only when given: an absent usage must not be read as 0, or the last case with troop
        // 3 would count as free.
        if (c.usage) card.mutable_generalusage()->set_usage(*c.usage);
        card.set_movingtroopuniqid(c.troop);
        // A post of 0 is tested next to an absent one, and both mean no post.
        if (c.secretary) card.set_secretarybrief(*c.secretary);
        EXPECT_EQ(PlayerRules::isGeneralFree(card), c.free) << c.usage.value_or(-1) << " " << c.troop;
    }
}

// Quality is compared before power. On the ranking tank, whose attack share is 100 x 0.5 = 50,
// general 11 gives 5 and general 12 gives 5 + 0.1 x 100 = 15, so 12 wins. General 13 would give
// 250 but has quality 2.
TEST_F(TroopsTest, BestGeneralIsTheStrongestOfTheTopQuality) {
    table("GeneralConfig", nlohmann::json::array({{{"id", 11}, {"quality", 3}, {"property", "1"}},
                                                  {{"id", 12}, {"quality", 3}, {"property", "2|3"}},
                                                  {{"id", 13}, {"quality", 2}, {"property", "4"}}}));
    table("GeneralProperty", nlohmann::json::array({{{"id", 1}, {"propertyType", "Atk"}, {"propertyValue", 0.1}},
                                                    {{"id", 2}, {"propertyType", "Atk"}, {"propertyValue", 0.1}},
                                                    {{"id", 3}, {"propertyType", "HitRate"}, {"propertyValue", 0.1}},
                                                    {{"id", 4}, {"propertyType", "Atk"}, {"propertyValue", 5}}}));
    // The data lack the fixed ranking tank: generals are ranked on the first tank row, with one log line.
    table("TankPropertyConfig", nlohmann::json::array({{{"id", 5}, {"type", 1}, {"atk", 100}}}));
    engine::LogCapture log;
    start([](CharInfoProto& r) {
        card(r, 13, 1);  // strongest, but of a lower quality
        // The higher level must not lift this card above general 12.
        card(r, 11, 2, 9);
        card(r, 12, 3, 1);
        card(r, 12, 4, 5)->set_movingtroopuniqid(8);  // busy
        card(r, 99, 5);                               // no data row
    });
    // The result holds the card's instance id and its level, not the general's static id.
    EXPECT_EQ(PlayerRules::getBestGeneral(player), (PlayerRules::BestGeneral{3, 1}));
    EXPECT_TRUE(log.contains("TankPropertyConfig"));
}

// On equal power the first card stays chosen, so the level 7 card does not replace the level 1
// card.
TEST_F(TroopsTest, BestGeneralTiesKeepTheCardOrder) {
    start([](CharInfoProto& r) {
        card(r, 500002, 8, 1);
        card(r, 500002, 9, 7);  // the same general at another level has the same power
    });
    EXPECT_EQ(PlayerRules::getBestGeneral(player), (PlayerRules::BestGeneral{8, 1}));
    start([](CharInfoProto& r) { card(r, 500002, 8)->mutable_generalusage()->set_usage(1); });
    EXPECT_EQ(PlayerRules::getBestGeneral(player), (PlayerRules::BestGeneral{8, 1}));  // free: no troop, no secretary
    // The only card holds a secretary post, so the result is the default value, the same as for a
    // player without cards.
    start([](CharInfoProto& r) { card(r, 500002, 8)->set_secretarybrief(2); });
    EXPECT_EQ(PlayerRules::getBestGeneral(player), PlayerRules::BestGeneral{});
    start();
    EXPECT_EQ(PlayerRules::getBestGeneral(player), PlayerRules::BestGeneral{});
}

// Lookups by static id return busy cards as well, in record order; only the free lookup filters
// them.
TEST_F(TroopsTest, CardTroopAndTankLookups) {
    start([](CharInfoProto& r) {
        card(r, 21, 1);
        card(r, 22, 2);
        card(r, 21, 3)->set_movingtroopuniqid(4);
        // Its static id reads as the default 0, yet asking for 0 must not find it.
        r.mutable_generalcards()->add_generalcards()->set_instid(9);  // no static id
        r.mutable_movingtroopsqueue()->add_movingtroops()->set_uniqid(77);
        stack(r, 101, 4);
        stack(r, 101, 6);
    });
    const auto cards = PlayerRules::getGeneralsInfoByStaticId(player, 21);
    ASSERT_EQ(cards.size(), 2u);
    EXPECT_EQ(cards[0].instid(), 1);
    EXPECT_EQ(cards[1].instid(), 3);
    EXPECT_TRUE(PlayerRules::getGeneralsInfoByStaticId(player, 0).empty());
    // With the first card sent out too, both cards of general 21 are busy. The record is changed
    // in place, and the next lookup sees it without another start().
    player.charInfo->mutable_generalcards()->mutable_generalcards(0)->set_movingtroopuniqid(5);
    EXPECT_EQ(PlayerRules::getFreeGeneralInstByStaticId(player, 21), std::nullopt);
    EXPECT_EQ(PlayerRules::getFreeGeneralInstByStaticId(player, 22)->instid(), 2);
    ASSERT_NE(PlayerRules::getTroopFromUniqid(player, 77), nullptr);
    EXPECT_EQ(PlayerRules::getTroopFromUniqid(player, 78), nullptr);
    // With two stacks of the same tank the first one counts: 4, not the sum 10.
    EXPECT_EQ(PlayerRules::getTankNumAtBase(player, 101), 4);
    EXPECT_EQ(PlayerRules::getTankNumAtBase(player, 102), 0);
}

}  // namespace
}  // namespace rulestest
