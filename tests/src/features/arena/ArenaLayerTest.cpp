// The arena window and its screens on the sample tables, with a recording transport: which requests each
// step sends, the token purchase's checks in their order, the ladder troop's save and the points shop.
#include <gtest/gtest.h>

#include "engine/ui/Widgets.h"
#include "proto/MessageIds.h"
#include "src/core/app/TextIds.h"
#include "src/core/app/TextTable.h"
#include "src/features/arena/ArenaLayer.h"
#include "src/features/arena/ArenaScreens.h"
#include "src/features/arena/LadderTankPicker.h"
#include "src/features/guide/GuideConfig.h"
#include "src/ui/dialogs/MessageBox.h"
#include "src/ui/ViewHooks.h"
#include "src/ui/widgets/RowWindow.h"
#include "src/core/event/EventDispatcher.h"
#include "src/core/model/Player.h"
#include "src/core/model/PlayerRules.h"
#include "src/core/data/GConfig.h"
#include "src/net/MsgCenter.h"
#include "src/net/ProtoBuilder.h"
#include "tests/src/ui/ViewsFixture.h"

namespace {

using korvane::ArenaLayer;
using korvane::LayerManager;
using korvane::Player;
using korvane::TT;
namespace pb = korvane::proto;

// Gives each test a character it can change and a list of the requests that went out. c is the
// very object the player model holds, so a change to c is what the screens read next, without a
// message.
class ArenaTest : public viewstest::ViewsTest {
protected:
    // The base set-up runs first, so that the tables, the character and the transport put in place
    // here are the ones that stay.
    void SetUp() override {
        ViewsTest::SetUp();
        useSampleTables();
        c = std::make_shared<korvane::CharInfoProto>();
        c->set_cid(20001);
        c->set_lv(20);
        c->set_leadershiplevel(3);
        Player::instance().charInfo = c;
        // The body is copied into a string because a string_view does not own its bytes. A request
        // without a body is recorded with an empty one.
        korvane::ProtoBuilder::setTransport([this](int id, std::optional<std::string_view> body) {
            sent.emplace_back(id, body ? std::string(*body) : std::string());
        });
    }
    void TearDown() override {
        // The transport holds a pointer to this fixture. It has to go before the fixture does, or
        // a late request would write into a destroyed list.
        korvane::ProtoBuilder::setTransport(nullptr);
        ViewsTest::TearDown();
        // Drops the sample tables so that later tests do not read them.
        korvane::GConfig::reset();
    }
    // Type 3 marks the ladder troop. Without units the troop exists but is empty, which the arena
    // treats like having none. Each call appends another troop and replaces nothing.
    void ladderTroop(bool withUnits) {
        auto* t = c->mutable_statictrooptemplate()->add_troops();
        t->set_type(3);
        if (withUnits) {
            auto* u = t->add_units();
            u->set_slotid(1);
            u->mutable_tankinfo()->set_id(100001);
            u->mutable_tankinfo()->set_count(15);
        }
    }
    std::shared_ptr<ArenaLayer> open() {
        return std::dynamic_pointer_cast<ArenaLayer>(
            LayerManager::createLayer("ArenaLayer", nullptr, engine::Value::record({})));
    }
    std::vector<int> ids() const {
        std::vector<int> out;
        for (const auto& [id, body] : sent) out.push_back(id);
        return out;
    }
    // Searches from the newest request back and parses the first one with this id. If there is
    // none, the result is a default message, so tests first check ids() to be sure the request was
    // made.
    template <class M>
    M last(int id) const {
        M m;
        for (auto it = sent.rbegin(); it != sent.rend(); ++it)
            if (it->first == id) {
                m.ParseFromString(it->second);
                break;
            }
        return m;
    }
    // Hands the event straight to the listeners, skipping the decoding of bytes. The values must
    // therefore already have the form the listeners expect.
    static void raise(int id, engine::ValueList values) { korvane::globalDispatcher().dispatchEvent(id, values); }
    std::shared_ptr<korvane::CharInfoProto> c;
    std::vector<std::pair<int, std::string>> sent;
};

TEST_F(ArenaTest, EnteringWithoutALadderTroopShowsItsPageAndAsksOnlyForTheSelfInfo) {
    // First no template at all, then one whose ladder troop has no units. Both must lead to page
    // 2, and neither may ask for opponents.
    for (bool emptyTemplate : {false, true}) {
        sent.clear();
        // ladderTroop() only appends, so the template is emptied to let each round start from a
        // known state.
        c->clear_statictrooptemplate();
        if (emptyTemplate) ladderTroop(false);
        auto a = open();
        EXPECT_EQ(a->page(), 2);
        EXPECT_EQ(ids(), std::vector<int>{svr::C2S_GET_PVP_LADDER_SELFINFO});
        LayerManager::removeLayer("ArenaLayer");
    }
    // The empty troop of the last round is still in the template, and this adds a second one of
    // type 3 with units. Page 1 therefore also shows that an empty troop does not hide a filled
    // one.
    ladderTroop(true);
    sent.clear();
    auto a = open();
    EXPECT_EQ(a->page(), 1);
    // The order counts: the self info is asked for first, then the opponents.
    EXPECT_EQ(ids(), (std::vector<int>{svr::C2S_GET_PVP_LADDER_SELFINFO, svr::C2S_GET_LADDER_PVP_OPPONENT}));
}

TEST_F(ArenaTest, TokenPurchaseChecksRunInOrder) {
    // The rows follow the order of the checks: tokens in hand, then the vip level, then the day's
    // purchases. The fourth row would meet both the first and the last check, and the first one
    // wins. With no tokens, vip 3 and 4 bought, nothing stands in the way and the box appears.
    const struct {
        int token, vip, bought;
        std::optional<int> notice;  // none: the confirmation box
    } cases[] = {{5, 0, 0, 1315}, {0, 0, 0, 1316}, {0, 12, 100, 1317}, {6, 12, 100, 1315}, {0, 3, 4, std::nullopt}};
    auto a = open();
    for (const auto& k : cases) {
        c->set_token(k.token);
        c->mutable_vip()->set_level(k.vip);
        c->set_todayboughtpvptokentimes(k.bought);
        // Removes the box of an earlier case, which the lookup after buyToken() would otherwise
        // find.
        a->removeChildByName("Popup11");
        sent.clear();
        a->buyToken();
        auto box = a->getChildByName("Popup11");
        EXPECT_EQ(box != nullptr, !k.notice) << k.token << " " << k.vip;
        EXPECT_TRUE(sent.empty());
    }
    // Confirming sends one purchase of one token.
    auto box = std::dynamic_pointer_cast<korvane::MessageBox>(a->getChildByName("Popup11"));
    ASSERT_NE(box, nullptr);
    box->confirm();
    ASSERT_EQ(ids(), std::vector<int>{svr::C2S_BUY_TOKEN});
    EXPECT_EQ(last<pb::IntValueProto>(svr::C2S_BUY_TOKEN).value(), 1);
}

TEST_F(ArenaTest, AChallengeWithoutTokenTurnsIntoThePurchase) {
    ladderTroop(true);
    auto a = open();
    pb::RankEntryProto e;
    e.set_playerid(20002);
    e.set_rank(4);
    c->set_token(0);
    // Vip 3 with nothing bought today passes the purchase checks, so the challenge ends in the
    // confirmation box and not in a notice.
    c->mutable_vip()->set_level(3);
    sent.clear();
    a->challenge(e);
    EXPECT_TRUE(sent.empty());
    EXPECT_NE(a->getChildByName("Popup11"), nullptr);
    // The same entry with tokens in hand now goes straight to the battle request.
    c->set_token(2);
    a->challenge(e);
    ASSERT_EQ(ids(), std::vector<int>{svr::C2S_START_LADDER_PVP_BATTLE});
    const auto v = last<pb::IntValuesProto>(svr::C2S_START_LADDER_PVP_BATTLE);
    ASSERT_EQ(v.values_size(), 2);
    EXPECT_EQ(v.values(0), 20002);
    // The rank goes out as the entry holds it, counted from zero, not as the number shown in the
    // row.
    EXPECT_EQ(v.values(1), 4);
}

TEST_F(ArenaTest, OpponentRowsFollowEachListAndTheOwnRowHasNoAttack) {
    ladderTroop(true);
    auto a = open();
    // Builds a list with ranks counted from zero and player 20001 as its owner. The owner's id is
    // set even when the list does not contain that player.
    auto list = [](std::initializer_list<int> players) {
        auto m = std::make_shared<pb::RankListProto>();
        int rank = 0;
        for (int id : players) {
            auto* e = m->add_lists();
            e->set_playerid(id);
            e->set_rank(rank++);
            e->set_name("P" + std::to_string(id));
            e->set_rankvalue(1500);
        }
        m->mutable_playerentry()->set_playerid(20001);
        return engine::Value(engine::MessagePtr(m));
    };
    // The own player stands in the middle, so the rows on either side show that only this one
    // loses its attack box.
    raise(svr::S2C_LADDER_PVP_OPPONENTS, {list({20002, 20001, 20003})});
    ASSERT_EQ(a->rankList()->getItems().size(), 3u);
    EXPECT_FALSE(a->rankList()->getItem(1)->findChildByName("imgAttBg")->isVisible());
    EXPECT_TRUE(a->rankList()->getItem(0)->findChildByName("imgAttBg")->isVisible());
    auto rank = std::dynamic_pointer_cast<engine::ui::Text>(a->rankList()->getItem(2)->findChildByName("labRank"));
    // The third entry has rank 2, and the row shows it counted from one.
    EXPECT_EQ(rank->getString(), "3");
    // A shorter list must also take the surplus rows away, and an empty one all of them.
    raise(svr::S2C_LADDER_PVP_OPPONENTS, {list({20004})});
    EXPECT_EQ(a->rankList()->getItems().size(), 1u);
    raise(svr::S2C_LADDER_PVP_OPPONENTS, {list({})});
    EXPECT_TRUE(a->rankList()->getItems().empty());
}

// The open window hears the list again after every battle, and a hostile server may send any number of
// entries: only the rows in sight are built, and a list that comes again fills only the rows whose entry changed.
TEST_F(ArenaTest, OpponentListsComingAgainFillOnlyTheRowsThatChanged) {
    ladderTroop(true);
    auto a = open();
    // Entry i has id 30000 + i and the name P followed by i, except for the one at index renamed.
    // The default of -1 matches no entry.
    auto list = [](int count, int own, int renamed = -1) {
        auto m = std::make_shared<pb::RankListProto>();
        for (int i = 0; i < count; ++i) {
            auto* e = m->add_lists();
            e->set_playerid(30000 + i);
            e->set_rank(i);
            e->set_name(i == renamed ? "Renamed" : "P" + std::to_string(i));
            e->set_rankvalue(1500 - i);
        }
        m->mutable_playerentry()->set_playerid(own);
        return engine::Value(engine::MessagePtr(m));
    };
    // 20001 is not among the ids from 30000 up, so at first none of the rows is the own one.
    raise(svr::S2C_LADDER_PVP_OPPONENTS, {list(20000, 20001)});
    const korvane::RowWindow* rows = a->rankRows();
    ASSERT_NE(rows, nullptr);
    const std::size_t built = rows->rowsBuilt();
    EXPECT_LT(built, 40u);
    // At this point each built row has been filled exactly once, which gives the starting point
    // for the differences below.
    EXPECT_EQ(a->rowFills(), built);
    // For rows in sight only: rowOf() is dereferenced at once, and rows further down are not
    // built.
    const auto name = [&](std::size_t i) {
        return std::dynamic_pointer_cast<engine::ui::Text>(rows->rowOf(i)->findChildByName("labName"));
    };
    struct Case {
        const char* what;
        engine::Value message;
        std::size_t fills;  // rows filled by this message
    } cases[] = {
        {"the same list again", list(20000, 20001), 0},
        {"one entry out of sight renamed", list(20000, 20001, 15000), 0},
        {"one entry in sight renamed (and the other back out of sight)", list(20000, 20001, 1), 1},
        {"the own entry changed", list(20000, 30002), built},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.what);
        // rowFills() keeps adding up over the window's life, so each case looks at the difference.
        const std::size_t before = a->rowFills();
        raise(svr::S2C_LADDER_PVP_OPPONENTS, {c.message});
        EXPECT_EQ(a->rowFills() - before, c.fills);
        EXPECT_EQ(rows->rowsBuilt(), built);
        EXPECT_EQ(rows->count(), 20000u);
    }
    // What the rows show is the last list: the own row (third) has no attack box, the renamed one its new name.
    EXPECT_EQ(name(1)->getString(), "P1");
    // Player 30002 is the entry at index 2, now the own one.
    EXPECT_FALSE(rows->rowOf(2)->findChildByName("imgAttBg")->isVisible());
    EXPECT_TRUE(rows->rowOf(1)->findChildByName("imgAttBg")->isVisible());
}

