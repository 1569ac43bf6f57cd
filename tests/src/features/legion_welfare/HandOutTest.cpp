// The leader's hand-out: the members by war contribution then contribution, their heads, the pick that opens
// the count choice, and the count choice's bounds, notices and request.
#include <gtest/gtest.h>

#include "engine/ui/ScrollView.h"
#include "engine/ui/Widgets.h"
#include "src/core/app/TextIds.h"
#include "src/core/app/TextTable.h"
#include "src/features/legion_welfare/PopupDistributionMember.h"
#include "src/features/legion_welfare/PopupInputDistributeDetail.h"
#include "tests/src/features/legion_welfare/WelfareFixture.h"

namespace {

using korvane::LayerManager;
using korvane::PopupDistributionMember;
using korvane::PopupInputDistributeDetail;
using korvane::TT;
using welfaretest::WelfareTest;
namespace proto = korvane::proto;

// Follows a hand-out from the member list to the request. The first modal takes an item and its
// stock, sorts the legion's members and passes the picked one on to the second, which settles the
// count and sends. Tests open either modal directly, so the count choice can be tried with a
// member or a stock that the list would not lead to. War contribution comes from the castle's
// occupation in the player's model and has to be there before the list opens.
class HandOutTest : public WelfareTest {
protected:
    static std::shared_ptr<PopupDistributionMember> openChoice(int id = 9001, int num = 5) {
        return std::dynamic_pointer_cast<PopupDistributionMember>(
            LayerManager::createModal("PopupDistributionMember", engine::Value::record({{"id", id}, {"num", num}})));
    }
    static std::shared_ptr<PopupInputDistributeDetail> openCount(int member, int stock) {
        return std::dynamic_pointer_cast<PopupInputDistributeDetail>(LayerManager::createModal(
            "PopupInputDistributeDetail",
            engine::Value::record(
                {{"playerId", member}, {"item", engine::Value::record({{"id", 9305}, {"num", stock}})}})));
    }
    static std::vector<int> order(const PopupDistributionMember& p) {
        std::vector<int> ids;
        for (const auto& m : p.members()) ids.push_back(m.playerId);
        return ids;
    }
    // The super castle's occupation with these members' war contribution.
    static void attenders(std::initializer_list<std::pair<int, int>> idAndMerit) {
        // Appends to the occupation, so a second call in one test would add entries and not
        // replace them.
        auto* occ = me().mutable_empiremainbldginfo()->mutable_curoccupyguildinfo();
        for (const auto& [id, merit] : idAndMerit) {
            auto* a = occ->add_attenderinfos();
            a->set_playerid(id);
            a->set_singlewarcontrib(merit);
        }
    }
};

TEST_F(HandOutTest, MembersSortByWarContributionThenByContribution) {
    // Contribution: Bolt 900, Ace 300, Cog 120, Steel 50.
    auto plain = openChoice();
    ASSERT_TRUE(plain);
    // With no occupation every war contribution is 0, and the order falls to contribution alone.
    EXPECT_EQ(order(*plain), (std::vector<int>{600002, 600001, 600003, kCid}));
    for (const auto& m : plain->members()) EXPECT_EQ(m.warContribution, 0);
    // The list is taken away so that the next one is built anew with the war contributions added
    // below.
    plain->removeFromParent(true);

    // Cog and the player tie at 40, so contribution decides, 120 before 50. Ace follows with 10.
    // Bolt has no entry, counts as 0 and comes last in spite of the highest contribution of all,
    // 900.
    attenders({{600003, 40}, {kCid, 40}, {600001, 10}});
    auto ranked = openChoice();
    EXPECT_EQ(order(*ranked), (std::vector<int>{600003, kCid, 600001, 600002}));
    auto* row = ranked->child<engine::ui::ListView>("list")->getItem(0);
    EXPECT_EQ(text(*row, "labName"), "Cog");
    EXPECT_EQ(text(*row, "labContrib"), TT(korvane::txt::legionwelfare::Contribution).text() + ":120");
    EXPECT_EQ(text(*row, "labWarContrib"), TT(korvane::txt::legionwelfare::WarMerit).text() + ":40");
}

TEST_F(HandOutTest, HeadsComeFromThePlayerTheMemberOrChance) {
    auto choice = openChoice();
    for (const auto& m : choice->members()) {
        SCOPED_TRACE(m.playerId);
        // The picture's number is one above the photo, so photo 3 gives small_4.
        if (m.playerId == kCid) EXPECT_EQ(m.head, "small_4.png");  // the player's own photo 3, not the record's 7
        else if (m.playerId == 600001) EXPECT_EQ(m.head, "small_3.png");
        else if (m.playerId == 600003) EXPECT_EQ(m.head, "small_6.png");
        else {
            // No portrait: one of the ten heads (photo 9 shows head 0).
            const int head = std::stoi(m.head.substr(6));
            // The head is drawn by chance, so only its range can be checked. The number is read
            // after the six characters of the prefix and ends at the dot.
            EXPECT_GE(head, 0);
            EXPECT_LE(head, 9);
        }
    }
}

TEST_F(HandOutTest, PickingAMemberOpensTheCountChoiceAndCloses) {
    auto choice = openChoice(9305, 250);
    // Row 2 is Cog, third by contribution as no war contribution is set here.
    tap(*choice->child<engine::ui::ListView>("list")->getItem(2)->findChildByName("btnChoose"));
    EXPECT_FALSE(LayerManager::getModal("PopupDistributionMember"));
    auto count = modal<PopupInputDistributeDetail>("PopupInputDistributeDetail");
    ASSERT_TRUE(count);
    EXPECT_EQ(count->memberId(), 600003);
    EXPECT_EQ(count->itemId(), 9305);
    // The stock of 250 is cut to 100, the most that one hand-out can carry.
    EXPECT_EQ(count->count().maximum(), 100);
}

TEST_F(HandOutTest, TheCountStaysWithinItsBoundsWithANoticeAtEachEnd) {
    // The count starts at 1, and the slider shows its share of the stock in whole percent: 1 of 3
    // is 33.
    auto pick = openCount(600001, 3);
    ASSERT_TRUE(pick);
    EXPECT_EQ(text(*pick, "labCount"), "1");
    EXPECT_EQ(pick->sliderPercent(), 33);
    tap(*pick->child("btnAdd"));
    tap(*pick->child("btnAdd"));
    EXPECT_EQ(text(*pick, "labCount"), "3");
    // Reaching the maximum is silent. Only the tap that would go past it brings the notice, and
    // the count stays at 3.
    EXPECT_FALSE(noticed(TT(korvane::txt::legionwelfare::HandOut2).text()));
    tap(*pick->child("btnAdd"));
    EXPECT_TRUE(noticed(TT(korvane::txt::legionwelfare::HandOut2).text()));
    EXPECT_EQ(text(*pick, "labCount"), "3");
    EXPECT_EQ(pick->sliderPercent(), 33);  // the buttons leave the slider where it is
    // The slider can go down to 0 although the count starts at 1. At 0 a further step down gives a
    // notice, and so does confirming, which sends nothing and leaves the modal open for another
    // choice.
    pick->slideTo(0);
    EXPECT_EQ(text(*pick, "labCount"), "0");
    tap(*pick->child("btnSub"));
    EXPECT_TRUE(noticed(TT(korvane::txt::legionwelfare::CountCannotGoBelow).text()));
    tap(*pick->child("btnSure"));
    EXPECT_TRUE(noticed(TT(korvane::txt::legionwelfare::ChooseCount1Hand).text()));
    EXPECT_EQ(count(svr::C2S_GUILD_LEADER_TRANSFER_STUFF), 0u);
    EXPECT_TRUE(LayerManager::getModal("PopupInputDistributeDetail"));
}

TEST_F(HandOutTest, NoStockLeavesTheSliderAtZeroAndNothingToSend) {
    auto pick = openCount(600001, 0);
    // An empty stock has no share to work out, so the slider rests at 0 and the count starts at 0
    // and not at 1. The first tap on the plus button is already past the maximum.
    EXPECT_EQ(pick->sliderPercent(), 0);
    EXPECT_EQ(text(*pick, "labCount"), "0");
    tap(*pick->child("btnAdd"));
    EXPECT_TRUE(noticed(TT(korvane::txt::legionwelfare::HandOut2).text()));
    tap(*pick->child("btnSure"));
    EXPECT_TRUE(noticed(TT(korvane::txt::legionwelfare::ChooseCount1Hand).text()));
    EXPECT_EQ(count(svr::C2S_GUILD_LEADER_TRANSFER_STUFF), 0u);
}

TEST_F(HandOutTest, ConfirmSendsTheHandOutUnderTheMaskAndCloses) {
    // Member 0 stands for no member, and a confirm then ends without a request or a notice, even
    // though the count itself is valid.
    auto nobody = openCount(0, 5);
    tap(*nobody->child("btnSure"));
    EXPECT_EQ(count(svr::C2S_GUILD_LEADER_TRANSFER_STUFF), 0u);  // no member: nothing happens
    EXPECT_EQ(noticeCount(), 0u);
    nobody->removeFromParent(true);

    auto pick = openCount(600002, 250);
    // The slider works on the capped maximum: 37 percent of 100 gives 37, where the full stock of
    // 250 would give 92.
    pick->slideTo(37);
    tap(*pick->child("btnSure"));
    ASSERT_EQ(count(svr::C2S_GUILD_LEADER_TRANSFER_STUFF), 1u);
    const auto v = last<proto::IntValuesProto>(svr::C2S_GUILD_LEADER_TRANSFER_STUFF).values();
    // The order of the values matters: after the leading 1 come the member, the item and the
    // count.
    EXPECT_EQ(std::vector<int>(v.begin(), v.end()), (std::vector<int>{1, 600002, 9305, 37}));
    EXPECT_FALSE(LayerManager::getModal("PopupInputDistributeDetail"));
    // The mask outlives the modal, as no answer from the server has been fed.
    EXPECT_TRUE(scene().getChildByName("LoadingLayer"));
}

}  // namespace
