#pragma once
// The game server on loopback TCP with the game's framing. Answers requests from a scenario or, for the
// requests an area handles, from the player's state (testserver/GameState.h); pushes messages on a timer
// or on demand, and records every message it receives, parsed.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "testserver/Accounts.h"
#include "testserver/GameState.h"
#include "testserver/Scenario.h"

namespace testserver {

class Store;

struct ReceivedMessage {
    int connection = 0;  // counted from 1 in accept order
    int id = 0;
    std::string name;     // "none" when the id is not a request of the table
    std::string body;     // raw bytes
    nlohmann::json json;  // the parsed body in protobuf's JSON form; null without a body or type
    std::string error;    // why the body did not parse, if it did not
};

// What the game port allows one client, as the account service's settings do for HTTP.
struct GameServerLimits {
    // Open connections at most; a new one beyond them takes the place of the oldest that has not logged in,
    // or is turned away when every open one has. A TestServer lowers it to the descriptors it has.
    std::size_t maxConnections = 256;
    // A connection that has not sent a good C2S_LOGIN by then is closed.
    std::chrono::milliseconds loginTimeout{30000};
    // A client that does not read its answers is closed once this much waits to be written to it.
    std::size_t maxUnsentBytes = 8u << 20;
};

class GameServer {
public:
    explicit GameServer(Accounts& accounts, std::string bindAddress = "127.0.0.1", std::uint16_t port = 0,
                        GameServerLimits limits = {});
    ~GameServer();
    GameServer(const GameServer&) = delete;
    GameServer& operator=(const GameServer&) = delete;

    void start();
    void stop();
    std::uint16_t port() const { return port_; }
    const std::string& address() const { return bindAddress_; }

    void setScenario(Scenario scenario);
    // Reads the players the store holds and writes each player's state to it after every request and timer
    // that ran on it. Before start().
    void keepIn(Store& store);
    // Lowers the connection bound (the descriptors left for this port). Before start().
    void capConnections(std::size_t count);
    std::size_t maxConnections() const;

    // The account's game state; none before its first enter-game record went out.
    std::optional<PlayerState> playerState(const std::string& passport) const;
    // Changes the account's state, once seeded, on the server thread and rearms its timer; returns when done.
    // Needs a running server.
    void editPlayerState(const std::string& passport, std::function<void(PlayerState&)> edit);

    // To every open connection. push() takes a message name and a body in JSON form (null: no body).
    void push(const std::string& message, const nlohmann::json& body = nullptr);
    void sendRaw(std::string bytes);
    void closeConnections();
    // Stops accepting (later connects are refused); tests use it for refused connects after a drop.
    void closeAcceptor();

    // The newest messages received, oldest first: at most kReceivedKeptMessages, and about
    // kReceivedKeptBytes of bodies; older ones are dropped (counted by receivedDropped()).
    static constexpr std::size_t kReceivedKeptMessages = 4096;
    static constexpr std::size_t kReceivedKeptBytes = 32u << 20;
    std::vector<ReceivedMessage> received() const;
    std::uint64_t receivedDropped() const;
    std::vector<ReceivedMessage> received(const std::string& name) const;
    int accepted() const;
    int openConnections() const;
    void clearReceived();

    // Waits (on a condition variable, bounded) until the predicate over the server's record holds.
    bool waitUntil(const std::function<bool(const std::vector<ReceivedMessage>&, int openConnections)>& pred,
                   std::chrono::milliseconds timeout = std::chrono::seconds(5)) const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    std::string bindAddress_;
    std::uint16_t port_ = 0;
};

}  // namespace testserver
