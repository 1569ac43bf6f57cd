/*
 * Fills the dispatcher's table with the player model's branches, one family after another, under a
 * default that demands the player record; the default found on entry is put back at the end, so
 * later registrations keep theirs.
 */
#include "src/core/model/PlayerBranches.h"

#include "src/core/event/MessageBranches.h"
#include "src/core/model/branches/BranchKit.h"

namespace korvane {

void registerPlayerBranches(MessageBranches& b) {
    const NeedsPlayer before = b.setDefaultNeeds(NeedsPlayer::Yes);
    branchkit::characterBranches(b);
    branchkit::buildingBranches(b);
    branchkit::productionBranches(b);
    branchkit::possessionBranches(b);
    branchkit::generalBranches(b);
    branchkit::troopBranches(b);
    branchkit::questBranches(b);
    branchkit::mailBranches(b);
    branchkit::chatBranches(b);
    branchkit::socialBranches(b);
    branchkit::legionBranches(b);
    branchkit::purchaseBranches(b);
    branchkit::crossWarBranches(b);
    b.setDefaultNeeds(before);
}

}  // namespace korvane
