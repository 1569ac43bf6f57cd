// The army screen through the screen registry on its shipped layout and the sample tables: what an opening
// shows, the requests its pages send (recorded at the transport), the refusals that send nothing, the
// answers it follows, and the moving-troop page's groups and rows.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/ui/ScrollView.h"
#include "engine/ui/Widgets.h"
#include "proto/ExternalCommonProtocol.pb.h"
#include "proto/MessageIds.h"
#include "src/core/app/TextIds.h"
#include "src/core/app/TextTable.h"
#include "src/core/app/UtilFormats.h"
#include "src/ui/LayerManager.h"
#include "src/ui/dialogs/MessageBox.h"
#include "src/features/generals/GeneralPropertyLayer.h"
#include "src/features/generals/MilitarySchoolLayer.h"
#include "src/ui/SceneViews.h"
#include "src/features/tasks/TaskGo.h"
#include "src/features/bag/UseResLayer.h"
#include "src/features/army/ArmyLayer.h"
#include "src/core/event/EventDispatcher.h"
#include "src/core/model/Enums.h"
#include "src/core/model/Player.h"
#include "src/core/model/PlayerPower.h"
#include "src/core/data/GConfig.h"
#include "src/net/ProtoBuilder.h"
#include "tests/src/ui/ViewsFixture.h"
#include "tests/src/ui/WorldViewsDouble.h"

namespace {

using engine::Value;
using korvane::ArmyLayer;
using korvane::LayerManager;
using korvane::Player;
using korvane::TT;
namespace TS = korvane::mdl::TroopStatus;
namespace MT = korvane::mdl::MovingTroopType;

// The tests share three things here: the player data that the screen reads, the screen last
// opened, and the requests recorded at the transport. Tests change the data, act on the screen's
// nodes, then compare the recorded numbers, the labels or the newest notice.
class ArmyLayerTest : public viewstest::ViewsTest {
protected:
    // The base fixture and the sample tables come first, then a player whose figures the tests
    // rely on: base (100,100) is the home target and the start of each march, VIP 2 sets the speed
    // bonus and the troop cap, and the 100 crystal and 10 gold are lowered where a shortage is
    // wanted.
    void SetUp() override {
        ViewsTest::SetUp();
        useSampleTables();
        c = std::make_shared<korvane::CharInfoProto>();
        c->set_basex(100);
        c->set_basey(100);
        c->set_lv(10);
        c->set_leadershiplevel(3);
        c->set_energy(10);
        c->set_gold1(10);
        c->set_diamondres(100);
        c->mutable_vip()->set_level(2);
        Player::instance().charInfo = c;
        // Every request ends in sent instead of on a network. The body arrives as a string_view,
        // so it is copied to outlive the call; a request without a body is kept as an empty
        // string.
        korvane::ProtoBuilder::setTransport([this](int id, std::optional<std::string_view> body) {
            sent.emplace_back(id, body ? std::string(*body) : std::string());
        });
    }
    // The transport lambda captures this fixture, so it is taken out before the fixture is
    // destroyed; otherwise a later request would write into a dead vector.
    void TearDown() override {
        korvane::ProtoBuilder::setTransport(nullptr);
        ViewsTest::TearDown();
        korvane::GConfig::reset();
    }
    // Replaces the whole stock at base rather than adding to it, so a second call in one test sets
    // a new stock and an empty list leaves none.
    void tanks(std::initializer_list<std::pair<int, int>> stacks) {
        c->mutable_tanksatbase()->clear_tanks();
        for (auto [id, count] : stacks) {
            auto* t = c->mutable_tanksatbase()->add_tanks();
            t->set_id(id);
            t->set_count(count);
        }
    }
    // Adds a troop 150 s into a 600 s stretch, so a quarter is done and 450 s are left. The server
    // time is in seconds and the stored times in milliseconds, hence the factor 1000. The returned
    // pointer belongs to the queue and lets a caller set further fields.
    korvane::proto::MovingTroopProto* moving(int type, int status, std::int64_t uniqid) {
        auto* t = c->mutable_movingtroopsqueue()->add_movingtroops();
        const auto now = Player::instance().getServerTime();
        t->set_uniqid(uniqid);
        t->set_type(type);
        t->set_status(status);
        t->set_starttime((now - 150) * 1000);
        t->set_endtime((now + 450) * 1000);
        t->set_targetx(120);
        t->set_targety(455);
        return t;
    }
    // Opens the screen through the registry and makes it the one the other helpers look at.
    // Without arguments it gets an empty record, which the screen takes as home defence.
    std::shared_ptr<ArmyLayer> open(Value args = Value::record()) {
        army = std::dynamic_pointer_cast<ArmyLayer>(LayerManager::createLayer("ArmyLayer", nullptr, args));
        EXPECT_NE(army, nullptr);
        step(0);
        return army;
    }
    std::string text(int page, const std::string& name) const {
        auto t = std::dynamic_pointer_cast<engine::ui::Text>(army->inPanel(page, name));
        return t ? t->getString() : std::string("<none>");
    }
    std::string title(const engine::NodePtr& node) const {
        auto b = std::dynamic_pointer_cast<engine::ui::Button>(node);
        return b ? b->getTitleText() : std::string("<none>");
    }
    // The numbers of the last request of that id.
    std::vector<int> lastInts(int id) const {
        // Searches from the newest request backwards, so earlier requests with the same id don't
        // hide the last one. An id that was never sent gives an empty list, and so does a body
        // without values.
        for (auto it = sent.rbegin(); it != sent.rend(); ++it)
            if (it->first == id) {
                korvane::proto::IntValuesProto m;
                m.ParseFromString(it->second);
                return {m.values().begin(), m.values().end()};
            }
        return {};
    }
    // Counts over the whole test: sent is not cleared between openings, so a test that sends in
    // several phases must expect the running total.
    std::size_t count(int id) const {
        return static_cast<std::size_t>(
            std::count_if(sent.begin(), sent.end(), [id](const auto& s) { return s.first == id; }));
    }
    // The assertion leaves only this helper. The test itself goes on after a missing node, with
    // the failure recorded under the node's name.
    void press(const std::string& name, int page = 1) {
        auto node = army->inPanel(page, name);
        ASSERT_NE(node, nullptr) << name;
        tap(*node);
    }
    // The newest notice stays the newest until another is shown, so an expected text proves a new
    // notice only if the one before it was different.
    std::string lastNotice() const {
        const auto& n = LayerManager::notices();
        return n.empty() ? std::string() : n.back();
    }

