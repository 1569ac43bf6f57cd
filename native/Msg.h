#pragma once
// The game's own network module `msg`: one TCP connection to the game server, framed as in
// docs/PROTOCOL.md. Everything runs on the caller's thread: poll() once per frame does the socket work
// and then delivers the pending reports and messages, one call at a time, in the order they happened.

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace native {

class Msg {
public:
    // GlobalSimplePortal(command, text): "ServerConnected" or "ServerDisconnected"; text is empty.
    using PortalHandler = std::function<void(const std::string& command, const std::string& text)>;
    // GlobalOnReceiveProtoMessage(id, body): body is empty when the message has none. The body is a view
    // into the module's read buffer, valid until the handler returns.
    using ReceiveHandler = std::function<void(int id, std::string_view body)>;

    static constexpr std::chrono::milliseconds kDefaultConnectTimeout{10000};
    // A connection that brings no byte for this long counts as lost (the server pushes at least every 30 s).
    static constexpr std::chrono::milliseconds kDefaultIdleTimeout{90000};
    // A frame begun but not complete after this long counts as lost (a header whose body never comes).
    static constexpr std::chrono::milliseconds kDefaultPartialFrameTimeout{60000};
    static constexpr std::string_view kCodeFolderQuery = "getCodeFolder";

    Msg();
    ~Msg();
    Msg(const Msg&) = delete;
    Msg& operator=(const Msg&) = delete;

    void setPortalHandler(PortalHandler handler);
    void setReceiveHandler(ReceiveHandler handler);

    // Queues the message behind every message handed over before it. Dropped, with a log line, while no
    // connection is up (also while a connect is still in progress).
    void SendMessage(int id, std::optional<std::string_view> body = std::nullopt);

    // Drops any current connection silently, then connects. The outcome arrives as "ServerConnected" or
    // "ServerDisconnected" (refused, unreachable, or not up within the connect time-out).
    void ConnectGameServer(const std::string& address, int port);

    void SetSessionId(std::string sessionId, std::string descrambledSessionId);

    // Native string queries. kCodeFolderQuery answers the shipped code folder; anything else answers "".
    std::string CallCStringFunc(std::string_view query, std::string_view argument);

    // Closes the connection without a report (account switch) and drops whatever it had not delivered.
    void Disconnect();

    // Runs the socket work that is ready and delivers every pending report and message.
    void poll();

    bool isConnected() const;
    bool hasSession() const;
    void setConnectTimeout(std::chrono::milliseconds timeout);
    // Liveness of an established connection; either ends it with "ServerDisconnected".
    void setIdleTimeout(std::chrono::milliseconds timeout);
    void setPartialFrameTimeout(std::chrono::milliseconds timeout);
    void setCodeFolder(std::string folder);

    struct Stats {
        std::uint64_t bytesReceived = 0;
        std::uint64_t messagesReceived = 0;
        std::uint64_t messagesSent = 0;
        std::uint64_t messagesDropped = 0;
    };
    Stats stats() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// The process-wide module the client talks to.
Msg& msg();

}  // namespace native
