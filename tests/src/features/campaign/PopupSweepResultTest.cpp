// The sweep window through the screen registry on its shipped layout. A small double plays the server: it
// answers each recorded mission request, when the test says so, with the base tank changes, the repair list
// and the battle report, fed through the message layer's own branches as the server's messages would come.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/platform/FileUtils.h"
#include "engine/render/SdlRenderer.h"
#include "engine/scene/Director.h"
#include "engine/ui/Widgets.h"
#include "proto/ExternalCommonProtocol.pb.h"
#include "proto/MessageIds.h"
#include "src/core/app/Global.h"
#include "src/core/app/Startup.h"
#include "src/core/app/TextIds.h"
#include "src/core/app/TextTable.h"
#include "src/core/app/UtilFormats.h"
#include "src/ui/LayerManager.h"
#include "src/features/campaign/PopupSweepResult.h"
#include "src/features/army/ArmyLayer.h"
#include "src/core/event/EventDispatcher.h"
#include "src/core/model/Player.h"
#include "src/core/data/GConfig.h"
#include "src/net/MsgCenter.h"
#include "src/net/ProtoBuilder.h"
#include "support/Screenshot.h"
#include "support/TempDir.h"
#include "tests/src/ui/ViewsFixture.h"

namespace {

using engine::Value;
using korvane::LayerManager;
using korvane::Player;
using korvane::PopupSweepResult;
using korvane::TT;
using korvane::proto::InstanceBattleReportProto;

constexpr int kMission = 10101;  // chapter 101, main line
constexpr int kVenture = 20101;  // chapter 201, a venture chapter of this test's mission table

// What one battle changes, in the order the server reports it: tanks at base, the repair list, the report.
struct Battle {
    std::vector<std::pair<int, int>> base = {};    // tank id, new count at base
    std::vector<std::pair<int, int>> repair = {};  // tank id, new count waiting for repair
    // 0 is a won battle; the lost-battle test sends 1.
    int result = 0;
    int gold = 0, experience = 0, energy = 0;
    std::vector<std::pair<int, int>> items = {};  // type, id; three of each
};

// Drives the window from both ends: the transport set in SetUp records each request in sent,
// advance() moves the clock, and answer() feeds back what the server would say. The record c is
// the object Player::instance() holds, so a test can set energy, crystal or entries directly
// before opening.
class SweepTest : public viewstest::ViewsTest {
protected:
    void SetUp() override {
        ViewsTest::SetUp();
        // The sample tables, and ahead of them a mission table of two chapters: a main-line and a venture one.
        tables = std::make_unique<testsupport::TempDir>();
        std::ofstream(tables->str() + "/InstanceConfig.json")
            << R"({"InstanceConfig": [{"instanceId": 10101, "chapterId": 101, "name": "Mission 1-1"},
                                      {"instanceId": 20101, "chapterId": 201, "name": "Venture 1-1"}]})";
        const std::string res = (testsupport::sourceDir() / "res").string();
        // The temporary folder comes first so that its InstanceConfig.json is found before the
        // sample one, while the other tables still come from the folders behind it.
        engine::FileUtils::instance().setSearchPaths({tables->str() + "/", res + "/configEN/", res + "/"});
        // The tables are dropped and loaded again because the search paths have just changed;
        // without this the mission table written above could go unread.
        korvane::GConfig::reset();
        korvane::GConfig::_init();

        c = std::make_shared<korvane::CharInfoProto>();
        c->set_lv(10);
        c->set_energy(20);
        c->set_diamondres(1000);
        auto* t = c->mutable_tanksatbase()->add_tanks();
        t->set_id(100001);
        t->set_count(50);
        Player::instance().charInfo = c;
        // Takes the place of the network. A request without a body is recorded with an empty value
        // list, and the others as their plain integers in the order they were packed.
        korvane::ProtoBuilder::setTransport([this](int id, std::optional<std::string_view> body) {
            korvane::proto::IntValuesProto m;
            m.ParseFromString(body ? std::string(*body) : std::string());
            sent.emplace_back(id, std::vector<int>(m.values().begin(), m.values().end()));
        });
    }
    void TearDown() override {
        // The transport captures this fixture, so it must be taken out before the fixture is
        // destroyed.
        korvane::ProtoBuilder::setTransport(nullptr);
        ViewsTest::TearDown();
        // Drops the two-chapter mission table so that it isn't carried into the next test.
        korvane::GConfig::reset();
    }

    // The window takes its arguments as a list in this order: mission, troop, general, number of
    // rounds. The troop's slot, tank and count and the general's id and level return as the last
    // five values of each mission request.
    std::shared_ptr<PopupSweepResult> open(int mission = kMission, int rounds = 10) {
        const Value troop = Value::list({Value::record({{"slotid", 2}, {"tankid", 100001}, {"tankcount", 5}})});
        const Value general = Value::record({{"staticid", 77}, {"level", 4}});
        window = std::dynamic_pointer_cast<PopupSweepResult>(
            LayerManager::createModal("PopupSweepResult", Value::list({mission, troop, general, rounds})));
        EXPECT_NE(window, nullptr);
        step(0);
        return window;
    }
    static void feed(int id, const google::protobuf::Message& m) {
        korvane::MsgCenter::instance().processServerMessage(id, m.SerializeAsString());
    }
    // The count is the tank's new total and not the change; the receiving side works out the
    // difference from the total it held before.
    static void feedCount(int id, int tank, int count) {
        korvane::proto::VariableValueProto v;
        v.set_id(tank);
        v.set_value(count);
        feed(id, v);
    }
    static void answer(const Battle& b) {
        // The order matters: the report ends the round, so the tank totals and the repair list
        // must be in place before it for the losses and the repair price to be counted in that
        // round.
        for (auto [tank, count] : b.base) feedCount(svr::S2C_BASE_TANK_COUNT_CHANGED, tank, count);
        for (auto [tank, count] : b.repair) feedCount(svr::S2C_REPAIR_TANK_COUNT_CHANGED, tank, count);
        InstanceBattleReportProto r;
        r.set_result(b.result);
        r.mutable_reward()->set_gold(b.gold);
        r.mutable_reward()->set_experience(b.experience);
        r.mutable_reward()->set_energy(b.energy);
        for (auto [type, id] : b.items) {
            auto* item = r.mutable_reward()->add_items();
            item->set_type(type);
            item->set_id(id);
            item->set_num(3);
        }
        feed(svr::S2C_INSTANCE_BATTLE_FINISHED, r);
    }
    std::size_t count(int id) const {
        return static_cast<std::size_t>(
            std::count_if(sent.begin(), sent.end(), [id](const auto& s) { return s.first == id; }));
    }
    std::size_t requests() const { return count(svr::C2S_ENTER_INSTANCE); }
    std::string stopCaption() const { return window->child<engine::ui::Button>("btnStop")->getTitleText(); }
    // Searches every notice so far, not just the latest, so it can also show that a notice was not
    // given at any point.
    static bool noticed(int id) {
        const auto& n = LayerManager::notices();
        return std::find(n.begin(), n.end(), TT(id).text()) != n.end();
    }
    // The log's cells of one kind, top first.
    std::vector<engine::NodePtr> cells(const std::string& name) const {
        std::vector<engine::NodePtr> out;
        for (const auto& line : window->lines())
            for (const auto& cell : line.cells)
                if (cell->getName() == name) out.push_back(cell);
        return out;
    }
    static std::string textIn(const engine::NodePtr& cell, const std::string& name) {
        auto t = std::dynamic_pointer_cast<engine::ui::Text>(cell->getChildByName(name));
        return t ? t->getString() : std::string("<none>");
    }
    static void damaged(std::initializer_list<std::pair<int, int>> stacks) {
        auto& c = *Player::instance().charInfo;
        c.mutable_tankstorepair()->clear_tanks();
        for (auto [id, n] : stacks) {
            auto* t = c.mutable_tankstorepair()->add_tanks();
            t->set_id(id);
            t->set_count(n);
        }
    }

    std::unique_ptr<testsupport::TempDir> tables;
    std::shared_ptr<korvane::CharInfoProto> c;
    std::shared_ptr<PopupSweepResult> window;
    // Message id and values of each request, oldest first, so back() is the latest one.
    std::vector<std::pair<int, std::vector<int>>> sent;
};

