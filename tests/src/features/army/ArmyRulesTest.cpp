// The army screens' rules on the sample tables: travel time, march caps, repair prices, the template's
// stock test, the picker's offers and slider, and the moving-troop rows' bar, countdown and amounts.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "src/features/army/ArmyRules.h"
#include "src/core/model/Enums.h"
#include "src/core/model/Player.h"
#include "src/core/data/GConfig.h"
#include "tests/src/ui/ViewsFixture.h"

namespace {

using korvane::Player;
namespace army = korvane::army;
namespace TS = korvane::mdl::TroopStatus;

// Puts one character record behind Player. A test adds stock, marches or damaged tanks through the
// helpers or through c, then calls a rule, which reads them back through Player::instance(). The
// record is new for each test, so no stock or march carries over.
class ArmyRulesTest : public viewstest::ViewsTest {
protected:
    // The base goes to (100, 100), so the march to (103, 104) in the travel test has the same 3 by
    // 4 offset as the direct cases. charInfo and c share one record: what a test changes through c
    // later is what the rules see.
    void SetUp() override {
        ViewsTest::SetUp();
        useSampleTables();
        c = std::make_shared<korvane::CharInfoProto>();
        c->set_basex(100);
        c->set_basey(100);
        Player::instance().charInfo = c;
    }
    // GConfig is static and outlives the fixture, so the sample tables are dropped here to keep
    // them from the next test.
    void TearDown() override {
        ViewsTest::TearDown();
        korvane::GConfig::reset();
    }
    // Replaces the whole stock instead of adding to it, so a test can call it again for its next
    // step; an empty list leaves no tanks.
    void tanks(std::initializer_list<std::pair<int, int>> stacks) {
        c->mutable_tanksatbase()->clear_tanks();
        for (auto [id, count] : stacks) {
            auto* t = c->mutable_tanksatbase()->add_tanks();
            t->set_id(id);
            t->set_count(count);
        }
    }
    // Appends a march and returns it so that more fields can be set in place; the queue keeps
    // ownership. The entry is already counted when its id is taken, so ids start at 1.
    korvane::proto::MovingTroopProto* moving(int type, int status = TS::OnWay2Target) {
        auto* t = c->mutable_movingtroopsqueue()->add_movingtroops();
        t->set_uniqid(c->movingtroopsqueue().movingtroops_size());
        t->set_type(type);
        t->set_status(status);
        return t;
    }
    static korvane::proto::TroopUnitProto unit(int slot, int id, int count) {
        korvane::proto::TroopUnitProto u;
        u.set_slotid(slot);
        u.mutable_tankinfo()->set_id(id);
        u.mutable_tankinfo()->set_count(count);
        return u;
    }
    std::shared_ptr<korvane::CharInfoProto> c;
};

// The bonus divides the time: 220 / 1.2 = 183.3 gives 183, and 180 / 1.2 gives 150. A march of no
// distance still takes 180 seconds without a bonus; the 3 by 4 offset adds 40.
TEST_F(ArmyRulesTest, TravelTimeGrowsWithDistanceAndShrinksWithTheSpeedBonus) {
    struct Case {
        int dx, dy;
        double bonus;
        int seconds;
    };
    for (const Case& k : {Case{3, 4, 0.2, 183}, Case{3, 4, 0, 220}, Case{0, 0, 0, 180}, Case{0, 0, 0.2, 150}}) {
        SCOPED_TRACE(k.seconds);
        EXPECT_EQ(army::travelSeconds(10, 10, 10 + k.dx, 10 + k.dy, k.bonus), k.seconds);
    }
    // VIP 2 gives the map speed bonus 0.2 from the base.
    c->mutable_vip()->set_level(2);
    EXPECT_EQ(army::travelSecondsFromBase(Player::instance(), 103, 104), 183);
}

TEST_F(ArmyRulesTest, MarchCapsCountNormalAndEmpireTroopsApart) {
    using MT = korvane::mdl::MovingTroopType::Value;
    struct Case {
        int vip;
        std::vector<int> types;
        bool castle;
        std::optional<army::Refusal> refusal;
    };
    // At VIP 0 two normal marches leave room for another and three do not; at VIP 10 the edge lies
    // between seven and eight, and VIP 12 also refuses at eight. The same five marches pass off
    // the castle, where the three empire ones do not count, and are refused on it. An empty
    // refusal means the march may start.
    const Case cases[] = {
        {0, {MT::Normal, MT::Normal, MT::Normal}, false, army::Refusal{9215, 2402}},
        {0, {MT::Normal, MT::Normal, MT::TopEmpire, MT::LocalEmpire, MT::TopEmpire}, false, std::nullopt},
        {0, {MT::Normal, MT::Normal, MT::TopEmpire, MT::LocalEmpire, MT::TopEmpire}, true, army::Refusal{9852, 2402}},
        {0, {MT::NpcCity, MT::CrossNormal, MT::NpcCity, MT::CrossNormal, MT::Normal}, false, std::nullopt},
        {0, {MT::NpcCity, MT::CrossNormal, MT::NpcCity, MT::CrossNormal}, true, std::nullopt},
        {10, std::vector<int>(7, MT::Normal), false, std::nullopt},
        {10, std::vector<int>(8, MT::Normal), false, army::Refusal{9215, 2402}},
        {12, std::vector<int>(8, MT::Normal), false, army::Refusal{9215, 2402}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << "vip " << k.vip << ", " << k.types.size() << " troops, castle " << k.castle);
        c->mutable_vip()->set_level(k.vip);
        // The cases share one record, so marches left from the case before would count toward the
        // caps.
        c->mutable_movingtroopsqueue()->clear_movingtroops();
        for (int t : k.types) moving(t);
        // Castle 1 of the sample table stands at (35, 165).
        EXPECT_EQ(army::isCastleTile(35, 165), true);
        EXPECT_EQ(army::marchCapRefusal(Player::instance(), k.castle ? 35 : 120, k.castle ? 165 : 455), k.refusal);
    }
}

// Rounding comes once, after multiplying by the whole stack: 41 tanks at 0.25 make 10.25 and cost
// 10. Three at 0.2 make 0.6, which the minimums raise to 1 gold and 5 crystal.
TEST_F(ArmyRulesTest, RepairPricesRoundDownWithAMinimumPerStack) {
    struct Case {
        double perTank;
        int count;
        std::int64_t gold, crystal;
    };
    // gold rounds below 1 up to 1, crystal below 5 up to 5; everything else rounds down.
    for (const Case& k : {Case{0.25, 41, 10, 10}, Case{0.2, 3, 1, 5}}) {
        SCOPED_TRACE(k.count);
        EXPECT_EQ(army::repairGold(k.perTank, k.count), k.gold);
        EXPECT_EQ(army::repairCrystal(k.perTank, k.count), k.crystal);
    }
    EXPECT_EQ(army::repairCrystal(2.5, 41), 102);
    // 4.5 rounds down to 4, which the minimum then raises to 5.
    EXPECT_EQ(army::repairCrystal(1.5, 3), 5);

    // Sample rows: grade-1 tanks cost 0.1 gold and 1 crystal each, grade-2 0.2 and 2.
    auto* r = c->mutable_tankstorepair()->add_tanks();
    r->set_id(100001);
    r->set_count(41);
    r = c->mutable_tankstorepair()->add_tanks();
    r->set_id(100002);
    r->set_count(3);
    // Each stack is priced on its own: 41 x 0.1 = 4.1 gives 4 gold, and 3 x 0.2 = 0.6 gives 1. The
    // crystal products, 41 and 6, are whole and above the minimum.
    const auto rows = army::repairRows(Player::instance());
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].gold, 4);
    EXPECT_EQ(rows[0].crystal, 41);
    EXPECT_EQ(rows[1].gold, 1);
    EXPECT_EQ(rows[1].crystal, 6);
    EXPECT_EQ(rows[0].icon, "tank_100001.png");
}

