#pragma once
// The fight-power advisor's rows without nodes: each of the twelve rows measures one source of combat power
// from the player record and the data tables, as a progress, a count or a status text, and a colour; the
// percentage label and the go buttons' targets follow from them. Recomputed on every call.
#include <array>
#include <optional>
#include <string>

#include "engine/core/Value.h"
#include "src/core/app/ColorConfig.h"

namespace korvane {
class Player;
}

namespace korvane::commander {

inline constexpr int kFightPowerRows = 12;

struct FightPowerRow {
    double progress = 0;
    std::optional<int> count;       // count form
    std::optional<int> statusText;  // text form
    Rgb colour = CLR::WHITE;
    std::string tankName;  // row 10 in count form
    int tankQuality = 0;
};

// Six times the tanks one troop slot holds.
int fullTroop(const Player& p);
std::array<FightPowerRow, kFightPowerRows> collectFightPower(const Player& p);
// "1%" for a progress above 0 that would show 0, else the whole part of 100 x progress.
std::string percentText(double progress);
double barScale(double progress);
// The rank value of the reply: text 1307 at 999999 or more (none returned), else rank + 1.
std::optional<int> shownRank(int rank);

// What a go button does: a notice, or a screen with its open arguments and the page to switch it to.
struct GoTarget {
    std::optional<int> notice;
    std::string screen;
    engine::Value args;
    std::optional<int> page;
};
GoTarget goTarget(const Player& p, int row);

}  // namespace korvane::commander
