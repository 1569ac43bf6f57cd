#pragma once
// The prompt a gold purchase opens when the gold falls short: the gold and VIP level held when it opened,
// the first-recharge reward (to every player) and the way to the recharge centre. Each opening is a new
// popup; it listens to nothing.
#include "engine/core/Value.h"
#include "src/ui/ViewBase.h"

namespace korvane {

class GoldNotEnoughLayer : public ViewBase {
public:
    // {} or {Info}, which is not read.
    explicit GoldNotEnoughLayer(const engine::Value& args = {});
};

}  // namespace korvane
