// The living world of the test server, run forward by turns at chosen times: the stores grow by the yields the
// warehouse shows up to their capacity and energy comes back; the player's power follows a technology and a
// production and is pushed; a neighbour marches on the base, is fought by the garrison and both sides get their
// report; requests about other players get an answer.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <google/protobuf/util/json_util.h>
#include <nlohmann/json.hpp>

#include "proto/ExternalCommonProtocol.pb.h"
#include "testserver/Battle.h"
#include "testserver/GameState.h"
#include "tests/testserver/AreaTurn.h"

namespace {

using nlohmann::json;
using testserver::AreaHandlers;
using testserver::PlayerState;
using testserver::Turn;
using Names = std::vector<std::string>;

constexpr std::int64_t kClockNow = 1'700'000'000'000, kClockMinute = 60'000;

// A command centre of level 1 (no yield, 5000 capacity), an iron field of level 5 (1000 an hour, 25000) and a
// storage of level 2 (10000): iron holds up to 40000.
PlayerState playerWorldClock() {
    PlayerState s = PlayerState::fromEnterGame(
        json{{"cid", 500001},
             {"name", "Tern"},
             {"lv", 1},
             {"energy", 90},
             {"basex", 300},
             {"basey", 300},
             {"ironres", 1000},
             {"copperres", 500},
             {"oilres", 0},
             {"sires", 0},
             {"diamondres", 0},
             {"buildings",
              {{"buildings",
                {{{"id", 6}, {"instId", 1}, {"level", 1}, {"positionId", 1}},
                 {{"id", 1}, {"instId", 101}, {"level", 5}, {"positionId", 101}},
                 {{"id", 11}, {"instId", 20}, {"level", 2}, {"positionId", 20}}}}}},
             {"tanksAtBase", {{"tanks", {{{"id", 101}, {"count", 10}}}}}}});
    testserver::seedClock(s, {{"tickMs", kClockMinute}, {"energyEveryMs", 6 * kClockMinute}}, kClockNow);
    Turn enter{s, kClockNow};
    AreaHandlers::all().enteredGame(enter);
    s.rolledDay = 0;  // the day roll is another area's: its timer stays out of these
    return s;
}

Names namesOf(const Turn& t) {
    Names n;
    for (const auto& m : t.out) n.push_back(m.message);
    return n;
}

const testserver::ScenarioMessage* sent(const Turn& t, const std::string& name) {
    for (const auto& m : t.out)
        if (m.message == name) return &m;
    return nullptr;
}

TEST(WorldClock, StoresGrowByTheirYieldUpToCapacityOverARunForwardClock) {
    PlayerState s = playerWorldClock();
    EXPECT_DOUBLE_EQ(testserver::yieldPerHour(s, 1, kClockNow), 1000);
    EXPECT_DOUBLE_EQ(testserver::storeCapacity(s, 1), 40000);
    EXPECT_EQ(AreaHandlers::all().nextDue(s), kClockNow + kClockMinute);

    // Ten minutes: a sixth of an hour's 1000, the part of a unit kept for the next tick.
    Turn ten{s, kClockNow + 10 * kClockMinute};
    AreaHandlers::all().runDue(ten);
    EXPECT_EQ(s.iron, 1166);
    EXPECT_EQ(s.copper, 500);  // no copper field, and the command centre yields nothing
    const auto* res = sent(ten, "S2C_RESOURCE_CHANGED");
    ASSERT_NE(res, nullptr);
    EXPECT_EQ(res->body["values"][0], 1166);
    Turn twenty{s, kClockNow + 20 * kClockMinute};
    AreaHandlers::all().runDue(twenty);
    EXPECT_EQ(s.iron, 1333);

    // Near the top the store stops at its capacity; a full store grows nothing and says nothing.
    s.iron = 39990;
    Turn full{s, kClockNow + 30 * kClockMinute};
    AreaHandlers::all().runDue(full);
    EXPECT_EQ(s.iron, 40000);
    Turn still{s, kClockNow + 40 * kClockMinute};
    AreaHandlers::all().runDue(still);
    EXPECT_EQ(s.iron, 40000);
    EXPECT_EQ(sent(still, "S2C_RESOURCE_CHANGED"), nullptr);

    // A held clock has no tick due and grows nothing on a foreground.
    s.clock.held = true;
    s.iron = 0;
    EXPECT_EQ(AreaHandlers::all().nextDue(s), std::nullopt);
    areatest::run(s, "C2S_CLIENT_ENTER_FOREGROUND", nullptr, kClockNow + 90 * kClockMinute);
    EXPECT_EQ(s.iron, 0);
}

TEST(WorldClock, YieldsCountTheWarehousesBonuses) {
    struct Case {
        const char* what;
        void (*change)(PlayerState&);
        double perHour;
    };
    const Case cases[] = {
        {"none", [](PlayerState&) {}, 1000},
        {"the iron buff in effect", [](PlayerState& s) { s.clock.buffEnds[1] = kClockNow + kClockMinute; }, 1500},
        {"the iron buff run out", [](PlayerState& s) { s.clock.buffEnds[1] = kClockNow; }, 1000},
        {"iron refine level 4",
         [](PlayerState& s) {
             s.techs.push_back({1, 4});
         },
         1200},
        {"the iron skill level 10", [](PlayerState& s) { s.commander.skills[13] = 10; }, 1100},
        {"another resource's refine",
         [](PlayerState& s) {
             s.techs.push_back({7, 4});
         },
         1000},
    };
    for (const Case& c : cases) {
        PlayerState s = playerWorldClock();
        c.change(s);
        EXPECT_NEAR(testserver::yieldPerHour(s, 1, kClockNow), c.perHour, 1e-9) << c.what;
    }
    // Storage refine protects more: capacity grows by 5 % a level.
    PlayerState s = playerWorldClock();
    s.techs.push_back({15, 2});
    EXPECT_DOUBLE_EQ(testserver::storeCapacity(s, 1), 44000);
}

TEST(WorldClock, EnergyComesBackAPointAtATimeUpToItsCap) {
    PlayerState s = playerWorldClock();
    Turn half{s, kClockNow + 30 * kClockMinute};
    AreaHandlers::all().runDue(half);
    EXPECT_EQ(s.army.energy, 95);
    ASSERT_NE(sent(half, "S2C_ENERGY_CHANGE"), nullptr);
    EXPECT_EQ(sent(half, "S2C_ENERGY_CHANGE")->body["value"], 95);
    Turn later{s, kClockNow + 300 * kClockMinute};
    AreaHandlers::all().runDue(later);
    EXPECT_EQ(s.army.energy, 100);
}

TEST(WorldClock, ProsperityComesBackAtTheScenariosRate) {
    PlayerState s = playerWorldClock();
    s.commander.curProsperity = 90;
    s.commander.totalProsperity = 100;
    s.clock.prosperityEveryMs = 2 * kClockMinute;
    s.clock.prosperityAtMs = kClockNow;
    Turn later{s, kClockNow + 10 * kClockMinute};
    AreaHandlers::all().runDue(later);
    EXPECT_EQ(s.commander.curProsperity, 95);
    ASSERT_NE(sent(later, "S2C_PLAYER_PROSPERITY_CHANGED"), nullptr);
    EXPECT_EQ(sent(later, "S2C_PLAYER_PROSPERITY_CHANGED")->body["values"], json({95, 100}));
    Turn much{s, kClockNow + 100 * kClockMinute};
    AreaHandlers::all().runDue(much);
    EXPECT_EQ(s.commander.curProsperity, 100);
}

// What the record does not carry of the clock and the neighbours is saved apart and read back whole.
TEST(WorldClock, TheClockAndTheNeighboursAreSavedAndReadBack) {
    PlayerState s = playerWorldClock();
    s.clock.carry[2] = 0.25;
    s.clock.held = true;
    s.neighbours = {false, kClockNow + 5, 1000, 0xFEDCBA9876543210ull, 3};
    testserver::ClockState clock;
    clock.readJson(json::parse(s.clock.toJson().dump()));
    EXPECT_EQ(clock.toJson(), s.clock.toJson());
    testserver::NeighbourState n;
    n.readJson(json::parse(s.neighbours.toJson().dump()));
    EXPECT_EQ(n.random, s.neighbours.random);
    EXPECT_EQ(n.toJson(), s.neighbours.toJson());
    // The buffs go with the enter-game record.
    s.clock.buffEnds[1] = kClockNow + 1;
    json record;
    s.applyTo(record);
    EXPECT_EQ(PlayerState::fromEnterGame(record).clock.buffEnds, s.clock.buffEnds);
}

TEST(PlayerPower, FollowsATechnologyAndAProductionAndIsPushed) {
    PlayerState s = playerWorldClock();
    s.clock.held = true;
    // Tank 101: 60 attack x 0.5 + 300 life x 0.1 + 0.93 of rates x 100 + 18 of spear and armour x 10 = 333.
    EXPECT_EQ(testserver::playerPower(s), 3330);
    s.legion.maxPower = testserver::playerPower(s);
    s.legion.powerTold = true;

    // The tanks' attack technology, one level: 5 % of 60 attack x 0.5 more a tank.
    s.techs.push_back({6, 0});
    s.techs.back().startMs = kClockNow;
    s.techs.back().endMs = kClockNow + kClockMinute;
    Turn researched{s, kClockNow + kClockMinute};
    AreaHandlers::all().runDue(researched);
    const auto* power = sent(researched, "S2C_MAX_POWER_CHANGED");
    ASSERT_NE(power, nullptr) << testing::PrintToString(namesOf(researched));
    EXPECT_EQ(power->body["value"], 3345);

    // Five tanks produced: five more of 334.5.
    s.tankJobs.push_back({101, 5, 2, false, kClockNow, kClockNow + 2 * kClockMinute});
    Turn produced{s, kClockNow + 2 * kClockMinute};
    AreaHandlers::all().runDue(produced);
    ASSERT_NE(sent(produced, "S2C_MAX_POWER_CHANGED"), nullptr) << testing::PrintToString(namesOf(produced));
    EXPECT_EQ(sent(produced, "S2C_MAX_POWER_CHANGED")->body["value"], 5017);
    EXPECT_EQ(s.legion.maxPower, 5017);

    // A turn that changes nothing of it tells nothing.
    Turn quiet{s, kClockNow + 3 * kClockMinute};
    AreaHandlers::all().runDue(quiet);
    EXPECT_EQ(sent(quiet, "S2C_MAX_POWER_CHANGED"), nullptr);
}

TEST(PlayerPower, EquipmentAndAGeneralCountOnTheStrongestTroopOnly) {
    PlayerState s = playerWorldClock();
    const std::int64_t bare = testserver::playerPower(s);
    // An attack item worn at position 1 serves the five tanks the level lets stand there.
    s.equips.push_back({1001, 1, 1, 0, 0, 0, 1});
    const std::int64_t worn = testserver::playerPower(s);
    EXPECT_GT(worn, bare);
    s.equips.back().position = 0;
    EXPECT_EQ(testserver::playerPower(s), bare);  // in storage it adds nothing
    testserver::GeneralCardState card;
    card.staticId = 500001;
    card.instId = 1;
    s.generalCards.push_back(card);
    EXPECT_GT(testserver::playerPower(s), bare);
}

// A neighbour at (306, 300) of level 9, another one in no-war protection who never attacks.
PlayerState playerWithNeighbours(std::int64_t seed) {
    PlayerState s = playerWorldClock();
    s.mail.players = {
        {{"playerId", 20002},
         {"name", "Brannoc"},
         {"level", 9},
         {"x", 306},
         {"y", 300},
         {"prosperity", 90},
         {"totalProsperity", 110}},
        {{"playerId", 20004}, {"name", "Mira"}, {"level", 7}, {"x", 299}, {"y", 296}, {"isInNoWarProtection", true}},
        {{"playerId", 20005}, {"name", "Dravik"}, {"level", 2}, {"x", 310}, {"y", 309}}};
    testserver::seedNeighbours(s, {{"firstAttackAfterMs", kClockMinute}, {"everyMs", 0}, {"seed", seed}}, kClockNow);
    s.clock.held = true;  // only the neighbours move
    return s;
}

TEST(Neighbours, AMarchOnTheBaseArrivesIsFoughtAndBothSidesGetTheirReport) {
    PlayerState s = playerWithNeighbours(7);
    EXPECT_EQ(AreaHandlers::all().nextDue(s), kClockNow + kClockMinute);
    Turn out{s, kClockNow + kClockMinute};
    AreaHandlers::all().runDue(out);
    ASSERT_EQ(s.army.incoming.size(), 1u);
    const json troop = s.army.incoming[0];
    EXPECT_NE(troop.value("senderName", ""), "Mira");
    EXPECT_EQ(testserver::num(troop, "targetx"), 300);
    ASSERT_NE(sent(out, "S2C_ATTACK_IS_COMING"), nullptr);
    EXPECT_EQ(sent(out, "S2C_ATTACK_IS_COMING")->body["value"], 1);
    // The incoming list shows it.
    std::vector<testserver::ScenarioMessage> listed;
    areatest::run(s, "C2S_GET_COMING_ATTACK_TROOPS", nullptr, kClockNow + kClockMinute, &listed);
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0].body["movingTroops"].size(), 1u);

    const std::int64_t arrival = testserver::num(troop, "endTime");
    EXPECT_EQ(AreaHandlers::all().nextDue(s), arrival);
    Turn fought{s, arrival};
    AreaHandlers::all().runDue(fought);
    EXPECT_TRUE(s.army.incoming.empty());
    ASSERT_NE(sent(fought, "S2C_ATTACK_IS_COMING"), nullptr);
    EXPECT_EQ(sent(fought, "S2C_ATTACK_IS_COMING")->body["value"], 0);

    // The defender's report in the player's box, the attacker's in the neighbour's: one battle, two sides.
    ASSERT_EQ(s.mail.mails.size(), 1u);
    const json& mine = s.mail.mails[0];
    EXPECT_EQ(testserver::num(mine, "type"), 7);
    const json& report = mine["content"]["report"]["mapBattleReport"];
    EXPECT_EQ(report["defenderName"], "Tern");
    EXPECT_EQ(report["attackerName"], troop["senderName"]);
    EXPECT_TRUE(report.contains("battleResult"));
    const std::int64_t owner = testserver::num(troop, "ownerid");
    ASSERT_EQ(s.mail.delivered[static_cast<int>(owner)].size(), 1u);
    const json& theirs = s.mail.delivered[static_cast<int>(owner)][0];
    EXPECT_EQ(testserver::num(theirs, "type"), 4);
    EXPECT_NE(testserver::num(theirs["content"]["report"]["mapBattleReport"], "result"),
              testserver::num(report, "result"));
    // The garrison's losses wait for repair; none is lost for good.
    std::int64_t damaged = 0;
    for (const auto& [tank, count] : s.army.tanksToRepair) damaged += count;
    EXPECT_EQ(s.tanks(101) + damaged, 10);
    std::int64_t lost = 0;
    for (const json& u : report["defenderLostUnits"]) lost += testserver::num(u["tankInfo"], "count");
    EXPECT_EQ(lost, damaged);
    // No more attacks planned: nothing is due.
    EXPECT_EQ(AreaHandlers::all().nextDue(s), std::nullopt);
}

