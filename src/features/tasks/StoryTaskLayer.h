#pragma once
// The story chapter window: the chapter's five quests with go, claim and info, its progress and its reward.
// A popup on the scene view, never stacked.
#include <memory>
#include <optional>
#include <vector>

#include "engine/core/Value.h"
#include "src/ui/ViewBase.h"
#include "src/core/event/EventDispatcher.h"
#include "src/core/event/Subscriptions.h"

namespace korvane {

class StoryTaskLayer : public ViewClass<> {
public:
    explicit StoryTaskLayer(const engine::Value& args = {});
    // Redraws from the model; `claimed` the id the server just confirmed.
    void refresh(std::optional<int> claimed = std::nullopt);
    int chapter() const { return chapter_; }
    void onEnter() override;
    void onExit() override;

private:
    void onProgress(EventDispatcher&, const EventDispatcher::Args&);
    void onClaimed(EventDispatcher&, const EventDispatcher::Args&);
    void onNewChapter(EventDispatcher&, const EventDispatcher::Args&);
    void fillRewards();
    void close();

    int chapter_ = 0;
    Subscriptions events_;
};

// The chapter reward animation; its end starts the chapter's closing story.
class StoryRewardLayer : public ViewBase {
public:
    // The chapter id, as a number or {chapterId}.
    explicit StoryRewardLayer(const engine::Value& args = {});
    int chapter() const { return chapter_; }
    // Seconds from creation to the closing story, for n reward cells.
    static float endSeconds(std::size_t cells) { return 5.2f + 0.15f * static_cast<float>(cells); }

private:
    std::vector<engine::NodePtr> addCells(engine::Vec2 centre, float& cellTop);
    void play(const engine::NodePtr& picture, const std::vector<engine::NodePtr>& cells);

    int chapter_ = 0;
};

}  // namespace korvane
