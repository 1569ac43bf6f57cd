// The task screen and its reward details through the screen registry: what they show from the model, the
// requests they send, and the go entries they run.
#include <gtest/gtest.h>

#include "engine/ui/Widgets.h"
#include "src/core/app/TextIds.h"
#include "src/core/app/TextTable.h"
#include "src/ui/LayerManager.h"
#include "src/features/commander/PersonalInfoLayer.h"
#include "src/features/tasks/StoryTaskLayer.h"
#include "src/features/tasks/TaskGo.h"
#include "src/features/tasks/TaskLayer.h"
#include "src/core/event/EventDispatcher.h"
#include "tests/src/features/tasks/TaskFixture.h"

namespace {

using engine::Value;
using korvane::LayerManager;
using tasktest::Q;

// The tests set quest records, points or buildings in the player model, open the real screen
// through the screen registry, tap its buttons by node name and then compare what the nodes show
// and which requests were recorded. No server answers: a test plays a reply itself by changing the
// model and then dispatching the matching event, so the screen's redraw finds the new state. The
// task screen is a stacked layer and needs simulated time to pass before it is used, while the
// story window and its reward animation are modals looked up by name. The go entries are reached
// both through the row buttons and by calling the entry table directly.
class TaskScreensTest : public tasktest::TaskTest {
protected:
    // Goes through the registry rather than constructing the layer, so the tests get the instance
    // the registry holds as live. The result is null if no live layer has that name or it is of
    // another class, which is why callers assert on it first.
    std::shared_ptr<korvane::TaskLayer> open() {
        LayerManager::createLayer("TaskLayer");
        advance(0.6f);
        return std::dynamic_pointer_cast<korvane::TaskLayer>(LayerManager::live("TaskLayer"));
    }
    static std::string text(const engine::Node& n, const std::string& name) {
        auto t = std::dynamic_pointer_cast<engine::ui::Text>(n.findChildByName(name));
        return t ? t->getString() : "<none>";
    }
    // The row of a page whose name reads `name`.
    static engine::NodePtr row(const korvane::TaskLayer& s, int page, const std::string& name) {
        // Headers share the list with the quest rows, so the item name is checked before the
        // caption. The first match wins, and null means that the page has no such row, which the
        // claim test uses as its proof of removal.
        for (const auto& item : s.list(page)->getItems())
            if (item->getName() == "item" && text(*item, "labName") == name) return item;
        return nullptr;
    }
    // Puts headers in brackets, so one comparison covers the order of the rows and the place of
    // each header among them.
    static std::vector<std::string> names(const korvane::TaskLayer& s, int page) {
        std::vector<std::string> out;
        for (const auto& item : s.list(page)->getItems())
            out.push_back(item->getName() == "item" ? text(*item, "labName") : "[" + item->getName() + "]");
        return out;
    }
};

TEST_F(TaskScreensTest, ListsOrdinaryQuestsUnderHeadersAndDailyOnesApart) {
    // Each record reads id, finished, value, target. Quests 9, 1 and 5 are type 1 and make the
    // first group, with the finished 9 ahead and then 1 and 5 by id; quest 6 is type 2 and stands
    // under the second header. Quests 4 and 8 are daily and belong to page 3. Quest 7001 has no
    // data row, so neither page lists it although it is finished.
    hold({{5, false, 1, 2}, {1, false}, {9, true}, {6, false, 3, 4}, {4, true}, {8, false}, {7001, true}});
    auto s = open();
    ASSERT_NE(s, nullptr);
    // Finished quest 9 is an ordinary one, so the screen starts on page 1 even though daily quest
    // 4 is finished too.
    EXPECT_EQ(s->currentPage(), 1);
    EXPECT_EQ(names(*s, 1), (std::vector<std::string>{"[header]", "Refit Factory to Lv.3", "Iron Mine to Lv.1",
                                                      "Diamond Mine to Lv.2", "[header]", "Command Centre to Lv.2"}));
    auto r = row(*s, 1, "Diamond Mine to Lv.2");
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(text(*r, "labProcess"), "1/2");
    EXPECT_FALSE(r->findChildByName("btnGet")->isVisible());
    EXPECT_TRUE(row(*s, 1, "Refit Factory to Lv.3")->findChildByName("btnGet")->isVisible());
    s->switchToPage(3);
    EXPECT_EQ(names(*s, 3), (std::vector<std::string>{"Silicon Mine to Lv.2", "Tank Factory to Lv.3"}));
    EXPECT_EQ(text(*row(*s, 3, "Tank Factory to Lv.3"), "labDesc"), "3");  // questStar of quest 8
}

TEST_F(TaskScreensTest, ClaimsAndRedrawsBothTabsOnTheReply) {
    hold({{1, true}, {4, true}});
    auto s = open();
    ASSERT_NE(s, nullptr);
    tap(*row(*s, 1, "Iron Mine to Lv.1")->findChildByName("btnGet"));
    EXPECT_EQ(sentValues(svr::C2S_QUEST_CLAIM_REWARD), std::vector<int>{1});
    s->switchToPage(3);
    // The reply while tab 3 is shown redraws tab 1 as well.
    korvane::Player::instance().quests.onRewardClaimed(1);
    // The model was changed just before, so the redraw that this event sets off no longer finds
    // quest 1. With the two steps swapped, the redraw would still see the old record.
    korvane::globalDispatcher().dispatchEvent(svr::S2C_QUEST_REWARD_CLAIMED, {Value(1)});
    EXPECT_EQ(row(*s, 1, "Iron Mine to Lv.1"), nullptr);
    ASSERT_FALSE(LayerManager::notices().empty());
    EXPECT_EQ(LayerManager::notices().back(), korvane::TT(korvane::txt::task::RewardClaimed).text());
}

TEST_F(TaskScreensTest, BoxesFollowThePointsAndClaimAtOnce) {
    // With 25 points and needs of 10, 20 and 35 for the first three boxes, boxes 1 and 2 are
    // reached and box 3 is not. The claimed value 2 has only bit 1 set, which marks box 1, so box
    // 2 is left as the one to claim.
    info().set_todaydailyquestactivevalue(25);
    info().set_todayclaimeddailyquestbox(2);
    auto s = open();
    ASSERT_NE(s, nullptr);
    auto boxes = s->child("btnGiftList");
    ASSERT_NE(boxes, nullptr);
    // Boxes are found by tag, counted from 1. Each holds one button per state, and the visible one
    // tells the state.
    auto visible = [&](int box, const char* button) {
        return boxes->getChildByTag(box)->findChildByName(button)->isVisible();
    };
    EXPECT_TRUE(visible(1, "btn_box_null"));
    EXPECT_TRUE(visible(2, "btn_box_coins"));
    EXPECT_TRUE(visible(3, "btn_box"));
    EXPECT_EQ(text(*boxes->getChildByTag(3), "text_num"), "35");
    EXPECT_EQ(text(*s, "lab_activeNum"), "25/120");
    // The bar is linear between boxes, not over the whole range: 20 points stand at 15 percent and
    // 35 points at 28. So 25 points give 15 plus 5/15 of the 13 between them, about 19.33.
    EXPECT_FLOAT_EQ(s->child<engine::ui::LoadingBar>("LoadingBar")->getPercent(), 15 + 13 * 5 / 15.0f);
    s->switchToPage(3);
    // A box not reached yet opens its details: always 0 before the "/"; a second tap opens no second one.
    tap(*boxes->getChildByTag(3)->findChildByName("btn_box"));
    auto popup = s->getChildByName("TaskDetailLayer");
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(text(*popup, "labProgress"), korvane::TT(korvane::txt::task::Progress).text() + "0/35");
    popup->setVisible(false);  // lets the second tap through to the box
    tap(*boxes->getChildByTag(4)->findChildByName("btn_box"));
    int popups = 0;
    // A hidden popup is still a child of the screen, so a second one opened by the tap on box 4
    // would make this count 2.
    for (const auto& c : s->getChildren()) popups += c->getName() == "TaskDetailLayer";
    EXPECT_EQ(popups, 1);
    popup->removeFromParent();

    tap(*boxes->getChildByTag(2)->findChildByName("btn_box_coins"));
    EXPECT_EQ(sentValues(svr::C2S_CLAIM_DAILY_QUEST_ACTIVE_GIFT), std::vector<int>{2});
    // No reply has been dispatched here: the box changes to its claimed look on the tap itself.
    EXPECT_TRUE(visible(2, "btn_box_null"));
    EXPECT_FALSE(visible(2, "btn_box_coins"));
}

TEST_F(TaskScreensTest, QuestDetailsShowTitleProgressAndTwoCellsALine) {
    hold({{1, false, 0, 1}});
    auto s = open();
    ASSERT_NE(s, nullptr);
    tap(*row(*s, 1, "Iron Mine to Lv.1")->findChildByName("btnInfo"));
    auto popup = s->getChildByName("TaskDetailLayer");
    ASSERT_NE(popup, nullptr);
    const auto* data = korvane::GConfig::getConfig("QuestConfig").byKey(1);
    EXPECT_EQ(text(*popup, "labName"), data->value("description", std::string()));
    EXPECT_EQ(text(*popup, "labProgress"), korvane::TT(korvane::txt::task::Progress).text() + "0/1");
    auto list = std::dynamic_pointer_cast<engine::ui::ListView>(popup->findChildByName("list"));
    ASSERT_NE(list, nullptr);
    // item, exp, copper: two lines, two cells and one.
    ASSERT_EQ(list->getItems().size(), 2u);
    EXPECT_EQ(list->getItems()[0]->getChildren().size(), 2u);
    EXPECT_EQ(list->getItems()[1]->getChildren().size(), 1u);
    // Cells fill a line from left to right, so index 1 of the first line is the second reward
    // entry, the exp.
    EXPECT_EQ(text(*list->getItems()[0]->getChildren()[1], "labCount"), "+50");
}

TEST_F(TaskScreensTest, GoEntries) {
    // Quest 6 leads to the tank factory: the idle one opens on its production page, the task screen stays.
    LayerManager::add<korvane::StandIn<"TankFactoryLayer", true>>("TankFactoryLayer", "StandInScreen.csb");
    // Factory 11 has the higher level but is producing, so the idle factory 12 must be picked
    // although it is only level 2. If both were idle, 11 would win.
    building(8, 11, 5);
    building(8, 12, 2);
    producing(11);
    hold({{6, false}, {4, false}, {2, false}});
    auto s = open();
    ASSERT_NE(s, nullptr);
    tap(*row(*s, 1, "Command Centre to Lv.2")->findChildByName("btnGoto"));
    advance(0.4f);
    auto factory = standIn("TankFactoryLayer");
    ASSERT_NE(factory, nullptr);
    EXPECT_EQ(factory->args()["instId"].asInt(), 12);
    EXPECT_TRUE(LayerManager::isShowing("TaskLayer"));
    LayerManager::removeLayer("TankFactoryLayer");
    advance(0.4f);

    // Quest 2 leads to the campaign; while it is stacked nothing happens and the task screen stays open.
    LayerManager::createLayer("ChapterLayer");
    advance(0.4f);
    // Comparing the whole stack before and after the tap shows that the campaign was not opened
    // again, nothing else was pushed and the task screen was not closed.
    const auto stack = LayerManager::stack();
    tap(*row(*s, 1, "Copper Mine to Lv.1")->findChildByName("btnGoto"));
    advance(0.4f);
    EXPECT_EQ(LayerManager::stack(), stack);
    LayerManager::removeLayer("ChapterLayer");
    advance(0.4f);

    // A daily entry runs and then closes the task screen: quest 4 opens the buildings page.
    s->switchToPage(3);
    tap(*row(*s, 3, "Silicon Mine to Lv.2")->findChildByName("btnGoto"));
    advance(0.4f);
    EXPECT_FALSE(LayerManager::isShowing("TaskLayer"));
    auto info = std::dynamic_pointer_cast<korvane::PersonalInfoLayer>(LayerManager::live("PersonalInfoLayer"));
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->page(), 3);
}

