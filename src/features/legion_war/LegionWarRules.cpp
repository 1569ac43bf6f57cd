/*
 * Works out the figures of the war panel as plain functions that keep no state. phaseView turns
 * the castle's status and times into texts, a countdown target and the two ends of the bar, and
 * barFill then places the current time between those ends. countTroops tallies the troops of the
 * node detail, and ownTroopsLine puts the player's share of that tally into words.
 */
#include "src/features/legion_war/LegionWarRules.h"

#include <algorithm>

#include "src/core/app/TextIds.h"
#include "src/core/app/TextTable.h"
#include "src/core/app/UtilToolsRules.h"
#include "src/core/model/Enums.h"

namespace korvane::legion_war {

namespace {
constexpr TextId kProtectedText = txt::legionwar::Protected, kPreparingText = txt::homeboards::Preparing,
                 kOpenText = txt::legionwar::WarOpen;
constexpr TextId kProtectedDesc = txt::legionwar::ProtectionEndsIn, kPreparingDesc = txt::legionwar::WarStartsIn,
                 kOpenDesc = txt::legionwar::HoldingTimeLeft;
constexpr TextId kOwnHoldingText = txt::legionwar::Holding, kOwnMarchingText = txt::legionwar::Marching;
}  // namespace

PhaseView phaseView(const proto::EmpireMainBldgNodeProto& castle) {
    PhaseView v;
    const double end = static_cast<double>(castle.curstatusendtime()) / 1000.0;
    switch (castle.status()) {
        case mdl::EmpireBldgStatus::Protected:
            // The bar starts the phase's fixed length before its end, so it fills while the
            // countdown runs down.
            v = {kProtectedText, true, end, end - UtilTools::SuperCastleProTime, end, kProtectedDesc};
            break;
        case mdl::EmpireBldgStatus::Preparing:
            v = {kPreparingText, false, end, end - UtilTools::SuperCastlePreTime, end, kPreparingDesc};
            break;
        // Statuses other than the two above count as open war. Without a holding legion the
        // countdown stays unset and both bar ends stay 0, which barFill draws as full.
        default: {
            v.phaseText = kOpenText;
            v.descText = kOpenDesc;
            const auto& holder = castle.curoccupyguildinfo();
            if (castle.has_curoccupyguildinfo() && holder.guildid() > 0) {
                const double since = static_cast<double>(holder.lastoccupiedtimestamp()) / 1000.0;
                v.countdownTo = since + UtilTools::SuperCastleOccTime;
                v.barFrom = since;
                v.barTo = since + UtilTools::SuperCastleOccTime;
            }
            break;
        }
    }
    return v;
}

double barFill(double from, double to, double now) {
    if (to - from <= 0) return 1;
    // From 100 to 300, a time of 150 gives 0.25 and a time of 350 is held to 1.
    return std::clamp((now - from) / (to - from), 0.0, 1.0);
}

TroopCounts countTroops(const proto::MapNodeDetailProto& detail, std::int64_t cid) {
    TroopCounts c;
    // An own troop on hold raises both holding and ownHolding; other players' marching troops are
    // not counted.
    for (const auto& t : detail.movingtroops()) {
        const bool own = t.ownerid() == cid;
        if (t.status() == mdl::TroopStatus::OnHoldInNodeWait4Battle) {
            ++c.holding;
            if (own) ++c.ownHolding;
        } else if (own && t.status() == mdl::TroopStatus::OnWay2Target) {
            ++c.ownMarching;
        }
    }
    return c;
}

std::string ownTroopsLine(const TroopCounts& c) {
    std::string line;
    if (c.ownHolding > 0) line += TF(kOwnHoldingText, {c.ownHolding}).text() + "\t";
    if (c.ownMarching > 0) line += TF(kOwnMarchingText, {c.ownMarching}).text();
    return line.empty() ? "0" : line;
}

}  // namespace korvane::legion_war
