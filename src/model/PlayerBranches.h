#pragma once
// The dispatcher branches of the player's own figures, base jobs and possessions, as one table: message id
// -> (body type, parse, update the model, raise the event). Each handler reads the old values its event
// needs, updates the model and then raises the message id on globalDispatcher() with its arguments, so
// listeners always see the model already updated.
//
// The message dispatcher registers every entry in its branch table (src/server/InboundPlayer.cpp);
// runPlayerBranch runs one message of either table without the dispatcher.
#include <functional>
#include <memory>
#include <span>
#include <string_view>

#include <google/protobuf/message.h>

namespace korvane {

struct PlayerBranch {
    using MessagePtr = std::shared_ptr<google::protobuf::Message>;

    int id = 0;
    std::string_view bodyType;  // the schema's message type of the body; empty when the body is not read
    std::function<MessagePtr()> make;  // empty when the body is not read
    std::function<void(const MessagePtr&)> handler;
    // Dropped, with a log line and before the body is parsed, while there is no player record.
    bool needsPlayer = true;
};

// The player's figures, base jobs and possessions (registered by src/server/InboundPlayer.cpp).
std::span<const PlayerBranch> playerBranches();
// Troops and the map, tasks, mail, chat and relations, the legion, purchases and activities, and the
// cross-server war (registered by src/server/InboundWorld.cpp).
std::span<const PlayerBranch> morePlayerBranches();
// Either table's branch of the id.
const PlayerBranch* findPlayerBranch(int id);

// Parses the body and runs the branch of the id. False (with a log line, except for an id without a branch
// here) when the id has no branch here, the record it needs is missing, or the body does not parse: then
// nothing changes and no event goes out.
bool runPlayerBranch(int id, std::string_view body);

}  // namespace korvane
