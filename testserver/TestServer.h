#pragma once
// Account service and game server together, sharing one set of accounts. In-process use:
//   testserver::TestServer server;  server.start();  ... server.http().port(), server.game().port() ...

#include <filesystem>
#include <memory>
#include <optional>

#include "testserver/AccountService.h"
#include "testserver/Accounts.h"
#include "testserver/GameServer.h"
#include "testserver/Scenario.h"
#include "testserver/Store.h"

namespace testserver {

struct TestServerOptions {
    AccountSettings http;
    std::string gameBindAddress = "127.0.0.1";
    std::uint16_t gamePort = 0;
    GameServerLimits gameLimits;
    std::optional<std::filesystem::path> scenarioFile;  // default: scenarios/default.json
    // Where the players are kept across runs (testserver/Store.h); none: every start is new.
    std::optional<std::filesystem::path> dataFolder;
};

class TestServer {
public:
    // The default options are built here, not at each caller: inlined there, GCC 12 warns falsely about them.
    TestServer();
    explicit TestServer(TestServerOptions options);
    ~TestServer();

    void start();
    void stop();

    Accounts& accounts() { return accounts_; }
    AccountService& http() { return http_; }
    GameServer& game() { return game_; }

    Store* store() { return store_.get(); }

private:
    std::unique_ptr<Store> store_;  // first made, last gone: the others write to it
    Accounts accounts_;
    AccountService http_;
    GameServer game_;
};

}  // namespace testserver