// A base without defenders falls to every march: the defeat that takes its last prosperity moves it to a free
// tile and tells so; one that leaves some, or finds none left, moves nothing.
TEST(Neighbours, ADefeatThatTakesTheLastProsperityMovesTheBase) {
    struct Case {
        int prosperity;
        bool moved;
    };
    for (const Case c : {Case{30, false}, Case{20, true}, Case{0, false}}) {
        SCOPED_TRACE(c.prosperity);
        PlayerState s = playerWithNeighbours(7);
        s.army.tanksAtBase.clear();
        s.commander.curProsperity = c.prosperity;
        s.commander.totalProsperity = 100;
        Turn out{s, kClockNow + kClockMinute};
        AreaHandlers::all().runDue(out);
        ASSERT_EQ(s.army.incoming.size(), 1u);
        Turn fought{s, testserver::num(s.army.incoming[0], "endTime")};
        AreaHandlers::all().runDue(fought);
        EXPECT_EQ(s.commander.curProsperity, std::max(0, c.prosperity - 20));
        const auto* moved = sent(fought, "S2C_PLAYER_BASE_MOVED");
        const auto* notice = sent(fought, "S2C_PROS_ZERO_FORCE_MOVE");
        if (!c.moved) {
            EXPECT_EQ(moved, nullptr);
            EXPECT_EQ(notice, nullptr);
            EXPECT_EQ(std::pair(s.army.baseX, s.army.baseY), std::pair(300, 300));
            continue;
        }
        ASSERT_NE(moved, nullptr);
        ASSERT_NE(notice, nullptr);
        EXPECT_TRUE(notice->body.is_null());
        EXPECT_NE(std::pair(s.army.baseX, s.army.baseY), std::pair(300, 300));
        EXPECT_EQ(moved->body["values"], (json{s.army.baseX, s.army.baseY}));
        // The prosperity is told first, then the move, then its notice.
        const Names names = namesOf(fought);
        const auto at = [&](const char* m) { return std::find(names.begin(), names.end(), m) - names.begin(); };
        EXPECT_LT(at("S2C_PLAYER_PROSPERITY_CHANGED"), at("S2C_PLAYER_BASE_MOVED"));
        EXPECT_LT(at("S2C_PLAYER_BASE_MOVED"), at("S2C_PROS_ZERO_FORCE_MOVE"));
    }
}