TEST_F(TaskScreensTest, LegionEntriesRefuseWithoutALegion) {
    namespace G = korvane::TaskGo;
    // An empty data row is enough, because the legion entries are decided by the player's legion
    // id, which is not set here.
    const nlohmann::json row = nlohmann::json::object();
    for (auto caller : {G::Caller::TaskScreen, G::Caller::Bar}) {
        for (int entry : {922, 923}) {
            const auto before = LayerManager::notices().size();
            // True means that the table knows the entry, not that a screen opened: a refusal
            // returns it as well. The last check of this test gets false for 921, since the
            // ordinary table has no such entry.
            EXPECT_TRUE(G::run(G::Table::Daily, entry, caller, row));
            ASSERT_EQ(LayerManager::notices().size(), before + 1) << entry;
            EXPECT_EQ(LayerManager::notices().back(), korvane::TT(korvane::txt::task::JoinLegionFirst).text());
        }
    }
    // The legion hall: the task screen opens the legion list instead, the bar only tells.
    const auto before = LayerManager::notices().size();
    G::run(G::Table::Bar, 921, G::Caller::Bar, row);
    EXPECT_EQ(LayerManager::notices().size(), before + 1);
    advance(0.4f);
    EXPECT_FALSE(LayerManager::isShowing("ArmyGroupLayer"));
    G::run(G::Table::Daily, 921, G::Caller::TaskScreen, row);
    advance(0.4f);
    EXPECT_TRUE(LayerManager::isShowing("ArmyGroupLayer"));
    EXPECT_FALSE(G::run(G::Table::Ordinary, 921, G::Caller::TaskScreen, row));
}

}  // namespace

