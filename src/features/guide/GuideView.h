#pragma once
// The guide node: the one full-screen node "guideNode" on the running scene (draw order 20) that takes every
// touch and carries the running guide's overlays. It runs the screen guides' step lists, the world map's
// first-visit tour, and holds the red alert frame.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Value.h"
#include "engine/ui/Layout.h"
#include "src/features/game_world/WorldGuideMap.h"
#include "src/features/guide/GuideConfig.h"

namespace korvane {

class GuideView : public engine::ui::Layout {
public:
    static constexpr int kWorldGuideSteps = 27;
    static constexpr float kDetailRetrySeconds = 1;
    static constexpr int kCastleX = 40, kCastleY = 40;

    static std::shared_ptr<GuideView> create();

    // Runs the step list of that name from its first step; without a list the node removes itself and the
    // guide ends.
    void showGuideDialogAssembly(const std::string& name);
    // The world map's tour of 27 steps, from step 1.
    void showWorldGuide();

    // The novice tutorial from phase `step` (1 the first battle, 2 the return home, 3 the reinforcements);
    // any other step finishes it at once.
    void showGuide(int step);
    static constexpr int kNoviceChapter = 101, kDefaultNoviceInstance = 1001;
    // The tutorial's battle: the first mission of its chapter in the mission table.
    static int noviceInstance();
    static constexpr float kAfterBattleSeconds = 2, kPhaseGapSeconds = 0.1f;

    // The opening story of a chapter: poster, talks, then the story-chapter window, whose closing runs
    // `endCall`. The closing story: talks only.
    void showNewChapterStory(int chapterId, std::function<void()> endCall);
    void showChapterFinishedStory(int chapterId);
    bool getPosterVisable() const { return posterVisible_; }
    engine::NodePtr poster() const { return poster_; }
    // Plays cinematic `id` (108 on the dominion map, the others on the staged world map) and returns its
    // length in seconds; 0 for a number without a cinematic.
    float showPredefineAnimation(int id);
    static constexpr int kDominionCinematic = 108;
    static constexpr float kDominionCinematicSeconds = 10;
    static constexpr float kPosterZoomSeconds = 2, kPosterHoldSeconds = 4, kPosterFadeSeconds = 2;
    static constexpr float kPosterScale = 1.2f;
    // The chapter's title picture on the poster; empty for chapters without one.
    static std::string chapterTitlePicture(int chapterId);
    // The talk row ids of a chapter's opening (`start`) or closing story, each with its row; none when the
    // chapter or one of its rows is missing.
    static std::optional<std::vector<std::int64_t>> storyTalks(int chapterId, bool start);

    void showAlertFrame();
    void removeAlertFrame();
    engine::NodePtr alertFrame() const { return alert_; }

    // Steps of the running list not shown yet; the world tour's current step.
    std::size_t stepsLeft() const { return makers_.size(); }
    int worldStep() const { return worldStep_; }

private:
    void init();
    void nextStep();
    void endGuide();
    void addStep(const GuideConfig::Step& step);
    void worldNext();
    void runWorldStep(int step);
    void waitForCastle();

    // Shows talk `ids[index]` and, on its tap, the next; `done` after the last.
    void playTalks(std::shared_ptr<std::vector<std::int64_t>> ids, std::size_t index, std::function<void()> done);
    // The story dialogue without a talk row, the secretary speaking `text`; its tap runs `then`.
    void secretaryTalk(const std::string& text, std::function<void()> then);
    void clearOverlays();
    void abandonStory(int chapterId, bool opening);
    void makePoster(int chapterId, std::function<void()> then);
    void endOpeningStory(int chapterId, std::function<void()> endCall);
    void endClosingStory(int chapterId);
    void noviceFirstBattle();
    void noviceTapMission();
    void noviceAfterBattle();
    void noviceReturnHome();
    void noviceReinforcements();
    void noviceFinish();
    void afterGap(float seconds, const std::string& key, std::function<void()> step);

    std::vector<GuideConfig::Step> makers_;
    bool posterVisible_ = false;
    engine::NodePtr poster_;
    std::uint64_t posterSound_ = 0;
    int worldStep_ = 0;
    engine::NodePtr alert_;
    std::uint64_t alarm_ = 0;
};

}  // namespace korvane
