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
#include "src/app/TextTable.h"
#include "src/app/views/LayerManager.h"
#include "src/app/views/Popup11.h"
#include "src/app/views/army/ArmyLayer.h"
#include "src/event/EventDispatcher.h"
#include "src/model/Enums.h"
#include "src/model/Player.h"
#include "src/server/GConfig.h"
#include "src/server/ProtoBuilder.h"
#include "tests/src/app/views/ViewsFixture.h"

namespace {

using korvane::ArmyLayer;
using korvane::LayerManager;
using korvane::Player;
using korvane::TT;
using engine::Value;
namespace TS = korvane::mdl::TroopStatus;
namespace MT = korvane::mdl::MovingTroopType;

// Opens the army screen for one prepared character and records what it sends. Player holds the
// same object as c, so a test arranges its case by writing to c, before opening the screen or
// between opening and tapping.
class ArmyLayerTest : public viewstest::ViewsTest {
protected:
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
        // Requests end here, each kept as its id and its bytes. A request without a body is kept
        // as an empty string, so the record cannot tell it from one with an empty body.
        korvane::ProtoBuilder::setTransport([this](int id, std::optional<std::string_view> body) {
            sent.emplace_back(id, body ? std::string(*body) : std::string());
        });
    }
    // The transport lambda captures this, so it is taken away before the fixture goes; a request
    // sent later would write into a destroyed vector.
    void TearDown() override {
        korvane::ProtoBuilder::setTransport(nullptr);
        ViewsTest::TearDown();
        korvane::GConfig::reset();
    }
    // Replaces the stock at base instead of adding to it: a call with 50 and later one with 70
    // leaves 70 tanks, not 120.
    void tanks(std::initializer_list<std::pair<int, int>> stacks) {
        c->mutable_tanksatbase()->clear_tanks();
        for (auto [id, count] : stacks) {
            auto* t = c->mutable_tanksatbase()->add_tanks();
            t->set_id(id);
            t->set_count(count);
        }
    }
    // Queues a troop that is 150 s into a run of 600 s: it started 150 s ago and ends in 450 s.
    // Server time counts seconds and the two fields milliseconds, hence the factor 1000. The
    // result points into the queue inside c, so it must not be used once that queue is cleared.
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
    // Without arguments this opens the home defence. The null check is an EXPECT because gtest's
    // ASSERT macros work only in functions returning void; after a failure the test runs on with a
    // null army.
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
        // Searched from the back, so the newest request of that id wins when several were sent. If
        // there was none the result is empty, and a test that then indexes it reads past the end.
        for (auto it = sent.rbegin(); it != sent.rend(); ++it)
            if (it->first == id) {
                korvane::proto::IntValuesProto m;
                m.ParseFromString(it->second);
                return {m.values().begin(), m.values().end()};
            }
        return {};
    }
    // The record is not cleared between openings, so the count runs over the whole test: a second
    // march after a first one gives 2.
    std::size_t count(int id) const {
        return static_cast<std::size_t>(
            std::count_if(sent.begin(), sent.end(), [id](const auto& s) { return s.first == id; }));
    }
    // The ASSERT leaves this helper alone, not the calling test, which goes on after a missing
    // button without the tap.
    void press(const std::string& name, int page = 1) {
        auto node = army->inPanel(page, name);
        ASSERT_NE(node, nullptr) << name;
        tap(*node);
    }
    // Calling back() on an empty list is undefined, so no notice yet reads as an empty string.
    std::string lastNotice() const {
        const auto& n = LayerManager::notices();
        return n.empty() ? std::string() : n.back();
    }

    std::shared_ptr<korvane::CharInfoProto> c;
    // The screen opened last. This reference keeps the object alive after LayerManager has dropped
    // it, so its state can still be read.
    std::shared_ptr<ArmyLayer> army;
    // Request ids and serialized bodies in the order they were sent.
    std::vector<std::pair<int, std::string>> sent;
};