TEST_F(SweepTest, TenWinsSendTenRequestsEachFourSecondsIntoItsRoundAndAfterThePreviousResult) {
    open();
    EXPECT_TRUE(korvane::Global.inSweepStatus);
    EXPECT_EQ(stopCaption(), TT(korvane::txt::sweep::Stop).text());
    for (int round = 1; round <= 10; ++round) {
        SCOPED_TRACE(round);
        // The request falls due at 4 seconds: nothing at 3.9, one at 4.05. The count then stays
        // put for 6 more seconds, and the next countdown starts with the answer, so the same two
        // steps fit every round.
        advance(3.9f);
        EXPECT_EQ(requests(), static_cast<std::size_t>(round - 1));
        advance(0.15f);
        ASSERT_EQ(requests(), static_cast<std::size_t>(round));
        // No result yet: no further request however long it takes.
        advance(6);
        EXPECT_EQ(requests(), static_cast<std::size_t>(round));
        answer({.gold = 50, .experience = 120});
    }
    // After the mission come two fixed values, then slot 2, tank 100001 and 5 tanks from the
    // troop, and 77 at level 4 from the general given to open().
    EXPECT_EQ(sent.back().second, (std::vector<int>{kMission, 1, 1, 2, 100001, 5, 77, 4}));
    // Longer than two countdowns, to show that the tenth result ends the run instead of starting
    // an eleventh round.
    advance(10);
    EXPECT_EQ(requests(), 10u);
    EXPECT_EQ(window->sweepCounter(), 10);
    EXPECT_FALSE(window->running());
    EXPECT_EQ(stopCaption(), TT(korvane::txt::sweep::SweepAgain).text());
    EXPECT_FALSE(noticed(2040));
    EXPECT_EQ(cells("cellTitle").size(), 10u);
    // Cells come top first, so the last title is the newest battle.
    EXPECT_EQ(textIn(cells("cellTitle").back(), "labTitle"), korvane::TF(korvane::txt::sweep::Battle, {10}).text());
    EXPECT_EQ(count(svr::C2S_REPAIR_TANK), 0u);  // nothing waited for repair
}

