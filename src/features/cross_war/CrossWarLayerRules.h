#pragma once
// The war map's node-free rules: a march record of either wire shape, whose march it is (its line colour), the
// scroll offset that centres a fort, and the order of the score list's rows.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "proto/ExternalCommonProtocol.pb.h"

namespace korvane::CrossWarMap {

// A troop on the map as both record shapes carry it: whole-map briefs name the owner `playerId` and `guildId`,
// troop updates and lists `ownerid` and `senderGuildId`. An absent field is absent, never 0.
struct March {
    std::int64_t uniqid = 0;
    int status = 0;
    int startx = 0, starty = 0, targetx = 0;
    std::int64_t startTime = 0, endTime = 0;
    std::optional<std::int64_t> playerId, ownerid, guildId, senderGuildId;
};
March marchOf(const proto::TroopLineProto& line);
March marchOf(const proto::MovingTroopProto& troop);

// Green for the player's own troop, yellow for the own legion's, red for any other. `playerId` decides over
// `ownerid` and `guildId` over `senderGuildId` when both are there; a player outside any legion has no
// legion's troops.
int marchColour(const March& m, std::int64_t ownCid, std::int64_t ownGuildId);

// The offset of the scroll content along one axis that centres `at` on a screen side of `screen`, with the map
// edge kept at the screen edge near the map's ends (`mapSide`: the map picture's side).
float centreOffset(float at, float screen, float mapSide);

struct ScoreRow {
    std::int64_t guildid = 0;
    std::uint32_t color = 0;
    int serverid = 0;
    std::string guildname;
    int score = 0;
};
// The own legion's row first when it holds a fort, then the others by score, highest first (ties by legion id).
std::vector<ScoreRow> orderScoreRows(std::vector<ScoreRow> rows, std::int64_t ownGuildId);

}  // namespace korvane::CrossWarMap
