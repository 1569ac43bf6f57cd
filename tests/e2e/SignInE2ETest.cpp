// The consecutive sign-in gifts of the default player, reached as a player would: device login against the
// test server, the heads-up display's login-gift button; drawn headless to a picture. Then day 1's claim
// played through against the server's own state: the gift is granted, and the row and the display's badge
// follow the server's answer. The cumulative calendar's claim and the growth fund's purchase and claim likewise.
#include <gtest/gtest.h>

#include <SDL_image.h>

#include "engine/render/SdlRenderer.h"
#include "engine/scene/Label.h"
#include "engine/ui/Widgets.h"
#include "src/core/app/HttpHelpers.h"
#include "src/core/app/TextTable.h"
#include "src/core/app/ViewHelpers.h"
#include "src/features/sign_in/ContinueLayer.h"
#include "src/features/activities/InvestLayer.h"
#include "src/features/sign_in/OpenServiceLayer.h"
#include "src/features/sign_in/SignInRules.h"
#include "src/ui/LayerManager.h"
#include "src/ui/dialogs/MessageBox.h"
#include "src/core/model/Player.h"
#include "src/core/model/PlayerRules.h"
#include "support/Screenshot.h"
#include "tests/e2e/DeviceLogin.h"
#include "tests/e2e/PictureChecks.h"