TEST_F(SweepTest, AStartIsRefusedWithoutEnergyOnTheMainLineOrEntriesInAVenture) {
    struct Case {
        const char* what;
        int mission, rounds, energy;
        std::optional<int> remained;  // the venture chapter's record, none when absent
        std::optional<int> notice;
    };
    // The main line looks at energy, where 1 is enough to start; a venture looks at the entries
    // left, so energy 0 doesn't stop it and energy 20 doesn't help when none remain. A venture
    // chapter without a record starts as if entries were left.
    const std::vector<Case> cases{
        {"main line, energy 0", kMission, 10, 0, std::nullopt, 2033},
        {"main line, energy 1", kMission, 10, 1, std::nullopt, std::nullopt},
        {"venture without a record: five entries", kVenture, 5, 0, std::nullopt, std::nullopt},
        {"venture with 2 entries left", kVenture, 5, 0, 2, std::nullopt},
        {"venture with none left", kVenture, 5, 20, 0, 2034},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        sent.clear();
        c->set_energy(k.energy);
        c->mutable_chapters()->clear_chapters();
        if (k.remained) {
            auto* ch = c->mutable_chapters()->add_chapters();
            ch->set_id(201);
            ch->set_remainedtimes(*k.remained);
        }
        const auto before = LayerManager::notices().size();
        open(k.mission, k.rounds);
        if (k.notice) {
            ASSERT_EQ(LayerManager::notices().size(), before + 1);
            EXPECT_EQ(LayerManager::notices().back(), TT(*k.notice).text());
            EXPECT_EQ(stopCaption(), TT(korvane::txt::sweep::SweepAgain).text());
        }
        // Just past the 4-second countdown, so a refused start would have shown a request by now
        // if its countdown had been running.
        advance(4.1f);
        EXPECT_EQ(requests(), k.notice ? 0u : 1u);
        window->removeFromParent();
        // The request of an accepted case gets no answer here, so its wait mask has to be lifted
        // by hand before the next window opens.
        LayerManager::removeLoadingEx("ack");
    }
}

