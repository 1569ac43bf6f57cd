// The legion war building after a device login against the legion war scenario: base site 10 enters the legion
// scene, a tap on the war building opens it, its reports tab lists the server's five war reports and opens one
// whose detail the server sends, and the ranking orders the members by the castle record of the enter-game;
// drawn headless.
#include <gtest/gtest.h>

#include <SDL_image.h>

#include "engine/render/SdlRenderer.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Widgets.h"
#include "src/core/app/TextIds.h"
#include "src/core/app/TextTable.h"
#include "src/features/game_world/BaseLayer.h"
#include "src/features/game_world/GameWorldLayer.h"
#include "src/ui/LayerManager.h"
#include "src/features/legion_war/LegionInstanceLayer.h"
#include "src/features/legion/LegionLayer.h"
#include "src/ui/StandInScreen.h"
#include "src/features/tasks/StoryTaskLayer.h"
#include "src/core/model/Player.h"
#include "support/Screenshot.h"
#include "tests/e2e/DeviceLogin.h"
#include "tests/e2e/PictureChecks.h"

namespace {

using korvane::LayerManager;

class LegionWarE2ETest : public e2etest::DeviceLoginTest {
protected:
    testserver::TestServerOptions serverOptions() override {
        auto o = DeviceLoginTest::serverOptions();
        o.scenarioFile = testsupport::sourceDir() / "testserver/scenarios/legionwar.json";
        return o;
    }
    static std::shared_ptr<korvane::LegionInstanceLayer> building() {
        return std::dynamic_pointer_cast<korvane::LegionInstanceLayer>(LayerManager::live("LegoinInstanceLayer"));
    }
};

TEST_F(LegionWarE2ETest, ReportsFromTheServerAndTheWarRanking) {
    const auto r = e2etest::useHeadlessRenderer();
    ASSERT_NE(r, nullptr);
    toQuietHome();
    closeStartupPopups();
    const auto& me = korvane::Player::instance().charInfo;
    ASSERT_TRUE(me && me->has_empiremainbldginfo());
    EXPECT_EQ(me->empiremainbldginfo().curoccupyguildinfo().guildid(), 12);
    auto w = world();
    ASSERT_NE(w, nullptr);
    tapSite(*w->baseLayer, 10);
    ASSERT_TRUE(frames([&] { return w->legionLayer != nullptr; }));
    auto legion = std::dynamic_pointer_cast<korvane::LegionLayer>(w->legionLayer);
    ASSERT_NE(legion, nullptr);
    seconds(0.5f);
    auto entry = legion->buildingNode("btnInstance");
    ASSERT_NE(entry, nullptr);
    tap(*entry);
    ASSERT_TRUE(frames([] { return building() != nullptr; }));
    auto b = building();
    closeStartupPopups();
    LayerManager::removeLoadingEx("ack");
    seconds(0.3f);
    EXPECT_FALSE(testsupport::shootFrame(*r, "legion_war_entries.png", [&] { seconds(0.016f); }).empty());
    tap(*b->child("btnLabReport"));
    ASSERT_TRUE(frames([&] { return b->shownReports().size() == 5 && !b->filling(); }));
    EXPECT_EQ(b->shownReports().front()->mailid(), 5101);  // the newest first
    EXPECT_EQ(korvane::Player::instance().mailMgr.getUnreadGuildMailNum(), 3);
    seconds(0.3f);
    const std::string file = testsupport::shootFrame(*r, "legion_war_reports_e2e.png", [&] { seconds(0.016f); });
    ASSERT_FALSE(file.empty());
    SDL_Surface* pic = IMG_Load(file.c_str());
    ASSERT_NE(pic, nullptr);
    EXPECT_GT(e2etest::busyShare(pic), 0.05);
    SDL_FreeSurface(pic);

    // The first report's detail comes from the server and opens the report view.
    LayerManager::removeLoadingEx("ack");
    b->openReport(0);
    ASSERT_TRUE(frames([] { return LayerManager::isShowing("EmpireBldgReport"); }));
    // The attack on castle 3 names the castle of the table, not an unknown place.
    seconds(0.3f);
    auto view = LayerManager::live("EmpireBldgReport");
    ASSERT_NE(view, nullptr);
    auto target = std::dynamic_pointer_cast<engine::ui::Text>(findNamed(*view, "labTarget"));
    ASSERT_NE(target, nullptr);
    EXPECT_NE(target->getString(), korvane::TT(korvane::txt::castlereports::UnknownPlace).text());
    EXPECT_FALSE(testsupport::shootFrame(*r, "legion_war_report_open.png", [&] { seconds(0.016f); }).empty());
    LayerManager::removeLayer("EmpireBldgReport");
    LayerManager::removeLoading();
    // The opened report is read now, at the server and in the list.
    EXPECT_TRUE(frames([] { return korvane::Player::instance().mailMgr.getUnreadGuildMailNum() == 2; }));
    auto icon = std::dynamic_pointer_cast<engine::ui::ImageView>(findNamed(*b->reportList()->getItem(0), "imgIcon"));
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->getImage(), "envelope_unfold.png");
    seconds(0.3f);
    EXPECT_FALSE(testsupport::shootFrame(*r, "legion_war_report_read.png", [&] { seconds(0.016f); }).empty());

    LayerManager::removeLoadingEx("ack");
    tap(*b->child("btnLabRank"));
    ASSERT_TRUE(frames([&] { return b->ranking().size() == 4; }));
    EXPECT_EQ(b->ranking()[0].singleWarContrib, 800);
    EXPECT_EQ(b->ranking()[1].singleWarContrib, 350);
    EXPECT_EQ(b->ranking()[2].singleWarContrib, 120);  // from an attending legion
    EXPECT_EQ(b->ranking()[3].singleWarContrib, 0);
    seconds(0.3f);
    EXPECT_FALSE(testsupport::shootFrame(*r, "legion_war_ranking.png", [&] { seconds(0.016f); }).empty());
}

// The legion war scenario's veteran has done chapter 1's five tasks: the story window shows the chapter's
// progress in full and its reward is claimed at the server.
TEST_F(LegionWarE2ETest, TheChapterOfTheVeteranIsDoneAndItsRewardClaimed) {
    const auto r = e2etest::useHeadlessRenderer();
    ASSERT_NE(r, nullptr);
    toQuietHome();
    closeStartupPopups();
    auto w = world();
    ASSERT_NE(w, nullptr);
    auto holder = w->homeLayer->findChildByName("storyTaskGuideBar");
    ASSERT_NE(holder, nullptr);
    auto bar = holder->findChildByName("bar");
    ASSERT_NE(bar, nullptr);
    tap(*bar);
    seconds(0.3f);
    auto window = std::dynamic_pointer_cast<korvane::StoryTaskLayer>(LayerManager::getModal("StoryTaskLayer"));
    ASSERT_NE(window, nullptr);
    auto progress = std::dynamic_pointer_cast<engine::ui::Text>(window->child("text_bar"));
    ASSERT_NE(progress, nullptr);
    EXPECT_NE(progress->getString().find("5/5"), std::string::npos) << progress->getString();
    auto getAll = std::dynamic_pointer_cast<engine::ui::Button>(window->child("btnGetAll"));
    ASSERT_NE(getAll, nullptr);
    EXPECT_TRUE(getAll->isEnabled());
    EXPECT_FALSE(testsupport::shootFrame(*r, "legion_war_chapter.png", [&] { seconds(0.016f); }).empty());
    tap(*getAll);
    EXPECT_TRUE(frames([&] { return state() && state()->storyChapterStatus.value("value", 0) == 2; }));
}

}  // namespace
