// The war map view through the screen registry: binding to a room (and only its messages), one line and plane
// per marching troop however often the whole map is briefed, marches from outside the map, whose march a line
// shows, the score list's order and the mini-map's colours, move mode with its refusals and its request, fort
// taps against the room's end on the server's clock, plane taps, leaving and entering rooms, and the side panel.
#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>

#include "engine/scene/RenderNodes.h"
#include "engine/ui/Widgets.h"
#include "src/core/app/TextIds.h"
#include "src/core/app/TextTable.h"
#include "src/features/cross_war/CrossWarConstants.h"
#include "src/features/cross_war/CrossWarDataHelper.h"
#include "src/features/cross_war/CrossWarLayerRules.h"
#include "src/features/cross_war/CrossWarMilitaryBase.h"
#include "src/features/cross_war/CrossWarMilitaryBaseInfoLayer.h"
#include "src/features/cross_war/CrossWarMilitaryLayer.h"
#include "src/features/cross_war/CrossWarPlaneController.h"
#include "src/features/cross_war/CrossWarThumbnail.h"
#include "src/features/cross_war/CrossWarTroopLinePainter.h"
#include "src/features/cross_war/CrossWarTroopsDetailsLayer.h"
#include "tests/src/features/cross_war/CrossWarMapFixture.h"

namespace {

using crosswarmaptest::CrossWarMapTest;
using korvane::CrossWarDataHelper;
using korvane::LayerManager;
using korvane::TT;
namespace C = korvane::CrossWarConstants;
namespace M = korvane::CrossWarMap;

// Every test starts with a map that is already bound to kRoom. The tests then play server messages
// through feed() or call the map's own handlers, and read the outcome back from its painter,
// planes, score rows and mini-map.
class CrossWarLayerTest : public CrossWarMapTest {
protected:
    void SetUp() override {
        CrossWarMapTest::SetUp();
        map = makeMap();
        // A fatal failure in SetUp keeps the test body from running, so the tests can use the map
        // without checking it again.
        ASSERT_NE(map, nullptr);
        const auto r = room();
        map->init(&r);
        LayerManager::removeLoadingEx("ack");  // as the room's first message would
    }
    std::size_t lineCount() const { return map->linePainter()->lines().size(); }
    std::size_t planeCount() const { return map->planes()->planes().size(); }
    // A fort of the map that is no move target of `from` (nor `from` itself).
    static int notATarget(int from) {
        // The lowest id that fits is returned, or -1 if the fort links to every other one. The
        // fort itself is skipped because it is never among the wanted answers, even though it is
        // missing from its own target list.
        const auto& t = CrossWarDataHelper::getBaseMoveTargets(from);
        for (int id = 0; id <= C::kLastFortId; ++id)
            if (id != from && std::find(t.begin(), t.end(), id) == t.end()) return id;
        return -1;
    }
    std::shared_ptr<korvane::CrossWarLayer> map;
};

TEST_F(CrossWarLayerTest, BindingOpensTheRoomAndOnlyItsMessagesCount) {
    EXPECT_EQ(last<korvane::proto::IntValueProto>(svr::C2S_CROSS_OPEN_ROOM).value(), kRoom);
    EXPECT_EQ(map->militaryBases().size(), 57u);
    try {
        // The refusal has to come before the binding is touched: the check after the catch block
        // still finds the map on kRoom.
        map->init(nullptr);
        ADD_FAILURE() << "bound without a brief";
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), "Can not init CrossWarLayer without data");
    }
    EXPECT_EQ(map->roomId(), kRoom);

    // Each of the three messages would leave a visible trace if it were taken: a holder for fort 4
    // and a line, a second line, or another room id in the stored room data.
    feed(svr::S2C_CROSS_ROOM_MAP_BRIEF_INFO, whole({fort(4, 31)}, {line(1, 0, 1)}, kRoom + 1));
    feed(svr::S2C_CROSS_ROOM_TROOPS_CHANGED, moving({troop(2, 0, 1)}, 0, kRoom + 1));
    auto other = room(kRoom + 1);
    feed(svr::S2C_CROSS_ROOM_STATUS_CHANGED, other);
    EXPECT_EQ(lineCount(), 0u);
    EXPECT_FALSE(map->militaryBase(4)->guideInfo().has_value());
    EXPECT_EQ(map->getCrossWarRoomData()->roomid(), kRoom);

    auto ended = room(kRoom, 2);
    // A status change of the bound room has to reach two places, the map's own room data and the
    // brief that the mini-map keeps.
    feed(svr::S2C_CROSS_ROOM_STATUS_CHANGED, ended);
    EXPECT_EQ(map->getCrossWarRoomData()->status(), 2);
    ASSERT_TRUE(map->thumbnail()->roomBrief().has_value());
    EXPECT_EQ(map->thumbnail()->roomBrief()->status(), 2);

    // A fort change without briefs is logged and changes nothing.
    korvane::proto::CrossRoomMapNodeBriefsProto empty;
    empty.set_roomid(kRoom);
    feed(svr::S2C_CROSS_ROOM_MAP_NODE_CHANGED, empty);
    EXPECT_TRUE(map->scoreRows().empty());
}

