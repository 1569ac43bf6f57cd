// The game server answers building requests from the player's state: what is spent, timers that end,
// what is granted, and requests it refuses (acknowledged, nothing changed).
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <string>
#include <utility>
#include <tuple>
#include <vector>

#include <google/protobuf/message.h>
#include <nlohmann/json.hpp>

#include "native/Msg.h"
#include "proto/ExternalCommonProtocol.pb.h"
#include "proto/MessageIds.h"
#include "testserver/TestServer.h"
#include "tests/native/Pump.h"

namespace {

using namespace korvane::proto;
using nlohmann::json;
using testserver::BuildingState;
using testserver::PlayerState;

// Wall-clock milliseconds since the epoch. Upgrade end times in the player's state are on the same
// scale, so a test can set one a little ahead of this value and later compare against it.
std::int64_t nowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// Runs a test server and a client in one process and talks to it over loopback. Whatever the
// client receives is appended to `got`, and `seen` marks how far a test has read. `ask` and
// `drain` move that mark, `state` looks at the player on the server's side, and `edit` sets up
// conditions that would take many requests to reach. gtest builds a new fixture for each test, so
// nothing carries over from one test to the next.
class GameStateTest : public ::testing::Test {
protected:
    // The order matters: the server must be running before its port is asked for, the character
    // must exist before the login, and both handlers must be in place before `connect`, which
    // waits for what they send and store.
    void SetUp() override {
        server.start();
        server.accounts().createCharacter(passport, "Steel", 1);
        // The login goes out from inside the connection callback and opens a new session each
        // time. That is why a reconnect needs nothing more than another `connect()`.
        msg.setPortalHandler([this](const std::string& command, const std::string&) {
            if (command != "ServerConnected") return;
            LoginProto login;
            login.set_loginsession(server.accounts().openSession(passport));
            msg.SendMessage(svr::C2S_LOGIN, login.SerializeAsString());
        });
        // The body arrives as a view, so a copy is stored: the tests parse it long after this
        // callback has returned.
        msg.setReceiveHandler([this](int id, std::string_view body) { got.emplace_back(id, std::string(body)); });
        enter = connect();
    }

    // Serves the first login and later reconnects alike. It takes the first unread message as the
    // enter-game record, so everything received earlier must have been read before it is called; a
    // leftover message would be taken for the record. If another id comes first, the returned
    // record stays at its defaults and the caller's checks on its fields fail.
    EnterGameRetProto connect() {
        msg.SetSessionId("s", "unused");
        msg.ConnectGameServer("127.0.0.1", server.game().port());
        EnterGameRetProto e;
        EXPECT_TRUE(nettest::pumpUntil(msg, [&] { return got.size() > seen; }));
        if (got.size() > seen && got[seen].first == svr::S2C_ENTERGAMERET) e.ParseFromString(got[seen].second);
        ++seen;
        // The mailbox's three counts follow the record, then the sales on offer.
        const auto after = ids(drain());
        // Three mail counts and at least one message of sales make four. More is accepted, so
        // other messages sent at login do not break every test.
        EXPECT_GE(after.size(), 4u);
        EXPECT_EQ(std::count(after.begin(), after.end(), svr::S2C_MAIL_NUM_CHANGE), 3);
        EXPECT_NE(std::find(after.begin(), after.end(), svr::S2C_SALE_ACTIVITIES), after.end());
        return e;
    }

    // Sends a request and returns the ids and bodies of the answers, up to the answer of a marker request
    // sent right after it (the server answers in order, so nothing of the first comes later).
    std::vector<std::pair<int, std::string>> ask(int id, const google::protobuf::Message* body = nullptr) {
        // Without a body the request is sent with an empty payload, which is what requests with no
        // parameters look like here.
        msg.SendMessage(id, body ? body->SerializeAsString() : std::string());
        return drain();
    }
    // What came since the last look, up to the answer of the marker request it sends.
    std::vector<std::pair<int, std::string>> drain() {
        // The marker's answer ends the wait, so no test has to guess how long to wait for a
        // message that should not come. It is consumed here and never shown to the caller.
        // Messages the server pushed on its own before that point are returned too.
        msg.SendMessage(svr::C2S_CLIENT_ENTER_FOREGROUND);
        EXPECT_TRUE(nettest::pumpUntil(msg, [&] {
            // The search starts at `seen` because answers to earlier markers stay in `got`;
            // starting at 0 would end the wait at once on an old one.
            for (std::size_t i = seen; i < got.size(); ++i)
                if (got[i].first == svr::S2C_ENTER_FOREGROUND) return true;
            return false;
        }));
        std::vector<std::pair<int, std::string>> out;
        while (seen < got.size() && got[seen].first != svr::S2C_ENTER_FOREGROUND) out.push_back(got[seen++]);
        // Steps over the marker's answer, so the next read starts with the first message after it.
        ++seen;
        return out;
    }

    // For requests whose body is one number. Requests that take a list, even a list of one, must
    // build an `IntValuesProto` and go through `ask`.
    auto askFor(int id, int value) {
        IntValueProto v;
        v.set_value(value);
        return ask(id, &v);
    }

    // What a refused request gets: the empty acknowledgement and nothing else.
    static bool refused(const std::vector<std::pair<int, std::string>>& answers) {
        // The size is checked as well as the id: an acknowledgement that comes along with a
        // spending or state message is not a refusal.
        return answers.size() == 1 && answers[0].first == svr::S2C_ACK;
    }

    static std::vector<int> ids(const std::vector<std::pair<int, std::string>>& answers) {
        std::vector<int> out;
        for (const auto& a : answers) out.push_back(a.first);
        return out;
    }

    // The protobuf wire format does not carry the message's type, so parsing as the wrong `M` can
    // succeed and yield odd values. Check the answer's id before trusting what this returns.
    template <class M>
    static M body(const std::pair<int, std::string>& answer) {
        M m;
        EXPECT_TRUE(m.ParseFromString(answer.second));
        return m;
    }

    // A copy of the player taken at this moment. It does not follow later requests, so ask again
    // after each one; a pointer obtained from the temporary, as in `state().equip(1)->position`,
    // lasts only to the end of that statement.
    PlayerState state() { return server.game().playerState(passport).value(); }
    // The lookup gives a null pointer for an unknown instance and is dereferenced here, so the
    // building must exist. To test for absence use `state().building(id)` itself.
    BuildingState building(int instId) { return *state().building(instId); }
    // Works on the server's own state, unlike `state()`, which hands out a copy. Changes made here
    // count for the next request.
    void edit(const std::function<void(PlayerState&)>& f) { server.game().editPlayerState(passport, f); }

