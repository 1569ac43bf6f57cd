/*
 * Fills the dispatcher with the session branches first, then with the player's branches.
 */
#include "src/server/AllBranches.h"

#include "src/model/PlayerBranches.h"

namespace korvane {

void registerAllBranches(MessageBranches& branches) {
    registerSessionBranches(branches);
    registerPlayerBranches(branches);
}

}  // namespace korvane
