// The follow requests popup and the search results: pages from the relation lists, rows marked by the
// replies, the follow cool-down, and the search rows' follow buttons.
#include <gtest/gtest.h>

#include "engine/ui/ScrollView.h"
#include "engine/ui/Widgets.h"
#include "src/core/app/TextIds.h"
#include "src/core/app/TextTable.h"
#include "src/features/social/SocialPopups.h"
#include "tests/src/features/chat/ChatFixture.h"

namespace {

using korvane::LayerManager;
using korvane::PopupFriendApprovals;
using korvane::PopupSocialSearchPlayerResult;
using korvane::TT;
namespace proto = korvane::proto;

// Fixture with one relation record that holds each kind of relation, so the popups can be checked
// against received requests, sent requests and a friend. The ids tell them apart: 301 and 302
// follow the player, 401 is followed by the player and 501 is a friend.
class SocialPopupsTest : public chattest::ChatTest {
protected:
    // The base set-up runs first and the relations are added to the player record after it. The
    // followers get no guild name and 401 gets one, which covers both forms of the guild label.
    void SetUp() override {
        ChatTest::SetUp();
        auto* r = me().mutable_relation();
        for (int id : {301, 302}) {
            auto* f = r->add_followers();
            f->set_id(id);
            f->set_name("In" + std::to_string(id));
            f->set_level(4);
        }
        auto* c = r->add_concerns();
        c->set_id(401);
        c->set_name("Out");
        c->set_guildname("Iron Wolves");
        r->add_friends()->set_id(501);
    }
    std::shared_ptr<PopupFriendApprovals> approvals() {
        auto p = std::dynamic_pointer_cast<PopupFriendApprovals>(LayerManager::createModal("PopupFriendApprovals"));
        advance(0.05f);
        return p;
    }
    // A missing label reads as "?", so it cannot pass for an empty one.
    static std::string text(const engine::Node& row, const char* name) {
        auto t = std::dynamic_pointer_cast<engine::ui::Text>(row.findChildByName(name));
        return t ? t->getString() : "?";
    }
    // The widget must exist in the row, visible or not, as the result of the search is used
    // directly.
    static bool shown(const engine::Node& row, const char* name) { return row.findChildByName(name)->isVisible(); }
};

TEST_F(SocialPopupsTest, PagesListReceivedAndSentRequests) {
    auto p = approvals();
    ASSERT_EQ(p->list()->getItems().size(), 2u);
    auto* row = p->rowOf(301);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(text(*row, "labName"), "In301 Lv.4");
    EXPECT_EQ(text(*row, "labGuild"), TT(korvane::txt::generals::NoneText).text());
    EXPECT_TRUE(shown(*row, "btnAccept"));
    p->switchToPage(2);
    ASSERT_EQ(p->list()->getItems().size(), 1u);
    row = p->rowOf(401);
    EXPECT_EQ(text(*row, "labGuild"), "Iron Wolves");
    // A request the player sent cannot be accepted, only withdrawn: on this page btnDeny sends the
    // removal of 401, while on the received page it sends a denial.
    EXPECT_FALSE(shown(*row, "btnAccept"));
    tap(*row->findChildByName("btnDeny"));
    EXPECT_EQ(last<proto::IntValueProto>(svr::C2S_SOCIAL_REMOVE_CONCERN).value(), 401);
    // No requests: empty pages.
    me().clear_relation();
    // Switching the page builds the list again from the relation, which is now unset.
    p->switchToPage(1);
    EXPECT_TRUE(p->list()->getItems().empty());
}

TEST_F(SocialPopupsTest, RepliesMarkTheirRowUntilThePageIsRebuilt) {
    auto p = approvals();
    tap(*p->rowOf(301)->findChildByName("btnDeny"));
    EXPECT_EQ(last<proto::IntValueProto>(svr::C2S_SOCIAL_DENY_CONCERN).value(), 301);
    feedInt(svr::S2C_SOCIAL_REMOVE_FOLLOWER, 301);
    // The follower is gone but the row stays, with its button hidden and a result in its place,
    // until the page is built again.
    auto* row = p->rowOf(301);
    ASSERT_NE(row, nullptr);
    EXPECT_FALSE(shown(*row, "btnDeny"));
    EXPECT_EQ(text(*row, "labResult"), TT(korvane::txt::social::Done).text());
    feedInt(svr::S2C_ADD_CONCERN_SUCCESS, 302);
    // No button was tapped for 302: the id in the reply alone decides which row is marked.
    EXPECT_EQ(text(*p->rowOf(302), "labResult"), TT(korvane::txt::social::Friends2).text());
    feedInt(svr::S2C_ADD_CONCERN_SUCCESS, 999);  // not among the rows
    // A new follower while page 2 shows leaves it; the received tab lists the follower.
    p->switchToPage(2);
    proto::BriefPlayerProto newcomer;
    newcomer.set_id(303);
    newcomer.set_name("New");
    feed(svr::S2C_SOCIAL_NEW_FOLLOWER, newcomer);
    // The one row is still 401, the sent request.
    EXPECT_EQ(p->list()->getItems().size(), 1u);
    p->switchToPage(1);
    // The test does not add 303 to the relation itself, so this row can only come from the message
    // fed above.
    EXPECT_NE(p->rowOf(303), nullptr);
}

TEST_F(SocialPopupsTest, AcceptingFollowsUnderTheCoolDown) {
    auto p = approvals();
    auto& player = korvane::Player::instance();
    const auto t = player.getServerTime();
    // The cool-down is shared by all ids: 301 goes out at t, 302 is refused with a notice at t + 1
    // and goes out at t + 2. The refused try sends nothing, so two requests are recorded.
    EXPECT_TRUE(korvane::followWithCoolDown(301));
    clock->advance(1);
    EXPECT_FALSE(korvane::followWithCoolDown(302));
    EXPECT_EQ(LayerManager::notices().back(), TT(korvane::txt::common::WaitMomentFollowingAgain).text());
    clock->advance(1);
    EXPECT_EQ(player.getServerTime(), t + 2);
    EXPECT_TRUE(korvane::followWithCoolDown(302));
    EXPECT_EQ(bodies(svr::C2S_SOCIAL_ADD_CONCERN).size(), 2u);
}

TEST_F(SocialPopupsTest, SearchRowsOfferFollowsOnlyToStrangers) {
    proto::SearchPlayerResultsProto reply;
    auto add = [&](int id, bool online) {
        auto* p = reply.add_players();
        p->set_playerid(id);
        p->set_name("P" + std::to_string(id));
        p->set_level(3);
        p->set_ingame(online);
    };
    // One result for each case: the player, a friend, someone already followed, and a follower not
    // yet followed back.
    add(kCid, true);
    add(501, true);
    add(401, false);
    add(301, true);
    auto popup = std::dynamic_pointer_cast<PopupSocialSearchPlayerResult>(LayerManager::createModal(
        "PopupSocialSearchPlayerResult",
        engine::Value(engine::MessagePtr(std::make_shared<proto::SearchPlayerResultsProto>(reply)))));
    ASSERT_NE(popup, nullptr);
    advance(0.05f);
    auto button = [&](int id) {
        return std::dynamic_pointer_cast<engine::ui::Button>(popup->rowOf(id)->findChildByName("btnAddFriend"));
    };
    // The player's own row offers no button at all, while friends and followed players keep a
    // button that states the relation.
    EXPECT_FALSE(button(kCid)->isVisible());
    EXPECT_EQ(button(501)->getTitleText(), TT(korvane::txt::mail::Friends).text());
    EXPECT_FALSE(button(501)->isEnabled());
    EXPECT_EQ(button(401)->getTitleText(), TT(korvane::txt::worldview::Followed2).text());
    EXPECT_EQ(text(*popup->rowOf(401), "labOnline"), TT(korvane::txt::social::Offline).text());
    EXPECT_EQ(text(*popup->rowOf(301), "labGuild"),
              TT(korvane::txt::mail::Legion).text() + ":" + TT(korvane::txt::generals::NoneText).text());
    // Being followed by 301 does not count as following them, so the button still works.
    EXPECT_TRUE(button(301)->isEnabled());
    tap(*button(301));
    EXPECT_EQ(last<proto::IntValueProto>(svr::C2S_SOCIAL_ADD_CONCERN).value(), 301);
    // The follower followed back is a friend now: 9378.
    auto* f = me().mutable_relation()->add_friends();
    f->set_id(301);
    // The reply is fed after the relation holds 301 as a friend, so the caption becomes the one
    // for friends and not the one for followed players.
    feedInt(svr::S2C_ADD_CONCERN_SUCCESS, 301);
    EXPECT_EQ(button(301)->getTitleText(), TT(korvane::txt::mail::Friends).text());
    EXPECT_FALSE(button(301)->isEnabled());
}

}  // namespace