TEST_F(CrossWarLayerTest, TwoWholeMapBriefsLeaveOneLineAndOnePlanePerMarchingTroop) {
    // Troops 11 and 12 are marching and 13 is in state 3, so two lines are expected from three
    // entries. Appending on the second brief would give four.
    const auto brief = whole({}, {line(11, 0, 32), line(12, 2, 33), line(13, 4, 34, 3)});
    feed(svr::S2C_CROSS_ROOM_MAP_BRIEF_INFO, brief);
    feed(svr::S2C_CROSS_ROOM_MAP_BRIEF_INFO, brief);
    EXPECT_EQ(lineCount(), 2u);
    EXPECT_EQ(planeCount(), 2u);
    // Lines and planes are filed under the troop id written as text, the same key in both, so one
    // id finds the pair.
    EXPECT_TRUE(map->linePainter()->isLineExist("11"));
    EXPECT_FALSE(map->linePainter()->isLineExist("13"));  // on its way home: no line
    ASSERT_NE(map->planes()->getPlane("12"), nullptr);
    EXPECT_EQ(map->planes()->getPlane("12")->troopId, 12);

    // A brief without troop lines leaves the map without lines and planes.
    feed(svr::S2C_CROSS_ROOM_MAP_BRIEF_INFO, whole({}, {}));
    EXPECT_EQ(lineCount(), 0u);
    EXPECT_EQ(planeCount(), 0u);
}

TEST_F(CrossWarLayerTest, AMarchIsDrawnOnceAndLeavesWhenItStopsMarching) {
    feed(svr::S2C_CROSS_ROOM_TROOPS_CHANGED, moving({troop(21, 0, 32)}));
    // The length toward fort 32 is kept to compare with after the second report. A line redrawn
    // toward fort 56 would show in the length, and a redirected plane in its end point.
    const float length = map->linePainter()->line("21")->length;
    // Reported again (even toward another fort) it keeps its first line and plane.
    feed(svr::S2C_CROSS_ROOM_TROOPS_CHANGED, moving({troop(21, 0, 56)}));
    EXPECT_FLOAT_EQ(map->linePainter()->line("21")->length, length);
    EXPECT_EQ(map->planes()->getPlane("21")->to, *CrossWarDataHelper::getRawPos(32));
    // A march onto its own fort draws nothing.
    feed(svr::S2C_CROSS_ROOM_TROOPS_CHANGED, moving({troop(22, 5, 5)}));
    EXPECT_FALSE(map->linePainter()->isLineExist("22"));
    EXPECT_EQ(map->planes()->getPlane("22"), nullptr);
    // Fighting at its fort: line and plane go.
    feed(svr::S2C_CROSS_ROOM_TROOPS_CHANGED, moving({troop(21, 0, 32, 5)}));
    // Zero also covers troop 22, which never got a line, so nothing but troop 21's pair had to be
    // removed.
    EXPECT_EQ(lineCount(), 0u);
    EXPECT_EQ(planeCount(), 0u);
}

