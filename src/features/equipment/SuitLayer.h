#pragma once
// Which suits exist and which one the selected troop position has formed.
#include "engine/core/Value.h"
#include "src/ui/ViewBase.h"
#include "src/features/equipment/EquipRules.h"

namespace korvane {

class SuitLayer : public ViewClass<> {
public:
    // {posId}
    explicit SuitLayer(const engine::Value& args = {});
    const EquipRules::Suit& suit() const { return suit_; }

private:
    EquipRules::Suit suit_;
};

}  // namespace korvane