TEST_F(ArmyLayerTest, OpeningWithNothingTargetsTheBaseAndAWorldTargetGetsItsTravelTime) {
    tanks({{100001, 20}});
    open();
    EXPECT_EQ(army->targetType(), "homeDefend");
    EXPECT_EQ(army->targetText(), TT(2400).text() + "(100,100)");
    EXPECT_EQ(army->timeText(), "0h0m0s");
    EXPECT_EQ(army->page(), 1);
    ASSERT_NE(army->sendButton(), nullptr);
    EXPECT_EQ(army->sendButton()->getName(), "btnDefend");
    EXPECT_EQ(title(army->sendButton()), TT(9081).text());
    EXPECT_EQ(text(1, "labTargetInfo"), army->targetText());
    // Filled at once with the strongest troop; the toggle then offers the heaviest load.
    EXPECT_FALSE(army->troopsView(1)->isEmpty(1));
    EXPECT_EQ(title(army->inPanel(1, "btnMaxFighting")), TT(2409).text());
    LayerManager::removeLayer("ArmyLayer");

    // VIP 2 gives 0.2 map speed: 220 s become 183 s.
    open(Value::record({{"targetType", "worldPos"}, {"target", "Rook"},
                        {"pos", Value::record({{"x", 103}, {"y", 104}})}, {"btnName", 1844}}));
    EXPECT_EQ(army->targetText(), "Rook(103,104)");
    // The tile lies 3 and 4 away from the base at (100,100). 220 / 1.2 = 183.3, cut to 183 s,
    // which is 3 minutes and 3 seconds.
    EXPECT_EQ(army->timeText(), "0h3m3s");
    EXPECT_EQ(army->sendButton()->getName(), "fight");
    EXPECT_EQ(title(army->sendButton()), TT(1844).text());
    LayerManager::removeLayer("ArmyLayer");

    // The next opening forgets the world tile.
    EXPECT_EQ(open(), LayerManager::live("ArmyLayer"));
    EXPECT_EQ(army->timeText(), "0h0m0s");
    EXPECT_EQ(army->sendButton()->getName(), "btnDefend");
}

TEST_F(ArmyLayerTest, WorldMarchBodiesEndInTheGeneralAndTheBenefitSlot) {
    tanks({{100001, 20}});
    open(Value::record({{"targetType", "worldPos"}, {"target", "Mine"},
                        {"pos", Value::record({{"x", 120}, {"y", 455}})}, {"btnName", 1844}}));
    auto* view = army->troopsView(1);
    // Opening has already filled the page with the strongest troop. Without this the body would
    // carry those units besides the one placed below.
    view->resetTroops();
    korvane::proto::TroopUnitProto u;
    u.set_slotid(2);
    u.mutable_tankinfo()->set_id(100001);
    u.mutable_tankinfo()->set_count(7);
    view->showUnit(2, u);
    tap(*army->sendButton());
    // Read in order: tile 120,455, one unit, slot 1, tank 100001, 7 of them, then the tail -1, 999
    // of a march with neither a general nor a benefit slot. Slots count from 1 on the page and
    // from 0 in the body, so page slot 2 goes out as 1.
    EXPECT_EQ(lastInts(svr::C2S_MAP_SEND_TROOP_2_NODE), (std::vector<int>{120, 455, 1, 1, 100001, 7, -1, 999}));
    EXPECT_EQ(count(svr::C2S_MAP_SEND_TROOP_2_NODE), 1u);
    LayerManager::removeLayer("ArmyLayer");
    LayerManager::removeLoading();

    // Into benefit slot 2 of a castle, with a general card of level 5.
    auto* card = c->mutable_generalcards()->add_generalcards();
    card->set_instid(4);
    card->set_staticid(500001);
    card->set_level(5);
    open(Value::record({{"targetType", "worldPos"}, {"target", "Castle"},
                        {"pos", Value::record({{"x", 300}, {"y", 300}})}, {"btnName", 1844}, {"atkType", 2}}));
    army->troopsView(1)->resetTroops();
    army->troopsView(1)->showUnit(1, u);
    // The staticid asked for here holds the card's instid, 4, and not its staticid 500001. The
    // test picks no card, so the screen has chosen the one there is by itself.
    ASSERT_EQ(army->chosenGeneral(1).staticid, 4);
    tap(*army->sendButton());
    // The unit still says slotid 2 but was shown at slot 1, and the body has 0: the place on the
    // page decides, not the field in the unit. The tail is now general 4, its level 5 and the
    // benefit slot 2 from atkType.
    EXPECT_EQ(lastInts(svr::C2S_MAP_SEND_TROOP_2_NODE), (std::vector<int>{300, 300, 1, 0, 100001, 7, 4, 5, 2}));
}