    testserver::TestServer server;
    native::Msg msg;
    // Members are initialised in the order they are declared, so `server` has to stay above this
    // line. The login happens before `SetUp` starts the server, and directly through the accounts
    // object.
    std::string passport = server.accounts().deviceLogin("device-28").passport;
    // Every message received since the fixture was built, in order of arrival. It is never
    // trimmed; reading moves `seen` instead, the index of the first message not yet looked at.
    std::vector<std::pair<int, std::string>> got;
    std::size_t seen = 0;
    EnterGameRetProto enter;
};

// These starting values carry the arithmetic of the other tests: 50000 iron and 500 gold are what
// later amounts are subtracted from. Two seats with two busy workers mean that no builder is free
// until a test adds a seat.
TEST_F(GameStateTest, SeededFromTheEnterGameRecord) {
    const PlayerState s = state();
    EXPECT_EQ(s.iron, 50000);
    EXPECT_EQ(s.gold1, 500);
    EXPECT_EQ(s.workerSeats, 2);
    EXPECT_EQ(s.vip, 2);
    EXPECT_EQ(s.busyWorkers(), 2);  // instances 2 and 103
    EXPECT_EQ(s.commandCenterLevel(), 10);
    EXPECT_EQ(building(101).level, 2);
}

TEST_F(GameStateTest, SeatBoughtThenUpgradeSpendsStartsAndIsSpedUpForFree) {
    // Both seats are busy: the upgrade is refused, a seat is bought for 1 gold.
    EXPECT_TRUE(refused(askFor(svr::C2S_BUILDING_START_UPGRADE, 101)));
    // The gold message comes before the seat count: 500 - 1 = 499 gold, then 2 + 1 = 3 seats.
    auto seat = ask(svr::C2S_BUY_BUILDING_WORKER_COUNT);
    ASSERT_EQ(ids(seat), (std::vector<int>{svr::S2C_GOLD1_CHANGE, svr::S2C_BUY_BUILDING_WORKER_COUNT}));
    EXPECT_EQ(body<IntValueProto>(seat[0]).value(), 499);
    EXPECT_EQ(body<IntValueProto>(seat[1]).value(), 3);

    // Level 2 of an iron field costs 900 iron, 900 oil, 450 copper and 270 s, shortened by
    // building refine 1 and VIP 2 to 270 / 1.25 = 216 s.
    edit([](PlayerState& s) { s.buildingRefine = 1; });
    // The two bonuses add up rather than multiply. Refine 1 alone divides by 1.05, as the gold
    // upgrade test below uses at VIP 0, so VIP 2 contributes 0.20 and the divisor is 1.25.
    // Multiplying 1.05 by 1.20 would give 1.26 and about 214 s instead of 216 s.
    auto started = askFor(svr::C2S_BUILDING_START_UPGRADE, 101);
    ASSERT_EQ(ids(started), (std::vector<int>{svr::S2C_RESOURCE_CHANGED, svr::S2C_BUILDING_UPGRADE_STARTED}));
    const auto res = body<LongValuesProto>(started[0]);
    ASSERT_EQ(res.values_size(), 5);
    // The message carries the totals left, not the amounts spent: 50000 - 900 = 49100. Copper
    // comes before oil, so the indexes do not follow the order in which the cost is listed above.
    EXPECT_EQ(res.values(0), 49100);  // iron
    EXPECT_EQ(res.values(1), 49550);  // copper
    EXPECT_EQ(res.values(2), 49100);  // oil
    const auto times = body<VariableValuesProto>(started[1]);
    ASSERT_EQ(times.values_size(), 2);
    EXPECT_EQ(times.values(0).id(), 101);
    // The first pair holds the start and the second the end, both in milliseconds. Comparing their
    // difference keeps the check independent of when the test runs.
    EXPECT_EQ(times.values(1).value() - times.values(0).value(), 216000);

    // 216 s is within VIP 2's 11 free minutes.
    auto sped = askFor(svr::C2S_BUILDING_SPEEDUP_UPGRADE, 101);
    ASSERT_EQ(ids(sped), (std::vector<int>{svr::S2C_SPEEDUP_SUCCEEDED, svr::S2C_BUILDING_UPGRADE_FINISHED}));
    EXPECT_EQ(body<SpeedupSucceededProto>(sped[0]).target(), 101);
    // Type 1 goes with a building; speeding up a research, further down, answers with type 3.
    EXPECT_EQ(body<SpeedupSucceededProto>(sped[0]).speeduptype(), 1);
    EXPECT_EQ(body<VariableValueProto>(sped[1]).id(), 101);
    EXPECT_EQ(body<VariableValueProto>(sped[1]).value(), 3);
    EXPECT_FALSE(building(101).upgrading());

    // A reconnect shows what was spent and built.
    msg.Disconnect();
    const auto again = connect().entergamechar();
    EXPECT_EQ(again.ironres(), 49100);
    EXPECT_EQ(again.gold1(), 499);
    EXPECT_EQ(again.buildingworkercount(), 3);
    // Starts as false so that a record without building 101 fails the test just as a wrong level
    // does.
    bool found = false;
    for (const auto& b : again.buildings().buildings())
        if (b.instid() == 101) found = (b.level() == 3);
    EXPECT_TRUE(found);
}

TEST_F(GameStateTest, GivingUpReturnsWhatWasSpent) {
    // The seeded seats are both taken, and a refused start would leave nothing to cancel.
    edit([](PlayerState& s) { s.workerSeats = 3; });
    ASSERT_EQ(askFor(svr::C2S_BUILDING_START_UPGRADE, 104).size(), 2u);
    auto canceled = askFor(svr::C2S_BUILDING_CANCEL_UPGRADE, 104);
    ASSERT_EQ(ids(canceled), (std::vector<int>{svr::S2C_RESOURCE_CHANGED, svr::S2C_BUILDING_UPGRADE_CANCELED}));
    // The whole price comes back, not a share of it: iron is at its seeded 50000 again.
    EXPECT_EQ(body<LongValuesProto>(canceled[0]).values(0), 50000);
    EXPECT_EQ(body<VariableValueProto>(canceled[1]).id(), 104);
    EXPECT_EQ(state().iron, 50000);
    EXPECT_FALSE(building(104).upgrading());
}

// Building 103 is already upgrading in the seeded state, so moving its end is enough to make it
// finish.
TEST_F(GameStateTest, AnUpgradeThatEndsIsPushedAsFinished) {
    // Kept in a variable because the same instant is compared again below, to show that the push
    // did not come early.
    const std::int64_t end = nowMs() + 100;
    edit([&](PlayerState& s) { s.building(103)->endMs = end; });
    // Waits on the message itself instead of using `ask` or `drain`: a marker request would be
    // answered well within the 100 ms, and the point is that the server sends this message without
    // being asked.
    ASSERT_TRUE(nettest::pumpUntil(msg, [&] { return got.size() > seen; }));
    ASSERT_EQ(got[seen].first, svr::S2C_BUILDING_UPGRADE_FINISHED);
    const auto finished = body<VariableValueProto>(got[seen]);
    EXPECT_EQ(finished.id(), 103);
    EXPECT_EQ(finished.value(), 3);
    EXPECT_GE(nowMs(), end);
    // Of the two workers busy at the start, the one on 103 is free again and the one on building 2
    // goes on.
    EXPECT_EQ(state().busyWorkers(), 1);
}

TEST_F(GameStateTest, GoldUpgradeChargesTheRowsGoldAndTheUnfreeMinutes) {
    // Level 2 of an iron field: 11 gold, 216 s all within the free minutes.
    auto upgraded = askFor(svr::C2S_UPGRADE_BUILDING_USE_GOLD, 101);
    ASSERT_EQ(ids(upgraded), (std::vector<int>{svr::S2C_GOLD1_CHANGE, svr::S2C_BUILDING_UPGRADE_FINISHED}));
    // The row's gold for level 2 is 5 + 2 * 3 = 11, and 500 - 11 = 489. No minutes are added,
    // since the time falls within VIP 2's free ones.
    EXPECT_EQ(body<IntValueProto>(upgraded[0]).value(), 489);
    EXPECT_EQ(building(101).level, 3);

    // Level 9 at VIP 0: 5 + 9 * 3 = 32 gold plus ceil((3000 / 1.05 - 300) / 60) = 43 minutes; bought
    // gold goes first, the given gold makes up the rest.
    edit([](PlayerState& s) {
        // VIP 0 drops the VIP's share of the speed bonus and lowers the free time to 5 minutes,
        // the 300 s in the sum above. Level 9 stays under the command centre's 10, without which
        // the request would be refused.
        s.vip = 0;
        s.gold1 = 70;
        s.gold2 = 20;
        s.building(101)->level = 9;
        s.buildingRefine = 1;
    });
    upgraded = askFor(svr::C2S_UPGRADE_BUILDING_USE_GOLD, 101);
    ASSERT_EQ(ids(upgraded),
              (std::vector<int>{svr::S2C_GOLD1_CHANGE, svr::S2C_GOLD2_CHANGE, svr::S2C_BUILDING_UPGRADE_FINISHED}));
    // The price is 32 + 43 = 75. The 70 bought gold is used up and 5 more come from the given 20,
    // which leaves 15. Both balances changed, so both are reported.
    EXPECT_EQ(body<IntValueProto>(upgraded[0]).value(), 0);
    EXPECT_EQ(body<IntValueProto>(upgraded[1]).value(), 15);
}

TEST_F(GameStateTest, GoldStartPaysTheRowsGoldInPlaceOfResourcesAndRunsOnABuilder) {
    edit([](PlayerState& s) {
        // A third seat is needed here, unlike for the instant gold upgrade, because the building
        // time still runs. Iron is set to 0 to show that the resource cost is not asked for.
        s.workerSeats = 3;
        s.iron = 0;
        s.buildingRefine = 1;
    });
    // Level 2 of an iron field: 11 gold; the 216 s still run.
    auto started = askFor(svr::C2S_BUILDING_START_UPGRADE_USING_GOLD, 101);
    ASSERT_EQ(ids(started), (std::vector<int>{svr::S2C_GOLD1_CHANGE, svr::S2C_BUILDING_UPGRADE_STARTED}));
    EXPECT_EQ(body<IntValueProto>(started[0]).value(), 489);
    const auto times = body<VariableValuesProto>(started[1]);
    ASSERT_EQ(times.values_size(), 2);
    EXPECT_EQ(times.values(0).id(), 101);
    // The time is neither shortened nor charged: the price was 11 gold alone, and the full 216 s
    // lie between start and end.
    EXPECT_EQ(times.values(1).value() - times.values(0).value(), 216000);
    PlayerState after = state();
    EXPECT_EQ(after.iron, 0);
    // Oil would stand at 49100 if the ordinary cost had been taken along with the gold.
    EXPECT_EQ(after.oil, 50000);
    EXPECT_EQ(after.busyWorkers(), 3);
    // The level rises when the upgrade ends, not when it starts, so it is still 2 while the
    // building counts as upgrading.
    EXPECT_EQ(after.building(101)->level, 2);
    EXPECT_TRUE(after.building(101)->upgrading());
    // Giving it up returns no resources, since none were spent.
    auto canceled = askFor(svr::C2S_BUILDING_CANCEL_UPGRADE, 101);
    ASSERT_EQ(ids(canceled), (std::vector<int>{svr::S2C_BUILDING_UPGRADE_CANCELED}));
}

TEST_F(GameStateTest, SecretarySlotsTakeAndGiveBackGeneralsAndLevelsCostBagItems) {
    // The default secretary 1 at level 1 holds card 2 in slot 0; slot 1 opens at level 10.
    edit([](PlayerState& s) { s.secretary(1)->level = 10; });
    IntValuesProto assign;
    // The four numbers are the operation, the secretary, the slot and the card's instance: put
    // card 1 into slot 1 of secretary 1. Operation 2, used further down, takes a card out.
    for (int v : {1, 1, 1, 1}) assign.add_values(v);
    auto changed = ask(svr::C2S_SECRETARY_GENERAL_OPERATE, &assign);
    // The card's new usage comes first, then the secretary.
    ASSERT_EQ(ids(changed),
              (std::vector<int>{svr::S2C_GENERAL_CARD_STATE_CHANGED, svr::S2C_SECRETARY_GENERAL_CHANGED}));
    EXPECT_EQ(body<GeneralCardProto>(changed[0]).instid(), 1);
    EXPECT_EQ(body<GeneralCardProto>(changed[0]).secretarybrief(), 1);
    // Usage 2 marks a card that serves a secretary, and `secretarybrief` above names which one.
    EXPECT_EQ(body<GeneralCardProto>(changed[0]).generalusage().usage(), 2);
    auto sec = body<SecretaryProto>(changed[1]);
    EXPECT_EQ(sec.id(), 1);
    ASSERT_EQ(sec.generals_size(), 2);
    // In a secretary's list `id` is the slot and `value` the instance of the card in it. Both
    // happen to be 1 here; the check after the removal tells them apart.
    EXPECT_EQ(sec.generals(1).id(), 1);
    EXPECT_EQ(sec.generals(1).value(), 1);
    IntValuesProto remove;
    for (int v : {2, 1, 0, 2}) remove.add_values(v);
    // The answer at index 1 is the secretary, as the card's own change comes first. `at` throws if
    // the request was refused and only one answer came, where plain indexing would read past the
    // end.
    sec = body<SecretaryProto>(ask(svr::C2S_SECRETARY_GENERAL_OPERATE, &remove).at(1));
    ASSERT_EQ(sec.generals_size(), 1);
    // An emptied slot loses its entry instead of staying with a zero. What remains is card 1, now
    // at index 0 of the list though it still sits in slot 1.
    EXPECT_EQ(sec.generals(0).value(), 1);

    // Level 10 takes two gears; the bag's count comes back before the new level.
    edit([](PlayerState& s) { s.items[9501] = 3; });
    IntValuesProto up;
    up.add_values(1);
    auto upgraded = ask(svr::C2S_UPGRADE_SECRETARY, &up);
    ASSERT_EQ(ids(upgraded), (std::vector<int>{svr::S2C_ITEM_NUM_CHANGE, svr::S2C_SECRETARY_UPGRADED}));
    EXPECT_EQ(body<VariableValueProto>(upgraded[0]).id(), 9501);
    // The message gives the number left in the bag, 3 - 2 = 1, not the number used.
    EXPECT_EQ(body<VariableValueProto>(upgraded[0]).value(), 1);
    EXPECT_EQ(body<SecretaryProto>(upgraded[1]).level(), 11);

    // A reconnect carries the secretary and the bag.
    msg.Disconnect();
    const auto again = connect().entergamechar();
    ASSERT_EQ(again.secretaries().secretary_size(), 2);  // and secretary 2, open at command centre 10
    EXPECT_EQ(again.secretaries().secretary(0).id(), 1);
    EXPECT_EQ(again.secretaries().secretary(0).level(), 11);
    EXPECT_EQ(again.secretaries().secretary(0).generals_size(), 1);
    bool gears = false;
    for (const auto& i : again.items().items())
        if (i.id() == 9501) gears = i.num() == 1;
    EXPECT_TRUE(gears);
}

TEST_F(GameStateTest, TheCommandCentresLevelOpensTheSecretariesOfThatLevel) {
    // Secretary 3 opens at command centre level 15: the level's arrival brings its new record, once.
    edit([](PlayerState& s) {
        // One level below the opening level, so a single gold upgrade crosses it. The gold is set
        // far above the price because the price is not what this test looks at.
        s.building(1)->level = 14;
        s.gold1 = 100000;
    });
    auto upgraded = askFor(svr::C2S_UPGRADE_BUILDING_USE_GOLD, 1);
    ASSERT_GE(upgraded.size(), 2u);
    // Counted from the end, since one or more messages about the payment come first. The finished
    // upgrade is told before the secretary it opens.
    EXPECT_EQ(upgraded[upgraded.size() - 2].first, svr::S2C_BUILDING_UPGRADE_FINISHED);
    ASSERT_EQ(upgraded.back().first, svr::S2C_SECRETARY_UPGRADED);
    const auto opened = body<SecretaryProto>(upgraded.back());
    EXPECT_EQ(opened.id(), 3);
    EXPECT_EQ(opened.level(), 1);
    EXPECT_EQ(opened.generals_size(), 0);
    // Reaching 15 opens secretary 3 and nothing beyond: secretary 4 is still missing from the
    // state.
    EXPECT_NE(state().secretary(3), nullptr);
    EXPECT_EQ(state().secretary(4), nullptr);

    // The next level, 15 to 16, is the proof of "once": the finish message is last this time, and
    // the number of secretaries stays at 3.
    upgraded = askFor(svr::C2S_UPGRADE_BUILDING_USE_GOLD, 1);
    ASSERT_FALSE(upgraded.empty());
    EXPECT_EQ(upgraded.back().first, svr::S2C_BUILDING_UPGRADE_FINISHED);
    EXPECT_EQ(state().secretaries.size(), 3u);
}

TEST_F(GameStateTest, ResearchQueuesBehindTheOneUnderWayAndGoldFinishesIt) {
    // Technology 3 is under research; at VIP 2 a second one waits behind it. Iron refining level 2 takes
    // 540 s, at science centre level 3 540 / 1.15 s, and 900 iron, 900 oil, 450 copper, 240 silicon, 6 diamonds.
    const std::int64_t busyEnd = state().tech(3)->endMs;
    auto started = askFor(svr::C2S_TECH_START_UPGRADE, 1);
    ASSERT_EQ(ids(started), (std::vector<int>{svr::S2C_RESOURCE_CHANGED, svr::S2C_TECH_UPGRADE_STARTED}));
    const auto res = body<LongValuesProto>(started[0]);
    ASSERT_EQ(res.values_size(), 5);
    EXPECT_EQ(res.values(0), 49100);  // iron
    EXPECT_EQ(res.values(3), 19760);  // silicon
    EXPECT_EQ(res.values(4), 294);    // diamond
    const auto times = body<VariableValuesProto>(started[1]);
    ASSERT_EQ(times.values_size(), 2);
    EXPECT_EQ(times.values(0).id(), 1);
    EXPECT_EQ(times.values(0).value(), busyEnd);
    // 540000 ms / 1.15 = 469565.2, and the fraction is dropped. The difference is taken from
    // `busyEnd` and not from the present, since the waiting research has not begun.
    EXPECT_EQ(times.values(1).value() - busyEnd, 469565);

    // The queue of VIP 2 holds two.
    EXPECT_TRUE(refused(askFor(svr::C2S_TECH_START_UPGRADE, 2)));
    // A waiting research cannot be bought; giving it up returns what it took.
    EXPECT_TRUE(refused(askFor(svr::C2S_TECH_SPEEDUP_UPGRADE, 1)));
    auto canceled = askFor(svr::C2S_TECH_CANCEL_UPGRADE, 1);
    ASSERT_EQ(ids(canceled), (std::vector<int>{svr::S2C_RESOURCE_CHANGED, svr::S2C_TECH_UPGRADE_CANCELED}));
    EXPECT_EQ(body<LongValuesProto>(canceled[0]).values(0), 50000);
    EXPECT_EQ(body<VariableValueProto>(canceled[1]).id(), 1);

    // About 1790 s left: 30 gold, and the research ends at once; the tanks' technology raises the power.
    auto sped = askFor(svr::C2S_TECH_SPEEDUP_UPGRADE, 3);
    ASSERT_EQ(ids(sped), (std::vector<int>{svr::S2C_GOLD1_CHANGE, svr::S2C_SPEEDUP_SUCCEEDED,
                                           svr::S2C_TECH_UPGRADE_FINISHED, svr::S2C_MAX_POWER_CHANGED}));
    EXPECT_EQ(body<IntValueProto>(sped[0]).value(), 470);
    EXPECT_EQ(body<SpeedupSucceededProto>(sped[1]).speeduptype(), 3);
    EXPECT_EQ(body<SpeedupSucceededProto>(sped[1]).target(), 3);
    EXPECT_EQ(body<VariableValueProto>(sped[2]).id(), 3);
    EXPECT_EQ(body<VariableValueProto>(sped[2]).value(), 2);
    EXPECT_EQ(state().tech(3)->level, 2);

    // A reconnect carries the levels.
    msg.Disconnect();
    const auto again = connect().entergamechar();
    bool found = false;
    // An end time of 0 means that no research runs on the technology, so the record must show both
    // the new level and a cleared timer.
    for (const auto& t : again.technologies().techs())
        if (t.id() == 3) found = t.level() == 2 && t.upgradeendtime() == 0;
    EXPECT_TRUE(found);
}

TEST_F(GameStateTest, FieldsAreBuiltOnFreePlotsAndIronFieldsRemoved) {
    // A new field goes straight into its first upgrade, which needs a free builder just as an
    // ordinary upgrade does.
    edit([](PlayerState& s) { s.workerSeats = 3; });
    // The kind of building comes first, then the plot. The refusals below show the same order: {1,
    // 1} fails on a plot that is taken, {7, 9} on a kind that belongs inside the base.
    IntValuesProto add;
    add.add_values(4);
    add.add_values(6);
    auto added = ask(svr::C2S_BUILDING_ADD, &add);
    ASSERT_EQ(ids(added), (std::vector<int>{svr::S2C_BUILDING_ADDED, svr::S2C_BUILDING_UPGRADE_STARTED}));
    const auto values = body<IntValuesProto>(added[0]);
    ASSERT_EQ(values.values_size(), 4);
    // The kind and the plot come back as they were sent, at the two ends of the list. Between them
    // stands 107, the instance the server gave to the new field.
    EXPECT_EQ(values.values(0), 4);
    EXPECT_EQ(values.values(1), 107);
    EXPECT_EQ(values.values(2), 0);
    EXPECT_EQ(values.values(3), 6);
    EXPECT_EQ(state().iron, 50000);  // a new field costs no resources

    // Field 104 has no upgrade running, which removal requires; 103, which is upgrading, is
    // refused in the cases below.
    auto removed = askFor(svr::C2S_BUILDING_REMOVE, 104);
    ASSERT_EQ(ids(removed), (std::vector<int>{svr::S2C_BUILDING_REMOVED}));
    EXPECT_EQ(body<IntValueProto>(removed[0]).value(), 104);
    EXPECT_EQ(state().building(104), nullptr);
}

// Each refusal leaves the request unanswered and the state as it was.
// A refusal without a refusal message of its own is acknowledged, so that the client's wait mask comes off.
TEST_F(GameStateTest, RefusalsAreAcknowledgedAndChangeNothing) {
    // One request that must be refused, together with the change that makes it so. Each setup also
    // clears the way for the check it aims at: a case about iron adds a third seat first, or the
    // lack of a builder would refuse the request and the iron would never be looked at.
    struct Case {
        const char* what;
        // Null where the seeded state already leads to the refusal, as with the two busy builders.
        std::function<void(PlayerState&)> setup;
        int request;
        std::vector<int> values;  // one value: IntValueProto; more: IntValuesProto; none: no body
    };
    const std::vector<Case> cases{
        {"no free builder", nullptr, svr::C2S_BUILDING_START_UPGRADE, {101}},
        {"short of iron",
         [](PlayerState& s) {
             s.workerSeats = 3;
             // One short of the 900 that level 2 costs, so a comparison that is off by one would
             // let the request through.
             s.iron = 899;
         },
         svr::C2S_BUILDING_START_UPGRADE,
         {101}},
        {"command centre too low",
         [](PlayerState& s) {
             s.workerSeats = 3;
             // The field stands above the command centre's level 10, so it may not rise further.
             s.building(101)->level = 12;
         },
         svr::C2S_BUILDING_START_UPGRADE,
         {101}},
        {"top level",
         [](PlayerState& s) {
             s.workerSeats = 3;
             s.building(1)->level = 30;
         },
         svr::C2S_BUILDING_START_UPGRADE,
         {1}},
        {"unknown building", [](PlayerState& s) { s.workerSeats = 3; }, svr::C2S_BUILDING_START_UPGRADE, {999}},
        {"gold upgrade at the command centre's level",
         [](PlayerState& s) { s.building(101)->level = 10; },
         svr::C2S_UPGRADE_BUILDING_USE_GOLD,
         {101}},
        {"gold upgrade short of gold",
         [](PlayerState& s) {
             s.gold1 = 0;
             // One short of the 11 gold due. With no bought gold left, the given gold alone has to
             // cover the price.
             s.gold2 = 10;
         },
         svr::C2S_UPGRADE_BUILDING_USE_GOLD,
         {101}},
        {"gold start without a free builder", nullptr, svr::C2S_BUILDING_START_UPGRADE_USING_GOLD, {101}},
        {"gold start short of gold",
         [](PlayerState& s) {
             // Without the extra seat the missing builder would be the reason for the refusal and
             // not the 10 gold, one less than the price.
             s.workerSeats = 3;
             s.gold1 = 0;
             s.gold2 = 10;
         },
         svr::C2S_BUILDING_START_UPGRADE_USING_GOLD,
         {101}},
        {"gold start of an upgrading field",
         [](PlayerState& s) { s.workerSeats = 3; },
         svr::C2S_BUILDING_START_UPGRADE_USING_GOLD,
         {103}},
        {"gold start above the command centre",
         [](PlayerState& s) {
             s.workerSeats = 3;
             s.building(101)->level = 12;
         },
         svr::C2S_BUILDING_START_UPGRADE_USING_GOLD,
         {101}},
        // 9 minutes left, 5 free at VIP 0: the 4 paid minutes cost 4 gold.
        {"gold finish short of gold",
         [](PlayerState& s) {
             s.vip = 0;
             s.gold1 = 0;
             s.gold2 = 3;
         },
         svr::C2S_BUILDING_SPEEDUP_UPGRADE,
         {2}},
        {"give up without an upgrade", nullptr, svr::C2S_BUILDING_CANCEL_UPGRADE, {101}},
        {"remove a silicon plot", nullptr, svr::C2S_BUILDING_REMOVE, {105}},
        {"remove an upgrading field", nullptr, svr::C2S_BUILDING_REMOVE, {103}},
        {"build on a taken plot", [](PlayerState& s) { s.workerSeats = 3; }, svr::C2S_BUILDING_ADD, {1, 1}},
        {"build without a free builder", nullptr, svr::C2S_BUILDING_ADD, {1, 9}},
        {"build a base building outside", [](PlayerState& s) { s.workerSeats = 3; }, svr::C2S_BUILDING_ADD, {7, 9}},
        {"seat beyond the VIP level",
         [](PlayerState& s) { s.workerSeats = 3; },
         svr::C2S_BUY_BUILDING_WORKER_COUNT,
         {}},
        {"seat without gold",
         [](PlayerState& s) {
             // Both kinds of gold must be 0: a seat costs a single gold, and either kind could pay
             // it.
             s.gold1 = 0;
             s.gold2 = 0;
         },
         svr::C2S_BUY_BUILDING_WORKER_COUNT,
         {}},
        {"general into a locked slot", nullptr, svr::C2S_SECRETARY_GENERAL_OPERATE, {1, 1, 1, 1}},
        {"general into a taken slot", nullptr, svr::C2S_SECRETARY_GENERAL_OPERATE, {1, 1, 0, 1}},
        {"a card that serves already",
         [](PlayerState& s) { s.secretary(1)->level = 10; },
         svr::C2S_SECRETARY_GENERAL_OPERATE,
         {1, 1, 1, 2}},
        {"a card the player lacks",
         [](PlayerState& s) { s.secretary(1)->level = 10; },
         svr::C2S_SECRETARY_GENERAL_OPERATE,
         {1, 1, 1, 77}},
        {"a secretary the player lacks", nullptr, svr::C2S_SECRETARY_GENERAL_OPERATE, {1, 5, 0, 1}},
        {"take out a card that is not there", nullptr, svr::C2S_SECRETARY_GENERAL_OPERATE, {2, 1, 0, 1}},
        // The level-up request is a list: a second value makes the case send one.
        {"secretary level short of items",
         [](PlayerState& s) {
             s.secretary(1)->level = 5;
             // An empty bag leaves no doubt that items are what is missing, whatever number level
             // 5 asks for.
             s.items.clear();
         },
         svr::C2S_UPGRADE_SECRETARY,
         {1, 0}},
        {"secretary at the top level",
         [](PlayerState& s) { s.secretary(1)->level = 100; },
         svr::C2S_UPGRADE_SECRETARY,
         {1, 0}},
        {"research short of silicon", [](PlayerState& s) { s.si = 239; }, svr::C2S_TECH_START_UPGRADE, {1}},
        {"research above the science centre",
         [](PlayerState& s) { s.tech(1)->level = 5; },
         svr::C2S_TECH_START_UPGRADE,
         {1}},
        {"research at the top level", [](PlayerState& s) { s.tech(1)->level = 20; }, svr::C2S_TECH_START_UPGRADE, {1}},
        {"research of a technology under way", nullptr, svr::C2S_TECH_START_UPGRADE, {3}},
        {"research beyond the queue of VIP 0", [](PlayerState& s) { s.vip = 0; }, svr::C2S_TECH_START_UPGRADE, {1}},
        {"give up no research", nullptr, svr::C2S_TECH_CANCEL_UPGRADE, {1}},
        {"buy a research short of gold",
         [](PlayerState& s) {
             s.gold1 = 0;
             // About 1790 s are left on technology 3, which costs 30 gold, so 29 is one short.
             s.gold2 = 29;
         },
         svr::C2S_TECH_SPEEDUP_UPGRADE,
         {3}},
    };
    // The cases share one server and one player. Each takes a copy of the state, applies its
    // setup, sends the request, compares, and puts the copy back.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const PlayerState before = state();
        if (c.setup) edit(c.setup);
        // The comparison below is against this copy and not `before`, because the setup itself
        // changes the state.
        const PlayerState edited = state();
        std::vector<std::pair<int, std::string>> answers;
        // The number of values decides the shape of the body: one goes as a single number, none
        // sends no body, and more go as a list. This is why the secretary's level-up carries a
        // second value that only makes it a list.
        if (c.values.size() == 1) {
            answers = askFor(c.request, c.values[0]);
        } else if (c.values.empty()) {
            answers = ask(c.request);
        } else {
            IntValuesProto v;
            for (int x : c.values) v.add_values(x);
            answers = ask(c.request, &v);
        }
        EXPECT_EQ(ids(answers), std::vector<int>{svr::S2C_ACK});
        const PlayerState after = state();
        EXPECT_EQ(after.iron, edited.iron);
        EXPECT_EQ(after.si, edited.si);
        for (std::size_t k = 0; k < after.techs.size() && k < edited.techs.size(); ++k) {
            EXPECT_EQ(after.techs[k].level, edited.techs[k].level);
            EXPECT_EQ(after.techs[k].researching(), edited.techs[k].researching());
        }
        // `gold()` is the sum of the two kinds, so this checks the total the player has left.
        EXPECT_EQ(after.gold(), edited.gold());
        EXPECT_EQ(after.workerSeats, edited.workerSeats);
        EXPECT_EQ(after.buildings.size(), edited.buildings.size());
        EXPECT_EQ(after.busyWorkers(), edited.busyWorkers());
        // Stops the test on a mismatch, since the loop below uses one list's size to index both.
        ASSERT_EQ(after.secretaries.size(), edited.secretaries.size());
        for (std::size_t k = 0; k < after.secretaries.size(); ++k) {
            EXPECT_EQ(after.secretaries[k].level, edited.secretaries[k].level);
            EXPECT_EQ(after.secretaries[k].generals, edited.secretaries[k].generals);
        }
        // Puts the player back as before the setup. Otherwise a change such as the command centre
        // at level 30 or a cleared bag would stay and decide the outcome of later cases.
        edit([&](PlayerState& s) { s = before; });
    }
}

