// The daily slot of the start-up popups after a device login of a player who has not spun today:
// the popup comes from the queue once the main scene is in, shows its three reels of reward cards from the daily
// table, is drawn headless to a picture, and spins and claims against the test server.
#include "tests/e2e/DeviceLogin.h"

#include <SDL_image.h>

#include <fstream>

#include "engine/render/SdlRenderer.h"
#include "engine/ui/Widgets.h"
#include "src/core/app/HttpHelpers.h"
#include "src/core/app/TextIds.h"
#include "src/core/app/UtilFormats.h"
#include "src/features/slots/DailyBonusLayer.h"
#include "src/features/slots/FindLayer.h"
#include "src/features/slots/SlotMachinePopup.h"
#include "src/core/model/Enums.h"
#include "src/core/model/PlayerRules.h"
#include "src/core/data/GConfig.h"
#include "support/Screenshot.h"
#include "testserver/Scenario.h"

namespace {

using korvane::LayerManager;

class DailyBonusE2ETest : public e2etest::DeviceLoginTest {
protected:
    // The default scenario's player, who has not spun the daily slot yet (the default one has, so that the
    // other flows land on a quiet base).
    testserver::TestServerOptions serverOptions() override {
        return defaultScenarioWith(DeviceLoginTest::serverOptions(),
                                   [](nlohmann::json& c) { c["lastSpinDailySlotDay"] = 0; });
    }

