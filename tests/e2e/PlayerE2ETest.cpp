// The default scenario's player enters the game over the real socket through the message layer, then the
// server pushes updates; the model and the events follow them.
#include <gtest/gtest.h>

#include <functional>

#include "native/Msg.h"
#include "proto/ExternalCommonProtocol.pb.h"
#include "proto/MessageIds.h"
#include "src/core/event/EventDispatcher.h"
#include "src/core/model/Player.h"
#include "src/net/MsgCenter.h"
#include "testserver/TestServer.h"
#include "tests/native/Pump.h"
#include "tests/src/net/MessageLayerSupport.h"

namespace {

using engine::ValueList;
using korvane::Player;

// Runs a test server on a local port, creates a character there and lets the client's own network
// module connect to it. SetUp only opens the connection; the test pumps the module, which hands
// replies and pushes to the message layer, and that fills Player::instance() and raises the
// events. Listeners added by listen() append to the shared events list, so a test first waits for
// the expected count and then reads the list by position.
class PlayerE2ETest : public ::testing::Test {
protected:
    // The server must be running before its port is read, and the session has to exist there
    // before the client connects with it. A failed ASSERT here makes gtest skip the test body,
    // while TearDown still runs.
    void SetUp() override {
        server.start();
        servertest::resetMessageLayer(false);  // requests go to the real module
        const auto passport = server.accounts().deviceLogin("device-e2e").passport;
        ASSERT_TRUE(server.accounts().createCharacter(passport, "Steel", 1));
        const std::string session = server.accounts().openSession(passport);
        korvane::MsgCenter::instance().sessionid = session;
        native::msg().SetSessionId(session, "descrambled");
        native::msg().ConnectGameServer("127.0.0.1", server.game().port());
    }
    void TearDown() override {
        native::msg().Disconnect();
        servertest::tearDownMessageLayer();
    }

    // The network module delivers into the message layer; timers stand still.
    static bool pumpUntil(const std::function<bool()>& done) { return nettest::pumpUntil(native::msg(), done); }

    // look runs inside the listener, so the stored value is what the model held when the event was
    // raised, not what it holds after later pushes. This checks that the model is updated before
    // the event goes out.
    void listen(int id, std::function<engine::Value()> look) {
        korvane::globalDispatcher().addEventListener(id, korvane::EventDispatcher::ListenerId::token("e2e"),
                                                     [this, id, look](korvane::EventDispatcher&, const ValueList& a) {
                                                         events.push_back({id, a, look()});
                                                     });
    }

