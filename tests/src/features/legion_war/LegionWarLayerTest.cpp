// The super-castle war panel: the phase row, countdown and bar by phase (a bar without a span stands full),
// the holder's name from the awaited brief only, the troops holding the castle and the player's own ones, a
// phase change while open, the missing castle record, and where its buttons lead.
#include <gtest/gtest.h>

#include "src/core/app/ColorConfig.h"
#include "src/core/app/TextIds.h"
#include "src/core/app/TextTable.h"
#include "src/ui/dialogs/MessageBox.h"
#include "src/features/legion_war/LegionWarLayer.h"
#include "src/features/legion_war/LegionWarRules.h"
#include "src/features/legion_war/LegionInstanceLayer.h"
#include "src/core/model/Enums.h"
#include "tests/src/features/legion_war/LegionWarFixture.h"

namespace {

using korvane::LayerManager;
using korvane::LegionWarLayer;
using korvane::TT;
using legionwartest::FakeWorld;
using legionwartest::LegionWarTest;
namespace proto = korvane::proto;
namespace S = korvane::mdl::EmpireBldgStatus;

// Plays the server for the panel: a test first puts a castle record into the player's model, opens
// the panel, then feeds the node detail and the legion brief that the panel asks for, and reads
// the labels back. Phase, countdown and bar come from the castle record. Troop counts come from
// the detail, and the holder's name needs both the detail and the brief. Times hang on the manual
// server clock, while the fixture's advance runs the frames in which the panel redraws, so a test
// that lets time pass has to move both.
class GuildWarTest : public LegionWarTest {
protected:
    // Gives null when the registry builds something else under this key, so callers that go on to
    // use the panel depend on the cast holding. The frames run here give an opened panel time to
    // settle before its labels are read.
    std::shared_ptr<LegionWarLayer> openPanel() {
        auto p = std::dynamic_pointer_cast<LegionWarLayer>(LayerManager::createLayer("GuildWarLayer"));
        advance(0.4f);
        return p;
    }
    // Goes through the same server message as in play, so it serves both to prepare the model
    // before opening and to change the phase under an open panel.
    static void castleIs(const proto::EmpireMainBldgNodeProto& c) { feed(svr::S2C_MAP_EMPIRE_MAIN_BLDG_INFO, c); }
    // The bar's fill is its horizontal scale, 0 for empty and 1 for full.
    static float bar(const LegionWarLayer& p) { return p.child("timeBar")->getScaleX(); }
    static proto::MovingTroopProto troop(int owner, int status) {
        proto::MovingTroopProto t;
        t.set_ownerid(owner);
        t.set_status(status);
        return t;
    }
    // Sets the holder's id even when it is 0, so the castle's record is present in the detail and
    // reads as held by nobody. That differs from a detail with no such record, which the panel
    // ignores.
    static proto::MapNodeDetailProto detail(int holder, const std::vector<proto::MovingTroopProto>& troops = {}) {
        proto::MapNodeDetailProto d;
        d.set_castleid(37);
        d.set_x(300);
        d.set_y(300);
        d.mutable_specialnodeinfo()->mutable_mainbldginfo()->mutable_curoccupyguildinfo()->set_guildid(holder);
        for (const auto& t : troops) *d.add_movingtroops() = t;
        return d;
    }
    // Lists the legion ids asked for in the order of sending, so that a repeated or needless
    // request shows up as an extra entry.
    std::vector<int> briefRequests() const {
        std::vector<int> ids;
        for (const auto& b : bodies(svr::C2S_GET_GUILD_BRIEF_INFO)) {
            proto::IntValueProto v;
            v.ParseFromString(b);
            ids.push_back(v.value());
        }
        return ids;
    }
};

TEST_F(GuildWarTest, PhaseCountdownAndBarByPhase) {
    struct Case {
        const char* what;
        int status;
        std::int64_t endIn;  // phase end from now, s
        int holder;
        std::int64_t heldFor;  // s the holder has held the castle
        int phaseText, descText;
        const char* countdown;
        float fill;
    };
    // Protection and preparation fill by the time gone: 900 s left of a 3600 s preparation gives 1
    // - 900/3600 = 0.75, and 7200 s left would give -1, which is held at 0. Once open, the phase
    // end of 9000 s plays no part. The holding time counts against 21600 s instead, so 10800 s
    // held leaves 03h00m and a half bar, and without a holder there is no span to count.
    const Case cases[] = {
        {"protected, 300 s left", S::Protected, 300, 0, 0, 1773, 9941, "05m00s", 0.5f},
        {"preparing, longer than the phase", S::Preparing, 7200, 0, 0, 1752, 9942, "02h00m", 0.0f},
        {"preparing, last quarter", S::Preparing, 900, 0, 0, 1752, 9942, "15m00s", 0.75f},
        {"open, held half the time", S::OpenInBattle, 9000, 12, 10800, 1754, 11011, "03h00m", 0.5f},
        {"open, held the whole time", S::OpenNoBattle, 9000, 12, 21600, 1754, 11011, "00m00s", 1.0f},
        {"open, nobody holds it", S::OpenInBattle, 9000, 0, 0, 1754, 11011, "--:--", 1.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Turns the spans of the case into absolute server seconds. For holder 0 the castle helper
        // leaves out the occupation altogether, so the held-since time is dropped.
        castleIs(castle(c.status, now() + c.endIn, c.holder, now() - c.heldFor));
        auto panel = openPanel();
        ASSERT_TRUE(panel);
        EXPECT_EQ(label(*panel, "labPhase"), TT(c.phaseText).text());
        EXPECT_EQ(label(*panel, "labTimeDesc"), TT(c.descText).text());
        EXPECT_EQ(label(*panel, "labTime"), c.countdown);
        EXPECT_NEAR(bar(*panel), c.fill, 0.01f);
        // No detail or brief has been fed, so even the cases with legion 12 as holder show the
        // waiting text: the id in the castle record is not enough for a name.
        EXPECT_EQ(label(*panel, "labHolder"), TT(korvane::txt::legionwar::Waiting).text());
        // The next case needs a new panel that reads its own castle record on opening.
        LayerManager::removeLayer("GuildWarLayer");
    }
}

TEST_F(GuildWarTest, TheCountdownRunsOnAndAPhaseChangeRestartsIt) {
    castleIs(castle(S::Protected, now() + 300));
    auto panel = openPanel();
    // Only the server clock moves here. The frames on the next line let the panel notice it: 240 s
    // of 600 s are left, so the bar stands at 1 - 240/600 = 0.6.
    clock->advance(60);
    advance(0.6f);
    EXPECT_EQ(label(*panel, "labTime"), "04m00s");
    EXPECT_NEAR(bar(*panel), 0.6f, 0.01f);
    // The troop line stays empty until a node detail arrives, and this test feeds none.
    EXPECT_EQ(label(*panel, "labTroops"), "");
    // Opening the panel has already sent a request, so the check below compares with this count
    // and not with zero.
    const auto asked = count(svr::C2S_MAP_GET_NODE_FULL_INFO);
    // A new phase makes the panel ask for the node detail again, exactly once, and the labels
    // follow at once without any frames being run: 1800 s left of 3600 s is half a bar.
    castleIs(castle(S::Preparing, now() + 1800));
    EXPECT_EQ(count(svr::C2S_MAP_GET_NODE_FULL_INFO), asked + 1);
    EXPECT_EQ(last<proto::IntValuesProto>(svr::C2S_MAP_GET_NODE_FULL_INFO).values_size(), 2);
    EXPECT_EQ(label(*panel, "labPhase"), TT(korvane::txt::homeboards::Preparing).text());
    EXPECT_EQ(label(*panel, "labTime"), "30m00s");
    EXPECT_NEAR(bar(*panel), 0.5f, 0.01f);
    // Past the end nothing happens: the countdown stays at zero, the bar full.
    clock->advance(4000);
    advance(0.6f);
    EXPECT_EQ(label(*panel, "labTime"), "00m00s");
    EXPECT_FLOAT_EQ(bar(*panel), 1.0f);
    EXPECT_TRUE(LayerManager::isShowing("GuildWarLayer"));
}

TEST_F(GuildWarTest, TroopsHoldingTheCastleAndTheOwnOnes) {
    const int other = 600001;
    struct Case {
        const char* what;
        std::vector<proto::MovingTroopProto> troops;
        std::string holding, own;
    };
    // Status 7 counts as holding, for every owner in the first line and for the player alone in
    // the second. Status 1 counts as marching, and only for the player. Statuses 3 and 8 count in
    // neither. In the first case three troops have status 7, two of them the player's, and the
    // other player's march is left out. With nothing to count, the own line is a plain 0.
    const Case cases[] = {
        {"two own holding, none marching",
         {troop(kCid, 7), troop(kCid, 7), troop(other, 7), troop(other, 1)},
         "3 troops",
         "Holding: 2    "},
        {"holding and marching",
         {troop(kCid, 7), troop(kCid, 1), troop(kCid, 3)},
         "1 troops",
         "Holding: 1    Marching: 1"},
        {"only marching", {troop(kCid, 1), troop(kCid, 1), troop(other, 7)}, "1 troops", "Marching: 2"},
        {"none of the own", {troop(other, 7), troop(kCid, 3), troop(kCid, 8)}, "1 troops", "0"},
        {"nobody", {}, "0 troops", "0"},
    };
    castleIs(castle(S::OpenInBattle, now() + 900));
    auto panel = openPanel();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The same panel takes every detail in turn, so each one has to replace the counts of the
        // one before and not add to them.
        feed(svr::S2C_MAP_GET_NODE_FULL_INFO, detail(0, c.troops));
        EXPECT_EQ(label(*panel, "labTroops"), c.holding);
        EXPECT_EQ(label(*panel, "labOwn"), c.own);
    }
    // The line itself ends a holding count with a tab, which the label draws as spaces.
    EXPECT_EQ(korvane::legion_war::ownTroopsLine({3, 2, 0}), "Holding: 2\t");
    // A detail without the castle's record changes nothing.
    proto::MapNodeDetailProto bare;
    *bare.add_movingtroops() = troop(kCid, 7);
    // The last case left the own line at 0. Had this troop been counted, the line would read as
    // one holding.
    feed(svr::S2C_MAP_GET_NODE_FULL_INFO, bare);
    EXPECT_EQ(label(*panel, "labOwn"), "0");
}

// A brief can arrive for any legion, so the panel keeps the id it waits for and takes a name only
// when the ids match. The brief of legion 9 must therefore leave the waiting text in place.
TEST_F(GuildWarTest, TheHolderNameComesFromTheAwaitedBriefOnly) {
    castleIs(castle(S::OpenInBattle, now() + 900, 7, now() - 60));
    auto panel = openPanel();
    feed(svr::S2C_MAP_GET_NODE_FULL_INFO, detail(7));
    // The castle record and the detail both name legion 7, yet only one request may go out.
    EXPECT_EQ(briefRequests(), std::vector<int>{7});
    EXPECT_EQ(panel->awaitedLegion(), 7);
    proto::GuildBriefInfoProto brief;
    brief.set_guildid(9);
    brief.set_name("Rust");
    feed(svr::S2C_GUILD_BRIEF_INFO, brief);
    EXPECT_EQ(label(*panel, "labHolder"), TT(korvane::txt::legionwar::Waiting).text());
    brief.set_guildid(7);
    brief.set_name("Old Guard");
    feed(svr::S2C_GUILD_BRIEF_INFO, brief);
    EXPECT_EQ(label(*panel, "labHolder"), "Old Guard");
    // The matching brief ends the wait, so nothing is awaited any more.
    EXPECT_FALSE(panel->awaitedLegion());
    // Holder 0 needs no brief: the text for no holder replaces the old name straight away.
    feed(svr::S2C_MAP_GET_NODE_FULL_INFO, detail(0));
    EXPECT_EQ(label(*panel, "labHolder"), TT(korvane::txt::legioninfo::NoneText).text());
}

TEST_F(GuildWarTest, WithoutTheCastleRecordOnlyTheDetailsFillIn) {
    // Takes the record out of the player's model before opening, so the panel has neither a phase
    // nor an end time to show. It still asks for the node detail, which alone settles the holder
    // and the troops.
    me().clear_empiremainbldginfo();
    auto panel = openPanel();
    EXPECT_EQ(count(svr::C2S_MAP_GET_NODE_FULL_INFO), 1u);
    EXPECT_EQ(label(*panel, "labTimeDesc"), TT(korvane::txt::legionwar::HoldingTimeLeft).text());
    EXPECT_EQ(label(*panel, "labTime"), "00m00s");  // the layout's text
    EXPECT_EQ(label(*panel, "labPhase"), "");
    feed(svr::S2C_MAP_GET_NODE_FULL_INFO, detail(0, {troop(kCid, 7)}));
    EXPECT_EQ(label(*panel, "labHolder"), TT(korvane::txt::legioninfo::NoneText).text());
    EXPECT_EQ(label(*panel, "labOwn"), "Holding: 1    ");
}

TEST_F(GuildWarTest, GoingToTheCastleCentresTheWorldViewWithTheNotice) {
    // The double has to be registered and created before the panel's button is tapped, since it
    // records the centring and the scene switch that the checks read.
    LayerManager::add<FakeWorld>("GameWorldLayer", "");
    LayerManager::createLayer("GameWorldLayer", view);
    auto world = std::dynamic_pointer_cast<FakeWorld>(LayerManager::live("GameWorldLayer"));
    ASSERT_TRUE(world);
    struct Case {
        int status;
        std::string notice;
    };
    // The preparing notice is fixed text, while the protected one carries the time left, here 300
    // s written as 05m00s.
    const Case cases[] = {
        {S::Preparing, TT(korvane::txt::legionwar::SuperCastleWarPrepared).text()},
        {S::Protected, korvane::TF(korvane::txt::legionwar::SuperCastleProtectedLeft, {std::string("05m00s")}).text()}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.status);
        castleIs(castle(c.status, now() + 300));
        auto panel = openPanel();
        // The button closes the panel, which is why each case opens its own.
        tap(*panel->child("btnGoIn"));
        EXPECT_FALSE(LayerManager::isShowing("GuildWarLayer"));
        EXPECT_EQ(world->tiles.back(), (std::pair<int, int>{300, 300}));
        EXPECT_EQ(world->shown.back(), korvane::SceneType::kWorld);
        // Centred before the switch: the world guide a first switch starts shows the base, not the castle.
        EXPECT_EQ(world->tilesAtShow.back(), world->tiles.size());
        EXPECT_TRUE(noticed(c.notice)) << c.notice;
    }
}