TEST_F(CrossWarLayerTest, ATroopFromOutsideMarchesFromItsEdgeFortsEdgePoint) {
    int edge = -1;
    // The loop stops at the first fort of type 1, because its condition also asks that none has
    // been found yet.
    for (int id = 0; id <= C::kLastFortId && edge < 0; ++id)
        if (CrossWarDataHelper::fortType(id) == 1) edge = id;
    ASSERT_GE(edge, 0);
    // The entry names fort 0 as its origin, but the last argument marks the troop as coming from
    // outside. The march then starts at the border point of the fort it heads for and ends at that
    // fort's own point.
    feed(svr::S2C_CROSS_ROOM_MAP_BRIEF_INFO, whole({}, {line(31, 0, edge, 1, std::nullopt, std::nullopt, 1)}));
    const auto* l = map->linePainter()->line("31");
    ASSERT_NE(l, nullptr);
    const auto from = CrossWarDataHelper::getRawPos(edge, true);
    EXPECT_EQ(l->box->getPosition(), *from);
    EXPECT_EQ(map->planes()->getPlane("31")->from, *from);
    EXPECT_EQ(map->planes()->getPlane("31")->to, *CrossWarDataHelper::getRawPos(edge));
}

// Two lookups follow each other. The owner is playerId, or ownerid if playerId is absent, and a
// match with the player gives green. Then the legion is guildId, or senderGuildId if that is
// absent, and a match gives yellow. A field that is present shuts out its substitute even when it
// does not match: playerId 7 with ownerid 500001 ends red. Legion 0 matches nobody.
TEST(CrossWarMarchColour, TheOwnerDecidesThenTheLegionAndAbsentFieldsNeverMatch) {
    constexpr std::int64_t me = 500001, legion = 12;
    struct Case {
        const char* what;
        std::optional<std::int64_t> playerId, ownerid, guildId, senderGuildId;
        std::int64_t ownLegion;
        int colour;
    };
    for (const auto& c : std::vector<Case>{
             {"own by playerId", me, {}, {}, {}, legion, C::ColorTypeGreen},
             {"own by ownerid", {}, me, {}, {}, legion, C::ColorTypeGreen},
             {"playerId of another decides over ownerid", 7, me, {}, {}, legion, C::ColorTypeRed},
             {"legion by guildId", 7, {}, legion, {}, legion, C::ColorTypeYellow},
             {"legion by senderGuildId", {}, 7, {}, legion, legion, C::ColorTypeYellow},
             {"guildId of another decides", 7, {}, 40, legion, legion, C::ColorTypeRed},
             {"nothing known", {}, {}, {}, {}, legion, C::ColorTypeRed},
             {"outside any legion, legion 0 is nobody's", 7, {}, 0, {}, 0, C::ColorTypeRed},
         }) {
        M::March m;
        m.playerId = c.playerId;
        m.ownerid = c.ownerid;
        m.guildId = c.guildId;
        m.senderGuildId = c.senderGuildId;
        EXPECT_EQ(M::marchColour(m, me, c.ownLegion), c.colour) << c.what;
    }
}

TEST_F(CrossWarLayerTest, LinesTakeTheColourOfWhoseMarchItIs) {
    // Both ways a march can arrive are covered, the whole-map brief and the troop change. Troop 41
    // carries the player's id and the own legion at once and must still be green, since the owner
    // is asked before the legion.
    feed(svr::S2C_CROSS_ROOM_MAP_BRIEF_INFO, whole({}, {line(41, 0, 32, 1, kCid, kOwnLegion),
                                                        line(42, 2, 33, 1, 7, kOwnLegion), line(43, 4, 34, 1, 7, 40)}));
    feed(svr::S2C_CROSS_ROOM_TROOPS_CHANGED, moving({troop(44, 6, 35, 1, kCid), troop(45, 8, 36, 1, 7, kOwnLegion)}));
    for (const auto& [id, colour] : std::vector<std::pair<std::string, int>>{{"41", C::ColorTypeGreen},
                                                                             {"42", C::ColorTypeYellow},
                                                                             {"43", C::ColorTypeRed},
                                                                             {"44", C::ColorTypeGreen},
                                                                             {"45", C::ColorTypeYellow}}) {
        ASSERT_NE(map->linePainter()->line(id), nullptr) << id;
        EXPECT_EQ(map->linePainter()->line(id)->type, colour) << id;
    }
}