TEST_F(SweepTest, TheLootListsExperienceGoldEnergyAndKnownItemsInTheirOrder) {
    open();
    advance(4.1f);
    // Five cells are expected: one each for experience and gold and three for the items, as one of
    // the four items is not listed. Energy is 0 and takes no cell. Each item has a count of 3.
    answer({.gold = 50, .experience = 120, .items = {{1, 9001}, {9, 9001}, {2, 1001}, {3, 1}}});
    const auto loot = cells("cellReward");
    ASSERT_EQ(loot.size(), 5u);
    EXPECT_EQ(textIn(loot[0], "labCaption"), TT(korvane::txt::things::Experience).text() + ":120");
    EXPECT_EQ(textIn(loot[1], "labCaption"), TT(korvane::txt::things::Gold).text() + ":50");
    const auto* item = korvane::GConfig::getConfig("ItemConfig").byKey(9001);
    ASSERT_NE(item, nullptr);
    std::string caption = textIn(loot[2], "labCaption");  // wrapped to its cell
    // Wrapping puts line breaks where the name has spaces, so they are turned back before
    // comparing.
    std::replace(caption.begin(), caption.end(), '\n', ' ');
    EXPECT_EQ(caption, (*item)["name"].get<std::string>() + ":3");
    // A line holds three reward cells.
    std::size_t lineOfFourth = 0, lineOfFirst = 0;
    // Finds the cells by node identity, as a caption could occur on more than one line.
    for (std::size_t i = 0; i < window->lines().size(); ++i)
        for (const auto& cell : window->lines()[i].cells) {
            if (cell == loot[0]) lineOfFirst = i;
            if (cell == loot[3]) lineOfFourth = i;
        }
    // With three cells to a line, the fourth reward must begin the line right below the first.
    EXPECT_EQ(lineOfFourth, lineOfFirst + 1);
}

TEST_F(SweepTest, TanksLostForGoodAreAFifthOfABaseLossRoundedDown) {
    struct Case {
        int change, lost;
    };
    // Only a fall costs tanks for good: -11 gives 11 / 5 = 2 and -4 gives 0, while no change and a
    // gain of 3 give 0.
    for (const auto& k : std::vector<Case>{{-10, 2}, {-5, 1}, {-4, 0}, {-1, 0}, {0, 0}, {3, 0}, {-11, 2}})
        EXPECT_EQ(PopupSweepResult::lostForGood(k.change), k.lost) << k.change;

    open();
    advance(4.1f);
    // Starting from 50, the totals mean changes of -10, -5, -4 and +9, so the losses are 2, 1, 0
    // and 0. Each message is judged on its own against the total before it, and changes that lose
    // nothing leave no entry.
    answer({.base = {{100001, 40}, {100001, 35}, {100001, 31}, {100001, 40}}, .gold = 5});
    // A won round opens the next one at once, so the finished round is at index 0 and not at the
    // back.
    ASSERT_EQ(window->rounds().size(), 2u);  // the next round has begun
    EXPECT_EQ(window->rounds()[0].lost, (std::vector<std::pair<int, int>>{{100001, 2}, {100001, 1}}));
    const auto losses = cells("cellLoss");
    ASSERT_EQ(losses.size(), 2u);
    EXPECT_EQ(textIn(losses[0], "labCount"), "2");
    std::string name = textIn(losses[0], "labName");  // wrapped to 90
    std::replace(name.begin(), name.end(), '\n', ' ');
    EXPECT_EQ(name, "Guard Tank Mk I");
}

