// The fight-power advisor: its rows from the model and the sample tables, the percentages and ranks, the go
// buttons' targets, and the screen's request, rank and refresh.
#include <gtest/gtest.h>

#include "src/core/app/TextTable.h"
#include "src/core/app/TextIds.h"
#include "src/ui/LayerManager.h"
#include "src/features/commander/FightPowerLayer.h"
#include "src/features/commander/FightPowerRules.h"
#include "src/core/event/EventDispatcher.h"
#include "src/core/model/PlayerRules.h"
#include "src/core/data/GConfig.h"
#include "tests/src/features/parts/PartsFixture.h"

namespace {

using engine::Value;
using korvane::LayerManager;
namespace PI = korvane::commander;

// The helpers write straight into the player's info record, and the rules under test read that
// record back through player(). Rows and go targets are numbered from 1, while a collected vector
// is indexed from 0.
class FightPowerTest : public partstest::PartsTest {
protected:
    // Appends a new record on each call and never replaces one, so a test that wants a different
    // set of buildings has to clear the list first. The arguments are type, instance id, level and
    // position, all plain ints that are easy to swap.
    static void building(int type, int instId, int level, int position) {
        auto* b = info().mutable_buildings()->add_buildings();
        b->set_id(type), b->set_instid(instId), b->set_level(level), b->set_positionid(position);
    }
    // Also appends, so a second call adds a further record beside the first.
    static void tanks(int id, int count) {
        auto* t = info().mutable_tanksatbase()->add_tanks();
        t->set_id(id), t->set_count(count);
    }
    // Takes the row's number from 1 and collects all rows anew on each call, so it reflects
    // whatever the test changed in the model just before. There is no bounds check: 0 or a number
    // past the last row reads outside the vector.
    static PI::FightPowerRow row(int n) { return PI::collectFightPower(player())[static_cast<std::size_t>(n - 1)]; }
    static std::string tankName(int id) {
        return korvane::GConfig::getConfig("TankPropertyConfig").byKey(id)->at("name").get<std::string>();
    }
};

TEST_F(FightPowerTest, PercentagesRanksAndBars) {
    // The text and the bar treat the ends differently. Any progress above 0 shows at least 1%
    // (0.004 gives "1%"), 0.999 stays at "99%" so that 100% means done, and 1.5 shows "150%" while
    // its bar stops at 1.
    struct Case {
        double progress;
        const char* label;
        double bar;
    } cases[] = {{0, "0%", 0}, {0.004, "1%", 0.004}, {0.999, "99%", 0.999}, {1, "100%", 1}, {1.5, "150%", 1}};
    for (const auto& c : cases) {
        EXPECT_EQ(PI::percentText(c.progress), c.label) << c.progress;
        EXPECT_DOUBLE_EQ(PI::barScale(c.progress), c.bar);
    }
    // Ranks arrive counted from 0 and are shown from 1, so 41 reads as 42. 999999 and 1000000
    // yield no rank at all.
    EXPECT_FALSE(PI::shownRank(999999));
    EXPECT_FALSE(PI::shownRank(1000000));
    EXPECT_EQ(PI::shownRank(0), 1);
    EXPECT_EQ(PI::shownRank(41), 42);
}

TEST_F(FightPowerTest, ANewPlayerWithoutEquipmentOrLegion) {
    info().set_lv(20);
    const auto rows = PI::collectFightPower(player());
    // Index 2 is row 3, so rows[3] and goTarget(player(), 4) concern the same row.
    EXPECT_EQ(rows[2].count, 0);
    EXPECT_EQ(rows[2].colour, korvane::CLR::RED);
    EXPECT_EQ(rows[2].progress, 0);
    EXPECT_EQ(rows[3].statusText, 2613);
    EXPECT_EQ(rows[3].colour, korvane::CLR::RED);
    EXPECT_EQ(rows[8].statusText, 2622);
    EXPECT_EQ(rows[8].progress, 0);
    EXPECT_EQ(rows[1].progress, 0);  // no skill records
    // Comparing the two flags for inequality means exactly one is set: a row carries either a
    // count or a status text, never both and never neither.
    for (const auto& r : rows) EXPECT_NE(r.count.has_value(), r.statusText.has_value());
    EXPECT_EQ(PI::goTarget(player(), 3).screen, "ExtractEquipLayer");
    EXPECT_EQ(PI::goTarget(player(), 4).screen, "ExtractEquipLayer");
    // The same rows now answer with a notice and not a screen, because the go button depends on
    // the player's level.
    info().set_lv(2);
    EXPECT_EQ(PI::goTarget(player(), 4).notice, 2626);
    EXPECT_EQ(PI::goTarget(player(), 9).notice, 8010);
    info().set_lv(10);
    EXPECT_EQ(PI::goTarget(player(), 9).screen, "ArmyGroupLayer");
}

TEST_F(FightPowerTest, LegionTechnologiesAgainstTheLegionLevel) {
    info().set_guildid(7);
    EXPECT_EQ(row(9).statusText, 2620);  // the legion's record has not come yet
    EXPECT_EQ(row(9).progress, 0);
    auto full = std::make_shared<korvane::proto::GuildFullInfoProto>();
    full->set_level(5);
    // At legion level 5, technologies 2 to 5 give 5 + 5 + 5 + 4 = 19 of 4 x 5 = 20. Technology 6
    // is left out: its level 9 changes neither the sum nor the total.
    for (const auto& [tech, level] :
         {std::pair{2, 5}, std::pair{3, 5}, std::pair{4, 5}, std::pair{5, 4}, std::pair{6, 9}}) {
        auto* t = full->mutable_detail()->add_techs();
        t->set_techid(tech), t->set_level(level);
    }
    korvane::Player::instance().guildInfo.fullInfo() = full;
    EXPECT_EQ(row(9).statusText, 2620);
    EXPECT_EQ(row(9).colour, korvane::CLR::GREEN);
    EXPECT_DOUBLE_EQ(row(9).progress, 19.0 / 20);
    // Index 3 is technology 5. The player holds the same shared record, so raising it here to 5
    // brings the row to 20 of 20 without assigning it again.
    full->mutable_detail()->mutable_techs(3)->set_level(5);
    EXPECT_EQ(row(9).statusText, 2621);
    EXPECT_EQ(row(9).progress, 1);
    info().set_lv(10);
    EXPECT_EQ(PI::goTarget(player(), 9).screen, "LegoinScienceLayer");
    // The record sits on the shared Player instance, so it is removed here to keep it from
    // reaching later tests.
    korvane::Player::instance().guildInfo.fullInfo().reset();
}

TEST_F(FightPowerTest, TanksOfTheBestTypeAndTankNumbers) {
    info().set_lv(10);
    const int n = PI::fullTroop(player());
    EXPECT_EQ(n, 6 * korvane::PlayerRules::getMaxUnitCountPerSlot(player()));
    struct Case {
        std::vector<int> factoryLevels;
        // The highest factory level picks the tank: levels 4 and 2 give 104, as level 4 alone
        // would. No factory and a factory at level 0 both fall back to 101.
        int tankId;
    } cases[] = {{{}, 101}, {{0}, 101}, {{4, 2}, 104}, {{12}, 204}};
    for (const auto& c : cases) {
        info().clear_buildings();
        int inst = 10;
        for (int level : c.factoryLevels) ++inst, building(8, inst, level, inst);
        const auto r = row(10);
        ASSERT_TRUE(r.count) << c.tankId;
        // No tanks are owned yet, so the shortfall is the whole troop.
        EXPECT_EQ(*r.count, n);
        EXPECT_EQ(r.tankName, tankName(c.tankId));
        EXPECT_EQ(r.colour, korvane::CLR::RED);
    }
    // Relies on the last case having left its level 12 factory in place, which makes 204 the tank
    // that row 10 counts.
    tanks(204, n);
    const auto full = row(10);
    EXPECT_EQ(full.statusText, 2623);
    EXPECT_EQ(full.progress, 1);
    // VIP 0 fields 3 troops.
    EXPECT_EQ(row(11).count, 3 * n - n);
    EXPECT_DOUBLE_EQ(row(11).progress, 1.0 / 3);
    // Row 11 counts tanks of different types together: n of 204 plus 2n of 101 make the 3n needed.
    tanks(101, 2 * n);
    EXPECT_EQ(row(11).statusText, 2624);
}

TEST_F(FightPowerTest, TankFactoryTargets) {
    building(8, 3, 2, 13);
    EXPECT_EQ(PI::goTarget(player(), 10).args["instId"].asInt(), 3);  // only one factory: that one
    building(8, 4, 0, 14);
    const auto first = PI::goTarget(player(), 10);
    EXPECT_EQ(first.screen, "TankFactoryLayer");
    EXPECT_EQ(first.args["instId"].asInt(), 4);  // the first by level is at level 0
    EXPECT_EQ(first.args["id"].asInt(), 8);
    EXPECT_EQ(first.args["posId"].asInt(), 14);
    const auto second = PI::goTarget(player(), 11);
    // Row 10 went to the factory at level 0 and row 11 goes to the one at level 2, although that
    // one was added first.
    EXPECT_EQ(second.args["instId"].asInt(), 3);
    EXPECT_EQ(second.args["layerName"].asText(), "shortcut");
    info().clear_buildings();
    EXPECT_TRUE(PI::goTarget(player(), 10).screen.empty());
    EXPECT_EQ(PI::goTarget(player(), 8).notice, 2627);
    building(7, 5, 3, 5);
    const auto science = PI::goTarget(player(), 8);
    EXPECT_EQ(science.screen, "TechnologyLayer");
    EXPECT_EQ(science.args["level"].asInt(), 3);
    info().set_lv(17);
    EXPECT_EQ(PI::goTarget(player(), 6).notice, 8013);
    info().set_lv(18);
    EXPECT_EQ(PI::goTarget(player(), 5).screen, "ChapterLayer");
    EXPECT_EQ(PI::goTarget(player(), 5).page, 2);
    EXPECT_EQ(PI::goTarget(player(), 12).page, 3);
}

TEST_F(FightPowerTest, PartRowsSumTheFittedParts) {
    info().set_lv(1);
    // The last value is 1 for a fitted part and 0 for a free one. The two fitted parts give 4 + 5
    // = 9 for row 5, 2 + 1 = 3 for row 6 and 3 + 1 = 4 for row 7; the free part's 2, 9 and 9 are
    // in none of these sums.
    own({{1, partstest::kindOf(1, 1, 4), 2, 3, 1},
         {2, partstest::kindOf(2, 1, 5), 1, 1, 1},
         {3, partstest::kindOf(2, 2, 2), 9, 9, 0}});
    EXPECT_DOUBLE_EQ(row(5).progress, 9.0 / 160);
    EXPECT_EQ(row(5).count, 1);
    EXPECT_EQ(row(6).statusText, 2614);  // 3 levels against 32 x level 1
    EXPECT_DOUBLE_EQ(row(6).progress, 3.0 / 32);
    EXPECT_EQ(row(7).statusText, 2616);
    EXPECT_DOUBLE_EQ(row(7).progress, 4.0 / 320);
    // 31 + 1 = 32 meets the total of 32 exactly.
    info().mutable_parts()->mutable_parts(0)->set_level(31);  // the free part's levels do not count
    EXPECT_EQ(row(6).statusText, 2615);
    EXPECT_EQ(row(6).progress, 1);
}

TEST_F(FightPowerTest, TheScreenAsksForItsRankAndRedrawsOnEvents) {
    info().set_lv(10);
    info().set_maxpower(123456);
    auto* book = info().mutable_items()->add_items();
    book->set_id(9105), book->set_num(3);
    LayerManager::createLayer("FightPowerLayer", nullptr, Value::record({}));
    advance(0.4f);
    auto screen = std::dynamic_pointer_cast<korvane::FightPowerLayer>(LayerManager::live("FightPowerLayer"));
    ASSERT_NE(screen, nullptr);
    // Comparing the whole list also proves that the request was sent just once.
    EXPECT_EQ(sentInts(svr::C2S_GET_RANKING_LIST), (std::vector<std::vector<int>>{{2, 0, 1}}));
    EXPECT_EQ(screen->rankText(), korvane::TT(korvane::txt::battle::NotRanked).text());
    EXPECT_EQ(screen->powerText(), "123456(123K)");
    EXPECT_EQ(screen->statusLine(1),
              (std::vector<std::string>{korvane::TT(korvane::txt::fightpower::LeadershipBooks).text(), "3"}));
    auto reply = std::make_shared<korvane::proto::RankListProto>();
    reply->mutable_playerentry()->set_rank(0);
    korvane::globalDispatcher().dispatchEvent(svr::S2C_RANKING_LIST, {Value(engine::MessagePtr(reply))});
    EXPECT_EQ(screen->rankText(), "1");
    // The same message object is altered and dispatched again; the screen has to drop the rank it
    // was showing.
    reply->mutable_playerentry()->set_rank(999999);
    korvane::globalDispatcher().dispatchEvent(svr::S2C_RANKING_LIST, {Value(engine::MessagePtr(reply))});
    EXPECT_EQ(screen->rankText(), korvane::TT(korvane::txt::battle::NotRanked).text());
    // A book spent elsewhere shows at once; a factory upgrade turns row 10 into the count form.
    book->set_num(2);
    // The model is changed before the event goes out, since the redraw takes its numbers from
    // there.
    korvane::globalDispatcher().dispatchEvent(svr::S2C_ITEM_NUM_CHANGE, {Value(9105), Value(2), Value(-1)});
    EXPECT_EQ(screen->statusLine(1).back(), "2");
    tanks(104, 1000);
    building(8, 2, 4, 2);
    korvane::globalDispatcher().dispatchEvent(svr::S2C_BUILDING_UPGRADE_FINISHED, {Value(2), Value(4), Value(3)});
    EXPECT_EQ(screen->statusLine(10).size(), 1u);  // enough of tank 104
    // Level 12 moves the best type from 104 to 204. The 1000 tanks of 104 no longer help, so row
    // 10 falls from complete to 0% with a full troop missing.
    info().mutable_buildings()->mutable_buildings(0)->set_level(12);
    korvane::globalDispatcher().dispatchEvent(svr::S2C_BUILDING_UPGRADE_FINISHED, {Value(2), Value(12), Value(4)});
    const auto line = screen->statusLine(10);
    // Stops the test here if the line is shorter, as the checks below index all five pieces.
    ASSERT_EQ(line.size(), 5u);
    EXPECT_EQ(line[0], korvane::TT(korvane::txt::fightpower::Short).text());
    EXPECT_EQ(line[1], tankName(204));
    EXPECT_EQ(line[2], korvane::TT(korvane::txt::fightpower::Colon).text());
    EXPECT_EQ(line[3], std::to_string(PI::fullTroop(player())));
    EXPECT_EQ(line[4], korvane::TT(korvane::txt::fightpower::More).text());
    EXPECT_EQ(screen->percent(10), "0%");
}

}  // namespace
