// The legion information page: what it asks for on opening, tab 1 and the leader's tools, the member tabs'
// order and rank updates, the ranking tab, quitting, and the leadership change that closes what depends on it.
#include <gtest/gtest.h>

#include "src/core/app/TextTable.h"
#include "src/core/app/TextIds.h"
#include "src/features/legion/LegionListLayer.h"
#include "src/ui/dialogs/MessageBox.h"
#include "tests/src/features/legion/LegionInfoFixture.h"

namespace {

using korvane::LayerManager;
using korvane::TT;
using legiontest::LegionInfoTest;
namespace proto = korvane::proto;

// Opens the legion page against recorded requests, feeds it server messages, and reads the result
// back from its widgets, its row data and the requests it sent. Most tests start with openPage,
// which creates the page and then feeds the stored record as the reply, because the member tabs
// stay empty until a reply arrives. After that, a test taps or feeds and checks both what was sent
// and what is shown. Ranking replies are built here with zero-based ranks, so rank 0 is first
// place, and the entry for legion 12 is set apart from the list and may be left out.
proto::GuildRankListProto ranking(std::vector<std::pair<int, int>> rankAndGuild, std::optional<int> selfRank) {
    proto::GuildRankListProto list;
    for (const auto& [rank, guild] : rankAndGuild) {
        auto* e = list.add_list();
        e->set_rank(rank);
        e->mutable_guildinfo()->set_guildid(guild);
        e->mutable_guildinfo()->set_name("G" + std::to_string(guild));
        e->mutable_guildinfo()->set_allmemberpower(1000 * (10 - rank));
    }
    if (selfRank) {
        auto* self = list.mutable_selfentry();
        self->set_rank(*selfRank);
        self->mutable_guildinfo()->set_guildid(12);
        self->mutable_guildinfo()->set_name("Iron");
    }
    return list;
}

TEST_F(LegionInfoTest, OpeningAsksForTheRecordAndTheFirstTenAndShowsTabOne) {
    auto page = openPage();
    ASSERT_TRUE(page);
    EXPECT_EQ(page->state(), "moveBottom");
    EXPECT_EQ(page->page(), 1);
    // SetUp feeds the record directly, so this one request comes from opening the page.
    EXPECT_EQ(count(svr::C2S_GET_SELF_GUILD_FULL_INFO), 1u);
    // Value 1 is the offset to start from and value 2 the number of entries wanted, so the first
    // request covers entries 0 to 9.
    EXPECT_EQ(last<proto::IntValuesProto>(svr::C2S_GET_GUILD_RANKING_LIST).values(1), 0);
    EXPECT_EQ(last<proto::IntValuesProto>(svr::C2S_GET_GUILD_RANKING_LIST).values(2), 10);
    EXPECT_EQ(text(*page, "labName"), "Iron");
    EXPECT_EQ(text(*page, "labLeader"), "Steel");
    EXPECT_EQ(text(*page, "labJoinWay"), TT(korvane::txt::legion::ApprovalNeeded).text());
    // A required level of 0 drops the level part from the line, and the required power of 15000 is
    // shown as 15.0K.
    auto g = legion();
    g.mutable_detail()->set_joinreqlevel(0);
    feed(svr::S2C_GUILD_FULL_INFO, g);
    EXPECT_EQ(text(*page, "labJoinCond"), TT(korvane::txt::dialogs::Power).text() + ":15.0K");
    for (const char* b : {"btnApprovals", "btnGuildEdit", "btnGuildWanted"}) EXPECT_TRUE(page->child(b)->isVisible());
    EXPECT_TRUE(page->renameLink());
    page->switchToPage(4);
    EXPECT_FALSE(page->child("lay1")->isVisible());
    EXPECT_TRUE(page->child("lay4")->isVisible());
}

// Creates the layer directly instead of through openPage, which would feed the reply at once and
// hide the state under test. Until that reply the line keeps a level of 0 as "Lv.0,"; the same
// record fed again after opening drops it and fills the member tabs.
TEST_F(LegionInfoTest, BeforeTheFirstReplyTheJoinLineShowsBothParts) {
    auto g = legion();
    g.mutable_detail()->set_joinreqlevel(0);
    feed(svr::S2C_GUILD_FULL_INFO, g);
    auto page = std::dynamic_pointer_cast<korvane::LegionInfoLayer>(LayerManager::createLayer("LegoinInfoLayer"));
    ASSERT_TRUE(page);
    EXPECT_EQ(text(*page, "labJoinCond"), "Lv.0," + TT(korvane::txt::dialogs::Power).text() + ":15.0K");
    EXPECT_TRUE(page->memberRows(2).empty());  // the member tabs wait for the reply
    feed(svr::S2C_GUILD_FULL_INFO, g);
    EXPECT_EQ(text(*page, "labJoinCond"), TT(korvane::txt::dialogs::Power).text() + ":15.0K");
    EXPECT_EQ(page->memberRows(2).size(), 5u);
}

// Opening straight on tab 4 must not ask for the ranking twice: the request made on opening is the
// only one counted.
TEST_F(LegionInfoTest, TheRankingActivityOpensItOnTabFour) {
    auto page = std::dynamic_pointer_cast<korvane::LegionInfoLayer>(korvane::openOnPage("LegoinInfoLayer", 4));
    ASSERT_TRUE(page);
    EXPECT_EQ(page->page(), 4);
    EXPECT_TRUE(page->child("lay4")->isVisible());
    EXPECT_EQ(count(svr::C2S_GET_GUILD_RANKING_LIST), 1u);
}

// The record naming 600001 as leader has to be in place before the page is created, because the
// rename link is decided when the page is built. The player holds rank 6 here, so even the highest
// rank below the leader gets none of these tools.
TEST_F(LegionInfoTest, AMemberSeesNoLeaderToolsAndNoRenameLink) {
    feed(svr::S2C_GUILD_FULL_INFO, legion(600001));
    auto page = openPage();
    for (const char* b : {"btnApprovals", "btnGuildEdit", "btnGuildWanted"}) EXPECT_FALSE(page->child(b)->isVisible());
    EXPECT_FALSE(page->renameLink());
}

TEST_F(LegionInfoTest, MemberTabsPutTheLeaderOnTopAndFollowRankResults) {
    auto page = openPage();
    const auto& rows = page->memberRows(2);
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_EQ(rows[0]->member.playerid(), kCid);  // above 600001, who has more power
    // The position is the place by power alone: 9000 of 600001 beats the player's 5000, so the
    // leader stands in the top row but keeps number 2.
    EXPECT_EQ(rows[0]->position, 2);
    EXPECT_EQ(rows[1]->member.playerid(), 600001);
    auto list = page->list(2);
    EXPECT_EQ(text(*list->getItem(0), "labRank"), TT(korvane::txt::legioninfo::Leader2).text());
    EXPECT_EQ(text(*list->getItem(0), "labValue"), "5.00K");
    // Row 0 is both the player's and the leader's, and it alone of these two shows its background.
    EXPECT_EQ(list->getItem(0)->findChildByName("imgRowBg")->getOpacity(), 255);
    EXPECT_EQ(list->getItem(1)->findChildByName("imgRowBg")->getOpacity(), 0);
    // By contribution the rows are the leader with 10, then 50, 30, 20 and 5, so item 2 is 600003
    // with 30.
    const auto& byContribution = page->memberRows(3);
    EXPECT_EQ(byContribution[1]->member.playerid(), 600001);
    EXPECT_EQ(text(*page->list(3)->getItem(2), "labValue"), "30");
    // A promotion of 600004 (rank 0, last on both tabs) shows its new rank where it stands.
    proto::IntValuesProto ret;
    // The reply holds the result code at index 1, the member's id at index 2 and the new rank at
    // index 3; code 0 means the change was made.
    for (int v : {0, 0, 600004, 2}) ret.add_values(v);
    feed(svr::S2C_GUILD_RANK_OPERATION_RET, ret);
    EXPECT_EQ(text(*page->list(2)->getItem(4), "labRank"), TT(korvane::txt::legioninfo::SeniorSoldier).text());
    // The row is looked up by id because 600004 stands at index 3 on this tab, not at index 4 as
    // on tab 2.
    for (const auto& row : page->memberRows(3))
        if (row->member.playerid() == 600004) {
            EXPECT_EQ(row->member.guildrank(), 2);
        }
    // Refused with code 2: the rank is full; code 1: not allowed. The rows stay.
    for (auto [code, notice] : {std::pair{2, 9951}, std::pair{1, 9952}}) {
        // The rank of -1 in a refused reply must not reach the member; only the code is used, to
        // pick the notice.
        proto::IntValuesProto no;
        for (int v : {0, code, 600003, -1}) no.add_values(v);
        feed(svr::S2C_GUILD_RANK_OPERATION_RET, no);
        EXPECT_TRUE(noticed(TT(notice).text())) << code;
    }
    // Index 3 on tab 2 is 600003 with 2000 power, whose rank was 2 before the refusals and still
    // is.
    EXPECT_EQ(text(*page->list(2)->getItem(3), "labRank"), TT(korvane::txt::legioninfo::SeniorSoldier).text());
}

// A legion of thousands builds rows for the members in sight; a rank result for a member out of sight
// changes the member's data, which its row shows once scrolled to.
TEST_F(LegionInfoTest, AGreatLegionBuildsTheMemberRowsInSight) {
    // Members 700000 to 702999 get powers 100 to 3099, so 700000 ranks below even 600004 with 1000
    // and is the last of the 3005 rows.
    auto page = openPage();
    auto g = legion();
    for (int i = 0; i < 3000; ++i) {
        auto* p = g.mutable_detail()->add_members();
        p->set_playerid(700000 + i);
        p->set_playername("M" + std::to_string(i));
        p->set_playerpower(100 + i);  // the weakest last
        p->set_playerlevel(10);
    }
    feed(svr::S2C_GUILD_FULL_INFO, g);
    ASSERT_EQ(page->memberRows(2).size(), 3005u);
    auto list = page->list(2);
    // The row data covers all members, while the list holds widgets for a screenful only; 30 is a
    // loose upper bound, not an exact count.
    EXPECT_LT(list->getItems().size(), 30u);
    proto::IntValuesProto ret;
    // This arrives while the list is still at the top and 700000 has no widget, so the new rank
    // has to be kept in the row data to be seen later.
    for (int v : {0, 0, 700000, 2}) ret.add_values(v);
    feed(svr::S2C_GUILD_RANK_OPERATION_RET, ret);
    list->jumpToBottom();
    // Taken after the jump, since scrolling changes which rows are built. The last member row is
    // the one before the final item, hence the index size() - 2.
    const auto items = list->getItems();
    ASSERT_GE(items.size(), 3u);
    EXPECT_EQ(text(*items[items.size() - 2], "labName"), "M0");
    EXPECT_EQ(text(*items[items.size() - 2], "labRank"), TT(korvane::txt::legioninfo::SeniorSoldier).text());
}

TEST_F(LegionInfoTest, RankingTabListsTheOwnLegionFirstAndAlwaysEndsWithShowMore) {
    auto page = openPage();
    // The own legion is in the list and also given as the own entry, yet it takes one row: four
    // entries and the button make five items.
    feed(svr::S2C_GUILD_RANKING_LIST, ranking({{0, 12}, {1, 7}, {2, 8}, {3, 9}}, 0));
    auto list = page->list(4);
    ASSERT_EQ(list->getItems().size(), 5u);  // own, three others, show more
    EXPECT_EQ(text(*list->getItem(0), "labName"), "Iron");
    // First place shows a medal in place of its number; lower down, rank 3 is shown as 4 because
    // ranks count from zero.
    EXPECT_TRUE(list->getItem(0)->findChildByName("imgMedal")->isVisible());
    EXPECT_FALSE(list->getItem(0)->findChildByName("labRank")->isVisible());
    EXPECT_EQ(text(*list->getItem(3), "labRank"), "4");
    EXPECT_EQ(list->getItems().back()->getName(), "btnMore");
    EXPECT_EQ(text(*page, "labRank"), "1");
    // All four received entries count, the own legion included, and this number is the offset of
    // the next request.
    EXPECT_EQ(page->entryCount(), 4);
    // An empty reply rebuilds the same rows; the next request starts at the same offset.
    feed(svr::S2C_GUILD_RANKING_LIST, ranking({}, 0));
    EXPECT_EQ(list->getItems().size(), 5u);
    EXPECT_EQ(page->entryCount(), 4);
    page->switchToPage(4);
    advance(0.05f);
    tap(*list->getItems().back());
    EXPECT_EQ(last<proto::IntValuesProto>(svr::C2S_GET_GUILD_RANKING_LIST).values(1), 4);
    EXPECT_EQ(page->getChildByName("OtherGuildScan"), nullptr);  // the show-more row opens no card
    // A legion's row opens the other legion's card on the page with a copy of its entry.
    tap(*list->getItem(1));
    std::shared_ptr<korvane::OtherLegionScan> scan;
    for (const auto& c : page->getChildren())
        if (auto s = std::dynamic_pointer_cast<korvane::OtherLegionScan>(c)) scan = s;
    ASSERT_TRUE(scan);
    ASSERT_TRUE(scan->hasData());
    EXPECT_EQ(scan->legion().guildid(), 7);
    // Legion 7 came with rank 1, which the card shows as 2.
    EXPECT_EQ(scan->shownText("labRank"), "2");
    scan->removeFromParent(true);
    // Without the own entry, no own row and the legion rank stays.
    feed(svr::S2C_GUILD_RANKING_LIST, ranking({{4, 5}}, std::nullopt));
    // The entries gathered are now 12, 7, 8, 9 and 5. Without an own entry legion 12 is left out
    // of the rows, which leaves four and the button, so the total is five again.
    EXPECT_EQ(list->getItems().size(), 5u);
    EXPECT_EQ(text(*list->getItem(0), "labName"), "G7");
    EXPECT_EQ(text(*page, "labRank"), "1");
}

// A ranking reply of thousands of legions: tab 4 builds the rows in sight above its show-more button, a further
// reply refills no row whose entry it left as it was, and the last legion shows once scrolled to.
TEST_F(LegionInfoTest, AHugeRankingBuildsTheRowsInSightAboveShowMore) {
    auto page = openPage();
    page->switchToPage(4);
    std::vector<std::pair<int, int>> many;
    // Ranks start at 1 because the own legion holds 0, and the ids 1000 to 3999 never meet 12, so
    // the own row comes on top of the 3000 entries.
    for (int i = 0; i < 3000; ++i) many.emplace_back(i + 1, 1000 + i);
    feed(svr::S2C_GUILD_RANKING_LIST, ranking(many, 0));
    auto list = page->list(4);
    ASSERT_EQ(page->rankingShown().size(), 3001u);  // the own row first
    EXPECT_LT(list->getItems().size(), 30u);
    EXPECT_EQ(list->getItems().back()->getName(), "btnMore");
    EXPECT_EQ(text(*page->rankingRow(0), "labName"), "Iron");
    // Counts how often a ranking row was filled. The further reply appends one entry out of sight,
    // so the rows in sight are unchanged and the count must stay.
    const std::size_t fills = page->rankingFills();
    feed(svr::S2C_GUILD_RANKING_LIST, ranking({{3001, 9000}}, 0));
    EXPECT_EQ(page->rankingFills(), fills);
    list->jumpToBottom();
    // With the own row at index 0 and 3000 entries after it, the appended legion lands at index
    // 3001, and it has a widget only after the jump.
    ASSERT_NE(page->rankingRow(3001), nullptr);
    EXPECT_EQ(text(*page->rankingRow(3001), "labName"), "G9000");
    EXPECT_EQ(list->getItems().back()->getName(), "btnMore");
}

// The player is a leader with four others and has troops out, so two reasons to refuse hold at
// once; the troops are reported first, and the leadership only once they are home.
TEST_F(LegionInfoTest, QuitRefusalsAndTheConfirmOnThePage) {
    auto page = openPage();
    me().mutable_movingtroopsqueue()->add_movingtroops();
    tap(*page->child("btnQuitLegoin"));
    auto box = std::dynamic_pointer_cast<korvane::MessageBox>(LayerManager::getModal("Popup11"));
    ASSERT_TRUE(box);
    EXPECT_EQ(box->text(), TT(korvane::txt::legioninfo::CallTroopsHomeLeaving).text());
    // Both refusals use the modal name Popup11, so the first box is closed to make sure the next
    // lookup finds the second one.
    box->close();
    me().clear_movingtroopsqueue();
    tap(*page->child("btnQuitLegoin"));
    box = std::dynamic_pointer_cast<korvane::MessageBox>(LayerManager::getModal("Popup11"));
    ASSERT_TRUE(box);
    EXPECT_EQ(box->text(), TT(korvane::txt::legioninfo::HandLeadershipAnotherMember).text());
    box->close();
    EXPECT_EQ(count(svr::C2S_QUIT_GUILD), 0u);
    // Alone in the legion the leader may leave.
    auto alone = legion();
    // Only the count changes and the record still lists five members, so the decision rests on the
    // member count field.
    alone.set_membercount(1);
    feed(svr::S2C_GUILD_FULL_INFO, alone);
    tap(*page->child("btnQuitLegoin"));
    std::shared_ptr<korvane::MessageBox> confirm;
    // The confirm box is a child of the page, not a named modal, so it is searched for among the
    // children. Quitting is sent only when it is confirmed, and the page closes on the server's
    // message.
    for (const auto& c : page->getChildren())
        if (auto p = std::dynamic_pointer_cast<korvane::MessageBox>(c)) confirm = p;
    ASSERT_TRUE(confirm);
    EXPECT_EQ(confirm->text(), TT(korvane::txt::legioninfo::LeaveLegion).text());
    confirm->confirm();
    EXPECT_EQ(count(svr::C2S_QUIT_GUILD), 1u);
    feedInt(svr::S2C_LEFT_GUILD, kGuild);
    advance(0.1f);
    EXPECT_FALSE(LayerManager::isShowing("LegoinInfoLayer"));
}

// The tap sends a request and leaves a continuation that opens the popup when the next record
// arrives, so the leader sees current requests. It must run once; otherwise each later record
// would reopen a popup already closed.
TEST_F(LegionInfoTest, ApprovalsOpenOnlyAfterAFreshRecord) {
    auto page = openPage();
    const auto asked = count(svr::C2S_GET_SELF_GUILD_FULL_INFO);
    tap(*page->child("btnApprovals"));
    EXPECT_EQ(count(svr::C2S_GET_SELF_GUILD_FULL_INFO), asked + 1);
    EXPECT_FALSE(LayerManager::getModal("PopupApprovals"));
    feed(svr::S2C_GUILD_FULL_INFO, legion());
    EXPECT_TRUE(LayerManager::getModal("PopupApprovals"));
    // The continuation ran once.
    LayerManager::getModal("PopupApprovals")->removeFromParent(true);
    feed(svr::S2C_GUILD_FULL_INFO, legion());
    EXPECT_FALSE(LayerManager::getModal("PopupApprovals"));
}

// The second tap is sent like the first: the page neither counts nor delays repeated posts.
TEST_F(LegionInfoTest, RecruitingPostsEveryTapAndNoticesOnThePage) {
    auto page = openPage();
    tap(*page->child("btnGuildWanted"));
    tap(*page->child("btnGuildWanted"));
    EXPECT_EQ(count(svr::C2S_TALK), 2u);
    EXPECT_TRUE(noticed(TT(korvane::txt::legioninfo::RecruitingMessagePostedWorld).text()));
}

TEST_F(LegionInfoTest, ALeadershipChangeClosesWhatDependsOnIt) {
    auto page = openPage();
    // The card has to be open beforehand, or its absence after the change would prove nothing.
    ASSERT_TRUE(openCard(*page, 600002));
    LayerManager::createModal("PopupGuildEdit");
    LayerManager::createModal("PopupApprovals");
    LayerManager::createModal("Popup11", engine::Value::record({{"str", 1}}));
    proto::IntValuesProto change;
    // The new leader's id comes first and the former leader's second.
    change.add_values(600001);
    change.add_values(kCid);
    feed(svr::S2C_GUILD_LEADER_TRANSATION, change);
    for (const char* name : {"PopupGuildEdit", "PopupApprovals", "Popup11"}) EXPECT_FALSE(LayerManager::getModal(name));
    EXPECT_FALSE(card(*page));
    EXPECT_TRUE(noticed(TT(korvane::txt::legioninfo::LegionNewLeader).text()));
    EXPECT_FALSE(page->child("btnApprovals")->isVisible());
    // The rows are ordered anew from this message alone, with no fresh record fed in between.
    EXPECT_EQ(page->memberRows(2).front()->member.playerid(), 600001);
    // The rename link stays as it was built.
    EXPECT_TRUE(page->renameLink() && page->renameLink()->getParent());
}

// The label takes the new name from the reply itself, which carries 0 beside it; no new record is
// needed.
TEST_F(LegionInfoTest, RenameReplyUpdatesTheName) {
    auto page = openPage();
    proto::IntStringProto renamed;
    renamed.set_intvalue(0);
    renamed.set_stringvalue("Cobalt");
    feed(svr::S2C_GUILD_GUILD_NAME_CHANGED, renamed);
    EXPECT_EQ(text(*page, "labName"), "Cobalt");
}

}  // namespace
