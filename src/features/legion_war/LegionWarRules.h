#pragma once
// What the super-castle war panel shows of the castle's record and of its node detail, without nodes.
#include <cstdint>
#include <optional>
#include <string>

#include "proto/ExternalCommonProtocol.pb.h"

namespace korvane::legion_war {

// The phase row, the countdown and the bar of one refresh. Times in server seconds.
struct PhaseView {
    int phaseText = 0;
    bool emptyTroops = false;           // the troops label is emptied (protected phase)
    std::optional<double> countdownTo;  // none: "--:--"
    double barFrom = 0, barTo = 0;      // equal: the bar stands full
    int descText = 0;
};
PhaseView phaseView(const proto::EmpireMainBldgNodeProto& castle);

// The bar's fill at `now`: (now - from) / (to - from) held to 0..1; a span of 0 or less is full.
double barFill(double from, double to, double now);

// Troops at the castle: all holding it, and the player's own holding and marching on it.
struct TroopCounts {
    int holding = 0, ownHolding = 0, ownMarching = 0;
};
TroopCounts countTroops(const proto::MapNodeDetailProto& detail, std::int64_t cid);

// The own-troops line: text 1770 with the holding count and a tab, then text 1771 with the marching count,
// each only when above 0; "0" when both are 0.
std::string ownTroopsLine(const TroopCounts& c);

}  // namespace korvane::legion_war