// A finished sub-guide is kept once and comes back in the next enter-game record; a body without a type is refused.
// Each area reads its own fields of the record and writes them back: a record read into the state comes back
// field for field in the state's next record, whichever area keeps the field.
TEST(PlayerStateRecord, EveryAreaWritesBackTheFieldsItRead) {
    // Each row is one key of the enter-game record with a value in the shape the record uses;
    // `area` only labels a failure. The plain numbers are all different from 0, so a field that
    // was dropped and left at zero would show. Keys must not repeat, because the rows are merged
    // into one object and a later one would replace the earlier.
    const struct {
        const char* area;
        const char* key;
        json value;
    } fields[] = {
        {"stores", "ironres", 1200},
        {"stores", "gold1", 30},
        {"level", "lv", 7},
        {"level", "rankLv", 3},
        {"buildings", "buildingWorkerCount", 3},
        {"buildings",
         "buildings",
         {{"buildings",
           {{{"id", 6},
             {"instId", 1},
             {"level", 4},
             {"positionId", 1},
             {"upgradeStartTime", 10},
             {"upgradeEndTime", 20}}}}}},
        {"research",
         "technologies",
         {{"techs", {{{"id", 13}, {"level", 2}, {"upgradeStartTime", 0}, {"upgradeEndTime", 0}}}}}},
        {"secretaries",
         "secretaries",
         {{"secretary", {{{"id", 1}, {"level", 2}, {"generals", {{{"id", 0}, {"value", 5}}}}}}}}},
        {"guides", "subguideStats", {{"values", {3, 4}}}},
        {"guides", "guideStep", 2},
        {"equipment",
         "equips",
         {{"equips",
           {{{"id", 1101},
             {"instId", 4},
             {"level", 3},
             {"star", 1},
             {"experience", 9},
             {"starExp", 2},
             {"ownerPositionId", 1}}}}}},
        {"equipment", "lastEquipBox2DrawTime", 99},
        {"shop", "items", {{"items", {{{"id", 9001}, {"num", 2}}}}}},
        {"shop",
         "vip",
         {{"level", 2}, {"exp", 40}, {"freeGiftIndex", {{"values", {1}}}}, {"discountGiftIndex", {{"values", {2}}}}}},
        {"shop", "monthlyCard", {{"buyDay", 5}, {"expireDay", 35}, {"lastClaimedDay", 6}}},
        {"production",
         "buildingTanks",
         {{"buildingTanks",
           {{{"startTime", 1},
             {"endTime", 2},
             {"tankInfo", {{"id", 101}, {"count", 4}}},
             {"factoryInstId", 8},
             {"isUpgrade", 0}}}}}},
        {"production",
         "itemsInBuild",
         {{"itemsInBuild", {{{"startTime", 1}, {"endTime", 2}, {"itemMadeId", 7}, {"count", 3}}}}}},
        {"generals",
         "generalCards",
         {{"generalCards", {{{"staticId", 2001}, {"instId", 3}, {"level", 2}, {"movingTroopUniqId", 0}}}},
          {"nextGeneralCardInstId", 8},
          {"todayDrawCardTimes", 1}}},
        {"tasks", "quests", {{"quests", {{{"id", 1}, {"progress", 2}}}}}},
        {"tasks", "storyQuests", {{"quests", json::array()}, {"storyChapterStatus", {{"id", 1}, {"value", 2}}}}},
        {"tasks", "todayDailyQuestActiveValue", 30},
        {"army", "tanksAtBase", {{"tanks", {{{"id", 101}, {"count", 5}}}}}},
        {"army", "energy", 7},
        {"arena", "token", 3},
        {"social", "blackList", {{"blockedPlayers", {{{"playerId", 9}}}}}},
        {"parts",
         "parts",
         {{"parts", {{{"instId", 2}, {"staticId", 301}, {"level", 1}, {"star", 0}, {"equippedPositionId", 0}}}}}},
        {"commander", "militaryRank", 3},
        {"commander", "playerSkills", {{"skills", {{{"id", 1}, {"level", 2}}}}}},
        {"campaign", "chapters", {{"chapters", {{{"id", 1}}}}}},
        {"sign-in", "growthFundation", {{"buyGrowthFundTime", 1000}, {"growthFundGotten", {10}}}},
        {"legion economy", "guildContribution", 40},
        {"legion welfare", "lastClaimGuildWelfareDay", 5},
        {"slots", "freeTreasureDrawTimes", 2},
        {"cross war", "crossWarActive", 1},
    };
    json record = json::object();
    for (const auto& f : fields) record[f.key] = f.value;
    // Needs no server or client: the record is read into a state directly and written back out
    // below.
    const PlayerState s = PlayerState::fromEnterGame(record);
    EXPECT_EQ(s.buildingRefine, 2);  // technology 13's level
    // Starts empty instead of as a copy of `record`, so whatever is found in it afterwards was
    // written by the state.
    json next = json::object();
    s.applyTo(next);
    // A key that was not written reads as null here, which turns it into an ordinary mismatch
    // naming the area and the key instead of an exception that would end the loop.
    for (const auto& f : fields) EXPECT_EQ(next.value(f.key, json()), f.value) << f.area << ": " << f.key;
}