TEST(Neighbours, TheSeedDecidesWhoMarchesAndAHeldWorldWaits) {
    auto first = [](std::int64_t seed) {
        PlayerState s = playerWithNeighbours(seed);
        Turn out{s, kClockNow + kClockMinute};
        AreaHandlers::all().runDue(out);
        return s.army.incoming.at(0);
    };
    EXPECT_EQ(first(7), first(7));
    std::set<std::string> senders;
    for (std::int64_t seed = 1; seed <= 8; ++seed) senders.insert(first(seed).value("senderName", ""));
    EXPECT_EQ(senders, (std::set<std::string>{"Brannoc", "Dravik"}));  // never the protected one
    PlayerState held = playerWithNeighbours(7);
    held.neighbours.held = true;
    EXPECT_EQ(AreaHandlers::all().nextDue(held), std::nullopt);
}

// A march on an NPC city fights the city's troop and turns home (or is gone), told by the world battle's notice.
TEST(NpcCity, AMarchOnACityFightsItsTroop) {
    PlayerState s = playerWorldClock();
    s.clock.held = true;
    json troop = {{"uniqid", "9001"},
                  {"type", 4},
                  {"status", 1},
                  {"targetx", 295},
                  {"targety", 307},
                  {"startTime", std::to_string(kClockNow)},
                  {"endTime", std::to_string(kClockNow + kClockMinute)},
                  {"marchMs", kClockMinute},
                  {"units", {{{"slotid", 0}, {"tankInfo", {{"id", 101}, {"count", 10}}}}}}};
    Turn t{s, kClockNow + kClockMinute};
    ASSERT_TRUE(testserver::marchArrived(t, troop));
    const auto* notice = sent(t, "S2C_WORLDMAP_BATTLE_RESULT");
    ASSERT_NE(notice, nullptr);
    EXPECT_EQ(notice->body["targetType"], 6);
    EXPECT_TRUE(testserver::num(troop, "status") == 3 || testserver::num(troop, "status") == 6);
    EXPECT_TRUE(s.mail.mails.empty());  // no report kind tells of a city
}

