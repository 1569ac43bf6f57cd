// The own legion's rules without nodes: what the member card offers and refuses by rank, the take-over
// steps, the privilege counts by hall size, the editor's and the rename's limits, the tabs' orders and the
// approvals' marks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "src/core/app/TextTable.h"
#include "src/core/app/TextIds.h"
#include "src/features/legion/LegionInfoRules.h"
#include "tests/src/ui/ViewsFixture.h"

namespace {

namespace L = korvane::legion;
using korvane::TT;

// Calls the legion rules as plain functions with ranks, counts, times and form texts, and compares
// what they return. Ranks run from 100 for the leader through 6, 4 and 2 down to 0. Refusals are
// returned as the id of the notice to show, with 0 for allowed, so a page can pass the result
// straight to the text table. The button rules decide what a member card offers, and the refusal
// rules decide again when a button is tapped. Only the test that compares table texts uses this
// fixture; the others need no setup.
class LegionInfoRulesTest : public viewstest::ViewsTest {};

// Repeats whole byte sequences, so a text can have a known number of characters and a larger
// number of bytes.
std::string times(const std::string& piece, int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += piece;
    return s;
}

TEST(LegionRules, CardButtonsFollowOwnAndTargetRank) {
    // An empty rank stands for a player who is not in the record, which differs from rank 0, the
    // lowest real rank.
    struct Case {
        std::optional<int> own, target;
        bool ownCard, targetIsLeader;
        bool kick, promote, demote, transfer, takeOver;
    };
    // Below the leader, a promotion must leave the target under the promoter's own rank: 6 may
    // raise 2 to 4 but not 4 to 6, and 4 may raise 0 to 2 but not 2 to 4.
    const Case cases[] = {
        // The leader may promote every other member, demote all but the lowest rank, kick and hand over.
        {100, 6, false, false, true, true, true, true, false},
        {100, 0, false, false, true, true, false, true, false},
        // A senior commander: kicks, promotes 0 and 2, demotes 2 and 4.
        {6, 2, false, false, true, true, true, false, false},
        {6, 4, false, false, true, false, true, false, false},
        {6, 6, false, false, true, false, false, false, false},
        // A junior commander promotes 0 only and may not kick.
        {4, 0, false, false, false, true, false, false, false},
        {4, 2, false, false, false, false, true, false, false},
        // The two soldier ranks may do none of it; on the leader's card they may take over.
        {2, 0, false, false, false, false, false, false, false},
        {0, 100, false, true, false, false, false, false, true},
        // A member missing from the record: no promote, no demote; the player missing: nothing of rank.
        {100, std::nullopt, false, false, true, false, false, true, false},
        {std::nullopt, 0, false, false, false, false, false, false, false},
    };
    for (const auto& c : cases) {
        const auto b = L::cardButtons(c.ownCard, c.own, c.target, c.targetIsLeader);
        // A missing rank is printed as -1, since 0 would read as a real rank.
        SCOPED_TRACE(::testing::Message() << "own " << c.own.value_or(-1) << " target " << c.target.value_or(-1));
        EXPECT_TRUE(b.mail && b.chat);
        EXPECT_FALSE(b.quit);
        EXPECT_EQ(b.kick, c.kick);
        EXPECT_EQ(b.promote, c.promote);
        EXPECT_EQ(b.demote, c.demote);
        EXPECT_EQ(b.transfer, c.transfer);
        EXPECT_EQ(b.takeOver, c.takeOver);
    }
    // The own card offers quitting only.
    const auto own = L::cardButtons(true, 100, 100, true);
    // Rank 100 would offer kick and transfer on another member's card; the own-card flag overrides
    // the ranks.
    EXPECT_TRUE(own.quit);
    EXPECT_FALSE(own.mail || own.chat || own.kick || own.promote || own.demote || own.transfer || own.takeOver);
}

// A shown button can still be refused on tap: the leader's card for a rank 6 member offers
// promote, but the tap gives 9952 because no rank lies between 6 and the leader. In the same way
// kick is offered and then refused with 9950 for rank 6.
TEST(LegionRules, TapRefusalsByRank) {
    struct Case {
        int own, target, promote, kick;
        std::optional<int> ownForDemote;
        int demote;
    };
    // Demoting rank 0 gives 9953, as there is nothing lower; an equal rank gives 9952; and an
    // unknown own rank gives -1, which is neither allowed nor a notice id.
    const Case cases[] = {
        {100, 6, 9952, 9950, 100, 0}, {100, 4, 0, 0, 100, 0},      {6, 2, 0, 0, 6, 0},
        {6, 4, 9952, 0, 6, 0},        {4, 0, 0, 0, 4, 9953},       {4, 2, 9952, 0, 4, 0},
        {2, 0, 9952, 0, 2, 9953},     {6, 6, 9952, 9950, 6, 9952}, {0, 100, 9952, 9950, std::nullopt, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.own << " on " << c.target);
        EXPECT_EQ(L::promoteRefusal(c.own, c.target), c.promote);
        // Takes the target's rank alone: 4 on 2 passes here, and it is the missing button that
        // keeps rank 4 from kicking.
        EXPECT_EQ(L::kickRefusal(c.target), c.kick);
        EXPECT_EQ(L::demoteRefusal(c.ownForDemote, c.target), c.demote);
    }
}

TEST(LegionRules, QuitAndTakeOverSteps) {
    // The first flag refuses by itself, for a plain member too. The second refuses only while
    // others remain: a count of 2 gives 1775 and a count of 1 gives 0, while a plain member may
    // leave a legion of nine.
    EXPECT_EQ(L::quitRefusal(true, false, 5), 9841);
    EXPECT_EQ(L::quitRefusal(false, true, 2), 1775);
    EXPECT_EQ(L::quitRefusal(false, true, 1), 0);
    EXPECT_EQ(L::quitRefusal(false, false, 9), 0);
    using T = L::TakeOver;
    // The first argument is the leader's last offline time, in which 0 and 1 are special values. A
    // real time leads to the price only with the flag set and otherwise to waiting; 1 means
    // online; and 0 goes to the price even without the flag.
    EXPECT_EQ(L::takeOverStep(1'700'000'000'000, false), T::Wait);
    EXPECT_EQ(L::takeOverStep(1'700'000'000'000, true), T::Price);
    EXPECT_EQ(L::takeOverStep(1, true), T::Online);
    EXPECT_EQ(L::takeOverStep(0, false), T::Price);
    // Small values other than 0 and 1 are neither a state nor a plausible time, so no step
    // follows.
    for (std::int64_t odd : {-1, 2, 10}) EXPECT_EQ(L::takeOverStep(odd, true), T::Nothing) << odd;
    // The price is 100, and holding exactly that much is enough.
    EXPECT_EQ(L::takeOverPriceRefusal(99), 9954);
    EXPECT_EQ(L::takeOverPriceRefusal(100), 0);
}

TEST(LegionRules, RankCountsAgainstTheHallSize) {
    const std::map<int, int> byRank{{100, 1}, {6, 2}, {4, 3}, {2, 5}, {0, 9}};
    const auto counts = L::rankCounts(byRank, 30);
    // Rows run from rank 100 down to 0, each as count and cap. The last cap comes from the members
    // actually held above it, not from their caps: 30 - (1 + 2 + 3 + 5) = 19.
    const int expected[5][2] = {{1, 1}, {2, 2}, {3, 4}, {5, 10}, {9, 19}};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(counts[i].count, expected[i][0]) << i;
        EXPECT_EQ(counts[i].cap, expected[i][1]) << i;
    }
    // A rank nobody holds counts 0; the juniors' cap is what the higher ranks leave of the hall.
    const auto few = L::rankCounts({{100, 1}}, 25);
    EXPECT_EQ(few[1].count, 0);
    EXPECT_EQ(few[4].cap, 24);
}

