/*
 * Fills the branch table and runs its entries. Registration goes through add(), which compares a
 * branch with the id table and throws before the table is touched, so a failed add leaves it as it
 * was. At run time process() looks the branch up, checks the player condition and only then lets
 * the branch parse and handle the body.
 */
#include "src/core/event/MessageBranches.h"

#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "proto/MessageIds.h"

namespace korvane {

void MessageBranches::add(Branch branch, std::string_view bodyType) {
    using korvane::proto::Direction;
    const korvane::proto::MessageId* id = korvane::proto::findMessageId(branch.id, Direction::ServerMessage);
    if (!id) throw std::logic_error("branch for " + std::to_string(branch.id) + ": not a server message id");
    if (branches_.count(branch.id)) throw std::logic_error("second branch for " + std::string(id->name));
    // An empty type comes from onEmpty() and skips the comparison; an id table entry of "unknown"
    // accepts whichever type the branch names.
    if (!bodyType.empty() && id->bodyType != bodyType && id->bodyType != "unknown")
        throw std::logic_error("branch for " + std::string(id->name) + " parses " + std::string(bodyType) +
                               " but the id table says " + std::string(id->bodyType));
    branch.name = id->name;
    branches_.emplace(branch.id, std::move(branch));
}

bool MessageBranches::process(int id, std::string_view body, bool playerPresent) const {
    const Branch* branch = find(id);
    if (!branch) return false;
    if (branch->needsPlayer && !playerPresent) {
        engine::log().warn("{} arrived before the player record; dropped", branch->name);
        return false;
    }
    if (branch->run(body)) return true;
    engine::log().error("{}: the body ({} bytes) does not parse as {}; message dropped", branch->name, body.size(),
                        branch->bodyType);
    return false;
}

}  // namespace korvane