TEST(GuideArea, AFinishedSubguideIsRecordedOnceAndCarriedIntoTheNextEnterGame) {
    using nlohmann::json;
    // Two sub-guides are already finished, so the test also shows that earlier entries and their
    // order survive.
    PlayerState s = PlayerState::fromEnterGame(json{{"subguideStats", {{"values", {1, 2}}}}});
    const auto* finished = testserver::AreaHandlers::all().find("C2S_SUBGUIDE_FINISHED");
    ASSERT_NE(finished, nullptr);
    // The same sub-guide is reported twice. Both reports are acknowledged, since a repeat is not
    // an error, but the list below holds 8 once.
    for (int i = 0; i < 2; ++i) {
        testserver::Turn turn{s, 0, {}};
        (*finished)(json{{"value", 8}}, turn);
        ASSERT_EQ(turn.out.size(), 1u);
        EXPECT_EQ(turn.out[0].message, "S2C_ACK");
    }
    // The value missing, the value as a string, and a body that is no object. At this level a
    // refusal is an empty `out`; the acknowledgement that the tests with a client see is not part
    // of it.
    for (const json& bad : {json::object(), json{{"value", "8"}}, json::array()}) {
        testserver::Turn turn{s, 0, {}};
        (*finished)(bad, turn);
        EXPECT_TRUE(turn.out.empty()) << bad.dump();
    }
    EXPECT_EQ(s.finishedSubguides, (std::vector<int>{1, 2, 8}));
    json record;
    s.applyTo(record);
    EXPECT_EQ(record["subguideStats"]["values"], json({1, 2, 8}));
}