TEST(LegionRules, EditorLimits) {
    // Ticks both boxes and chooses free joining, so that every check applies and a case fails only
    // through the text it varies.
    const auto form = [](std::string level, std::string power, std::string notice) {
        L::EditForm f;
        f.free = true;
        f.levelTicked = true;
        f.level = std::move(level);
        f.powerTicked = true;
        f.power = std::move(power);
        f.notice = std::move(notice);
        return f;
    };
    struct Case {
        const char* what;
        L::EditForm f;
        int refusal;
    };
    // Each case breaks one limit at most, so the expected id names the limit that was hit. A
    // ticked but empty level is refused, although the plain number conversion further down reads
    // an empty field as 0.
    const Case cases[] = {
        {"level 70", form("70", "0", ""), 0},
        {"level 71", form("71", "0", ""), 9979},
        {"level ticked and empty", form("", "0", ""), 9979},
        {"level not a number", form("7a", "0", ""), 9979},
        {"power 0", form("1", "0", ""), 0},
        {"power negative", form("1", "-5", ""), 9980},
        {"power not a number", form("1", "x", ""), 9980},
        {"power above 32 bits", form("1", "2147483648", ""), 9980},
        {"power at the 32-bit top", form("1", "2147483647", ""), 0},
        {"notice of 150", form("1", "1", std::string(150, 'a')), 0},
        {"notice of 151", form("1", "1", std::string(151, 'a')), 9981},
        {"150 two-byte characters", form("1", "1", times("\xC3\xA9", 150)), 0},
        {"151 two-byte characters", form("1", "1", times("\xC3\xA9", 151)), 9981},
    };
    // The notice limit counts characters, not bytes: 150 two-byte characters take 300 bytes and
    // still pass.
    for (const auto& c : cases) EXPECT_EQ(L::editRefusal(c.f), c.refusal) << c.what;
    L::EditForm none;
    // Neither free joining nor approval is chosen, and this is refused by itself with 1794.
    EXPECT_EQ(L::editRefusal(none), 1794);
    L::EditForm cleared;  // cleared boxes are not checked
    cleared.approve = true;
    // 99 is above the limit of 70 but passes, because the level box is not ticked.
    cleared.level = "99";
    EXPECT_EQ(L::editRefusal(cleared), 0);
    EXPECT_EQ(L::fieldNumber(""), 0);
    EXPECT_EQ(L::fieldNumber("42"), 42);
}

