/*
 * Fills the dispatcher's branch table, the session's families before the player model's.
 */
#include "src/net/AllBranches.h"

#include "src/core/model/PlayerBranches.h"

namespace korvane {

void registerAllBranches(MessageBranches& branches) {
    registerSessionBranches(branches);
    registerPlayerBranches(branches);
}

}  // namespace korvane