TEST_F(SweepTest, TheRepairIsPricedRowByRowAndRefusedAboveTheCrystal) {
    // 3 x 1 crystal is 3, raised to the row's least of 5; 41 x 2 is 82: 87 in all.
    struct Case {
        std::int64_t crystal;
        bool affordable;
    };
    // One crystal below the price and exactly the price, so the limit itself counts as affordable.
    for (const auto& k : std::vector<Case>{{86, false}, {87, true}}) {
        SCOPED_TRACE(k.crystal);
        sent.clear();
        c->set_diamondres(k.crystal);
        // The list is emptied because no repair is ever answered here, and the rows of the case
        // before would otherwise still be waiting.
        c->clear_tankstorepair();
        open();
        advance(4.1f);
        answer({.repair = {{100001, 3}, {100002, 41}}, .gold = 50});
        // The price is read from the player's repair list, which sending the request does not
        // clear; it is still 87 in both cases after the round was handled.
        EXPECT_EQ(PopupSweepResult::repairCost(Player::instance()), 87);
        // An absent price marks a repair that was refused, which is different from a price of 0.
        EXPECT_EQ(window->rounds()[0].repaireCost.has_value(), k.affordable);
        EXPECT_EQ(count(svr::C2S_REPAIR_TANK), k.affordable ? 1u : 0u);
        EXPECT_EQ(cells("cellReward").empty(), !k.affordable);  // the round's loot is missing when refused
        // A refused repair ends the whole run, not just the round; an affordable one lets the next
        // round go on.
        EXPECT_EQ(window->running(), k.affordable);
        if (k.affordable) {
            // The repair request is still the latest, because the next round has just begun its
            // countdown and has sent nothing yet.
            EXPECT_EQ(sent.back().second, (std::vector<int>{0, 0}));  // everything, with crystal
        } else {
            EXPECT_EQ(LayerManager::notices().back(), TT(korvane::txt::sweep::NotEnoughDiamondsRepair).text());
            EXPECT_EQ(stopCaption(), TT(korvane::txt::sweep::SweepAgain).text());
        }
        window->removeFromParent();
        LayerManager::removeLoadingEx("ack");
    }

    // Nothing waiting: the repair line shows 0 and nothing is sent.
    sent.clear();
    c->clear_tankstorepair();
    open();
    advance(4.1f);
    answer({.gold = 50});
    // Present and 0: there was nothing to pay, so the round counts as repaired and the sweep goes
    // on.
    EXPECT_EQ(window->rounds()[0].repaireCost, 0);
    EXPECT_EQ(count(svr::C2S_REPAIR_TANK), 0u);
}

TEST_F(SweepTest, ALostBattleStopsTheSweepAndLogsNothingForTheRound) {
    open();
    advance(4.1f);
    // The report carries gold on purpose, so the missing reward cell below comes from the defeat
    // and not from an empty reward.
    answer({.result = 1, .gold = 50});
    EXPECT_EQ(LayerManager::notices().back(), TT(korvane::txt::sweep::BattleLostSweepStops).text());
    EXPECT_FALSE(window->running());
    EXPECT_TRUE(cells("cellReward").empty());
    // Longer than one countdown; the single request counted next is the one the lost battle
    // answered.
    advance(5);
    EXPECT_EQ(requests(), 1u);
}

