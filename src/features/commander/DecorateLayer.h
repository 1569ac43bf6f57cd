#pragma once
// The rank-experience boost: four offers of rank experience, one boost a server day. The screen checks the
// rank cap, the day and the price and sends the chosen offer; the server applies it.
#include "engine/core/Value.h"
#include "src/ui/ViewBase.h"
#include "src/core/event/EventDispatcher.h"
#include "src/core/event/Subscriptions.h"

namespace korvane {

class DecorateLayer : public ViewClass<> {
public:
    explicit DecorateLayer(const engine::Value& args = {});
    void onEnter() override;
    void onExit() override;
    // The buttons bright when no boost was bought today (a stored day before today), greyed otherwise.
    void updateList();
    // The tap on offer `flag` (0 to 3).
    void buy(int flag);

private:
    void decorateSucceeded(EventDispatcher&, const EventDispatcher::Args&);
    Subscriptions events_;
};

}  // namespace korvane
