// The mailbox: the first list reply's tab choice, the rows' titles, sublines and envelopes, the Report tab's
// delete question and list, and opening a mail through a detail fetched once.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/ui/ScrollView.h"
#include "engine/ui/Widgets.h"
#include "src/core/app/TextIds.h"
#include "src/core/app/TextTable.h"
#include "src/features/mail/MailCheckLayer.h"
#include "src/features/mail/MailInfoHelper.h"
#include "src/features/mail/MailLayer.h"
#include "src/features/mail/MailReportLayer.h"
#include "src/ui/StandInScreen.h"
#include "src/ui/dialogs/MessageBox.h"
#include "tests/src/features/mail/MailFixture.h"

namespace {

using korvane::LayerManager;
using korvane::MailLayer;
using korvane::TT;

class MailLayerTest : public mailtest::MailTest {
protected:
    // Gives null when the registry returns something other than a MailLayer. The short advance
    // lets the scene run a little before the caller looks at requests or rows.
    std::shared_ptr<MailLayer> open() {
        auto m = std::dynamic_pointer_cast<MailLayer>(LayerManager::createLayer("MailLayer"));
        advance(0.05f);
        return m;
    }
    std::shared_ptr<engine::ui::ListView> list(const MailLayer& m) { return m.child<engine::ui::ListView>("list"); }
    // A row without a label of that name reads as an empty string, so matching a text that is not
    // empty also proves that the label exists.
    static std::string rowLabel(engine::ui::ListView& l, std::size_t i, const char* name) {
        auto t = std::dynamic_pointer_cast<engine::ui::Text>(l.getItem(i)->findChildByName(name));
        return t ? t->getString() : "";
    }
};

TEST_F(MailLayerTest, EnteringAsksForTheThreeBoxesAndTheFirstReplyPicksTheTab) {
    // Unread counts per box and the tab they should pick. The order of the boxes decides, not the
    // size of the counts: 0, 1, 2 picks tab 2 although box 3 has more unread, 3, 1, 2 picks tab 1,
    // and with nothing unread the choice falls back to tab 1.
    struct Case {
        int normal, report, system;
        int tab;
    };
    for (const Case c : {Case{0, 0, 2, 3}, Case{0, 1, 2, 2}, Case{3, 1, 2, 1}, Case{0, 0, 0, 1}}) {
        SCOPED_TRACE(testing::Message() << c.normal << c.report << c.system);
        // Each case needs a new mailbox, because the first reply clears justEnteredLayer and the
        // tab is not picked again after that.
        LayerManager::removeAllLayers();
        // The counts arrive before the mailbox exists, so they have to be kept outside it for the
        // first list reply to use them.
        feedCount(1, c.normal);
        feedCount(2, c.report);
        feedCount(3, c.system);
        // Dropping what was recorded so far leaves just the requests made by opening the mailbox.
        sent.clear();
        auto m = open();
        ASSERT_NE(m, nullptr);
        ASSERT_EQ(bodies(svr::C2S_MAIL_GET_LIST).size(), 3u);
        EXPECT_EQ(last<korvane::proto::IntValueProto>(svr::C2S_MAIL_GET_LIST).value(), 3);
        EXPECT_TRUE(m->justEnteredLayer());
        // Whichever box the first reply lists, it picks the tab by the counts.
        feedList(2, {brief(1, 3)});
        EXPECT_EQ(m->listType(), c.tab);
        EXPECT_FALSE(m->justEnteredLayer());
        // A later reply (after a claim) never changes the tab.
        feedCount(1, 0);
        feedCount(2, 0);
        // With boxes 1 and 2 at zero and five unread here, picking again would give tab 3, which
        // differs from the expected tab in three of the four cases.
        feedCount(3, 5);
        feedList(3, {brief(2, 2)});
        EXPECT_EQ(m->listType(), c.tab);
    }
}

TEST_F(MailLayerTest, RowsShowTheirBoxNewestFirstWithCountsAndBadges) {
    auto m = open();
    // Status 1 makes this mail a read one; the later mail has status 0 and is the single unread
    // one behind labUnread. The older mail is fed first, so its place in the second row can come
    // from nothing but sorting by time.
    auto early = brief(11, 1, 1, 1'000'000);
    early.set_title("Old news");
    auto late = brief(12, 12, 0, 2'000'000);
    // With an empty title the row falls back to the NoTitle text, and its second line takes the
    // sender from extraparam2.
    late.set_title("");
    late.set_extraparam2("Brannoc");
    feedList(1, {early, late});
    // Feeding box 2 leaves the visible rows of box 1 alone, and its two unread reports give the
    // second tab a badge.
    feedList(2, {brief(21, 3), brief(22, 5)});
    auto l = list(*m);
    ASSERT_EQ(l->getItems().size(), 2u);
    EXPECT_EQ(rowLabel(*l, 0, "labTitle"), TT(korvane::txt::mail::NoTitle).text());
    EXPECT_EQ(rowLabel(*l, 0, "labSub"), "Brannoc");
    EXPECT_EQ(rowLabel(*l, 1, "labTitle"), "Old news");
    EXPECT_EQ(rowLabel(*l, 1, "labTime"), korvane::InfoHelper::mailTime(1'000'000));
    EXPECT_EQ(m->child<engine::ui::Text>("labTotal")->getString(), "2");
    EXPECT_EQ(m->child<engine::ui::Text>("labUnread")->getString(), "1");
    for (auto [tab, count] : {std::pair{"btnLab1", "1"}, std::pair{"btnLab2", "2"}}) {
        auto badge = m->child(tab)->getChildByName("redBg");
        ASSERT_NE(badge, nullptr) << tab;
    }
    // Box 3 has no mail, so its tab has no badge node at all rather than a hidden one.
    EXPECT_EQ(m->child("btnLab3")->getChildByName("redBg"), nullptr);

    // Rows are reused: a shorter list drops rows from the front.
    feedList(1, {early});
    EXPECT_EQ(l->getItems().size(), 1u);
    // Box 3 never got a list. Its page must drop the row of box 1 and write both counters as 0.
    m->switchToPage(MailLayer::SYS_LIST);
    EXPECT_TRUE(l->getItems().empty());
    EXPECT_EQ(m->child<engine::ui::Text>("labTotal")->getString(), "0");
    EXPECT_EQ(m->child<engine::ui::Text>("labUnread")->getString(), "0");
}

TEST_F(MailLayerTest, TitlesSublinesAndEnvelopesFollowTypeSubtypeAndStatus) {
    // A null parameter leaves the field unset. Type 12 with neither parameter relies on this: its
    // second line falls back to the Player text, while "Mira" in the second parameter is shown as
    // given.
    auto b = [](int type, const char* p1, const char* p2, int subtype = 0) {
        auto one = brief(1, type);
        if (p1) one.set_extraparam1(p1);
        if (p2) one.set_extraparam2(p2);
        one.set_subtype(subtype);
        return one;
    };
    struct Case {
        korvane::proto::MailBriefProto brief;
        std::string title, subline;
    };
    const std::string lv = "Lv.12";
    // The first parameter is the level. For types 3 and 5 the second may be the number of a mine
    // kind, "1" for iron and "4" for silicon, while type 5 with "Kestrel" shows the name. The
    // subtype picks the title for types 2 and 19, but the second line follows the type, so subtype
    // 2 gives one title with Notice or Ranking under it.
    const Case cases[] = {
        {b(3, "12", "1"),
         TT(korvane::txt::mail::AttackOn).text() + " " + TT(korvane::txt::things::IronMine).text() + " " + lv,
         TT(korvane::txt::mail::BattleReport)},
        {b(4, "12", "Kestrel"), TT(korvane::txt::mail::AttackOn).text() + " Kestrel " + lv,
         TT(korvane::txt::mail::BattleReport)},
        {b(5, "12", "4"),
         TT(korvane::txt::mail::Scouting).text() + " " + TT(korvane::txt::things::SiliconMine).text() + " " + lv,
         TT(korvane::txt::mail::SpyReport)},
        {b(5, "12", "Kestrel"), TT(korvane::txt::mail::Scouting).text() + " Kestrel " + lv,
         TT(korvane::txt::mail::SpyReport)},
        {b(7, "12", "Kestrel"),
         TT(korvane::txt::mail::Alert).text() + " Kestrel " + lv + " " + TT(korvane::txt::mail::Attacked).text(),
         TT(korvane::txt::mail::BattleReport)},
        {b(12, nullptr, nullptr), TT(korvane::txt::mail::NoTitle), TT(korvane::txt::mail::Player)},
        {b(12, nullptr, "Mira"), TT(korvane::txt::mail::NoTitle), "Mira"},
        {b(2, nullptr, nullptr, 2), TT(korvane::txt::mail::LevelUpReward), TT(korvane::txt::mail::Notice)},
        {b(2, nullptr, nullptr, 3), TT(korvane::txt::mail::CrossServerWarResult), TT(korvane::txt::mail::Notice)},
        {b(19, nullptr, nullptr, 2), TT(korvane::txt::mail::LevelUpReward), TT(korvane::txt::mail::Ranking)},
        {b(23, nullptr, nullptr), TT(korvane::txt::mail::SentHomeLegionLeader), TT(korvane::txt::mail::Notice)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.brief.ShortDebugString());
        const auto t = MailLayer::rowText(c.brief);
        EXPECT_EQ(t.title, c.title);
        EXPECT_EQ(t.subline, c.subline);
    }
    // Status 0 is folded and 1 unfolded, with the attachment picture as long as a reward is
    // unclaimed. At status 2 a mail with a reward has the plain unfolded envelope and one without
    // has no image, which the empty optional stands for.
    struct Look {
        int status;
        bool reward;
        std::optional<std::string> image;
    };
    for (const Look& l : {Look{0, false, "envelope_fold.png"}, Look{0, true, "envelopeAttachment_fold.png"},
                          Look{1, true, "envelopeAttachment_unfold.png"}, Look{1, false, "envelope_unfold.png"},
                          Look{2, true, "envelope_unfold.png"}, Look{2, false, std::nullopt}}) {
        auto one = brief(1, 2, l.status);
        one.set_hasreward(l.reward);
        EXPECT_EQ(MailLayer::envelope(one), l.image) << l.status << l.reward;
    }
}

TEST_F(MailLayerTest, DeleteAsksNamingWhatGoesThenNamesTheTabsTypes) {
    auto m = open();
    m->switchToPage(MailLayer::REP_LIST);
    const auto removals = [&] { return bodies(svr::C2S_MAIL_BATCH_REMOVE).size(); };
    // The question is a child of the mailbox. Looking it up on each call gives the one open at
    // that moment, or null when none was asked.
    const auto question = [&] { return std::dynamic_pointer_cast<korvane::MessageBox>(m->getChildByName("Popup11")); };
    // An empty tab loses nothing: no question.
    tap(*m->child("btnDelete"));
    EXPECT_EQ(question(), nullptr);
    // The request names mail types rather than mail ids, so it can go out even when the tab lists
    // nothing.
    ASSERT_EQ(removals(), 1u);
    const auto types = last<korvane::proto::IntValuesProto>(svr::C2S_MAIL_BATCH_REMOVE);
    EXPECT_EQ(std::vector<int>(types.values().begin(), types.values().end()),
              (std::vector<int>{3, 4, 5, 6, 7, 8, 9, 22, 23}));

    // Five reports of the deleted kinds, two unread; the type-13 report stays and is not counted.
    feedList(2, {brief(21, 3), brief(22, 5), brief(23, 4, 1), brief(24, 7, 1), brief(25, 9, 1), brief(26, 13)});
    // Reports 21 to 25 have types from the list above, and of these 21 and 22 have status 0, which
    // gives the 5 and 2 in the question. Report 26 is unread as well, but type 13 is not among the
    // types sent.
    tap(*m->child("btnDelete"));
    auto box = question();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->text(),
              korvane::TF(korvane::txt::mail::DeleteMailsTabThem, {engine::Value(5), engine::Value(2)}).text());
    EXPECT_TRUE(box->btnVisible());
    // Cancelling leaves the number of removal requests at one; the confirmed question further down
    // raises it to two.
    box->cancel();
    advance(0.05f);
    EXPECT_EQ(removals(), 1u);
    tap(*m->child("btnDelete"));
    ASSERT_NE(question(), nullptr);
    question()->confirm();
    advance(0.05f);
    EXPECT_EQ(removals(), 2u);

