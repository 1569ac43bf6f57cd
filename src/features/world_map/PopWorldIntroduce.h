#pragma once
// The world map's introduction: three tabs (attack, gathering, cooperation) with their bullet texts and a
// looping picture of a plane flying from the player's base to the target and back; the help button closes it
// and starts the world map's tour.
#include <array>
#include <memory>
#include <string>

#include "engine/core/Value.h"
#include "engine/scene/Sprite.h"
#include "src/ui/ViewBase.h"

namespace korvane {

class PopWorldIntroduce : public ViewClass<> {
public:
    // One turn of the attack and gathering pictures: out, strike, leave, plunder, back home, gain.
    static constexpr float kTurnSeconds = 14;
    explicit PopWorldIntroduce(const engine::Value& args = {});
    void onEnter() override;
    void switchPage(int n);
    int currentPage() const { return page_; }
    engine::Node* page(int n) const { return pages_[static_cast<std::size_t>(n - 1)].get(); }
    // A page's pictures by name: "home", "target", "marker", "plane", "shadow" (pages 1 and 2) and the
    // explosion points "boom1" to "boom3"; rising resource icons are named "resource".
    std::shared_ptr<engine::Sprite> sprite(int n, const std::string& name) const;

protected:
private:
    struct Flight {
        std::shared_ptr<engine::Sprite> home, target, marker, plane, shadow;
        std::array<std::shared_ptr<engine::Sprite>, 3> booms;
        std::string targetFrame;  // the target's picture in the start pose
        std::string struckFrame;  // its picture once struck; empty: it keeps its own
    };
    engine::NodePtr buildPage(int n);
    void resetPage(int n);
    void resetPose(int n);
    void startPage(int n);
    std::shared_ptr<engine::Action> turn(int n);
    void setBullets(int tab);

    std::array<engine::NodePtr, 3> pages_;
    std::array<Flight, 3> flights_;
    int page_ = 0;
    float w_ = 100;
};

}  // namespace korvane
