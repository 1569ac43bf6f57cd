/*
 * Guards the dispatcher's table while it is filled: add checks a branch against the message id
 * table before storing it, and registerAllBranches runs the families in turn. Mistakes surface as
 * std::logic_error during registration.
 */
#include "src/server/MessageBranches.h"

#include <stdexcept>
#include <string>
#include <vector>

#include "proto/MessageIds.h"
#include "src/server/InboundPlayer.h"
#include "src/server/InboundWorld.h"

namespace korvane {

// A rejected branch leaves the table unchanged, as all checks precede the insertion.
void MessageBranches::add(Branch branch, std::string_view bodyType) {
    using korvane::proto::Direction;
    const korvane::proto::MessageId* id = korvane::proto::findMessageId(branch.id, Direction::ServerMessage);
    if (!id) throw std::logic_error("branch for " + std::to_string(branch.id) + ": not a server message id");
    if (branches_.count(branch.id)) throw std::logic_error("second branch for " + std::string(id->name));
    // An empty bodyType skips this check, and so does an id listed with body "unknown".
    if (!bodyType.empty() && id->bodyType != bodyType && id->bodyType != "unknown")
        throw std::logic_error("branch for " + std::string(id->name) + " parses " + std::string(bodyType) +
                               " but the id table says " + std::string(id->bodyType));
    branch.name = id->name;
    branches_.emplace(branch.id, std::move(branch));
}

void registerAllBranches(MessageBranches& branches) {
    registerSessionBranches(branches);
    registerPlayerBranches(branches);
    registerWorldBranches(branches);
    // The families of character, buildings, items, troops, tasks, mail, legion, activities and
    // cross-server war messages register here.
}

}  // namespace korvane
