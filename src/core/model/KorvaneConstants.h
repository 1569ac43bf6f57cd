#pragma once
// Game-wide integer constants; KVC names the same record.

namespace korvane {

namespace KorvaneConstants {
inline constexpr int benefitSlotNull = 999;  // troop sent without a castle benefit slot
inline constexpr int energyMax = 100;
inline constexpr int friendsMax = 100;
inline constexpr int growthFundPrice = 988;
inline constexpr int moveBasePrice = 88;  // moving the base without a base-move item
inline constexpr int takeEquipCost1 = 5;
inline constexpr int takeEquipCost2 = 60;
inline constexpr int takeEquipCost3 = 120;
inline constexpr int worldTalkLevel = 15;  // lowest level allowed in the world channel
}  // namespace KorvaneConstants

namespace KVC = KorvaneConstants;

}  // namespace korvane
