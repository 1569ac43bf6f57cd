#pragma once
// The welfare rules. The welfare page keeps its way in hidden; the popup shows its texts and closes.
#include "engine/core/Value.h"
#include "src/ui/ViewBase.h"

namespace korvane {

class WelfareRulesPopup : public ViewBase {
public:
    explicit WelfareRulesPopup(const engine::Value& args = {});
};

}  // namespace korvane
