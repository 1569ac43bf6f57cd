#pragma once
// Which suits exist and which one the selected troop position has formed.
#include "engine/core/Value.h"
#include "src/app/views/ViewBase.h"
#include "src/app/views/equipment/EquipRules.h"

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