TEST_F(ArenaTest, TappingAnotherPlayersRowAsksForTheCardAndOnlyItsReplyOpensIt) {
    ladderTroop(true);
    auto a = open();
    auto m = std::make_shared<pb::RankListProto>();
    // Ranks 0 and 1. The first entry is the own player, named as the owner below.
    for (int id : {20001, 20002}) {
        auto* e = m->add_lists();
        e->set_playerid(id);
        e->set_rank(id - 20001);
    }
    m->mutable_playerentry()->set_playerid(20001);
    raise(svr::S2C_LADDER_PVP_OPPONENTS, {engine::Value(engine::MessagePtr(m))});
    // Opening the window and its requests leave masks up. They are removed and a moment passes
    // before the first tap on a row.
    LayerManager::removeLoading();
    LayerManager::removeLoadingEx("ack");  // the server has answered
    advance(0.1f);
    sent.clear();
    tap(*a->rankList()->getItem(0));  // the own row asks for nothing
    EXPECT_TRUE(sent.empty());
    // The attack button inside the row challenges; no card comes up once the battle closes.
    c->set_token(1);
    tap(*a->rankList()->getItem(1)->findChildByName("btnAttack"));
    EXPECT_EQ(ids(), std::vector<int>{svr::C2S_START_LADDER_PVP_BATTLE});
    // The button lies inside the row, so its tap must not count as a tap on the row too. A
    // remembered player here would let a later reply open a card nobody asked for.
    EXPECT_FALSE(a->requestedPlayer());
    LayerManager::removeLoadingEx("ack");
    advance(0.1f);
    sent.clear();
    tap(*a->rankList()->getItem(1));
    ASSERT_EQ(ids(), std::vector<int>{svr::C2S_LOOKAT_OTHERPLAYERINFO});
    EXPECT_EQ(last<pb::IntValueProto>(svr::C2S_LOOKAT_OTHERPLAYERINFO).value(), 20002);
    auto reply = [](int id) {
        auto info = std::make_shared<pb::OtherPlayerInfoProto>();
        info->set_id(id);
        return engine::Value(engine::MessagePtr(info));
    };
    // The reply is matched by player id against the one asked for, so 20003 opens nothing and
    // 20002 does.
    raise(svr::S2C_OTHERPLAYERINFO, {reply(20003)});  // someone else's card
    EXPECT_EQ(LayerManager::getModal("PlayerScanPop"), nullptr);
    raise(svr::S2C_OTHERPLAYERINFO, {reply(20002)});
    EXPECT_NE(LayerManager::getModal("PlayerScanPop"), nullptr);
}

