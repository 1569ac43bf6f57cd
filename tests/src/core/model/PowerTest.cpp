// Combat power of tanks: base, technology and skill, equipment, tank parts, generals, troop totals.
#include <gmock/gmock.h>

#include "tests/src/core/model/RulesFixture.h"
#include "src/core/model/Enums.h"
#include "src/core/model/PlayerPower.h"
#include "src/core/model/PlayerRules.h"

namespace rulestest {
namespace {

using namespace korvane;

// Ids 7 and 8 are rows of the table written in SetUp(), not of the sample data.
constexpr int kTank = 7;  // the example tank, type 2

// RulesTest::SetUp() has to run first, because it puts the folder that table() writes to ahead of
// the sample data. The rows are in place before a test calls start(), which loads them.
class PowerTest : public RulesTest {
protected:
    void SetUp() override {
        RulesTest::SetUp();
        // One example tank is worth 390: attack 100 x 0.5 x 3.2 = 160, life 1000 x 0.1 = 100, the
        // four rates 0.3 x 100 = 30, spear and armor 10 x 10 = 100. The tests below take
        // percentages of these shares. Tank 8 has type 1 and no factor 3.2, so it is worth 10 x
        // 0.5 = 5; its missing columns count as 0.
        table("TankPropertyConfig", nlohmann::json::array({{{"id", kTank},
                                                            {"type", 2},
                                                            {"atk", 100},
                                                            {"maxHp", 1000},
                                                            {"hitRate", 0.1},
                                                            {"dodgeRate", 0.05},
                                                            {"critRate", 0.1},
                                                            {"deCritRate", 0.05},
                                                            {"spear", 5},
                                                            {"armor", 5},
                                                            {"load", 12}},
                                                           {{"id", 8}, {"type", 1}, {"atk", 10}, {"load", 3}}}));
        // An item gives (base + growth x level) / 100 of one property. equipBuffType selects the
        // property and with it the columns that are read: 3 attack, 4 hit rate, 2 life. Item 4 has
        // an attack value but a type that raises nothing.
        table("equipsDataConfig", nlohmann::json::array({
                                      {{"id", 1}, {"equipBuffType", 3}, {"baseattack", 10}, {"attackfactor", 2}},
                                      {{"id", 2}, {"equipBuffType", 4}, {"hit", 1}, {"HITGrow", 0.5}},
                                      {{"id", 3}, {"equipBuffType", 2}, {"baselife", 2}, {"lifefactor", 1}},
                                      {{"id", 4}, {"equipBuffType", 99}, {"baseattack", 50}},
                                  }));
        // A part gives base + level x reinforce + star x transform. Row 60 holds its values as
        // strings and row 61 as a number, and both forms have to be read.
        table("PartsConfig", nlohmann::json::array({
                                 {{"id", 60},
                                  {"tankType", 2},
                                  {"part", 6},
                                  {"quality", 3},
                                  {"atkBase", "0.05"},
                                  {"atkReinforce", "0.01"},
                                  {"atkTransform", "0.02"},
                                  {"spearBase", "2"},
                                  {"spearReinforce", "1"},
                                  {"spearTransform", "1"}},
                                 {{"id", 61}, {"tankType", 1}, {"part", 3}, {"armorBase", 4}},
                             }));
        // The property column is a list of GeneralProperty ids separated by bars.
        table("GeneralConfig", nlohmann::json::array({{{"id", 500001}, {"quality", 2}, {"property", "1|2|9"}}}));
        table("GeneralProperty",
              nlohmann::json::array({{{"id", 1}, {"propertyType", "Atk"}, {"propertyValue", 0.1}},
                                     {{"id", 2}, {"propertyType", "DefRate"}, {"propertyValue", 0.02}}}));
    }
    // The position ties the item to one troop position, so only tanks standing there profit from
    // it.
    static void equip(CharInfoProto& r, int id, int level, int position) {
        auto* e = r.mutable_equips()->add_equips();
        e->set_id(id);
        e->set_level(level);
        e->set_ownerpositionid(position);
    }
    // Unlike an item, a fitted part serves its whole tank type. Its position only tells fitted
    // (not 0) from stored (0).
    static void part(CharInfoProto& r, int staticId, int level, int star, int position) {
        auto* p = r.mutable_parts()->add_parts();
        p->set_staticid(staticId);
        p->set_level(level);
        p->set_star(star);
        p->set_equippedpositionid(position);
    }