    // Nothing changes until the server removes; each removal redraws and says so.
    feedList(2, {brief(21, 3), brief(22, 13)});
    // The server removes 21 by its id, and the type-13 report is the row that remains.
    feedLong(svr::S2C_MAIL_REMOVE, 21);
    EXPECT_EQ(list(*m)->getItems().size(), 1u);
    EXPECT_TRUE(noticed(TT(korvane::txt::mail::MailDeleted)));
}

TEST_F(MailLayerTest, ATappedMailOpensItsScreenWithTheDetailFetchedOnce) {
    auto m = open();
    // Mail 11 has the later time, so it is row 0 and mail 12 is row 1.
    feedList(1, {brief(11, 1, 0, 2'000'000), brief(12, 12, 0, 1'000'000)});
    sent.clear();
    m->openRow(0, false);
    EXPECT_EQ(bodies(svr::C2S_MAIL_GET_INFO).size(), 1u);
    EXPECT_TRUE(m->waitingForMailDetail());
    // The row shows the read envelope at once; the brief keeps its status until the next list.
    auto img = std::dynamic_pointer_cast<engine::ui::ImageView>(list(*m)->getItem(0)->findChildByName("imgMail"));
    EXPECT_EQ(img->getImage(), "envelope_unfold.png");
    // A second tap while waiting: the first detail to arrive opens its screen, the other is only cached.
    m->openRow(1, true);
    korvane::proto::MailProto second;
    second.set_mailid(12);
    second.set_type(12);
    second.mutable_content()->set_title("Second");
    // Detail 12 arrives although 11 was asked for first. It ends the wait, so the reply for 11
    // that follows opens no screen and the reader keeps showing mail 12.
    feed(svr::S2C_MAIL_INFO, second);
    auto reader = std::dynamic_pointer_cast<korvane::MailCheckLayer>(LayerManager::live("MailCheckLayer"));
    ASSERT_NE(reader, nullptr);
    EXPECT_EQ(reader->mail().mailid(), 12);
    EXPECT_FALSE(m->waitingForMailDetail());
    korvane::proto::MailProto first;
    first.set_mailid(11);
    first.set_type(1);
    feed(svr::S2C_MAIL_INFO, first);
    EXPECT_EQ(std::dynamic_pointer_cast<korvane::MailCheckLayer>(LayerManager::live("MailCheckLayer"))->mail().mailid(),
              12);
    // Cached now: the next tap opens at once, without a request.
    LayerManager::removeLayer("MailCheckLayer");
    sent.clear();
    m->openRow(1, true);
    EXPECT_TRUE(bodies(svr::C2S_MAIL_GET_INFO).empty());
    // The reader was closed above, so one that is live here was opened by this tap.
    EXPECT_NE(LayerManager::live("MailCheckLayer"), nullptr);
}