TEST_F(ArenaTest, YesterdaysRankIsCountedFromOneAndTheNotRankedMarkShowsAText) {
    auto a = open();
    const struct {
        int server;
        std::string shown;
    } cases[] = {{99999998, TT(korvane::txt::battle::NotRanked).text()}, {99999997, "99999998"}, {0, "1"}};
    // The server counts ranks from zero, so 0 is shown as 1 and 99999997 as 99999998. 99999998
    // itself is the mark for not ranked and must be caught before one is added, or it would appear
    // as 99999999.
    for (const auto& k : cases) {
        // The three values are the points, yesterday's rank and whether a reward can be claimed.
        // The points are checked after the loop.
        raise(svr::S2C_PVP_LADDER_SELFINFO, {engine::Value(120), engine::Value(k.server), engine::Value(1)});
        auto label = std::dynamic_pointer_cast<engine::ui::Text>(
            a->getResourceNode()->findChildByName("labLastRanking"));
        EXPECT_EQ(label->getString(), k.shown);
    }
    EXPECT_EQ(a->selfInfo().pvpPoints, 120);
}

TEST_F(ArenaTest, SavingSendsSlotsFromZeroAndNoGeneralAsZeroes) {
    auto tanks = c->mutable_tanksatbase();
    auto* t = tanks->add_tanks();
    t->set_id(100001);
    t->set_count(40);
    auto a = open();
    // Without a ladder troop the arena opens on its formation page, where units can be placed at
    // once.
    ASSERT_EQ(a->page(), 2);
    pb::TroopUnitProto u;
    u.mutable_tankinfo()->set_id(100001);
    u.mutable_tankinfo()->set_count(15);
    for (int slot : {2, 5}) {
        u.set_slotid(slot);
        a->onChooseUnit(u);
    }
    // 40 tanks at the base less 15 in each of two slots leave 10.
    EXPECT_EQ(a->getUnitsInFree(), (std::map<int, int>{{100001, 10}}));
    sent.clear();
    a->save();
    ASSERT_EQ(ids(), std::vector<int>{svr::C2S_SET_STATIC_TROOP});
    const auto v = last<pb::IntValuesProto>(svr::C2S_SET_STATIC_TROOP);
    // Troop type 3, two units, then slot, tank id and count for each, and two zeroes for the
    // general. Slots 2 and 5 go out as 1 and 4, because the request counts them from zero.
    const std::vector<std::int64_t> want{3, 2, 1, 100001, 15, 4, 100001, 15, 0, 0};
    EXPECT_EQ(std::vector<std::int64_t>(v.values().begin(), v.values().end()), want);
    // An empty troop is refused here.
    a->onSlotTap(2);
    a->onSlotTap(5);
    sent.clear();
    a->save();
    EXPECT_TRUE(sent.empty());
}

