// The heads-up display's task bars: which quest the quest bar shows, its folding frames, the story bar's
// line and its refusal to open once the chapter is done.
#include <gtest/gtest.h>

#include "proto/MessageIds.h"
#include "src/core/app/TextIds.h"
#include "src/core/app/TextTable.h"
#include "src/features/game_world/TaskGuide.h"
#include "src/ui/widgets/StyledRichText.h"
#include "src/ui/LayerManager.h"
#include "src/core/event/EventDispatcher.h"
#include "tests/src/features/tasks/TaskFixture.h"

namespace {

using engine::Value;
using korvane::LayerManager;
using korvane::TaskGuide;
using tasktest::Q;

// Tests change the held quests or the chapter status first and dispatch the server event
// afterwards, so the bar's refresh reads the new state. Movement advances as the tests step
// frames.
class TaskGuideTest : public tasktest::TaskTest {
protected:
    std::shared_ptr<TaskGuide> make(bool story) {
        auto bar = std::make_shared<TaskGuide>(story ? Value::record({{"isStory", true}}) : Value::record({}));
        view->addChild(bar);
        return bar;
    }
    // Frames until the bar's movement ends.
    static int framesToRest(TaskGuide& bar) {
        // The cap of 200 frames makes a bar that never settles fail a count instead of hanging the
        // run. A bar already at rest gives 0.
        int frames = 0;
        auto moving = [&] {
            return bar.status() == TaskGuide::Status::ToFold || bar.status() == TaskGuide::Status::ToOpen;
        };
        while (frames < 200 && moving()) {
            step(1.0f / 60);
            ++frames;
        }
        return frames;
    }
};

// Quest 1 comes first in the list but is unfinished, so the finished quest 9 must win. The
// button's picture changes with the quest shown: button5.png for quest 9, button22.png for quest
// 4.
TEST_F(TaskGuideTest, QuestBarShowsTheFinishedQuestFirstAndHidesWithoutOne) {
    hold({{1, false}, {9, true}});  // questGuide 1 and 9
    auto bar = make(false);
    ASSERT_TRUE(bar->task());
    EXPECT_EQ(bar->task()->questid(), 9);
    EXPECT_TRUE(bar->isVisible());
    EXPECT_EQ(bar->foldButton()->getNormalImage(), "button5.png");

    hold({});
    // The quests were emptied before this event, so the refresh finds nothing to show and the bar
    // hides. It stays in the tree and reappears on a later event.
    korvane::globalDispatcher().dispatchEvent(svr::S2C_QUEST_REWARD_CLAIMED, {Value(9)});
    EXPECT_FALSE(bar->isVisible());
    hold({{4, false}});  // a daily quest
    korvane::globalDispatcher().dispatchEvent(svr::S2C_QUEST_ADD_LIST, {});
    EXPECT_TRUE(bar->isVisible());
    EXPECT_EQ(bar->foldButton()->getNormalImage(), "button22.png");

    // Every refresh shows one line of one quest: the lines of quests claimed before are gone.
    hold({{1, true}});
    korvane::globalDispatcher().dispatchEvent(svr::S2C_QUEST_PROGRESS_CHANGED, {});
    auto box = bar->getChildByName("bar");
    ASSERT_NE(box, nullptr);
    int lines = 0;
    // The comparison adds 1 for a match and 0 otherwise, so a line left over from quest 9 or 4
    // would raise the sum above 1.
    for (const auto& c : box->getChildren()) lines += c->getName() == "questLine";
    EXPECT_EQ(lines, 1);
    auto line = std::dynamic_pointer_cast<korvane::StyledRichText>(box->getChildByName("questLine"));
    ASSERT_NE(line, nullptr);
    EXPECT_LE(line->getContentSize().height, 60.0f);
}

TEST_F(TaskGuideTest, FoldingTakesItsFramesAndTapsWaitForTheEnd) {
    struct Case {
        bool story;
        int frames;
    } cases[] = {{false, 46}, {true, 39}};
    // A chapter status of 1 leaves the story bar free to open; with 3 the chapter counts as done
    // and open() is refused.
    info().mutable_storyquests()->mutable_storychapterstatus()->set_id(1);
    info().mutable_storyquests()->mutable_storychapterstatus()->set_value(1);
    hold({{1, true}});
    for (const auto& c : cases) {
        auto bar = make(c.story);
        step(1.0f / 60);
        ASSERT_EQ(bar->status(), TaskGuide::Status::Opened) << c.story;
        bar->fold();
        step(1.0f / 60);
        tap(*bar->bar());  // during the movement: nothing
        EXPECT_TRUE(sent.empty());
        // One frame was already stepped before the tap, so it is added back: the quest bar has 45
        // left of 46, the story bar 38 of 39. Opening below is counted from its first frame and
        // needs no correction.
        EXPECT_EQ(framesToRest(*bar) + 1, c.frames) << c.story;
        EXPECT_EQ(bar->status(), TaskGuide::Status::Folded);
        EXPECT_FLOAT_EQ(bar->width(), TaskGuide::MinWidth);
        bar->open();
        EXPECT_EQ(framesToRest(*bar), c.frames) << c.story;
        EXPECT_FLOAT_EQ(bar->width(), bar->maxWidth());
        // The bar leaves the view before the next case adds its own, so the two do not share the
        // steps and taps.
        bar->removeFromParent();
    }
    // Open again, a tap on the quest bar claims its finished quest.
    auto bar = make(false);
    framesToRest(*bar);
    tap(*bar->bar());
    EXPECT_EQ(sentValues(svr::C2S_QUEST_CLAIM_REWARD), std::vector<int>{1});
}

TEST_F(TaskGuideTest, StoryBarLineAndTheDoneChapter) {
    auto* s = info().mutable_storyquests();
    s->mutable_storychapterstatus()->set_id(2);
    s->mutable_storychapterstatus()->set_value(1);
    auto* own = s->add_quests();
    own->set_questid(2);
    own->set_curvalue(2);
    own->set_targetvalue(5);
    auto bar = make(true);
    EXPECT_EQ(bar->nameLine(), "The Valley Camp");
    // Done: the next chapter's level (chapter 3 opens at 15), folded, and a notice instead of opening.
    s->mutable_storychapterstatus()->set_value(3);
    korvane::globalDispatcher().dispatchEvent(svr::S2C_STORY_QUEST_CHAPTER_STATUS_CHANGED, {});
    EXPECT_EQ(bar->nameLine(), korvane::TF(korvane::txt::task::NextChapterLevel, {15}).text());
    // The event itself starts the folding: the status is already ToFold before a frame is stepped.
    EXPECT_EQ(bar->status(), TaskGuide::Status::ToFold);
    // The fold has to finish first, so that the refused open() below can be recognised by a status
    // that stays Folded.
    framesToRest(*bar);
    // Notices accumulate, so the size is taken first and the refusal must add exactly one.
    const auto before = LayerManager::notices().size();
    bar->open();
    EXPECT_EQ(bar->status(), TaskGuide::Status::Folded);
    ASSERT_EQ(LayerManager::notices().size(), before + 1);
    EXPECT_EQ(LayerManager::notices().back(), korvane::TF(korvane::txt::task::NextChapterOpensLevel, {15}).text());
    // The last chapter done.
    s->mutable_storychapterstatus()->set_id(3);
    // The status value is still 3 from above, so changing the id to 3 alone makes the last chapter
    // a finished one.
    korvane::globalDispatcher().dispatchEvent(svr::S2C_STORY_QUEST_CHAPTER_STATUS_CHANGED, {});
    EXPECT_EQ(bar->nameLine(), korvane::TT(korvane::txt::task::ChaptersDone).text());
}

}  // namespace
