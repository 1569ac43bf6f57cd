#pragma once
// The common send path of the requests. One sender per request, declared by family in
// src/net/requests/<Area>Requests.h beside its body; a caller includes only the families it sends. Each sender
// builds its body, serialises it and hands it to the common send path, which puts up the "ack" wait mask and
// passes the message to the network module. Senders never wait for the answer: it comes back later as a server
// message and reaches the screens as an event.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Value.h"

namespace google::protobuf {
class Message;
}

namespace korvane {

// One troop unit as the troop screens fill it: position 0 to 5, tank type, tank count.
struct TroopUnit {
    int slotid = 0;
    int tankid = 0;
    int tankcount = 0;
};
// The chosen general: its card's instance id and level; -1 and -1 when none is chosen.
struct TroopGeneral {
    int staticid = -1;
    int level = -1;
};
using Troop = std::vector<TroopUnit>;

namespace ProtoBuilder {

inline constexpr std::int64_t kIntMax = 2147483647;

// Where requests go: by default the network module's SendMessage. Tests put a recorder here.
using Transport = std::function<void(int msgid, std::optional<std::string_view> body)>;
void setTransport(Transport transport);

// Load-time: the request counter starts at a whole number drawn from 1 to kIntMax.
void load();
// Tests: default transport, and the counter at `counterStart` (drawn anew when absent).
void reset(std::optional<std::int64_t> counterStart = std::nullopt);

// The common send path: the "ack" mask (5 s), then the network module.
void sendMessageWrapper(int msgid, std::optional<std::string_view> buffer = std::nullopt);
// The same without the mask (the world map's background refresh, the login on connect).
void sendWithoutWrapper(int msgid, std::optional<std::string_view> buffer = std::nullopt);
// Serialises and sends through the common path; a body that does not serialise is logged and not sent.
// Returns whether it went out.
bool sendBody(int msgid, const google::protobuf::Message& body);
// Adds 1 to the request counter (never wrapped) and returns it.
std::int64_t getCheckFlag();

// Troop block: n, then (slotid, tankid, tankcount) per unit, then the general's instance id and level;
// with `withBenefitSlot`, an absent slot puts 999 in the level's place and ends the list.
void appendTroopBlock(std::vector<int>& values, const Troop& troop, const TroopGeneral& general,
                      bool withBenefitSlot = false, std::optional<int> benefitSlot = std::nullopt);

}  // namespace ProtoBuilder
}  // namespace korvane
