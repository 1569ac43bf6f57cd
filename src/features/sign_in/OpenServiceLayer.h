#pragma once
// The cumulative sign-in calendar: a window of five days from the first unclaimed one, moved three days at a
// time by dragging the list past its ends. Rewards are claimed one at a time in day order; the server decides
// which day a claim takes, so only that day's row offers the claim.
#include <memory>
#include <vector>

#include "engine/core/Value.h"
#include "engine/ui/ScrollView.h"
#include "src/features/sign_in/SignInRules.h"
#include "src/ui/ViewBase.h"
#include "src/core/event/EventDispatcher.h"
#include "src/core/event/Subscriptions.h"

namespace korvane {

class OpenServiceLayer : public ViewClass<> {
public:
    // The argument is not read.
    explicit OpenServiceLayer(const engine::Value& args = {});
    void onEnter() override;
    void onExit() override;

    std::shared_ptr<engine::ui::ListView> list() const { return list_; }
    sign_in::Window window() const { return window_; }
    // The list's bounce at its bottom and at its top.
    void draggedPastBottom();
    void draggedPastTop();
    void claim();

private:
    void showRows();
    void onReceived(EventDispatcher&, const EventDispatcher::Args&);

    std::shared_ptr<engine::ui::ListView> list_;
    engine::ui::WidgetPtr model_;
    std::vector<std::vector<engine::Value>> cards_;  // by day from 0, by slot
    sign_in::Window window_;
    Subscriptions events_;
};

}  // namespace korvane
