#pragma once
// The reward slots the two sign-in screens share: gold, experience and up to six items of a day's row, laid
// out in two lines of four from the row template's two reward buttons, each with its count badge, its name
// under it and its item card on a tap.
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Value.h"
#include "engine/ui/Widget.h"

namespace korvane::sign_in {

inline constexpr int kItemSlots = 6;

struct SlotLook {
    float step = 100;                                       // between the slots of a line
    float nameWidth = 100, nameHeight = 70, nameDrop = 80;  // the name box, its centre below the slot's
    bool glowFirstItem = false;                             // the first item's quality glow when its row says so
    bool glowType = false;                                  // the item cards carry their glow type
};

// The item-card records of a day's row by slot from 0: gold, experience, then each item entry in order (all of
// them); null for an entry whose item has no data row.
std::vector<engine::Value> cardsOf(const nlohmann::json& row, bool glowType);
// Fills a copy of the row template ("btnReward1" the gold slot, "btnExp", "btnReward2" where the second line
// starts) with the day's rewards; a tap on a slot opens its card.
void showRewards(engine::ui::Widget& row, const nlohmann::json& data, const std::vector<engine::Value>& cards,
                 const SlotLook& look);

}  // namespace korvane::sign_in
