#include "src/ui/animation/CustomAction.h"

#include <algorithm>

#include "engine/scene/Action.h"
#include "engine/scene/Label.h"
#include "engine/ui/Widgets.h"
#include "src/core/app/UtilFormats.h"
#include "src/core/model/Player.h"
#include "src/ui/ViewNodes.h"

namespace korvane::CustomAction {
namespace {

using viewnodes::setText;

// Runs `step` on the node at once and then every period, for as long as the node's actions run.
void every(const engine::NodePtr& node, float period, std::function<void(engine::Node&)> step) {
    if (!node) return;
    step(*node);
    // The node owns the action, so the lambda keeps a raw pointer; holding the NodePtr here would
    // form an ownership cycle.
    engine::Node* target = node.get();
    node->runAction(engine::RepeatForever::create(engine::Sequence::create(
        engine::DelayTime::create(period), engine::CallFunc::create([target, step] { step(*target); }))));
}

}  // namespace

std::function<double()>& serverClock() {
    static std::function<double()> clock = [] { return static_cast<double>(Player::instance().getServerTime()); };
    return clock;
}

void TimeChange(const engine::NodePtr& label, double endTime, float period) {
    every(label, period, [endTime](engine::Node& n) { setText(&n, UtilTools::formatTime(endTime - serverClock()())); });
}

void TimeIncrease(const engine::NodePtr& label, double startTime, float period) {
    every(label, period,
          [startTime](engine::Node& n) { setText(&n, UtilTools::formatTime(serverClock()() - startTime)); });
}

void BarProgress(const engine::NodePtr& bar, double startTime, double endTime, double, float period) {
    every(bar, period, [startTime, endTime](engine::Node& n) {
        const double span = endTime - startTime;
        // With start 100, end 200 and now 150 this gives 0.5. An empty or reversed span skips the
        // division: the bar is full from endTime on and empty before it.
        const double p = span > 0 ? (serverClock()() - startTime) / span : (serverClock()() >= endTime ? 1 : 0);
        n.setScaleX(static_cast<float>(std::clamp(p, 0.0, 1.0)));
    });
}

}  // namespace korvane::CustomAction
