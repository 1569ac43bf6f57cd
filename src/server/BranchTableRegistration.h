#pragma once
// Registers the entries of a player branch table with the dispatcher. The table's entries are type-erased;
// the dispatcher registers by type, so each table names the body types it uses.
#include <stdexcept>
#include <string>
#include <string_view>

#include "src/model/PlayerBranches.h"
#include "src/server/MessageBranches.h"

namespace korvane {

template <class... M>
struct BodyTypes {};

// Throws std::logic_error for a body type missing from the list.
template <class... M>
void registerTableBranch(MessageBranches& branches, const PlayerBranch& branch, BodyTypes<M...>,
                         std::string_view table) {
    const NeedsPlayer needs = branch.needsPlayer ? NeedsPlayer::Yes : NeedsPlayer::No;
    if (!branch.make) {
        branches.onEmpty(branch.id, [h = branch.handler] { h(nullptr); }, needs);
        return;
    }
    const bool registered = ((M::descriptor()->name() == branch.bodyType
                                  ? (branches.on<M>(
                                         branch.id, [h = branch.handler](const std::shared_ptr<M>& m) { h(m); }, needs),
                                     true)
                                  : false) ||
                             ...);
    if (!registered)
        throw std::logic_error(std::string(table) + " branch " + std::to_string(branch.id) + ": body type " +
                               std::string(branch.bodyType) + " is not in the table's list of body types");
}

}  // namespace korvane
