#pragma once
// What a row of the incoming-attacks popup shows of one troop, from the troop and the data tables alone.
#include <string>

#include "proto/ExternalCommonProtocol.pb.h"

namespace korvane::AttackFortress {

// The NPC city's name for a troop a city sent ("NPC" when the table has no such city), else the sender's name.
std::string attackerName(const proto::MovingTroopProto& troop);
// The sender's legion; a troop without an owner has none and reads text 9858.
std::string legionName(const proto::MovingTroopProto& troop);
// "<castle name>(x,y)" when the target tile is a castle; empty otherwise (then it takes no tap).
std::string targetText(const proto::MovingTroopProto& troop);
// The sender's small head image.
std::string headImage(const proto::MovingTroopProto& troop);

}  // namespace korvane::AttackFortress
