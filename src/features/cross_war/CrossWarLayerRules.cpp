/*
 * Turns the two wire forms of a moving troop into one March record, then answers questions about
 * colour, scrolling and list order from plain values. The marchOf overloads fill different
 * optional owner fields, and marchColour reads whichever pair is present. Nothing here keeps
 * state, so each result depends on the arguments alone.
 */
#include "src/features/cross_war/CrossWarLayerRules.h"

#include <algorithm>

#include "src/features/cross_war/CrossWarConstants.h"

namespace korvane::CrossWarMap {

namespace C = CrossWarConstants;

March marchOf(const proto::TroopLineProto& line) {
    March m;
    m.uniqid = line.uniqid();
    m.status = line.status();
    m.startx = line.startx();
    m.starty = line.starty();
    m.targetx = line.targetx();
    m.startTime = line.starttime();
    m.endTime = line.endtime();
    if (line.has_playerid()) m.playerId = line.playerid();
    if (line.has_guildid()) m.guildId = line.guildid();
    return m;
}

March marchOf(const proto::MovingTroopProto& troop) {
    March m;
    m.uniqid = troop.uniqid();
    m.status = troop.status();
    m.startx = troop.startx();
    m.starty = troop.starty();
    m.targetx = troop.targetx();
    m.startTime = troop.starttime();
    m.endTime = troop.endtime();
    if (troop.has_ownerid()) m.ownerid = troop.ownerid();
    if (troop.has_senderguildid()) m.senderGuildId = troop.senderguildid();
    return m;
}

// The preferred field decides even when it does not match: a playerId of another player is not
// retried against ownerid. The player check comes first, so an own troop is green and not yellow
// although its legion matches too.
int marchColour(const March& m, std::int64_t ownCid, std::int64_t ownGuildId) {
    const auto owner = m.playerId ? m.playerId : m.ownerid;
    if (owner && *owner == ownCid) return C::ColorTypeGreen;
    const auto guild = m.guildId ? m.guildId : m.senderGuildId;
    if (ownGuildId > 0 && guild && *guild == ownGuildId) return C::ColorTypeYellow;
    return C::ColorTypeRed;
}

// With a screen of 1000 and a map of 3000, a point at 300 gives 0, one at 1500 gives -1000, and
// one at 2800 gives -2000, the last offset that still fills the screen.
float centreOffset(float at, float screen, float mapSide) {
    if (at < screen / 2) return 0;
    if (screen / 2 + at > mapSide) return screen - mapSide;
    return -at + screen / 2;
}

std::vector<ScoreRow> orderScoreRows(std::vector<ScoreRow> rows, std::int64_t ownGuildId) {
    std::vector<ScoreRow> out, others;
    for (auto& r : rows) {
        if (ownGuildId > 0 && r.guildid == ownGuildId) out.push_back(std::move(r));
        else others.push_back(std::move(r));
    }
    // Equal scores fall back to the lower legion id, so rows with the same score do not swap
    // places between refreshes.
    std::stable_sort(others.begin(), others.end(), [](const ScoreRow& a, const ScoreRow& b) {
        return a.score != b.score ? a.score > b.score : a.guildid < b.guildid;
    });
    for (auto& r : others) out.push_back(std::move(r));
    return out;
}

}  // namespace korvane::CrossWarMap