TEST_F(ArmyLayerTest, WorldMarchRefusalsSendNothing) {
    tanks({{100001, 20}});
    const auto world = Value::record({{"targetType", "worldPos"}, {"target", "Mine"},
                                      {"pos", Value::record({{"x", 120}, {"y", 455}})}, {"btnName", 1844},
                                      {"isInNoWarProtection", true}});
    // The troop and the energy are in order here, so the protection flag is the one thing that can
    // hold this march back.
    open(world);
    // Protected base: the confirmation, and nothing sent when it is not confirmed.
    tap(*army->sendButton());
    EXPECT_EQ(count(svr::C2S_MAP_SEND_TROOP_2_NODE), 0u);
    auto box = std::dynamic_pointer_cast<korvane::Popup11>(army->getChildByName("Popup11"));
    ASSERT_NE(box, nullptr);
    // The box is taken down without a press on its confirm button, which stands for a player who
    // does not agree.
    box->removeFromParent(true);
    LayerManager::removeLayer("ArmyLayer");

    // One reason to refuse: arrange brings it about on the open screen, and notice is the text the
    // player must then see.
    struct Case {
        const char* what;
        std::function<void()> arrange;
        std::string notice;
    };
    const Case cases[] = {
        {"empty troop", [this] { army->troopsView(1)->resetTroops(); }, TT(2401).text()},
        {"at the cap",
         [this] {
             // Four troops under way fill the queue for this character. They get the ids 10 to 13,
             // so no two are the same troop.
             for (int k = 0; k < 4; ++k) moving(MT::Normal, TS::OnWay2Target, 10 + k);
         },
         TT(9215).text() + TT(2402).text()},
        {"no energy", [this] { c->set_energy(0); }, TT(9738).text()},
    };
    // Energy and queue are put back for each case, so a refusal has a single cause. The arranging
    // must follow the opening: a page emptied before it would be filled again from the 20 tanks at
    // base.
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        c->set_energy(10);
        c->mutable_movingtroopsqueue()->clear_movingtroops();
        open(Value::record({{"targetType", "worldPos"}, {"target", "Mine"},
                            {"pos", Value::record({{"x", 120}, {"y", 455}})}, {"btnName", 1844}}));
        k.arrange();
        tap(*army->sendButton());
        // This is zero over the whole test, the protected base and the earlier cases included.
        EXPECT_EQ(count(svr::C2S_MAP_SEND_TROOP_2_NODE), 0u);
        EXPECT_EQ(lastNotice(), k.notice);
        LayerManager::removeLayer("ArmyLayer");
    }
}

// Home defence is the one place in these tests where an empty formation may go out; the world
// march, the template page and the mission each refuse it with a text of their own.
TEST_F(ArmyLayerTest, HomeDefenceWithEmptySlotsIsSentAndItsAnswerClosesTheScreen) {
    open();  // no tanks at base: notice 2408 and six empty slots
    EXPECT_EQ(lastNotice(), TT(2408).text());
    EXPECT_EQ(text(1, "labCountInfo"), "0/" + std::to_string(army->perCount() * 6));
    tap(*army->sendButton());
    // Type 1 is the home defence, 0 the number of units, and the two -1 at the end mean that no
    // general leads it.
    EXPECT_EQ(lastInts(svr::C2S_SET_STATIC_TROOP), (std::vector<int>{1, 0, -1, -1}));
    korvane::proto::StaticTroopProto answer;
    answer.set_type(1);
    // The model takes in the answer first and the event follows, so a screen that reads Player
    // while handling the event finds the new state. An answer of type 1 closes the screen; the
    // template's type 2 in the next test leaves it open.
    Player::instance().onStaticTroopSet(answer);
    auto reply = std::make_shared<korvane::proto::StaticTroopProto>(answer);
    korvane::globalDispatcher().dispatch(svr::S2C_STATIC_TROOP_WAS_SET, engine::MessagePtr(reply));
    EXPECT_EQ(lastNotice(), TT(2411).text());
    EXPECT_FALSE(LayerManager::isShowing("ArmyLayer"));
}

