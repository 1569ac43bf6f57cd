#pragma once
// Labels and bars kept in step with the server clock: each runs as a repeating action on the node it
// drives, so it ends when that node's actions are stopped or the node goes away.
#include <cstdint>
#include <functional>

#include "engine/scene/Node.h"

namespace korvane::CustomAction {

// The clock the actions read, in server seconds (the player's server time unless a test sets it).
std::function<double()>& serverClock();

// The label shows formatTime(end - now) at once and every period.
void TimeChange(const engine::NodePtr& label, double endTime, float period = 0.5f);
// The label shows formatTime(now - start) at once and every period.
void TimeIncrease(const engine::NodePtr& label, double startTime, float period = 0.5f);
// The bar's horizontal scale is (now - start) / (end - start), held to 0..1; `maximum` is not used.
void BarProgress(const engine::NodePtr& bar, double startTime, double endTime, double maximum = 0, float period = 0.5f);

}  // namespace korvane::CustomAction