// Both units draw on one type, so 30 + 30 = 60 is held against the stock: 60 is just enough, and a
// type missing from the base counts as 0.
TEST_F(ArmyRulesTest, TemplateNeedsTheStockForEveryTypeSummedOverItsUnits) {
    korvane::proto::StaticTroopProto t;
    *t.add_units() = unit(0, 100001, 30);
    *t.add_units() = unit(3, 100001, 30);
    tanks({{100001, 50}});
    EXPECT_FALSE(army::templateFitsStock(Player::instance(), t));  // each alone fits, both do not
    tanks({{100001, 60}});
    EXPECT_TRUE(army::templateFitsStock(Player::instance(), t));
    tanks({});
    EXPECT_FALSE(army::templateFitsStock(Player::instance(), t));
}

TEST_F(ArmyRulesTest, PickerOffersWhatTheFormationLeavesByQualityFirst) {
    // 100001 is quality 2, 100005 quality 6, 100003 quality 4.
    tanks({{100001, 60}, {100005, 12}, {100003, 70}});
    // Slots 1 and 2 use up 40 + 20 of the 60 tanks of 100001, and slot 3 leaves 10 of the 70 of
    // 100003. The last unit stands for an empty slot and must take nothing away.
    const std::vector<korvane::proto::TroopUnitProto> ready{unit(1, 100001, 40), unit(2, 100001, 20),
                                                            unit(3, 100003, 60), korvane::proto::TroopUnitProto()};
    const auto offers = army::pickerOffers(Player::instance(), ready);
    ASSERT_EQ(offers.size(), 2u);  // the type fully placed is not offered again
    EXPECT_EQ(offers[0].id, 100005);
    EXPECT_EQ(offers[0].count, 12);
    EXPECT_EQ(offers[1].id, 100003);
    EXPECT_EQ(offers[1].count, 10);
    EXPECT_EQ(army::pickerOffers(Player::instance(), {}).size(), 3u);

    struct Case {
        int percent, most, count;
    };
    // 50% of 29 is 14.5 and gives 15; 0% still gives 1, so a selection is never empty.
    for (const Case& k : {Case{100, 29, 29}, Case{50, 29, 15}, Case{1, 29, 1}, Case{0, 29, 1}, Case{100, 12, 12}}) {
        SCOPED_TRACE(k.percent);
        EXPECT_EQ(army::sliderCount(k.percent, k.most), k.count);
    }
}

