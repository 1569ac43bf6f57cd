// The limited sale packs after a device login: the server's push of its running sales after the enter-game
// shows the display's sale icon, whose tap fetches the packs in one batch and opens the sale that ends first,
// named in the player's language and drawn headless; the gold pack is bought at the test server, which takes the
// gold and marks the pack bought.
#include "tests/e2e/DeviceLogin.h"

#include <SDL_image.h>

#include <chrono>

#include "engine/render/SdlRenderer.h"
#include "engine/ui/Widgets.h"
#include "src/core/app/TextIds.h"
#include "src/core/app/TextTable.h"
#include "src/core/app/HttpHelpers.h"
#include "src/features/sales/GrandTotalRechargeLayer.h"
#include "src/features/sales/LimitedOnSale.h"
#include "src/core/model/PlayerRules.h"
#include "src/net/requests/ItemRequests.h"
#include "support/Screenshot.h"
#include "testserver/GameState.h"

namespace {

using korvane::LayerManager;

class SalesE2ETest : public e2etest::DeviceLoginTest {
protected:
    // What the server pushes of its sales: the running sale packs and the online gift.
    void pushSales() {
        const auto nowMs = std::chrono::duration_cast<std::chrono::milliseconds>(
                               std::chrono::system_clock::now().time_since_epoch())
                               .count();
        auto& game = server->game();
        game.editPlayerState(korvane::UtilTools::userid,
                             [nowMs](testserver::PlayerState& s) { testserver::seedActivities(s, nowMs); });
        auto state = game.playerState(korvane::UtilTools::userid);  // a copy: the push changes nothing
        ASSERT_TRUE(state);
        testserver::Turn turn{*state, nowMs, {}};
        testserver::pushSales(turn);
        for (const auto& m : turn.out) game.push(m.message, m.body);
    }
};

TEST_F(SalesE2ETest, TheSaleIconOpensTheSalesAndTheGoldPackIsBoughtAtTheServer) {
    const auto r = useHeadlessRenderer();
    ASSERT_NE(r, nullptr);
    ASSERT_NO_FATAL_FAILURE(toQuietHome());
    for (const char* name : {"FirstChargePop", "SecondDayLogin", "CrossWarPopupNotice", "DailyBonusLayer"})
        if (auto popup = LayerManager::getModal(name)) popup->removeFromParent();
    auto& p = korvane::Player::instance();
    // The push that followed the enter-game and the activity list it asked for.
    ASSERT_TRUE(frames([&] {
        auto icon = displayButton("btnLimitedSale");
        return icon && icon->isVisible() && p.activityList.getLimitedActives().size() == 3;
    }));
    EXPECT_FALSE(
        testsupport::shootFrame(*r, "sale_icon_home.png", [] { engine::Director::instance().step(0.016f); }).empty());
    ASSERT_TRUE(tapDisplayButton("btnLimitedSale"));
    ASSERT_TRUE(frames([] { return LayerManager::isShowing("LimitedOnSale"); }));
    auto sale = std::dynamic_pointer_cast<korvane::LimitedOnSale>(LayerManager::live("LimitedOnSale"));
    ASSERT_NE(sale, nullptr);
    // The gold pack ends first; it trades places with the first tab by the sort, the 60 pack.
    EXPECT_EQ(sale->openedId(), 1706);
    std::vector<int> tabs;
    for (const auto& b : sale->tabs()) tabs.push_back(b.id());
    EXPECT_EQ(tabs, (std::vector<int>{1706, 1506, 1606}));
    // The game's pack titles, shown in English: the build pack, the resource pack, the speed-up pack.
    const korvane::TextId titles[] = {korvane::txt::sales::HalfPriceBuildPack,
                                      korvane::txt::sales::HalfPriceResourcePack,
                                      korvane::txt::sales::LimitedSpeedUpPack};
    for (int k = 0; k < 3; ++k) {
        auto tab = sale->child<engine::ui::Button>("btnTab" + std::to_string(k + 1));
        ASSERT_NE(tab, nullptr) << k;
        EXPECT_EQ(tab->getTitleText(), korvane::TT(titles[k]).text()) << k;
    }
    EXPECT_EQ(sale->child<engine::ui::Text>("labTitle")->getString(),
              korvane::TT(korvane::txt::sales::HalfPriceBuildPack).text());
    EXPECT_EQ(sale->pack().value1(), 200);
    EXPECT_FALSE(sale->pack().gotten());
    ASSERT_GE(sale->contents()->getItems().size(), 4u);
    seconds(1.0f);
    LayerManager::removeLoadingEx("ack");

    const std::string file = testsupport::shootFrame(*r, "limited_sale.png",
                                                     [] { engine::Director::instance().step(0.016f); });
    ASSERT_FALSE(file.empty());
    SDL_Surface* picture = IMG_Load(file.c_str());
    ASSERT_NE(picture, nullptr);
    EXPECT_GT(e2etest::busyShare(picture), 0.3);
    SDL_FreeSurface(picture);
    engine::Director::instance().setRenderer(nullptr);

    const std::int64_t gold = korvane::PlayerRules::getGold(p);
    ASSERT_GE(gold, 200);
    sale->buy();
    ASSERT_TRUE(frames([&] { return sale->pack().gotten(); }));
    // 200 taken, 100 given with the pack.
    EXPECT_EQ(korvane::PlayerRules::getGold(p), gold - 200 + 100);
    EXPECT_EQ(sale->child<engine::ui::Text>("labCaption")->getString(), korvane::TT(korvane::txt::shop::Bought).text());
    EXPECT_FALSE(sale->child<engine::ui::Button>("btnBuy")->isEnabled());
    EXPECT_EQ(engine::Director::instance().getRunningScene()->getChildByName("LoadingLayer"), nullptr);
    // The server keeps it bought.
    const auto state = server->game().playerState(korvane::UtilTools::userid);
    ASSERT_TRUE(state);
    EXPECT_TRUE(state->activities.items.at(1706).front().value("gotten", false));
    EXPECT_EQ(state->gold(), gold - 200 + 100);
}

// The online gift pushed after the enter-game opens the online-time goal list with its brief, drawn headless.
TEST_F(SalesE2ETest, TheOnlineGiftOpensItsGoalList) {
    const auto r = useHeadlessRenderer();
    ASSERT_NE(r, nullptr);
    ASSERT_NO_FATAL_FAILURE(toQuietHome());
    for (const char* name : {"FirstChargePop", "SecondDayLogin", "CrossWarPopupNotice", "DailyBonusLayer"})
        if (auto popup = LayerManager::getModal(name)) popup->removeFromParent();
    ASSERT_NO_FATAL_FAILURE(pushSales());
    ASSERT_TRUE(frames([] { return korvane::Player::instance().activityList.getOnlineActivityBrief() != nullptr; }));
    ASSERT_TRUE(tapDisplayButton("btnOnlineGift"));
    ASSERT_TRUE(frames([] { return LayerManager::isShowing("GrandTotalRechargeLayer"); }));
    auto goals = std::dynamic_pointer_cast<korvane::GrandTotalRechargeLayer>(
        LayerManager::live("GrandTotalRechargeLayer"));
    ASSERT_NE(goals, nullptr);
    EXPECT_EQ(goals->activityId(), 2113);
    seconds(1.0f);
    LayerManager::removeLoadingEx("ack");
    ASSERT_EQ(goals->rows().size(), 3u);
    const std::string file = testsupport::shootFrame(*r, "goal_list.png",
                                                     [] { engine::Director::instance().step(0.016f); });
    ASSERT_FALSE(file.empty());
    SDL_Surface* picture = IMG_Load(file.c_str());
    ASSERT_NE(picture, nullptr);
    EXPECT_GT(e2etest::busyShare(picture), 0.3);
    SDL_FreeSurface(picture);

    // The power ranking's list, its rank panel filled from the server's answer to its own request.
    LayerManager::removeLayer("GrandTotalRechargeLayer");
    auto& activities = korvane::Player::instance().activityList;
    korvane::ProtoBuilder::sendC2SNormalActivityGetItemList(1911);
    ASSERT_TRUE(frames([&] { return activities.getActivityDetail(1911) != nullptr; }));
    std::shared_ptr<korvane::proto::NormalActivityBriefProto> brief;
    for (const auto& b : *activities.briefs())
        if (b.id() == 1911) brief = std::make_shared<korvane::proto::NormalActivityBriefProto>(b);
    ASSERT_NE(brief, nullptr);
    goals = std::dynamic_pointer_cast<korvane::GrandTotalRechargeLayer>(
        LayerManager::createLayer("GrandTotalRechargeLayer", nullptr, engine::Value(engine::MessagePtr(brief))));
    ASSERT_NE(goals, nullptr);
    ASSERT_TRUE(frames([&] { return goals->child<engine::ui::Text>("labRank")->getString() != "---"; }));
    seconds(0.5f);
    LayerManager::removeLoadingEx("ack");
    ASSERT_FALSE(
        testsupport::shootFrame(*r, "goal_ranking.png", [] { engine::Director::instance().step(0.016f); }).empty());
    engine::Director::instance().setRenderer(nullptr);
}

}  // namespace