TEST_F(ArenaTest, ThePointsShopSellsAtExactlyEnoughPoints) {
    const auto& goods = korvane::GConfig::getPVPExchangeGoodsFinder();
    ASSERT_FALSE(goods.goodsInPage1.empty());
    const auto price = (*goods.goodsInPage1.front())["price"].get<std::int64_t>();
    auto shop = std::dynamic_pointer_cast<korvane::PVPExchangeLayer>(
        LayerManager::createLayer("PVPExchangeLayer", nullptr, engine::Value::record({})));
    ASSERT_NE(shop, nullptr);
    // Looks the button up again on every call, so the check does not depend on the list keeping
    // the same row after an event.
    auto button = [&] {
        return std::dynamic_pointer_cast<engine::ui::Button>(shop->list(1)->getItem(0)->findChildByName("btnExchange"));
    };
    // The limit is included: with exactly the price the button is on, with one point less it is
    // off.
    for (auto [points, enabled] : {std::pair{price, true}, std::pair{price - 1, false}}) {
        raise(svr::S2C_PVP_LADDER_SELFINFO, {engine::Value(points), engine::Value(0), engine::Value(0)});
        EXPECT_EQ(button()->isEnabled(), enabled) << points;
    }
    sent.clear();
    shop->buy(*goods.goodsInPage1.front());
    ASSERT_EQ(ids(), std::vector<int>{svr::C2S_BUY_ITEM});
    const auto m = last<pb::VariableValueProto>(svr::C2S_BUY_ITEM);
    // The goods are named by their refId, and the value is the amount bought, here one.
    EXPECT_EQ(m.id(), (*goods.goodsInPage1.front())["refId"].get<std::int64_t>());
    EXPECT_EQ(m.value(), 1);
    shop->showTab(2);
    EXPECT_TRUE(sent.size() == 1u);  // switching tabs asks for nothing
}

