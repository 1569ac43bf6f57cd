#pragma once
// The heads-up display's foldable task bars: the quest bar shows the next ordinary quest and claims or goes
// to it; the story bar shows the story chapter's line and opens the chapter window.
#include <memory>
#include <optional>

#include "engine/core/Value.h"
#include "engine/ui/Layout.h"
#include "engine/ui/Widgets.h"
#include "proto/ExternalCommonProtocol.pb.h"
#include "src/core/event/EventDispatcher.h"
#include "src/core/event/Subscriptions.h"

namespace korvane {

class StyledRichText;

class TaskGuide : public engine::Node {
public:
    enum class Status { Opened = 1, Folded = 2, ToOpen = 3, ToFold = 4 };
    static constexpr float MinWidth = 0;

    // {isStory = true} makes the story bar; anything else the quest bar.
    explicit TaskGuide(const engine::Value& options = {});
    bool isStory() const { return story_; }
    Status status() const { return status_; }
    float width() const;
    float maxWidth() const { return story_ ? 384.0f : 450.0f; }
    const std::optional<proto::QuestProto>& task() const { return task_; }
    std::shared_ptr<engine::ui::Button> foldButton() const { return foldButton_; }
    std::shared_ptr<engine::ui::Layout> bar() const { return box_; }
    // The story bar's name line.
    std::string nameLine() const;

    void refreshTaskStatus();
    void refreshStoryTaskStatus();
    void open();
    void fold();
    void refreshStatus();

    void onEnter() override;
    void onExit() override;
    void update(float dt) override;

private:
    void onQuestEvent(EventDispatcher&, const EventDispatcher::Args&);
    void onStoryEvent(EventDispatcher&, const EventDispatcher::Args&);
    void tapBar();
    void setWidth(float w);
    void setFoldTitle(const std::string& text);

    bool story_ = false;
    Status status_ = Status::Opened;
    std::optional<proto::QuestProto> task_;
    std::shared_ptr<engine::ui::Layout> box_;
    std::shared_ptr<engine::ui::Button> foldButton_;
    std::shared_ptr<engine::ui::ImageView> background_;
    std::shared_ptr<StyledRichText> rich_;
    std::shared_ptr<engine::ui::Text> name_, progress_, title_;
    std::shared_ptr<engine::ui::ImageView> completed_;
    Subscriptions events_;
};

}  // namespace korvane