// ---- Equipment ----

TEST_F(GameStateTest, DressReplacesTheSlotsItemAndTakingOffStores) {
    IntValuesProto dress;
    dress.add_values(2);  // the stored green crit item onto position 1, which wears the white one
    dress.add_values(1);
    const auto answers = ask(svr::C2S_DRESS_EQUIP, &dress);
    // The better item raises the power.
    ASSERT_EQ(ids(answers), (std::vector<int>{svr::S2C_POSITION_UNDRESSED_EQUIP, svr::S2C_POSITION_DRESSED_EQUIP,
                                              svr::S2C_MAX_POWER_CHANGED}));
    // The undress message names the position first and the item second: position 1, item 1. The
    // dress message starts with the position too.
    EXPECT_EQ(body<IntValuesProto>(answers[0]).values(1), 1);
    EXPECT_EQ(body<IntValuesProto>(answers[1]).values(0), 1);
    // Position 0 stands for the storage, so the replaced item is kept and not lost.
    EXPECT_EQ(state().equip(1)->position, 0);
    EXPECT_EQ(state().equip(2)->position, 1);

    // Taking off names the item, not the position; the answer then gives the position that was
    // freed.
    const auto off = askFor(svr::C2S_UNDRESS_EQUIP, 2);
    ASSERT_EQ(ids(off), (std::vector<int>{svr::S2C_POSITION_UNDRESSED_EQUIP, svr::S2C_MAX_POWER_CHANGED}));
    EXPECT_EQ(body<IntValuesProto>(off[0]).values(0), 1);
    EXPECT_EQ(state().equip(2)->position, 0);

    // A reconnect sees where the items are.
    msg.Disconnect();
    const auto again = connect();
    for (const auto& e : again.entergamechar().equips().equips())
        if (e.instid() == 1 || e.instid() == 2) {
            EXPECT_EQ(e.ownerpositionid(), 0) << e.instid();
        }
}

