// The cross-war scenario through a real device login: the season from the enter-game record and its push, the
// one room at war in the room list, and the open room's whole-map brief with the seeded holders and marches.
#include <gtest/gtest.h>

#include <memory>

#include "proto/ExternalCommonProtocol.pb.h"
#include "proto/MessageIds.h"
#include "src/core/event/EventDispatcher.h"
#include "src/core/model/Player.h"
#include "src/net/requests/CrossWarRequests.h"
#include "tests/e2e/DeviceLogin.h"

namespace {

namespace proto = korvane::proto;
using ListenerId = korvane::EventDispatcher::ListenerId;

class CrossWarServerE2ETest : public e2etest::DeviceLoginTest {
protected:
    // Only the scenario file differs from the base fixture's options, so the login itself runs as
    // in the other device login tests.
    testserver::TestServerOptions serverOptions() override {
        auto o = DeviceLoginTest::serverOptions();
        o.scenarioFile = testsupport::sourceDir() / "testserver/scenarios/crosswar.json";
        return o;
    }
};

TEST_F(CrossWarServerE2ETest, TheSeasonTheRoomAndItsMapComeFromTheScenario) {
    // The listeners are added before the login because the season push can arrive while it runs;
    // one added afterwards could miss it.
    auto& bus = korvane::globalDispatcher();
    int seasons = 0;
    std::shared_ptr<proto::CrossRoomListProto> rooms;
    std::shared_ptr<proto::CrossRoomWholeMapBriefProto> map;
    bus.addEventListener(svr::S2C_CROSS_WAR_STATUS, ListenerId::token("season"),
                         [&](auto&, const auto&) { ++seasons; });
    bus.addEventListener(svr::S2C_CROSS_ROOM_LIST, ListenerId::token("rooms"), [&](auto&, const auto& a) {
        // An event without arguments leaves the pointer null, so the wait below goes on instead of
        // reading a missing message.
        rooms = a.empty() ? nullptr : a[0].template messageAs<proto::CrossRoomListProto>();
    });
    bus.addEventListener(svr::S2C_CROSS_ROOM_MAP_BRIEF_INFO, ListenerId::token("map"), [&](auto&, const auto& a) {
        map = a.empty() ? nullptr : a[0].template messageAs<proto::CrossRoomWholeMapBriefProto>();
    });
    // A fatal failure inside a helper only returns from that helper; the macro ends the test here
    // as well.
    ASSERT_NO_FATAL_FAILURE(toQuietHome());
    ASSERT_TRUE(frames([&] { return seasons > 0; }));
    EXPECT_EQ(korvane::Player::instance().charInfo->crosswaractive(), 3);
    EXPECT_EQ(korvane::Player::instance().charInfo->guildid(), 12);

    korvane::ProtoBuilder::sendC2SGetCrossRoomList();
    ASSERT_TRUE(frames([&] { return rooms != nullptr; }));
    // Fatal, since the lines below read entry 0 and take the room id from it.
    ASSERT_EQ(rooms->rooms_size(), 1);
    EXPECT_EQ(rooms->rooms(0).status(), 1);

    korvane::ProtoBuilder::sendC2SOpenCrossWarRoom(rooms->rooms(0).roomid());
    ASSERT_TRUE(frames([&] { return map != nullptr; }));
    // Also fatal: the checks below index up to 35, which needs at least 36 entries.
    ASSERT_EQ(map->nodebriefinfos_size(), 57);
    // Guild 12 is the player's own, as checked after the login.
    EXPECT_EQ(map->nodebriefinfos(32).lastwinnerguildid(), 12);
    EXPECT_EQ(map->nodebriefinfos(32).lastwinnerguildname(), "Iron");
    EXPECT_EQ(map->nodebriefinfos(35).lastwinnerguildid(), 31);
    // A winner id of 0 stands for a fort without a holder.
    EXPECT_EQ(map->nodebriefinfos(3).lastwinnerguildid(), 0);
    EXPECT_EQ(map->troopline_size(), 2);  // the player's march and another legion's
    korvane::ProtoBuilder::sendC2SCloseCrossWarRoom();
    // The condition is never true, so the wait runs to its limit of 10, giving the close request
    // time before teardown; its result is ignored on purpose.
    frames([] { return false; }, 10);
}

}  // namespace