TEST_F(SweepTest, StoppingCancelsTheCountdownAndARestartNumbersANewRunBelowTheOldLog) {
    open();
    advance(2);
    tap(*window->child("btnStop"));
    EXPECT_EQ(LayerManager::notices().back(), TT(korvane::txt::sweep::SweepStopped).text());
    EXPECT_EQ(stopCaption(), TT(korvane::txt::sweep::SweepAgain).text());
    // With the 2 seconds before the stop, this would pass the 4-second mark, so a countdown that
    // was merely paused or left running would send a request.
    advance(5);
    EXPECT_EQ(requests(), 0u);
    ASSERT_FALSE(window->lines().empty());
    // The countdown line stays in the log but is no longer marked as waiting.
    EXPECT_FALSE(window->lines().back().waiting);

    // The same button starts again when no run is on. The counter returns to 1, while the old
    // title stays above the new one, which makes two titles, the last again for battle 1.
    tap(*window->child("btnStop"));
    EXPECT_EQ(stopCaption(), TT(korvane::txt::sweep::Stop).text());
    EXPECT_EQ(window->sweepCounter(), 1);
    const auto titles = cells("cellTitle");
    ASSERT_EQ(titles.size(), 2u);
    EXPECT_EQ(textIn(titles[1], "labTitle"), korvane::TF(korvane::txt::sweep::Battle, {1}).text());
    // The new run needs a full countdown of its own; the 2 seconds used before the stop don't
    // shorten it.
    advance(4.1f);
    EXPECT_EQ(requests(), 1u);
}

TEST_F(SweepTest, AResultAfterTheStopIsLoggedButStartsNoRound) {
    open();
    advance(4.1f);
    ASSERT_EQ(requests(), 1u);
    LayerManager::removeLoadingEx("ack");  // another message lifted the wait mask
    tap(*window->child("btnStop"));
    // The battle had been sent before the stop, so its loot and losses are real and must still be
    // logged, though the run is over.
    answer({.base = {{100001, 40}}, .gold = 50});
    EXPECT_EQ(cells("cellReward").size(), 1u);
    EXPECT_EQ(cells("cellLoss").size(), 1u);
    advance(6);
    // Still the one request from before the stop: logging the late result must not set off another
    // countdown.
    EXPECT_EQ(requests(), 1u);
}

TEST_F(SweepTest, ARestartedRunShowsOnlyItsOwnLosses) {
    open(kMission, 5);  // five rounds in this run
    int base = 50;
    for (int round = 1; round <= 5; ++round) {
        advance(4.1f);
        // Down 5 a round, from 50 to 25, so each of the five rounds loses one tank for good and
        // logs one loss cell.
        base -= 5;
        answer({.base = {{100001, base}}, .gold = 5});
    }
    EXPECT_FALSE(window->running());
    EXPECT_EQ(cells("cellLoss").size(), 5u);
    tap(*window->child("btnStop"));
    advance(4.1f);
    // The total goes from 25 to 15, a change of -10 and so 2 lost. A figure unlike the earlier 1s
    // shows whether a loss of the old run has slipped into the new one.
    answer({.base = {{100001, base - 10}}, .gold = 5});
    ASSERT_EQ(window->rounds().size(), 2u);  // rounds 1 and 2 of the new run
    EXPECT_EQ(window->rounds()[0].lost, (std::vector<std::pair<int, int>>{{100001, 2}}));
    // rounds() starts afresh with the new run but the log does not: the five old loss cells remain
    // and one is added.
    EXPECT_EQ(cells("cellLoss").size(), 6u);
    EXPECT_EQ(textIn(cells("cellLoss").back(), "labCount"), "2");
}

TEST_F(SweepTest, ClosingDuringTheCountdownSendsNothingAndClearsTheFlag) {
    open();
    advance(2);
    tap(*window->child("btnClose"));
    EXPECT_EQ(window->getParent(), nullptr);
    // No request had been sent, so no result is owed and the flag can fall as soon as the window
    // closes.
    EXPECT_FALSE(korvane::Global.inSweepStatus);
    advance(5);
    EXPECT_EQ(requests(), 0u);
}

