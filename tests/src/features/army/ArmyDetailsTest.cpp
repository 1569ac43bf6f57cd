// The army area's smaller screens through the registry on their shipped layouts and the sample tables:
// troop details by status, the tank card's bonuses and shares, the incoming attacks' countdowns and the
// advanced tanks' counts.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/ui/ScrollView.h"
#include "engine/ui/Widgets.h"
#include "proto/ExternalCommonProtocol.pb.h"
#include "proto/MessageIds.h"
#include "src/core/app/TextIds.h"
#include "src/core/app/TextTable.h"
#include "src/ui/LayerManager.h"
#include "src/features/army/ArmyDetails.h"
#include "src/core/event/EventDispatcher.h"
#include "src/core/model/Enums.h"
#include "src/core/model/Player.h"
#include "src/core/data/GConfig.h"
#include "src/net/ProtoBuilder.h"
#include "tests/src/ui/ViewsFixture.h"

namespace {

using engine::Value;
using korvane::LayerManager;
using korvane::Player;
using korvane::TT;
namespace TS = korvane::mdl::TroopStatus;

// Fixture that gives each test the sample tables, an empty character record to fill and a recorder
// in place of the network. The player, the transport and the config are global, so SetUp points
// them at this fixture and TearDown undoes the transport and config.
class ArmyDetailsTest : public viewstest::ViewsTest {
protected:
    void SetUp() override {
        ViewsTest::SetUp();
        useSampleTables();
        c = std::make_shared<korvane::CharInfoProto>();
        Player::instance().charInfo = c;
        // Messages are kept as id and body in sending order instead of going out. A message sent
        // without a body is stored with an empty string, so the two cases look the same in the
        // record.
        korvane::ProtoBuilder::setTransport([this](int id, std::optional<std::string_view> body) {
            sent.emplace_back(id, body ? std::string(*body) : std::string());
        });
    }
    void TearDown() override {
        // The transport lambda captures this fixture by pointer, so it is dropped before the base
        // teardown and cannot be called on a destroyed object.
        korvane::ProtoBuilder::setTransport(nullptr);
        ViewsTest::TearDown();
        korvane::GConfig::reset();
    }
    static std::string text(const engine::NodePtr& n) {
        auto t = std::dynamic_pointer_cast<engine::ui::Text>(n);
        return t ? t->getString() : std::string("<none>");
    }
    // Appends a troop with the fixed id 77, which the tests pass to the layer to find it. The
    // queue owns the returned message, so the pointer is good only until the queue is cleared.
    korvane::proto::MovingTroopProto* troop(int status, std::int64_t secondsLeft) {
        auto* t = c->mutable_movingtroopsqueue()->add_movingtroops();
        t->set_uniqid(77);
        t->set_type(1);
        t->set_status(status);
        // The server clock counts seconds while the end time is stored in milliseconds, hence the
        // factor of 1000. A negative secondsLeft gives a troop that has already arrived.
        t->set_endtime((Player::instance().getServerTime() + secondsLeft) * 1000);
        t->set_collectcapacity(3000);
        t->set_yieldlimit(2500);
        // Slot ids count from zero. Two slots are filled and the others left out, which gives 120
        // + 80 = 200 tanks.
        for (auto [slot, count] : {std::pair{0, 120}, std::pair{3, 80}}) {
            auto* u = t->add_units();
            u->set_slotid(slot);
            u->mutable_tankinfo()->set_id(100001);
            u->mutable_tankinfo()->set_count(count);
        }
        return t;
    }
    std::vector<std::pair<int, std::string>> sent;
    std::shared_ptr<korvane::CharInfoProto> c;
};

TEST_F(ArmyDetailsTest, TroopDetailsShowWhatTheStatusHas) {
    struct Case {
        int status;
        bool yield, time;
        int word;
    };
    // Each status picks its own word and which labels show: collecting has yield and time,
    // returning has only time, and holding for battle has neither.
    for (const Case& k : {Case{TS::CollectingResource, true, true, 2012}, Case{TS::OnWayBackBase, false, true, 2013},
                          Case{TS::OnHoldInNodeWait4Battle, false, false, 9751}}) {
        SCOPED_TRACE(k.status);
        // troop() appends under the same id each pass, so without clearing, the lookup for 77
        // would have several troops to choose from.
        c->mutable_movingtroopsqueue()->clear_movingtroops();
        troop(k.status, 90);
        auto d = std::dynamic_pointer_cast<korvane::TroopsDetailsLayer>(
            LayerManager::createLayer("TroopsDetailsLayer", nullptr, Value(77)));
        ASSERT_NE(d, nullptr);
        ASSERT_TRUE(d->found());
        EXPECT_EQ(text(d->child("labStateValue")), TT(k.word).text());
        EXPECT_EQ(d->child("labYield")->isVisible(), k.yield);
        EXPECT_EQ(d->child("labTimeValue")->isVisible(), k.time);
        // 90 seconds read as 01m30s. The text is checked in the holding case too, where the label
        // is filled but hidden.
        EXPECT_EQ(text(d->child("labTimeValue")), "01m30s");
        EXPECT_EQ(text(d->child("labCountValue")), "200");
        // The view numbers its places from one, so slots 0 and 3 of the message appear as 1 and 4,
        // and place 2 stays empty.
        EXPECT_FALSE(d->troopsView()->isEmpty(1));
        EXPECT_FALSE(d->troopsView()->isEmpty(4));
        EXPECT_TRUE(d->troopsView()->isEmpty(2));
        LayerManager::removeLayer("TroopsDetailsLayer");
    }
    // No troop has id 5. The layer is still created, but it reports nothing found and its power
    // label keeps the bare caption with no number after it.
    auto gone = std::dynamic_pointer_cast<korvane::TroopsDetailsLayer>(
        LayerManager::createLayer("TroopsDetailsLayer", nullptr, Value(5)));
    ASSERT_NE(gone, nullptr);
    EXPECT_FALSE(gone->found());
    EXPECT_EQ(text(gone->child("labPower")), TT(korvane::txt::army::Power).text());
}

TEST_F(ArmyDetailsTest, TroopDetailsShowTheTroopsGeneralAndAnEmptyCardAsNone) {
    for (const std::int64_t general : {std::int64_t{500001}, std::int64_t{0}}) {
        SCOPED_TRACE(general);
        c->mutable_movingtroopsqueue()->clear_movingtroops();
        // Calling mutable_generalcard() makes the card present even when the id set is 0, so the
        // second pass covers a card that exists but names no general.
        troop(TS::OnWay2Target, 90)->mutable_generalcard()->set_staticid(general);
        auto d = std::dynamic_pointer_cast<korvane::TroopsDetailsLayer>(
            LayerManager::createLayer("TroopsDetailsLayer", nullptr, Value(77)));
        ASSERT_NE(d, nullptr);
        const auto shown = d->troopsView()->getShowingGeneralStaticId();
        if (general > 0) {
            ASSERT_TRUE(shown);
            EXPECT_EQ(*shown, general);
        } else {
            EXPECT_FALSE(shown);
        }
        LayerManager::removeLayer("TroopsDetailsLayer");
    }
}

TEST_F(ArmyDetailsTest, TankCardShowsALinksBonusesAndSharesOnlyOwnTanks) {
    // The nine bonuses go by position, which is not the label number: the 3 at index 3 lands in
    // labStatBonus3 as a percentage, while the 0 at index 2 does not.
    auto link = Value::list({12, 40, 0, 3, 0, 0, 0, 5, 5});
    auto card = std::dynamic_pointer_cast<korvane::TankDetailLayer>(LayerManager::createModal(
        "TankDetailLayer", Value::record({{"id", 100001}, {"count", 0}, {"from", "ChatLayer"}, {"attrInc", link}})));
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(text(card->child("labStatBonus1")), "+12");  // attack
    EXPECT_EQ(text(card->child("labStatBonus2")), "+40");  // life
    EXPECT_EQ(text(card->child("labStatBonus3")), "+3%");  // hit
    // A stat with no bonus leaves its label empty instead of showing "+0".
    EXPECT_EQ(text(card->child("labStatBonus9")), "");     // load
    EXPECT_EQ(text(card->child("labStatBonus7")), "+5");   // spear
    EXPECT_EQ(text(card->child("labStatValue3")), "80%");  // hit rate 0.8
    EXPECT_FALSE(card->shareOffered());
    card->removeFromParent(true);

    struct Case {
        Value from;
        int count;
        bool share;
    };
    // Sharing needs a count above zero and an origin that is either the base or not given. Five
    // tanks opened from ChariotProduceLayer are therefore refused, as is a count of 0 from the
    // base.
    for (const Case& k : {Case{Value("BaseLayer"), 12, true}, Case{Value(), 3, true},
                          Case{Value("BaseLayer"), 0, false}, Case{Value("ChariotProduceLayer"), 5, false}}) {
        auto v = Value::record({{"id", 100001}, {"count", k.count}});
        // For a null origin the key is left out of the record altogether, so that case tests a
        // missing "from" and not one holding null.
        if (!k.from.isNull()) v = Value::record({{"id", 100001}, {"count", k.count}, {"from", k.from}});
        card = std::dynamic_pointer_cast<korvane::TankDetailLayer>(LayerManager::createModal("TankDetailLayer", v));
        EXPECT_EQ(card->shareOffered(), k.share) << k.from.toText() << " " << k.count;
        card->removeFromParent(true);
    }

    card = std::dynamic_pointer_cast<korvane::TankDetailLayer>(
        LayerManager::createModal("TankDetailLayer", Value::record({{"id", 100001}, {"count", 4}})));
    step(0);
    tap(*card->child("btnShare"));
    ASSERT_TRUE(card->child("ShareTankNode")->isVisible());
    // The character record has no legion set, so the group choice ends in a notice and nothing
    // reaches the transport.
    tap(*card->child("btnGroup"));
    EXPECT_EQ(LayerManager::notices().back(), TT(korvane::txt::army::JoinLegionShare).text());
    EXPECT_TRUE(sent.empty());
    tap(*card->child("btnShare"));
    tap(*card->child("btnWorld"));
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].first, svr::C2S_TALK);
    korvane::proto::C2STalkProto talk;
    ASSERT_TRUE(talk.ParseFromString(sent[0].second));
    EXPECT_EQ(talk.channeltype(), 0);
    // The talk message carries its content as JSON text, so it is parsed a second time after the
    // protobuf.
    const auto msg = nlohmann::json::parse(talk.msg());
    EXPECT_EQ(msg["msg"][0]["info"]["plane"], 100001);
    // The card was opened without attrInc, yet the shared link still carries all nine positions
    // that a card opened from a link reads.
    EXPECT_EQ(msg["msg"][0]["info"]["attrInc"].size(), 9u);
}

