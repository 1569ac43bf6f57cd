// The first-recharge offer of the start-up popups after a device login of a player who has paid nothing: the
// popup comes from the queue once the main scene is in, shows the four first-recharge rewards in order and is
// drawn headless to a picture.
#include "tests/e2e/DeviceLogin.h"

#include <SDL_image.h>

#include <algorithm>
#include <fstream>

#include "engine/render/SdlRenderer.h"
#include "engine/ui/Widgets.h"
#include "engine/ui/TextField.h"
#include "src/core/app/TextIds.h"
#include "src/core/app/TextTable.h"
#include "src/core/app/ViewHelpers.h"
#include "src/features/activities/ActivityLayer.h"
#include "src/features/activities/CDKeyLayer.h"
#include "src/features/activities/FirstChargePop.h"
#include "src/core/model/PlayerRules.h"
#include "src/core/data/GConfig.h"
#include "support/Screenshot.h"
#include "testserver/Scenario.h"

namespace {

using korvane::LayerManager;

class FirstChargeE2ETest : public e2etest::DeviceLoginTest {
protected:
    // The default scenario's player, with nothing paid.
    testserver::TestServerOptions serverOptions() override {
        return defaultScenarioWith(DeviceLoginTest::serverOptions(),
                                   [](nlohmann::json& c) { c["rmbPurchases"]["paidRMB"] = 0; });
    }
};

TEST_F(FirstChargeE2ETest, TheQueueOffersTheFirstRechargeRewardsAfterLogin) {
    const auto r = useHeadlessRenderer();
    ASSERT_NE(r, nullptr);
    ASSERT_NO_FATAL_FAILURE(deviceLoginToHome());
    ASSERT_FALSE(korvane::PlayerRules::isPaidPlayer(korvane::Player::instance()));
    // What the queue offers before it stands aside: a guide's overlay and the earlier popups.
    ASSERT_TRUE(frames([] {
        if (auto* scene = engine::Director::instance().getRunningScene()) scene->removeChildByName("guideNode");
        for (const char* name : {"Popup11", "PopGetMonthlyCardReward", "PopGetWeeklyCardReward", "DailyBonusLayer"})
            if (auto popup = LayerManager::getModal(name)) popup->removeFromParent();
        return LayerManager::getModal("FirstChargePop") != nullptr;
    }));
    auto pop = std::dynamic_pointer_cast<korvane::FirstChargePop>(LayerManager::getModal("FirstChargePop"));
    ASSERT_NE(pop, nullptr);
    seconds(0.5f);
    LayerManager::removeLoadingEx("ack");

    // The general first, then items 9602, 1603 and 4101, each named from its data row.
    struct Cell {
        const char* table;
        int id;
    };
    const Cell cells[] = {{"GeneralConfig", 500005}, {"ItemConfig", 9602}, {"ItemConfig", 1603}, {"ItemConfig", 4101}};
    for (int k = 1; k <= 4; ++k) {
        const auto* row = korvane::GCfg(cells[k - 1].table).byKey(cells[k - 1].id);
        ASSERT_NE(row, nullptr) << cells[k - 1].id;
        auto name = pop->child<engine::ui::Text>("labName" + std::to_string(k));
        ASSERT_NE(name, nullptr);
        EXPECT_EQ(name->getString(), row->value("name", "")) << k;
        auto bg = pop->child<engine::ui::Widget>("imgBg" + std::to_string(k));
        ASSERT_NE(bg, nullptr);
        if (k > 1) {
            EXPECT_LT(pop->child("imgBg" + std::to_string(k - 1))->getPosition().x, bg->getPosition().x);
        }
        // The icon, the general's 100 by 100 portrait too, lies inside its frame, and the count badge the frame
        // carries is drawn after it, so neither hides the frame or the count.
        auto icon = pop->child("imgIcon" + std::to_string(k));
        ASSERT_NE(icon, nullptr);
        EXPECT_EQ(icon->getParent(), bg.get()) << k;
        const auto box = icon->getBoundingBox();
        EXPECT_GE(box.minX(), 0) << k;
        EXPECT_LE(box.maxX(), bg->getContentSize().width) << k;
        const auto& kids = bg->getChildren();
        const auto at = [&](const engine::Node* n) {
            return std::find_if(kids.begin(), kids.end(), [n](const auto& c) { return c.get() == n; }) - kids.begin();
        };
        const auto badge = std::find_if(
            kids.begin(), kids.end(), [](const auto& c) { return c->getName() == korvane::UtilTools::kLevelNodeName; });
        ASSERT_NE(badge, kids.end()) << k;
        EXPECT_GT(badge - kids.begin(), at(icon.get())) << k;
    }

    const std::string file = testsupport::shootFrame(*r, "first_charge_pop.png",
                                                     [] { engine::Director::instance().step(0.016f); });
    ASSERT_FALSE(file.empty());
    SDL_Surface* picture = IMG_Load(file.c_str());
    ASSERT_NE(picture, nullptr);
    EXPECT_GT(e2etest::busyShare(picture), 0.3);
    SDL_FreeSurface(picture);
    engine::Director::instance().setRenderer(nullptr);

    // Its close button lets the queue go on.
    tap(*pop->child("btnClose"));
    EXPECT_EQ(LayerManager::getModal("FirstChargePop"), nullptr);
    EXPECT_NE(LayerManager::popChain().status(), korvane::PopChain::PAUSED);
}

// The activity hub from the display: the server's running activities between the fixed entries and the gift
// code, with their reward counts, and a goal list opened from its item list.
TEST_F(FirstChargeE2ETest, TheHubListsTheServersRunningActivities) {
    const auto r = useHeadlessRenderer();
    ASSERT_NE(r, nullptr);
    ASSERT_NO_FATAL_FAILURE(toQuietHome());
    for (const char* name : {"FirstChargePop", "SecondDayLogin", "CrossWarPopupNotice"})
        if (auto popup = LayerManager::getModal(name)) popup->removeFromParent();
    ASSERT_TRUE(tapDisplayButton("btnActivity"));
    auto hub = std::dynamic_pointer_cast<korvane::ActivityLayer>(LayerManager::live("ActivityLayer"));
    ASSERT_NE(hub, nullptr);
    ASSERT_TRUE(frames([&] { return hub->entries().size() > 6; }));
    std::vector<int> ids;
    for (const auto& e : hub->entries()) ids.push_back(e.id);
    // The one that starts next week and the sale packs are not listed; the gift code stays last.
    EXPECT_EQ(ids, (std::vector<int>{-5, -4, -3, -2, -1, 1102, 1207, 1304, 1802, 1911, 2012, 2113, 2214, -6}));
    // The command centre (level 10) has reached two of the goal list's steps.
    auto badge = hub->entries()[6].node->findChildByName("labBadge");
    ASSERT_NE(badge, nullptr);
    EXPECT_TRUE(badge->getParent()->isVisible());
    EXPECT_EQ(std::dynamic_pointer_cast<engine::ui::Text>(badge)->getString(), "2");
    seconds(1.0f);

    const std::string file = testsupport::shootFrame(*r, "activity_hub.png",
                                                     [] { engine::Director::instance().step(0.016f); });
    ASSERT_FALSE(file.empty());
    engine::Director::instance().setRenderer(nullptr);

    // Its item list opens the goal list with its brief.
    seconds(1.5f);
    hub->tapEntry(6);
    ASSERT_TRUE(frames([] { return LayerManager::isShowing("GrandTotalRechargeLayer"); }, 400));
    EXPECT_NE(korvane::Player::instance().activityList.getActivityDetail(1207), nullptr);
}

// The second-day offer, the weekly card claim and the gift code drawn over the base; a gift code redeemed
// against the server once, and refused the second time with the popup and its code kept.
TEST_F(FirstChargeE2ETest, OffersClaimsAndGiftCodeAgainstTheServer) {
    const auto r = useHeadlessRenderer();
    ASSERT_NE(r, nullptr);
    ASSERT_NO_FATAL_FAILURE(toQuietHome());
    for (const char* name : {"FirstChargePop", "SecondDayLogin", "CrossWarPopupNotice"})
        if (auto popup = LayerManager::getModal(name)) popup->removeFromParent();
    auto shoot = [&](const char* popup, const char* file) {
        auto p = LayerManager::createModal(popup, engine::Value::record());
        ASSERT_NE(p, nullptr) << popup;
        seconds(0.5f);
        const std::string shot = testsupport::shootFrame(*r, file, [] { engine::Director::instance().step(0.016f); });
        ASSERT_FALSE(shot.empty());
        SDL_Surface* picture = IMG_Load(shot.c_str());
        ASSERT_NE(picture, nullptr);
        EXPECT_GT(e2etest::busyShare(picture), 0.3) << file;
        SDL_FreeSurface(picture);
        p->removeFromParent();
    };
    shoot("SecondDayLogin", "second_day_login.png");
    shoot("PopGetWeeklyCardReward", "weekly_card_claim.png");
    // The recharge centre of a player who has not paid yet: its header and its packs.
    ASSERT_NE(LayerManager::createLayer("BuyCoinLayer"), nullptr);
    seconds(0.5f);
    EXPECT_FALSE(
        testsupport::shootFrame(*r, "recharge_centre.png", [] { engine::Director::instance().step(0.016f); }).empty());
    LayerManager::removeLayer("BuyCoinLayer");

    auto code = std::dynamic_pointer_cast<korvane::CDKeyLayer>(LayerManager::createModal("CDKeyLayer"));
    ASSERT_NE(code, nullptr);
    auto field = code->child<engine::ui::TextField>("tfCode");
    ASSERT_NE(field, nullptr);
    field->attachWithIME();
    field->setString("WELCOME");
    field->detachWithIME();
    const auto notices = LayerManager::notices().size();
    const auto held = [] {
        for (const auto& it : korvane::Player::instance().charInfo->items().items())
            if (it.id() == 9104) return it.num();
        return 0;
    };
    const int before = held();
    tap(*code->child("btnRedeem"));
    ASSERT_TRUE(frames([&] { return LayerManager::notices().size() > notices; }));
    EXPECT_EQ(LayerManager::notices().back(), korvane::TT(korvane::txt::activityhub::CodeRedeemedRewardsOn).text());
    EXPECT_EQ(held(), before + 1);
    seconds(0.5f);
    const std::string shot = testsupport::shootFrame(*r, "gift_code.png",
                                                     [] { engine::Director::instance().step(0.016f); });
    EXPECT_FALSE(shot.empty());
    engine::Director::instance().setRenderer(nullptr);
    tap(*code->child("btnRedeem"));
    ASSERT_TRUE(frames([&] { return LayerManager::notices().size() > notices + 1; }));
    EXPECT_EQ(LayerManager::notices().back(), korvane::TT(korvane::txt::activityhub::CodeCannotRedeemed).text());
    EXPECT_NE(LayerManager::getModal("CDKeyLayer"), nullptr);
    EXPECT_EQ(field->getString(), "WELCOME");
}

}  // namespace