TEST_F(CrossWarLayerTest, TheOwnLegionLeadsTheScoreListAndTheMiniMapShowsHoldersColours) {
    feed(svr::S2C_CROSS_ROOM_MAP_BRIEF_INFO,
         whole({fort(0, 31, 36), fort(2, 31, 36), fort(4, kOwnLegion, 9, "Iron", 2), fort(6, 0)}, {}));
    const auto& rows = map->scoreRows();
    // Four forts give two rows: 0 and 2 are summed for legion 31, 4 belongs to the own legion, and
    // 6 has no holder and so no row.
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].guildid, kOwnLegion);
    // The own legion is green although its fort came with colour id 9; the id decides only for
    // other legions.
    EXPECT_EQ(rows[0].color, 0x00FF00u);
    EXPECT_EQ(rows[1].guildid, 31);
    EXPECT_EQ(rows[1].color, 0xFF0000u);  // colour id 36
    EXPECT_EQ(rows[1].score, CrossWarDataHelper::fortScore(0) + CrossWarDataHelper::fortScore(2));
    // This makes the order above meaningful: the own row leads with the lower score, so sorting by
    // score alone would have failed.
    EXPECT_GT(rows[1].score, rows[0].score);
    auto colour = [this](int id) { return map->thumbnail()->mark(id)->getColor(); };
    EXPECT_EQ(colour(4), (engine::Color3B{0, 255, 0}));
    EXPECT_EQ(colour(0), (engine::Color3B{255, 0, 0}));
    // A fort without a holder keeps a white mark, and its name board stays hidden, as the check on
    // fort 6 below shows.
    EXPECT_EQ(colour(6), (engine::Color3B{255, 255, 255}));
    EXPECT_TRUE(map->militaryBase(4)->board()->isVisible());
    EXPECT_FALSE(map->militaryBase(6)->board()->isVisible());

    // The own legion loses its fort: no own row is left, and its mark turns to the new holder's colour.
    korvane::proto::CrossRoomMapNodeBriefsProto change;
    change.set_roomid(kRoom);
    *change.add_briefs() = fort(4, 31, 36);
    feed(svr::S2C_CROSS_ROOM_MAP_NODE_CHANGED, change);
    // Fort 4 was the own legion's only one, so the row goes with it, and legion 31 now holds three
    // forts in a single row.
    ASSERT_EQ(map->scoreRows().size(), 1u);
    EXPECT_EQ(map->scoreRows()[0].guildid, 31);
    EXPECT_EQ(colour(4), (engine::Color3B{255, 0, 0}));
}

TEST(CrossWarScoreRows, OwnRowFirstWhateverItsScoreThenHighestFirst) {
    // Legions 7 and 3 tie at 20 and are given with 7 first. The expected order puts 3 ahead, so
    // the lower id breaks a tie and not the order of input.
    std::vector<M::ScoreRow> rows{{7, 0, 1, "a", 20}, {12, 0, 1, "own", 5}, {9, 0, 1, "b", 30}, {3, 0, 1, "c", 20}};
    std::vector<std::int64_t> order;
    for (const auto& r : M::orderScoreRows(rows, 12)) order.push_back(r.guildid);
    EXPECT_EQ(order, (std::vector<std::int64_t>{12, 9, 3, 7}));
    order.clear();
    // With own legion 0 no row is lifted to the top, and legion 12 falls to last place with its
    // score of 5.
    for (const auto& r : M::orderScoreRows(rows, 0)) order.push_back(r.guildid);
    EXPECT_EQ(order, (std::vector<std::int64_t>{9, 3, 7, 12}));
}