// A report's replay is the report's battle: its stacks start with the report's counts, end having lost what the
// report lists, are led by its generals and end with its winner.
TEST(ReportReplay, PlaysTheReportsTroopsLossesGeneralsAndWinner) {
    const json report = {{"attackerTankCount", 60},
                         {"defenderTankCount", 53},
                         {"attackerLostUnits",
                          {{{"tankInfo", {{"id", 101}, {"count", 12}}}},
                           {{"tankInfo", {{"id", 201}, {"count", 5}}}},
                           {{"tankInfo", {{"id", 102}, {"count", 3}}}}}},
                         {"defenderLostUnits",
                          {{{"tankInfo", {{"id", 101}, {"count", 20}}}}, {{"tankInfo", {{"id", 103}, {"count", 33}}}}}},
                         {"attackerGeneralCard", {{"staticId", 500001}}}};
    for (const bool attackerWon : {true, false}) {
        SCOPED_TRACE(attackerWon);
        korvane::proto::BattleResultProto battle;
        ASSERT_TRUE(
            google::protobuf::util::JsonStringToMessage(testserver::reportBattle(report, attackerWon).dump(), &battle)
                .ok());
        EXPECT_EQ(battle.winner(), attackerWon ? 0 : 1);
        EXPECT_EQ(battle.leftsidegeneral().staticid(), 500001);
        std::map<int, std::pair<int, std::int64_t>> fighters;  // id -> tank, count at the end
        std::int64_t sideA = 0, sideB = 0;
        for (const auto& f : battle.fighters()) {
            fighters[f.id()] = {f.tankid(), f.tankcount()};
            (f.id() < 6 ? sideA : sideB) += f.tankcount();
        }
        EXPECT_EQ(sideA, 60);
        EXPECT_EQ(sideB, 53);
        for (const auto& round : battle.battlerounds())
            for (const auto& action : round.battleactions())
                for (const auto& m : action.battlemessages()) {
                    if (m.type() != 2) continue;
                    korvane::proto::BeEffectProto e;
                    ASSERT_TRUE(e.ParseFromString(m.data()));
                    fighters[e.actorid()].second = e.curcount();
                }
        std::map<std::pair<int, int>, std::int64_t> lost;  // side, tank -> lost
        for (const auto& f : battle.fighters())
            lost[{f.id() < 6 ? 0 : 1, f.tankid()}] += f.tankcount() - fighters[f.id()].second;
        EXPECT_EQ(lost, (std::map<std::pair<int, int>, std::int64_t>{
                            {{0, 101}, 12}, {{0, 201}, 5}, {{0, 102}, 3}, {{1, 101}, 20}, {{1, 103}, 33}}));
    }
}

