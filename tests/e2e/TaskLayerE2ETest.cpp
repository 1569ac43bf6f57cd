// The task screen of the default player, reached as a player would: device login against the test server,
// the heads-up display's task button; drawn headless to a picture. Then claims played through against the
// server's own state of the player.
#include <gtest/gtest.h>

#include <SDL_image.h>

#include "engine/render/SdlRenderer.h"
#include "engine/scene/Touch.h"
#include "engine/ui/Widgets.h"
#include "src/core/app/TextTable.h"
#include "src/features/game_world/GameWorldLayer.h"
#include "src/features/home/HomeLayer.h"
#include "src/ui/LayerManager.h"
#include "src/features/tasks/StoryTaskLayer.h"
#include "src/features/tasks/TaskLayer.h"
#include "src/core/model/Player.h"
#include "src/net/requests/BuildingRequests.h"
#include "support/Screenshot.h"
#include "tests/e2e/DeviceLogin.h"

namespace {

using korvane::LayerManager;

class TaskLayerE2ETest : public e2etest::DeviceLoginTest {
protected:
    void toHome() { toQuietHome(); }
    std::shared_ptr<korvane::TaskLayer> openFromTheDisplay() {
        auto world = std::dynamic_pointer_cast<korvane::GameWorldLayer>(LayerManager::live("GameWorldLayer"));
        auto hud = world ? std::dynamic_pointer_cast<korvane::HomeLayer>(world->homeLayer) : nullptr;
        if (!hud) return nullptr;
        auto button = hud->findChildByName("btnTask");
        if (!button || !hud->lvBtnView) return nullptr;
        // The menu row scrolls; bring the task button into the screen first.
        for (float percent : {0.0f, 50.0f, 100.0f}) {
            hud->lvBtnView->jumpToPercentHorizontal(percent);
            const float x = button->convertToScreenSpace({0, 0}).x;
            if (x > 0 && x + button->getContentSize().width < 640) break;
        }
        seconds(0.1f);
        tap(*button);
        seconds(0.6f);
        return std::dynamic_pointer_cast<korvane::TaskLayer>(LayerManager::live("TaskLayer"));
    }
    // Quest names of a page's rows, in list order.
    static std::vector<std::string> rowNames(const korvane::TaskLayer& screen, int page) {
        std::vector<std::string> out;
        for (const auto& item : screen.list(page)->getItems())
            if (item->getName() == "item")
                if (auto t = std::dynamic_pointer_cast<engine::ui::Text>(item->findChildByName("labName")))
                    out.push_back(t->getString());
        return out;
    }
    static bool holds(int questId) {
        for (const auto& q : korvane::Player::instance().charInfo->quests().quests())
            if (q.questid() == questId) return true;
        return false;
    }
};

double busyShareTaskLayer(SDL_Surface* s) {
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
    const auto* px = static_cast<const std::uint32_t*>(rgba->pixels);
    const int stride = rgba->pitch / 4;
    std::size_t differ = 0;
    for (int y = 0; y < rgba->h; ++y)
        for (int x = 0; x < rgba->w; ++x)
            if (px[y * stride + x] != px[0]) ++differ;
    const double share = static_cast<double>(differ) / (rgba->w * rgba->h);
    SDL_FreeSurface(rgba);
    return share;
}

TEST_F(TaskLayerE2ETest, TaskScreenFromTheDisplaysButtonAndItsClaims) {
    const auto r = useHeadlessRenderer();
    ASSERT_NE(r, nullptr);
    toHome();
    auto screen = openFromTheDisplay();
    ASSERT_NE(screen, nullptr);

    // Ordinary quests 1 and 2 are finished: the first tab, finished first, then by id, under their headers.
    EXPECT_EQ(screen->currentPage(), 1);
    EXPECT_EQ(rowNames(*screen, 1),
              (std::vector<std::string>{"Iron Mine to Lv.1", "Diamond Mine to Lv.2", "Copper Mine to Lv.1",
                                        "Command Centre to Lv.2", "Oil Well to Lv.1"}));
    const std::string file = testsupport::shootFrame(*r, "task_layer.png", [&] { seconds(0.016f); });
    ASSERT_FALSE(file.empty());
    SDL_Surface* s = IMG_Load(file.c_str());
    ASSERT_NE(s, nullptr);
    EXPECT_GT(busyShareTaskLayer(s), 0.05);
    SDL_FreeSurface(s);

    // Claiming quest 1 grants it once and hands out quest 5's successor line: 1 goes, 9 comes.
    const auto copper = korvane::Player::instance().charInfo->copperres();
    auto row = screen->list(1)->getItems()[1];
    tap(*row->findChildByName("btnGet"));
    ASSERT_TRUE(frames([] { return !holds(1) && holds(9); }));
    EXPECT_EQ(korvane::Player::instance().charInfo->copperres(), copper + 300);  // "copper:300" of quest 1
    seconds(0.2f);
    EXPECT_EQ(rowNames(*screen, 1).front(), "Diamond Mine to Lv.2");  // 9 came after it, unfinished

    // The daily tab: quest 4 is finished; box 1 is claimed, box 2 can be claimed at 25 points.
    screen->switchToPage(3);
    EXPECT_EQ(rowNames(*screen, 3), (std::vector<std::string>{"Silicon Mine to Lv.2", "Tank Factory to Lv.3"}));
    auto boxes = screen->child("btnGiftList");
    ASSERT_NE(boxes, nullptr);
    auto box2 = boxes->getChildByTag(2);
    ASSERT_NE(box2, nullptr);
    ASSERT_TRUE(box2->findChildByName("btn_box_coins")->isVisible());
    EXPECT_TRUE(boxes->getChildByTag(1)->findChildByName("btn_box_null")->isVisible());
    EXPECT_FALSE(testsupport::shootFrame(*r, "task_layer_daily.png", [&] { seconds(0.016f); }).empty());
    tap(*box2->findChildByName("btn_box_coins"));
    ASSERT_TRUE(frames([] { return korvane::Player::instance().charInfo->todayclaimeddailyquestbox() == 6; }));
    EXPECT_TRUE(box2->findChildByName("btn_box_null")->isVisible());

    // The daily quest's claim adds its points to the day's activity.
    const int points = korvane::Player::instance().charInfo->todaydailyquestactivevalue();
    tap(*screen->list(3)->getItems()[0]->findChildByName("btnGet"));
    ASSERT_TRUE(frames([] { return !holds(4); }));
    seconds(0.2f);
    EXPECT_GT(korvane::Player::instance().charInfo->todaydailyquestactivevalue(), points);

    // A reward details popup over the screen, at most one.
    tap(*screen->list(3)->getItems()[0]->findChildByName("btnInfo"));
    seconds(0.1f);
    ASSERT_NE(screen->getChildByName("TaskDetailLayer"), nullptr);
    EXPECT_FALSE(testsupport::shootFrame(*r, "task_detail_layer.png", [&] { seconds(0.016f); }).empty());
}

}  // namespace

