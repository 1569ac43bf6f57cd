// The campaign reached as a player would: device login against the test server, the display's campaign button,
// a tap on chapter 101's region of the map; its mission path drawn headless to a picture. Then the first
// mission fought at the server, whose answers move the path on, and a star box and an entry purchase.
#include <gtest/gtest.h>

#include <SDL_image.h>

#include "engine/render/SdlRenderer.h"
#include "engine/ui/Widgets.h"
#include "src/core/app/HttpHelpers.h"
#include "src/features/game_world/GameWorldLayer.h"
#include "src/features/home/HomeLayer.h"
#include "src/ui/LayerManager.h"
#include "src/features/battle/BattleLayer.h"
#include "src/features/campaign/ChapterLayer.h"
#include "src/core/event/Subscriptions.h"
#include "src/features/campaign/SelectMissionLayer.h"
#include "src/features/campaign/SelectMissionMenu.h"
#include "proto/MessageIds.h"
#include "src/core/event/EventDispatcher.h"
#include "src/core/model/Player.h"
#include "src/core/model/PlayerRules.h"
#include "src/net/requests/TroopRequests.h"
#include "support/Screenshot.h"
#include "tests/e2e/CampaignFlow.h"
#include "tests/e2e/DeviceLogin.h"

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

    // The first mission, fought with 24 tanks of one kind and 15 of another: won, the tanks lost gone to the
    // repair list; the chapter's record arrives before the battle, so the path shows mission 2 as the target.
    const auto before = state();
    ASSERT_TRUE(before);
    p->selectedMission = p->misTable().front();
    korvane::ProtoBuilder::sendC2SEnterInstance(10101, false, {{0, 100001, 24}, {1, 100101, 15}}, {});
    ASSERT_TRUE(frames([&] { return target(*p) == 2; }, 900));
    const auto after = state();
    ASSERT_TRUE(after);
    EXPECT_EQ(after->army.energy, before->army.energy - 1);
    EXPECT_LT(after->army.tanksAt(100001) + after->army.tanksAt(100101),
              before->army.tanksAt(100001) + before->army.tanksAt(100101));
    const auto& own = korvane::Player::instance().charInfo->chapters().chapters();
    ASSERT_FALSE(own.empty());
    EXPECT_EQ(own[0].id(), 101);
    EXPECT_EQ(own[0].lastfinishedinstanceid(), 10101);
    ASSERT_GT(own[0].instances_size(), 0);
    EXPECT_GE(own[0].instances(0).starsnum(), 1);
    EXPECT_EQ(own[0].instances(0).starsnum(), after->campaign.chapters.at(0)["instances"][0]["starsNum"]);
    auto* energy = dynamic_cast<engine::ui::Text*>(p->menu()->child("labPowerCount").get());
    ASSERT_NE(energy, nullptr);
    EXPECT_EQ(energy->getString(), std::to_string(after->army.energy));
    ASSERT_FALSE(testsupport::shootFrame(*r, "campaign_battle_101.png", [&] { seconds(0.016f); }).empty());
    // Skipped, the result opens with its rewards and every line of its statistics in sight.
    auto playback = std::dynamic_pointer_cast<korvane::BattleLayer>(LayerManager::live("BattleLayer"));
    ASSERT_NE(playback, nullptr);
    playback->skip();
    ASSERT_TRUE(frames([&] { return playback->getChildByName("ResultLayer") != nullptr; }));
    seconds(1.5f);
    {
        auto result = playback->getChildByName("ResultLayer");
        auto list = findNamed(*result, "lvResult");
        ASSERT_NE(list, nullptr);
        const auto bottom = list->convertToWorldSpace({0, 0}).y;
        const auto top = list->convertToWorldSpace({0, list->getContentSize().height}).y;
        for (const char* line : {"labLost", "labCrit", "labDodge", "labAtkCount", "labDefCount"}) {
            auto label = findNamed(*result, line);
            ASSERT_NE(label, nullptr) << line;
            const auto y = label->getParent()->convertToWorldSpace(label->getPosition()).y;
            EXPECT_TRUE(y > bottom && y < top) << line << " at " << y << " outside " << bottom << ".." << top;
        }
    }
    ASSERT_FALSE(testsupport::shootFrame(*r, "campaign_battle_result.png", [&] { seconds(0.016f); }).empty());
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

    // A mission further along is refused: acknowledged, nothing changes.
    korvane::ProtoBuilder::sendC2SEnterInstance(10105, true, {{0, 100001, 5}}, {});
    seconds(0.5f);
    EXPECT_EQ(state()->army.energy, after->army.energy);
}