TEST_F(ArmyRulesTest, MovingRowsShowTheirShareDoneAndTheTimeLeft) {
    const std::int64_t now = 1'000'000;
    auto* march = moving(korvane::mdl::MovingTroopType::Normal);
    // Troop times are in milliseconds while now is in seconds. The march lasts 600 seconds with
    // 150 done, hence a bar of 0.25 and 450 seconds left.
    march->set_starttime((now - 150) * 1000);
    march->set_endtime((now + 450) * 1000);
    auto row = army::makeMovingRow(*march);
    auto first = army::firstRowView(row, now);
    EXPECT_DOUBLE_EQ(*first.bar, 0.25);
    EXPECT_EQ(*first.label, "07m30s");
    // 50 seconds past the end the countdown holds at zero and the bar at full. This refresh also
    // changes the row: with end set to 0, the next one returns no label.
    auto later = army::refreshRow(row, now + 500);
    EXPECT_EQ(*later.label, "00m00s");
    EXPECT_DOUBLE_EQ(*later.bar, 1);
    EXPECT_EQ(row.end, 0);  // stopped counting
    EXPECT_FALSE(army::refreshRow(row, now + 600).label);

    // A march of length 0 shows its bar full.
    march->set_starttime(now * 1000);
    march->set_endtime(now * 1000);
    auto still = army::makeMovingRow(*march);
    EXPECT_DOUBLE_EQ(*army::firstRowView(still, now).bar, 1);
    EXPECT_DOUBLE_EQ(*army::refreshRow(still, now).bar, 1);
}

TEST_F(ArmyRulesTest, CollectionsCountUpToTheirTotal) {
    const std::int64_t now = 2'000'000;
    auto* t = moving(korvane::mdl::MovingTroopType::Normal, TS::CollectingResource);
    t->set_starttime((now - 3600) * 1000);
    t->set_endtime((now + 3600) * 1000);
    t->set_lastresourceupdatetime(now * 1000);
    t->set_collectcapacity(10000);
    t->set_iron(5000);
    t->set_targettype(korvane::mdl::MapNodeType::IronMine);
    auto row = army::makeMovingRow(*t);
    // The rate is per second, so 3600 seconds after the last update another 5000 join the 5000
    // already loaded and reach the capacity of 10000.
    EXPECT_DOUBLE_EQ(row.rate, 5000.0 / 3600);
    EXPECT_EQ(row.targetName, "Iron Mine");
    EXPECT_EQ(row.picture, "l_hold.png");
    EXPECT_EQ(*army::refreshRow(row, now).label, "5.00K/10.0K");
    EXPECT_EQ(*army::refreshRow(row, now + 3600).label, "10.0K/10.0K");
    EXPECT_DOUBLE_EQ(*army::refreshRow(row, now + 3600).bar, 1);

    struct Case {
        std::int64_t yield, capacity;
        double total;
    };
    // The total is the smaller of yield limit and capacity, but a yield limit of 0 means no limit
    // and leaves the capacity of 8000.
    for (const Case& k : {Case{5000, 8000, 5000}, Case{0, 8000, 8000}}) {
        t->set_yieldlimit(k.yield);
        t->set_collectcapacity(k.capacity);
        EXPECT_DOUBLE_EQ(army::makeMovingRow(*t).total, k.total);
    }

    // Marches to the super castle show the golden picture.
    auto* m = moving(korvane::mdl::MovingTroopType::Normal);
    m->set_targetx(300);
    m->set_targety(300);
    EXPECT_EQ(army::makeMovingRow(*m).picture, "l_attack_gold.png");
    // One tile off (300, 300) is enough to lose the golden picture.
    m->set_targety(299);
    EXPECT_EQ(army::makeMovingRow(*m).picture, "l_attack.png");
}

}  // namespace