    // The same object as Player's charInfo: a change made here after the opening is what the
    // screen finds at its next read, with no setter or event in between.
    std::shared_ptr<korvane::CharInfoProto> c;
    std::shared_ptr<ArmyLayer> army;
    // Request id and serialized body, in the order of sending.
    std::vector<std::pair<int, std::string>> sent;
};

// Three openings in a row: home, a world tile, home again. The last one shows that target, travel
// time and button are taken from the new arguments and not kept from the opening before.
TEST_F(ArmyLayerTest, OpeningWithNothingTargetsTheBaseAndAWorldTargetGetsItsTravelTime) {
    tanks({{100001, 20}});
    open();
    EXPECT_EQ(army->targetType(), "homeDefend");
    EXPECT_EQ(army->targetText(), TT(korvane::txt::army::MyBase).text() + "(100,100)");
    EXPECT_EQ(army->timeText(), "0h0m0s");
    EXPECT_EQ(army->page(), 1);
    ASSERT_NE(army->sendButton(), nullptr);
    EXPECT_EQ(army->sendButton()->getName(), "btnDefend");
    EXPECT_EQ(title(army->sendButton()), TT(korvane::txt::army::Defend).text());
    EXPECT_EQ(text(1, "labTargetInfo"), army->targetText());
    // Filled at once with the strongest troop; the toggle then offers the heaviest load.
    EXPECT_FALSE(army->troopsView(1)->isEmpty(1));
    // The toggle is titled with the fill its next press will make, not with the one on show: the
    // strongest troop is in the slots, so the title offers the maximum load.
    EXPECT_EQ(title(army->inPanel(1, "btnMaxFighting")), TT(korvane::txt::army::MaxLoad).text());
    LayerManager::removeLayer("ArmyLayer");

    // VIP 2 gives 0.2 map speed: 220 s become 183 s.
    open(Value::record({{"targetType", "worldPos"},
                        {"target", "Rook"},
                        {"pos", Value::record({{"x", 103}, {"y", 104}})},
                        {"btnName", 1844}}));
    EXPECT_EQ(army->targetText(), "Rook(103,104)");
    // 220 s divided by 1.2 is 183.3 s, cut to 183 s, which is 3 minutes and 3 seconds.
    EXPECT_EQ(army->timeText(), "0h3m3s");
    EXPECT_EQ(army->sendButton()->getName(), "fight");
    EXPECT_EQ(title(army->sendButton()), TT(korvane::txt::army::Attack).text());
    LayerManager::removeLayer("ArmyLayer");

    // The next opening forgets the world tile.
    EXPECT_EQ(open(), LayerManager::live("ArmyLayer"));
    EXPECT_EQ(army->timeText(), "0h0m0s");
    EXPECT_EQ(army->sendButton()->getName(), "btnDefend");
}

// Checks the number list of a march field by field, first without a general and without a benefit
// slot, then with both.
TEST_F(ArmyLayerTest, WorldMarchBodiesEndInTheGeneralAndTheBenefitSlot) {
    tanks({{100001, 20}});
    open(Value::record({{"targetType", "worldPos"},
                        {"target", "Mine"},
                        {"pos", Value::record({{"x", 120}, {"y", 455}})},
                        {"btnName", 1844}}));
    auto* view = army->troopsView(1);
    // The opening has already filled the slots, so they are emptied first; the request then holds
    // just the one stack placed by hand.
    view->resetTroops();
    korvane::proto::TroopUnitProto u;
    u.set_slotid(2);
    u.mutable_tankinfo()->set_id(100001);
    u.mutable_tankinfo()->set_count(7);
    view->showUnit(2, u);
    tap(*army->sendButton());
    // Read in order: target 120,455; one stack; its slot, tank and count; -1 for no general; 999
    // because the arguments named no benefit slot. The view counts slots from 1 and the request
    // from 0, so slot 2 goes out as 1.
    EXPECT_EQ(lastInts(svr::C2S_MAP_SEND_TROOP_2_NODE), (std::vector<int>{120, 455, 1, 1, 100001, 7, -1, 999}));
    EXPECT_EQ(count(svr::C2S_MAP_SEND_TROOP_2_NODE), 1u);
    LayerManager::removeLayer("ArmyLayer");
    // No server answers in this test, so the loading mask is taken down by hand before the next
    // opening.
    LayerManager::removeLoading();

    // Into benefit slot 2 of a castle, with a general card of level 5.
    auto* card = c->mutable_generalcards()->add_generalcards();
    card->set_instid(4);
    card->set_staticid(500001);
    card->set_level(5);
    open(Value::record({{"targetType", "worldPos"},
                        {"target", "Castle"},
                        {"pos", Value::record({{"x", 300}, {"y", 300}})},
                        {"btnName", 1844},
                        {"atkType", 2}}));
    army->troopsView(1)->resetTroops();
    // The unit still says slot 2 but is shown in slot 1, and the request below carries 0: the
    // place on the screen decides, not the unit's own slot id.
    army->troopsView(1)->showUnit(1, u);
    // Despite its name, staticid holds the card's instance id here: 4, not 500001. The general was
    // chosen by the opening itself, and emptying the tank slots did not remove it.
    ASSERT_EQ(army->chosenGeneral(1).staticid, 4);
    tap(*army->sendButton());
    // With a general, the single -1 becomes two numbers, instance id 4 and level 5, and the
    // benefit slot 2 from atkType follows. The list is therefore one longer than the one without a
    // general.
    EXPECT_EQ(lastInts(svr::C2S_MAP_SEND_TROOP_2_NODE), (std::vector<int>{300, 300, 1, 0, 100001, 7, 4, 5, 2}));
}

TEST_F(ArmyLayerTest, WorldMarchRefusalsSendNothing) {
    tanks({{100001, 20}});
    const auto world = Value::record({{"targetType", "worldPos"},
                                      {"target", "Mine"},
                                      {"pos", Value::record({{"x", 120}, {"y", 455}})},
                                      {"btnName", 1844},
                                      {"isInNoWarProtection", true}});
    open(world);
    // Protected base: the confirmation, and nothing sent when it is not confirmed.
    tap(*army->sendButton());
    EXPECT_EQ(count(svr::C2S_MAP_SEND_TROOP_2_NODE), 0u);
    auto box = std::dynamic_pointer_cast<korvane::MessageBox>(army->getChildByName("Popup11"));
    ASSERT_NE(box, nullptr);
    // The box is removed without pressing either of its buttons, so the march is neither confirmed
    // nor declined.
    box->removeFromParent(true);
    LayerManager::removeLayer("ArmyLayer");

    // One row per refusal: a label for the failure trace, the change that causes the refusal, and
    // the notice the player should then see.
    struct Case {
        const char* what;
        std::function<void()> arrange;
        std::string notice;
    };
    const Case cases[] = {
        {"empty troop", [this] { army->troopsView(1)->resetTroops(); }, TT(korvane::txt::army::PutLeastOneTank).text()},
        {"at the cap",
         [this] {
             // Four troops of the normal type are enough to reach the cap of this VIP 2 player.
             // The notice puts the name of the troop type before the limit text.
             for (int k = 0; k < 4; ++k) moving(MT::Normal, TS::OnWay2Target, 10 + k);
         },
         TT(korvane::txt::army::Normal).text() + TT(korvane::txt::army::TroopsVIPLevelLimit).text()},
        {"no energy", [this] { c->set_energy(0); }, TT(korvane::txt::army::NoEnergyLeft).text()},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // Each case starts with energy and an empty queue. Without this the four troops of the cap
        // case would still be there in the next one, and the march would be refused for the cap
        // instead of for the missing energy.
        c->set_energy(10);
        c->mutable_movingtroopsqueue()->clear_movingtroops();
        open(Value::record({{"targetType", "worldPos"},
                            {"target", "Mine"},
                            {"pos", Value::record({{"x", 120}, {"y", 455}})},
                            {"btnName", 1844}}));
        // Runs after the opening because the first case empties the slots of the live screen; the
        // other two change player data, which the screen must therefore read when the button is
        // pressed.
        k.arrange();
        tap(*army->sendButton());
        EXPECT_EQ(count(svr::C2S_MAP_SEND_TROOP_2_NODE), 0u);
        EXPECT_EQ(lastNotice(), k.notice);
        LayerManager::removeLayer("ArmyLayer");
    }
}

// A defence without tanks is a valid request, unlike a march or a template, which both need at
// least one tank.
TEST_F(ArmyLayerTest, HomeDefenceWithEmptySlotsIsSentAndItsAnswerClosesTheScreen) {
    open();  // no tanks at base: notice 2408 and six empty slots
    EXPECT_EQ(lastNotice(), TT(korvane::txt::army::NoTanksBase).text());
    EXPECT_EQ(text(1, "labCountInfo"), "0/" + std::to_string(army->perCount() * 6));
    tap(*army->sendButton());
    // Type 1, then zero stacks, then two times -1 for the missing general. This body always gives
    // the general two places, where the world march writes a single -1.
    EXPECT_EQ(lastInts(svr::C2S_SET_STATIC_TROOP), (std::vector<int>{1, 0, -1, -1}));
    // The answer is played in two steps, first into the player's model and then as an event to the
    // screen, so that the screen finds the new state when it reacts. An answer of type 1 closes
    // it.
    korvane::proto::StaticTroopProto answer;
    answer.set_type(1);
    Player::instance().troops.onStaticTroopSet(answer);
    auto reply = std::make_shared<korvane::proto::StaticTroopProto>(answer);
    korvane::globalDispatcher().dispatch(svr::S2C_STATIC_TROOP_WAS_SET, engine::MessagePtr(reply));
    EXPECT_EQ(lastNotice(), TT(korvane::txt::army::DefenceTroopSet).text());
    EXPECT_FALSE(LayerManager::isShowing("ArmyLayer"));
}

// The stored template asks for 30 tanks in each of two slots, 60 in all. Stocks of 50 and then 70
// lie on either side of that, so the same load is first refused and later accepted.
TEST_F(ArmyLayerTest, TemplatePageStoresAndPageOneLoadsWithinTheStock) {
    tanks({{100001, 50}});
    auto* tmpl = c->mutable_statictrooptemplate()->add_troops();
    tmpl->set_type(2);
    // The stored slots count from 0, so 0 and 3 appear as the view's slots 1 and 4.
    for (int slot : {0, 3}) {
        auto* u = tmpl->add_units();
        u->set_slotid(slot);
        u->mutable_tankinfo()->set_id(100001);
        u->mutable_tankinfo()->set_count(30);
    }
    open();
    press("btnFrom");
    EXPECT_EQ(lastNotice(), TT(korvane::txt::army::BaseTooFewTanks).text());  // 60 asked, 50 held

    tap(*army->child("btnSetForm"));
    EXPECT_EQ(army->page(), 4);
    auto* form = army->troopsView(4);
    EXPECT_FALSE(form->isEmpty(1));
    EXPECT_FALSE(form->isEmpty(4));
    EXPECT_TRUE(form->isEmpty(2));
    press("btnDef", 4);
    // Type 2, two stacks, then slot, tank and count for each: 0, 100001, 30 and 3, 100001, 30; no
    // general ends it. The 60 tanks go out although 50 are held: the stock limits loading a
    // template, not saving one.
    EXPECT_EQ(lastInts(svr::C2S_SET_STATIC_TROOP), (std::vector<int>{2, 2, 0, 100001, 30, 3, 100001, 30, -1, -1}));
    korvane::globalDispatcher().dispatch(svr::S2C_STATIC_TROOP_WAS_SET,
                                         engine::MessagePtr(std::make_shared<korvane::proto::StaticTroopProto>(*tmpl)));
    EXPECT_EQ(lastNotice(), TT(korvane::txt::army::TemplateSaved).text());
    // An answer of type 2 confirms the template and leaves the screen open, where the answer of
    // type 1 for the home defence closes it.
    EXPECT_TRUE(LayerManager::isShowing("ArmyLayer"));

    form->resetTroops();
    press("btnDef", 4);
    EXPECT_EQ(lastNotice(), TT(korvane::txt::army::PutLeastOneTankIn).text());

    tanks({{100001, 70}});
    tap(*army->child("btnSetArmy"));
    press("btnFrom");
    // The list of shown troops is indexed from 0 and isEmpty counts from 1: index 3 is the view's
    // slot 4, and the 2 on the next line is its second slot.
    EXPECT_EQ(army->troopsView(1)->getShowingTroops()[3].tankinfo().count(), 30);
    EXPECT_TRUE(army->troopsView(1)->isEmpty(2));
}

// The player is one crystal and one gold short of repairing everything. Each shortage is answered
// in its own way: crystal with a notice, gold with a popup.
TEST_F(ArmyLayerTest, RepairAllWithCrystalOneShortIsRefused) {
    auto* r = c->mutable_tankstorepair()->add_tanks();
    r->set_id(100001);
    r->set_count(41);  // 41 crystal, 4 gold
    c->set_diamondres(40);
    c->set_gold1(3);
    open();
    tap(*army->child("btnFixTank"));
    EXPECT_EQ(army->crystalTotal(), 41);
    EXPECT_EQ(army->goldTotal(), 4);
    EXPECT_EQ(text(3, "labMoneyCount"), "41");
    press("btnMoneyFix", 3);
    EXPECT_EQ(lastNotice(), TT(korvane::txt::army::NotEnoughDiamondsRepair).text());
    EXPECT_EQ(count(svr::C2S_REPAIR_TANK), 0u);
    press("btnCoinFix", 3);
    EXPECT_EQ(count(svr::C2S_REPAIR_TANK), 0u);
    ASSERT_NE(LayerManager::getModal("GoldNotEnoughLayer"), nullptr);
    LayerManager::getModal("GoldNotEnoughLayer")->removeFromParent(true);

    c->set_diamondres(41);
    press("btnMoneyFix", 3);
    // Exactly 41 crystal pay for 41, so the limit itself is enough. In the request the first 0
    // stands for all tanks in place of a tank id, and the second 0 for payment in crystal.
    EXPECT_EQ(lastInts(svr::C2S_REPAIR_TANK), (std::vector<int>{0, 0}));
    // The server's count change for tank 0 empties the list.
    Player::instance().production.onRepairTankCountChanged(0, 0);
    // The model was changed on the line before; the event only tells the screen to rebuild its
    // rows and totals from it.
    korvane::globalDispatcher().dispatch(svr::S2C_REPAIR_TANK_COUNT_CHANGED, 0, 0);
    EXPECT_TRUE(army->repairRows().empty());
    EXPECT_EQ(army->crystalTotal(), 0);
}

// The queue holds normal, empire, normal in that order. The page shows the empire group first and
// keeps the queue's order inside the normal group, so rows 3 and 4 are troops 1 and 3.
TEST_F(ArmyLayerTest, MovingTroopsAreGroupedAndRecalledByTheirStatus) {
    moving(MT::Normal, TS::OnWay2Target, 1);
    moving(MT::TopEmpire, TS::OnHoldInNodeWait4Battle, 2);
    moving(MT::Normal, TS::CollectFull, 3)->set_collectcapacity(8000);
    open();
    tap(*army->child("btnDoTask"));
    auto list = army->movingList();
    ASSERT_NE(list, nullptr);
    const auto& items = list->getItems();
    ASSERT_EQ(items.size(), 5u);  // header, empire row, header, two normal rows
    auto header = [&](std::size_t i) {
        auto t = std::dynamic_pointer_cast<engine::ui::Text>(items[i]->getChildByName("labHeader"));
        return t ? t->getString() : std::string();
    };
    EXPECT_EQ(header(0), TT(korvane::txt::army::EmpireTroops).text());
    EXPECT_EQ(header(2), TT(korvane::txt::army::Troops).text());
    auto timeOf = [&](std::size_t i) {
        return std::dynamic_pointer_cast<engine::ui::Text>(items[i]->getChildByName("labTime"))->getString();
    };
    // The 450 s left of the journey are 7 minutes and 30 seconds. Rows that aren't travelling show
    // something else in the same label: a state, or the load against the capacity.
    EXPECT_EQ(timeOf(3), "07m30s");
    EXPECT_EQ(timeOf(1), TT(korvane::txt::army::WaitingBattle).text());
    EXPECT_EQ(timeOf(4), "8.00K/8.00K");
    auto bar = std::dynamic_pointer_cast<engine::ui::LoadingBar>(
        items[3]->getChildByName("imgBarBg")->getChildByName("bar"));
    // 150 s of 600 s have passed, which is 25 percent.
    EXPECT_FLOAT_EQ(bar->getPercent(), 25);

    // The full troop goes home at once; the marching one asks first.
    tap(*items[4]->getChildByName("btnBack"));
    EXPECT_EQ(count(svr::C2S_MAP_RETURN_TROOP_NOW), 1u);
    // A troop still on its way to the target has its recall button hidden. The question before a
    // recall is tested below with a troop that is still collecting.
    ASSERT_FALSE(items[3]->getChildByName("btnBack")->isVisible());
    // The new troop and the changed status reach the page only with the event below, which makes
    // it rebuild its list.
    moving(MT::Normal, TS::CollectingResource, 4);
    Player::instance().charInfo->mutable_movingtroopsqueue()->mutable_movingtroops(0)->set_status(TS::OnWayBackBase);
    korvane::globalDispatcher().dispatch(svr::S2C_TROOP_STATUS_CHANGED, 0);
    const auto& again = list->getItems();
    // Two headers, one empire row and now three normal rows. The rows are looked up again after
    // the rebuild, and the collecting troop, added last, is the last of them.
    ASSERT_EQ(again.size(), 6u);
    tap(*again[5]->getChildByName("btnBack"));
    // The one recall counted here is the earlier one of the full troop: for the collecting troop a
    // box has opened and nothing has been sent yet.
    EXPECT_EQ(count(svr::C2S_MAP_RETURN_TROOP_NOW), 1u);
    EXPECT_NE(army->getChildByName("Popup11"), nullptr);
}

// Three targets share the screen's first page: a mission, the sweep of the same mission, and a
// cross war fort. Each brings its own button, its own checks and its own way out.
TEST_F(ArmyLayerTest, MissionSweepAndCrossWarSendTheirOwnRequests) {
    tanks({{100001, 20}});
    const auto mission = Value::record(
        {{"targetType", "pve"},
         {"missionData",
          Value::record({{"chapterId", 101}, {"instanceId", 10101}, {"name", "Mission 1-1"}, {"skipView", true}})}});
    open(mission);
    EXPECT_EQ(army->targetText(), "Mission 1-1");
    EXPECT_EQ(army->sendButton()->getName(), "fightMission");
    army->troopsView(1)->resetTroops();
    tap(*army->sendButton());
    EXPECT_EQ(lastNotice(), TT(korvane::txt::army::PutLeastOneTankInTroop).text());
    korvane::proto::TroopUnitProto u;
    u.mutable_tankinfo()->set_id(100001);
    u.mutable_tankinfo()->set_count(5);
    army->troopsView(1)->showUnit(3, u);
    tap(*army->sendButton());
    // The body starts with the mission's instance id and ends with -1, -1 for no general, as the
    // home defence does. The tanks stand in the view's slot 3, which goes out as 2.
    EXPECT_EQ(lastInts(svr::C2S_ENTER_INSTANCE), (std::vector<int>{10101, 1, 1, 2, 100001, 5, -1, -1}));
    LayerManager::removeLoading();
    LayerManager::removeLoadingEx("ack");
    LayerManager::removeLayer("ArmyLayer");

    // The sweep: chapter 101 is a main-line chapter, so 10 rounds; the screen sends nothing itself. A recording
    // stand-in takes the sweep window's place, which would start sending rounds.
    LayerManager::add<korvane::StandIn<"PopupSweepResult">>("PopupSweepResult", "StandInScreen.csb");
    open(mission);
    // Swaps the send button for the sweep button on page 1, for the mission the screen was opened
    // with.
    army->showSweep();
    EXPECT_FALSE(army->sendButton()->isVisible());
    EXPECT_EQ(title(army->inPanel(1, "btnSweep")), TT(korvane::txt::army::Sweep).text());
    press("btnSweep");
    auto sweep = std::dynamic_pointer_cast<korvane::StandInScreen>(LayerManager::getModal("PopupSweepResult"));
    ASSERT_NE(sweep, nullptr);
    // The sweep window receives the instance id as its first argument and the number of rounds as
    // its fourth.
    EXPECT_EQ(sweep->args()[0].asInt(), 10101);
    EXPECT_EQ(sweep->args()[3].asInt(), 10);
    sweep->removeFromParent(true);
    LayerManager::removeLayer("ArmyLayer");

    // Cross war: fort 2 is no edge fort (nothing sent, the screen stays); fort 1 is, and the screen closes.
    for (int fort : {2, 1}) {
        // The troop filled in at the opening is used as it is, so the two passes differ only in
        // the fort.
        open(Value::record({{"targetType", "crossWar"}, {"target", "Fort"}, {"targetId", fort}, {"roomid", 7}}));
        EXPECT_EQ(army->targetText(), "Fort");
        EXPECT_EQ(title(army->sendButton()), TT(korvane::txt::army::Attack).text());
        tap(*army->sendButton());
    }
    // The count covers both passes: fort 2 sent nothing, and the one request starts with fort 1
    // and room 7. The screen closes on sending, with no answer played in.
    EXPECT_EQ(count(svr::C2S_CROSS_SEND_TROOP_2_EDGENODE), 1u);
    EXPECT_EQ(lastInts(svr::C2S_CROSS_SEND_TROOP_2_EDGENODE)[0], 1);
    EXPECT_EQ(lastInts(svr::C2S_CROSS_SEND_TROOP_2_EDGENODE)[1], 7);
    EXPECT_FALSE(LayerManager::isShowing("ArmyLayer"));
}

// ---- the flows that lead out of the screen and back --------------------------------------------------

using viewstest::WorldViewsDouble;

// Adds what the longer flows need to the same player and recorder: general cards, real touches for
// dragging, and ways into the screens that open from this one.
class ArmyFlowsTest : public ArmyLayerTest {
protected:
    // A card carries two ids. The static id names the general and is what the formation view
    // reports; the instance id names this one card and is what chosenGeneral reports.
    korvane::proto::GeneralCardProto* card(int staticId, int instId, int level) {
        auto* g = c->mutable_generalcards()->add_generalcards();
        g->set_staticid(staticId);
        g->set_instid(instId);
        g->set_level(level);
        return g;
    }
    engine::Vec2 centreOf(int page, int slot) const {
        auto* n = army->troopsView(page)->slotNode(slot);
        return n->convertToScreenSpace({n->getContentSize().width / 2, n->getContentSize().height / 2});
    }
    // Each phase uses touch id 0, so a run of calls is one finger's gesture and goes through the
    // engine's own dispatcher.
    static void touch(engine::TouchPhase phase, engine::Vec2 at) {
        engine::Director::instance().getEventDispatcher().dispatchTouches(phase, {{0, at}});
    }
    // Both centres are read before the finger goes down, so a slot that moves with the drag can't
    // shift the goal. The finger passes the halfway point before it reaches the target slot.
    void drag(int page, int from, int to) {
        const auto a = centreOf(page, from), b = centreOf(page, to);
        touch(engine::TouchPhase::Began, a);
        touch(engine::TouchPhase::Moved, a + (b - a) * 0.5f);
        touch(engine::TouchPhase::Moved, b);
        touch(engine::TouchPhase::Ended, b);
    }
    // The figures a page should show for what its formation holds now.
    std::string equipPowerOf(int page) const {
        // Works the figure out anew from the tanks and the general on show and formats it for
        // comparison with the label, so a label left over from an earlier formation is noticed.
        auto* v = army->troopsView(page);
        const auto shown = v->getShowingGeneralStaticId();
        const auto power = korvane::PowerHelper().getTroopsPower(
            v->getShowingTroops(), shown ? std::optional<int>(static_cast<int>(*shown)) : std::nullopt);
        return korvane::UtilTools::resFormat(power.equipPower);
    }
    // An empty slot filled through the picker with what it offers first.
    void pick(int page, int slot) {
        // Works only on an empty slot: the same tap on a filled one empties it and opens no
        // picker. A failed assertion ends just this helper, so callers check the slot afterwards.
        army->onSlotTap(page, slot);
        auto picker = LayerManager::getModal("ChooseArmyLayer");
        ASSERT_NE(picker, nullptr);
        tap(*picker->findChildByName("btnOk"));
    }
    std::shared_ptr<korvane::generals::MilitarySchoolLayer> school() const {
        return std::dynamic_pointer_cast<korvane::generals::MilitarySchoolLayer>(
            LayerManager::live("MilitarySchoolLayer"));
    }
    // Opens the card of the school's row of that general and returns it.
    std::shared_ptr<korvane::generals::GeneralPropertyLayer> cardOf(std::int64_t staticId) {
        // The rows carry the general's static id as their tag. The matching row gets the end of a
        // touch directly, without a position on the screen. The result is null if the school isn't
        // open or no card window has appeared.
        auto s = school();
        if (!s) return nullptr;
        for (std::size_t i = 0; i < s->list()->getItems().size(); ++i) {
            auto* item = s->list()->getItem(i);
            if (item && item->getTag() == staticId) s->touchRow(item, engine::ui::TouchEventType::Ended);
        }
        return std::dynamic_pointer_cast<korvane::generals::GeneralPropertyLayer>(
            LayerManager::getModal("GeneralPropertyLayer"));
    }
};

TEST_F(ArmyFlowsTest, TaskJumpOpensTheRepairPageUnlessTheScreenIsStacked) {
    namespace G = korvane::TaskGo;
    auto* r = c->mutable_tankstorepair()->add_tanks();
    r->set_id(101);
    r->set_count(3);
    for (auto caller : {G::Caller::TaskScreen, G::Caller::Bar}) {
        SCOPED_TRACE(caller == G::Caller::Bar ? "bar" : "task screen");
        ASSERT_TRUE(
            G::run(caller == G::Caller::Bar ? G::Table::Bar : G::Table::Daily, 906, caller, nlohmann::json::object()));
        step(0);
        // The jump creates the screen, not open(), so it has to be fetched from the registry
        // before the helpers can use it.
        army = std::dynamic_pointer_cast<ArmyLayer>(LayerManager::live("ArmyLayer"));
        ASSERT_NE(army, nullptr);
        EXPECT_TRUE(LayerManager::isShowing("ArmyLayer"));
        EXPECT_EQ(army->page(), 3);
        EXPECT_TRUE(army->panel(3)->isVisible());
        EXPECT_FALSE(army->panel(1)->isVisible());
        ASSERT_EQ(army->repairRows().size(), 1u);
        // On the stack already: the jump leaves the screen on the page the player chose.
        tap(*army->child("btnSetForm"));
        // Done in both passes with the table of daily tasks, so only the caller differs. The
        // player is on page 4, and a jump that went through again would bring page 3 back.
        G::run(G::Table::Daily, 906, caller, nlohmann::json::object());
        step(0);
        EXPECT_EQ(army->page(), 4);
        // Takes the screen off the stack, so the second caller starts from the same state as the
        // first.
        LayerManager::removeLayer("ArmyLayer");
    }
}

TEST_F(ArmyFlowsTest, TheSchoolHandsBackAFreeCardOrStaysOpenWithANotice) {
    tanks({{100001, 20}});
    card(500001, 7, 4);
    open();
    // The best free general is shown at once; a tap on it takes it out of the troop.
    ASSERT_EQ(army->chosenGeneral(1).staticid, 7);
    // The tap works as a toggle: with a general in place it removes the card, and with none it
    // opens the school. The tests below rely on this to reach the school in two taps.
    army->onGeneralTap(1);
    EXPECT_EQ(army->chosenGeneral(1).staticid, -1);
    EXPECT_FALSE(army->troopsView(1)->getShowingGeneralStaticId());
    EXPECT_EQ(text(1, "labSirdarInfo"), "0");

    // The empty slot opens the school as a chooser; its card's battle button hands the card back.
    army->onGeneralTap(1);
    // The school is looked for only after some time has run, since its opening is not finished
    // within the tap.
    advance(0.2f);
    ASSERT_NE(school(), nullptr);
    EXPECT_TRUE(school()->choosing());
    auto popup = cardOf(500001);
    ASSERT_NE(popup, nullptr);
    tap(*popup->child("btnBattle"));
    advance(0.4f);
    // The choice and the view must name the same card by different ids: instance id 7 in the
    // choice, static id 500001 in the formation.
    EXPECT_EQ(army->chosenGeneral(1).staticid, 7);
    EXPECT_EQ(army->chosenGeneral(1).level, 4);
    EXPECT_EQ(army->troopsView(1)->getShowingGeneralStaticId(), std::optional<std::int64_t>(500001));
    EXPECT_NE(text(1, "labSirdarInfo"), "0");
    EXPECT_FALSE(LayerManager::isShowing("MilitarySchoolLayer"));
    tap(*army->sendButton());
    // The last number is the general's level, 4, where a troop without a general ends in -1.
    EXPECT_EQ(lastInts(svr::C2S_SET_STATIC_TROOP).back(), 4);
    LayerManager::removeLoading();

    // The card went on a march while its window was open: nothing comes back, the school stays with 9853.
    army->onGeneralTap(1);
    // The first of the two taps removes the general that came back, the second opens the school
    // for the empty place.
    army->onGeneralTap(1);
    advance(0.2f);
    popup = cardOf(500001);
    ASSERT_NE(popup, nullptr);
    // The card is put on a march after its window has opened, so the refusal shows that the battle
    // button looks at the card when pressed and not at what the window first showed.
    c->mutable_generalcards()->mutable_generalcards(0)->set_movingtroopuniqid(5001);
    tap(*popup->child("btnBattle"));
    advance(0.2f);
    EXPECT_EQ(lastNotice(), TT(korvane::txt::army::EveryCardGeneralBusy).text());
    EXPECT_TRUE(LayerManager::isShowing("MilitarySchoolLayer"));
    EXPECT_EQ(army->chosenGeneral(1).staticid, -1);
    EXPECT_FALSE(army->troopsView(1)->getShowingGeneralStaticId());
}

// The equipment belongs to position 4 and not to a tank, so one stack gives 0 in any other slot
// and more in this one. Moving it in or out shows whether the figures were worked out again.
TEST_F(ArmyFlowsTest, ASwapRecomputesTheFiguresOfItsOwnPage) {
    tanks({{100001, 20}, {100002, 20}});
    // Attack equipment on position 4 only: the equipment power follows the tank that stands there.
    auto* e = c->mutable_equips()->add_equips();
    e->set_id(3004);
    e->set_instid(1);
    e->set_level(3);
    e->set_ownerpositionid(4);
    open();
    auto* v = army->troopsView(1);
    // Clears what the opening filled in. The check comes first because a tap on an empty slot
    // would open the picker.
    for (int s = 1; s <= 6; ++s)
        if (!v->isEmpty(s)) army->onSlotTap(1, s);  // a filled slot empties
    pick(1, 1);
    ASSERT_FALSE(v->isEmpty(1));
    EXPECT_EQ(text(1, "labEquipInfo"), "0");

    drag(1, 1, 4);
    // The swap needs time to finish after the finger is lifted, so slots and figures are compared
    // only after 0.3 s.
    advance(0.3f);
    EXPECT_FALSE(v->isEmpty(4));
    EXPECT_TRUE(v->isEmpty(1));
    const std::string pageOne = text(1, "labEquipInfo");
    EXPECT_NE(pageOne, "0");
    EXPECT_EQ(pageOne, equipPowerOf(1));

    // Page 4's swap changes page 4's figures and leaves page 1's.
    tap(*army->child("btnSetForm"));
    auto* form = army->troopsView(4);
    // Page 4 goes the other way: its stack starts on position 4 with a figure above 0 and leaves
    // it for slot 2, which brings the figure to 0 while page 1 keeps its own.
    pick(4, 4);
    ASSERT_FALSE(form->isEmpty(4));
    const std::string before = text(4, "labEquipInfo");
    EXPECT_NE(before, "0");
    EXPECT_EQ(before, equipPowerOf(4));
    drag(4, 4, 2);
    advance(0.3f);
    EXPECT_FALSE(form->isEmpty(2));
    EXPECT_EQ(text(4, "labEquipInfo"), "0");
    EXPECT_EQ(text(1, "labEquipInfo"), pageOne);
}

// The template page does not fill itself at the opening, so its toggle has a third title: first
// auto fill, then maximum load and maximum power by turns.
TEST_F(ArmyFlowsTest, TemplatePageAutoFillTogglesAndLeavesItsSlotsWithoutTanks) {
    tanks({{100001, 20}, {100005, 10}});
    open();
    tap(*army->child("btnSetForm"));
    auto* form = army->troopsView(4);
    for (int s = 1; s <= 6; ++s) EXPECT_TRUE(form->isEmpty(s)) << s;
    EXPECT_EQ(title(army->inPanel(4, "btnMax")), TT(korvane::txt::army::AutoFill).text());
    press("btnMax", 4);
    EXPECT_FALSE(form->isEmpty(1));
    EXPECT_EQ(title(army->inPanel(4, "btnMax")), TT(korvane::txt::army::MaxLoad).text());
    // A copy of the strongest fill, kept to compare with the fill after the next opening.
    const auto strongest = form->getShowingTroops();
    press("btnMax", 4);
    EXPECT_EQ(title(army->inPanel(4, "btnMax")), TT(korvane::txt::army::MaxPower).text());
    EXPECT_FALSE(form->isEmpty(1));
    // Page 1 keeps its own troop and toggle.
    EXPECT_EQ(title(army->inPanel(1, "btnMaxFighting")), TT(korvane::txt::army::MaxLoad).text());

    // A new opening titles the toggle afresh although its next fill is the strongest troop again.
    LayerManager::removeLayer("ArmyLayer");
    open();
    tap(*army->child("btnSetForm"));
    EXPECT_EQ(title(army->inPanel(4, "btnMax")), TT(korvane::txt::army::AutoFill).text());
    press("btnMax", 4);
    EXPECT_EQ(title(army->inPanel(4, "btnMax")), TT(korvane::txt::army::MaxLoad).text());
    EXPECT_EQ(form->getShowingTroops()[0].tankinfo().id(), strongest[0].tankinfo().id());

    // No tanks at base: notice 2408 and page 4 as it was.
    const auto shown = form->getShowingTroops();
    // With no stock the press gives a notice and counts as no step: the title stays at maximum
    // load, where a successful press would have moved it on to maximum power.
    tanks({});
    press("btnMax", 4);
    EXPECT_EQ(lastNotice(), TT(korvane::txt::army::NoTanksBase).text());
    EXPECT_EQ(form->getShowingTroops()[0].tankinfo().count(), shown[0].tankinfo().count());
    EXPECT_FALSE(form->isEmpty(1));
    EXPECT_EQ(title(army->inPanel(4, "btnMax")), TT(korvane::txt::army::MaxLoad).text());
}

// Two sources speed up the march: the 0.2 of VIP 2 shows as +20% and the technology at level 3 as
// +15%. The row and its dialog must give them in the same order and colours.
TEST_F(ArmyFlowsTest, BonusLineShowsEachSourceInItsColourAndItsDialogListsThem) {
    auto* tech = c->mutable_technologies()->add_techs();
    tech->set_id(korvane::mdl::TechType::EngineRefine);
    tech->set_level(3);
    moving(MT::Normal, TS::OnWay2Target, 1);
    open();
    tap(*army->child("btnDoTask"));
    const auto& items = army->movingList()->getItems();
    ASSERT_EQ(items.size(), 2u);
    auto line = items[1]->getChildByName("bonusLine");
    ASSERT_NE(line, nullptr);
    std::vector<std::pair<std::string, engine::Color4B>> shown;
    // The line's children need not all be texts, so only those are collected, in their order from
    // left to right in the child list.
    for (const auto& n : line->getChildren())
        if (auto t = std::dynamic_pointer_cast<engine::ui::Text>(n))
            shown.emplace_back(t->getString(), t->getTextColor());
    // The colour constants have no alpha. Full opacity is added so that they can be compared with
    // the labels' colours.
    const auto rgba = [](korvane::Rgb c) { return engine::Color4B{c.r, c.g, c.b, 255}; };
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].first, "+20%");
    EXPECT_EQ(shown[0].second, rgba(korvane::CLR::PURPLE));
    EXPECT_EQ(shown[1].first, "+15%");
    EXPECT_EQ(shown[1].second, rgba(korvane::CLR::BLUE));

    tap(*line);
    auto box = std::dynamic_pointer_cast<korvane::MessageBox>(army->getChildByName("Popup11"));
    ASSERT_NE(box, nullptr);
    // A heading, then one line for each source, each of them ending in a line break, the last one
    // too.
    EXPECT_EQ(box->entry().text(), TT(korvane::txt::army::MarchSpeedBonuses).text() + "\n" +
                                       TT(korvane::txt::army::VIP).text() + ":+20%\n" +
                                       TT(korvane::txt::army::Technology).text() + ":+15%\n");
    std::vector<korvane::Rgb> colours;
    // The entry mixes several kinds of parts. Only segments with a colour of their own are
    // collected, so finding two also shows that the heading has none.
    for (const auto& item : box->entry().rich())
        if (const auto* seg = std::get_if<korvane::Segment>(&item); seg && seg->color) colours.push_back(*seg->color);
    ASSERT_EQ(colours.size(), 2u);
    EXPECT_EQ(rgba(colours[0]), rgba(korvane::CLR::PURPLE));
    EXPECT_EQ(rgba(colours[1]), rgba(korvane::CLR::BLUE));
}