TEST_F(GameStateTest, EquipmentRequestsItRefuses) {
    struct Case {
        const char* what;
        int id;
        std::vector<int> values;
    } cases[] = {
        {"an experience card", svr::C2S_DRESS_EQUIP, {8, 1}},
        {"position 7", svr::C2S_DRESS_EQUIP, {2, 7}},
        {"an unknown item", svr::C2S_DRESS_EQUIP, {99, 1}},
        {"taking off a stored item", svr::C2S_UNDRESS_EQUIP, {2}},
        {"auto-dress of position 0", svr::C2S_AUTO_DRESS_EQUIP_4_TROOP, {0}},
        {"combining a speed-up item", svr::C2S_COMBINE_EQUIPMENT, {9001}},
        {"combining too few shards", svr::C2S_COMBINE_EQUIPMENT, {9302}},
    };
    for (const auto& c : cases) {
        std::vector<std::pair<int, std::string>> answers;
        // Combining takes a list even for one value. Sent as a single number it might be refused
        // for its shape, and the case would no longer test the item.
        if (c.values.size() == 1 && c.id != svr::C2S_COMBINE_EQUIPMENT) {
            answers = askFor(c.id, c.values[0]);
        } else {
            IntValuesProto v;
            for (int x : c.values) v.add_values(x);
            answers = ask(c.id, &v);
        }
        EXPECT_TRUE(refused(answers)) << c.what;
    }
    // The experience card was refused for position 1 by the first case and must still be in the
    // storage.
    EXPECT_EQ(state().equip(8)->position, 0);
}

// Builds the body that selling and strengthening share: a target item and the items to give away.
// A sale has no target and passes 0.
EquipFoodsProto foods(int target, std::initializer_list<int> ids) {
    EquipFoodsProto m;
    m.set_equipinstid(target);
    for (int id : ids) m.add_fooditems()->set_equipinstid(id);
    return m;
}

TEST_F(GameStateTest, SaleRemovesEachItemThenPays) {
    // Noted before the sale because the payment is checked as a difference: 200 + 20 = 220, all of
    // it as given gold.
    const auto gold2 = state().gold2;
    const auto sale = foods(0, {2, 8});  // green crit item (200) and the white experience card (20)
    const auto answers = ask(svr::C2S_SELL_EQUIP, &sale);
    // One removal for each item, in the order of the request, and the payment after the last of
    // them.
    ASSERT_EQ(ids(answers), (std::vector<int>{svr::S2C_EQUIP_REMOVE, svr::S2C_EQUIP_REMOVE, svr::S2C_GOLD2_CHANGE}));
    EXPECT_EQ(body<IntValueProto>(answers[0]).value(), 2);
    EXPECT_EQ(body<IntValueProto>(answers[1]).value(), 8);
    EXPECT_EQ(state().gold2, gold2 + 220);
    EXPECT_EQ(state().equip(2), nullptr);
}

TEST_F(GameStateTest, StrengtheningEatsTheFodderFirstThenRaisesTheLevel) {
    // Item 2 (green, level 1, needs 20) eats the white card (50) and the white item 6 (level 1, 5).
    const auto feed = foods(2, {8, 6});
    const auto answers = ask(svr::C2S_EQUIP_STRENGTHEN, &feed);
    ASSERT_EQ(ids(answers),
              (std::vector<int>{svr::S2C_EQUIP_REMOVE, svr::S2C_EQUIP_REMOVE, svr::S2C_EQUIP_LEVEL_EXPERIENCE_CHANGE}));
    const auto level = body<EquipLevelExperienceProto>(answers[2]);
    // 55 experience: level 1 to 2 takes 20, level 2 to 3 takes 40.
    EXPECT_EQ(level.level(), 2);
    // 55 - 20 = 35 remains after the first step. That is under the 40 for the next one, so the
    // level stops at 2 and the rest is kept towards level 3.
    EXPECT_EQ(level.experience(), 35);
    EXPECT_EQ(state().equip(2)->level, 2);
    EXPECT_EQ(state().equip(8), nullptr);
}

TEST_F(GameStateTest, DrawsSpendOrUseTheFreeTimerAndGrantBeforeTheAnswer) {
    edit([](PlayerState& s) { s.gold1 = 2000; });
    // The box comes first, then the number of draws: nine from box 3.
    IntValuesProto nine;
    nine.add_values(3);
    nine.add_values(9);
    const auto owned = state().equips.size();
    const auto answers = ask(svr::C2S_DRAW_EQUIP, &nine);
    // Nine items added, one gold change and the answer itself. The order of the first ten is left
    // open; the counts below skip the last entry, which must be the answer.
    ASSERT_EQ(answers.size(), 11u);
    const auto before = ids(answers);
    EXPECT_EQ(std::count(before.begin(), before.end() - 1, svr::S2C_EQUIP_ADD), 9);
    EXPECT_EQ(std::count(before.begin(), before.end() - 1, svr::S2C_GOLD1_CHANGE), 1);
    ASSERT_EQ(answers[10].first, svr::S2C_EQUIP_DRAWED);
    const auto drawn = body<EquipDrawedProto>(answers[10]);
    EXPECT_EQ(drawn.equips_size(), 9);
    EXPECT_EQ(drawn.newlastdrawtime(), 0) << "a paid draw leaves the timer";
    // Nine draws cost 1080 together, paid from the bought gold.
    EXPECT_EQ(state().gold1, 2000 - 1080);
    EXPECT_EQ(state().equips.size(), owned + 9);

    // The green box, last drawn 8 h ago, has two free draws: the first moves its timer on by one period.
    const auto green = state().lastEquipBoxDrawMs[0];
    IntValuesProto once;
    once.add_values(1);
    once.add_values(1);
    const auto free = ask(svr::C2S_DRAW_EQUIP, &once);
    ASSERT_EQ(ids(free), (std::vector<int>{svr::S2C_EQUIP_ADD, svr::S2C_EQUIP_DRAWED}));
    // The period is 4 hours, 14400000 ms, and is added to the last draw's time, not to the
    // present. Last drawn 8 hours ago, the box now counts as drawn 4 hours ago, and so the second
    // free draw is kept.
    EXPECT_EQ(body<EquipDrawedProto>(free[1]).newlastdrawtime(), green + 4 * 3600 * 1000);
    EXPECT_EQ(state().gold1, 2000 - 1080);
}

