#pragma once
#include "src/server/MessageBranches.h"

namespace korvane {

// The player's branches of troops and the map, tasks, mail, chat and relations, the legion, purchases and
// activities, and the cross-server war (the model's second branch table), with the services they call.
void registerWorldBranches(MessageBranches& branches);

}  // namespace korvane
