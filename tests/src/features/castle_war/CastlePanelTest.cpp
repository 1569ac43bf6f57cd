// The castle panel through the screen registry on its shipped layout and the sample tables: the holder, stage
// and tribute items it opens with, the holding time by how long the castle is held, the close on protection,
// the super castle's missing lines, the garrison row's troop detail, the levy section by stage, its slots,
// their load cap and the send-home question.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>

#include "engine/platform/FileUtils.h"
#include "engine/render/SdlRenderer.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Widgets.h"
#include "src/core/app/TextIds.h"
#include "src/core/app/TextTable.h"
#include "src/core/app/UtilFormats.h"
#include "src/features/castle_war/SuperCastleLayer.h"
#include "src/features/castle_war/SuperCastleReportLayer.h"
#include "src/ui/dialogs/MessageBox.h"
#include "src/ui/ViewNodes.h"
#include "src/core/app/Startup.h"
#include "src/core/model/Enums.h"
#include "support/Screenshot.h"
#include "tests/src/features/chat/ChatFixture.h"

namespace {

using korvane::CastleLevySlot;
using korvane::LayerManager;
using korvane::SuperCastleLayer;
using korvane::TT;
namespace proto = korvane::proto;
namespace mdl = korvane::mdl;

// Builds castle details as the server would send them, opens the panel on them and reads back
// labels, list items and levy slots. The player belongs to legion 12, while 7 stands for any other
// legion. detail() makes a castle with two empty slots and troop() adds troops to it; a test then
// points a slot at a troop by its id. The panel takes later details either directly through
// onNodeDetail() or as fed server messages, and player actions are checked by the requests they
// send. Times are relative to the server clock.
constexpr int kGuild = 12, kOther = 7;

// Adds to the chat fixture a player of level 30, enough for castle 1, whose attack asks for level
// 15, and a legion called Iron.
class CastlePanelTest : public chattest::ChatTest {
protected:
    void SetUp() override {
        ChatTest::SetUp();
        me().set_guildid(kGuild);
        me().set_lv(30);
        proto::GuildFullInfoProto g;
        g.set_guildid(kGuild);
        g.set_name("Iron");
        g.set_level(4);
        // The legion's leader is someone else, so the player starts as a plain member. Tests that
        // need a leader send the legion's information again with kCid as owner.
        g.set_ownerhumanid(600001);
        feed(svr::S2C_GUILD_FULL_INFO, g);
    }
    // Kept as a double so that offsets in seconds, fractions included, can be added before the
    // change to milliseconds.
    static double now() { return static_cast<double>(korvane::Player::instance().getServerTime()); }
    // Takes an offset in seconds and gives a point in time in milliseconds: ms(-100) lies 100
    // seconds back and ms(3600) one hour ahead.
    static std::int64_t ms(double secondsFromNow) { return static_cast<std::int64_t>((now() + secondsFromNow) * 1000); }