    // Made with the fixture, before start() fills the player. The tests rely on it reading the
    // player's current state at each call.
    PowerHelper power{player};
};

// Power and load grow linearly with the number of tanks, and an id without a row gives 0 instead
// of an error.
TEST_F(PowerTest, BasePowerOfTheExampleTank) {
    start();
    EXPECT_NEAR(power.getBasePower(kTank, 1), 390, 1e-9);
    EXPECT_NEAR(power.getBasePower(kTank, 10), 3900, 1e-9);
    EXPECT_DOUBLE_EQ(power.getBasePower(424242, 10), 0);
    EXPECT_DOUBLE_EQ(power.getLoad(kTank, 10), 120);
}

// The expected 88 is 55% of the attack share 160, which fits 10 technology levels at 5% and 5
// skill levels at 1%. The 20 is 4 life levels at 5% of 100, the 3 comes from the hit skill and the
// 2 from the legion's crit technology.
TEST_F(PowerTest, TechnologyAndSkillPowerWithALegionTechnology) {
    start([](CharInfoProto& r) {
        r.set_guildid(3);
        auto tech = [&](int id, int level) {
            auto* t = r.mutable_technologies()->add_techs();
            t->set_id(id);
            t->set_level(level);
        };
        auto skill = [&](int id, int level) {
            auto* s = r.mutable_playerskills()->add_skills();
            s->set_id(id);
            s->set_level(level);
        };
        tech(mdl::TechType::TankType2Attack, 10);
        tech(mdl::TechType::TankType2Life, 4);
        tech(mdl::TechType::TankType1Attack, 30);  // another tank type
        skill(mdl::PlayerSkillType::TankType2Attack, 5);
        skill(mdl::PlayerSkillType::IncreaseHit, 3);
    });
    // This call also makes the legion record. Level 0 must add nothing, otherwise the sum would
    // pass 113.
    legionTech(mdl::GuildTechType::IncreaseHit, 0);
    legionTech(mdl::GuildTechType::IncreaseCrit, 2);
    EXPECT_NEAR(power.getTechSkillPower(kTank, 1), 113, 1e-9);  // 88 + 20 + 3 + 2
    EXPECT_NEAR(power.getTechSkillPower(kTank, 10), 1130, 1e-9);
    // The guild id stays 3, so this covers a member whose legion record has not arrived: only the
    // legion's 2 drops out.
    player.guildInfo.fullInfo().reset();  // no legion record
    EXPECT_NEAR(power.getTechSkillPower(kTank, 1), 111, 1e-9);
}

TEST_F(PowerTest, EquipmentPowerByLevelAndPosition) {
    struct Case {
        int equipId, level, position, askedPosition;
        double power;
    };
    for (const auto& c : std::vector<Case>{
             {1, 5, 1, 1, 32},  // (10 + 2 x 5) / 100 of attack
             {1, 5, 1, 2, 0},   // worn at another position
             {1, 0, 6, 6, 16},  // the level itself, not level - 1
             {2, 2, 3, 3, 2},   // (1 + 0.5 x 2) / 100 of hit rate, x 100
             {3, 8, 4, 4, 10},  // (2 + 8) / 100 of life
             {4, 9, 2, 2, 0},   // experience card
             {1, 5, 0, 0, 0},   // in the store: position 0 wears nothing
         }) {
        // Each case enters with an empty record again, so items of earlier cases do not add up.
        start([&](CharInfoProto& r) {
            if (c.position > 0) equip(r, c.equipId, c.level, c.position);
        });
        EXPECT_NEAR(power.getEquipPower(kTank, 1, c.askedPosition), c.power, 1e-9)
            << "equip " << c.equipId << " level " << c.level << " at " << c.position;
    }
}

// Part 60 at level 3 and star 1 gives attack 0.05 + 3 x 0.01 + 1 x 0.02 = 0.10, which is 16 of
// 160, and spear 2 + 3 x 1 + 1 x 1 = 6, worth 10 each: 16 + 60 = 76.
TEST_F(PowerTest, TankPartPowerForItsTypeOnly) {
    start([](CharInfoProto& r) {
        part(r, 60, 3, 1, 2);
        part(r, 60, 9, 9, 0);  // not fitted
        part(r, 61, 5, 5, 1);  // another tank type
    });
    EXPECT_NEAR(power.getSparePartPower(kTank, 1), 76, 1e-9);
    // The argument is the tank type, not the tank id.
    const auto table = power.getSparePartAttrTable(2);
    EXPECT_NEAR(table.atkIncPercent, 0.10, 1e-12);
    EXPECT_NEAR(table.spearInc, 6, 1e-12);
    // Tank 8 takes only part 61: armor 4 x 10 = 40. Level 5 and star 5 add nothing, since the row
    // has no growth columns.
    EXPECT_NEAR(power.getSparePartPower(8, 1), 40, 1e-9);
}

TEST_F(PowerTest, GeneralAndFullPower) {
    start([](CharInfoProto& r) {
        equip(r, 1, 5, 2);
        part(r, 60, 3, 1, 2);
    });
    // Atk 0.1 of 100 x 0.5 x 3.2 = 16, DefRate 0.02 x 100 = 2; property 9 has no row.
    EXPECT_NEAR(power.getGeneralPower(kTank, 1, {500001, 1}), 18, 1e-9);
    // The general's level has no effect on the power: 40 gives the same 18 as 1.
    EXPECT_NEAR(power.getGeneralPower(kTank, 1, {500001, 40}), 18, 1e-9);
    EXPECT_DOUBLE_EQ(power.getGeneralPower(kTank, 1, {-1, 1}), 0);
    EXPECT_DOUBLE_EQ(power.getGeneralPower(kTank, 1, {123, 1}), 0);
    const double withoutGeneral = 390 + 0 + 32 + 76;
    // The last argument is the position. It must be 2, where the item is worn, for the 32 to be
    // included; the 0 stands for technology and skills.
    EXPECT_NEAR(power.getFullPower(kTank, 1, std::nullopt, 2), withoutGeneral, 1e-9);
    EXPECT_NEAR(power.getFullPower(kTank, 1, GeneralRef{500001, 3}, 2), withoutGeneral + 18, 1e-9);
}

TEST_F(PowerTest, TroopTotals) {
    start([](CharInfoProto& r) {
        equip(r, 1, 5, 2);
        part(r, 60, 3, 1, 2);
    });
    std::vector<proto::TroopUnitProto> units(3);
    // Slot ids count like item positions, so these ten tanks wear the item: 10 x 32 = 320. The
    // part adds 10 x 76 = 760.
    units[0].set_slotid(2);
    units[0].mutable_tankinfo()->set_id(kTank);
    units[0].mutable_tankinfo()->set_count(10);
    // No tank is set here, and the unit must add nothing to any total.
    units[1].set_slotid(4);  // an empty position
    units[2].set_slotid(5);
    units[2].mutable_tankinfo()->set_id(8);
    units[2].mutable_tankinfo()->set_count(2);
    const auto total = power.getTroopsPower(units, 500001);
    EXPECT_NEAR(total.basePower, 3900 + 10, 1e-9);
    EXPECT_NEAR(total.equipPower, 320, 1e-9);
    EXPECT_NEAR(total.partPower, 760, 1e-9);
    EXPECT_NEAR(total.techSkillPower, 0, 1e-9);
    // 18 per example tank; 0.5 + 2 per tank of the other kind.
    EXPECT_NEAR(total.generalPower, 180 + 5, 1e-9);
    // 10 x 12 + 2 x 3.
    EXPECT_NEAR(total.load, 126, 1e-9);
    EXPECT_EQ(total.unitNum, 12);
    EXPECT_NEAR(total.fullPower,
                total.basePower + total.equipPower + total.partPower + total.techSkillPower + total.generalPower, 1e-9);

    const auto none = power.getTroopsPower({}, std::nullopt);
    EXPECT_EQ(none.unitNum, 0);
    EXPECT_DOUBLE_EQ(none.fullPower, 0);
    EXPECT_DOUBLE_EQ(none.load, 0);
    // The id -1 means no general, just as an absent one does.
    EXPECT_DOUBLE_EQ(power.getTroopsPower(units, -1).generalPower, 0);
}

TEST_F(PowerTest, LoadBonusOfTheLegion) {
    start([](CharInfoProto& r) { r.set_guildid(3); });
    // Membership alone gives nothing while there is no legion record.
    EXPECT_DOUBLE_EQ(power.getLoadIncPercent(1), 0);
    legionTech(mdl::GuildTechType::LoadRefine, 7);
    EXPECT_DOUBLE_EQ(power.getLoadIncPercent(1), 0.07);
    // The record is still there, but without a guild id its technology no longer counts.
    player.charInfo->set_guildid(0);
    EXPECT_DOUBLE_EQ(power.getLoadIncPercent(1), 0);
}

}  // namespace
}  // namespace rulestest
