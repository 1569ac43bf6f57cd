/*
 * Expands the shared message list into a compile-time table and answers lookups by name, or by
 * number together with direction. Compile-time checks guard the numbering and naming rules, so a
 * bad entry stops the build. A second group of functions turns a schema type name into a protobuf
 * descriptor and then into an empty message. Both groups report an unknown name as nullptr.
 */
#include "proto/MessageIds.h"

#include <iterator>
#include <string>

#include <google/protobuf/descriptor.h>
#include <google/protobuf/message.h>

#include "proto/ExternalCommonProtocol.pb.h"

namespace korvane::proto {
namespace {

// A plain array: deducing std::array's size from ~400 entries exceeds clang's fold-expression limit.
constexpr MessageId kTable[] = {
#define KORVANE_REQUEST(name, number, body) MessageId{#name, number, Direction::Request, #body},
#define KORVANE_SERVER_MESSAGE(name, number, body) MessageId{#name, number, Direction::ServerMessage, #body},
#include "proto/MessageIds.def"
#undef KORVANE_REQUEST
#undef KORVANE_SERVER_MESSAGE
};

// Compares each pair once. A request and a server message may share a number, which is why lookup
// by number also needs the direction.
constexpr bool idsUniquePerDirection() {
    for (std::size_t i = 0; i < std::size(kTable); ++i)
        for (std::size_t j = i + 1; j < std::size(kTable); ++j)
            if (kTable[i].direction == kTable[j].direction && kTable[i].id == kTable[j].id) return false;
    return true;
}

constexpr bool prefixesMatchDirections() {
    for (const auto& m : kTable) {
        std::string_view prefix = m.direction == Direction::Request ? "C2S_" : "S2C_";
        if (m.name.substr(0, 4) != prefix) return false;
    }
    return true;
}

constexpr bool chatUnreadKeyFree() {
    for (const auto& m : kTable)
        if (m.direction == Direction::ServerMessage && m.id == 1000) return false;
    return true;
}

static_assert(idsUniquePerDirection(), "two messages of one direction share a number");
static_assert(prefixesMatchDirections(), "requests are C2S_, server messages S2C_");
static_assert(chatUnreadKeyFree(), "1000 is the chat-unread event key");

constexpr std::string_view kPackage = "korvane.proto.";

}  // namespace

std::span<const MessageId> messageIds() { return kTable; }

// The result points into the static table, so it stays valid for the whole run and must not be
// freed.
const MessageId* findMessageId(std::string_view name) {
    for (const auto& m : kTable)
        if (m.name == name) return &m;
    return nullptr;
}

const MessageId* findMessageId(int id, Direction direction) {
    for (const auto& m : kTable)
        if (m.id == id && m.direction == direction) return &m;
    return nullptr;
}

std::string_view messageName(int id, Direction direction) {
    const MessageId* m = findMessageId(id, direction);
    return m ? m->name : std::string_view("none");
}

const google::protobuf::Descriptor* findMessageType(std::string_view typeName) {
    // Touch the generated file so its descriptors are in the pool even if nothing else used them yet.
    (void)LoginProto::descriptor();
    // Descriptors are registered under their full name, so "LoginProto" is looked up as
    // "korvane.proto.LoginProto".
    std::string full(kPackage);
    full.append(typeName);
    return google::protobuf::DescriptorPool::generated_pool()->FindMessageTypeByName(full);
}

std::unique_ptr<google::protobuf::Message> newMessage(std::string_view typeName) {
    const google::protobuf::Descriptor* d = findMessageType(typeName);
    if (!d) return nullptr;
    // The factory keeps ownership of the prototype; New() makes a separate, empty instance that
    // the caller owns.
    const google::protobuf::Message* prototype = google::protobuf::MessageFactory::generated_factory()->GetPrototype(d);
    return prototype ? std::unique_ptr<google::protobuf::Message>(prototype->New()) : nullptr;
}

}  // namespace korvane::proto