TEST_F(MailLayerTest, MailTypesOpenTheirScreens) {
    struct Case {
        int type;
        const char* screen;
    };
    // Type 20 maps to an empty name, meaning that no screen is opened for it.
    for (const Case c : {Case{1, "MailCheckLayer"}, Case{24, "MailCheckLayer"}, Case{3, "MailReportLayer"},
                         Case{5, "MailSpyReportLayer"}, Case{11, "MailPVPBattleReportLayer"},
                         Case{19, "MailAttachmentLayer"}, Case{27, "CommonReportLayer"}, Case{20, ""}})
        EXPECT_EQ(MailLayer::screenOf(c.type), c.screen) << c.type;
    // Here the detail is handed over directly, with no mailbox open and nothing listed. Type 6
    // leads to the same battle report screen as type 3.
    auto detail = std::make_shared<korvane::proto::MailProto>();
    detail->set_mailid(5);
    detail->set_type(6);
    MailLayer::showSubLayer(detail);
    auto report = std::dynamic_pointer_cast<korvane::MailReportLayer>(LayerManager::live("MailReportLayer"));
    ASSERT_NE(report, nullptr);
    EXPECT_EQ(report->mail().mailid(), 5);
    EXPECT_EQ(report->mail().type(), 6);
}

// A box far longer than the list builds rows for the briefs in sight and a few beyond; the list still
// scrolls as far as every brief reaches, the rows follow to the briefs scrolled to, a tap opens the brief
// under it, and a later reply with one brief changed shows that change.
TEST_F(MailLayerTest, ALongBoxBuildsTheRowsInSightAndScrollsThroughEveryBrief) {
    auto m = open();
    constexpr int kBriefs = 400;
    std::vector<korvane::proto::MailBriefProto> briefs;
    for (int i = 0; i < kBriefs; ++i) {
        // Ids and times both grow with i, so brief i stands at row 399 - i: brief 399 at the top,
        // brief 0 at the bottom.
        auto b = brief(5000 + i, 1, 1, 1'000'000 + 1000LL * i);
        b.set_title("Mail " + std::to_string(i));
        briefs.push_back(b);
    }
    feedList(1, briefs);
    auto l = list(*m);
    // Distance from one row to the next: the height of the row template plus the margin between
    // items.
    const float pitch = l->getItemModel()->getContentSize().height + l->getItemsMargin();
    const std::size_t built = l->getItems().size();
    // The six on top of the rows that fit leave room for the two spacers and a few rows outside
    // the view; a row for each brief would give 400.
    EXPECT_LE(built, static_cast<std::size_t>(l->getContentSize().height / pitch) + 6);
    // The spacers stand in for the rows not built, so the scrollable height must come within one
    // pitch of 400 full rows.
    EXPECT_NEAR(l->getInnerContainerSize().height, kBriefs * pitch, pitch);
    EXPECT_EQ(m->child<engine::ui::Text>("labTotal")->getString(), std::to_string(kBriefs));
    // The rows between the two spacers, top first: the newest at the top.
    auto rowTitles = [&] {
        std::vector<std::string> titles;
        // Comparing k + 1 with the size keeps the loop empty for an empty list, where size() - 1
        // would wrap around.
        for (std::size_t k = 1; k + 1 < l->getItems().size(); ++k) titles.push_back(rowLabel(*l, k, "labTitle"));
        return titles;
    };
    EXPECT_EQ(rowTitles().front(), "Mail 399");

    struct Stop {
        float percent;
        int seen;  // a brief whose row must show there
    };
    // Thirty percent of 400 briefs is about 120 rows down, so brief 280 should be in view; 50
    // percent leads to about brief 200. The stops go down and back up, so rows have to be filled
    // again in both directions.
    for (const Stop stop : {Stop{50, 200}, Stop{100, 0}, Stop{30, 280}, Stop{0, 399}}) {
        SCOPED_TRACE(stop.percent);
        l->jumpToPercentVertical(stop.percent);
        const auto titles = rowTitles();
        EXPECT_EQ(l->getItems().size(), built);
        EXPECT_NE(std::find(titles.begin(), titles.end(), "Mail " + std::to_string(stop.seen)), titles.end());
        // Consecutive briefs, newest first.
        for (std::size_t k = 1; k < titles.size(); ++k)
            EXPECT_EQ(std::stoi(titles[k - 1].substr(5)), std::stoi(titles[k].substr(5)) + 1) << titles[k];
    }
    l->jumpToBottom();
    EXPECT_EQ(rowTitles().back(), "Mail 0");
    sent.clear();
    // openRow takes the index of the brief in the whole sorted box, not of a built row: 399 is the
    // oldest brief, id 5000.
    m->openRow(kBriefs - 1, true);
    EXPECT_EQ(last<korvane::proto::LongValueProto>(svr::C2S_MAIL_GET_INFO).value(), 5000);

    briefs[0].set_title("Mail 0, read again");
    // The same 400 briefs come again while the list stands at the bottom. It must stay there, with
    // its last row redrawn from the new title.
    feedList(1, briefs);
    EXPECT_EQ(l->getItems().size(), built);
    EXPECT_EQ(rowTitles().back(), "Mail 0, read again");
}

}  // namespace