TEST_F(ArmyFlowsTest, TargetLineCentresTheWorldMapAndClosesEveryStackedScreen) {
    // The recording double takes the world screen's name before that screen is created, so the
    // jump to the map reaches the double, which notes the scenes and tiles asked for.
    LayerManager::add<WorldViewsDouble>("GameWorldLayer", "StandInScreen.csb");
    auto world = std::dynamic_pointer_cast<WorldViewsDouble>(LayerManager::createLayer("GameWorldLayer", view));
    ASSERT_NE(world, nullptr);
    moving(MT::Normal, TS::OnWay2Target, 1);
    open();
    tap(*army->child("btnDoTask"));
    const auto& items = army->movingList()->getItems();
    ASSERT_EQ(items.size(), 2u);
    tap(*items[1]->getChildByName("troopDescription"));
    step(0);
    // One scene change and one tile, the target that moving() gives its troops. More or fewer
    // calls would fail as well, because the whole lists are compared.
    EXPECT_EQ(world->shown, (std::vector<korvane::SceneType>{korvane::SceneType::kWorld}));
    EXPECT_EQ(world->tiles, (std::vector<std::pair<int, int>>{{120, 455}}));
    EXPECT_FALSE(LayerManager::isShowing("ArmyLayer"));
    // The army screen is gone from the stack and the world screen, opened before it, is the only
    // one left.
    EXPECT_EQ(LayerManager::stack(), (std::vector<std::string>{"GameWorldLayer"}));
}