TEST_F(GameStateTest, StorageRequestsItRefuses) {
    const auto worn = foods(0, {1});
    const auto eatWorn = foods(2, {1});
    const auto eatItself = foods(2, {2});
    const auto eatNothing = foods(2, {});
    // `poor` is an ordinary request for nine draws; the player's seeded 500 gold is what falls
    // short of 1080.
    IntValuesProto greenNine, poor;
    greenNine.add_values(1);
    greenNine.add_values(9);
    poor.add_values(3);
    poor.add_values(9);
    // The table holds pointers to the messages declared above, so those must stay alive until the
    // loop has run.
    const std::vector<std::pair<const char*, std::pair<int, const google::protobuf::Message*>>> cases{
        {"selling a worn item", {svr::C2S_SELL_EQUIP, &worn}},
        {"eating a worn item", {svr::C2S_EQUIP_STRENGTHEN, &eatWorn}},
        {"eating itself", {svr::C2S_EQUIP_STRENGTHEN, &eatItself}},
        {"eating nothing", {svr::C2S_EQUIP_STRENGTHEN, &eatNothing}},
        {"nine of the green box", {svr::C2S_DRAW_EQUIP, &greenNine}},
        {"nine without 1080 gold", {svr::C2S_DRAW_EQUIP, &poor}},
    };
    const auto before = state();
    for (const auto& [what, request] : cases) EXPECT_TRUE(refused(ask(request.first, request.second))) << what;
    EXPECT_EQ(state().equips.size(), before.equips.size());
    EXPECT_EQ(state().gold(), before.gold());
    // Done after the comparisons with `before`, as it changes the state. At 500 no more room can
    // be bought, whatever gold is left.
    edit([](PlayerState& s) { s.maxEquipCount = 500; });
    EXPECT_TRUE(refused(ask(svr::C2S_BUY_EQUIP_MAX_COUNT))) << "room at its ceiling";
}

TEST_F(GameStateTest, AutoDressFillsFromStorageThenSaysSo) {
    auto answers = askFor(svr::C2S_AUTO_DRESS_EQUIP_4_TROOP, 2);
    // The items worn raise the power, told last.
    ASSERT_GE(answers.size(), 2u);
    EXPECT_EQ(answers.back().first, svr::S2C_MAX_POWER_CHANGED);
    // The power message has been checked; dropping it leaves the confirmation as the last entry,
    // and everything before that must be an item put on or taken off.
    answers.pop_back();
    EXPECT_EQ(answers.back().first, svr::S2C_AUTO_DRESS_EQUIP_4_TROOP);
    for (std::size_t i = 0; i + 1 < answers.size(); ++i)
        EXPECT_TRUE(answers[i].first == svr::S2C_POSITION_DRESSED_EQUIP ||
                    answers[i].first == svr::S2C_POSITION_UNDRESSED_EQUIP);
    // The best stored crit item (blue 3), hit 6 and dodge 7; the experience card stays.
    for (int id : {3, 6, 7}) EXPECT_EQ(state().equip(id)->position, 2) << id;
    // Green item 2 fits the same kind of place as blue item 3 and loses to it, so it stays in the
    // storage.
    EXPECT_EQ(state().equip(2)->position, 0);
    EXPECT_EQ(state().equip(8)->position, 0);
}

TEST_F(GameStateTest, ShardsCombineIntoAnItemWhileThereIsRoom) {
    IntValuesProto v;
    v.add_values(9301);  // four white shards, four needed
    const auto answers = ask(svr::C2S_COMBINE_EQUIPMENT, &v);
    ASSERT_EQ(ids(answers),
              (std::vector<int>{svr::S2C_COMBINE_EQUIPMENT_SUCCEEDED, svr::S2C_EQUIP_ADD, svr::S2C_ITEM_NUM_CHANGE}));
    EXPECT_EQ(body<IntValueProto>(answers[0]).value(), 3001);
    EXPECT_EQ(body<EquipProto>(answers[1]).id(), 3001);
    // The count left is reported even when it reaches 0.
    EXPECT_EQ(body<VariableValueProto>(answers[2]).value(), 0);
    EXPECT_EQ(state().itemCount(9301), 0);
    EXPECT_TRUE(refused(ask(svr::C2S_COMBINE_EQUIPMENT, &v)));  // none left

    edit([](PlayerState& s) {
        // Eight shards would do for two items. With the room set to exactly what is owned, the
        // full storage is the only thing left to refuse the request, and no shards may be used up
        // by it.
        s.setItemCount(9301, 8);
        s.maxEquipCount = static_cast<int>(s.equips.size());
    });
    EXPECT_TRUE(refused(ask(svr::C2S_COMBINE_EQUIPMENT, &v)));  // the storage is full
    EXPECT_EQ(state().itemCount(9301), 8);
}

TEST_F(GameStateTest, ItemsComingInWarnOfAFullOrNearlyFullStorage) {
    // Room left before one free purple draw, and the warning that follows the draw's answer (0: none).
    struct Case {
        int roomBefore;
        int warning;
    };
    // The draw itself takes one place, so 7 leaves 6 and no warning, 6 leaves 5 and the first
    // "almost full", 2 leaves 1 and is still "almost full", and 1 leaves 0, which is "full". The
    // four cases sit on both sides of each limit.
    const Case cases[] = {
        {7, 0}, {6, svr::S2C_EQUIP_ALMOST_FULL}, {2, svr::S2C_EQUIP_ALMOST_FULL}, {1, svr::S2C_EQUIP_FULL}};
    IntValuesProto once;
    once.add_values(3);
    once.add_values(1);
    for (const auto& c : cases) {
        edit([&](PlayerState& s) {
            // Set from the current number of items in each round, because the draw of the round
            // before has added one.
            s.maxEquipCount = static_cast<int>(s.equips.size()) + c.roomBefore;
            s.lastEquipBoxDrawMs[2] = 0;  // the purple box is free again
        });
        const auto answers = ask(svr::C2S_DRAW_EQUIP, &once);
        const auto names = ids(answers);
        ASSERT_FALSE(names.empty()) << c.roomBefore;
        ASSERT_EQ(names.front(), svr::S2C_EQUIP_ADD) << c.roomBefore;
        const auto drawn = std::find(names.begin(), names.end(), svr::S2C_EQUIP_DRAWED);
        ASSERT_NE(drawn, names.end()) << c.roomBefore;
        // Just what follows the draw's answer: a warning sent earlier would not be found here.
        const std::vector<int> after(drawn + 1, names.end());
        if (!c.warning) {
            EXPECT_TRUE(std::find(after.begin(), after.end(), svr::S2C_EQUIP_FULL) == after.end() &&
                        std::find(after.begin(), after.end(), svr::S2C_EQUIP_ALMOST_FULL) == after.end())
                << c.roomBefore;
            continue;
        }
        ASSERT_EQ(std::count(after.begin(), after.end(), c.warning), 1) << c.roomBefore;
        const auto& warning =
            answers[static_cast<std::size_t>(std::find(names.begin(), names.end(), c.warning) - names.begin())];
        // The warning carries the number of items now held, with the new one counted, not the room
        // that is left.
        EXPECT_EQ(body<IntValueProto>(warning).value(), static_cast<int>(state().equips.size())) << c.roomBefore;
    }

    // A turn that brings nothing in (a sale) says nothing of the room, however little is left.
    edit([](PlayerState& s) { s.maxEquipCount = static_cast<int>(s.equips.size()); });
    const auto sale = foods(0, {8});
    const auto sold = ids(ask(svr::C2S_SELL_EQUIP, &sale));
    EXPECT_EQ(std::count(sold.begin(), sold.end(), svr::S2C_EQUIP_FULL), 0);
    EXPECT_EQ(std::count(sold.begin(), sold.end(), svr::S2C_EQUIP_ALMOST_FULL), 0);
}

