#pragma once
// The gift code popup: the code typed (as read when the keyboard last left the field) goes to the server as
// it is; the answer is a notice, and the popup stays open with the code for another try.
#include <string>

#include "engine/core/Value.h"
#include "src/ui/ViewBase.h"
#include "src/core/event/EventDispatcher.h"
#include "src/core/event/Subscriptions.h"

namespace korvane {

class CDKeyLayer : public ViewBase {
public:
    explicit CDKeyLayer(const engine::Value& args = {});
    void onEnter() override;
    void onExit() override;
    const std::string& editText() const { return editText_; }

protected:
    void redeem();

private:
    void success(EventDispatcher& d, const EventDispatcher::Args& a);
    void faild(EventDispatcher& d, const EventDispatcher::Args& a);
    std::string editText_;
    Subscriptions events_;
};

}  // namespace korvane
