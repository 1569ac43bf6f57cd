// The test server with a data folder: players kept across restarts, damaged files, one connection per account.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "native/Msg.h"
#include "proto/ExternalCommonProtocol.pb.h"
#include "proto/MessageIds.h"
#include "testserver/Accounts.h"
#include "testserver/Store.h"
#include "testserver/TestServer.h"
#include "tests/native/Pump.h"
#include "tests/support/TempDir.h"

namespace {

using namespace korvane::proto;
using nlohmann::json;
namespace fs = std::filesystem;

// One game connection of an account: logs in with a session of its own and keeps what arrives.
struct GameClient {
    // Both handlers are set before ConnectGameServer so that no event can arrive without one. They
    // capture this, so a GameClient must stay at one address while its msg lives, and the server
    // is captured by reference, so it must outlive the client. The login itself goes out only once
    // the portal reports ServerConnected.
    GameClient(testserver::TestServer& server, const std::string& passport) {
        msg.setPortalHandler([this, &server, passport](const std::string& command, const std::string&) {
            if (command == "ServerDisconnected") disconnected = true;
            if (command != "ServerConnected") return;
            LoginProto login;
            login.set_loginsession(server.accounts().openSession(passport));
            msg.SendMessage(svr::C2S_LOGIN, login.SerializeAsString());
        });
        // The body comes in as a view, so a copy of its own is stored for reading later.
        msg.setReceiveHandler([this](int id, std::string_view body) { got.emplace_back(id, std::string(body)); });
        // The session that LoginProto carries comes from openSession in the handler above, not
        // from here.
        msg.SetSessionId("s", "unused");
        msg.ConnectGameServer("127.0.0.1", server.game().port());
    }

    // The first message of a given id, waited for.
    std::optional<std::string> awaitMessage(int id) {
        // The search runs over everything received so far and nothing is ever removed from got. A
        // message that came before the call is therefore found too, and a second call with the
        // same id gives the first body again, not a newer one. If the pump gives up first, the
        // result is empty.
        std::optional<std::string> found;
        nettest::pumpUntil(msg, [&] {
            for (const auto& [i, body] : got)
                if (i == id) {
                    found = body;
                    return true;
                }
            return false;
        });
        return found;
    }

    // Sends nothing itself: the login from the constructor's handler is what leads to the reply.
    // With no reply, or one that does not parse, the test is marked failed but goes on with
    // whatever character data the message holds, so callers see default values.
    CharInfoProto enterGame() {
        EnterGameRetProto e;
        const auto body = awaitMessage(svr::S2C_ENTERGAMERET);
        EXPECT_TRUE(body && e.ParseFromString(*body));
        return e.entergamechar();
    }

    native::Msg msg;
    std::vector<std::pair<int, std::string>> got;
    bool disconnected = false;
};

// Writes count bytes of 0x5a from offset at, leaving the rest of the file as it was.
void overwrite(const fs::path& file, std::uintmax_t at, std::size_t count) {
    // Opening for both in and out keeps the present contents; out alone would empty the file
    // first.
    std::fstream out(file, std::ios::binary | std::ios::in | std::ios::out);
    out.seekp(static_cast<std::streamoff>(at));
    const std::string noise(count, '\x5a');
    out.write(noise.data(), static_cast<std::streamsize>(noise.size()));
}

class KeptPlayersTest : public ::testing::Test {
protected:
    std::unique_ptr<testserver::TestServer> startServer() {
        testserver::TestServerOptions options;
        // The same folder for each server of one test, which is what makes a second startServer
        // call a restart.
        options.dataFolder = dir.path() / "data";
        auto server = std::make_unique<testserver::TestServer>(options);
        server->start();
        return server;
    }