namespace {

TEST_F(TaskLayerE2ETest, StoryWindowFromTheStoryBarAndItsClaim) {
    const auto r = useHeadlessRenderer();
    ASSERT_NE(r, nullptr);
    toHome();
    auto world = std::dynamic_pointer_cast<korvane::GameWorldLayer>(LayerManager::live("GameWorldLayer"));
    ASSERT_NE(world, nullptr);
    ASSERT_NE(world->homeLayer, nullptr);
    auto holder = world->homeLayer->findChildByName("storyTaskGuideBar");
    ASSERT_NE(holder, nullptr);
    auto bar = holder->findChildByName("bar");
    ASSERT_NE(bar, nullptr);
    EXPECT_FALSE(testsupport::shootFrame(*r, "task_guide_bars.png", [&] { seconds(0.016f); }).empty());
    tap(*bar);
    seconds(0.3f);
    auto window = std::dynamic_pointer_cast<korvane::StoryTaskLayer>(LayerManager::getModal("StoryTaskLayer"));
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->chapter(), 1);
    EXPECT_TRUE(window->child("Panel_1")->findChildByName("btnGet")->isVisible());
    EXPECT_FALSE(testsupport::shootFrame(*r, "story_task_layer.png", [&] { seconds(0.016f); }).empty());
    // The chapter reward's captions: readable, inside their cell's rim and clear of their icon.
    auto rewards = window->child<engine::ui::ListView>("rewardListView");
    ASSERT_NE(rewards, nullptr);
    ASSERT_FALSE(rewards->getItems().empty());
    for (const auto& cell : rewards->getItems()) {
        auto text = std::dynamic_pointer_cast<engine::ui::Text>(cell->findChildByName("text"));
        auto icon = cell->findChildByName("Image");
        ASSERT_TRUE(text && icon);
        EXPECT_GE(text->getFontSize() * text->getScale(), 13.0f) << text->getString();
        const auto a = cell->convertToNodeSpace(text->convertToWorldSpace({0, 0}));
        const auto b = cell->convertToNodeSpace(
            text->convertToWorldSpace({text->getContentSize().width, text->getContentSize().height}));
        const float rim = 6, w = cell->getContentSize().width;
        EXPECT_GE(a.x, rim) << text->getString();
        EXPECT_LE(b.x, w - rim) << text->getString();
        EXPECT_GE(a.y, rim) << text->getString();
        EXPECT_LE(b.y, icon->getPosition().y - icon->getContentSize().height / 2) << text->getString();
        // The whole cell in the list's sight: four rewards fit the row without scrolling.
        const auto left = rewards->convertToNodeSpace(cell->convertToWorldSpace({0, 0}));
        EXPECT_GE(left.x, 0) << text->getString();
        EXPECT_LE(left.x + w, rewards->getContentSize().width) << text->getString();
    }