    // Castle 1 (35, 165), open, held by `holder` for `heldMs`, at NPC attack `stage`.
    static proto::MapNodeDetailProto detail(int holder = kGuild, int stage = 3, std::int64_t heldMs = 300'000,
                                            int status = mdl::EmpireBldgStatus::OpenNoBattle) {
        // The default castle is held by the own legion for 300,000 ms, five minutes, which is
        // under the ten minutes after which the holding time goes away.
        proto::MapNodeDetailProto d;
        d.set_castleid(1);
        d.set_x(35);
        d.set_y(165);
        auto* sp = d.mutable_specialnodeinfo();
        sp->set_attackstage(stage);
        sp->set_laststagechangedtime(ms(-100));
        auto* m = sp->mutable_mainbldginfo();
        m->set_castleid(1);
        m->set_status(status);
        m->set_curstatusendtime(ms(3600));
        m->set_tributenumber(3);
        m->set_tributekeytime(ms(-600));
        // A length in milliseconds, 30 minutes, unlike the times next to it, which are points on
        // the server clock.
        m->set_gettributecd(1'800'000);
        auto* o = m->mutable_curoccupyguildinfo();
        o->set_guildid(holder);
        o->set_lastoccupiedtimestamp(ms(-300));
        o->set_continueoccupytimetonow(heldMs);
        // Two slots, both naming no troop. They have to exist already, because
        // set_benefittroops(index, id) in the tests only replaces an entry and cannot add one.
        m->add_benefittroops(0);
        m->add_benefittroops(0);
        return d;
    }
    // The troop belongs to the detail it was added to. The pointer handed back serves to set
    // further fields and is good only while that detail lives.
    static proto::MovingTroopProto* troop(proto::MapNodeDetailProto& d, std::int64_t id, int owner, int guild,
                                          int status, int type = mdl::MovingTroopType::LocalEmpire) {
        auto* t = d.add_movingtroops();
        t->set_uniqid(id);
        t->set_ownerid(owner);
        t->set_sendername("Player " + std::to_string(id));
        t->set_senderguildid(guild);
        t->set_status(status);
        t->set_type(type);
        // Ends at a different time for each id: troop 11 in 1811 seconds, troop 12 in 1812.
        t->set_endtime(ms(1800 + static_cast<double>(id)));
        t->add_units()->mutable_tankinfo()->set_count(30);
        return t;
    }
    static std::shared_ptr<SuperCastleLayer> open(const proto::MapNodeDetailProto& d) {
        // The panel gets a copy, so a test may go on changing its own detail; the panel sees that
        // only once it is passed to onNodeDetail().
        auto message = std::make_shared<proto::MapNodeDetailProto>(d);
        return std::dynamic_pointer_cast<SuperCastleLayer>(
            LayerManager::createLayer("SuperCastleLayer", nullptr, engine::Value(engine::MessagePtr(message))));
    }
    static std::string text(const SuperCastleLayer& p, const std::string& name) {
        auto* t = dynamic_cast<engine::ui::Text*>(p.child(name).get());
        return t ? t->getString() : std::string("<none>");
    }
    static std::string labelIn(engine::Node& root, const std::string& name) {
        auto* t = dynamic_cast<engine::ui::Text*>(korvane::viewnodes::findIn(&root, name));
        return t ? t->getString() : std::string("<none>");
    }
    // Tells the node's own flag only, so a visible node inside a hidden parent still counts as
    // shown. A missing node counts as hidden.
    static bool shown(const SuperCastleLayer& p, const std::string& name) {
        auto n = p.child(name);
        return n && n->isVisible();
    }
    static bool partShown(CastleLevySlot& s, const std::string& name) {
        auto* n = korvane::viewnodes::findIn(&s.root(), name);
        return n && n->isVisible();
    }
    // Names in the order of the list, which lets tests check both that an item is there and what
    // stands next to it.
    static std::vector<std::string> listNames(const SuperCastleLayer& p) {
        std::vector<std::string> names;
        for (const auto& item : p.child<engine::ui::ListView>("lvMain")->getItems()) names.push_back(item->getName());
        return names;
    }
};

TEST_F(CastlePanelTest, OpensWithTheHolderTheStageTheGarrisonAndUpToFourTributeItems) {
    auto d = detail();
    // Of these five only 11 and 14 count as garrison. 12 belongs to another legion, 13 is still on
    // its way, and 15 has no owner while a legion holds the castle.
    troop(d, 11, 600002, kGuild, mdl::TroopStatus::OnHoldInNodeWait4Battle);
    troop(d, 12, 600003, kOther, mdl::TroopStatus::OnHoldInNodeWait4Battle);
    troop(d, 13, 600004, kGuild, mdl::TroopStatus::OnWay2Target);
    troop(d, 14, 600005, kGuild, mdl::TroopStatus::OnHoldInNodeWait4Battle);
    troop(d, 15, 0, 0, mdl::TroopStatus::OnHoldInNodeWait4Battle);
    auto panel = open(d);
    ASSERT_TRUE(panel);
    EXPECT_EQ(text(*panel, "labHolder"), "Iron");
    EXPECT_EQ(text(*panel, "labLevel"), "Lv.4");
    EXPECT_EQ(text(*panel, "labStage"), korvane::TF(korvane::txt::castlepanel::Stage, {3}).text() +
                                            TT(korvane::txt::castlepanel::AttacksGrow).text());
    EXPECT_EQ(text(*panel, "labGarrison"), "2");
    ASSERT_EQ(panel->garrisonTroops().size(), 2u);
    EXPECT_EQ(panel->garrisonTroops()[0].uniqid(), 11);
    EXPECT_EQ(text(*panel, "labHoldTitle"), TT(korvane::txt::castlepanel::SecuringCastle).text());
    // At stage 3 a countdown runs. "--:--" is what the label shows without one, as the safe stage
    // further down confirms.
    EXPECT_NE(text(*panel, "labNpcTime"), "--:--");
    // Castle 1's tribute names five entries, the third without an item row: places 1, 2 and 4 show.
    auto output = panel->child("pnlOutput");
    std::vector<bool> places;
    for (int i = 1; i <= 4; ++i)
        places.push_back(korvane::viewnodes::findIn(output.get(), "item" + std::to_string(i))->isVisible());
    EXPECT_EQ(places, (std::vector<bool>{true, true, false, true}));
    // The own legion holds it: the attack button reads "reinforce".
    EXPECT_EQ(panel->child<engine::ui::Button>("btnAtk")->getTitleText(),
              TT(korvane::txt::castlepanel::Reinforce).text());
    // Nobody holds it at the safe stage: no countdown, and the holder reads "none".
    panel->onNodeDetail(detail(0, 0));
    EXPECT_EQ(text(*panel, "labHolder"), TT(korvane::txt::homeboards::NoneText).text());
    EXPECT_EQ(text(*panel, "labNpcTime"), "--:--");
    EXPECT_EQ(panel->child<engine::ui::LoadingBar>("barNpc")->getPercent(), 0);
}

TEST_F(CastlePanelTest, TheHoldingTimeGoesAfterTenMinutesHeld) {
    // The limit itself counts as reached: 599,000 ms still shows the time, 600,000 ms hides it.
    for (const auto& [held, visible] : {std::pair(599'000, true), std::pair(600'000, false)}) {
        SCOPED_TRACE(held);
        auto panel = open(detail(kGuild, 3, held));
        EXPECT_EQ(shown(*panel, "labHoldTime"), visible);
        EXPECT_EQ(shown(*panel, "barHoldBg"), visible);
        // Once gone it stays gone, even for a refresh that reads less.
        panel->onNodeDetail(detail(kGuild, 3, 1000));
        EXPECT_EQ(shown(*panel, "labHoldTime"), visible);
        // Closed within the round, so the next case opens its own panel and does not inherit a
        // time already hidden.
        panel->close();
    }
}

TEST_F(CastlePanelTest, TheSuperCastlesTileHasNoTributeOutputHandInOrStageLine) {
    // Looks for the item in the list instead of asking whether it is visible, because the super
    // castle's panel leaves it out altogether.
    const auto hasHandIn = [](const SuperCastleLayer& p) {
        const auto names = listNames(p);
        return std::find(names.begin(), names.end(), "pnlHandIn") != names.end();
    };
    // An ordinary castle does have the item, which shows that the search can find it at all.
    EXPECT_TRUE(hasHandIn(*open(detail())));
    // Castle 37 by its tile, whatever the detail's id; held for an hour, it keeps its holding time.
    auto d = detail(kGuild, 3, 3'600'000);
    // The detail still carries castle id 1; the tile alone makes it the super castle. Its hour of
    // holding would hide the time on an ordinary castle.
    d.set_x(300);
    d.set_y(300);
    auto panel = open(d);
    ASSERT_TRUE(panel);
    for (const char* name :
         {"labTributeTitle", "labTribute", "labNextOutputTitle", "labNextOutput", "labStage", "labStageTitle"})
        EXPECT_FALSE(shown(*panel, name)) << name;
    EXPECT_FALSE(hasHandIn(*panel));
    EXPECT_TRUE(shown(*panel, "labHoldTime"));
    EXPECT_TRUE(shown(*panel, "barHoldBg"));
    EXPECT_EQ(text(*panel, "labHolder"), "Iron");
}

TEST_F(CastlePanelTest, AGarrisonRowOpensTheTroopDetailUnderTheRowsName) {
    // Nobody holds the castle: its NPC defender is named after the castle, on the row and on the detail.
    auto d = detail(0, 2);
    // Neither owner nor legion: with nobody holding the castle, such a troop counts as its
    // garrison, whereas it is left out once a legion holds it.
    troop(d, 21, 0, 0, mdl::TroopStatus::OnHoldInNodeWait4Battle);
    auto panel = open(d);
    ASSERT_TRUE(panel);
    auto caption = panel->child("pnlGarrisonCaption");
    ASSERT_TRUE(caption);
    auto* list = panel->child<engine::ui::ListView>("lvMain").get();
    // Garrison rows follow their caption directly, so the first one has the next index.
    const auto at = list->getIndex(dynamic_cast<engine::ui::Widget*>(caption.get())) + 1;
    auto* row = list->getItem(static_cast<std::size_t>(at));
    ASSERT_NE(row, nullptr);
    // Read before the tap, so the detail's name is compared with what the row really showed and
    // not with a text written out here.
    const std::string name = labelIn(*row, "labName");
    EXPECT_NE(name, "<none>");
    EXPECT_FALSE(name.empty());
    // A row out of sight would not get the tap.
    list->jumpToBottom();  // the garrison is the list's end
    advance(0.05f);
    tap(*row);
    advance(0.05f);
    auto detailView = std::dynamic_pointer_cast<korvane::SuperCastleReportLayer>(
        LayerManager::live("SuperCastleReportLayer"));
    ASSERT_TRUE(detailView);
    auto* shownName = dynamic_cast<engine::ui::Text*>(detailView->child("labName").get());
    ASSERT_NE(shownName, nullptr);
    EXPECT_EQ(shownName->getString(), name);
}

// A castle held by thousands of troops: garrison rows exist for those in sight below the panel's own items,
// the last troop shows once scrolled to, and a detail refills only rows whose troop changed, also when the
// levy section leaves above them.
TEST_F(CastlePanelTest, AGreatGarrisonBuildsTheRowsInSightAndRefillsOnlyChangedTroops) {
    // Stage 2 shows the levy section, which the last step below needs in order to take it away.
    auto d = detail(kGuild, 2);
    // Ids run from 100 to 2099, so index 0 is "Player 100" and index 1999 is "Player 2099".
    for (int i = 0; i < 2000; ++i) troop(d, 100 + i, 700000 + i, kGuild, mdl::TroopStatus::OnHoldInNodeWait4Battle);
    auto panel = open(d);
    ASSERT_TRUE(panel);
    ASSERT_EQ(panel->garrisonTroops().size(), 2000u);
    EXPECT_EQ(text(*panel, "labGarrison"), "2000");
    auto* list = panel->child<engine::ui::ListView>("lvMain").get();
    // This count includes the panel's own items in the same list, hence a limit a little above
    // what the rows in sight need.
    EXPECT_LT(list->getItems().size(), 40u);
    auto caption = panel->child("pnlGarrisonCaption");
    ASSERT_TRUE(caption);
    // The first troop's row stands right under the caption (an empty spacer and its margins between).
    auto underCaption = [&] {
        // Places are measured next, so the list has to lay itself out first; otherwise the boxes
        // could still be those from before the last change.
        list->refreshView();
        auto* row = panel->garrisonRow(0);
        auto* head = dynamic_cast<engine::ui::Widget*>(caption.get());
        if (!row || !head) return false;
        // Heights grow upward: the caption's lower edge minus the row's upper edge is the space
        // between them. The spacer has no height but a margin on both sides, so up to two margins
        // are fine, plus half a unit for rounding.
        const float gap = head->getBoundingBox().minY() - row->getBoundingBox().maxY();
        return gap >= 0 && gap <= 2 * list->getItemsMargin() + 0.5f;
    };
    EXPECT_TRUE(underCaption());
    EXPECT_EQ(labelIn(*panel->garrisonRow(0), "labName"), "Player 100");

    // The steps build on each other, as each changes the same detail. Only rows whose troop
    // changed may be filled again.
    struct Step {
        const char* what;
        std::function<void(proto::MapNodeDetailProto&)> change;
        std::size_t refills;
    };
    const Step steps[] = {
        {"the same detail again", [](auto&) {}, 0},
        {"one troop in sight renamed", [](auto& x) { x.mutable_movingtroops(1)->set_sendername("Renamed"); }, 1},
        {"one troop far out of sight renamed", [](auto& x) { x.mutable_movingtroops(1500)->set_sendername("Far"); }, 0},
        {"the levy leaves at the safe stage", [](auto& x) { x.mutable_specialnodeinfo()->set_attackstage(0); }, 0},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.what);
        // The difference is taken per step. When the levy leaves, the rows move up, yet the count
        // must not rise, because their troops are the same.
        const std::size_t before = panel->garrisonFills();
        s.change(d);
        panel->onNodeDetail(d);
        EXPECT_EQ(panel->garrisonFills() - before, s.refills);
    }
    EXPECT_FALSE(panel->levyShown());
    EXPECT_TRUE(underCaption());
    // The new name from the second step has survived the later details and the move.
    EXPECT_EQ(labelIn(*panel->garrisonRow(1), "labName"), "Renamed");
    list->jumpToBottom();
    ASSERT_NE(panel->garrisonRow(1999), nullptr);
    // The last row exists only now, after the jump, and the list is still under 40 items: rows
    // left behind are not kept.
    EXPECT_EQ(labelIn(*panel->garrisonRow(1999), "labName"), "Player 2099");
    EXPECT_LT(list->getItems().size(), 40u);
}