    // The frame drawn headless, with its share of busy pixels checked.
    static void shoot(engine::SdlRenderer& r, const char* name) {
        const std::string file = testsupport::shootFrame(r, name, [] { engine::Director::instance().step(0.016f); });
        ASSERT_FALSE(file.empty());
        SDL_Surface* picture = IMG_Load(file.c_str());
        ASSERT_NE(picture, nullptr);
        EXPECT_GT(e2etest::busyShare(picture), 0.3) << name;
        SDL_FreeSurface(picture);
    }
};

TEST_F(DailyBonusE2ETest, TheQueueOffersTheDailySlotAfterLoginAndItSpinsAtTheServer) {
    const auto r = useHeadlessRenderer();
    ASSERT_NE(r, nullptr);
    ASSERT_NO_FATAL_FAILURE(deviceLoginToHome());
    // The chapter story and the earlier popups go first.
    ASSERT_TRUE(frames([] {
        if (auto* scene = engine::Director::instance().getRunningScene()) scene->removeChildByName("guideNode");
        for (const char* name : {"Popup11", "PopGetMonthlyCardReward", "PopGetWeeklyCardReward"})
            if (auto popup = LayerManager::getModal(name)) popup->removeFromParent();
        return LayerManager::getModal("DailyBonusLayer") != nullptr;
    }));
    auto popup = std::dynamic_pointer_cast<korvane::DailyBonusLayer>(LayerManager::getModal("DailyBonusLayer"));
    ASSERT_NE(popup, nullptr);
    seconds(0.5f);
    LayerManager::removeLoadingEx("ack");

    // Three reels of five cards, each the reward of its symbol's row of the daily table.
    const auto& reels = popup->machine().reels();
    ASSERT_EQ(reels.size(), 3u);
    for (const auto& reel : reels) {
        ASSERT_EQ(reel->symbolsArray().size(), 5u);
        for (const auto& symbol : reel->symbolsArray()) {
            const auto* reward = korvane::GConfig::getDailyBonusReward(symbol->symbolId());
            ASSERT_NE(reward, nullptr) << symbol->symbolId();
            const auto fields = korvane::UtilTools::stringSplit(reward->get<std::string>(), ':');
            auto icon = std::dynamic_pointer_cast<engine::ui::ImageView>(symbol->findChildByName("icon"));
            auto num = std::dynamic_pointer_cast<engine::ui::Text>(symbol->findChildByName("num"));
            ASSERT_TRUE(icon && num);
            EXPECT_TRUE(icon->isVisible());
            EXPECT_FALSE(icon->getImage().empty());
            EXPECT_EQ(num->getString(), fields.back()) << reward->get<std::string>();
        }
    }

    const std::string file = testsupport::shootFrame(*r, "daily_bonus_layer.png",
                                                     [] { engine::Director::instance().step(0.016f); });
    ASSERT_FALSE(file.empty());
    SDL_Surface* picture = IMG_Load(file.c_str());
    ASSERT_NE(picture, nullptr);
    EXPECT_GT(e2etest::busyShare(picture), 0.3);
    SDL_FreeSurface(picture);

    // A spin at the server: the reels land on its symbols and the claim goes when they stop.
    tap(*popup->child("btnGet"));
    ASSERT_TRUE(frames([&] { return popup->ready2GetReward(); }, 900));
    // What the claim brings shows over the stopped reels.
    seconds(0.6f);
    ASSERT_NO_FATAL_FAILURE(shoot(*r, "daily_bonus_claimed.png"));
    engine::Director::instance().setRenderer(nullptr);
    const int today = static_cast<int>(korvane::Player::instance().getServerDay());
    EXPECT_EQ(korvane::Player::instance().charInfo->lastspindailyslotday(), today);
    ASSERT_TRUE(frames([&] {
        const auto s = server->game().playerState(korvane::UtilTools::userid);
        return s && s->slots.lastSpinDailySlotDay == today && s->slots.dailyResult.empty();
    }));
    for (const auto& reel : reels) EXPECT_EQ(reel->resultSymbol(), reel->symbolsArray()[2]);
    seconds(0.3f);
    LayerManager::removeLoadingEx("ack");
    tap(*popup->child("btnGet"));
    EXPECT_EQ(LayerManager::getModal("DailyBonusLayer"), nullptr);
    EXPECT_NE(LayerManager::popChain().status(), korvane::PopChain::PAUSED);
}

// The display's search button opens the treasure search; the default player's free draw is spent at the server
// and the boxes turn over. A tank slot spin follows, paid and claimed at the server.
TEST_F(DailyBonusE2ETest, TreasureSearchAndTankSlotAgainstTheServer) {
    const auto r = useHeadlessRenderer();
    ASSERT_NE(r, nullptr);
    ASSERT_NO_FATAL_FAILURE(toQuietHome());
    for (const char* name : {"DailyBonusLayer", "FirstChargePop", "SecondDayLogin", "CrossWarPopupNotice"})
        if (auto popup = LayerManager::getModal(name)) popup->removeFromParent();
    ASSERT_TRUE(tapDisplayButton("btnSearch"));
    auto find = std::dynamic_pointer_cast<korvane::FindLayer>(LayerManager::live("FindLayer"));
    ASSERT_NE(find, nullptr);
    seconds(0.5f);
    ASSERT_NO_FATAL_FAILURE(shoot(*r, "find_layer.png"));
    const auto& page = find->page(korvane::Treasure::kNormal);
    tap(*page.find);
    EXPECT_EQ(find->useGold(), 0);
    tap(*page.boxes[4].button);
    ASSERT_TRUE(frames([&] { return find->child("pnlReward")->isVisible(); }));
    EXPECT_EQ(korvane::Player::instance().charInfo->freetreasuredrawtimes(), 0);
    EXPECT_EQ(page.find->getTitleText(), korvane::TT(korvane::txt::slots::Search).text());
    ASSERT_NO_FATAL_FAILURE(shoot(*r, "find_layer_reward.png"));
    tap(*find->child("btnSure"));
    LayerManager::removeLayer("FindLayer");

    const auto gold = korvane::PlayerRules::getGold(korvane::Player::instance());
    auto brief = std::make_shared<korvane::proto::NormalActivityBriefProto>();
    brief->set_type(korvane::mdl::NormalActivityType::tankSlot);
    auto slot = std::dynamic_pointer_cast<korvane::SlotMachinePopup>(LayerManager::createModal(
        "PopupSlot3X3", engine::Value(engine::ValueList{engine::Value(1), engine::Value(engine::MessagePtr(brief))})));
    ASSERT_NE(slot, nullptr);
    seconds(0.3f);
    tap(*slot->child("btnGet"));
    ASSERT_TRUE(frames([&] { return slot->ready2GetReward(); }, 900));
    EXPECT_EQ(korvane::PlayerRules::getGold(korvane::Player::instance()), gold - 200);
    ASSERT_NO_FATAL_FAILURE(shoot(*r, "popup_slot_3x3.png"));
    // The server's confirmation, then a second later the machine is ready again.
    ASSERT_TRUE(frames([&] { return !slot->ready2GetReward(); }, 300));
    EXPECT_TRUE(slot->child<engine::ui::Button>("btnGet")->isEnabled());
    engine::Director::instance().setRenderer(nullptr);
}

}  // namespace