namespace {

using engine::Value;
using korvane::LayerManager;
using tasktest::Q;

class StoryWindowTest : public tasktest::TaskTest {
protected:
    // Replaces the whole story state, so records of an earlier call do not linger. Quest n of a
    // chapter has the id chapter * 1000 + n, as 2003 for panel 3 of chapter 2, and the record
    // whose id is the chapter number stands for the chapter itself. It sends no event, so a window
    // that is already open needs refresh() to show the change.
    static void story(int chapter, int status, const std::vector<Q>& records) {
        auto* s = info().mutable_storyquests();
        s->Clear();
        s->mutable_storychapterstatus()->set_id(chapter);
        s->mutable_storychapterstatus()->set_value(status);
        for (const auto& q : quests(records)) *s->add_quests() = q;
    }
    static std::shared_ptr<korvane::StoryTaskLayer> open() {
        return std::dynamic_pointer_cast<korvane::StoryTaskLayer>(LayerManager::createModal("StoryTaskLayer"));
    }
    static bool shown(const korvane::StoryTaskLayer& w, int panel, const char* node) {
        return w.child("Panel_" + std::to_string(panel))->findChildByName(node)->isVisible();
    }
    // Plays the server's reply to a claim: the model first, then the event, so that the window's
    // handler reads the state after the claim.
    static void claimed(int id) {
        korvane::Player::instance().quests.onStoryRewardClaimed(id);
        korvane::globalDispatcher().dispatchEvent(svr::S2C_STORY_QUEST_REWARD_CLAIMED, {Value(id)});
    }
};

TEST_F(StoryWindowTest, PanelsByStateAndTheClaimAllRule) {
    story(2, 1, {{2001, false, 0, 1}, {2003, true, 1, 1}, {2, false, 1, 5}});
    auto w = open();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->chapter(), 2);
    // Panels 2, 4 and 5 have no record in the model, and a missing record counts as a quest whose
    // reward was already received.
    for (int received : {2, 4, 5}) {
        EXPECT_TRUE(shown(*w, received, "imgFinished")) << received;
        EXPECT_TRUE(shown(*w, received, "quan")) << received;
        EXPECT_FALSE(shown(*w, received, "btnGo")) << received;
        EXPECT_FALSE(shown(*w, received, "btnGet")) << received;
    }
    EXPECT_TRUE(shown(*w, 1, "btnGo"));
    EXPECT_FALSE(shown(*w, 1, "btnGet"));
    EXPECT_TRUE(shown(*w, 3, "btnGet"));
    auto all = w->child<engine::ui::Button>("btnGetAll");
    // The claim-all button follows the chapter's own record, number 2, which is unfinished at 1 of
    // 5. The bar text comes from the same record and not from the number of received panels, which
    // would be 3.
    EXPECT_FALSE(all->isEnabled());
    EXPECT_EQ(w->child<engine::ui::Text>("text_bar")->getString(),
              korvane::TT(korvane::txt::task::Progress).text() + "1/5");
    // Chapter 2's reward: item, copper, exp and a tank.
    const auto& cells = w->child<engine::ui::ListView>("rewardListView")->getItems();
    EXPECT_EQ(cells.size(), 4u);
    // Each caption keeps within its cell's share of the row and breaks only between words (a name too wide to
    // share a line with its count breaks before the count).
    for (const auto& cell : cells) {
        auto caption = std::dynamic_pointer_cast<engine::ui::Text>(cell->getChildByName("text"));
        ASSERT_NE(caption, nullptr);
        EXPECT_LE(caption->getContentSize().width * caption->getScaleX(), 120.5f) << caption->getString();
        // Below its picture, never over it.
        auto picture = cell->getChildByName("Image");
        ASSERT_NE(picture, nullptr);
        // Caption and picture are both direct children of the cell, so their boxes can be compared
        // directly. Y grows upwards, so the caption's top must not pass the picture's bottom, and
        // the next check keeps the caption from running out below the cell. The half unit allows
        // for rounding.
        EXPECT_LE(caption->getBoundingBox().maxY(), picture->getBoundingBox().minY() + 0.5f) << caption->getString();
        EXPECT_GE(caption->getBoundingBox().minY(), -0.5f) << caption->getString();
        // Inside this loop the name hides the claim-all button declared above, which is used again
        // after the loop.
        const std::string& all = caption->getString();
        for (const auto& line : caption->getLabel()->getLines())
            if (!line.text.empty()) {
                // Finds the drawn line in the full caption and looks at the character after it.
                // With "Heavy Tank +2", a break after "Heavy Tank" ends at index 10, a space, and
                // passes; a break after "Heavy Ta" ends at index 8, the letter n, and fails.
                const auto at = all.find(line.text);
                ASSERT_NE(at, std::string::npos) << line.text;
                const auto end = at + line.text.size();
                EXPECT_TRUE(end == all.size() || all[end] == ' ' || all[end] == '\n')
                    << all << " broken after " << line.text;
            }
    }

