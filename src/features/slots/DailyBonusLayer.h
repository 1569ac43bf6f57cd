#pragma once
// The free daily slot of the start-up popups: one spin a server day, whose three symbols the server picks; the
// rewards are claimed as soon as the third reel stops, and only then does a tap close the popup.
#include <memory>

#include "engine/core/Value.h"
#include "src/features/slots/SlotReels.h"
#include "src/ui/ViewBase.h"
#include "src/core/event/EventDispatcher.h"
#include "src/core/event/Subscriptions.h"

namespace korvane {

class DailyBonusLayer : public ViewBase {
public:
    // The argument is not read.
    explicit DailyBonusLayer(const engine::Value& args = {});
    void onEnter() override;
    void onExit() override;

    slots::SlotMachine& machine() { return *machine_; }
    bool ready2GetReward() const { return ready2GetReward_; }
    void onSpinResultFromServer(int day, int reel1, int reel2, int reel3);

protected:
    // Spins the reels, or leaves once the spin's reward is shown.
    void spinOrLeave();

private:
    void onSpinResult(EventDispatcher&, const EventDispatcher::Args& args);
    void onSlotSpinEnd();

    std::unique_ptr<slots::SlotMachine> machine_;
    bool ready2GetReward_ = false;
    Subscriptions events_;
};

}  // namespace korvane
