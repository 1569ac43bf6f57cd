#pragma once
// Drag-to-swap over a list of nodes: a tap on a node reports a hit, a drag of one node onto another swaps
// their places with a short slide. The equipment screen's position buttons use it as it is; the troop view
// tests and swaps its own way through the two hooks.
#include <functional>
#include <memory>
#include <vector>

#include "engine/scene/Node.h"
#include "engine/scene/Touch.h"
#include "engine/ui/Widget.h"

namespace korvane {

class PermutateController {
public:
    static constexpr float kTapTolerance = 10;
    static constexpr float kSlideSeconds = 0.2f;
    enum class Mode { None, Hit, Move };

    using HitCallback = std::function<void(engine::Node& node, engine::ui::TouchEventType)>;
    // Whether the node holds the touch's screen point; default: the node's rectangle in its parent, the
    // parent's coordinates being the screen's.
    using Contains = std::function<bool(const engine::Node& node, engine::Vec2 screenPoint)>;
    // Swaps slots i and j (0-based), homes included; default: the homes and the list entries.
    using Swapper = std::function<void(std::size_t i, std::size_t j)>;

    static std::shared_ptr<PermutateController> create() { return std::make_shared<PermutateController>(); }
    ~PermutateController();

    // Records the nodes' homes and registers the drag listener on the holder.
    void init(std::vector<engine::NodePtr> nodes, engine::NodePtr holder);
    void setHitCallback(HitCallback fn) { hitCallback_ = std::move(fn); }
    void onSwap(std::function<void(std::size_t i, std::size_t j)> fn) { onSwap_ = std::move(fn); }
    void onSwapActionEnd(std::function<void()> fn) { onSwapActionEnd_ = std::move(fn); }
    void setContains(Contains fn) { contains_ = std::move(fn); }
    void setSwapper(Swapper fn) { swapper_ = std::move(fn); }
    // The order the touch begin tries the nodes in (default: the present slot order).
    void setHitOrder(std::vector<engine::Node*> order) { hitOrder_ = std::move(order); }
    void setEnabled(bool on);

    std::vector<engine::NodePtr>& units() { return units_tab; }
    std::vector<engine::Vec2>& homes() { return homes_; }
    engine::Node* touched() const { return units_touched; }
    Mode mode() const { return mode_; }

private:
    bool began(engine::Touch& touch);
    void moved(engine::Touch& touch);
    void ended(engine::Touch& touch);
    void slideHome();
    void defaultSwap(std::size_t i, std::size_t j);

    std::vector<engine::NodePtr> units_tab;
    std::vector<engine::Vec2> homes_;  // slot_pos of the node at each position
    std::vector<engine::Node*> hitOrder_;
    std::weak_ptr<engine::Node> touchHolder;
    engine::Node* units_touched = nullptr;
    Mode mode_ = Mode::None;
    std::shared_ptr<engine::EventListenerTouchOneByOne> listener_;
    HitCallback hitCallback_;
    std::function<void(std::size_t, std::size_t)> onSwap_;
    std::function<void()> onSwapActionEnd_;
    Contains contains_;
    Swapper swapper_;
};

}  // namespace korvane
