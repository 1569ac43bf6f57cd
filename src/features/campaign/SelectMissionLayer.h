#pragma once
// The mission path of one chapter: its missions as icons on a zig-zag path up the chapter's picture, with
// the stars won on each and the mission to play next marked; a tap opens the mission popup, and the server's
// battle result comes back here to be replayed before the path follows it. The chapter menu lies over it.
// The icons (`Mission`) stand on kPathPlaces path places; the tutorial uses its one-shot scroll callback. The
// chapter menu SelectMissionMenu is its child, the star-box window RewardLayer the menu's. A tap opens the mission
// popup ("Popup05", MissionInfoPopup) with LayerManager::makeScreen and the mission's row, as the path's own child.
#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Value.h"
#include "engine/ui/Layout.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Widgets.h"
#include "src/ui/ViewBase.h"
#include "src/core/event/EventDispatcher.h"
#include "src/core/event/Subscriptions.h"

namespace korvane {

class SelectMissionMenu;

// One mission on the path, made from its InstanceConfig row.
class Mission : public engine::ui::Layout {
public:
    static constexpr float kSide = 150, kLargest = 200, kSmallest = 100;

    explicit Mission(nlohmann::json row);
    const nlohmann::json& misData() const { return misData_; }
    std::int64_t instanceId() const;
    engine::ui::Button* mainButton() const { return button_.get(); }
    void showStarNum(int n);
    int starNum() const { return stars_; }
    void showTargetTag();
    void lostTargetTag();
    bool isTarget() const { return target_; }
    // Points the arrow from this icon toward `next` (both in the path's space).
    void pointTo(engine::Vec2 from, engine::Vec2 next);
    void dropArrow();  // the last icon of the path points nowhere
    engine::Node* arrow() const { return arrow_.get(); }
    engine::Node* ring() const { return ring_.get(); }
    engine::Node* pointer() const { return pointer_.get(); }
    engine::Node* starPanel() const { return starPanel_.get(); }

private:
    float placePictures();
    void addNameAndMarks(float side);
    nlohmann::json misData_;
    std::shared_ptr<engine::ui::Button> button_;
    std::shared_ptr<engine::Node> starPanel_, arrow_, ring_, pointer_;
    std::array<std::shared_ptr<engine::Node>, 3> starNodes_{};
    int stars_ = 0;
    bool target_ = false;
};

class SelectMissionLayer : public ViewClass<ViewBase> {
public:
    static constexpr int kPathPlaces = 12;
    static constexpr float kScrollSeconds = 0.2f;

    explicit SelectMissionLayer(const engine::Value& args = {});

    // Path position i (1 to 12) on a picture of height h.
    static engine::Vec2 pathPosition(int i, float h);

    // Scrolls the path to icon n (from 1); nothing when there is no such icon.
    void scrollToMission(int n);
    // Runs once, when the timer of the latest scrollToMission ends.
    void registScrollToMissionEndedCallback(std::function<void()> fn) { scrollEnded_ = std::move(fn); }
    void refreshPath();
    void onMissionTap(std::size_t index);

    int chapterId() const { return chapterId_; }
    const nlohmann::json& chapterData() const { return chapterData_; }
    const std::vector<std::shared_ptr<Mission>>& misTable() const { return misTable_; }
    // The icon tapped last; the tutorial sets it itself before it sends the first battle.
    std::shared_ptr<Mission> selectedMission;
    std::shared_ptr<SelectMissionMenu> menu() const { return menu_; }
    engine::ui::ScrollView* scrollView() const { return scroll_.get(); }

    void onEnter() override;
    void onExit() override;

private:
    void onBattleFinished(const EventDispatcher::Args& args);

    nlohmann::json chapterData_;
    int chapterId_ = 0;
    float pathHeight_ = 0;
    std::vector<std::shared_ptr<Mission>> misTable_;
    std::shared_ptr<SelectMissionMenu> menu_;
    std::shared_ptr<engine::ui::ScrollView> scroll_;
    std::function<void()> scrollEnded_;
    Subscriptions events_;
};

}  // namespace korvane
