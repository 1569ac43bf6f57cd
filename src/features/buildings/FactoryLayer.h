#pragma once
// The screen of the resource buildings (iron, copper and oil fields, silicon and diamond plots) and the
// storages: the upgrade page, plus the building's picture and yield description, building a silicon or
// diamond plot that has none yet, and demolishing a field. The callback tells the outside view.
#include "src/features/buildings/UpgradePage.h"
#include "src/core/event/Subscriptions.h"

namespace korvane {

class FactoryLayer : public UpgradePage {
public:
    static const UpgradePageRules& rules();
    // {level (number or text), instId, posId, id, callback}
    explicit FactoryLayer(const engine::Value& args = {});

    void onEnter() override;
    void onExit() override;
    // The types whose page offers demolition.
    static bool canDemolish(int type) { return type >= 1 && type <= 3; }
    // The description's text as built last (tests read it).
    const std::string& description() const { return description_; }

protected:
    void onLevelUpPassed() override;
    void onUpgradeFinishedHere() override;
    void setUpgradingState(bool on) override;

private:
    void refreshBuildingDescription();
    // Asks before the field goes; the button stays off until the answer.
    void demolish();
    void onAdded(EventDispatcher&, const EventDispatcher::Args& a);
    void onRemoved(EventDispatcher&, const EventDispatcher::Args& a);
    bool isPlot() const;

    bool deleteAllowed_ = false;  // a level-0 page offers demolition only after an upgrade ended
    bool buildSent_ = false;
    std::string description_;
    std::shared_ptr<engine::Node> descriptionText_;
    Subscriptions events_;
};

}  // namespace korvane
