// The campaign reached as a player would: device login against the test server, the display's campaign button,
// a tap on chapter 101's region of the map; its mission path drawn headless to a picture. Then the first
// mission fought at the server, whose answers move the path on, and a star box and an entry purchase.
#include <gtest/gtest.h>

#include <SDL_image.h>

#include "engine/render/SdlRenderer.h"
#include "engine/ui/Widgets.h"
#include "src/app/HttpHelpers.h"
#include "src/app/views/GameWorld/GameWorldLayer.h"
#include "src/app/views/HomeLayer/HomeLayer.h"
#include "src/app/views/LayerManager.h"
#include "src/app/views/Missions/ChapterLayer.h"
#include "src/app/views/Missions/SelectMissionLayer.h"
#include "src/app/views/Missions/SelectMissionMenu.h"
#include "src/model/Player.h"
#include "src/server/ProtoBuilder.h"
#include "support/Screenshot.h"
#include "tests/src/e2e/CampaignFlow.h"
#include "tests/src/e2e/DeviceLogin.h"

namespace {

using korvane::LayerManager;

class CampaignE2ETest : public e2etest::CampaignFlowTest {
protected:
    std::shared_ptr<korvane::SelectMissionLayer> path() const {
        return std::dynamic_pointer_cast<korvane::SelectMissionLayer>(LayerManager::live("SelectMissionLayer"));
    }
    std::optional<testserver::PlayerState> state() const {
        return server->game().playerState(korvane::UtilTools::userid);
    }
    static int target(const korvane::SelectMissionLayer& s) {
        for (std::size_t i = 0; i < s.misTable().size(); ++i)
            if (s.misTable()[i]->isTarget()) return static_cast<int>(i + 1);
        return 0;
    }
};

TEST_F(CampaignE2ETest, ChapterPathFromTheDisplayAndTheFirstMissionAtTheServer) {
    const auto r = useHeadlessRenderer();
    ASSERT_NE(r, nullptr);
    toQuietHome();
    auto chapters = openChaptersFromTheDisplay();
    ASSERT_NE(chapters, nullptr);
    engine::Node* first = chapters->place(1);
    ASSERT_NE(first, nullptr);
    ASSERT_FALSE(testsupport::shootFrame(*r, "campaign_chapter_map.png", [&] { seconds(0.016f); }).empty());
    tap(*first);
    seconds(0.6f);
    auto p = path();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->chapterId(), 101);
    EXPECT_EQ(target(*p), 1);

    const std::string file = testsupport::shootFrame(*r, "campaign_mission_path_101.png", [&] { seconds(0.016f); });
    ASSERT_FALSE(file.empty());
    SDL_Surface* shot = IMG_Load(file.c_str());
    ASSERT_NE(shot, nullptr);
    EXPECT_GT(e2etest::busyShare(shot), 0.05);
    SDL_FreeSurface(shot);

    // The first mission, fought with 24 tanks of one kind and 15 of another: won at two stars, five tanks to
    // repair; the chapter's record arrives before the battle, so the path shows mission 2 as the target.
    const auto before = state();
    ASSERT_TRUE(before);
    p->selectedMission = p->misTable().front();
    korvane::ProtoBuilder::sendC2SEnterInstance(10101, true, {{0, 100001, 24}, {1, 100101, 15}}, {});
    ASSERT_TRUE(frames([&] { return target(*p) == 2; }, 900));
    const auto after = state();
    ASSERT_TRUE(after);
    EXPECT_EQ(after->army.energy, before->army.energy - 1);
    EXPECT_EQ(after->army.tanksAt(100001), before->army.tanksAt(100001) - 3);
    const auto& own = korvane::Player::instance().charInfo->chapters().chapters();
    ASSERT_FALSE(own.empty());
    EXPECT_EQ(own[0].id(), 101);
    EXPECT_EQ(own[0].lastfinishedinstanceid(), 10101);
    EXPECT_EQ(own[0].instances(0).starsnum(), 2);
    auto* energy = dynamic_cast<engine::ui::Text*>(p->menu()->child("labPowerCount").get());
    ASSERT_NE(energy, nullptr);
    EXPECT_EQ(energy->getString(), std::to_string(after->army.energy));
    ASSERT_FALSE(testsupport::shootFrame(*r, "campaign_battle_101.png", [&] { seconds(0.016f); }).empty());
    LayerManager::exitBattle();

    // The first star box, short of its stars, and the venture list of the chapter window.
    seconds(3);  // the gain pop-ups of the win fly off
    tap(*p->menu()->child("btnCollect1"));
    seconds(0.2f);
    ASSERT_NE(p->menu()->getChildByName("RewardLayer"), nullptr);
    ASSERT_FALSE(testsupport::shootFrame(*r, "campaign_star_box_101.png", [&] { seconds(0.016f); }).empty());
    p->menu()->removeChildByName("RewardLayer");
    tap(*p->menu()->child("btnBack"));
    seconds(0.4f);
    ASSERT_FALSE(LayerManager::isShowing("SelectMissionLayer"));
    chapters->switchToPage(2);
    seconds(0.2f);
    ASSERT_EQ(chapters->ventureList()->getItems().size(), 2u);
    ASSERT_FALSE(testsupport::shootFrame(*r, "campaign_venture_list.png", [&] { seconds(0.016f); }).empty());
    // The equipment raid's path, its missions on its own ground.
    tap(*chapters->ventureList()->getItems().front());
    seconds(0.6f);
    auto raid = path();
    ASSERT_NE(raid, nullptr);
    EXPECT_EQ(raid->chapterId(), 201);
    ASSERT_FALSE(testsupport::shootFrame(*r, "campaign_raid_path_201.png", [&] { seconds(0.016f); }).empty());
    tap(*raid->menu()->child("btnBack"));
    seconds(0.4f);
    ASSERT_FALSE(LayerManager::isShowing("SelectMissionLayer"));

    // A mission further along is refused: no answer, nothing changes.
    korvane::ProtoBuilder::sendC2SEnterInstance(10105, true, {{0, 100001, 5}}, {});
    seconds(0.5f);
    EXPECT_EQ(state()->army.energy, after->army.energy);
}

}  // namespace