TEST_F(ArmyLayerTest, TemplatePageStoresAndPageOneLoadsWithinTheStock) {
    tanks({{100001, 50}});
    // A stored template of two units with 30 tanks each, 60 in all against a stock of 50. Its
    // slots 0 and 3 are the page's slots 1 and 4.
    auto* tmpl = c->mutable_statictrooptemplate()->add_troops();
    tmpl->set_type(2);
    for (int slot : {0, 3}) {
        auto* u = tmpl->add_units();
        u->set_slotid(slot);
        u->mutable_tankinfo()->set_id(100001);
        u->mutable_tankinfo()->set_count(30);
    }
    open();
    press("btnFrom");
    EXPECT_EQ(lastNotice(), TT(2406).text());  // 60 asked, 50 held

    tap(*army->child("btnSetForm"));
    EXPECT_EQ(army->page(), 4);
    // The template page shows both units in full although the stock cannot cover them; the limit
    // applies when page one loads the template.
    auto* form = army->troopsView(4);
    EXPECT_FALSE(form->isEmpty(1));
    EXPECT_FALSE(form->isEmpty(4));
    EXPECT_TRUE(form->isEmpty(2));
    press("btnDef", 4);
    // Type 2 and two units, each as slot, tank and count: 0, 100001, 30 and 3, 100001, 30. The
    // closing -1, -1 again stands for no general.
    EXPECT_EQ(lastInts(svr::C2S_SET_STATIC_TROOP), (std::vector<int>{2, 2, 0, 100001, 30, 3, 100001, 30, -1, -1}));
    korvane::globalDispatcher().dispatch(svr::S2C_STATIC_TROOP_WAS_SET,
                                         engine::MessagePtr(std::make_shared<korvane::proto::StaticTroopProto>(*tmpl)));
    EXPECT_EQ(lastNotice(), TT(2412).text());
    EXPECT_TRUE(LayerManager::isShowing("ArmyLayer"));

    // An emptied template is refused with a notice, unlike the empty home defence.
    form->resetTroops();
    press("btnDef", 4);
    EXPECT_EQ(lastNotice(), TT(2405).text());

    // With 70 held the 60 asked for fit, so the same button that was refused above now loads the
    // template.
    tanks({{100001, 70}});
    tap(*army->child("btnSetArmy"));
    press("btnFrom");
    // The shown troops are counted from 0 like the template, so index 3 is page slot 4, while
    // isEmpty counts from 1.
    EXPECT_EQ(army->troopsView(1)->getShowingTroops()[3].tankinfo().count(), 30);
    EXPECT_TRUE(army->troopsView(1)->isEmpty(2));
}

// Both prices are missed by exactly one, 40 of 41 crystal and 3 of 4 gold, so a comparison that is
// off by one would let a repair through. Lack of crystal gives a notice, lack of gold opens its
// own window, and neither sends a request.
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
    EXPECT_EQ(lastNotice(), TT(2404).text());
    EXPECT_EQ(count(svr::C2S_REPAIR_TANK), 0u);
    press("btnCoinFix", 3);
    EXPECT_EQ(count(svr::C2S_REPAIR_TANK), 0u);
    ASSERT_NE(LayerManager::getModal("GoldNotEnoughLayer"), nullptr);
    LayerManager::getModal("GoldNotEnoughLayer")->removeFromParent(true);

    // Holding exactly the price is enough: 41 crystal pay for 41.
    c->set_diamondres(41);
    press("btnMoneyFix", 3);
    // Tank 0 stands for the whole list, in this request as in the server's answer below.
    EXPECT_EQ(lastInts(svr::C2S_REPAIR_TANK), (std::vector<int>{0, 0}));
    // The server's count change for tank 0 empties the list.
    Player::instance().onRepairTankCountChanged(0, 0);
    korvane::globalDispatcher().dispatch(svr::S2C_REPAIR_TANK_COUNT_CHANGED, 0, 0);
    EXPECT_TRUE(army->repairRows().empty());
    EXPECT_EQ(army->crystalTotal(), 0);
}

