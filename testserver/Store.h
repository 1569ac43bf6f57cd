#pragma once
// The test server's players kept on disk: one SQLite file in a data folder, holding every account and every
// player's state as JSON, written as it changes (each write is its own transaction), so that a killed server
// loses at most the request it was handling. Without a data folder the server keeps nothing (tests).
//
// A file that is not a database or fails its check is moved aside (with a log line) and the server starts as
// new; a row that does not read is left out with a log line. Once made, nothing here throws.
//
// Thread-safe: the account service and the game server write from their own threads.

#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

struct sqlite3;

namespace testserver {

struct PlayerState;

class Store {
public:
    // Opens DIR/players.sqlite, making the folder and the file as needed. Throws std::runtime_error only when
    // the folder cannot be made or no file at all can be opened there.
    explicit Store(const std::filesystem::path& folder);
    ~Store();
    Store(const Store&) = delete;
    Store& operator=(const Store&) = delete;

    static constexpr const char* kFileName = "players.sqlite";
    const std::filesystem::path& file() const { return file_; }
    // True when the file held no account when opened (made now, or started as new after damage).
    bool startedEmpty() const { return startedEmpty_; }

    // Accounts as JSON records, by passport.
    void saveAccount(const std::string& passport, const nlohmann::json& account);
    std::vector<nlohmann::json> accounts() const;
    // A player's state: the JSON of savedPlayer(), by passport.
    void savePlayer(const std::string& passport, const nlohmann::json& player);
    std::map<std::string, nlohmann::json> players() const;
    // Small values of the server itself (counters).
    void setValue(const std::string& key, const nlohmann::json& value);
    std::optional<nlohmann::json> value(const std::string& key) const;

private:
    bool openFile();
    bool exec(const char* sql);
    void put(const char* table, const std::string& key, const std::string& text);
    std::vector<std::pair<std::string, nlohmann::json>> rows(const char* table) const;

    std::filesystem::path file_;
    sqlite3* db_ = nullptr;
    bool startedEmpty_ = true;
    mutable std::mutex mutex_;
};

// A player's state as kept: the enter-game record the player was last shown, with the state written over it
// (every record part through its applyTo), and the parts the record does not carry (mail and reports, the
// world, the legion, the wars, activities). loadPlayer reads it back; `record` becomes the record to write over
// next time. Throws nlohmann::json::exception on a record of the wrong shape.
nlohmann::json savedPlayer(const PlayerState& state, const nlohmann::json& record);
PlayerState loadPlayer(const nlohmann::json& saved, nlohmann::json& record);

}  // namespace testserver