namespace {

using korvane::LayerManager;
namespace ui = engine::ui;

// Both helpers look their node up afresh on each call and answer null when it is not there, so a
// test can check for absence as well as presence. Login, server and frame stepping come from the
// base fixture.
class SignInE2ETest : public e2etest::DeviceLoginTest {
protected:
    // Null means either no button or a button without a badge. A null after a claim therefore
    // tells something only because the test has found the badge there before.
    static engine::NodePtr badge() {
        auto button = displayButton("btnFirstPay");
        return button ? button->getChildByName(korvane::UtilTools::kRedBadgeName) : nullptr;
    }
    // Null when the day has no row, or when the row's btnGet is not a button.
    static std::shared_ptr<ui::Button> claimButton(const korvane::ContinueLayer& screen, int day) {
        auto row = screen.row(day);
        return row ? std::dynamic_pointer_cast<ui::Button>(row->findChildByName("btnGet")) : nullptr;
    }
};

TEST_F(SignInE2ETest, ConsecutiveGiftFromTheDisplayClaimedAgainstTheServer) {
    const auto r = useHeadlessRenderer();
    ASSERT_NE(r, nullptr);
    toQuietHome();
    // The default player is on day 1 of a run with nothing claimed: one gift waits.
    ASSERT_NE(badge(), nullptr);
    // The badge carries its number in a child label, so the count is read from the text the player
    // sees.
    auto count = std::dynamic_pointer_cast<engine::Label>(badge()->getChildByName(korvane::UtilTools::kRedBadgeLabel));
    ASSERT_NE(count, nullptr);
    EXPECT_EQ(count->getString(), "1");

    ASSERT_TRUE(tapDisplayButton("btnFirstPay"));
    auto screen = std::dynamic_pointer_cast<korvane::ContinueLayer>(LayerManager::live("ContinueLayer"));
    ASSERT_NE(screen, nullptr);
    auto day1 = claimButton(*screen, 1);
    ASSERT_NE(day1, nullptr);
    EXPECT_TRUE(day1->isEnabled());
    EXPECT_FALSE(claimButton(*screen, 2)->isEnabled());
    // The callback moves the game on by about one frame at 60 per second while the picture is
    // taken.
    const std::string file = testsupport::shootFrame(*r, "signin_continue.png", [&] { seconds(0.016f); });
    ASSERT_FALSE(file.empty());
    SDL_Surface* picture = IMG_Load(file.c_str());
    ASSERT_NE(picture, nullptr);
    EXPECT_GT(e2etest::busyShare(picture), 0.05);
    // IMG_Load leaves the surface to its caller, so it is freed here, after its last use.
    SDL_FreeSurface(picture);

    // Read before the tap, so that the later check measures what the claim adds, whatever the
    // player started with.
    const auto gold = korvane::Player::instance().charInfo->gold2();
    tap(*day1);
    // The flag in the player's data is the sign that the claim went through; the checks below
    // would read the old state without this wait.
    ASSERT_TRUE(frames([] { return korvane::Player::instance().charInfo->contsign().consecutivereceiveflag() == 1; }));
    seconds(0.2f);
    // The button held since before the tap is read again, so the row has to be updated in place: a
    // rebuilt row would leave this one with its old title.
    EXPECT_EQ(day1->getTitleText(), korvane::TT(korvane::sign_in::kClaimed).text());
    EXPECT_FALSE(day1->isEnabled());
    EXPECT_EQ(korvane::Player::instance().charInfo->gold2(), gold + 10);  // day 1's gold
    EXPECT_EQ(badge(), nullptr);
    // The server's own record is compared too, since the client's flag alone would not show that
    // the claim was stored.
    const auto state = server->game().playerState(korvane::UtilTools::userid);
    ASSERT_TRUE(state);
    EXPECT_EQ(state->signIn.consecutiveFlag, 1);
    EXPECT_FALSE(testsupport::shootFrame(*r, "signin_continue_claimed.png", [&] { seconds(0.016f); }).empty());
}

TEST_F(SignInE2ETest, CumulativeCalendarFromTheDisplayTakesTheFirstEarnedDay) {
    const auto r = useHeadlessRenderer();
    ASSERT_NE(r, nullptr);
    toQuietHome();
    // Day 2 of the default player's two sign-in days is earned.
    server->game().editPlayerState(korvane::UtilTools::userid,
                                   [](testserver::PlayerState& s) { s.signIn.cumulativeRewardNum = 1; });
    // The message repeats the reward count just set on the server, so both sides agree: two days
    // signed in, one reward taken, one left to claim.
    server->game().push(
        "S2C_CONTSIGN",
        {{"consecutiveNum", 1}, {"consecutiveReceiveFlag", 0}, {"cumulativeNum", 2}, {"cumulativeRewardNum", 1}});
    // The count must have arrived before the screen opens, as the expected window starts from it.
    ASSERT_TRUE(frames([] { return korvane::Player::instance().charInfo->contsign().cumulativerewardnum() == 1; }));
    ASSERT_TRUE(tapDisplayButton("btnLoginDays"));
    auto screen = std::dynamic_pointer_cast<korvane::OpenServiceLayer>(LayerManager::live("OpenServiceLayer"));
    ASSERT_NE(screen, nullptr);
    // One reward is taken, so the window starts at day 2 and spans five days, to day 6.
    ASSERT_EQ(screen->window(), (korvane::sign_in::Window{2, 6}));
    auto first = std::dynamic_pointer_cast<ui::Button>(screen->list()->getItems()[0]->findChildByName("btnGet"));
    EXPECT_TRUE(first->isEnabled());
    EXPECT_FALSE(testsupport::shootFrame(*r, "signin_calendar.png", [&] { seconds(0.016f); }).empty());

    const auto gold = korvane::PlayerRules::getGold(korvane::Player::instance());
    tap(*first);
    // The claim raises the rewards taken to 2, which moves the window on by one day. The first row
    // is then another day's, so its button is looked up again below.
    ASSERT_TRUE(frames([&] { return screen->window() == korvane::sign_in::Window{3, 7}; }));
    EXPECT_EQ(korvane::PlayerRules::getGold(korvane::Player::instance()), gold + 40);  // day 2's gold
    // Nothing more is earned: day 3 heads the window, closed.
    EXPECT_FALSE(
        std::dynamic_pointer_cast<ui::Button>(screen->list()->getItems()[0]->findChildByName("btnGet"))->isEnabled());
}

TEST_F(SignInE2ETest, GrowthFundBoughtAndALevelClaimedAgainstTheServer) {
    const auto r = useHeadlessRenderer();
    ASSERT_NE(r, nullptr);
    toQuietHome();
    server->game().editPlayerState(korvane::UtilTools::userid, [](testserver::PlayerState& s) { s.gold1 = 2000; });
    // The server's record and the client's copy are set to the same 2000, so the purchase is
    // judged alike on both sides.
    server->game().push("S2C_GOLD1_CHANGE", {{"value", 2000}});
    ASSERT_TRUE(frames([] { return korvane::Player::instance().charInfo->gold1() == 2000; }));
    auto screen = std::dynamic_pointer_cast<korvane::InvestLayer>(LayerManager::createLayer("InvestLayer"));
    ASSERT_NE(screen, nullptr);
    seconds(0.3f);
    // This tap only brings up a confirmation; the purchase waits for the box's own button.
    tap(*screen->child("btnGetCoin"));
    std::shared_ptr<korvane::MessageBox> ask;
    // The box is found by its type among the screen's children; with several, the last one would
    // be taken.
    for (const auto& k : screen->getChildren())
        if (auto p = std::dynamic_pointer_cast<korvane::MessageBox>(k)) ask = p;
    ASSERT_NE(ask, nullptr);
    ASSERT_NE(ask->btnSure, nullptr);
    tap(*ask->btnSure);
    ASSERT_TRUE(frames([] { return korvane::Player::instance().charInfo->growthfundation().buygrowthfundtime() > 0; }));
    // The total counts 20 gold the player holds besides the 2000, less the fund's price of 988:
    // 1032.
    EXPECT_EQ(korvane::PlayerRules::getGold(korvane::Player::instance()), 2000 + 20 - 988);
    // Searches the list by the row's tag on each call, so the answer stays right if the rows are
    // rebuilt after the purchase or the claim.
    auto row10 = [&] {
        for (const auto& row : screen->list()->getItems())
            if (row->getTag() == 10) return std::dynamic_pointer_cast<ui::Button>(row->findChildByName("btnGet"));
        return std::shared_ptr<ui::Button>();
    };
    ASSERT_TRUE(frames([&] { return row10()->isEnabled(); }));  // the command centre is at level 10
    EXPECT_FALSE(testsupport::shootFrame(*r, "signin_fund.png", [&] { seconds(0.016f); }).empty());
    tap(*row10());
    ASSERT_TRUE(
        frames([] { return korvane::Player::instance().charInfo->growthfundation().growthfundgotten_size() == 1; }));
    seconds(0.2f);
    EXPECT_EQ(row10()->getTitleText(), korvane::TT(korvane::sign_in::kClaimed).text());
    // The level's 300 gold comes on top of the 1032 left after the purchase: 1332.
    EXPECT_EQ(korvane::PlayerRules::getGold(korvane::Player::instance()), 2000 + 20 - 988 + 300);
}

}  // namespace