TEST_F(CrossWarLayerTest, MoveModeShowsTheTargetsRefusesOtherFortsAndSendsTheMove) {
    const int from = 0;
    const auto& targets = CrossWarDataHelper::getBaseMoveTargets(from);
    ASSERT_FALSE(targets.empty());
    // A march is put on the map before the choice begins, so the test can tell hiding it from
    // deleting it.
    feed(svr::S2C_CROSS_ROOM_MAP_BRIEF_INFO, whole({}, {line(51, 2, 33)}));
    map->enterMoveTroopStatus(kRoom, from, 9001);
    EXPECT_TRUE(map->inMoveMode());
    EXPECT_EQ(map->status(), "move troop");
    for (const auto& [id, base] : map->militaryBases()) {
        // The fort the troop stands on stays visible along with its targets, because it carries
        // the cancel button.
        const bool shown = id == from || std::find(targets.begin(), targets.end(), id) != targets.end();
        EXPECT_EQ(base->isVisible(), shown) << id;
    }
    std::size_t arrows = 0;
    for (const auto& [id, l] : map->linePainter()->lines())
        if (l.type == C::ColorTypeMove) ++arrows;
    // Arrows share the painter with the marches and are told apart by their type, so they are
    // counted by ColorTypeMove and not by the number of lines.
    EXPECT_EQ(arrows, targets.size());
    EXPECT_FALSE(map->linePainter()->line("51")->box->isVisible());
    EXPECT_FALSE(map->planes()->isVisible());
    EXPECT_NE(map->militaryBase(from)->cancelButton(), nullptr);
    EXPECT_FALSE(map->sidePanelShown());

    // Its own fort and a fort it has no link to are refused; the choice goes on.
    for (int fortId : {from, notATarget(from)}) {
        // Both refusals use the same text, so looking for the text alone would pass in the second
        // round on the notice left by the first. The count proves that each tap raised its own.
        const auto before = noticeCount();
        map->onFortTapped(fortId);
        EXPECT_EQ(noticeCount(), before + 1) << fortId;
        EXPECT_TRUE(noticed(TT(korvane::txt::crosswarmap::TroopCannotMoveFort).text()));
        EXPECT_TRUE(map->inMoveMode());
    }
    EXPECT_TRUE(bodies(svr::C2S_CROSS_MOVE_TROOP_2_NODE).empty());

    map->onFortTapped(targets.front());
    // The request is a bare list of numbers whose meaning lies in the order: fort left, fort aimed
    // at, room, troop.
    const auto move = last<korvane::proto::LongValuesProto>(svr::C2S_CROSS_MOVE_TROOP_2_NODE);
    EXPECT_EQ(std::vector<std::int64_t>(move.values().begin(), move.values().end()),
              (std::vector<std::int64_t>{from, targets.front(), kRoom, 9001}));
    EXPECT_FALSE(map->inMoveMode());
    EXPECT_EQ(map->militaryBase(from)->cancelButton(), nullptr);
    EXPECT_EQ(lineCount(), 1u);  // the arrows went, the march stayed
    EXPECT_TRUE(map->linePainter()->line("51")->box->isVisible());
    EXPECT_TRUE(map->planes()->isVisible());
    for (const auto& [id, base] : map->militaryBases()) EXPECT_TRUE(base->isVisible()) << id;
    EXPECT_FALSE(map->sidePanelShown());  // ending the choice leaves the panel where it is

    // The cancel button on the fort ends a choice the same way.
    map->enterMoveTroopStatus(kRoom, from, 9001);
    // The map is first moved to the fort and 0.6 s are played, so that the move has had time to
    // finish before its button is tapped.
    map->moveToCrossWarMilitaryBaseById(from);
    advance(0.6f);
    LayerManager::removeLoadingEx("ack");
    tap(*map->militaryBase(from)->cancelButton());
    EXPECT_FALSE(map->inMoveMode());
    // The one request is still that of the first choice; cancelling sends nothing.
    EXPECT_EQ(bodies(svr::C2S_CROSS_MOVE_TROOP_2_NODE).size(), 1u);
}

