#pragma once
// The player model's branches in the dispatcher's table, one family per game area
// (src/core/model/branches/<Area>Branches.cpp). Each handler reads the old values its event needs, updates the
// model and then raises the message id on globalDispatcher() with its arguments, so listeners always see
// the model already updated. Unless a branch says otherwise it needs the player record.
namespace korvane {

class MessageBranches;

void registerPlayerBranches(MessageBranches& branches);

}  // namespace korvane