    // Only the finished chapter record is left. With no record for any of its quests, all five
    // panels read as received, and the claim-all button opens up.
    story(2, 1, {{2, true, 5, 5}});
    w->refresh();
    EXPECT_TRUE(all->isEnabled());
    for (int i = 1; i <= 5; ++i) EXPECT_TRUE(shown(*w, i, "imgFinished")) << i;
}

TEST_F(StoryWindowTest, ClaimingAQuestThenTheChapter) {
    story(2, 1, {{2003, true, 1, 1}, {2, false, 4, 5}});
    auto w = open();
    ASSERT_NE(w, nullptr);
    int exits = 0;
    w->pushExitCall([&] { ++exits; });
    tap(*w->child("Panel_3")->findChildByName("btnGet"));
    EXPECT_EQ(sentValues(svr::C2S_SUBMIT_STORY_QUEST), std::vector<int>{2003});
    claimed(2003);
    EXPECT_TRUE(shown(*w, 3, "imgFinished"));
    EXPECT_NE(LayerManager::getModal("StoryTaskLayer"), nullptr);

    story(2, 1, {{2, true, 5, 5}});
    w->refresh();
    LayerManager::removeLoadingEx("ack");  // the single claim's own wait mask, which its reply would take down
    LayerManager::removeLoading();
    tap(*w->child("btnGetAll"));
    // Claiming the chapter uses the same request as claiming a quest, with the chapter's number as
    // the id. The recorded list keeps growing through the test, so the earlier 2003 is still in
    // front.
    EXPECT_EQ(sentValues(svr::C2S_SUBMIT_STORY_QUEST), (std::vector<int>{2003, 2}));
    claimed(2);
    // The claim has already closed the window, as the next check shows. Its nodes can still be
    // read because w keeps it alive.
    EXPECT_EQ(w->child<engine::ui::Button>("btnGetAll")->getTitleText(),
              korvane::TT(korvane::txt::mail::Claimed).text());
    EXPECT_EQ(LayerManager::getModal("StoryTaskLayer"), nullptr);
    // Exactly one call: the claim of a single quest leaves the window open, and closing it runs
    // the exit call once.
    EXPECT_EQ(exits, 1);
    auto animation = std::dynamic_pointer_cast<korvane::StoryRewardLayer>(LayerManager::getModal("StoryRewardLayer"));
    ASSERT_NE(animation, nullptr);
    EXPECT_EQ(animation->chapter(), 2);
    // The animation ends 5.2 + 0.15 s a cell after it was made, and removes itself.
    advance(korvane::StoryRewardLayer::endSeconds(4) - 0.1f);
    // Chapter 2 has four cells, so the end is at 5.2 + 4 * 0.15 = 5.8 s. The checks fall at 5.7 s,
    // still there, and at 5.9 s, gone.
    EXPECT_NE(LayerManager::getModal("StoryRewardLayer"), nullptr);
    advance(0.2f);
    EXPECT_EQ(LayerManager::getModal("StoryRewardLayer"), nullptr);
}