TEST_F(ArmyDetailsTest, IncomingAttacksCountDownFromTheServerClock) {
    const auto now = Player::instance().getServerTime();
    engine::ValueList info;
    // Seconds left and photo for each row: 725 is 12 minutes 5 seconds, 3 * 3600 + 30 loses its 30
    // seconds once hours are shown, and -5 is already past and stops at zero.
    for (auto [left, photo] : {std::pair{725, 9}, std::pair{3 * 3600 + 30, 0}, std::pair{59, 2}, std::pair{-5, 3}}) {
        auto t = std::make_shared<korvane::proto::MovingTroopProto>();
        t->set_endtime((now + left) * 1000);
        t->set_sendername("Rook<b>");
        t->set_senderlevel(12);
        t->set_senderphoto(photo);
        t->set_targetx(312);
        t->set_targety(325);
        info.push_back(Value(engine::MessagePtr(t)));
    }
    auto list = std::dynamic_pointer_cast<korvane::EnemyStrikeLayer>(
        LayerManager::createModal("EnemyStrikeLayer", Value::record({{"info", Value(info)}})));
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->rows(), 4u);
    EXPECT_EQ(list->child<engine::ui::ListView>("list")->getItems().size(), 4u);
    EXPECT_EQ(list->countdown(0), "12m05s");
    EXPECT_EQ(list->countdown(1), "03h00m");
    EXPECT_EQ(list->countdown(2), "00m59s");
    EXPECT_EQ(list->countdown(3), "00m00s");
    auto first = list->child<engine::ui::ListView>("list")->getItems()[0];
    // The first row has photo 9, which falls back to the picture numbered 0.
    EXPECT_EQ(std::dynamic_pointer_cast<engine::ui::ImageView>(first->getChildByName("imgHead"))->getImage(),
              "small_0.png");
    // The sender's name contains a tag on purpose: it must appear letter for letter and not be
    // taken as markup.
    EXPECT_EQ(text(first->getChildByName("labTitle")), "Rook<b> Lv.12 " + TT(korvane::txt::army::Attacking).text());

    step(0);
    tap(*list->child("btnView"));
    auto army = LayerManager::live("ArmyLayer");
    ASSERT_NE(army, nullptr);
    EXPECT_EQ(LayerManager::stack().back(), "ArmyLayer");
}

