// The leader's popups: the approvals keep their rows and settle them from the replies, the rules editor's
// limits and what it sends, the privilege counts by hall size, and the rename's checks and confirm mode.
#include <gtest/gtest.h>

#include "engine/ui/TextField.h"
#include "src/core/app/ColorConfig.h"
#include "src/core/app/TextIds.h"
#include "src/core/app/TextTable.h"
#include "src/features/legion/PopupApprovals.h"
#include "src/features/legion/PopupLegionEdit.h"
#include "src/features/legion/PopupLegionPrivilege.h"
#include "src/ui/dialogs/MessageBox.h"
#include "tests/src/features/legion/LegionInfoFixture.h"

namespace {

using korvane::LayerManager;
using korvane::TT;
using legiontest::LegionInfoTest;
namespace proto = korvane::proto;
namespace ui = engine::ui;

// Opens the leader's popups by their registered names over the legion record of the shared
// fixture, taps their controls and checks both the messages sent and what stays on screen. The
// usual path is to feed a changed record, open the popup, act on it, advance the clock and then
// read the last message or compare counts taken before the tap. Records fed while a popup is open
// matter too, since approvals settle their rows by what the new record no longer lists.
std::string timesLegionPopups(const std::string& piece, int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += piece;
    return s;
}

class LegionPopupsTest : public LegionInfoTest {
protected:
    // The result is null when the popup is not of the type asked for. The short advance lets the
    // popup run a moment before a test touches it.
    template <class T>
    std::shared_ptr<T> open(const char* name) {
        auto p = std::dynamic_pointer_cast<T>(LayerManager::createModal(name));
        advance(0.05f);
        return p;
    }
    // Replaces the field's whole text directly, without going through the soft keyboard.
    static void type(const korvane::ViewBase& v, const char* field, const std::string& text) {
        v.child<ui::TextField>(field)->setString(text);
    }
    static void tick(const korvane::ViewBase& v, const char* box) { tap(*v.child(box)); }
};

TEST_F(LegionPopupsTest, ApprovalsKeepTheirRowsAndSettleThemFromTheReplies) {
    auto p = open<korvane::PopupApprovals>("PopupApprovals");
    ASSERT_TRUE(p);
    ASSERT_EQ(p->list()->getItems().size(), 3u);
    EXPECT_EQ(text(*p, "labCount"), TT(korvane::txt::legioninfo::Requests).text() + ":3");
    EXPECT_FALSE(p->child("labEmpty")->isVisible());
    auto* first = p->list()->getItem(0);
    EXPECT_EQ(text(*first, "labLevel"), "Lv.9");
    EXPECT_EQ(text(*first, "labPower"), "1.20K");
    // Taken before the tap, so that the check below counts only the record request that follows
    // the accept.
    const auto asked = count(svr::C2S_GET_SELF_GUILD_FULL_INFO);
    tap(*first->findChildByName("btnAccept"));
    auto sent = last<proto::IntValuesProto>(svr::C2S_GUILD_PROCESS_JOIN_REQUEST);
    EXPECT_EQ(sent.values(0), 700001);
    // The message holds the applicant's id and then the answer, where 1 accepts.
    EXPECT_EQ(sent.values(1), 1);
    advance(0.1f);
    EXPECT_EQ(count(svr::C2S_GET_SELF_GUILD_FULL_INFO), asked + 1);
    tap(*p->list()->getItem(1)->findChildByName("btnDeny"));
    // The reply lists Orca still (left pending) and a newcomer (not shown until the next opening).
    auto g = legion();
    auto* requests = g.mutable_detail()->mutable_joinrequests();
    // Dropping the accepted player from the record is what confirms the accept. The requests
    // pointer refers into g, so later edits build on this one.
    requests->DeleteSubrange(0, 1);
    requests->Add()->set_playerid(700009);
    feed(svr::S2C_GUILD_FULL_INFO, g);
    // The fed record also lists three requests, but not the same three: the popup keeps its
    // accepted row and leaves the newcomer out.
    ASSERT_EQ(p->list()->getItems().size(), 3u);
    EXPECT_EQ(text(*p, "labCount"), TT(korvane::txt::legioninfo::Requests).text() + ":3");
    auto result = std::dynamic_pointer_cast<ui::Text>(p->list()->getItem(0)->findChildByName("labResult"));
    EXPECT_TRUE(result->isVisible());
    EXPECT_EQ(result->getString(), TT(korvane::txt::legioninfo::Accepted).text());
    EXPECT_EQ(result->getTextColor().g, 229);
    EXPECT_FALSE(p->list()->getItem(0)->findChildByName("btnAccept")->isVisible());
    EXPECT_EQ(p->entries()[1].mark, korvane::legion::ApprovalMark::DenyPending);
    EXPECT_TRUE(p->list()->getItem(1)->findChildByName("btnDeny")->isVisible());
    // Orca's deny settles once the record no longer lists it.
    requests->DeleteSubrange(0, 1);
    feed(svr::S2C_GUILD_FULL_INFO, g);
    EXPECT_EQ(text(*p->list()->getItem(1), "labResult"), TT(korvane::txt::legioninfo::Denied).text());
}

// A flood of join requests: rows exist for those in sight, a button of a row carried down by the scroll
// answers for the request it shows, and a reply refills only the row whose request it settled.
TEST_F(LegionPopupsTest, ManyRequestsBuildTheRowsInSightAndAReplyRefillsTheRowItSettles) {
    auto g = legion();
    auto* requests = g.mutable_detail()->mutable_joinrequests();
    requests->Clear();
    for (int i = 0; i < 2000; ++i) {
        auto* r = requests->Add();
        r->set_playerid(800000 + i);
        r->set_playername("R" + std::to_string(i));
        r->set_playerlevel(10);
    }
    // Fed before the popup opens, because an open popup does not take in new requests.
    feed(svr::S2C_GUILD_FULL_INFO, g);
    auto p = open<korvane::PopupApprovals>("PopupApprovals");
    ASSERT_TRUE(p);
    ASSERT_EQ(p->entries().size(), 2000u);
    EXPECT_EQ(text(*p, "labCount"), TT(korvane::txt::legioninfo::Requests).text() + ":2000");
    EXPECT_LT(p->list()->getItems().size(), 30u);
    p->list()->jumpToBottom();
    // Rows are looked up by entry index, not by position in the list widget, which holds only a
    // few of the 2000.
    auto* bottom = p->rowOf(1999);
    ASSERT_NE(bottom, nullptr);
    EXPECT_EQ(text(*bottom, "labName"), "R1999");
    tap(*bottom->findChildByName("btnAccept"));
    // The last request has id 800000 + 1999, so a recycled row that kept its earlier request would
    // send another number.
    EXPECT_EQ(last<proto::IntValuesProto>(svr::C2S_GUILD_PROCESS_JOIN_REQUEST).values(0), 801999);
    advance(0.1f);
    // Read after the tap has played out, so the difference below comes from the replies alone.
    const std::size_t before = p->rowFills();
    requests->DeleteSubrange(1999, 1);
    feed(svr::S2C_GUILD_FULL_INFO, g);
    EXPECT_EQ(p->rowFills() - before, 1u);
    EXPECT_EQ(text(*p->rowOf(1999), "labResult"), TT(korvane::txt::legioninfo::Accepted).text());
    // Feeding the same record again must not refill the settled row, so the difference stays at 1.
    feed(svr::S2C_GUILD_FULL_INFO, g);  // nothing more settled
    EXPECT_EQ(p->rowFills() - before, 1u);
}

TEST_F(LegionPopupsTest, ApprovalsWithoutRequests) {
    auto g = legion();
    // With no requests the popup still opens: it shows an explaining label in place of rows, and a
    // count of 0.
    g.mutable_detail()->clear_joinrequests();
    feed(svr::S2C_GUILD_FULL_INFO, g);
    auto p = open<korvane::PopupApprovals>("PopupApprovals");
    EXPECT_TRUE(p->list()->getItems().empty());
    EXPECT_TRUE(p->child("labEmpty")->isVisible());
    EXPECT_EQ(text(*p, "labEmpty"), TT(korvane::txt::legioninfo::NoOneAskedJoin).text());
    EXPECT_EQ(text(*p, "labCount"), TT(korvane::txt::legioninfo::Requests).text() + ":0");
}

TEST_F(LegionPopupsTest, EditorStartsFromTheRecordAndActsOnItsBoxes) {
    auto p = open<korvane::PopupLegionEdit>("PopupGuildEdit");
    ASSERT_TRUE(p);
    // The form is returned as a copy of the current state, so it has to be fetched again after
    // each tick.
    auto f = p->form();
    EXPECT_TRUE(f.approve);
    EXPECT_FALSE(f.free);
    EXPECT_TRUE(f.levelTicked && f.powerTicked);
    EXPECT_EQ(f.level, "12");
    EXPECT_EQ(f.power, "15000");
    // The current notice appears as placeholder text only. The field itself stays empty, which is
    // why an untouched notice is not sent on saving.
    EXPECT_EQ(p->child<ui::TextField>("inputNotice")->getPlaceHolder(), "Hold the line");
    EXPECT_EQ(p->child<ui::TextField>("inputLv")->getMaxLength(), 2);
    EXPECT_EQ(p->child<ui::TextField>("inputPower")->getMaxLength(), 15);
    // The join way boxes are a pair; clearing a condition box empties and locks its field.
    tick(*p, "checkJoinFree");
    f = p->form();
    EXPECT_TRUE(f.free);
    EXPECT_FALSE(f.approve);
    tick(*p, "checkMaxPower");
    f = p->form();
    EXPECT_FALSE(f.powerTicked);
    EXPECT_EQ(f.power, "");
    EXPECT_FALSE(p->child<ui::TextField>("inputPower")->isTouchEnabled());
    // Saving without a notice sends only the rules; the cleared power goes as 0.
    tap(*p->child("btnSave"));
    auto rules = last<proto::IntValuesProto>(svr::C2S_GUILD_MODIFY_JOIN_TYPE);
    // The values are join way, level and power. Free joining goes as 0, and the level keeps the 12
    // it had in the record.
    EXPECT_EQ(rules.values(0), 0);
    EXPECT_EQ(rules.values(1), 12);
    EXPECT_EQ(rules.values(2), 0);
    EXPECT_EQ(count(svr::C2S_UPDATE_GUILD_ANNOUNCE), 0u);
    advance(0.05f);
    EXPECT_FALSE(LayerManager::getModal("PopupGuildEdit"));
}

TEST_F(LegionPopupsTest, EditorLimitsRefuseAndKeepThePopup) {
    struct Case {
        const char* what;
        std::string level, power, notice;
        int refusal;  // 0: sent
    };
    // The limits are tested from both sides: level 70 passes and 71 does not, a notice of 150
    // passes and 151 does not. The power 4294967296 is one more than 32 unsigned bits can hold.
    // The last case takes 300 bytes for 150 characters, so it passes only if characters are
    // counted, not bytes.
    const Case cases[] = {
        {"level 71", "71", "1", "", 9979},
        {"level ticked and empty", "", "1", "", 9979},
        {"power above the 32-bit range", "1", "4294967296", "", 9980},
        {"notice of 151", "70", "0", std::string(151, 'n'), 9981},
        {"level 70 and a notice of 150", "70", "0", std::string(150, 'n'), 0},
        {"150 two-byte characters", "1", "1", timesLegionPopups("\xC3\xA9", 150), 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto p = open<korvane::PopupLegionEdit>("PopupGuildEdit");
        type(*p, "inputLv", c.level);
        type(*p, "inputPower", c.power);
        type(*p, "inputNotice", c.notice);
        const auto rulesBefore = count(svr::C2S_GUILD_MODIFY_JOIN_TYPE);
        tap(*p->child("btnSave"));
        advance(0.05f);
        if (c.refusal) {
            EXPECT_TRUE(noticed(TT(c.refusal).text()));
            EXPECT_EQ(count(svr::C2S_GUILD_MODIFY_JOIN_TYPE), rulesBefore);
            EXPECT_TRUE(LayerManager::getModal("PopupGuildEdit"));
            // A refusal leaves the popup open, so it is removed by hand before the next case opens
            // a fresh one under the same name.
            p->removeFromParent(true);
        } else {
            EXPECT_EQ(count(svr::C2S_GUILD_MODIFY_JOIN_TYPE), rulesBefore + 1);
            EXPECT_EQ(last<proto::StringValueProto>(svr::C2S_UPDATE_GUILD_ANNOUNCE).value(), c.notice);
        }
    }
    // No join way chosen: a message box, nothing sent.
    auto p = open<korvane::PopupLegionEdit>("PopupGuildEdit");
    // The record starts with approval ticked, so this tap clears it and leaves neither join way
    // chosen.
    tick(*p, "checkJoinHard");
    const auto before = count(svr::C2S_GUILD_MODIFY_JOIN_TYPE);
    tap(*p->child("btnSave"));
    auto box = std::dynamic_pointer_cast<korvane::MessageBox>(LayerManager::getModal("Popup11"));
    ASSERT_TRUE(box);
    EXPECT_EQ(box->text(), "\n" + TT(korvane::txt::legioninfo::ChooseJoinWay).text());
    EXPECT_EQ(count(svr::C2S_GUILD_MODIFY_JOIN_TYPE), before);
}

TEST_F(LegionPopupsTest, PrivilegeCountsByRankAgainstTheHall) {
    // Hall level 2 holds 30: 1 leader, 2 senior and 3 junior commanders, 5 senior and 9 junior soldiers.
    auto g = legion();
    g.set_level(2);
    auto* members = g.mutable_detail()->mutable_members();
    members->Clear();
    int id = 800000;
    // Pairs of rank code and head count, from the leader's 100 down to 0 for junior soldiers, 20
    // members in all.
    for (auto [rank, n] : {std::pair{100, 1}, {6, 2}, {4, 3}, {2, 5}, {0, 9}})
        for (int i = 0; i < n; ++i) {
            auto* m = members->Add();
            // The leader's entry takes kCid; the others are numbered from 800001, which keeps the
            // ids distinct.
            m->set_playerid(rank == 100 ? kCid : ++id);
            m->set_guildrank(rank);
        }
    feed(svr::S2C_GUILD_FULL_INFO, g);
    auto p = open<korvane::PopupLegionPrivilege>("PopupGuildPrivilege");
    ASSERT_TRUE(p);
    auto list = p->child<ui::ListView>("list");
    ASSERT_EQ(list->getItems().size(), 8u);
    // Each line is the head count over the limit for that rank. The last limit equals the places
    // the higher ranks leave free in a hall of 30: 30 - 1 - 2 - 3 - 5 = 19.
    const char* lines[] = {"(1/1)", "(2/2)", "(3/4)", "(5/10)", "(9/19)"};
    using namespace korvane::txt::legioninfo;
    const korvane::TextId ranks[] = {Leader2, SeniorCommander, JuniorCommander, SeniorSoldier, JuniorSoldier};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(text(*list->getItem(0), "labCount" + std::to_string(i + 1)), lines[i]);
        EXPECT_EQ(text(*list->getItem(0), "labRank" + std::to_string(i + 1)), TT(ranks[i]).text());
    }
    // The kick row: the leader and the senior commanders.
    auto* kick = list->getItem(7);
    EXPECT_EQ(text(*kick, "labName"), TT(korvane::txt::legioninfo::KickMember).text());
    // The columns follow the same rank order as the counts in the first row, from leader to junior
    // soldier.
    const bool marks[] = {true, true, false, false, false};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(kick->findChildByName("imgCheck" + std::to_string(i + 1))->isVisible(), marks[i]) << i;
}

TEST_F(LegionPopupsTest, RenameChecksThenConfirms) {
    auto p = open<korvane::PopLegionRename>("PopGuildReName");
    ASSERT_TRUE(p);
    // Needed over owned: one rename card is asked for and the player has none, so the line is red.
    EXPECT_EQ(text(*p, "labNeed"), "1/0");
    EXPECT_EQ(p->child<ui::Text>("labNeed")->getTextColor().g, korvane::CLR::RED.g);
    // The name is acceptable, so the missing card is the only thing left to refuse.
    type(*p, "inputName", "Cobalt");
    tap(*p->child("btnSure"));
    EXPECT_TRUE(noticed(TT(korvane::txt::legioninfo::NeedLegionRenameCard).text()));
    EXPECT_FALSE(p->confirming());
    // Puts the card straight into the player's items, so the next refusals can come only from the
    // name.
    auto* item = me().mutable_items()->add_items();
    item->set_id(9117);
    item->set_num(1);
    // An empty name and one of eleven letters get the same refusal.
    for (const auto& [name, refusal] : {std::pair<std::string, int>{"", 22008}, {"abcdefghijk", 22008}}) {
        type(*p, "inputName", name);
        tap(*p->child("btnSure"));
        EXPECT_TRUE(noticed(TT(refusal).text())) << name;
        EXPECT_FALSE(p->confirming());
    }
    // Ten characters of three bytes each make 30 bytes and are accepted, so the length limit does
    // not count bytes.
    const std::string tenWide = timesLegionPopups("\xE5\x86\x9B", 10);
    type(*p, "inputName", tenWide);
    tap(*p->child("btnSure"));
    ASSERT_TRUE(p->confirming());
    EXPECT_EQ(text(*p, "labConfirm"), tenWide);
    EXPECT_FALSE(p->child("inputName")->isVisible());
    tap(*p->child("btnCancel"));
    EXPECT_FALSE(p->confirming());
    // Cancelling also empties the field, so the name has to be typed again before the second
    // confirmation.
    EXPECT_EQ(p->child<ui::TextField>("inputName")->getString(), "");
    type(*p, "inputName", "Cobalt");
    tap(*p->child("btnSure"));
    tap(*p->child("btnConfirm"));
    // The rename travels as the use of one card, with the new name inside the same message.
    auto use = last<proto::UseItemProto>(svr::C2S_USE_ITEM_2);
    EXPECT_EQ(use.itemid(), 9117);
    EXPECT_EQ(use.count(), 1);
    EXPECT_EQ(use.newname(), "Cobalt");
}

TEST_F(LegionPopupsTest, RenameByAMemberIsRefusedEvenWithTheItem) {
    // Replaces the record with one in which the player is not the leader. Card and name are both
    // in order here, which leaves the rank as the reason for the refusal.
    feed(svr::S2C_GUILD_FULL_INFO, legion(600001));
    auto* item = me().mutable_items()->add_items();
    item->set_id(9117);
    item->set_num(2);
    auto p = open<korvane::PopLegionRename>("PopGuildReName");
    EXPECT_EQ(text(*p, "labNeed"), "1/2");
    type(*p, "inputName", "Cobalt");
    tap(*p->child("btnSure"));
    EXPECT_TRUE(noticed(TT(korvane::txt::legioninfo::OnlyLeaderRenameLegion).text()));
    EXPECT_FALSE(p->confirming());
}

}  // namespace