TEST_F(StoryWindowTest, TheAnimationShowsTheRewardsOfItsOwnChapter) {
    story(3, 0, {});  // the model already holds the next chapter
    // The chapter is handed over as an argument, because by the time the animation plays the model
    // may have moved on, here to chapter 3 with no records.
    auto animation = LayerManager::createModal("StoryRewardLayer", Value(2));
    ASSERT_NE(animation, nullptr);
    int cells = 0;
    for (const auto& c : animation->getChildren()) cells += c->getName() == "cell";
    EXPECT_EQ(cells, 4);
    std::string tank;
    for (const auto& c : animation->getChildren())
        if (auto t = std::dynamic_pointer_cast<engine::ui::Text>(c->findChildByName("text")))
            if (t->getString().find("+2") != std::string::npos) tank = t->getString();
    EXPECT_FALSE(tank.empty());  // chapter 2 gives two tanks and two items
}

TEST_F(StoryWindowTest, ANewChapterClosesTheWindow) {
    story(1, 1, {{1, false, 0, 5}});
    ASSERT_NE(open(), nullptr);
    // The event carries no values and the chapter's record is still at 0 of 5, so the event alone
    // closes the window, whatever the progress. It is gone at once, without any time passing.
    korvane::globalDispatcher().dispatchEvent(svr::S2C_STORY_QUEST_NEW_CHAPTER, {});
    EXPECT_EQ(LayerManager::getModal("StoryTaskLayer"), nullptr);
}

}  // namespace
