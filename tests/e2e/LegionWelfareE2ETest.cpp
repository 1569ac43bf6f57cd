// The legion welfare and news pages after a device login as the leader of legion 12, against the test
// server's state: the day's gift claimed once, a legion item handed out to a member, and the news logs
// shown newest first, a military line jumping to its tile on the world map; each page drawn headless.
#include <gtest/gtest.h>

#include <SDL_image.h>

#include <filesystem>
#include <fstream>

#include "engine/render/SdlRenderer.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Widgets.h"
#include "src/core/app/HttpHelpers.h"
#include "src/core/app/TextTable.h"
#include "src/ui/LayerManager.h"
#include "src/features/legion/LegionNewsLayer.h"
#include "src/features/legion_welfare/LegionWelfareLayer.h"
#include "src/features/legion_welfare/PopupDistributionMember.h"
#include "src/features/legion_welfare/PopupInputDistributeDetail.h"
#include "support/Screenshot.h"
#include "tests/e2e/DeviceLogin.h"
#include "tests/e2e/PictureChecks.h"

namespace {

using korvane::LayerManager;
using korvane::SceneType;

class LegionWelfareE2ETest : public e2etest::DeviceLoginTest {
protected:
    // The legion-12 scenario with the player as its leader and some contribution to claim with.
    testserver::TestServerOptions serverOptions() override {
        auto o = DeviceLoginTest::serverOptions();
        std::ifstream in(testsupport::sourceDir() / "testserver/scenarios/legion12.json");
        auto doc = nlohmann::json::parse(in);
        auto& full = doc["requests"]["C2S_GET_SELF_GUILD_FULL_INFO"][0]["reply"][0]["body"];
        full["ownerHumanId"] = "${cid}";
        for (auto& m : full["detail"]["members"]) {
            if (m["playerId"] == "${cid}") m["guildRank"] = 100;
            else if (m["guildRank"] == 100) m["guildRank"] = 6;
        }
        doc["templates"]["enterGame"]["body"]["enterGameChar"]["guildContribution"] = 50;
        scenario = std::make_unique<testsupport::TempDir>();
        scenario->write("leader.json", doc.dump());
        o.scenarioFile = std::filesystem::path(scenario->str()) / "leader.json";
        return o;
    }
    static void expectDrawn(const std::string& file) {
        ASSERT_FALSE(file.empty());
        SDL_Surface* pic = IMG_Load(file.c_str());
        ASSERT_NE(pic, nullptr);
        EXPECT_GT(e2etest::busyShare(pic), 0.05);
        SDL_FreeSurface(pic);
    }
    std::unique_ptr<testsupport::TempDir> scenario;
};

TEST_F(LegionWelfareE2ETest, TheLeaderClaimsHandsOutAndReadsTheNews) {
    const auto r = useHeadlessRenderer();
    ASSERT_NE(r, nullptr);
    toQuietHome();
    ASSERT_TRUE(frames([] { return korvane::Player::instance().guildInfo.fullInfo() != nullptr; }));
    closeStartupPopups(6);

    auto page = std::dynamic_pointer_cast<korvane::LegionWelfareLayer>(LayerManager::createLayer("LegoinWelfareLayer"));
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(frames([&] { return page->items().size() == 4; }));
    closeStartupPopups(6);
    EXPECT_EQ(page->gifts().size(), 3u);  // welfare building level 1
    expectDrawn(testsupport::shootFrame(*r, "legion_welfare.png", [&] { seconds(0.016f); }));

    // Every level's gifts.
    korvane::LayerManager::createModal("Popup09");
    seconds(0.2f);
    expectDrawn(testsupport::shootFrame(*r, "legion_welfare_gifts.png", [&] { seconds(0.016f); }));
    if (auto list = LayerManager::getModal("Popup09")) list->removeFromParent();

    // The day's gift, once.
    page->claim();
    ASSERT_TRUE(frames([&] { return !page->child<engine::ui::Button>("btnClaim")->isEnabled(); }));
    ASSERT_TRUE(state());
    EXPECT_EQ(state()->legionWelfare.lastClaimDay, korvane::Player::instance().getServerDay());
    EXPECT_EQ(state()->itemCount(20001), 1);
    seconds(2.5f);  // the gains' pop-ups fly off

    // 37 of the 250 speed-ups to Anvil.
    page->switchToPage(2);
    seconds(0.3f);
    expectDrawn(testsupport::shootFrame(*r, "legion_welfare_items.png", [&] { seconds(0.016f); }));
    std::size_t row = 0;
    while (row < page->items().size() && page->items()[row].id != 9002) ++row;
    ASSERT_LT(row, page->items().size());
    page->handOut(row);
    auto choice = std::dynamic_pointer_cast<korvane::PopupDistributionMember>(
        LayerManager::getModal("PopupDistributionMember"));
    ASSERT_NE(choice, nullptr);
    seconds(0.2f);
    expectDrawn(testsupport::shootFrame(*r, "legion_handout_members.png", [&] { seconds(0.016f); }));
    std::size_t anvil = 0;
    while (anvil < choice->members().size() && choice->members()[anvil].name != "Anvil") ++anvil;
    ASSERT_LT(anvil, choice->members().size());
    choice->choose(anvil);
    auto count = std::dynamic_pointer_cast<korvane::PopupInputDistributeDetail>(
        LayerManager::getModal("PopupInputDistributeDetail"));
    ASSERT_NE(count, nullptr);
    count->slideTo(37);
    seconds(0.2f);
    expectDrawn(testsupport::shootFrame(*r, "legion_handout_count.png", [&] { seconds(0.016f); }));
    count->confirm();
    ASSERT_TRUE(frames([&] {
        for (const auto& i : page->items())
            if (i.id == 9002) return i.num == 213;
        return false;
    }));
    EXPECT_EQ(state()->legionWelfare.stock.at(9002), 213);
    EXPECT_EQ(state()->mail.delivered.at(1003).size(), 1u);
    LayerManager::removeLayer("LegoinWelfareLayer");

    // The news, newest first; the defender of the attack line is on the world map.
    auto news = std::dynamic_pointer_cast<korvane::LegionNewsLayer>(LayerManager::createLayer("LegoinNewsLayer"));
    ASSERT_NE(news, nullptr);
    ASSERT_TRUE(frames([&] { return news->shown().size() == 5 && news->queued() == 0; }));
    closeStartupPopups(6);
    EXPECT_EQ(news->shown().front().infotype(), 8);
    expectDrawn(testsupport::shootFrame(*r, "legion_news.png", [&] { seconds(0.016f); }));
    news->switchToPage(2);
    seconds(0.3f);
    expectDrawn(testsupport::shootFrame(*r, "legion_news_civil.png", [&] { seconds(0.016f); }));
    news->switchToPage(1);
    seconds(0.1f);
    std::size_t attack = 0;
    while (attack < news->shown().size() && news->shown()[attack].infotype() != 6) ++attack;
    ASSERT_LT(attack, news->shown().size());
    news->tapRun(attack, "2");
    news.reset();
    seconds(0.3f);
    EXPECT_EQ(LayerManager::showSceneType(), SceneType::kWorld);
    EXPECT_FALSE(LayerManager::live("LegoinNewsLayer"));
    engine::Director::instance().reset();
}

// News the player has not read mark the legion building on the base; reading the logs takes the mark off.
TEST_F(LegionWelfareE2ETest, UnreadNewsMarkTheLegionBuildingUntilTheLogsAreRead) {
    toQuietHome();
    const auto& p = korvane::Player::instance();
    ASSERT_TRUE(frames([&] { return p.hasUnreadMilitaryInfo && p.hasUnreadCivilianInfo; }));
    auto w = world();
    ASSERT_TRUE(w && w->baseLayer);
    auto badge = w->baseLayer->site(10).btn->getChildByName("guildMessage");
    ASSERT_NE(badge, nullptr);
    EXPECT_TRUE(badge->isVisible());

    // The news screen asks for both logs as it opens.
    auto news = std::dynamic_pointer_cast<korvane::LegionNewsLayer>(LayerManager::createLayer("LegoinNewsLayer"));
    ASSERT_NE(news, nullptr);
    ASSERT_TRUE(frames([&] { return !p.hasUnreadMilitaryInfo && !p.hasUnreadCivilianInfo; }));
    EXPECT_FALSE(badge->isVisible());
    EXPECT_FALSE(state()->legionWelfare.militaryUnread || state()->legionWelfare.civilUnread);
    LayerManager::removeLayer("LegoinNewsLayer");
}

}  // namespace
