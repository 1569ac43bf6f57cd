// The legion war building: what entering asks for, the report list three rows a frame (a new list abandons
// the fill), the rows' titles, opening a report with its detail at hand or once it arrives, delete-all's
// types, the reminder switch in the store, the war contribution ranking, the side panel, and the pages the
// openers turn it to.
#include <gtest/gtest.h>

#include "src/core/app/TextFormat.h"
#include "src/core/app/TextIds.h"
#include "src/ui/ViewNodes.h"
#include "src/ui/dialogs/MessageBox.h"

#include "engine/platform/UserDefault.h"
#include "engine/scene/Label.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Widgets.h"
#include "src/core/app/Global.h"
#include "src/core/app/GlobalHelpers.h"
#include "src/core/app/TextTable.h"
#include "src/core/app/UtilFormats.h"
#include "src/core/app/ViewHelpers.h"
#include "src/features/home_boards/PagedScreen.h"
#include "src/features/castle_war/CastleWarReport.h"
#include "src/features/legion_war/LegionInstanceLayer.h"
#include "src/features/legion_war/LegionInstanceRules.h"
#include "src/core/tools/TextWrap.h"
#include "tests/src/features/legion_war/LegionWarFixture.h"

namespace {

using korvane::LayerManager;
using korvane::LegionInstanceLayer;
using korvane::TT;
using legionwartest::LegionWarTest;
namespace proto = korvane::proto;
namespace legion_war = korvane::legion_war;

// The mail tests work with two boxes: 1 holds the normal mail and 5 the legion's reports. Lists
// and details are fed as server messages, and frames are stepped by hand, because the report list
// fills over several frames and the loading mask depends on how far it has come.
class WarBuildingTest : public LegionWarTest {
protected:
    // No time passes here, so a test that counts frames starts its count itself.
    std::shared_ptr<LegionInstanceLayer> openBuilding() {
        return std::dynamic_pointer_cast<LegionInstanceLayer>(LayerManager::createLayer("LegoinInstanceLayer"));
    }
    // Without a castle the extra parameter stays unset, which is how a report of an unknown place
    // is made. Status 0 is unread.
    static proto::MailBriefProto brief(std::int64_t id, int type, int status = 0, const char* castle = nullptr) {
        proto::MailBriefProto b;
        b.set_mailid(id);
        b.set_type(type);
        b.set_status(status);
        // Times are in milliseconds and each id lies one minute further back: id 1 is 60'000 ms
        // before the base, id 2 is 120'000. Newest first therefore means ids in rising order,
        // which the row checks rely on.
        b.set_time(1'700'000'000'000 - id * 60'000);  // lower ids are newer
        if (castle) b.set_extraparam1(castle);
        return b;
    }
    // The same message serves both boxes, and an empty list is a valid answer.
    static void legionBox(const std::vector<proto::MailBriefProto>& briefs, int box = 5) {
        proto::MailListProto l;
        l.set_mailboxid(box);
        for (const auto& b : briefs) *l.add_mailbriefs() = b;
        feed(svr::S2C_MAIL_LIST, l);
    }
    // The types run through 14 to 18 in turn: id 1 gets 15, id 4 gets 18, id 5 gets 14. Castle 3
    // is set on them all.
    static std::vector<proto::MailBriefProto> reports(int n) {
        std::vector<proto::MailBriefProto> out;
        for (int k = 1; k <= n; ++k) out.push_back(brief(k, 14 + k % 5, 0, "3"));
        return out;
    }
    static void frame() { step(1.0f / 60); }
    // Gives the boxes asked for in the order of the requests, since the last clearing of the sent
    // messages. Comparing the whole vector therefore also catches a request too many.
    std::vector<std::int64_t> listRequests() const {
        std::vector<std::int64_t> boxes;
        for (const auto& b : bodies(svr::C2S_MAIL_GET_LIST)) {
            proto::IntValueProto v;
            v.ParseFromString(b);
            boxes.push_back(v.value());
        }
        return boxes;
    }
    // The index counts the row widgets that exist, so this suits short lists. The long-box test
    // goes through reportRow, which takes the report's index.
    static std::string rowText(const LegionInstanceLayer& page, std::size_t row, const char* name) {
        return text(*page.reportList()->getItem(row), name);
    }
};

TEST_F(WarBuildingTest, EnteringAsksForTheCastleAndTheMailAndShowsTheWarEntries) {
    auto page = openBuilding();
    ASSERT_TRUE(page);
    const auto at = last<proto::IntValuesProto>(svr::C2S_MAP_GET_NODE_FULL_INFO);
    ASSERT_EQ(at.values_size(), 2);
    EXPECT_EQ(at.values(0), 300);
    EXPECT_EQ(at.values(1), 300);
    // Entering asks for the normal box alone; the legion's box waits until page 2 is opened.
    EXPECT_EQ(listRequests(), std::vector<std::int64_t>{1});
    EXPECT_EQ(page->page(), 1);
    EXPECT_TRUE(page->child("lay1")->isVisible());
    EXPECT_FALSE(page->child("lay2")->isVisible());
    EXPECT_EQ(page->entryList()->getItems().size(), 2u);
    // The super-castle war entry opens the panel and closes the building.
    tap(*page->entryList()->getItem(0));
    EXPECT_TRUE(LayerManager::isShowing("GuildWarLayer"));
    EXPECT_FALSE(LayerManager::isShowing("LegoinInstanceLayer"));
}

TEST_F(WarBuildingTest, ReportsAppearThreeAFrameAndTheMaskGoesAtTheEnd) {
    struct Case {
        int reports;
        std::vector<std::size_t> rowsByFrame;  // after each frame
        std::size_t maskGoneOnFrame;           // 1-based
    };
    // The fill ends on the first frame that finds fewer than three reports left, so the mask goes
    // on frame n / 3 + 1, rounded down: 7 reports give 3, 3 give 2 and none give 1. With 6, two
    // full frames take everything and a third, empty one is still needed to lift the mask.
    const Case cases[] = {{7, {3, 6, 7}, 3}, {6, {3, 6, 6}, 3}, {3, {3, 3}, 2}, {0, {0}, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reports);
        auto page = openBuilding();
        page->switchToPage(2);
        EXPECT_EQ(listRequests().back(), 5);
        ASSERT_TRUE(masked());
        legionBox(reports(c.reports));
        EXPECT_EQ(page->shownReports().size(), 0u);  // the fill begins on the next frame
        for (std::size_t f = 0; f < c.rowsByFrame.size(); ++f) {
            frame();
            EXPECT_EQ(page->shownReports().size(), c.rowsByFrame[f]) << "frame " << f + 1;
            EXPECT_EQ(masked(), f + 1 < c.maskGoneOnFrame) << "frame " << f + 1;
        }
        EXPECT_EQ(page->reportList()->getItems().size(), static_cast<std::size_t>(c.reports));
        // Removing the layer makes the next case start on a new page with no reports shown.
        LayerManager::removeLayer("LegoinInstanceLayer");
        sent.clear();
    }
}

TEST_F(WarBuildingTest, AListArrivingDuringAFillShowsEachReportOnce) {
    auto page = openBuilding();
    page->switchToPage(2);
    legionBox(reports(7));
    frame();
    ASSERT_EQ(page->shownReports().size(), 3u);
    // The second list comes with three of the seven reports already taken. Had the old fill gone
    // on, ids would appear twice or run past 5. The new one needs two frames, 3 and then 2, so
    // four are ample.
    legionBox(reports(5));
    for (int f = 0; f < 4; ++f) frame();
    ASSERT_EQ(page->shownReports().size(), 5u);
    EXPECT_EQ(page->reportList()->getItems().size(), 5u);
    for (std::size_t k = 0; k < 5; ++k) EXPECT_EQ(page->shownReports()[k]->mailid(), static_cast<std::int64_t>(k + 1));
}

// A box of hundreds of reports: still three taken a frame, but rows exist for those in sight only, each filled
// once while it stays in sight; a report read keeps its open envelope when its row is filled again.
TEST_F(WarBuildingTest, ALongBoxBuildsTheRowsInSightAndAReadReportStaysRead) {
    auto page = openBuilding();
    page->switchToPage(2);
    legionBox(reports(900));
    // 900 reports at three a frame take 300 frames, and frame 301 finds nothing left and ends the
    // fill.
    for (int f = 0; f < 301; ++f) frame();
    ASSERT_EQ(page->shownReports().size(), 900u);
    EXPECT_FALSE(page->filling());
    EXPECT_LT(page->reportList()->getItems().size(), 30u);
    EXPECT_LT(page->reportFills(), 30u);
    // The detail is fed ahead so that openReport can show the report at once. Its type is 15
    // because the helper gives id 1 the type 14 + 1.
    proto::MailProto held;
    held.set_mailid(1);
    held.set_type(15);
    feed(svr::S2C_MAIL_INFO, held);
    page->openReport(0);
    LayerManager::removeLayer("EmpireBldgReport");
    const auto envelope = [&](std::size_t k) {
        auto* row = page->reportRow(k);
        auto* icon = row ? dynamic_cast<engine::ui::ImageView*>(korvane::viewnodes::findIn(row, "imgIcon")) : nullptr;
        return icon ? icon->getImage() : std::string("<none>");
    };
    EXPECT_EQ(envelope(0), legion_war::envelopeOf(1));
    page->reportList()->jumpToBottom();
    ASSERT_NE(page->reportRow(899), nullptr);
    EXPECT_EQ(text(*page->reportRow(899), "labTime"),
              legion_war::tabsAsSpaces(legion_war::reportTime(*page->shownReports()[899])));
    EXPECT_EQ(page->reportRow(0), nullptr);
    // Row 0 was dropped at the bottom and is filled anew here. Its open envelope shows that the
    // read state outlives the row widget, and row 1, not opened, must still be folded.
    page->reportList()->jumpToTop();
    EXPECT_EQ(envelope(0), legion_war::envelopeOf(1));
    EXPECT_EQ(envelope(1), legion_war::envelopeOf(0));
}

TEST_F(WarBuildingTest, RowTitlesTimesAndEnvelopes) {
    auto page = openBuilding();
    // Castles are named by id ("3") or by tile ("165165" is Castle 2); "999" matches neither and
    // an unset one is unknown too. Statuses 0, 1 and 2 are all present, and both 1 and 2 give the
    // open envelope.
    legionBox({brief(1, 14, 0, "3"), brief(2, 15, 1, "165165"), brief(3, 14, 2, "999"), brief(4, 15, 0),
               brief(5, 16, 0), brief(6, 17, 1), brief(7, 18, 0)});
    // Seven reports need three frames: 3, 3 and 1. The list fills although the building still
    // stands on page 1.
    for (int f = 0; f < 3; ++f) frame();
    ASSERT_EQ(page->shownReports().size(), 7u);
    // The notices are wrapped at 300 px; a castle report names its castle, by id or by tile.
    auto wrapped = [](int id) { return korvane::stringAutoWrap(TT(id), 300); };
    // Types 14 and 15 are titled as attack and defence with a place. Types 16, 17 and 18 have
    // fixed notices, whose text ids 1782, 1783 and 1779 do not follow the order of the types.
    const struct {
        std::string title;
        const char* envelope;
    } rows[] = {{"Attack on Castle 3", "envelope_fold.png"},
                {"Defence of Castle 2", "envelope_unfold.png"},
                {"Attack on Unknown place", "envelope_unfold.png"},
                {"Defence of Unknown place", "envelope_fold.png"},
                {wrapped(1782), "envelope_fold.png"},
                {wrapped(1783), "envelope_unfold.png"},
                {wrapped(1779), "envelope_fold.png"}};
    for (std::size_t k = 0; k < std::size(rows); ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(rowText(*page, k, "labTitle"), rows[k].title);
        EXPECT_STREQ(legion_war::envelopeOf(page->shownReports()[k]->status()), rows[k].envelope);
    }
    // Makes sure the notice is long enough to be wrapped at all; with a short text the comparison
    // above would pass without any wrapping.
    EXPECT_NE(rowText(*page, 6, "labTitle").find('\n'), std::string::npos);
    EXPECT_EQ(rowText(*page, 0, "labTitle"), "Attack on Castle 3");
    // The brief's milliseconds become seconds: id 1 lies 60'000 ms before the base, so 60 s are
    // taken off here.
    EXPECT_EQ(rowText(*page, 0, "labTime"),
              TT(korvane::txt::homelayer::System).text() + "    " + korvane::UtilTools::formatDate(1'700'000'000 - 60));
}

// Gives null when no such report is open, so callers assert on it before reading the mail.
std::shared_ptr<korvane::CastleWarReport> shownReport() {
    return std::dynamic_pointer_cast<korvane::CastleWarReport>(LayerManager::live("EmpireBldgReport"));
}

TEST_F(WarBuildingTest, AReportOpensWithItsDetailAtHandOrWhenTheAwaitedOneArrives) {
    auto page = openBuilding();
    page->switchToPage(2);
    legionBox({brief(1, 14, 0, "3"), brief(2, 18, 0)});
    frame();
    proto::MailProto held;
    // With the detail already in the store, opening must not send a request for it.
    held.set_mailid(1);
    held.set_type(14);
    feed(svr::S2C_MAIL_INFO, held);
    page->openReport(0);
    auto report = shownReport();
    ASSERT_TRUE(report);
    EXPECT_EQ(report->mail().mailid(), 1);
    EXPECT_EQ(count(svr::C2S_MAIL_GET_INFO), 0u);
    LayerManager::removeLayer("EmpireBldgReport");

    // Mail 2 has no detail yet, so the tap asks for it and remembers the id. The report opens when
    // a detail with that very id comes in.
    tap(*page->reportList()->getItem(1)->getChildByName("btnInfo"));
    EXPECT_EQ(last<proto::LongValueProto>(svr::C2S_MAIL_GET_INFO).value(), 2);
    EXPECT_EQ(page->awaitedReport(), 2);
    EXPECT_FALSE(LayerManager::isShowing("EmpireBldgReport"));
    // A detail of another mail opens nothing.
    feed(svr::S2C_MAIL_INFO, held);
    EXPECT_FALSE(LayerManager::isShowing("EmpireBldgReport"));
    proto::MailProto awaited;
    awaited.set_mailid(2);
    awaited.set_type(18);
    feed(svr::S2C_MAIL_INFO, awaited);
    ASSERT_TRUE(shownReport());
    EXPECT_EQ(shownReport()->mail().type(), 18);
    // The wait ends once the report has opened.
    EXPECT_FALSE(page->awaitedReport());
}

TEST_F(WarBuildingTest, DeleteAllSendsTheLegionTypesAndARemovalReloads) {
    auto page = openBuilding();
    page->switchToPage(2);
    legionBox(reports(2));
    frame();
    // One tap would take both reports, unread ones too: the box names what goes, and cancel keeps them.
    const auto question = [&] {
        return std::dynamic_pointer_cast<korvane::MessageBox>(page->getChildByName("Popup11"));
    };
    tap(*page->child("btnDeleteAll"));
    ASSERT_NE(question(), nullptr);
    // Both numbers are 2, since the two reports have status 0.
    EXPECT_EQ(question()->text(),
              korvane::TF(korvane::txt::mail::DeleteMailsTabThem, {engine::Value(2), engine::Value(2)}).text());
    question()->cancel();
    advance(0.05f);
    EXPECT_EQ(count(svr::C2S_MAIL_BATCH_REMOVE), 0u);
    tap(*page->child("btnDeleteAll"));
    ASSERT_NE(question(), nullptr);
    question()->confirm();
    advance(0.05f);
    const auto types = last<proto::IntValuesProto>(svr::C2S_MAIL_BATCH_REMOVE);
    // The request names the five legion types whatever the box holds; the two reports here are of
    // types 15 and 16.
    EXPECT_EQ(std::vector<int>(types.values().begin(), types.values().end()), (std::vector<int>{14, 15, 16, 17, 18}));
    EXPECT_TRUE(masked());
    sent.clear();
    // A removal makes the page ask for the normal box again, and the mask stays up until that list
    // is in.
    feedInt(svr::S2C_MAIL_REMOVE, 1);
    EXPECT_EQ(listRequests(), std::vector<std::int64_t>{1});
    EXPECT_TRUE(masked());
    proto::MailListProto normal;
    normal.set_mailboxid(1);
    feed(svr::S2C_MAIL_LIST, normal);
    // The normal list is empty, yet the page refills from the legion reports it still has. One
    // report is fewer than three, so a single frame both shows it and lifts the mask.
    frame();
    EXPECT_EQ(page->shownReports().size(), 1u);  // the removed report has left the store
    EXPECT_FALSE(masked());
}

TEST_F(WarBuildingTest, TheReminderSwitchIsStoredPerAccount) {
    // The flag is global, so it is set first to give the test a known start.
    korvane::Global.guildMailRemind = true;
    auto page = openBuilding();
    page->switchToPage(2);
    auto button = std::dynamic_pointer_cast<engine::ui::Button>(page->child("btnMailTips"));
    ASSERT_TRUE(button);
    EXPECT_EQ(button->getTitleText(), TT(korvane::txt::settings::TurnOn).text());
    const std::string key = korvane::_KK(std::string("guildMailRemind"));
    tap(*button);
    EXPECT_FALSE(korvane::Global.guildMailRemind);
    // The default passed is the opposite of the expected value, here and in the check after the
    // second tap, so a key that was not written would fail.
    EXPECT_FALSE(engine::UserDefault::instance().getBoolForKey(key, true));
    EXPECT_EQ(button->getTitleText(), TT(korvane::txt::settings::TurnOff).text());
    tap(*button);
    EXPECT_TRUE(korvane::Global.guildMailRemind);
    EXPECT_TRUE(engine::UserDefault::instance().getBoolForKey(key, false));
    EXPECT_EQ(button->getTitleText(), TT(korvane::txt::settings::TurnOn).text());
}

TEST_F(WarBuildingTest, TheBadgeShowsTheLegionBoxsUnreadCount) {
    auto page = openBuilding();
    proto::MailNumProto n;
    n.set_mailboxid(5);
    n.set_totalnum(4);
    n.set_unreadnum(3);
    // The unread number, not the total of 4, has to reach the badge. A list of the normal box is
    // fed after the count in both halves before the badge is looked at.
    feed(svr::S2C_MAIL_NUM_CHANGE, n);
    legionBox({}, 1);
    auto badge = page->child("btnLabReport")->getChildByName(korvane::UtilTools::kRedBadgeName);
    ASSERT_TRUE(badge);
    auto number = std::dynamic_pointer_cast<engine::Label>(badge->getChildByName(korvane::UtilTools::kRedBadgeLabel));
    ASSERT_TRUE(number);
    EXPECT_EQ(number->getString(), "3");
    n.set_unreadnum(0);
    feed(svr::S2C_MAIL_NUM_CHANGE, n);
    legionBox({}, 1);
    // At zero the badge node itself goes; it does not stay with a "0".
    EXPECT_FALSE(page->child("btnLabReport")->getChildByName(korvane::UtilTools::kRedBadgeName));
}

TEST_F(WarBuildingTest, RankingByThisWarsContribution) {
    // Members: the player (50), 600001 Ace (300), 600002 Bolt (900), 600003 Cog (120).
    auto c = castle(3, now() + 900, 12, now() - 60);
    auto* holder = c.mutable_curoccupyguildinfo();
    auto attend = [](proto::EmpireGuildInfoProto* g, int id, int contrib) {
        auto* a = g->add_attenderinfos();
        a->set_playerid(id);
        a->set_singlewarcontrib(contrib);
    };
    // Ace stands in both legions' lists. The holder's list is read first, so 40 counts and the 500
    // further down does not.
    attend(holder, 600001, 40);
    auto* other = c.add_attendedguildinfos();
    attend(other, kCid, 90);
    attend(other, 600001, 500);  // not the first entry of Ace
    feed(svr::S2C_MAP_EMPIRE_MAIN_BLDG_INFO, c);
    auto page = openBuilding();
    page->switchToPage(3);
    const auto& rows = page->ranking();
    ASSERT_EQ(rows.size(), 4u);
    // This war's contribution decides first: 90 before 40. Bolt and Cog have none, and their tie
    // is settled by legion contribution, 900 before 120.
    const std::pair<std::int64_t, std::int64_t> want[] = {{kCid, 90}, {600001, 40}, {600002, 0}, {600003, 0}};
    for (std::size_t k = 0; k < 4; ++k) {
        EXPECT_EQ(rows[k].playerId, want[k].first) << k;
        EXPECT_EQ(rows[k].singleWarContrib, want[k].second) << k;
    }
    auto list = page->rankList();
    ASSERT_EQ(list->getItems().size(), 4u);
    // The first place shows a picture with an empty number label, the fourth a number and no
    // picture.
    EXPECT_TRUE(list->getItem(0)->getChildByName("imgRank")->isVisible());
    EXPECT_EQ(text(*list->getItem(0), "labRank"), "");
    EXPECT_FALSE(list->getItem(3)->getChildByName("imgRank")->isVisible());
    EXPECT_EQ(text(*list->getItem(3), "labRank"), "4");
    EXPECT_EQ(text(*list->getItem(0), "labContrib"), "90");
    // A new castle record ranks again; without full info the rows stay.
    c.mutable_curoccupyguildinfo()->clear_attenderinfos();
    c.clear_attendedguildinfos();
    feed(svr::S2C_MAP_EMPIRE_MAIN_BLDG_INFO, c);
    EXPECT_EQ(page->ranking().front().playerId, 600002);  // by legion contribution now
    // Leaving the legion drops its full info, so the next castle record has no members to rank and
    // the four rows already drawn remain.
    feedInt(svr::S2C_LEFT_GUILD, 0);
    feed(svr::S2C_MAP_EMPIRE_MAIN_BLDG_INFO, c);
    EXPECT_EQ(list->getItems().size(), 4u);
}

TEST_F(WarBuildingTest, TheSidePanelSlidesInAndOut) {
    auto page = openBuilding();
    page->switchToPage(3);
    auto panel = page->child("dirList");
    const float out = panel->getPosition().x;
    EXPECT_FLOAT_EQ(out, -130);
    tap(*page->child("btnSwitch"));
    advance(0.3f);
    EXPECT_TRUE(page->sidePanelIn());
    EXPECT_FLOAT_EQ(panel->getPosition().x, 0);
    // A second slide that moved by a distance instead of to a place would carry the panel from 0
    // to 130.
    page->slidePanel(true);  // in while in: nothing
    advance(0.3f);
    EXPECT_FLOAT_EQ(panel->getPosition().x, 0);
    tap(*page->child("btnSwitch"));
    advance(0.3f);
    EXPECT_FALSE(page->sidePanelIn());
    EXPECT_FLOAT_EQ(panel->getPosition().x, -130);
}

TEST_F(WarBuildingTest, OpenersTurnItToTheirPage) {
    auto page = std::dynamic_pointer_cast<LegionInstanceLayer>(korvane::openOnPage("LegoinInstanceLayer", 2));
    ASSERT_TRUE(page);
    EXPECT_EQ(page->page(), 2);
    EXPECT_TRUE(page->child("lay2")->isVisible());
    EXPECT_FALSE(page->child("lay1")->isVisible());
    // The order shows both steps: entering asks for box 1, then turning to page 2 asks for box 5.
    EXPECT_EQ(listRequests(), (std::vector<std::int64_t>{1, 5}));
}

}  // namespace