    // A device account with a character, in the game once.
    std::string newPlayer(testserver::TestServer& server, const std::string& device) {
        // The passport is the key the tests use afterwards to find the account, its player state
        // and its row in the store. The client is local, so its connection ends when this returns.
        const std::string passport = server.accounts().deviceLogin(device).passport;
        server.accounts().createCharacter(passport, "Keeper", 1);
        GameClient client(server, passport);
        client.enterGame();
        return passport;
    }

    fs::path dataFile() const { return dir.path() / "data" / testserver::Store::kFileName; }

    // As a fixture member it outlives the servers, which are locals of the test bodies.
    testsupport::TempDir dir;
};

// The inner block ends the first server before the second one opens the same folder. What must
// survive is copied into the variables outside it.
TEST_F(KeptPlayersTest, ARestartFindsEveryPlayerWhereTheyWere) {
    std::string passport, other, proof;
    json before;
    {
        auto server = startServer();
        passport = newPlayer(*server, "device-kept");
        other = newPlayer(*server, "device-other");
        proof = server->accounts().find(passport)->proof;
        // A seat bought through a request, mail read and a march's own note changed on the state.
        GameClient client(*server, passport);
        client.enterGame();
        client.msg.SendMessage(svr::C2S_BUY_BUILDING_WORKER_COUNT);
        // Waiting for the reply makes sure the purchase has been handled before the state is
        // edited and the snapshot taken.
        ASSERT_TRUE(client.awaitMessage(svr::S2C_BUY_BUILDING_WORKER_COUNT));
        // These fields are set directly on the server's state, one each in the mail, world and
        // legion parts, so that a part left out of saving or loading shows up below.
        server->game().editPlayerState(passport, [](testserver::PlayerState& s) {
            s.mail.mails.push_back({{"mailId", 77}, {"type", 1}, {"status", 1}, {"content", "kept"}});
            s.world.seeded = true;
            s.legion.leftAtMs = 12345;
        });
        // Read from the store while the server still runs, so the edit has to be in the store by
        // now and not only after shutdown.
        before = server->store()->players().at(passport);
    }

    auto server = startServer();
    const auto account = server->accounts().find(passport);
    ASSERT_TRUE(account && account->character);
    EXPECT_EQ(account->character->name, "Keeper");
    EXPECT_EQ(account->proof, proof);
    EXPECT_TRUE(server->accounts().find(other));
    // A new character after the restart takes an id no kept one has.
    const std::string third = newPlayer(*server, "device-third");
    EXPECT_GT(server->accounts().find(third)->character->cid, account->character->cid);

    const auto state = server->game().playerState(passport);
    ASSERT_TRUE(state);
    // A fresh player has 500 gold, as the damaged row test below checks, and the seat cost 1, so
    // 499 remains.
    EXPECT_EQ(state->gold1, 499);
    EXPECT_EQ(state->workerSeats, 3);
    EXPECT_EQ(state->mail.mails.back().value("content", ""), "kept");
    EXPECT_TRUE(state->world.seeded);
    EXPECT_EQ(state->legion.leftAtMs, 12345);
    // Read back and written again, the kept state is the same: no part is lost on the way.
    json record;
    // The same record object goes through both calls, and the comparison is with the whole stored
    // value, so a field dropped by either side makes it fail.
    const testserver::PlayerState loaded = testserver::loadPlayer(before, record);
    EXPECT_EQ(testserver::savedPlayer(loaded, record), before);

    // The player's next enter-game record shows the kept state.
    GameClient client(*server, passport);
    const CharInfoProto info = client.enterGame();
    EXPECT_EQ(info.gold1(), 499);
    EXPECT_EQ(info.buildingworkercount(), 3);
}

TEST_F(KeptPlayersTest, APasswordIsKeptAsASaltedKeyThatStillSignsInAfterARestart) {
    const std::string password = "tank-commander-secret";
    std::string passport;
    {
        auto server = startServer();
        const auto a = server->accounts().registerAccount("Keeper_1", password, "");
        ASSERT_TRUE(a);
        passport = a->passport;
        // Two accounts with one password keep two different keys.
        const auto b = server->accounts().registerAccount("Keeper_2", password, "");
        ASSERT_TRUE(b);
        EXPECT_NE(server->accounts().find(passport)->passwordHash, server->accounts().find(b->passport)->passwordHash);
    }
    // Nowhere in the data folder (the database and its log).
    std::string bytes;
    // The whole folder is read, not just the main file, because recent writes may still sit in
    // SQLite's log.
    for (const auto& entry : fs::directory_iterator(dataFile().parent_path())) {
        std::ifstream in(entry.path(), std::ios::binary);
        bytes.append(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // Shows that the scan reached real account data. Without it, an empty read would let the
    // password check below pass for nothing.
    ASSERT_NE(bytes.find("Keeper_1"), std::string::npos);
    EXPECT_EQ(bytes.find(password), std::string::npos);

    auto server = startServer();
    const auto signedIn = server->accounts().login("Keeper_1", password);
    ASSERT_TRUE(signedIn);
    EXPECT_EQ(signedIn->passport, passport);
    // Near misses: nothing at all, the last letter in the other case, and one trailing space.
    for (const std::string wrong : {"", "tank-commander-secreT", "tank-commander-secret "})
        EXPECT_FALSE(server->accounts().login("Keeper_1", wrong)) << wrong;
    // A kept record of another form, or a damaged one, signs nobody in.
    for (const std::string record :
         {"", "tank-commander-secret", "pbkdf2-sha256$0$00$00", "pbkdf2-sha256$1$zz$00", "pbkdf2-sha256$1$00"})
        EXPECT_FALSE(testserver::passwordMatches(record, password)) << record;
}

// Default options name no data folder, so there is no store and the second server knows nothing of
// the first one's account.
TEST_F(KeptPlayersTest, WithoutADataFolderEveryStartIsNew) {
    std::string passport;
    {
        testserver::TestServer server;
        server.start();
        passport = newPlayer(server, "device-once");
        EXPECT_EQ(server.store(), nullptr);
    }
    testserver::TestServer server;
    server.start();
    EXPECT_FALSE(server.accounts().find(passport));
    EXPECT_FALSE(fs::exists(dataFile()));
}

TEST_F(KeptPlayersTest, ADamagedFileIsMovedAsideAndTheServerStartsAsNew) {
    {
        auto server = startServer();
        newPlayer(*server, "device-damaged");
    }
    struct Case {
        const char* what;
        std::function<void(const fs::path&)> damage;
    };
    // The third case fills bytes 100 to 3099, leaving SQLite's 100-byte header intact, so the file
    // still looks like a database at first sight. The last one fills the final 4096 bytes: in a
    // file of 40960 bytes that is 36864 up to the end. It needs a file of at least 4096 bytes, as
    // the subtraction is unsigned.
    const Case cases[] = {
        {"not a database",
         [](const fs::path& f) { std::ofstream(f, std::ios::binary | std::ios::trunc) << "garbage"; }},
        {"cut short", [](const fs::path& f) { fs::resize_file(f, fs::file_size(f) / 2); }},
        {"first page overwritten", [](const fs::path& f) { overwrite(f, 100, 3000); }},
        {"a table's page overwritten", [](const fs::path& f) { overwrite(f, fs::file_size(f) - 4096, 4096); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        {
            // A file with the player in it, checkpointed, so the damage meets the real pages.
            auto server = startServer();
            newPlayer(*server, "device-damaged");
        }
        // A log left beside the file could put good pages back over the damaged ones. Removing a
        // file that is not there is no error.
        for (const char* suffix : {"-wal", "-shm"}) fs::remove(dataFile().string() + suffix);
        c.damage(dataFile());
        // Declared outside the macro so that the started server can be used after it.
        std::unique_ptr<testserver::TestServer> server;
        ASSERT_NO_THROW(server = startServer());
        EXPECT_TRUE(server->store()->startedEmpty());
        bool movedAside = false;
        for (const auto& entry : fs::directory_iterator(dataFile().parent_path()))
            movedAside |= entry.path().filename().string().starts_with(std::string(testserver::Store::kFileName) +
                                                                       ".damaged-");
        EXPECT_TRUE(movedAside);
        // The new file works: a player is made and kept.
        const std::string passport = newPlayer(*server, "device-after");
        EXPECT_TRUE(server->game().playerState(passport));
        // The old server must be gone before startServer runs. A plain assignment would start the
        // new one first, with both on the same file.
        server.reset();
        server = startServer();
        EXPECT_TRUE(server->game().playerState(passport));
        server.reset();
        // Clears the moved-aside copy and any log, so the next case cannot find this one's
        // ".damaged-" file and pass because of it.
        for (const auto& entry : fs::directory_iterator(dataFile().parent_path()))
            if (entry.path() != dataFile()) fs::remove(entry.path());
    }
}

// Two kinds of bad row: one is valid JSON with a number where the record belongs, the other is not
// JSON at all. Neither may stop the start or touch the sound player.
TEST_F(KeptPlayersTest, ARowThatDoesNotReadStartsThatPlayerAsNewAndKeepsTheOthers) {
    std::string broken, sound;
    {
        auto server = startServer();
        broken = newPlayer(*server, "device-broken");
        sound = newPlayer(*server, "device-sound");
    }
    sqlite3* db = nullptr;
    // Opened only after the block above has ended its server, so the edit does not compete with a
    // running one.
    ASSERT_EQ(sqlite3_open(dataFile().c_str(), &db), SQLITE_OK);
    const std::string sql = "UPDATE players SET value = '{\"record\": 5}' WHERE key = '" + broken +
                            "'; INSERT INTO players (key, value) VALUES ('x', 'not json');";
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);

    auto server = startServer();
    // No state exists for this player until the enter-game below creates it.
    EXPECT_FALSE(server->game().playerState(broken));
    EXPECT_TRUE(server->game().playerState(sound));
    // The account itself is kept: its next enter-game seeds it again from the scenario.
    GameClient client(*server, broken);
    EXPECT_EQ(client.enterGame().gold1(), 500);
    EXPECT_TRUE(server->game().playerState(broken));
}

TEST_F(KeptPlayersTest, ASecondLoginOfAnAccountEndsTheFirstConnection) {
    auto server = startServer();
    const std::string passport = newPlayer(*server, "device-twice");
    GameClient first(*server, passport);
    // The first connection is fully in the game before the second one logs in, so it is clear
    // which of them has to go.
    first.enterGame();
    GameClient second(*server, passport);
    second.enterGame();

    // The first client's own msg is pumped, since its handler is what sets disconnected.
    ASSERT_TRUE(nettest::pumpUntil(first.msg, [&] { return first.disconnected; }));
    // The note may already be in got from the pumping above; awaitMessage finds it either way.
    const auto note = first.awaitMessage(svr::S2C_NOTIFICATION);
    ASSERT_TRUE(note);
    NoteProto n;
    ASSERT_TRUE(n.ParseFromString(*note));
    EXPECT_NE(n.content().find("elsewhere"), std::string::npos);
    // The server's own count of open connections is waited for, as it need not change at the same
    // moment as the client's flag.
    EXPECT_TRUE(server->game().waitUntil([](const auto&, int open) { return open == 1; }));

    // The second connection goes on being answered, and pushes reach it alone.
    second.msg.SendMessage(svr::C2S_BUY_BUILDING_WORKER_COUNT);
    EXPECT_TRUE(second.awaitMessage(svr::S2C_BUY_BUILDING_WORKER_COUNT));
    // Checked after a full request and reply, so a late disconnect of the wrong connection has had
    // time to show.
    EXPECT_FALSE(second.disconnected);
}

}  // namespace
