#pragma once
// A read-only table of what each legion rank may do, with the members of each rank against its cap, as
// the legion record stood when it opened.
#include "src/ui/ViewBase.h"

namespace korvane {

class PopupLegionPrivilege : public ViewClass<> {
public:
    explicit PopupLegionPrivilege(const engine::Value& args = {});
};

// The leader's rename of the legion, paid with one rename item: input mode, then confirm mode with the
// new name. The server's answer reaches the player model, not this popup.
class PopLegionRename : public ViewClass<> {
public:
    explicit PopLegionRename(const engine::Value& args = {});
    bool confirming() const { return confirming_; }
    void showInputMode();
    void showConfirmMode(const std::string& name);
    void sure();
    void confirmName();

private:
    void showItemCard();
    bool confirming_ = false;
};

}  // namespace korvane
