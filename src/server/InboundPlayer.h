#pragma once
// The player's own figures, base jobs and possessions in the dispatcher's branch table, and the services of
// the screen layer that the player model calls.
namespace korvane {

class MessageBranches;

void registerPlayerBranches(MessageBranches& branches);

}  // namespace korvane
