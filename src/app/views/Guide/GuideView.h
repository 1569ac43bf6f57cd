#pragma once
// The guide node: the one full-screen node "guideNode" on the running scene (draw order 20) that takes every
// touch and carries the running guide's overlays. It runs the screen guides' step lists, the world map's
// first-visit tour, and holds the red alert frame.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Value.h"
#include "engine/ui/Layout.h"
#include "src/app/views/Guide/GuideConfig.h"

namespace korvane {

// What the world-map tour asks of the world map view, filled by the world map when it loads; until then the
// map does not move and no castle detail comes.
struct WorldGuideMap {
    std::function<void(int x, int y)> gotoTile;
    // The node record the world map keeps for the cell at (x, y) once its full information came; null without.
    std::function<engine::Value(int x, int y)> cellDetail;
    static WorldGuideMap& instance();
};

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

    std::vector<GuideConfig::Step> makers_;
    int worldStep_ = 0;
    engine::NodePtr alert_;
    std::uint64_t alarm_ = 0;
};

}  // namespace korvane
