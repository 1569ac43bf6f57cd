#pragma once
// One fuzz input as one server message: its first two bytes pick the id among the server's messages, the rest is
// the body, delivered as the network module delivers it.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "proto/MessageIds.h"
#include "src/net/MsgCenter.h"

namespace fuzzinput {

inline const std::vector<int>& serverIds() {
    static const std::vector<int> ids = [] {
        std::vector<int> out;
        for (const auto& m : korvane::proto::messageIds())
            if (m.direction == korvane::proto::Direction::ServerMessage) out.push_back(m.id);
        return out;
    }();
    return ids;
}

// False when the input is too short to name a message.
inline bool deliver(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return false;
    const auto& ids = serverIds();
    const int id = ids[(static_cast<std::size_t>(data[0]) << 8 | data[1]) % ids.size()];
    korvane::GlobalOnReceiveProtoMessage(id, std::string(reinterpret_cast<const char*>(data) + 2, size - 2));
    return true;
}

}  // namespace fuzzinput