// The empire troop is queued second but listed first, because the rows are grouped by type, with a
// header before each group. Within the normal group the order of the queue stays: the marching
// troop is row 3 and the full one row 4.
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
    EXPECT_EQ(header(0), TT(9855).text());
    EXPECT_EQ(header(2), TT(9856).text());
    auto timeOf = [&](std::size_t i) {
        return std::dynamic_pointer_cast<engine::ui::Text>(items[i]->getChildByName("labTime"))->getString();
    };
    // 450 s are left, which is 7 minutes and 30 seconds.
    EXPECT_EQ(timeOf(3), "07m30s");
    EXPECT_EQ(timeOf(1), TT(9751).text());
    // A full troop shows its capacity on both sides, 8000 written as 8.00K, in place of a time.
    EXPECT_EQ(timeOf(4), "8.00K/8.00K");
    auto bar = std::dynamic_pointer_cast<engine::ui::LoadingBar>(
        items[3]->getChildByName("imgBarBg")->getChildByName("bar"));
    // 150 s of 600 s have passed, a quarter of the bar.
    EXPECT_FLOAT_EQ(bar->getPercent(), 25);

    // The full troop goes home at once; the marching one asks first.
    tap(*items[4]->getChildByName("btnBack"));
    EXPECT_EQ(count(svr::C2S_MAP_RETURN_TROOP_NOW), 1u);
    // A troop still on its way to the target has no recall button to press; the one that asks
    // first is the collecting troop added below.
    ASSERT_FALSE(items[3]->getChildByName("btnBack")->isVisible());
    moving(MT::Normal, TS::CollectingResource, 4);
    Player::instance().charInfo->mutable_movingtroopsqueue()->mutable_movingtroops(0)->set_status(TS::OnWayBackBase);
    korvane::globalDispatcher().dispatch(svr::S2C_TROOP_STATUS_CHANGED, 0);
    // Read after the event has brought the list up to date: header, empire row, header and three
    // normal rows. The collecting troop was queued last and so sits at index 5.
    const auto& again = list->getItems();
    ASSERT_EQ(again.size(), 6u);
    tap(*again[5]->getChildByName("btnBack"));
    // The count is still 1 from the full troop: this tap opened the question and sent nothing.
    EXPECT_EQ(count(svr::C2S_MAP_RETURN_TROOP_NOW), 1u);
    EXPECT_NE(army->getChildByName("Popup11"), nullptr);
}

TEST_F(ArmyLayerTest, MissionSweepAndCrossWarSendTheirOwnRequests) {
    tanks({{100001, 20}});
    const auto mission = Value::record({{"targetType", "pve"},
                                        {"missionData", Value::record({{"chapterId", 101}, {"instanceId", 10101},
                                                                       {"name", "Mission 1-1"}, {"skipView", true}})}});
    open(mission);
    EXPECT_EQ(army->targetText(), "Mission 1-1");
    EXPECT_EQ(army->sendButton()->getName(), "fightMission");
    army->troopsView(1)->resetTroops();
    tap(*army->sendButton());
    EXPECT_EQ(lastNotice(), TT(2407).text());
    korvane::proto::TroopUnitProto u;
    u.mutable_tankinfo()->set_id(100001);
    u.mutable_tankinfo()->set_count(5);
    army->troopsView(1)->showUnit(3, u);
    tap(*army->sendButton());
    // The unit's slotid was never set, yet it goes out as slot 2 because it was shown at page slot
    // 3.
    EXPECT_EQ(lastInts(svr::C2S_ENTER_INSTANCE), (std::vector<int>{10101, 1, 1, 2, 100001, 5, -1, -1}));
    LayerManager::removeLoading();
    LayerManager::removeLoadingEx("ack");
    LayerManager::removeLayer("ArmyLayer");

    // The sweep: chapter 101 is a main-line chapter, so 10 rounds; the screen sends nothing itself.
    open(mission);
    // The sweep replaces the send button with its own; the result popup receives the instance id
    // as first argument and the number of rounds as fourth.
    army->showSweep();
    EXPECT_FALSE(army->sendButton()->isVisible());
    EXPECT_EQ(title(army->inPanel(1, "btnSweep")), TT(9741).text());
    press("btnSweep");
    auto sweep = std::dynamic_pointer_cast<korvane::StandInScreen>(LayerManager::getModal("PopupSweepResult"));
    ASSERT_NE(sweep, nullptr);
    EXPECT_EQ(sweep->args()[0].asInt(), 10101);
    EXPECT_EQ(sweep->args()[3].asInt(), 10);
    sweep->removeFromParent(true);
    LayerManager::removeLayer("ArmyLayer");

    // Cross war: fort 2 is no edge fort (nothing sent, the screen stays); fort 1 is, and the screen closes.
    for (int fort : {2, 1}) {
        open(Value::record({{"targetType", "crossWar"}, {"target", "Fort"}, {"targetId", fort}, {"roomid", 7}}));
        EXPECT_EQ(army->targetText(), "Fort");
        EXPECT_EQ(title(army->sendButton()), TT(1844).text());
        tap(*army->sendButton());
    }
    EXPECT_EQ(count(svr::C2S_CROSS_SEND_TROOP_2_EDGENODE), 1u);
    EXPECT_EQ(lastInts(svr::C2S_CROSS_SEND_TROOP_2_EDGENODE)[0], 1);
    EXPECT_EQ(lastInts(svr::C2S_CROSS_SEND_TROOP_2_EDGENODE)[1], 7);
    EXPECT_FALSE(LayerManager::isShowing("ArmyLayer"));
}

}  // namespace
