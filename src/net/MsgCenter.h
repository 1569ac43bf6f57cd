#pragma once
// The message layer: the network module's two entry points, the login on connect, the reconnect
// prompt, and the dispatch of every server message through its branch.
#include <string>
#include <string_view>
#include <unordered_map>

#include "src/core/event/MessageBranches.h"

namespace korvane {

class MsgCenter {
public:
    static MsgCenter& instance();

    // Load-time steps: the schema, globalDispatcher(), the id table and the request builders, the
    // player model; then the native module's handlers and its poll in the director's network stage.
    static void load();

    // The session id of the current login; the login flow writes it before it connects.
    std::string sessionid;

    // Log line, "ack" mask lifted, then the branch of msgType (none: nothing more).
    void processServerMessage(int msgType, std::string_view protoMessage);

    // Opens the reconnect prompt "ReconnectPop" on the running scene unless one is up.
    static void askForReconnect();

    MessageBranches& branches() { return branches_; }

    // Tests: no session, the branch table rebuilt.
    void reset();

private:
    MsgCenter();
    std::unordered_map<int, std::string_view> names_;  // S2C_ names by number, for the log line
    MessageBranches branches_;
    // The running scene's children as last searched for the "ack" mask (none was there), by their stamp.
    std::uint64_t ackSearchedStamp_ = 0;
    const void* ackSearchedScene_ = nullptr;
    void liftAckMask();
};

// Entry points of the native network module (both run under the global error handler).
void GlobalSimplePortal(const std::string& command, const std::string& text);
void GlobalOnReceiveProtoMessage(int msgType, std::string_view body);

void MsgCenterOnConnected();
void MsgCenterOnDisconnected();

// Ends the application: flushes the key-value store, then asks the director to stop.
void quitApplication();

}  // namespace korvane