TEST(OtherPlayers, EveryRequestAboutAnotherPlayerIsAnswered) {
    PlayerState s = playerWorldClock();
    s.social.relation["friends"] = json::array({{{"id", 30001}, {"name", "Wren"}, {"level", 8}, {"isFriend", true}}});
    s.social.relation["followers"] = json::array({{{"id", 30002}, {"name", "Lark"}, {"level", 3}}});
    s.legion.full = {{"guildId", 12},
                     {"name", "Iron"},
                     {"detail",
                      {{"members",
                        {{{"playerId", 1002}, {"playerName", "Rook"}, {"lastOfflineTime", 1}},
                         {{"playerId", 1003}, {"playerName", "Pawn"}, {"lastOfflineTime", 0}}}}}}};
    std::vector<testserver::ScenarioMessage> out;
    struct Case {
        std::int64_t id;
        const char* name;
    };
    for (const Case c : {Case{30001, "Wren"}, Case{1002, "Rook"}, Case{99999, ""}}) {
        EXPECT_EQ(areatest::run(s, "C2S_LOOKAT_OTHERPLAYERINFO", {{"value", c.id}}, kClockNow, &out),
                  Names{"S2C_OTHERPLAYERINFO"})
            << c.id;
        EXPECT_EQ(out[0].body["id"], c.id);
        EXPECT_EQ(out[0].body["name"], c.name);
    }
    EXPECT_EQ(out.size(), 1u);
    // Private chat reaches an online legion member; an offline one is refused with the chat's failure.
    auto talk = [&](std::int64_t to) {
        return areatest::run(s, "C2S_TALK", {{"channelType", 2}, {"playerId", to}, {"msg", "hi"}}, kClockNow);
    };
    EXPECT_EQ(talk(1002), Names{"S2C_TALK"});
    EXPECT_EQ(talk(1003), Names{"S2C_TALK_FAILED"});
    // Following back a follower: the relation comes before the success, whose listeners count the friends.
    EXPECT_EQ(areatest::run(s, "C2S_SOCIAL_ADD_CONCERN", {{"value", 30002}}, kClockNow),
              (Names{"S2C_RELATION_INFO", "S2C_ADD_CONCERN_SUCCESS"}));
}

}  // namespace