TEST_F(SweepTest, AResultThatComesAfterTheWindowClosedIsNotTakenForAChallenge) {
    // The mission path's rule: it takes a battle result for its own unless a sweep is on.
    std::vector<bool> flagAtResult;
    auto& bus = korvane::globalDispatcher();
    bus.addEventListener(svr::S2C_INSTANCE_BATTLE_FINISHED, korvane::EventDispatcher::ListenerId::token("missionPath"),
                         [&](korvane::EventDispatcher&, const korvane::EventDispatcher::Args&) {
                             // Notes the flag at the moment the report arrives, which is when the
                             // mission path would have to decide. The flag must still be set then
                             // for the sweep's late report, and fall only afterwards.
                             flagAtResult.push_back(korvane::Global.inSweepStatus);
                         });
    open();
    advance(4.1f);
    ASSERT_EQ(requests(), 1u);
    LayerManager::removeLoadingEx("ack");
    tap(*window->child("btnClose"));
    EXPECT_TRUE(korvane::Global.inSweepStatus);  // the result is still owed
    answer({.gold = 50});
    EXPECT_FALSE(korvane::Global.inSweepStatus);
    // The late report used up the one result that was owed, so this second report must find the
    // flag down.
    answer({.gold = 50});  // a challenge's result afterwards is the mission path's
    EXPECT_EQ(flagAtResult, (std::vector<bool>{true, false}));

    // A new connection drops what was owed.
    open();
    advance(4.1f);
    LayerManager::removeLoadingEx("ack");
    tap(*window->child("btnClose"));
    EXPECT_TRUE(korvane::Global.inSweepStatus);
    // The event is sent straight to the dispatcher. The old request will get no answer on a new
    // connection, and a flag left standing would make the mission path pass over the next
    // challenge's result.
    korvane::globalDispatcher().dispatchEvent(svr::S2C_ENTERGAMERET);
    EXPECT_FALSE(korvane::Global.inSweepStatus);
}

TEST_F(SweepTest, TheCrystalCountFollowsTheResources) {
    open();
    auto num = window->child<engine::ui::Text>("diamondNum");
    ASSERT_NE(num, nullptr);
    EXPECT_EQ(num->getString(), korvane::UtilTools::resFormat(1000.0));
    korvane::proto::LongValuesProto r;
    // The fifth value is the crystal. The other four differ from it and from each other, so
    // reading the wrong place would give a different number.
    for (std::int64_t v : {1, 2, 3, 4, 250}) r.add_values(v);
    feed(svr::S2C_RESOURCE_CHANGED, r);
    EXPECT_EQ(num->getString(), korvane::UtilTools::resFormat(250.0));
}

TEST_F(SweepTest, TheArmyScreensSweepButtonOpensTheWindowWithTheFormedTroop) {
    Value mission = Value::record({{"instanceId", kMission}, {"chapterId", 101}, {"name", "Mission 1-1"}});
    auto army = std::dynamic_pointer_cast<korvane::ArmyLayer>(LayerManager::createLayer(
        "ArmyLayer", nullptr, Value::record({{"targetType", "pve"}, {"missionData", mission}})));
    ASSERT_NE(army, nullptr);
    step(0);
    army->showSweep();
    // Emptied first so that the unit placed below is the whole troop and the request carries a
    // single unit.
    army->troopsView(1)->resetTroops();
    korvane::proto::TroopUnitProto u;
    u.mutable_tankinfo()->set_id(100001);
    u.mutable_tankinfo()->set_count(5);
    // The view counts its slots from one and the request from zero: slot 3 here goes out as 2.
    army->troopsView(1)->showUnit(3, u);
    tap(*army->inPanel(1, "btnSweep"));
    window = std::dynamic_pointer_cast<PopupSweepResult>(LayerManager::getModal("PopupSweepResult"));
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->sweepTimes(), 10);
    EXPECT_EQ(requests(), 0u);  // the army screen sends nothing
    advance(4.1f);
    ASSERT_EQ(requests(), 1u);
    // The same layout as for a window opened directly, with -1 for both the general's id and level
    // because no general was chosen.
    EXPECT_EQ(sent.back().second, (std::vector<int>{kMission, 1, 1, 2, 100001, 5, -1, -1}));
    LayerManager::removeLoadingEx("ack");
    tap(*window->child("btnClose"));
    EXPECT_TRUE(LayerManager::isShowing("ArmyLayer"));  // visible again beneath
}

}  // namespace

