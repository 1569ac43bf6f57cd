// The chapter stories and the story dialogue: the opening story's poster, talks and window, the closing story
// with the dominion map's cinematic, the speakers' roles, the tap grace, tall texts and missing rows.
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/scene/Label.h"
#include "src/core/app/TextTable.h"
#include "src/core/model/Player.h"
#include "tests/src/features/story/StoryFixture.h"

namespace {

using korvane::GuideDialogLayer;
using korvane::GuideView;
using korvane::LayerManager;
using korvane::TT;

// Adds nothing to StoryTest; it only gives this suite its name. Most tests start a guide through
// manager().startGuide, move the clock with advance, end talks with goOn or playAll, and then
// compare the talk ids seen, the requests sent and the state of the pop queue. The rest build a
// GuideDialogLayer directly or call the rule functions without a running guide. The pop queue is
// shared, so a test that checks whether a story resumes it pauses it first.
class StoryDialogTest : public storytest::StoryTest {};

TEST_F(StoryDialogTest, ChapterOnesOpeningStoryPostersTalksInOrderThenTheWindowThatResumesTheQueue) {
    LayerManager::popChain().pause();
    manager().startGuide("Chapter", engine::Value::record({{"chapterId", 1}}));
    auto node = guideNode();
    ASSERT_NE(node, nullptr);
    ASSERT_TRUE(node->getPosterVisable());
    ASSERT_NE(node->poster(), nullptr);
    EXPECT_FLOAT_EQ(node->poster()->getScale(), GuideView::kPosterScale);
    EXPECT_NE(node->poster()->findChildByName("chapterTitle"), nullptr);
    EXPECT_EQ(dialog(), nullptr);
    // A tap on the poster is swallowed and changes nothing.
    tapAt({320, 480});
    // Together with the next step this brackets the poster's life: still up at 7.8 s, gone by 8.2
    // s.
    advance(7.8f);
    EXPECT_TRUE(node->getPosterVisable());
    advance(0.4f);
    EXPECT_FALSE(node->getPosterVisable());
    EXPECT_EQ(node->poster(), nullptr);

    EXPECT_EQ(playAll(), talks(101, 104));
    // The pair is the chapter and the part told: 1 for an opening story, 2 for a closing one, as
    // {3, 2} in the closing test shows.
    EXPECT_EQ(sentValues(svr::C2S_GUIDE_CHAPTER_TALK_FINISHED), (std::vector<std::vector<int>>{{1, 1}}));
    EXPECT_EQ(guideNode(), nullptr);
    EXPECT_EQ(manager().getStatus(), "idle");
    auto window = LayerManager::getModal("StoryTaskLayer");
    ASSERT_NE(window, nullptr);
    // The end of the talks does not resume the queue while the window is open; removing the window
    // does, so later pop-ups cannot cover it.
    EXPECT_EQ(LayerManager::popChain().status(), korvane::PopChain::PAUSED);
    window->removeFromParent();
    EXPECT_EQ(LayerManager::popChain().status(), korvane::PopChain::ALIVE);
}

TEST_F(StoryDialogTest, WithoutAStoryQuestListNoWindowOpensAndTheQueueWaits) {
    // Drops the quests that the fixture's SetUp added, the list without which the window does not
    // open.
    c->mutable_storyquests()->clear_quests();
    LayerManager::popChain().pause();
    manager().startGuide("Chapter", engine::Value::record({{"chapterId", 2}}));
    advance(8.2f);
    playAll();
    EXPECT_EQ(sentValues(svr::C2S_GUIDE_CHAPTER_TALK_FINISHED), (std::vector<std::vector<int>>{{2, 1}}));
    EXPECT_EQ(LayerManager::getModal("StoryTaskLayer"), nullptr);
    // The finished request still goes out, but the queue stays paused because there is no window
    // whose removal would resume it.
    EXPECT_EQ(LayerManager::popChain().status(), korvane::PopChain::PAUSED);
    EXPECT_EQ(manager().getStatus(), "idle");
}

TEST_F(StoryDialogTest, TheClosingStoryPlaysTheDominionCinematicByItselfAndClosesTheMap) {
    manager().startGuide("ChapterEnded", engine::Value::record({{"chapterId", 3}}));
    ASSERT_NE(dialog(), nullptr);
    EXPECT_EQ(dialog()->talkId(), 305);
    EXPECT_FALSE(guideNode()->getPosterVisable());
    goOn();
    auto cinematic = dialog();
    ASSERT_NE(cinematic, nullptr);
    EXPECT_EQ(cinematic->talkId(), 306);
    EXPECT_TRUE(cinematic->isAnimation());
    EXPECT_FALSE(cinematic->window()->isVisible());
    EXPECT_FLOAT_EQ(cinematic->animationSeconds(), GuideView::kDominionCinematicSeconds);
    EXPECT_TRUE(LayerManager::isShowing("DominionWar"));
    // Taps do not cut it short; it ends 0.08 s after its length.
    advance(0.1f);
    tapAt({320, 480});
    // 0.1 + 9.85 makes 9.95 s, when the same dialogue object must still be there despite the tap;
    // 0.2 s more makes 10.15 s, past the end, and talk 307 has followed without a tap.
    advance(9.85f);
    EXPECT_EQ(dialog(), cinematic);
    advance(0.2f);
    ASSERT_NE(dialog(), nullptr);
    EXPECT_EQ(dialog()->talkId(), 307);
    // Starts at 307 because goOn ended 305 and the cinematic 306 ran out by itself.
    EXPECT_EQ(playAll(), talks(307, 308));
    EXPECT_EQ(sentValues(svr::C2S_GUIDE_CHAPTER_TALK_FINISHED), (std::vector<std::vector<int>>{{3, 2}}));
    EXPECT_FALSE(LayerManager::isShowing("DominionWar"));
    EXPECT_EQ(guideNode(), nullptr);
    EXPECT_EQ(manager().getStatus(), "idle");
}

TEST_F(StoryDialogTest, ASpeakersRoleFollowsTheTalkRowAndTheCommandersGender) {
    // Here talkId is the speaker's id handed to roleOfSpeaker, not a row of the talk table as in
    // the second table below. Speaker 1 is the one shown with more than one gender: 0 and 1 give
    // role 1, and 2 gives role 2. Speakers 0 and 7 have no role.
    const struct {
        std::int64_t talkId;
        int gender;
        std::optional<int> role;
    } cases[] = {
        {0, 1, std::nullopt}, {1, 0, 1}, {1, 1, 1}, {1, 2, 2}, {2, 2, 4}, {3, 1, 3}, {4, 1, 5}, {7, 1, std::nullopt},
    };
    for (const auto& k : cases)
        EXPECT_EQ(GuideDialogLayer::roleOfSpeaker(k.talkId, k.gender), k.role) << k.talkId << " " << k.gender;

    // Each row is loaded through create, so this checks the whole path from talk row to role, name
    // label and figure. The name column is a text id: both commander rows share 20074 although
    // their roles differ.
    const struct {
        std::int64_t row;
        int gender, role, name;
    } shown[] = {
        {102, 2, 2, 20074},  // the commander, female
        {102, 0, 1, 20074},  // the commander, gender not set
        {101, 1, 3, 20075},  // the secretary
        {104, 1, 4, 20076}, {105, 1, 5, 20077},
    };
    for (const auto& k : shown) {
        // Set before create, so that the dialogue is built with this gender.
        c->set_gender(k.gender);
        auto d = GuideDialogLayer::create(k.row);
        EXPECT_EQ(d->role(), k.role) << k.row;
        auto name = std::dynamic_pointer_cast<engine::Label>(d->window()->findChildByName("roleName"));
        ASSERT_NE(name, nullptr) << k.row;
        EXPECT_EQ(name->getString(), TT(k.name).text()) << k.row;
        ASSERT_NE(d->figure(), nullptr) << k.row;
        // The speaker stands on the plate's top edge, not hidden behind the plate.
        const auto icon = d->window()->findChildByName("icon");
        ASSERT_NE(icon, nullptr);
        EXPECT_GE(d->figure()->getPosition().y, icon->getPosition().y) << k.row;
    }
    // Narration shows no name and no figure; its text is the row's, unchanged.
    auto narration = GuideDialogLayer::create(103);
    // Narration reads as role 0, while roleOfSpeaker above answers with an empty optional when
    // there is no role.
    EXPECT_EQ(narration->role(), 0);
    EXPECT_EQ(narration->window()->findChildByName("roleName"), nullptr);
    EXPECT_EQ(std::dynamic_pointer_cast<engine::Label>(narration->label())->getString(),
              GuideDialogLayer::talkRow(103)->at("storyTalk").get<std::string>());
    // No row: the commander with no text.
    auto bare = GuideDialogLayer::create(99999);
    // The gender is still 1 here, left by the last row of the loop above.
    EXPECT_EQ(bare->role(), 1);
    EXPECT_EQ(std::dynamic_pointer_cast<engine::Label>(bare->label())->getString(), "");
}

TEST_F(StoryDialogTest, ATapWithinTheGraceDoesNothingAndALaterOneRunsTheCallbackAfterRemoval) {
    // No guide is started in this test, so the node comes from getGuideNode; guideNode() finds
    // only a node that is already up.
    auto node = std::dynamic_pointer_cast<GuideView>(LayerManager::getGuideNode());
    auto d = GuideDialogLayer::create(101);
    bool removedFirst = false;
    int calls = 0;
    // Captures d by reference: a copy of the pointer held in the dialogue's own callback would
    // keep the dialogue alive for good. The local d also keeps it valid after removal, so its
    // parent can still be asked for.
    d->setTouchCallback([&] {
        removedFirst = d->getParent() == nullptr;
        ++calls;
    });
    node->addChild(d);
    // The first tap comes 0.05 s after the dialogue is added and is ignored, the second at 0.1 s
    // counts. goOn waits the same 0.1 s before it taps.
    advance(0.05f);
    tapAt({320, 480});
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(d->getParent(), node.get());
    advance(0.05f);
    tapAt({320, 480});
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(removedFirst);
    node->removeFromParent();
}

TEST_F(StoryDialogTest, TheWindowsRingIsEnlargedAndTurnsHalfATurnASecond) {
    auto node = std::dynamic_pointer_cast<GuideView>(LayerManager::getGuideNode());
    auto d = GuideDialogLayer::create(101);
    auto ring = d->window()->findChildByName("cycle");
    ASSERT_NE(ring, nullptr);
    EXPECT_FLOAT_EQ(ring->getScale(), 1.5f);
    node->addChild(d);
    advance(0.5f);
    // Half a turn a second is 180 degrees, so 0.5 s gives 90; the 5 degrees allowed are about 0.03
    // s of turning.
    EXPECT_NEAR(ring->getRotation(), 90.0f, 5.0f);
    node->removeFromParent();
}

TEST_F(StoryDialogTest, ATallTextKeepsItsTopEdgeAt260) {
    auto d = GuideDialogLayer::create();
    auto label = std::dynamic_pointer_cast<engine::Label>(d->label());
    d->setDialogString("one short line");
    EXPECT_FLOAT_EQ(label->getPosition().y, GuideDialogLayer::kTextCentreY);
    std::string tall;
    for (int i = 0; i < 14; ++i) tall += "line " + std::to_string(i) + "\n";
    d->setText(tall);
    const float h = label->getContentSize().height;
    // Makes sure the text is really tall, since a short one stays centred at kTextCentreY and
    // would not reach the other placement.
    ASSERT_GT(h, 260);
    // The label's position is its centre, so the top edge lies h / 2 above it: a text 300 high has
    // its centre 150 below kTextTop.
    EXPECT_FLOAT_EQ(label->getPosition().y + h / 2, GuideDialogLayer::kTextTop);
}

TEST_F(StoryDialogTest, AMissingChapterRowEndsTheGuideAndOnlyTheOpeningResumesTheQueue) {
    const struct {
        const char* guide;
        bool resumes;
    } cases[] = {{"Chapter", true}, {"ChapterEnded", false}};
    for (const auto& k : cases) {
        // Paused anew on each pass, because the first guide leaves the queue alive and the second
        // must be seen to leave it paused.
        LayerManager::popChain().pause();
        // Opened before the guide starts and made anew per guide, so the message found belongs to
        // this pass.
        engine::LogCapture log;
        manager().startGuide(k.guide, engine::Value::record({{"chapterId", 99}}));
        EXPECT_TRUE(log.contains("chapter 99")) << k.guide;
        EXPECT_EQ(guideNode(), nullptr) << k.guide;
        EXPECT_EQ(manager().getStatus(), "idle") << k.guide;
        EXPECT_EQ(LayerManager::popChain().status() == korvane::PopChain::ALIVE, k.resumes) << k.guide;
    }
    // Checks every recorded request, whatever its id: neither guide reports a chapter that it
    // could not play.
    EXPECT_TRUE(sent.empty());
}

TEST_F(StoryDialogTest, OnlyTheFirstThreeChaptersHaveATitlePicture) {
    for (int chapter : {1, 2, 3}) EXPECT_FALSE(GuideView::chapterTitlePicture(chapter).empty()) << chapter;
    for (int chapter : {4, 5, 0}) EXPECT_TRUE(GuideView::chapterTitlePicture(chapter).empty()) << chapter;
    // The flag picks the part: true gives the opening talks, false the closing ones, and the two
    // ranges do not overlap.
    EXPECT_EQ(GuideView::storyTalks(1, true), talks(101, 104));
    EXPECT_EQ(GuideView::storyTalks(1, false), talks(105, 108));
}

// A reconnect's reset empties the start-up queue after its enter-game queued the story: the main scene's
// entry queues it again, and only then.
TEST_F(StoryDialogTest, AChapterStoryDroppedByAResetIsQueuedAgainOnce) {
    LayerManager::init();  // the queue the registry makes at start-up
    auto& player = korvane::Player::instance();
    // With id 1 and value 0, entering the game queues exactly one story, which the sizes below
    // rely on.
    auto* status = c->mutable_storyquests()->mutable_storychapterstatus();
    status->set_id(1);
    status->set_value(0);
    // Hands over a fresh copy of the record each time, so that every login gets a message of its
    // own.
    auto enterGame = [&] { player.onEnterGameRet(std::make_shared<korvane::CharInfoProto>(*c)); };

    enterGame();  // a normal login
    EXPECT_EQ(LayerManager::popChain().size(), 1u);
    // The story is still waiting in the queue, so asking again must refuse and must not add a
    // second one.
    EXPECT_FALSE(player.requeueDroppedChapterStory());
    EXPECT_EQ(LayerManager::popChain().size(), 1u);

    enterGame();  // a reconnect: enter-game, then the reset
    LayerManager::reSet();
    EXPECT_EQ(LayerManager::popChain().size(), 0u);
    EXPECT_TRUE(player.requeueDroppedChapterStory());
    EXPECT_EQ(LayerManager::popChain().size(), 1u);
    // The first call has already put the story back, so a repeated entry to the main scene does
    // not double it.
    EXPECT_FALSE(player.requeueDroppedChapterStory());

    LayerManager::reSet();  // a logout drops it; the next login's enter-game queues it itself
    enterGame();
    EXPECT_FALSE(player.requeueDroppedChapterStory());
    EXPECT_EQ(LayerManager::popChain().size(), 1u);

    // The story that ran is not queued again by a later reset.
    auto step = LayerManager::popChain().first();
    ASSERT_TRUE(step);
    // Runs the queued step by hand in place of the queue; from then on the story counts as run,
    // and the reset below has nothing to bring back.
    step();
    LayerManager::reSet();
    EXPECT_FALSE(player.requeueDroppedChapterStory());
}

}  // namespace