TEST_F(CrossWarLayerTest, AFortTapAfterTheRoomsEndByTheServersClockIsRefused) {
    // The room ends 50 s ago by the server's clock, which is 50 s in the future by the device's.
    auto r = room();
    r.set_endtime(kServerMs - 50'000);
    // The same map is bound a second time without leaving the room first, and the new end time has
    // to replace the old one.
    map->init(&r);
    map->onFortTapped(3);
    EXPECT_TRUE(noticed(TT(korvane::txt::crosswarmap::WarRoomEnded).text()));
    EXPECT_EQ(LayerManager::live("CrossWarMilitaryBaseInfoLayer"), nullptr);

    // The same tap on the same fort now opens the details, which shows that the end time alone
    // caused the refusal before.
    const auto open = room();
    map->init(&open);
    map->onFortTapped(3);
    auto details = std::dynamic_pointer_cast<korvane::CrossWarMilitaryBaseInfoLayer>(
        LayerManager::live("CrossWarMilitaryBaseInfoLayer"));
    ASSERT_NE(details, nullptr);
    EXPECT_EQ(details->roomId(), kRoom);
    EXPECT_EQ(details->fortId(), 3);
}

TEST_F(CrossWarLayerTest, APlaneTapAsksForItsTroopAndTheReplyOpensItsDetails) {
    map->onPlaneTapped(7007);
    // The values are the room, the kind of list asked for and the troop's id. The kind matters
    // again on the way back, where it decides what the map does with the reply.
    const auto ask = last<korvane::proto::LongValuesProto>(svr::C2S_CROSS_GET_TROOPS_LIST);
    EXPECT_EQ(std::vector<std::int64_t>(ask.values().begin(), ask.values().end()),
              (std::vector<std::int64_t>{kRoom, C::TroopsTypetag::customlist, 7007}));
    feed(svr::S2C_CROSS_GET_TROOPS_LIST,
         moving({troop(7007, 0, 32), troop(7008, 0, 32)}, C::TroopsTypetag::customlist));
    // A reply with two troops opens no details; the reply with a single troop below does.
    EXPECT_EQ(LayerManager::live("CrossWarTroopsDetailsLayer"), nullptr);
    auto named = troop(7007, 0, 32);
    named.set_sendername("Vell Aster");
    feed(svr::S2C_CROSS_GET_TROOPS_LIST, moving({named}, C::TroopsTypetag::customlist));
    auto details = std::dynamic_pointer_cast<korvane::CrossWarTroopsDetailsLayer>(
        LayerManager::live("CrossWarTroopsDetailsLayer"));
    ASSERT_NE(details, nullptr);
    // The size is asserted first because the next line reads the second value by its index.
    ASSERT_GE(details->values().size(), 2u);
    EXPECT_EQ(details->values()[1], "Vell Aster");
    EXPECT_EQ(lineCount(), 0u);  // a list of named troops draws nothing

    // The room's troops are drawn from a list of the bound room only.
    feed(svr::S2C_CROSS_GET_TROOPS_LIST, moving({troop(7010, 0, 32)}, C::TroopsTypetag::roomall, kRoom + 1));
    EXPECT_EQ(lineCount(), 0u);
    // The list type makes the difference: the reply of type customlist drew nothing, while roomall
    // adds the line, and only for the bound room.
    feed(svr::S2C_CROSS_GET_TROOPS_LIST, moving({troop(7010, 0, 32)}, C::TroopsTypetag::roomall));
    EXPECT_EQ(lineCount(), 1u);
}

TEST_F(CrossWarLayerTest, LeavingTheRoomAndEnteringAnotherLeavesNothingOfTheFirst) {
    feed(svr::S2C_CROSS_ROOM_MAP_BRIEF_INFO, whole({fort(0, 31)}, {line(61, 0, 32), line(62, 2, 33)}));
    // Leaving has to drop the binding as well as the lines and planes, otherwise the message fed
    // below would draw troop 63 again.
    map->onPlayerExitCrossWarRoom();
    EXPECT_EQ(map->roomId(), std::nullopt);
    EXPECT_EQ(lineCount(), 0u);
    EXPECT_EQ(planeCount(), 0u);
    feed(svr::S2C_CROSS_ROOM_TROOPS_CHANGED, moving({troop(63, 0, 32)}));  // no room bound: not heard
    EXPECT_EQ(lineCount(), 0u);

    const auto next = room(kRoom + 1);
    // The same map object is bound anew after the exit and must send a fresh open request and
    // listen to the new room id.
    map->init(&next);
    EXPECT_EQ(last<korvane::proto::IntValueProto>(svr::C2S_CROSS_OPEN_ROOM).value(), kRoom + 1);
    feed(svr::S2C_CROSS_ROOM_MAP_BRIEF_INFO, whole({fort(2, 40)}, {line(64, 0, 32)}, kRoom + 1));
    EXPECT_EQ(lineCount(), 1u);
    // A new tally: the first room's legion is not in the list.
    ASSERT_EQ(map->scoreRows().size(), 1u);
    EXPECT_EQ(map->scoreRows()[0].guildid, 40);
}

TEST(CrossWarCentring, FortsNearAnEdgeAlignTheMapsEdgeWithTheScreens) {
    struct Case {
        float at, screen, side, offset;
    };
    // The offset is half the screen minus the fort's place, kept between screen - side and 0. At
    // 1200 it is 320 - 1200 = -880. At 319 it would be 1, which would bare the map's near edge, so
    // it becomes 0. At 2300 it would be -1980 and stops at 640 - 2400 = -1760, the value that 2080
    // reaches exactly.
    for (const auto& c : std::vector<Case>{{1200, 640, 2400, -880},
                                           {100, 640, 2400, 0},
                                           {319, 640, 2400, 0},
                                           {2300, 640, 2400, 640 - 2400},
                                           {2080, 640, 2400, -1760},
                                           {900, 960, 1800, -420},
                                           {1500, 960, 1800, 960 - 1800}})
        EXPECT_FLOAT_EQ(M::centreOffset(c.at, c.screen, c.side), c.offset) << c.at;
}

TEST_F(CrossWarLayerTest, TheSidePanelSlidesAwayAndBackAndTheScoreListToggles) {
    // The position is copied before the first switch, so the return can be compared with the true
    // starting point.
    const engine::Vec2 home = map->sidePanel()->getPosition();
    map->switchSidePanel();
    advance(0.4f);
    EXPECT_FALSE(map->sidePanelShown());
    // The panel moves right by the mini-map's width and 10 more; the 0.4 s played before must
    // cover the whole slide.
    EXPECT_FLOAT_EQ(map->sidePanel()->getPosition().x, home.x + map->thumbnail()->size().width + 10);
    map->switchSidePanel();
    advance(0.4f);
    EXPECT_EQ(map->sidePanel()->getPosition(), home);

    EXPECT_TRUE(map->scoreListShown());
    // The mini-map's buttons are picked by number: 2 folds the score list and changes the arrow
    // picture, 3 opens the layer checked at the end.
    tap(*map->thumbnail()->button(2));
    EXPECT_FALSE(map->scoreListShown());
    EXPECT_EQ(map->thumbnail()->arrowPicture(), "crosswarArrow2.png");
    tap(*map->thumbnail()->button(3));
    auto news = std::dynamic_pointer_cast<korvane::CrossWarMilitaryLayer>(LayerManager::live("CrossWarMilitaryLayer"));
    ASSERT_NE(news, nullptr);
    EXPECT_EQ(news->roomId(), kRoom);
}

}  // namespace
