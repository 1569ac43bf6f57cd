#pragma once
// The shared utility table's rules that open something on screen.
#include <memory>

#include "engine/scene/Node.h"

namespace korvane::UtilTools {

// Shows the build-worker offer (UtilTools::buildWorkerOffer) on the parent: a confirmation box that buys the
// worker (or opens the not-enough-gold popup), or the notice that a higher VIP level or nothing more is
// available.
void buildCountTips(const std::shared_ptr<engine::Node>& parent);

}  // namespace korvane::UtilTools
