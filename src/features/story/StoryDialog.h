#pragma once
// The story dialogue: one talk of a chapter story or of the novice tutorial over a dimmed screen, with the
// speaker's figure and name and one paragraph of text; a tap (after a short grace) removes it and runs its
// callback. A talk row that names a cinematic hides the window, plays the cinematic on the guide node and ends
// by itself when the cinematic's time is up.
//
// The guide manager hands "Chapter", "ChapterEnded" and "Novice" to the guide node: StoryChapter.cpp plays a
// chapter's opening story (poster, talks, then the story-chapter window, whose closing resumes the start-up queue)
// and its closing story; NoviceGuide.cpp the tutorial's three phases (its battle is the first mission of chapter
// 101 in "InstanceConfig"). Every talk is one of these windows; it reads "StoryTalkConfig" as the table stood at its
// first use, and a row whose TalkId is kFirstCinematic or more plays a cinematic on the staged map (108: the dominion
// map, DominionWar::runGuideAnimation108). The window and the screen guides' secretary talk share DialogueWindow.h.
// A missing chapter or talk row ends the guide. A chapter story that a reset dropped is queued again when the main
// scene is entered (Player::requeueDroppedChapterStory). The test server keeps the tutorial's step
// (areas/Guides.cpp), wins its battle while the first phase is due (areas/Campaign.cpp) and moves the chapter on
// (areas/Tasks.cpp); testserver/scenarios/story.json is a new player whose chapter 1 opening story is due.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/ui/Layout.h"
#include "src/features/guide/DialogueWindow.h"

namespace korvane {

class GuideDialogLayer : public engine::ui::Layout {
public:
    static constexpr float kTouchDelay = 0.08f;
    static constexpr std::uint8_t kDimOpacity = 60;
    static constexpr int kFirstCinematic = 100;
    static constexpr float kTextTop = DialogueWindow::kTextTop, kTextCentreY = DialogueWindow::kTextCentreY;

    // Roles of the dialogue; a talk row's TalkId picks one (the commander by the player's gender).
    enum Role { kMaleCommander = 1, kFemaleCommander = 2, kSecretary = 3, kStoryCharacter = 4, kSecondCharacter = 5 };

    // A dialogue for talk row `id`; without an id, or for an id without a row, role 1 and no text.
    static std::shared_ptr<GuideDialogLayer> create(std::optional<std::int64_t> id = std::nullopt);

    void setRole(int role);
    void setDialogString(const std::string& text);
    void setText(const std::string& text) { setDialogString(text); }
    void setTouchCallback(std::function<void()> callback) { callback_ = std::move(callback); }
    void onEnter() override;

    std::int64_t talkId() const { return id_; }
    bool isAnimation() const { return animation_; }
    float animationSeconds() const { return seconds_; }
    int role() const { return role_; }
    engine::NodePtr window() const { return window_; }
    engine::NodePtr label() const { return label_; }
    engine::NodePtr figure() const { return figure_; }

    // The role a talk row's TalkId shows: 0 narration and unknown speakers set none.
    static std::optional<int> roleOfSpeaker(std::int64_t talkId, int gender);
    // The talk row as the dialogue reads it: from the table as it stood when a dialogue was first made.
    static std::optional<nlohmann::json> talkRow(std::int64_t id);

private:
    void init(std::optional<std::int64_t> id);
    void finish();

    std::int64_t id_ = 0;
    bool animation_ = false;
    float seconds_ = 0;
    int role_ = 0;
    std::function<void()> callback_;
    engine::NodePtr window_, label_, figure_;
};

}  // namespace korvane