// Generals are answered from the cards and the bag the state keeps, in the order the client relies on.
class GeneralsArea : public ::testing::Test {
protected:
    using json = nlohmann::json;
    // Nine cards, listed as general, instance, usage and troop. Card 2 serves a secretary and card
    // 8 is out with a troop. Card 1 has the same usage as 8 but no troop, and may be levelled, so
    // usage 1 by itself does not make a card busy. The first digit of the general's id is its
    // quality. The gold, 220 + 40 = 260, covers five draws at 50 and leaves too little for a
    // sixth.
    void SetUp() override {
        json cards = json::array();
        for (const auto& [id, inst, usage, troop] : std::vector<std::tuple<int, int, int, int>>{{500001, 1, 1, 0},
                                                                                                {500002, 2, 2, 0},
                                                                                                {100001, 3, 0, 0},
                                                                                                {100001, 4, 0, 0},
                                                                                                {100002, 5, 0, 0},
                                                                                                {100002, 6, 0, 0},
                                                                                                {100001, 7, 0, 0},
                                                                                                {100002, 8, 1, 5001},
                                                                                                {100001, 9, 0, 0}}) {
            json card = {{"staticId", id},
                         {"instId", inst},
                         {"level", 1},
                         {"movingTroopUniqId", troop},
                         {"generalUsage", {{"usage", usage}}}};
            // Only a card that serves a secretary gets this key; for the others it is absent, not
            // 0.
            if (usage == 2) card["secretaryBrief"] = 1;
            cards.push_back(card);
        }
        s = PlayerState::fromEnterGame(
            json{{"gold1", 220},
                 {"gold2", 40},
                 {"diamondres", 1000},
                 {"generalCards", {{"generalCards", cards}, {"nextGeneralCardInstId", 10}, {"todayDrawCardTimes", 0}}},
                 {"items", {{"items", {{{"id", 9601}, {"num", 15}}, {{"id", 9501}, {"num", 6}}}}}}});
    }
    // Calls the request's handler directly on `s`, with no server in between, and returns the
    // names of the messages it produced. An empty list means that the request was refused.
    std::vector<std::string> run(const std::string& request, const json& body) {
        const auto* handler = testserver::AreaHandlers::all().find(request);
        EXPECT_NE(handler, nullptr);
        testserver::Turn turn{s, 0, {}};
        (*handler)(body, turn);
        // Replaced on each run, also by a refused one, so checks on the bodies must come before
        // the next `run`.
        out = turn.out;
        std::vector<std::string> names;
        for (const auto& m : turn.out) names.push_back(m.message);
        return names;
    }
    static json values(std::vector<int> v) { return json{{"values", v}}; }
    int cardsOf(int staticId) const {
        return static_cast<int>(std::count_if(s.generalCards.begin(), s.generalCards.end(),
                                              [&](const auto& c) { return c.staticId == staticId; }));
    }
    // The handlers change this state in place, so the runs within one test build on each other.
    PlayerState s;
    std::vector<testserver::ScenarioMessage> out;
};

TEST_F(GeneralsArea, RecruitSpendsByTodaysDrawsAndGrantsEachCardBeforeTheResult) {
    using Names = std::vector<std::string>;
    // The first number chooses the payment, 1 for gold and 2 for diamonds; the second is the
    // number of draws.
    EXPECT_TRUE(run("C2S_DRAW_GENERAL_CARD", values({1, 3})).empty());  // 1 or 5 only
    EXPECT_EQ(
        run("C2S_DRAW_GENERAL_CARD", values({1, 5})),
        (Names{"S2C_GOLD1_CHANGE", "S2C_GOLD2_CHANGE", "S2C_GENERAL_CARD_ADD", "S2C_GENERAL_CARD_ADD",
               "S2C_GENERAL_CARD_ADD", "S2C_GENERAL_CARD_ADD", "S2C_GENERAL_CARD_ADD", "S2C_GENERAL_CARD_DRAWED"}));
    // 260 - 250 = 10. The 220 bought gold goes first and 30 of the given gold follow, which is why
    // two gold messages come before the cards.
    EXPECT_EQ(s.gold(), 10);  // five draws at 50
    EXPECT_EQ(s.todayDrawCardTimes, 5);
    EXPECT_EQ(s.generalCards.size(), 14u);
    EXPECT_EQ(out.back().body["todayDrawCardTimes"], 5);
    EXPECT_EQ(out.back().body["generalCards"].size(), 5u);
    // The first two messages are the gold changes, so index 2 is the first card. It gets instance
    // 10, the next number named in the record.
    EXPECT_EQ(out[2].body["instId"], 10);
    // The sixth draw of the day costs more (60 gold); diamond pays from the resources.
    EXPECT_TRUE(run("C2S_DRAW_GENERAL_CARD", values({1, 1})).empty());
    EXPECT_EQ(run("C2S_DRAW_GENERAL_CARD", values({2, 1})),
              (Names{"S2C_RESOURCE_CHANGED", "S2C_GENERAL_CARD_ADD", "S2C_GENERAL_CARD_DRAWED"}));
    // One draw cost 120 diamonds. The gold draw refused just before it changed nothing, so this is
    // still the sixth of the day.
    EXPECT_EQ(s.diamond, 880);
}

TEST_F(GeneralsArea, LevelUpSpendsTheItemsAndTurnsTheCardIntoItsTarget) {
    using Names = std::vector<std::string>;
    EXPECT_TRUE(run("C2S_STRENGTHEN_GENERAL_CARD", values({2})).empty());  // with a secretary
    EXPECT_EQ(run("C2S_STRENGTHEN_GENERAL_CARD", values({1})),
              (Names{"S2C_ITEM_NUM_CHANGE", "S2C_ITEM_NUM_CHANGE", "S2C_GENERAL_CARD_REMOVE", "S2C_GENERAL_CARD_ADD",
                     "S2C_GENERAL_CARD_STRENGTHENED"}));
    EXPECT_EQ(s.itemCount(9501), 4);
    EXPECT_EQ(s.itemCount(9601), 14);
    // The card keeps its instance, 1, while the general behind it changes: the client is told to
    // remove the old card and add the new one under the same number. Anything that refers to the
    // card by instance stays valid.
    EXPECT_EQ(s.generalCard(1)->staticId, 500101);
    EXPECT_EQ(out.back().body["staticId"], 500101);
    // Runs once more from where the first level-up ended: 500101 becomes 500201, the last of the
    // chain, and the next attempt is refused.
    run("C2S_STRENGTHEN_GENERAL_CARD", values({1}));
    EXPECT_EQ(s.generalCard(1)->staticId, 500201);
    EXPECT_TRUE(run("C2S_STRENGTHEN_GENERAL_CARD", values({1})).empty());  // the top of the chain
}

TEST_F(GeneralsArea, AdvanceTakesSixFreeCardsOfOneQualityAndTheComposeItems) {
    using Names = std::vector<std::string>;
    EXPECT_TRUE(run("C2S_COMBINE_GENERAL_CARD", values({3, 4, 5, 6, 7, 8})).empty());  // 8 is on a troop
    EXPECT_TRUE(run("C2S_COMBINE_GENERAL_CARD", values({1, 4, 5, 6, 7, 9})).empty());  // 1 is of quality 5
    // The six cards need the same quality, not the same general: 5 and 6 are 100002, the other
    // four 100001.
    EXPECT_EQ(run("C2S_COMBINE_GENERAL_CARD", values({3, 4, 5, 6, 7, 9})),
              (Names{"S2C_GENERAL_CARD_BATCH_REMOVE", "S2C_GENERAL_CARD_ADD", "S2C_GENERAL_CARD_COMPOSED"}));
    EXPECT_EQ(s.itemCount(9601), 15);  // quality 1 needs none
    // Nine cards, less six, plus the new one. It is appended at the end, and its id shows quality
    // 2, one above the cards given.
    EXPECT_EQ(s.generalCards.size(), 4u);
    EXPECT_EQ(s.generalCards.back().staticId / 100000, 2);
}

TEST_F(GeneralsArea, DecomposeSingleAndByGeneralGrantTheYield) {
    using Names = std::vector<std::string>;
    // The first number selects the mode: 0 names one card by its instance, while 2 below names a
    // general and takes each of his cards that is free.
    EXPECT_TRUE(run("C2S_DECOMPOSE_GENERAL_CARD", values({0, 8})).empty());  // busy
    // 100001: one gear and one alloy a card.
    EXPECT_EQ(run("C2S_DECOMPOSE_GENERAL_CARD", values({0, 3})),
              (Names{"S2C_ITEM_NUM_CHANGE", "S2C_ITEM_NUM_CHANGE", "S2C_GENERAL_CARD_REMOVE"}));
    // The yield adds to what the bag held: 6 + 1 = 7 gears. There were no alloys before, so their
    // entry starts at 1.
    EXPECT_EQ(s.itemCount(9501), 7);
    EXPECT_EQ(s.itemCount(9502), 1);
    EXPECT_EQ(run("C2S_DECOMPOSE_GENERAL_CARD", values({2, 100002})),
              (Names{"S2C_ITEM_NUM_CHANGE", "S2C_ITEM_NUM_CHANGE", "S2C_GENERAL_CARD_BATCH_REMOVE"}));
    EXPECT_EQ(out.back().body["values"], json({5, 6}));  // 8 is busy and stays
    EXPECT_EQ(cardsOf(100002), 1);
    // Two cards of this general were free, and each gives one alloy: 1 + 2 = 3.
    EXPECT_EQ(s.itemCount(9502), 3);
    // The record written from the state must no longer hold the decomposed cards, or they would be
    // back at the next login.
    json record;
    s.applyTo(record);
    EXPECT_EQ(record["generalCards"]["generalCards"].size(), s.generalCards.size());
}

}  // namespace