    // Claiming 1001: the server grants it once, the panel shows it received and the chapter moves on.
    tap(*window->child("Panel_1")->findChildByName("btnGet"));
    ASSERT_TRUE(frames([&] { return window->child("Panel_1")->findChildByName("imgFinished")->isVisible(); }));
    seconds(0.2f);
    const auto& story = korvane::Player::instance().charInfo->storyquests();
    for (const auto& q : story.quests())
        if (q.questid() == 1) {
            EXPECT_EQ(q.curvalue(), 2);
        }
    EXPECT_TRUE(window->child("Panel_2")->findChildByName("btnGet")->isVisible());
}

}  // namespace

namespace {

// Quest 5 asks for the diamond field (instance 106, level 1) at level 2: its upgrade, finished for gold as the
// upgrade page sends it, completes the quest at the server, which pushes the progress; its claim from the task
// screen grants 250 experience, which lifts the level-1 player (100 to leave level 1) to level 2.
TEST_F(TaskLayerE2ETest, AQuestCompletesFromTheUpgradeItCountsAndItsClaimRaisesTheLevel) {
    toHome();
    auto& player = korvane::Player::instance();
    auto quest = [&]() -> const korvane::proto::QuestProto* {
        for (const auto& q : player.charInfo->quests().quests())
            if (q.questid() == 5) return &q;
        return nullptr;
    };
    ASSERT_NE(quest(), nullptr);
    ASSERT_FALSE(quest()->finished());
    ASSERT_EQ(player.charInfo->lv(), 1);

    korvane::ProtoBuilder::sendC2SUpgradeBuildingUseGlod(106);
    ASSERT_TRUE(frames([&] { return quest() && quest()->finished(); }));
    EXPECT_EQ(quest()->curvalue(), 2);
    EXPECT_EQ(player.findBuildingWithInstId(106)->level(), 2);

    auto screen = openFromTheDisplay();
    ASSERT_NE(screen, nullptr);
    std::shared_ptr<engine::Node> row;
    for (const auto& item : screen->list(1)->getItems())
        if (auto t = std::dynamic_pointer_cast<engine::ui::Text>(item->findChildByName("labName"));
            t && t->getString() == "Diamond Mine to Lv.2")
            row = item;
    ASSERT_NE(row, nullptr);
    tap(*row->findChildByName("btnGet"));
    ASSERT_TRUE(frames([] { return !holds(5); }));
    ASSERT_TRUE(frames([&] { return player.charInfo->lv() == 2; }));
    EXPECT_EQ(player.charInfo->exp(), 150);
    const auto kept = state();
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->level, 2);
    EXPECT_EQ(kept->exp, 150);
    EXPECT_EQ(kept->commander.rankExp, player.charInfo->rankexp());
    auto* scene = engine::Director::instance().getRunningScene();
    EXPECT_FALSE(scene && scene->getChildByName("ReconnectPop"));
}

}  // namespace
