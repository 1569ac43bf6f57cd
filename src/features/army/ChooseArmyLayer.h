#pragma once
// The tank-count picker: fills one empty slot of a formation with one of the base's idle tank stacks that
// the formation does not use yet, up to the per-slot maximum, and hands the unit to the caller.
#include <memory>
#include <vector>

#include "engine/core/Value.h"
#include "engine/ui/Widgets.h"
#include "src/ui/ViewBase.h"
#include "src/features/army/ArmyRules.h"

namespace korvane {

class ChooseArmyLayer : public ViewClass<ViewBase> {
public:
    // {tanksReady: list of troop units, index: the slot, callback: called with the chosen unit}
    explicit ChooseArmyLayer(const engine::Value& args = {});

    int maxTanks() const { return maxTanks_; }
    const std::vector<army::Offer>& offers() const { return offers_; }
    // The selected card's place in the offer list, -1 for none.
    int selected() const { return selected_; }
    int chosenCount() const { return count_; }
    int selectionMaximum() const { return most_; }
    // The card of an offer (1-based, as its tag).
    engine::NodePtr card(int tag) const;

    void select(int tag);
    void setFromSlider(int percent);
    void change(int by);
    void ok();

private:
    void showCount();
    void close();

    int maxTanks_ = 0;
    std::vector<army::Offer> offers_;
    std::vector<engine::NodePtr> cards_;
    int selected_ = -1;
    int count_ = 0;
    int most_ = 0;
    int index_ = 0;
    engine::Value callback_;
};

}  // namespace korvane