TEST(LegionRules, RenameChecksInOrder) {
    struct Case {
        const char* what;
        bool leader;
        int items;
        std::string name;
        bool banned;
        int refusal;
    };
    // Each case fails one check and passes the others. The name must have 1 to 10 characters: ten
    // three-byte characters are 30 bytes and pass. The bytes FF and FE can never occur in UTF-8,
    // so that name is refused like one of a wrong length, short as it is.
    const Case cases[] = {
        {"not the leader, item owned", false, 3, "Iron", false, 22006},
        {"no item", true, 0, "Iron", false, 22007},
        {"empty", true, 1, "", false, 22008},
        {"ten characters", true, 1, "abcdefghij", false, 0},
        {"eleven characters", true, 1, "abcdefghijk", false, 22008},
        {"ten three-byte characters", true, 1, times("\xE5\x86\x9B", 10), false, 0},
        {"eleven three-byte characters", true, 1, times("\xE5\x86\x9B", 11), false, 22008},
        {"broken text", true, 1, "\xFF\xFE", false, 22008},
        {"banned", true, 1, "Iron", true, 22009},
    };
    for (const auto& c : cases) EXPECT_EQ(L::renameRefusal(c.leader, c.items, c.name, c.banned), c.refusal) << c.what;
}

TEST(LegionRules, MemberOrderPutsTheLeaderOnTopWithItsOwnNumber) {
    google::protobuf::RepeatedPtrField<korvane::proto::GuildMemberProto> members;
    const std::pair<int, std::int64_t> powers[] = {{1, 500}, {2, 900}, {3, 100}, {4, 700}};
    for (const auto& [id, power] : powers) {
        auto* m = members.Add();
        m->set_playerid(id);
        m->set_playerpower(power);
        // Contribution runs opposite to power (500, 100, 900, 300 for ids 1 to 4), so sorting by
        // the wrong field would give a visibly different order.
        m->set_contribution(static_cast<int>(1000 - power));
    }
    const auto byPower = L::memberRows(members, 1, true);
    std::vector<std::pair<int, int>> order;
    for (const auto& r : byPower) order.emplace_back(r->member.playerid(), r->position);
    // By power the places are 2, 4, 1, 3. Member 1 leads, so it moves to the top with its place 3,
    // and the others keep their own numbers instead of being counted anew.
    EXPECT_EQ(order, (std::vector<std::pair<int, int>>{{1, 3}, {2, 1}, {4, 2}, {3, 4}}));
    const auto byContribution = L::memberRows(members, 1, false);
    order.clear();
    for (const auto& r : byContribution) order.emplace_back(r->member.playerid(), r->position);
    // By contribution the places are 3, 1, 4, 2, so the leader carries number 2 here.
    EXPECT_EQ(order, (std::vector<std::pair<int, int>>{{1, 2}, {3, 1}, {4, 3}, {2, 4}}));
    EXPECT_EQ(byPower.front()->ownerId, 1);
}