// Prices of one stack and of all are kept apart: the player's 10 gold pay for the first stack at
// 10 but not for both at 11, and 4 crystal don't pay for the second at 5.
TEST_F(ArmyFlowsTest, OneStackIsRepairedAtItsOwnPrice) {
    auto damaged = [this](int id, int count) {
        auto* r = c->mutable_tankstorepair()->add_tanks();
        r->set_id(id);
        r->set_count(count);
    };
    damaged(101, 100);  // 10 gold, 100 crystal
    damaged(102, 3);    // 1 gold, 5 crystal
    c->set_gold1(10);
    c->set_diamondres(4);
    open();
    tap(*army->child("btnFixTank"));
    EXPECT_EQ(army->goldTotal(), 11);
    auto list = std::dynamic_pointer_cast<engine::ui::ListView>(army->inPanel(3, "lvfixing"));
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->getItems().size(), 2u);
    // Looks the row up at each call, so a button is never kept across a rebuild of the list.
    auto rowButton = [&](std::size_t row, const char* name) { return list->getItems()[row]->getChildByName(name); };

    // 10 gold repair the 10-gold stack, not all; no mask of the screen's own for one stack.
    tap(*rowButton(0, "btnGold"));
    // The tank's own id takes the place of the 0 that means all, and 1 stands for payment in gold
    // where crystal is 0.
    EXPECT_EQ(lastInts(svr::C2S_REPAIR_TANK), (std::vector<int>{101, 1}));
    EXPECT_EQ(scene().getChildByName("LoadingLayer"), nullptr);
    LayerManager::removeLoadingEx("ack");
    press("btnCoinFix", 3);
    // Still the one request of the single stack. No answer has been played in, so the player still
    // has 10 gold, and the 11 for all are refused with the gold popup.
    EXPECT_EQ(count(svr::C2S_REPAIR_TANK), 1u);
    auto gold = LayerManager::getModal("GoldNotEnoughLayer");
    ASSERT_NE(gold, nullptr);
    gold->removeFromParent(true);

    // 4 crystal do not pay the 5 of the small stack: the resource popup for crystal.
    tap(*rowButton(1, "btnRes"));
    EXPECT_EQ(count(svr::C2S_REPAIR_TANK), 1u);
    auto res = std::dynamic_pointer_cast<korvane::UseResLayer>(LayerManager::getModal("UseResLayer"));
    ASSERT_NE(res, nullptr);
    // The offers to compare with are asked for the stack's whole price of 5, not for the 1 crystal
    // that is missing. They must not be empty, because the first one is read below.
    const auto crystalOffers = korvane::UseResLayer::offersFor(2, 5);
    ASSERT_FALSE(crystalOffers.empty());
    ASSERT_EQ(res->offers().size(), crystalOffers.size());
    EXPECT_EQ(res->offers()[0].itemId, crystalOffers[0].itemId);
    res->removeFromParent(true);
    // Exactly the price is enough for one stack too, and the same button now sends its request.
    c->set_diamondres(5);
    tap(*rowButton(1, "btnRes"));
    EXPECT_EQ(lastInts(svr::C2S_REPAIR_TANK), (std::vector<int>{102, 0}));

    // The answer for one stack rebuilds the list without it.
    Player::instance().production.onRepairTankCountChanged(102, 0);
    // The event names the tank and its new count, 0. The other stack stays in the list, and the
    // gold total falls from 11 to 10.
    korvane::globalDispatcher().dispatch(svr::S2C_REPAIR_TANK_COUNT_CHANGED, 102, 0);
    ASSERT_EQ(army->repairRows().size(), 1u);
    EXPECT_EQ(army->repairRows()[0].id, 101);
    EXPECT_EQ(army->goldTotal(), 10);
    auto empty = list->getParent()->getChildByName("labRepairEmpty");
    ASSERT_NE(empty, nullptr);
    EXPECT_FALSE(empty->isVisible());

    // The last stack repaired: the list says there is nothing left.
    Player::instance().production.onRepairTankCountChanged(101, 0);
    // Only an empty list shows the label; it was hidden while one stack was left.
    korvane::globalDispatcher().dispatch(svr::S2C_REPAIR_TANK_COUNT_CHANGED, 101, 0);
    EXPECT_TRUE(list->getItems().empty());
    EXPECT_TRUE(empty->isVisible());
}

}  // namespace
