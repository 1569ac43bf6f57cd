/*
 * Works out unit times, order limits, slider positions, queue keys and gold prices from plain
 * numbers, keeping no state.
 */
#include "src/features/buildings/ProductionRules.h"

#include <algorithm>
#include <cmath>
#include <fmt/format.h>

namespace korvane::production {
namespace {

constexpr int kMaxOrder = 100;

// The smallest of what each resource covers; a resource not needed sets no bound.
int coveredCount(const Resources& have, const Resources& perTank) {
    double m = kMaxOrder;
    for (std::size_t i = 0; i < have.size(); ++i)
        if (perTank[i] > 0) m = std::min(m, std::floor(have[i] / perTank[i]));
    // With 250 iron at 100 per tank and nothing else needed, the bound is floor(2.5) = 2; a
    // negative stock clamps to 0.
    return static_cast<int>(std::clamp(m, 0.0, double{kMaxOrder}));
}

}  // namespace

double vipFactor(int vip) {
    if (vip >= 12) return 0.5;
    if (vip >= 11) return 0.4;
    if (vip >= 4) return 0.2;
    return 0;
}

double tankTime(double reqTime, int level, int vip) {
    // Level speeds the work up rather than cutting time: 100 s at level 10 and VIP 4 is 100 * 0.8
    // / 1.5, about 53.3 s.
    const double t = reqTime * (1 - vipFactor(vip)) / (1 + 0.05 * level);
    return t == 0 ? 1 : t;
}

double refitTime(double reqTime, int level, int vip) {
    const double t = reqTime * (1 - vipFactor(vip)) / (1 + 0.05 * level);
    return t < 1 ? 1 : t;
}

int maxBuildCount(const Resources& have, const Resources& perTank) { return std::max(1, coveredCount(have, perTank)); }

int maxRefitCount(const Resources& have, const Resources& perTank, int sourceTanks) {
    const int m = sourceTanks > 0 ? coveredCount(have, perTank) : 1;
    return std::min({m, std::max(0, sourceTanks), kMaxOrder});
}

int sliderCount(int percent, int maximum) {
    const int p = std::clamp(percent, 1, 100);
    const int m = std::max(0, maximum);
    // Adding 99 before the integer division rounds up: 33 % of 10 is 429 / 100 = 4. A maximum of 0
    // gives 0.
    return std::min(m, (p * m + 99) / 100);
}

int sliderPercent(int count, int maximum) {
    if (maximum <= 0) return 0;
    return std::clamp(count * 100 / maximum, 0, 100);
}

std::string queueKey(int tankId, std::int64_t startMs) { return fmt::format("{}&{}", tankId, startMs); }

int itemSpeedupPrice(std::int64_t secondsLeft) {
    // 61 seconds cost 120 / 60 = 2.
    return secondsLeft <= 0 ? 0 : static_cast<int>((secondsLeft + 59) / 60);
}

}  // namespace korvane::production