TEST(LegionRules, RankingListsTheOwnLegionOnceAtTheTop) {
    std::vector<korvane::proto::GuildRankEntryProto> gathered(3);
    for (int i = 0; i < 3; ++i) {
        gathered[i].set_rank(i);
        gathered[i].mutable_guildinfo()->set_guildid(10 + i);
    }
    // A copy of a gathered entry, so legion 11 is present twice in the input and must come out
    // once.
    korvane::proto::GuildRankEntryProto self = gathered[1];
    const auto rows = L::rankingRows(gathered, &self, 11);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].guildinfo().guildid(), 11);
    EXPECT_EQ(rows[1].guildinfo().guildid(), 10);
    EXPECT_EQ(rows[2].guildinfo().guildid(), 12);
    // Without the own entry no own row is added.
    EXPECT_EQ(L::rankingRows(gathered, nullptr, 11).size(), 2u);
}

TEST(LegionRules, ApprovalsSettleOnlyWhatIsNoLongerListed) {
    std::vector<L::Approval> entries(4);
    const L::ApprovalMark marks[] = {L::ApprovalMark::AcceptPending, L::ApprovalMark::DenyPending,
                                     L::ApprovalMark::AcceptPending, L::ApprovalMark::None};
    for (int i = 0; i < 4; ++i) {
        entries[i].request.set_playerid(i + 1);
        entries[i].mark = marks[i];
    }
    // The list names the players whose requests still stand. Ids 1 and 2 are gone from it, so
    // their pending marks become final, each in the direction it was pending.
    L::settleApprovals(entries, {3, 4});
    EXPECT_EQ(entries[0].mark, L::ApprovalMark::Accepted);
    EXPECT_EQ(entries[1].mark, L::ApprovalMark::Denied);
    EXPECT_EQ(entries[2].mark, L::ApprovalMark::AcceptPending);  // still listed: stays pending
    EXPECT_EQ(entries[3].mark, L::ApprovalMark::None);
}

TEST_F(LegionInfoRulesTest, JoinConditionAndOnlineTexts) {
    // A requirement of 0 leaves its part out, and with both at 0 a text for no condition takes
    // their place.
    EXPECT_EQ(L::joinConditionText(0, 0), TT(korvane::txt::legioninfo::NoneText).text());
    EXPECT_EQ(L::joinConditionText(12, 0), "Lv.12");
    EXPECT_EQ(L::joinConditionText(0, 15000), TT(korvane::txt::dialogs::Power).text() + ":15.0K");
    EXPECT_EQ(L::joinConditionText(12, 15000), "Lv.12," + TT(korvane::txt::dialogs::Power).text() + ":15.0K");
    EXPECT_EQ(L::onlineStateText(0, 1000), TT(korvane::txt::legioninfo::Offline).text());
    EXPECT_EQ(L::onlineStateText(1, 1000), TT(korvane::txt::social::Online).text());
    // The offline time is in milliseconds and the current time in seconds: 1,000,000 ms is second
    // 1000, so 3725 seconds have passed, or 1 h 2 min 5 s. Only the two largest units are shown,
    // which drops the 5 seconds here and gives minutes and seconds for 65.
    EXPECT_EQ(L::onlineStateText(1'000'000, 1000 + 3725), TT(korvane::txt::social::Offline).text() + "01h02m");
    EXPECT_EQ(L::onlineStateText(1'000'000, 1000 + 65), TT(korvane::txt::social::Offline).text() + "01m05s");
}

}  // namespace
