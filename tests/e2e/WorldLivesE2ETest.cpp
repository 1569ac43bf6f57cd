// The world around a device login to the default player, run forward by the test: ten minutes of the clock
// grow the stores by their yields and the display follows; the power the display shows is the server's own
// figure; a neighbour's march on the base raises the alarm and fills the incoming list, and its arrival is
// fought and leaves the defence report in the report box and the attack report in the neighbour's; a defeat
// that takes the last prosperity moves the base, with its message box.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <map>

#include <google/protobuf/util/json_util.h>

#include "engine/ui/Widgets.h"
#include "proto/ExternalCommonProtocol.pb.h"
#include "src/core/app/TextIds.h"
#include "src/core/app/UtilFormats.h"
#include "src/core/model/Player.h"
#include "src/core/app/TextTable.h"
#include "src/ui/LayerManager.h"
#include "src/ui/dialogs/MessageBox.h"
#include "support/Screenshot.h"
#include "tests/e2e/DeviceLogin.h"

namespace {

using korvane::Player;

class WorldLivesE2ETest : public e2etest::DeviceLoginTest {
protected:
    static std::int64_t wallMs() {
        return std::chrono::duration_cast<std::chrono::milliseconds>(
                   std::chrono::system_clock::now().time_since_epoch())
            .count();
    }
    void edit(const std::function<void(testserver::PlayerState&)>& f) {
        server->game().editPlayerState(korvane::UtilTools::userid, f);
    }
};

TEST_F(WorldLivesE2ETest, TenMinutesOfTheClockGrowTheStoresByTheirYield) {
    toQuietHome();
    const auto before = state();
    ASSERT_TRUE(before);
    EXPECT_TRUE(before->clock.held);  // the flow tests hold the world still
    const double ironPerHour = testserver::yieldPerHour(*before, 1, wallMs());
    ASSERT_GT(ironPerHour, 0);
    const std::int64_t iron = Player::instance().charInfo->ironres();
    EXPECT_EQ(iron, before->iron);

    // Ten minutes run forward in one tick, and held again afterwards.
    edit([](testserver::PlayerState& s) {
        s.clock.held = false;
        s.clock.grownAtMs -= 600'000;
    });
    ASSERT_TRUE(frames([&] { return Player::instance().charInfo->ironres() > iron; }));
    edit([](testserver::PlayerState& s) { s.clock.held = true; });
    const std::int64_t grown = Player::instance().charInfo->ironres() - iron;
    std::printf("iron %lld -> %lld over ten minutes at %.0f/h\n", static_cast<long long>(iron),
                static_cast<long long>(iron + grown), ironPerHour);
    // A sixth of the hour's yield, within the second or so the edit took.
    EXPECT_GE(grown, static_cast<std::int64_t>(ironPerHour / 6) - 1);
    EXPECT_LE(grown, static_cast<std::int64_t>(ironPerHour / 6 + ironPerHour / 3600 * 5) + 1);
    EXPECT_EQ(state()->iron, Player::instance().charInfo->ironres());
}

TEST_F(WorldLivesE2ETest, TheDisplaysPowerIsTheServersOwnFigure) {
    toQuietHome();
    const auto s = state();
    ASSERT_TRUE(s);
    EXPECT_EQ(Player::instance().charInfo->maxpower(), testserver::playerPower(*s));
    EXPECT_EQ(s->legion.maxPower, testserver::playerPower(*s));
    // Ten more tanks at the base: the next turn (here the clock's tick) tells the new figure.
    const std::int64_t was = Player::instance().charInfo->maxpower();
    edit([](testserver::PlayerState& st) {
        testserver::changeTankStack(st.army.tanksAtBase, 101, 10);
        st.clock.held = false;
        st.clock.grownAtMs -= 60'000;
    });
    ASSERT_TRUE(frames([&] { return Player::instance().charInfo->maxpower() != was; }));
    edit([](testserver::PlayerState& st) { st.clock.held = true; });
    EXPECT_GT(Player::instance().charInfo->maxpower(), was);
    std::printf("power %lld -> %d after ten more tanks\n", static_cast<long long>(was),
                Player::instance().charInfo->maxpower());
    EXPECT_EQ(Player::instance().charInfo->maxpower(), testserver::playerPower(*state()));

    // A research of the first tank type's attack ends now: its level-up raises the figure with it.
    const std::int64_t beforeResearch = Player::instance().charInfo->maxpower();
    edit([&](testserver::PlayerState& st) {
        testserver::TechState* tech = st.tech(6);
        if (!tech) {
            st.techs.push_back({6, 0});
            tech = &st.techs.back();
        }
        tech->startMs = wallMs() - 1000;
        tech->endMs = wallMs();
    });
    ASSERT_TRUE(frames([&] { return Player::instance().charInfo->maxpower() != beforeResearch; }));
    EXPECT_GT(Player::instance().charInfo->maxpower(), beforeResearch);
    EXPECT_EQ(Player::instance().charInfo->maxpower(), testserver::playerPower(*state()));
    std::printf("power %lld -> %d after a research level-up\n", static_cast<long long>(beforeResearch),
                Player::instance().charInfo->maxpower());
}

TEST_F(WorldLivesE2ETest, ANeighboursMarchOnTheBaseArrivesAndBothReportsAreWritten) {
    const auto r = useHeadlessRenderer();
    toQuietHome();
    ASSERT_FALSE(Player::instance().charInfo->attackiscoming());
    edit([&](testserver::PlayerState& s) {
        s.neighbours.held = false;
        s.neighbours.nextAttackMs = wallMs();
        s.neighbours.everyMs = 0;
    });
    ASSERT_TRUE(frames([] { return Player::instance().charInfo->attackiscoming(); }));
    auto after = state();
    ASSERT_TRUE(after);
    ASSERT_EQ(after->army.incoming.size(), 1u);
    const nlohmann::json troop = after->army.incoming[0];
    EXPECT_EQ(troop["targetx"], Player::instance().charInfo->basex());
    ASSERT_NE(r, nullptr);
    ASSERT_FALSE(testsupport::shootFrame(*r, "world_attack_coming.png", [&] { seconds(0.016f); }).empty());

    // It arrives now: the garrison fights it, the alarm goes off and the defence report is filed.
    const std::size_t mails = after->mail.mails.size();
    edit([&](testserver::PlayerState& s) { s.army.incoming[0]["endTime"] = std::to_string(wallMs()); });
    ASSERT_TRUE(frames([] { return !Player::instance().charInfo->attackiscoming(); }));
    after = state();
    EXPECT_TRUE(after->army.incoming.empty());
    ASSERT_EQ(after->mail.mails.size(), mails + 1);
    const nlohmann::json& report = after->mail.mails.back();
    EXPECT_EQ(testserver::num(report, "type"), 7);
    const nlohmann::json& battle = report["content"]["report"]["mapBattleReport"];
    EXPECT_EQ(battle["attackerName"], troop["senderName"]);
    ASSERT_TRUE(battle.contains("battleResult"));
    // Its replay is its battle: what the playback's last counts take off each side is what the report lists.
    korvane::proto::BattleResultProto replay;
    ASSERT_TRUE(google::protobuf::util::JsonStringToMessage(battle["battleResult"].dump(), &replay).ok());
    std::map<int, std::pair<int, std::int64_t>> fighters;  // id -> tank, count at the end
    for (const auto& f : replay.fighters()) fighters[f.id()] = {f.tankid(), f.tankcount()};
    for (const auto& round : replay.battlerounds())
        for (const auto& action : round.battleactions())
            for (const auto& m : action.battlemessages())
                if (korvane::proto::BeEffectProto e; m.type() == 2 && e.ParseFromString(m.data()))
                    fighters[e.actorid()].second = e.curcount();
    std::map<std::pair<int, int>, std::int64_t> played, listed;  // side, tank -> lost
    for (const auto& f : replay.fighters())
        if (const auto lost = f.tankcount() - fighters[f.id()].second; lost > 0)
            played[{f.id() < 6 ? 0 : 1, f.tankid()}] += lost;
    for (int side = 0; side < 2; ++side)
        for (const auto& u : battle[side == 0 ? "attackerLostUnits" : "defenderLostUnits"])
            listed[{side, u["tankInfo"]["id"].get<int>()}] += testserver::num(u["tankInfo"], "count");
    EXPECT_EQ(played, listed);
    EXPECT_EQ(replay.winner() == 0, testserver::num(battle, "result") == 1);  // the defender's copy: 1 lost
    std::printf("attack by %s: %s, the defence lost %lld tanks, the replay takes %zu stacks' losses as listed\n",
                troop.value("senderName", "").c_str(), replay.winner() == 0 ? "the base fell" : "the base held",
                static_cast<long long>(listed.count({1, 101}) ? listed[{1, 101}] : 0), played.size());
    const auto owner = static_cast<int>(testserver::num(troop, "ownerid"));
    ASSERT_EQ(after->mail.delivered.count(owner), 1u);
    EXPECT_EQ(testserver::num(after->mail.delivered.at(owner).back(), "type"), 4);
}

TEST_F(WorldLivesE2ETest, ADefeatThatTakesTheLastProsperityMovesTheBaseAndSaysSo) {
    const auto r = useHeadlessRenderer();
    ASSERT_NE(r, nullptr);
    toQuietHome();
    const int x = Player::instance().charInfo->basex(), y = Player::instance().charInfo->basey();
    // No tank left to defend, 20 prosperity left: the march that arrives now wins and takes the last of it.
    edit([&](testserver::PlayerState& s) {
        s.army.tanksAtBase.clear();
        s.commander.curProsperity = 20;
        s.neighbours.held = false;
        s.neighbours.nextAttackMs = wallMs();
        s.neighbours.everyMs = 0;
    });
    ASSERT_TRUE(frames([] { return Player::instance().charInfo->attackiscoming(); }));
    edit([&](testserver::PlayerState& s) { s.army.incoming[0]["endTime"] = std::to_string(wallMs()); });
    ASSERT_TRUE(frames([] { return korvane::LayerManager::getModal("Popup11") != nullptr; }));
    const auto& c = *Player::instance().charInfo;
    EXPECT_EQ(c.curprosperity(), 0);
    EXPECT_NE(std::pair(c.basex(), c.basey()), std::pair(x, y));
    const auto after = state();
    ASSERT_TRUE(after);
    EXPECT_EQ(std::pair(c.basex(), c.basey()), std::pair(after->army.baseX, after->army.baseY));
    auto box = std::dynamic_pointer_cast<korvane::MessageBox>(korvane::LayerManager::getModal("Popup11"));
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->text(), korvane::TT(korvane::txt::common::BaseProsperityFellZero).text());
    EXPECT_FALSE(box->btnVisible());
    seconds(6.0f);  // past the pop-ups of the battle (the power lost among them)
    EXPECT_FALSE(testsupport::shootFrame(*r, "base_moved_at_zero_prosperity.png", [&] { seconds(0.016f); }).empty());
    box->close();
    EXPECT_TRUE(frames([] { return korvane::LayerManager::getModal("Popup11") == nullptr; }));
}

}  // namespace