    struct Event {
        int id;
        ValueList args;
        engine::Value seen;  // what the listener read from the model
    };
    testserver::TestServer server;
    std::vector<Event> events;
};

// Lets expected lists mix plain constants with 64-bit protocol fields, as all become std::int64_t
// before they turn into values.
ValueList ints(std::initializer_list<std::int64_t> vs) { return ValueList(vs.begin(), vs.end()); }

TEST_F(PlayerE2ETest, EnterGameThenUpdatesThroughTheSocket) {
    ASSERT_TRUE(pumpUntil([] { return Player::instance().charInfo != nullptr; }));
    Player& p = Player::instance();
    const auto& r = *p.charInfo;
    EXPECT_EQ(r.name(), "Steel");
    EXPECT_EQ(r.buildings().buildings_size(), 15);
    EXPECT_EQ(p.buildingInstIdToType.at(1), 6);
    EXPECT_EQ(p.buildingInstIdToType.at(101), 1);
    EXPECT_EQ(r.playerskills().skills(0).id(), 1);  // sorted at enter-game
    EXPECT_EQ(r.parts().parts(0).instid(), 3);      // tank-part order
    EXPECT_NEAR(static_cast<double>(p.getServerTime()), static_cast<double>(r.currenttime() / 1000), 2.0);
    // Job times are relative to the reply: the tank factory's upgrade ends nine minutes after it.
    const auto* factory = p.findBuildingWithInstId(2);
    EXPECT_NEAR(static_cast<double>(factory->upgradeendtime() - r.currenttime()), 540000.0, 1000.0);
    ASSERT_EQ(p.getAllEquipmentShardsData().size(), 2u);
    EXPECT_TRUE(p.pendingStartupSteps.empty());  // chapter 1 is running: no story is due

    // Taken before any push: the speed-up overwrites this end time, and the expected numbers below
    // are built from the old one.
    const std::int64_t techEnd = p.findTechWithId(3)->upgradeendtime();
    // A copy, not a reference, because the finished job is taken out of this very list while its
    // fields are still needed for the expected arguments.
    const auto job = r.buildingtanks().buildingtanks(0);
    listen(svr::S2C_GOLD1_CHANGE, [&] { return p.charInfo->gold1(); });
    listen(svr::S2C_BUILDING_UPGRADE_FINISHED, [&] { return p.findBuildingWithInstId(2)->level(); });
    listen(svr::S2C_SPEEDUP_SUCCEEDED, [&] { return p.findTechWithId(3)->upgradeendtime(); });
    listen(svr::S2C_BASE_TANK_COUNT_CHANGED, [&] { return p.charInfo->tanksatbase().tanks(1).count(); });
    listen(svr::S2C_TANK_CREATE_FINISHED, [&] { return p.charInfo->buildingtanks().buildingtanks_size(); });
    listen(svr::S2C_ITEM_NUM_CHANGE, [&] { return static_cast<std::int64_t>(p.getAllEquipmentShardsData().size()); });

    auto& game = server.game();
    game.push("S2C_GOLD1_CHANGE", {{"value", 650}});
    game.push("S2C_BUILDING_UPGRADE_FINISHED", {{"id", 2}, {"value", 5}});
    game.push("S2C_SPEEDUP_SUCCEEDED", {{"speedupType", 3}, {"target", 3}, {"endTime", techEnd - 600000}});
    game.push("S2C_BASE_TANK_COUNT_CHANGED", {{"id", 102}, {"value", 5}});
    // Three id and value pairs carry the job: tank and count (101, 5), factory and start time (2,
    // start), then 0 and the end time.
    game.push("S2C_TANK_CREATE_FINISHED", {{"values",
                                            {{{"id", job.tankinfo().id()}, {"value", job.tankinfo().count()}},
                                             {{"id", job.factoryinstid()}, {"value", job.starttime()}},
                                             {{"id", 0}, {"value", job.endtime()}}}}});
    game.push("S2C_ITEM_NUM_CHANGE", {{"id", 9301}, {"value", 0}});
    game.push("S2C_ITEM_NUM_CHANGE", {{"id", 9301}, {"value", 4}, {"showFlyingReminder", true}});
    // Seven pushes, seven events; the ASSERT keeps the indexing below inside the list.
    ASSERT_TRUE(pumpUntil([&] { return events.size() == 7; }));

    // The second number is the change: 650 now less 500 before gives 150.
    EXPECT_EQ(events[0].args, ints({650, 150}));
    EXPECT_EQ(events[0].seen.asInt(), 650);
    EXPECT_EQ(events[1].args, ints({2, 5, 4}));
    EXPECT_EQ(events[1].seen.asInt(), 5);
    EXPECT_EQ(events[2].args, ints({3, 3, techEnd - 600000, -600000}));
    EXPECT_EQ(events[2].seen.asInt(), techEnd - 600000);
    EXPECT_EQ(events[3].args, ints({102, 5, -3}));
    EXPECT_EQ(events[3].seen.asInt(), 5);
    EXPECT_EQ(events[4].args, ints({101, 5, 2, job.starttime(), job.endtime()}));
    EXPECT_EQ(events[4].seen.asInt(), 1);  // the refit job is left
    // The push left out showFlyingReminder, so the last argument is an empty value; the second
    // item push sets it and gets true.
    EXPECT_EQ(events[5].args, (ValueList{9301, 0, -4, engine::Value()}));
    EXPECT_EQ(events[5].seen.asInt(), 1);
    EXPECT_EQ(events[6].args, (ValueList{9301, 4, 4, true}));
    const auto& shards = p.getAllEquipmentShardsData();
    ASSERT_EQ(shards.size(), 2u);
    EXPECT_EQ(shards.back()->id, 9301);  // back at the end of the list
    EXPECT_EQ(shards.back()->num, 4);
}

}  // namespace