TEST(RankRewardText, EntriesSplitIntoKindIdAndAmount) {
    // Commas separate the rewards and colons the kind, id and amount. The id may be empty, as in
    // the score entry, and must still leave 300 in the place of the amount. The amount stays text.
    const auto e = korvane::PVPClaimRewardLayer::parseReward("score::300,item:1714:5");
    ASSERT_EQ(e.size(), 2u);
    EXPECT_EQ(e[0].kind, "score");
    EXPECT_EQ(e[0].amount, "300");
    EXPECT_EQ(e[1].id, 1714);
    EXPECT_EQ(e[1].amount, "5");
    const auto& bands = korvane::PVPClaimRewardLayer::bands();
    ASSERT_EQ(bands.size(), 7u);
    // The first four bands carry three rewards and the last three carry two; the claim screen
    // shows its cells to match.
    for (std::size_t i = 0; i < bands.size(); ++i)
        EXPECT_EQ(korvane::PVPClaimRewardLayer::parseReward(bands[i].reward).size(), i < 4 ? 3u : 2u) << i;
}

}  // namespace

namespace {

TEST_F(ArenaTest, TheReportBoxShowsOwnReportsWithTheirCountsAndTheAttackersFallback) {
    auto box = std::dynamic_pointer_cast<korvane::ArenaReportBox>(
        LayerManager::createLayer("ArenaReportBox", nullptr, engine::Value::record({})));
    ASSERT_NE(box, nullptr);
    // Nothing else may go out on opening. The value 4 below is the mailbox, and the fed list names
    // the same one.
    ASSERT_EQ(ids(), std::vector<int>{svr::C2S_MAIL_GET_LIST});
    EXPECT_EQ(last<pb::IntValueProto>(svr::C2S_MAIL_GET_LIST).value(), 4);
    pb::MailListProto list;
    list.set_mailboxid(4);
    const struct {
        int id, type, status;
        // A null leaves the field unset. The second brief has no first name, so its attacker has
        // to come from the third field, which gives Mira.
        const char *p1, *p3;
    } briefs[] = {{1, 10, 1, "Rex", nullptr}, {2, 11, 0, nullptr, "Mira"}, {3, 10, 1, "Rex", nullptr}};
    for (const auto& b : briefs) {
        auto* m = list.add_mailbriefs();
        m->set_mailid(b.id);
        m->set_type(b.type);
        m->set_status(b.status);
        m->set_time(1'700'000'000'000LL + b.id);
        if (b.p1) m->set_extraparam1(b.p1);
        if (b.p3) m->set_extraparam3(b.p3);
        m->set_extraparam2("Ann");
    }
    // Goes in as bytes through the general receiving function, so decoding the message is part of
    // the test, unlike with raise().
    korvane::GlobalOnReceiveProtoMessage(svr::S2C_MAIL_LIST, list.SerializeAsString());
    ASSERT_EQ(box->list()->getItems().size(), 3u);
    auto text = [](engine::Node* root, const char* name) {
        auto t = std::dynamic_pointer_cast<engine::ui::Text>(root->findChildByName(name));
        return t ? t->getString() : std::string("<none>");
    };
    bool fallback = false;
    // Looks through all rows instead of a fixed one, so the test does not depend on how the box
    // sorts the reports.
    for (const auto& row : box->list()->getItems()) fallback = fallback || text(row.get(), "labAtk") == "Mira";
    EXPECT_TRUE(fallback);
    auto* bar = box->getResourceNode()->findChildByName("layBottom1").get();
    EXPECT_EQ(text(bar, "labTotal"), "3");
    // Only the second brief has status 0, which counts as unread.
    EXPECT_EQ(text(bar, "labNoread"), "1");
    // Delete takes every own report, the unread one too: the question names what goes, and only its
    // confirmation sends the removal of both ladder report kinds.
    LayerManager::removeLoadingEx("ack");
    advance(0.1f);
    sent.clear();
    // Looks the box up each time, because the second tap on delete has to bring up a new question
    // after the first was cancelled.
    const auto question = [&] {
        return std::dynamic_pointer_cast<korvane::MessageBox>(box->getChildByName("Popup11"));
    };
    tap(*box->child("btnDelete"));
    ASSERT_NE(question(), nullptr);
    EXPECT_EQ(question()->text(),
              korvane::TF(korvane::txt::mail::DeleteMailsTabThem, {engine::Value(3), engine::Value(1)}).text());
    EXPECT_TRUE(sent.empty());
    // Cancelling sends nothing, even after some time has passed.
    question()->cancel();
    advance(0.05f);
    EXPECT_TRUE(sent.empty());
    tap(*box->child("btnDelete"));
    ASSERT_NE(question(), nullptr);
    question()->confirm();
    advance(0.05f);
    ASSERT_EQ(ids(), std::vector<int>{svr::C2S_MAIL_BATCH_REMOVE});
    const auto kinds = last<pb::IntValuesProto>(svr::C2S_MAIL_BATCH_REMOVE);
    // The removal names report types, not single mails: 10 and 11 are the two types in the list
    // above.
    EXPECT_EQ(std::vector<int>(kinds.values().begin(), kinds.values().end()), (std::vector<int>{10, 11}));
    LayerManager::removeLoadingEx("ack");
    advance(0.1f);
    sent.clear();
    // The second tab has a request of its own, and the bar with the counts and the delete button
    // goes away with the first tab.
    box->showTab(2);
    EXPECT_EQ(ids(), std::vector<int>{svr::C2S_GLOBAL_PVP_GET_LIST});
    EXPECT_FALSE(box->getResourceNode()->findChildByName("layBottom1")->isVisible());

    // A report of everybody's list opens without delete and share; one of the player's own keeps them.
    for (auto [tab, message, operable] :
         {std::tuple{2, svr::S2C_GLOBAL_PVP_GET_INFO, false}, std::tuple{1, svr::S2C_MAIL_INFO, true}}) {
        // The tab is chosen before the report arrives, and each tab is paired with the message
        // that answers it.
        box->showTab(tab);
        pb::MailProto mail;
        mail.set_mailid(3);
        mail.set_type(10);
        mail.mutable_content()->mutable_report()->mutable_pvpbattlereport()->set_attackername("Rex");
        // The same report comes in under two message ids. Its content does not differ, so only the
        // tab and the message can decide whether delete and share are shown.
        korvane::GlobalOnReceiveProtoMessage(message, mail.SerializeAsString());
        auto report = LayerManager::live("MailPVPBattleReportLayer");
        ASSERT_NE(report, nullptr) << tab;
        EXPECT_EQ(report->child("btnDel")->isVisible(), operable) << tab;
        EXPECT_EQ(report->child("btnShare")->isVisible(), operable) << tab;
        // Both rounds look the report up by the same name, so the first one must be gone before
        // the second opens.
        LayerManager::removeLayer("MailPVPBattleReportLayer");
    }
}

TEST_F(ArenaTest, TheClaimButtonFollowsEachSelfInfo) {
    auto screen = std::dynamic_pointer_cast<korvane::PVPClaimRewardLayer>(
        LayerManager::createLayer("PVPClaimRewardLayer", nullptr, engine::Value::record({})));
    ASSERT_NE(screen, nullptr);
    auto claim = screen->child<engine::ui::Button>("btnGetReward");
    // Until the first self info arrives there is nothing to claim, so the button starts disabled.
    EXPECT_FALSE(claim->isEnabled());
    // The claim flag is the third value of the event. The second pair checks that the button is
    // switched off again, not only on.
    for (auto [can, enabled] : {std::pair{1, true}, std::pair{0, false}}) {
        raise(svr::S2C_PVP_LADDER_SELFINFO, {engine::Value(10), engine::Value(0), engine::Value(can)});
        EXPECT_EQ(claim->isEnabled(), enabled) << can;
    }
    // Rows 1 to 4 show three rewards, rows 5 to 7 two.
    auto list = screen->child<engine::ui::ListView>("list");
    ASSERT_EQ(list->getItems().size(), 7u);
    EXPECT_FALSE(list->getItem(0)->findChildByName("cell4")->isVisible());
    EXPECT_TRUE(list->getItem(0)->findChildByName("cell3")->isVisible());
    // Index 4 is the fifth row, the first with two rewards, so its third cell is hidden.
    EXPECT_FALSE(list->getItem(4)->findChildByName("cell3")->isVisible());
}

}  // namespace