// The window over the army screen after a round with loot, a repair and a loss, and the next round's
// countdown, and the mission info popup of a three-star mission, as headless pictures.
TEST_F(SweepTest, TheWindowAndTheMissionPopupInHeadlessScreenshots) {
    // The game's resource folders, as start-up adds them, so that every sheet's frames are found.
    const std::string res = (testsupport::sourceDir() / "res").string();
    for (const auto& path : korvane::resourceSearchPaths("/nonexistent/", "src", "en", res))
        engine::FileUtils::instance().addSearchPath(path);
    // Built after the search paths are in place, since the index can cover just the folders known
    // by then.
    korvane::buildTextureIndex();
    engine::SdlRenderer::Options o;
    o.headless = true;
    std::shared_ptr<engine::SdlRenderer> r = engine::SdlRenderer::create(o);
    ASSERT_NE(r, nullptr);
    // The renderer has to be set before the window is opened and drawn, or the pictures would have
    // nothing to come from.
    engine::Director::instance().setRenderer(r);

    open();
    advance(4.1f);
    // A loss of 10 leaves 2 gone for good, and the 8 tanks to repair are well within the 1000
    // crystals, so the round is logged in full and the next one begins.
    answer({.base = {{100001, 40}},
            .repair = {{100001, 8}},
            .gold = 50,
            .experience = 120,
            .energy = 2,
            .items = {{1, 9001}, {2, 1001}}});
    // Part of the way into the next countdown, so the picture shows it running, and short of 4
    // seconds, so no second mission request is sent.
    advance(1.2f);
    LayerManager::removeLoadingEx("ack");  // the repair's answer has come
    // The check is just that a picture was produced; its content is not compared with anything.
    EXPECT_FALSE(testsupport::shootFrame(*r, "sweep_window.png", [] { step(0.016f); }).empty());
    window->removeFromParent();
    LayerManager::removeLoadingEx("ack");

    // VIP 3 and three stars on this mission are the least that the popup accepts for a sweep, so
    // its sweep button is drawn in the bright state.
    c->mutable_vip()->set_level(3);
    auto* ch = c->mutable_chapters()->add_chapters();
    ch->set_id(101);
    auto* in = ch->add_instances();
    in->set_id(kMission);
    in->set_starsnum(3);
    // tank0, tank2 and tank4 fill slots 1, 3 and 5, and the keys left out give empty slots, so the
    // picture shows both kinds.
    const Value mission = Value::record({{"instanceId", kMission},
                                         {"chapterId", 101},
                                         {"name", "Mission 1-1"},
                                         {"troopPower", 5230},
                                         {"tank0", "100001*20"},
                                         {"tank2", "100002*12"},
                                         {"tank4", "100101*8"},
                                         {"description", "120 experience, 500 gold and a general medal"}});
    auto popup = LayerManager::makeScreen("Popup05", mission);
    ASSERT_NE(popup, nullptr);
    view->addChild(popup);
    step(0);
    EXPECT_FALSE(testsupport::shootFrame(*r, "mission_popup.png", [] { step(0.016f); }).empty());
}
