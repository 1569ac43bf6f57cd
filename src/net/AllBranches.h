#pragma once
// Every family of server message branches, registered in the dispatcher's table in one place.
#include "src/core/event/MessageBranches.h"

namespace korvane {

// The session's and the screens' own branches (src/net/branches/) and the player model's
// (src/core/model/PlayerBranches.h).
void registerAllBranches(MessageBranches& branches);

// The families of this layer (src/net/branches/).
void registerSessionBranches(MessageBranches& branches);

}  // namespace korvane
