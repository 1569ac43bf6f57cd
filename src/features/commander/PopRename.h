#pragma once
// The rename popup: the rename card held, the new name, a confirmation that shows it, and the request that
// spends the card. The server decides; the player model shows its answer.
#include <string>

#include "engine/core/Value.h"
#include "src/ui/ViewBase.h"

namespace korvane {

class PopRename : public ViewClass<> {
public:
    explicit PopRename(const engine::Value& args = {});
    void initNeedItemInfo();
    void showInputMode();
    void showConfirmMode(const std::string& name);
    bool confirming() const { return confirming_; }
    // The buttons' taps.
    void sure();
    void confirmName();
    void cancel();

private:
    bool confirming_ = false;
};

}  // namespace korvane