namespace {

// ---- the ladder troop's tank picker ----

class TankPickerTest : public ArenaTest {
protected:
    // free maps tank ids to the number not yet placed. The picker hands the chosen unit to the
    // callback it is given here, and it is put into the scene so that taps can reach it.
    std::shared_ptr<korvane::LadderTankPicker> pick(const std::map<int, int>& free, int slot = 4) {
        auto p = korvane::LadderTankPicker::create(free, slot, [this](const pb::TroopUnitProto& u) { got = u; });
        scene().addChild(p);
        return p;
    }
    static std::string text(const korvane::LadderTankPicker& p, const char* name) {
        auto t = p.child<engine::ui::Text>(name);
        return t ? t->getString() : "?";
    }
    // A missing cell or label gives a question mark, so the comparison fails with a readable value
    // instead of crashing.
    static std::string cellText(engine::ui::Widget* cell, const char* name) {
        auto t = cell ? std::dynamic_pointer_cast<engine::ui::Text>(cell->getChildByName(name)) : nullptr;
        return t ? t->getString() : "?";
    }
    // A button counts as usable only if it is both enabled and drawn bright, so the two states are
    // checked together.
    static bool enabled(const korvane::LadderTankPicker& p, const char* name) {
        auto w = p.child<engine::ui::Widget>(name);
        return w && w->isEnabled() && w->isBright();
    }
    static int slider(const korvane::LadderTankPicker& p) {
        return p.child<engine::ui::Slider>("Slider")->getPercent();
    }
    // Taken from the same rule and player the picker is meant to follow, so the expected numbers
    // move with the level set in SetUp().
    int most() const { return korvane::PlayerRules::getMaxUnitCountPerSlot(Player::instance()); }
    std::optional<pb::TroopUnitProto> got;
};

TEST_F(TankPickerTest, WithNoFreeTanksNothingCanBeChosen) {
    auto p = pick({});
    // Cells are numbered by row and column, so 11 is the first cell of the first row. With nothing
    // to offer, even that one is missing.
    EXPECT_EQ(p->cell(11), nullptr);
    EXPECT_EQ(text(*p, "labTanks"), "0");
    EXPECT_EQ(slider(*p), 0);
    for (const char* b : {"btnSub", "btnAdd", "btnOk"}) EXPECT_FALSE(enabled(*p, b)) << b;
    EXPECT_EQ(text(*p, "labCount"), TT(korvane::txt::dialogs::Owned).text());
}

TEST_F(TankPickerTest, OpeningTakesTheFirstCellUpToTheSlotMaximum) {
    const int m = most();
    // The second case needs 8 tanks to lie below the slot maximum, otherwise both cases would test
    // the same limit.
    ASSERT_GT(m, 12);
    const struct {
        int available, start, left;
        bool addEnabled;
    } cases[] = {{m + 10, m, 10, false}, {8, 8, 0, false}};
    for (const auto& k : cases) {
        auto p = pick({{101, k.available}});
        EXPECT_EQ(p->selectedIndex(), 11);
        EXPECT_EQ(p->chosenCount(), k.start);
        EXPECT_EQ(p->currentMaximum(), k.start);
        EXPECT_EQ(text(*p, "labTanks"), std::to_string(k.start));
        EXPECT_EQ(cellText(p->cell(11), "labChoose"), std::to_string(k.start));
        EXPECT_EQ(cellText(p->cell(11), "labTotal"), std::to_string(k.left));
        // The slider shows the share of the current maximum, not of the slot's, so 8 out of 8 is
        // also 100 percent.
        EXPECT_EQ(slider(*p), 100);
        EXPECT_EQ(enabled(*p, "btnAdd"), k.addEnabled);
        EXPECT_TRUE(enabled(*p, "btnSub"));
        EXPECT_TRUE(enabled(*p, "btnOk"));
        p->removeFromParent();
    }
}

TEST_F(TankPickerTest, TheSliderAndTheButtonsMoveTheCountAndZeroPercentMeansNone) {
    const int m = most();
    auto p = pick({{101, m + 10}});
    p->onSliderMoved(50);
    // Half of an odd maximum is rounded up. If m were 15, 50 percent would give 8, and the cell
    // would have 25 - 8 = 17 left.
    EXPECT_EQ(p->chosenCount(), (m + 1) / 2);
    EXPECT_EQ(cellText(p->cell(11), "labTotal"), std::to_string(m + 10 - (m + 1) / 2));
    EXPECT_TRUE(enabled(*p, "btnAdd"));
    p->onSliderMoved(0);
    EXPECT_EQ(p->chosenCount(), 0);
    EXPECT_EQ(slider(*p), 0);
    EXPECT_FALSE(enabled(*p, "btnSub"));
    EXPECT_FALSE(enabled(*p, "btnOk"));
    // The count does not go below zero, and taking one away at zero changes nothing.
    p->add(-1);  // stays at none
    EXPECT_EQ(p->chosenCount(), 0);
    p->add(1);
    EXPECT_EQ(p->chosenCount(), 1);
    // One tank as a percentage: with m = 15 this is 114 / 15, so 7. Rounding up keeps the slider
    // off zero, which would mean none. 7 percent of 15 is 1.05, so the slider is only a rounded
    // picture of the count.
    EXPECT_EQ(slider(*p), (100 + m - 1) / m);  // rounded up
    EXPECT_EQ(cellText(p->cell(11), "labChoose"), "1");
}

TEST_F(TankPickerTest, CellsRunThreeToARowAndOnlyTheSelectedOneIsMarked) {
    const int m = most();
    auto p = pick({{101, 5}, {102, m + 3}, {103, 7}, {104, 9}});
    // Four tanks fill 11, 12 and 13 and go on at 21; there is neither a 14 nor a 22. They follow
    // the order of the map, so 101 is in cell 11 and 102 in cell 12.
    for (int index : {11, 12, 13, 21}) EXPECT_NE(p->cell(index), nullptr) << index;
    EXPECT_EQ(p->cell(14), nullptr);
    EXPECT_EQ(p->cell(22), nullptr);
    tap(*p->cell(12));
    EXPECT_EQ(p->selectedIndex(), 12);
    EXPECT_EQ(p->chosenId(), 102);
    EXPECT_EQ(p->chosenCount(), m);
    EXPECT_EQ(cellText(p->cell(12), "labTotal"), "3");
    // Cell 11 was selected on opening and had all its tanks chosen. Losing the selection gives it
    // back its full 5.
    EXPECT_EQ(cellText(p->cell(11), "labTotal"), "5");
    EXPECT_TRUE(p->cell(12)->getChildByName("imgShadow")->isVisible());
    EXPECT_FALSE(p->cell(11)->getChildByName("imgShadow")->isVisible());
    EXPECT_FALSE(p->cell(11)->getChildByName("labChoose")->isVisible());
    // The selected cell takes no further touches, so a second tap cannot start its choice over.
    // The cell left behind can be tapped again.
    EXPECT_FALSE(p->cell(12)->isTouchEnabled());
    EXPECT_TRUE(p->cell(11)->isTouchEnabled());
}

TEST_F(TankPickerTest, ATapOnAnEmptySlotOpensThePickerAndItsOkFillsThatSlot) {
    auto* t = c->mutable_tanksatbase()->add_tanks();
    t->set_id(101);
    t->set_count(40);
    auto a = open();
    ASSERT_EQ(a->page(), 2);
    pb::TroopUnitProto u;
    u.mutable_tankinfo()->set_id(101);
    u.mutable_tankinfo()->set_count(15);
    // Two units of 15 out of 40 leave 10 for the picker. That is why the count expected below is
    // 10 or the slot maximum, whichever is smaller.
    for (int slot : {1, 2}) {
        u.set_slotid(slot);
        a->onChooseUnit(u);
    }
    a->onSlotTap(3);
    auto p = std::dynamic_pointer_cast<korvane::LadderTankPicker>(a->getChildByName("LadderTankPicker"));
    ASSERT_TRUE(p);
    // The picker must remember the slot that was tapped, because its OK fills that one and not
    // simply the next free slot.
    EXPECT_EQ(p->targetSlot(), 3);
    EXPECT_EQ(cellText(p->cell(11), "labChoose"), std::to_string(std::min(10, most())));
    p->onSliderMoved(100);
    p->ok();
    EXPECT_EQ(a->getChildByName("LadderTankPicker"), nullptr);
    const auto shown = a->troopsView()->getShowingTroops();
    // Slots count from one and the shown troops from zero, so slot 3 is at index 2.
    ASSERT_TRUE(shown[2].has_tankinfo());
    EXPECT_EQ(shown[2].tankinfo().count(), std::min(10, most()));
    // All tanks are used up when a slot holds at least 10; with a smaller maximum some stay free.
    EXPECT_TRUE(a->getUnitsInFree().empty() || most() < 10);
    // Cancel hands nothing back.
    a->onSlotTap(4);
    p = std::dynamic_pointer_cast<korvane::LadderTankPicker>(a->getChildByName("LadderTankPicker"));
    ASSERT_TRUE(p);
    LayerManager::removeLoading();         // the self info request's mask
    LayerManager::removeLoadingEx("ack");  // the server has answered
    advance(0.1f);
    tap(*p->child("btnCancel"));
    EXPECT_EQ(a->getChildByName("LadderTankPicker"), nullptr);
    EXPECT_FALSE(a->troopsView()->getShowingTroops()[3].has_tankinfo());
}

TEST_F(ArenaTest, TheTipsButtonReplaysTheArenaGuide) {
    ladderTroop(true);
    std::vector<std::pair<std::string, bool>> started;
    // The hook is replaced by one that only notes its arguments, so no guide really starts and the
    // test can see that a replay was asked for.
    korvane::ViewHooks::instance().startGuide = [&](const std::string& g, bool replay) {
        started.emplace_back(g, replay);
    };
    auto a = open();
    ASSERT_EQ(a->page(), 1);
    LayerManager::removeLoading();         // the opponents request's mask
    LayerManager::removeLoadingEx("ack");  // the server has answered
    advance(0.1f);
    tap(*a->child("btnTips"));
    EXPECT_EQ(started, (std::vector<std::pair<std::string, bool>>{{"ArenaLayer", true}}));
    // The hook refers to a local variable of this test and lives in a shared object, so it has to
    // be cleared before the test ends.
    korvane::ViewHooks::instance().startGuide = nullptr;
}

// The arena guide's formation step turns the open arena to its page 2.
TEST_F(ArenaTest, TheGuidesFormationStepTurnsToTheLadderTroop) {
    ladderTroop(true);
    auto a = open();
    // With a ladder troop the arena opens on page 1, so the change to page 2 below can only come
    // from the guide's step.
    ASSERT_EQ(a->page(), 1);
    // The step is run by name alone, without a pointer to the window, so it has to find the open
    // arena itself.
    korvane::GuideConfig::runAction("ArenaLayer_btnFormation");
    EXPECT_EQ(a->page(), 2);
}

}  // namespace
