#pragma once
// The player's own figures, base jobs and possessions in the dispatcher's branch table, and the services of
// the screen layer and the request senders that the player model and its stores call.
namespace korvane {

class MessageBranches;

void registerPlayerBranches(MessageBranches& branches);

}  // namespace korvane
