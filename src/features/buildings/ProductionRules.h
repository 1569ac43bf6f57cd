#pragma once
// The node-free rules of the tank, refit and item factories and their pickers: times per unit, the largest
// count an order may take, the slider's count and the queue rows' keys.
#include <array>
#include <cstdint>
#include <string>

namespace korvane::production {

// The VIP factor of production and refit times: 0.5 from VIP 12, 0.4 at 11, 0.2 from 4, else 0.
double vipFactor(int vipLevel);
// Seconds per tank at a factory of `level`; a result of exactly 0 becomes 1. Not rounded.
double tankTime(double reqTime, int level, int vipLevel);
// Seconds per refitted tank at a refit factory of `level`; below 1 it becomes 1. Not rounded.
double refitTime(double reqTime, int level, int vipLevel);

// Iron, oil, copper and silicon, in that order.
using Resources = std::array<double, 4>;
// The largest production order: what the resources cover, at most 100, at least 1.
int maxBuildCount(const Resources& have, const Resources& perTank);
// The largest refit order: as production but also bounded by the source tanks, and 0 without any.
int maxRefitCount(const Resources& have, const Resources& perTank, int sourceTanks);
// The count of the slider at `percent` of `maximum`: 0 % counts as 1 %, rounded up, never above the maximum.
int sliderCount(int percent, int maximum);
// The slider's percentage for a count.
int sliderPercent(int count, int maximum);

// The key of a tank queue row: tank type id and start time in milliseconds, written whole.
std::string queueKey(int tankId, std::int64_t startMs);

// The item picker's bounds: 1 to 100 units.
inline constexpr int kMaxItemOrder = 100;
// The gold of an item speed-up for the seconds left: one per started minute, 0 for none.
int itemSpeedupPrice(std::int64_t secondsLeft);

}  // namespace korvane::production
