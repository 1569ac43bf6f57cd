// The member card: its buttons by the player's and the member's rank, the promote, demote and kick rules
// at the tap, the transfer, the take-over of an absent leader by time and price, private chat and quitting.
#include <gtest/gtest.h>

#include "src/core/app/TextTable.h"
#include "src/core/app/TextIds.h"
#include "src/core/app/UtilFormats.h"
#include "src/ui/dialogs/MessageBox.h"
#include "tests/src/features/legion/LegionInfoFixture.h"

namespace {

using korvane::LayerManager;
using korvane::TT;
using legiontest::LegionInfoTest;
namespace proto = korvane::proto;

class MemberCardTest : public LegionInfoTest {
protected:
    // The record with the player at `rank`; unless the player leads, 600001 does and 600004 is rank 6.
    void playerAt(int rank, std::int64_t leaderOffline = 1) {
        auto g = legion(rank == 100 ? kCid : 600001);
        memberIn(g, kCid)->set_guildrank(rank);
        if (rank != 100) memberIn(g, 600001)->set_lastofflinetime(leaderOffline);
        if (rank != 100) memberIn(g, 600004)->set_guildrank(6);
        feed(svr::S2C_GUILD_FULL_INFO, g);
    }
    static bool enabled(const korvane::LegionMemberCheck& c, const char* name) {
        auto b = c.child<engine::ui::Button>(name);
        return b && b->isEnabled();
    }
    static std::shared_ptr<korvane::MessageBox> boxOn(const engine::Node& parent) {
        for (const auto& c : parent.getChildren())
            if (auto p = std::dynamic_pointer_cast<korvane::MessageBox>(c)) return p;
        return nullptr;
    }
};

TEST_F(MemberCardTest, ButtonsFollowTheRanksWhenTheCardOpens) {
    struct Case {
        int own, member;
        bool kick, promote, demote, transfer;
    };
    // Members: 600002 rank 4, 600003 rank 2.
    const Case cases[] = {{100, 600002, true, true, true, true},
                          {6, 600003, true, true, true, false},
                          {4, 600003, false, false, true, false},
                          {2, 600002, false, false, false, false}};
    for (const auto& c : cases) {
        playerAt(c.own);
        auto page = openPage();
        auto card = openCard(*page, c.member);
        ASSERT_TRUE(card) << c.own;
        SCOPED_TRACE(c.own);
        EXPECT_TRUE(enabled(*card, "btnMail") && enabled(*card, "btnChat"));
        EXPECT_FALSE(enabled(*card, "btnQuit"));
        EXPECT_EQ(enabled(*card, "btnKickOut"), c.kick);
        EXPECT_EQ(enabled(*card, "btnPromote"), c.promote);
        EXPECT_EQ(enabled(*card, "btnDemote"), c.demote);
        EXPECT_EQ(enabled(*card, "btnTransfer"), c.transfer);
        EXPECT_FALSE(enabled(*card, "btnBecomeLeader"));
        LayerManager::removeLayer("LegoinInfoLayer");
        advance(0.4f);
    }
    // The own card: quit only.
    playerAt(100);
    auto page = openPage();
    auto own = openCard(*page, kCid);
    ASSERT_TRUE(own);
    EXPECT_TRUE(enabled(*own, "btnQuit"));
    for (const char* b : {"btnMail", "btnChat", "btnKickOut", "btnPromote", "btnDemote", "btnTransfer"})
        EXPECT_FALSE(enabled(*own, b)) << b;
}

TEST_F(MemberCardTest, PromoteAndDemoteRulesAtTheTap) {
    auto page = openPage();
    // The leader on a rank-6 member: refused, nothing sent, the card stays.
    auto card = openCard(*page, 600001);
    tap(*card->child("btnPromote"));
    EXPECT_TRUE(noticed(TT(korvane::txt::legioninfo::RankNotAllow).text()));
    EXPECT_EQ(count(svr::C2S_GUILD_RANK_OPERATION), 0u);
    EXPECT_TRUE(this->card(*page));
    card->removeFromParent(true);
    // On a rank-4 member: the request goes out and the card closes.
    card = openCard(*page, 600002);
    tap(*card->child("btnPromote"));
    auto sent = last<proto::IntValuesProto>(svr::C2S_GUILD_RANK_OPERATION);
    EXPECT_EQ(sent.values(0), 0);
    EXPECT_EQ(sent.values(1), 600002);
    advance(0.05f);
    EXPECT_FALSE(this->card(*page));
    // The card holds the row's own data: a demotion to 0 seen while it is open makes the next demote a notice.
    card = openCard(*page, 600003);
    proto::IntValuesProto ret;
    for (int v : {1, 0, 600003, 0}) ret.add_values(v);
    feed(svr::S2C_GUILD_RANK_OPERATION_RET, ret);
    ASSERT_TRUE(enabled(*card, "btnDemote"));
    tap(*card->child("btnDemote"));
    EXPECT_TRUE(noticed(TT(korvane::txt::legioninfo::MemberAlreadyLowestRank).text()));
    EXPECT_EQ(count(svr::C2S_GUILD_RANK_OPERATION), 1u);
    card->removeFromParent(true);
    // A rank-4 member on a rank-0 member's card: promote on, demote off; promote sends and closes.
    auto g = legion(600001);
    memberIn(g, kCid)->set_guildrank(4);
    feed(svr::S2C_GUILD_FULL_INFO, g);
    card = openCard(*page, 600004);
    ASSERT_TRUE(card);
    EXPECT_TRUE(enabled(*card, "btnPromote"));
    EXPECT_FALSE(enabled(*card, "btnDemote"));
    tap(*card->child("btnDemote"));
    EXPECT_EQ(count(svr::C2S_GUILD_RANK_OPERATION), 1u);
    tap(*card->child("btnPromote"));
    sent = last<proto::IntValuesProto>(svr::C2S_GUILD_RANK_OPERATION);
    EXPECT_EQ(sent.values(0), 0);
    EXPECT_EQ(sent.values(1), 600004);
    // On a rank-2 member the junior commander demotes.
    card = openCard(*page, 600003);
    tap(*card->child("btnDemote"));
    sent = last<proto::IntValuesProto>(svr::C2S_GUILD_RANK_OPERATION);
    EXPECT_EQ(sent.values(0), 1);
    EXPECT_EQ(sent.values(1), 600003);
}

TEST_F(MemberCardTest, KickRules) {
    playerAt(6);
    auto page = openPage();
    // A senior commander on another rank-6 member (600004 here): refused.
    auto card = openCard(*page, 600004);
    ASSERT_TRUE(card);
    tap(*card->child("btnKickOut"));
    EXPECT_TRUE(noticed(TT(korvane::txt::legioninfo::CommanderCannotRemoved).text()));
    EXPECT_FALSE(boxOn(*card));
    card->removeFromParent(true);
    // On a rank-2 member: a confirm box; its confirm sends the removal and asks again 0.2 s later.
    card = openCard(*page, 600003);
    tap(*card->child("btnKickOut"));
    auto box = boxOn(*card);
    ASSERT_TRUE(box);
    EXPECT_EQ(box->text(), TT(korvane::txt::legioninfo::RemoveMemberLegion).text());
    const auto asked = count(svr::C2S_GET_SELF_GUILD_FULL_INFO);
    box->confirm();
    EXPECT_EQ(last<proto::IntValueProto>(svr::C2S_GUILD_REMOVE_MEMBER).value(), 600003);
    EXPECT_EQ(count(svr::C2S_GET_SELF_GUILD_FULL_INFO), asked);
    advance(0.25f);
    EXPECT_EQ(count(svr::C2S_GET_SELF_GUILD_FULL_INFO), asked + 1);
    EXPECT_FALSE(this->card(*page));
}

TEST_F(MemberCardTest, TakeOverByTimeAndPrice) {
    const double now = korvane::Player::instance().getServerTime();
    const auto away = [now](double days) { return static_cast<std::int64_t>((now - days * 86400) * 1000); };
    // A junior soldier (8 days to wait) seven days after the leader left: one day to go.
    playerAt(0, away(7));
    auto page = openPage();
    auto card = openCard(*page, 600001);
    ASSERT_TRUE(card);
    EXPECT_TRUE(enabled(*card, "btnBecomeLeader"));
    tap(*card->child("btnBecomeLeader"));
    EXPECT_TRUE(noticed(TT(korvane::txt::legioninfo::TakeIn).text() + korvane::UtilTools::formatTime(86400) +
                        TT(korvane::txt::legioninfo::Dot).text()))
        << korvane::UtilTools::formatTime(86400);
    EXPECT_FALSE(boxOn(*card));
    struct Case {
        std::int64_t offline;
        int gold;
        int notice;  // 0: the confirm box of text 9955
    };
    const Case cases[] = {{away(8), 500, 0}, {0, 500, 0}, {0, 99, 9954}, {1, 500, 9958}};
    for (const auto& c : cases) {
        card->removeFromParent(true);
        me().set_gold1(c.gold);
        playerAt(0, c.offline);
        card = openCard(*page, 600001);
        ASSERT_TRUE(card);
        const auto before = LayerManager::notices().size();
        tap(*card->child("btnBecomeLeader"));
        SCOPED_TRACE(c.offline);
        if (c.notice) {
            ASSERT_GT(LayerManager::notices().size(), before);
            EXPECT_EQ(LayerManager::notices().back(), TT(c.notice).text());
            EXPECT_FALSE(boxOn(*card));
        } else {
            auto box = boxOn(*card);
            ASSERT_TRUE(box);
            EXPECT_EQ(box->text(), TT(korvane::txt::legioninfo::Pay100GoldTake).text());
            box->confirm();
        }
    }
    EXPECT_EQ(count(svr::C2S_QUEST_GUILD_BECOME_LEADER), 2u);
}

TEST_F(MemberCardTest, ChatWithAnOfflineMemberAndTransfer) {
    auto page = openPage();
    auto card = openCard(*page, 600002);  // lastOfflineTime 0
    tap(*card->child("btnChat"));
    EXPECT_TRUE(noticed(TT(korvane::txt::legioninfo::PlayerOffline).text()));
    EXPECT_TRUE(this->card(*page));
    tap(*card->child("btnTransfer"));
    EXPECT_EQ(last<proto::IntValueProto>(svr::C2S_GUILD_LEADER_TRANSATION).value(), 600002);
    EXPECT_TRUE(this->card(*page));  // until the server's leadership change
    EXPECT_EQ(text(*card, "labOnline"), TT(korvane::txt::legioninfo::Offline).text());
    EXPECT_EQ(text(*card, "labRank"), "4");
}

TEST_F(MemberCardTest, QuitFromTheOwnCardIgnoresMovingTroops) {
    auto alone = legion();
    alone.set_membercount(1);
    feed(svr::S2C_GUILD_FULL_INFO, alone);
    me().mutable_movingtroopsqueue()->add_movingtroops();
    auto page = openPage();
    auto card = openCard(*page, kCid);
    tap(*card->child("btnQuit"));
    auto box = boxOn(*page);
    ASSERT_TRUE(box);
    EXPECT_EQ(box->text(), TT(korvane::txt::legioninfo::LeaveLegion).text());
    advance(0.05f);
    EXPECT_FALSE(this->card(*page));
    box->confirm();
    EXPECT_EQ(count(svr::C2S_QUIT_GUILD), 1u);
}

}  // namespace
