#pragma once
// Message ids of the game-server protocol, built from proto/MessageIds.def.

#include <memory>
#include <span>
#include <string_view>

namespace google::protobuf {
class Descriptor;
class Message;
}  // namespace google::protobuf

// svr::C2S_LOGIN and friends: the client's id table.
namespace svr {
#define KORVANE_REQUEST(name, number, body) inline constexpr int name = number;
#define KORVANE_SERVER_MESSAGE(name, number, body) inline constexpr int name = number;
#include "proto/MessageIds.def"
#undef KORVANE_REQUEST
#undef KORVANE_SERVER_MESSAGE
}  // namespace svr

namespace korvane::proto {

enum class Direction { Request, ServerMessage };

struct MessageId {
    std::string_view name;
    int id;
    Direction direction;
    std::string_view bodyType;  // a schema type name, "none" or "unknown"

    bool hasBody() const { return bodyType != "none"; }
    bool bodyKnown() const { return hasBody() && bodyType != "unknown"; }
};

std::span<const MessageId> messageIds();

// nullptr when the name or number is not in the table.
const MessageId* findMessageId(std::string_view name);
const MessageId* findMessageId(int id, Direction direction);

// For log lines: the name of the id in that direction, "none" when it has none.
std::string_view messageName(int id, Direction direction);

// Message types of ExternalCommonProtocol by their short name ("LoginProto"); nullptr when unknown.
const google::protobuf::Descriptor* findMessageType(std::string_view typeName);
std::unique_ptr<google::protobuf::Message> newMessage(std::string_view typeName);

}  // namespace korvane::proto
