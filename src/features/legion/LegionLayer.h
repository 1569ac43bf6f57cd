#pragma once
// The legion's base: a large picture in the game-world container with six buildings that open the legion's
// screens, panned with one finger and zoomed with two. It is the legion scene's view, made when that scene
// shows and destroyed when another one does.
// GameWorldLayer::showLegionLayer makes it with LayerManager::makeScreen. Its buildings are the "btn..." children of
// its scroll area; the scroll area's own scrolling is off and the view's one-by-one listener drives legion::LegionTouch
// (LegionLayerTouch.h: tap, pan and pinch modes, the scale limits and the clamps). FieldTrials and LegionHegemony
// are empty pages. Layouts of the legion list, a legion's card, the base and the empty pages:
// tools/gen_legion_layouts.py.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "src/features/legion/LegionLayerTouch.h"
#include "src/ui/ViewBase.h"
#include "src/core/event/EventDispatcher.h"
#include "src/core/event/Subscriptions.h"

namespace engine {
class EventListenerTouchOneByOne;
}
namespace engine::ui {
class ScrollView;
class Text;
class ImageView;
}  // namespace engine::ui

namespace korvane {

class LegionLayer : public ViewBase {
public:
    struct Building {
        std::string node;    // the building's node in the scroll area
        int nameText;        // its board's name
        std::string screen;  // what a tap opens
        engine::Rect touch;  // where it takes taps, in its own coordinates
        bool levelBadge;
    };
    static const std::vector<Building>& buildings();

    explicit LegionLayer(const engine::Value& args = {});
    void onEnter() override;
    void onExit() override;

    // The building a tap opens, by its index in buildings(): blink, then its screen (welfare only with the
    // legion's full information at hand).
    void openBuilding(int index);
    // The building whose touch rectangle holds the screen point, in the scroll area's child order.
    std::optional<int> buildingAt(engine::Vec2 screenPoint) const;

    std::shared_ptr<engine::ui::ScrollView> scroll() const { return scroll_; }
    engine::NodePtr buildingNode(const std::string& name) const;
    const legion::LegionTouch* touch() const { return touch_.get(); }
    // The level a building's badge shows ("--" until known); empty for a building without one.
    std::string levelText(const std::string& building) const;
    bool newsMarkShown() const;

    void refreshNewsMark();
    void refreshUnreadMails();

private:
    void makeBoards();
    void setLevel(const std::string& building, int level);
    void applyTouch();
    void driveTank();
    void onFullInfo(EventDispatcher&, const EventDispatcher::Args& a);
    void onUpgrade(EventDispatcher&, const EventDispatcher::Args& a);
    void onLeft(EventDispatcher&, const EventDispatcher::Args& a);
    void onReadInfo(EventDispatcher&, const EventDispatcher::Args& a);
    void onMailList(EventDispatcher&, const EventDispatcher::Args& a);

    std::shared_ptr<engine::ui::ScrollView> scroll_;
    std::unique_ptr<legion::LegionTouch> touch_;
    std::shared_ptr<engine::EventListenerTouchOneByOne> listener_;
    std::vector<std::pair<std::string, std::shared_ptr<engine::ui::Text>>> levels_;
    std::shared_ptr<engine::ui::ImageView> newsMark_;
    bool pulsing_ = false;
    Subscriptions events_;
};

// An empty legion page: its layout, a close button, and its scroll area at the bottom.
class FieldTrials : public ViewBase {
public:
    explicit FieldTrials(const engine::Value& args = {});
};

// Another empty legion page (not registered).
class LegionHegemony : public ViewBase {
public:
    explicit LegionHegemony(const engine::Value& args = {});
};

}  // namespace korvane