TEST_F(ArmyDetailsTest, AdvancedTanksFollowTheBaseCounts) {
    auto screen = std::dynamic_pointer_cast<korvane::AdvanceTankLayer>(LayerManager::createLayer("AdvanceTankLayer"));
    ASSERT_NE(screen, nullptr);
    step(0);
    EXPECT_EQ(screen->child<engine::ui::ListView>("list")->getItems().size(), 20u);
    // Finds the row again on each call, so a check made after an event reads the label the list
    // holds at that moment. The id must be one the list has, since the row is dereferenced
    // unchecked.
    auto countLabel = [&](int id) {
        return std::dynamic_pointer_cast<engine::ui::Text>(screen->rowOf(id)->getChildByName("count"));
    };
    EXPECT_EQ(countLabel(100207)->getString(), "0");
    EXPECT_EQ(countLabel(100207)->getTextColor().r, 254);
    korvane::globalDispatcher().dispatch(svr::S2C_BASE_TANK_COUNT_CHANGED, 100207, 2, 2);
    // 100001 is not one of the listed tanks, so its event must leave the screen's count for it at
    // 0 despite the 9 sent.
    korvane::globalDispatcher().dispatch(svr::S2C_BASE_TANK_COUNT_CHANGED, 100001, 9, 9);
    EXPECT_EQ(countLabel(100207)->getString(), "2");
    EXPECT_EQ(countLabel(100207)->getTextColor().g, 229);
    EXPECT_EQ(screen->countOf(100001), 0);
    // Gives this tank a count of 1 before its card is opened. The card offers sharing only for a
    // positive count, so the last check shows that the row hands its current count on.
    korvane::globalDispatcher().dispatch(svr::S2C_BASE_TANK_COUNT_CHANGED, 100005, 1, 1);
    tap(*screen->rowOf(100005)->getChildByName("btnInfo"));  // the first row, in view
    auto card = std::dynamic_pointer_cast<korvane::TankDetailLayer>(LayerManager::getModal("TankDetailLayer"));
    ASSERT_NE(card, nullptr);
    EXPECT_TRUE(card->shareOffered());
}

}  // namespace