TEST_F(CastlePanelTest, AnotherLegionsHolderIsNamedByItsBriefOnly) {
    auto panel = open(detail(kOther));
    // Opening on a castle of another legion asks the server for that legion by its id.
    proto::IntValueProto asked = last<proto::IntValueProto>(svr::C2S_GET_GUILD_BRIEF_INFO);
    EXPECT_EQ(asked.value(), kOther);
    proto::GuildBriefInfoProto brief;
    // An answer about a legion that was not asked for must leave the holder's name alone; only the
    // one with the holder's id sets it.
    brief.set_guildid(31);
    brief.set_name("Rook");
    feed(svr::S2C_GUILD_BRIEF_INFO, brief);
    EXPECT_NE(text(*panel, "labHolder"), "Rook");
    brief.set_guildid(kOther);
    brief.set_name("Steelworks");
    feed(svr::S2C_GUILD_BRIEF_INFO, brief);
    EXPECT_EQ(text(*panel, "labHolder"), "Steelworks");
}

TEST_F(CastlePanelTest, TurningProtectedClosesOnlyAPanelOpenedInAnotherStatus) {
    // Opened while the castle was open, so the change to protected closes the panel and gives a
    // notice.
    auto open1 = open(detail());
    feed(svr::S2C_MAP_GET_NODE_FULL_INFO, detail(kGuild, 3, 300'000, mdl::EmpireBldgStatus::Protected));
    EXPECT_FALSE(LayerManager::isShowing("SuperCastleLayer"));
    EXPECT_TRUE(noticed(TT(korvane::txt::castlepanel::CastleUnderProtection).text()));

    // Already protected when opened, so the same message is nothing new and the panel stays.
    auto open2 = open(detail(kGuild, 3, 300'000, mdl::EmpireBldgStatus::Protected));
    feed(svr::S2C_MAP_GET_NODE_FULL_INFO, detail(kGuild, 3, 300'000, mdl::EmpireBldgStatus::Protected));
    EXPECT_TRUE(LayerManager::isShowing("SuperCastleLayer"));
    EXPECT_EQ(text(*open2, "labHoldTitle"), TT(korvane::txt::castlepanel::SecuringCastle).text());
    // Another castle's detail changes nothing.
    auto far = detail();
    // Both the id and the tile point to a different castle, so neither can match the open panel by
    // chance.
    far.set_castleid(2);
    far.set_x(165);
    far.set_y(165);
    feed(svr::S2C_MAP_GET_NODE_FULL_INFO, far);
    EXPECT_EQ(open2->detail().castleid(), 1);
}

TEST_F(CastlePanelTest, TheLevySectionLeavesAtTheSafeStageAndComesBackInPlace) {
    // At stage 0 neither the caption nor the slots are in the list; they are taken out, not just
    // hidden.
    auto panel = open(detail(kGuild, 0));
    auto names = listNames(*panel);
    EXPECT_EQ(std::count(names.begin(), names.end(), "LevyItem"), 0);
    EXPECT_EQ(std::count(names.begin(), names.end(), "pnlLevyCaption"), 0);
    panel->onNodeDetail(detail(kGuild, 1));
    names = listNames(*panel);
    const auto at = std::find(names.begin(), names.end(), "pnlLevyCaption");
    ASSERT_NE(at, names.end());
    // The section has to return between the output and the garrison caption, not at the end of the
    // list. One LevyItem holds both slots, which is why the garrison caption follows directly
    // after it.
    EXPECT_EQ(*(at - 1), "pnlOutput");
    EXPECT_EQ(*(at + 1), "LevyItem");
    EXPECT_EQ(*(at + 2), "pnlGarrisonCaption");
    for (int i = 0; i < 2; ++i) {
        auto& s = panel->slot(i);
        EXPECT_EQ(s.state(), CastleLevySlot::State::Empty);
        EXPECT_TRUE(partShown(s, "btnattack"));
        EXPECT_TRUE(partShown(s, "labStageLine"));
    }
}

TEST_F(CastlePanelTest, SlotsShowOwnAndOtherTroopsAndTheLoadStopsAtTheCapacity) {
    auto d = detail(kGuild, 2);
    // The player's own id makes the slot an own one; troop 502 below has another owner in the same
    // legion.
    auto* own = troop(d, 501, kCid, kGuild, mdl::TroopStatus::CastleCollecting, mdl::MovingTroopType::Normal);
    own->set_collectcapacity(1000);
    // Castle 1 levies copper (PayTaxesType 2); 900 gathered at the last update an hour ago.
    own->set_copper(900);
    // One hour of gathering since the update is enough to fill the last 100 up to the capacity of
    // 1000, so the text must stop there and not run past it.
    own->set_lastresourceupdatetime(ms(-3600));
    troop(d, 502, 600002, kGuild, mdl::TroopStatus::CastleCollecting, mdl::MovingTroopType::Normal);
    // A slot names its troop by id, so the troops added above fill the two slots only after these
    // lines.
    d.mutable_specialnodeinfo()->mutable_mainbldginfo()->set_benefittroops(0, 501);
    d.mutable_specialnodeinfo()->mutable_mainbldginfo()->set_benefittroops(1, 502);
    auto panel = open(d);
    auto& mine = panel->slot(0);
    auto& other = panel->slot(1);
    ASSERT_EQ(mine.state(), CastleLevySlot::State::Own);
    // hasLevy() gives the 900 from the message, without what has been gathered since; the growth
    // shows in the load text alone.
    EXPECT_EQ(mine.hasLevy(), 900);
    // The load text is written frame by frame, so one frame has to pass before it is read.
    step(0.016f);
    const std::string cap = korvane::UtilTools::resFormat(1000.0);
    auto* load = dynamic_cast<engine::ui::Text*>(korvane::viewnodes::findIn(&mine.root(), "labLoad"));
    EXPECT_EQ(load->getString(), cap + "/" + cap);
    EXPECT_TRUE(partShown(mine, "btnback"));
    EXPECT_FALSE(partShown(mine, "btnattack"));
    ASSERT_EQ(other.state(), CastleLevySlot::State::Other);
    // The player is no leader: the information button alone, at the slot's end.
    EXPECT_FALSE(partShown(other, "btnback"));
    // Without the send-home button the information button moves to the slot's end at 524. With
    // both shown, as for the leader below, it stands at 435.
    EXPECT_FLOAT_EQ(korvane::viewnodes::findIn(&other.root(), "btnInfo")->getPosition().x, 524);
    panel->close();

    // As the legion's leader the other member's troop may be sent home.
    proto::GuildFullInfoProto g;
    g.set_guildid(kGuild);
    g.set_name("Iron");
    // Makes the player the leader. The panel is opened again afterwards, so its slots are built
    // with the new right.
    g.set_ownerhumanid(kCid);
    feed(svr::S2C_GUILD_FULL_INFO, g);
    auto led = open(d);
    EXPECT_TRUE(partShown(led->slot(1), "btnback"));
    EXPECT_FLOAT_EQ(korvane::viewnodes::findIn(&led->slot(1).root(), "btnInfo")->getPosition().x, 435);
    // A slot naming a troop the castle does not hold is empty.
    d.mutable_specialnodeinfo()->mutable_mainbldginfo()->set_benefittroops(1, 999);
    // Troop 999 is not among the castle's troops, so its slot falls back to empty instead of
    // keeping the troop it showed before.
    led->onNodeDetail(d);
    EXPECT_EQ(led->slot(1).state(), CastleLevySlot::State::Empty);
}

TEST_F(CastlePanelTest, AZeroCapacityLevyShowsAnEmptyBar) {
    auto d = detail(kGuild, 2);
    auto* own = troop(d, 501, kCid, kGuild, mdl::TroopStatus::CastleCollecting, mdl::MovingTroopType::Normal);
    // Zero gathered out of zero capacity has no ratio. The bar has to stay at 0 over a whole
    // second of updates.
    own->set_collectcapacity(0);
    own->set_copper(0);
    d.mutable_specialnodeinfo()->mutable_mainbldginfo()->set_benefittroops(0, 501);
    auto panel = open(d);
    auto* bar = dynamic_cast<engine::ui::LoadingBar*>(korvane::viewnodes::findIn(&panel->slot(0).root(), "barLevy"));
    ASSERT_NE(bar, nullptr);
    advance(1.0f);
    EXPECT_FLOAT_EQ(bar->getPercent(), 0);
}

TEST_F(CastlePanelTest, SendingHomeAsksFirstOnlyForTroopsThatAreNotDone) {
    // A troop still collecting brings up the question first. One that is full, or that waits at
    // the castle as a TopEmpire troop, is sent home at once.
    struct Case {
        int status, type;
        bool asks;
    };
    const Case cases[] = {
        {mdl::TroopStatus::CastleCollecting, mdl::MovingTroopType::Normal, true},
        {mdl::TroopStatus::CollectFull, mdl::MovingTroopType::Normal, false},
        {mdl::TroopStatus::OnHoldInNodeWait4Battle, mdl::MovingTroopType::TopEmpire, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.status);
        // Requests of the previous round would otherwise count towards this one.
        sent.clear();
        auto d = detail(kGuild, 2);
        troop(d, 501, kCid, kGuild, c.status, c.type)->set_collectcapacity(100);
        d.mutable_specialnodeinfo()->mutable_mainbldginfo()->set_benefittroops(0, 501);
        auto panel = open(d);
        panel->slot(0).onSendHome();
        auto box = std::dynamic_pointer_cast<korvane::MessageBox>(LayerManager::getModal("Popup11"));
        EXPECT_EQ(box != nullptr, c.asks);
        // While the question is open nothing has been sent; the request goes out only on
        // confirming, and then exactly once.
        EXPECT_EQ(bodies(svr::C2S_MAP_RETURN_TROOP_NOW).size(), c.asks ? 0u : 1u);
        if (box) {
            box->confirm();
            EXPECT_EQ(bodies(svr::C2S_MAP_RETURN_TROOP_NOW).size(), 1u);
        }
        EXPECT_EQ(last<proto::LongValueProto>(svr::C2S_MAP_RETURN_TROOP_NOW).value(), 501);
        proto::LongValueProto done;
        done.set_value(501);
        // The server's confirmation empties the slot without a new castle detail.
        feed(svr::S2C_RETURN_GUILD_TROOP_SUCCEED, done);
        EXPECT_EQ(panel->slot(0).state(), CastleLevySlot::State::Empty);
        panel->close();
        // Sending home can leave the loading screen up, which would carry over into the next
        // round.
        LayerManager::removeLoading();
    }
}

TEST_F(CastlePanelTest, LevyAndAttackOpenTheArmyOnlyForThoseAllowed) {
    // Another legion holds the castle: the levy is refused.
    auto held = open(detail(kOther, 2));
    // Calls the slot's action directly. The castle belongs to legion 7, so a message box comes up
    // and the army screen stays closed.
    held->slot(0).onLevy();
    EXPECT_NE(LayerManager::getModal("Popup11"), nullptr);
    EXPECT_FALSE(LayerManager::isShowing("ArmyLayer"));
    // The box is taken away so that it does not stand over the panel in the steps that follow.
    LayerManager::getModal("Popup11")->removeFromParent();
    // Below the castle's level the attack gives a notice and opens nothing.
    me().set_lv(10);
    held->attack();
    // Castle 1 asks for level 15 and the player now has 10. The panel itself stays open after the
    // refusal.
    EXPECT_TRUE(noticed(korvane::TF(korvane::txt::castlepanel::CommanderLevelNeededAttack, {15, "Castle 1"}).text()));
    EXPECT_TRUE(LayerManager::isShowing("SuperCastleLayer"));
    held->close();

    // The level is raised again, so the legion holding the castle is all that differs from the
    // refused levy above.
    me().set_lv(30);
    auto own = open(detail(kGuild, 2));
    own->slot(1).onLevy();
    // When the levy is allowed, the army screen takes the panel's place and does not open on top
    // of it.
    EXPECT_FALSE(LayerManager::isShowing("SuperCastleLayer"));
    EXPECT_TRUE(LayerManager::isShowing("ArmyLayer"));
}

// What a slot shows stays clear of its buttons, its bar and its other lines, for an own troop and another
// member's troop seen by the leader (both buttons), with long names and large yields; drawn to a picture.
TEST_F(CastlePanelTest, LevySlotLinesKeepClearOfTheirButtonsBarAndEachOther) {
    auto d = detail(kGuild, 3);
    auto* own = troop(d, 501, kCid, kGuild, mdl::TroopStatus::CastleCollecting, mdl::MovingTroopType::Normal);
    // Large on purpose: the numbers make the load text long, and 1,250,000 of 2,500,000 leaves the
    // bar about half full.
    own->set_collectcapacity(2'500'000);
    own->set_copper(1'250'000);
    own->set_lastresourceupdatetime(ms(-60));
    auto* other = troop(d, 502, 600002, kGuild, mdl::TroopStatus::CastleCollecting, mdl::MovingTroopType::Normal);
    other->set_sendername("Commander Longname");
    d.mutable_specialnodeinfo()->mutable_mainbldginfo()->set_benefittroops(0, 501);
    d.mutable_specialnodeinfo()->mutable_mainbldginfo()->set_benefittroops(1, 502);
    proto::GuildFullInfoProto g;
    g.set_guildid(kGuild);
    g.set_name("Iron");
    // As the leader the player sees both buttons on the other member's slot, which leaves the
    // least room for its lines.
    g.set_ownerhumanid(kCid);
    feed(svr::S2C_GUILD_FULL_INFO, g);
    auto panel = open(d);
    step(0.016f);
    // Goes up through the parents as far as the slot's root, since a node can be visible itself
    // and still be hidden by a parent. The root's own flag is not asked.
    auto shownUnder = [](const engine::Node& n, const engine::Node& root) {
        for (const engine::Node* at = &n; at && at != &root; at = at->getParent())
            if (!at->isVisible()) return false;
        return true;
    };
    // A bounding box is given in the parent's space, so two opposite corners are converted there
    // to make boxes of different parents comparable. Two corners are enough as long as nothing is
    // rotated.
    auto worldBox = [](const engine::Node& n) {
        const auto box = n.getBoundingBox();
        const auto* parent = n.getParent();
        const auto a = parent->convertToWorldSpace(box.origin);
        const auto b = parent->convertToWorldSpace({box.maxX(), box.maxY()});
        return engine::Rect{a.x, a.y, b.x - a.x, b.y - a.y};
    };
    for (int k = 0; k < 2; ++k) {
        SCOPED_TRACE(k == 0 ? "own troop" : "another member's troop");
        auto& root = panel->slot(k).root();
        std::vector<std::pair<std::string, engine::Rect>> lines, parts;
        // Sorts what is drawn into texts and fixed parts. Empty texts are left out, because they
        // cover nothing a player could see.
        root.enumerateChildren([&](engine::Node& n) {
            if (!shownUnder(n, root)) return true;
            if (auto* t = dynamic_cast<engine::ui::Text*>(&n)) {
                if (!t->getString().empty()) lines.emplace_back(t->getString(), worldBox(n));
            } else if (n.getName() == "btnInfo" || n.getName() == "btnback" || n.getName() == "btnattack" ||
                       n.getName() == "barLevyBg" || n.getName() == "imgIcon") {
                parts.emplace_back(n.getName(), worldBox(n));
            }
            return true;
        });
        // Guards against an empty pass: with no lines collected, the overlap checks below would
        // have nothing to compare.
        EXPECT_GE(lines.size(), 3u);
        for (std::size_t i = 0; i < lines.size(); ++i) {
            for (const auto& [name, box] : parts)
                EXPECT_FALSE(lines[i].second.intersects(box)) << "\"" << lines[i].first << "\" under " << name;
            // Starts after i, so each pair of lines is compared once and no line is compared with
            // itself.
            for (std::size_t j = i + 1; j < lines.size(); ++j)
                EXPECT_FALSE(lines[i].second.intersects(lines[j].second))
                    << "\"" << lines[i].first << "\" over \"" << lines[j].first << "\"";
        }
    }

    // The picture folders have to be known before the texture index is built from them, and both
    // come before the panel is opened for drawing.
    for (const char* folder : {"res/UI", "res/GlobalImage", "res/EquipmentUI", "res/HomeLayerUI", "res/troopsUI"})
        engine::FileUtils::instance().addSearchPath((testsupport::sourceDir() / folder).string() + "/");
    korvane::buildTextureIndex();
    engine::SdlRenderer::Options o;
    // Draws without a window, so the picture can be made on a machine with no display.
    o.headless = true;
    std::shared_ptr<engine::SdlRenderer> r = engine::SdlRenderer::create(o);
    ASSERT_NE(r, nullptr);
    engine::Director::instance().setRenderer(r);
    // The panel used so far was built before there was a renderer and an index of pictures, so a
    // new one is opened for the frame.
    panel->close();
    auto shown = open(d);
    // The scroll moves the levy slots towards the view, and the short wait lets the list settle
    // before the picture is taken.
    if (auto list = shown->child<engine::ui::ListView>("lvMain")) list->jumpToBottom();
    advance(0.1f);
    EXPECT_FALSE(testsupport::shootFrame(*r, "castle_levy_slots.png", [] { step(0.016f); }).empty());
    // The Director outlives this test, so the renderer is taken back and later tests run without
    // one.
    engine::Director::instance().setRenderer(nullptr);
}

}  // namespace