// Mission 1-1 fought twice at the server's battle engine: two tanks of the weakest kind lose it, a troop of 39
// with its general wins it. Each playback shows the side that was sent, and the win brings what the mission
// popup promises from the row: 60 experience, 5 gold and a general medal. A third fight asks to skip the playback.
TEST_F(CampaignE2ETest, AWeakTroopLosesTheMissionAndAStrongOneWinsItsReward) {
    toQuietHome();
    std::vector<std::shared_ptr<korvane::proto::InstanceBattleReportProto>> results;
    const auto token = korvane::EventDispatcher::ListenerId::token("e2e-battle");
    // Ends with the test, a failed one included.
    const auto watch = korvane::subscribe(
        korvane::globalDispatcher(), svr::S2C_INSTANCE_BATTLE_FINISHED, token,
        [&](korvane::EventDispatcher&, const korvane::EventDispatcher::Args& a) {
            if (auto r = a.empty() ? nullptr : a[0].messageAs<korvane::proto::InstanceBattleReportProto>())
                results.push_back(r);
        });
    auto& player = korvane::Player::instance();
    const auto before = state();
    ASSERT_TRUE(before);
    const std::int64_t gold = before->gold(), medals = korvane::PlayerRules::getItemNum(player, 9601);
    const auto level = player.charInfo->lv();
    const auto exp = player.charInfo->exp();

    korvane::ProtoBuilder::sendC2SEnterInstance(10101, false, {{0, 101, 2}}, {});
    ASSERT_TRUE(frames([&] { return results.size() == 1; }, 900));
    LayerManager::exitBattle();
    const auto& lost = *results[0];
    EXPECT_EQ(lost.result(), 1);
    EXPECT_EQ(lost.star(), 0);
    EXPECT_EQ(lost.reward().experience(), 0);
    EXPECT_FALSE(lost.battleresult().has_leftsidegeneral());
    int left = 0;
    for (const auto& f : lost.battleresult().fighters())
        if (f.id() < 6) {
            ++left;
            EXPECT_EQ(f.tankid(), 101);
            EXPECT_EQ(f.tankcount(), 2);
        }
    EXPECT_EQ(left, 1);
    EXPECT_EQ(state()->gold(), gold);
    EXPECT_EQ(state()->campaign.chapters.at(0).value("lastFinishedInstanceId", 0), 0);

    // The general as the army screen sends it: card 1 (general 500001) by its instance id.
    korvane::ProtoBuilder::sendC2SEnterInstance(10101, false, {{0, 100001, 24}, {1, 100101, 15}}, {1, 5});
    ASSERT_TRUE(frames([&] { return results.size() == 2; }, 900));
    LayerManager::exitBattle();
    const auto& won = *results[1];
    EXPECT_EQ(won.result(), 0);
    EXPECT_GT(won.star(), 0);
    EXPECT_EQ(won.reward().experience(), 60);
    EXPECT_EQ(won.reward().gold(), 5);
    ASSERT_EQ(won.reward().items_size(), 1);
    EXPECT_EQ(won.reward().items(0).id(), 9601);
    EXPECT_EQ(won.battleresult().leftsidegeneral().staticid(), 500001);
    std::vector<int> sent;
    for (const auto& f : won.battleresult().fighters())
        if (f.id() < 6) sent.push_back(f.tankid());
    EXPECT_EQ(sent, (std::vector<int>{100001, 100101}));
    EXPECT_NE(won.battleresult().SerializeAsString(), lost.battleresult().SerializeAsString());

    ASSERT_TRUE(frames([&] { return korvane::PlayerRules::getItemNum(player, 9601) == medals + 1; }));
    EXPECT_EQ(state()->gold(), gold + 5);
    EXPECT_EQ(player.charInfo->lv() > level || player.charInfo->exp() == exp + 60, true);

    // Fought again with the playback skipped (with what the base has left): the outcome comes without a report,
    // and the result screen opens at once over the bare picture, no unit settling behind it.
    korvane::ProtoBuilder::sendC2SEnterInstance(10101, true, {{0, 100001, 5}}, {});
    ASSERT_TRUE(frames([&] { return results.size() == 3; }, 900));
    const auto& skipped = *results[2];
    EXPECT_FALSE(skipped.has_battleresult());
    EXPECT_GT(skipped.attackertankcount(), 0);
    LayerManager::showBattle(engine::Value(results[2]), player.charInfo->name(), "1-1");
    auto playback = std::dynamic_pointer_cast<korvane::BattleLayer>(LayerManager::live("BattleLayer"));
    ASSERT_NE(playback, nullptr);
    seconds(0.05f);
    EXPECT_NE(playback->getChildByName("ResultLayer"), nullptr);
    EXPECT_TRUE(playback->aTanks().empty());
    EXPECT_TRUE(playback->bTanks().empty());
    LayerManager::exitBattle();
}

}  // namespace
