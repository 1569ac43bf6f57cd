// Friends, bookmarks and rankings against the test server after a device login: a follower followed back
// from the requests popup becomes a friend row, a blessing is given once, a deleted bookmark stays deleted, and
// the rankings list the known players, drawn headless.
#include <gtest/gtest.h>

#include <SDL_image.h>

#include "engine/render/SdlRenderer.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Widgets.h"
#include "src/core/app/HttpHelpers.h"
#include "src/core/app/TextTable.h"
#include "src/core/app/UtilFormats.h"
#include "src/ui/LayerManager.h"
#include "src/features/social/RankingLayer.h"
#include "src/features/social/SocialPopups.h"
#include "src/features/social/SocialityLayer.h"
#include "support/Screenshot.h"
#include "tests/e2e/DeviceLogin.h"
#include "tests/e2e/PictureChecks.h"

namespace {

using korvane::LayerManager;
using korvane::SocialityLayer;

class SocialE2ETest : public e2etest::DeviceLoginTest {
protected:
    static std::shared_ptr<SocialityLayer> social() {
        return std::dynamic_pointer_cast<SocialityLayer>(LayerManager::live("SocialityLayer"));
    }
};

TEST_F(SocialE2ETest, AnAcceptedFollowerBecomesAFriendAndIsBlessedOnce) {
    const auto r = useHeadlessRenderer();
    ASSERT_NE(r, nullptr);
    toQuietHome();
    // The display's bottom row scrolls; its buttons' openings are the display's own tests.
    LayerManager::createLayer("SocialityLayer");
    ASSERT_TRUE(frames([] { return social() != nullptr; }));
    auto s = social();
    ASSERT_TRUE(frames([&] { return s->favoriteList()->getItems().size() == 3; }));
    // The scenario's follower, accepted.
    auto popup = std::dynamic_pointer_cast<korvane::PopupFriendApprovals>(
        LayerManager::createModal("PopupFriendApprovals"));
    seconds(0.1f);
    ASSERT_NE(popup->rowOf(3002), nullptr);
    // A received request is answered by accepting or refusing it, not by a request of one's own.
    for (const auto& [button, text] : {std::pair{"btnAccept", 29990}, std::pair{"btnDeny", 29991}}) {
        auto b = std::dynamic_pointer_cast<engine::ui::Button>(popup->rowOf(3002)->findChildByName(button));
        ASSERT_NE(b, nullptr) << button;
        EXPECT_EQ(b->getTitleText(), korvane::TT(text).text()) << button;
    }
    EXPECT_FALSE(testsupport::shootFrame(*r, "social_requests.png", [&] { seconds(0.016f); }).empty());
    ASSERT_TRUE(korvane::followWithCoolDown(3002));
    ASSERT_TRUE(frames([&] { return s->friendList()->getItems().size() == 1; }));
    popup->removeFromParent();
    s->blessRow(0);
    ASSERT_TRUE(frames([&] {
        const auto st = state();
        return st && st->social.blessings.value("sentCount", 0) == 1;
    }));
    seconds(0.2f);
    auto button = std::dynamic_pointer_cast<engine::ui::Button>(
        s->friendList()->getItem(0)->findChildByName("btnBless"));
    EXPECT_FALSE(button->isEnabled());
    EXPECT_FALSE(testsupport::shootFrame(*r, "social_friends.png", [&] { seconds(0.016f); }).empty());

    // A deleted bookmark is gone from the server's list as well.
    s->switchToPage(2);
    s->deleteFavorite(0);
    ASSERT_TRUE(frames([&] { return state() && state()->mail.favorites.size() == 2; }));
    EXPECT_FALSE(testsupport::shootFrame(*r, "social_bookmarks.png", [&] { seconds(0.016f); }).empty());
    LayerManager::removeLayer("SocialityLayer");

    LayerManager::createLayer("RankingLayer");
    ASSERT_TRUE(frames([] {
        auto rank = std::dynamic_pointer_cast<korvane::RankingLayer>(LayerManager::live("RankingLayer"));
        // The player and the four other players the default scenario knows.
        return rank && rank->list()->getItems().size() == 5;
    }));
    // The power and prosperity boards give the player the numbers the display shows.
    auto rank = std::dynamic_pointer_cast<korvane::RankingLayer>(LayerManager::live("RankingLayer"));
    const auto& me = *korvane::Player::instance().charInfo;
    for (const auto& [board, value] :
         {std::pair{2, static_cast<double>(me.maxpower())}, std::pair{4, static_cast<double>(me.curprosperity())}}) {
        rank->switchToPage(board);
        const std::string shown = korvane::UtilTools::resFormat(value);
        EXPECT_TRUE(frames([&] {
            auto own = std::dynamic_pointer_cast<engine::ui::Text>(rank->child("labOwnValue"));
            return own && own->getString() == shown;
        })) << "board "
            << board << " should show " << shown;
    }
    rank->switchToPage(1);
    ASSERT_TRUE(frames([&] { return rank->list()->getItems().size() == 5; }));
    seconds(0.3f);
    const std::string file = testsupport::shootFrame(*r, "rankings.png", [&] { seconds(0.016f); });
    ASSERT_FALSE(file.empty());
    SDL_Surface* pic = IMG_Load(file.c_str());
    ASSERT_NE(pic, nullptr);
    EXPECT_GT(e2etest::busyShare(pic), 0.05);
    SDL_FreeSurface(pic);
    engine::Director::instance().reset();
}

}  // namespace
