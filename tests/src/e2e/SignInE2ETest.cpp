// The consecutive sign-in gifts of the default player, reached as a player would: device login against the
// test server, the heads-up display's login-gift button; drawn headless to a picture. Then day 1's claim
// played through against the server's own state: the gift is granted, and the row and the display's badge
// follow the server's answer.
#include <gtest/gtest.h>

#include <SDL_image.h>

#include "engine/render/SdlRenderer.h"
#include "engine/scene/Label.h"
#include "engine/ui/Widgets.h"
#include "src/app/HttpHelpers.h"
#include "src/app/TextTable.h"
#include "src/app/ViewHelpers.h"
#include "src/app/views/Activities/ContinueLayer.h"
#include "src/app/views/Activities/SignInRules.h"
#include "src/app/views/LayerManager.h"
#include "src/model/Player.h"
#include "support/Screenshot.h"
#include "tests/src/e2e/DeviceLogin.h"
#include "tests/src/e2e/PictureChecks.h"

namespace {

using korvane::LayerManager;
namespace ui = engine::ui;

class SignInE2ETest : public e2etest::DeviceLoginTest {
protected:
    static engine::NodePtr badge() {
        auto button = displayButton("btnFirstPay");
        return button ? button->getChildByName(korvane::UtilTools::kRedBadgeName) : nullptr;
    }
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
    const std::string file = testsupport::shootFrame(*r, "signin_continue.png", [&] { seconds(0.016f); });
    ASSERT_FALSE(file.empty());
    SDL_Surface* picture = IMG_Load(file.c_str());
    ASSERT_NE(picture, nullptr);
    EXPECT_GT(e2etest::busyShare(picture), 0.05);
    SDL_FreeSurface(picture);

    const auto gold = korvane::Player::instance().charInfo->gold2();
    tap(*day1);
    ASSERT_TRUE(frames([] { return korvane::Player::instance().charInfo->contsign().consecutivereceiveflag() == 1; }));
    seconds(0.2f);
    EXPECT_EQ(day1->getTitleText(), korvane::TT(korvane::SignIn::kClaimed).text());
    EXPECT_FALSE(day1->isEnabled());
    EXPECT_EQ(korvane::Player::instance().charInfo->gold2(), gold + 10);  // day 1's gold
    EXPECT_EQ(badge(), nullptr);
    const auto state = server->game().playerState(korvane::UtilTools::userid);
    ASSERT_TRUE(state);
    EXPECT_EQ(state->signIn.consecutiveFlag, 1);
    EXPECT_FALSE(testsupport::shootFrame(*r, "signin_continue_claimed.png", [&] { seconds(0.016f); }).empty());
}

}  // namespace
