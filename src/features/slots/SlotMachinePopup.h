#pragma once
// The paid slot machine of the tank slot and the spare-part slot activities: each spin costs gold (checked
// locally first), the server picks the three symbols, the client claims them as soon as the reels stop, and a
// second after the server confirms the claim the machine is ready for the next spin.
#include <memory>
#include <random>

#include "engine/core/Value.h"
#include "proto/ExternalCommonProtocol.pb.h"
#include "src/features/slots/SlotReels.h"
#include "src/ui/ViewBase.h"
#include "src/core/event/EventDispatcher.h"
#include "src/core/event/Subscriptions.h"

namespace korvane {

class SlotMachinePopup : public ViewBase {
public:
    // [kind (1 tank slot, 2 spare-part slot), the activity's brief]; any other kind throws and makes no popup.
    explicit SlotMachinePopup(const engine::Value& args);
    void onEnter() override;
    void onExit() override;
    // Run, in the order added, when the popup leaves the scene.
    void pushOnShutCalls(std::function<void()> call) { pushExitCall(std::move(call)); }

    int slotId() const { return slotId_; }
    // The activity's brief the hub passed; null when none was.
    const std::shared_ptr<proto::NormalActivityBriefProto>& brief() const { return brief_; }
    int price() const;
    // The filler range: 300 for the tank slot, the table's row count for the spare-part slot.
    int virtualTotalSymbol() const;
    // A symbol id's reward-text entry: the table's row up to its row count, a made-up tank card above it.
    std::string rewardTextOf(int symbolId);
    slots::SlotMachine& machine() { return *machine_; }
    bool ready2GetReward() const { return ready2GetReward_; }
    void onSpinResultFromServer(int kind, int reel1, int reel2, int reel3);
    void onClaimedReward(int kind);

private:
    void spin();
    void onSpinResult(EventDispatcher&, const EventDispatcher::Args& args);
    void onClaimed(EventDispatcher&, const EventDispatcher::Args& args);
    void onSlotSpinEnd();
    void claim();
    void slotReset();
    void showButton(bool on);

    int slotId_ = 0;
    std::shared_ptr<proto::NormalActivityBriefProto> brief_;
    const char* table_ = "";
    std::unique_ptr<slots::SlotMachine> machine_;
    std::mt19937 random_{std::random_device{}()};
    bool ready2GetReward_ = false;
    bool resultTaken_ = false;  // a spin's result arrived and its claim is not sent yet
    Subscriptions events_;
};

}  // namespace korvane