TEST_F(GuildWarTest, ButtonsLeadToTheWarsLegionScreens) {
    castleIs(castle(S::OpenInBattle, now() + 900));
    auto panel = openPanel();
    tap(*panel->child("btnRank"));
    // The layer's key is spelt this way in the registry, so the lookup has to use the same
    // spelling.
    auto war = std::dynamic_pointer_cast<korvane::LegionInstanceLayer>(LayerManager::live("LegoinInstanceLayer"));
    ASSERT_TRUE(war);
    // Page 3 is the ranking and page 2, reached by the report button, the war reports.
    EXPECT_EQ(war->page(), 3);
    EXPECT_TRUE(LayerManager::isShowing("GuildWarLayer"));  // the panel stays under it
    LayerManager::removeLayer("LegoinInstanceLayer");
    tap(*panel->child("btnShowReport"));
    war = std::dynamic_pointer_cast<korvane::LegionInstanceLayer>(LayerManager::live("LegoinInstanceLayer"));
    ASSERT_TRUE(war);
    EXPECT_EQ(war->page(), 2);
    LayerManager::removeLayer("LegoinInstanceLayer");
    // With the covering screen gone and some frames run, the panel must be visible again before
    // its other buttons are tapped.
    advance(0.4f);
    ASSERT_TRUE(panel->isVisible());

    // Welfare needs the legion's full info, which a game reset takes away until the next one.
    korvane::Player::instance().guildInfo.reSet();
    // Without the legion info the button gives a notice and opens nothing.
    tap(*panel->child("btnWelfare"));
    EXPECT_TRUE(noticed(TT(korvane::txt::legion::LegionInformationNotArrived).text()));
    EXPECT_FALSE(LayerManager::isShowing("LegoinWelfareLayer"));

    // Chat comes last because it closes the panel that the taps above rely on.
    tap(*panel->child("btnChat"));
    EXPECT_FALSE(LayerManager::isShowing("GuildWarLayer"));
    EXPECT_TRUE(LayerManager::isShowing("ChatLayer"));
}

TEST_F(GuildWarTest, TheRulesColourTheirTwelveSegmentsInOrder) {
    auto panel = openPanel();
    tap(*panel->child("btnInfo"));
    auto box = std::dynamic_pointer_cast<korvane::MessageBox>(scene().findChildByName("Popup11"));
    ASSERT_TRUE(box);
    std::vector<korvane::Rgb> colours;
    // The rich text mixes segments with other items. Only segments that carry a colour are
    // gathered, so plain text between them does not shift the order.
    for (const auto& item : box->entry().rich())
        if (const auto* seg = std::get_if<korvane::Segment>(&item); seg && seg->color) colours.push_back(*seg->color);
    namespace CLR = korvane::CLR;
    // Items 99031 and 99032 are of quality 4 (purple) and 5 (orange) in the sample table.
    const std::vector<korvane::Rgb> want{CLR::RED,    CLR::GREEN,  CLR::RED,    CLR::RED, CLR::RED, CLR::RED,
                                         CLR::GOLDEN, CLR::PURPLE, CLR::ORANGE, CLR::RED, CLR::RED, CLR::RED};
    // Compares count and order together: a segment lost, added or moved fails here.
    EXPECT_EQ(colours, want);
}

}  // namespace
