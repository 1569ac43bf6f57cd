#pragma once
// The client's global login state. Only the fields the message layer reads and writes so far.
#include <cstdint>
#include <string>

namespace korvane {

struct GlobalTable {
    bool isInLoginScreen = false;
    std::string loginBaseUrl;              // empty until the server list names it
    bool newCharCreatedInSession = false;  // a character was made since the last enter-game
    std::int64_t lastHeartBeatTime = 0;    // server seconds of the last heartbeat
    int selectedServerId = 0;

    void reset() { *this = GlobalTable{}; }
};

inline GlobalTable Global;

}  // namespace korvane
