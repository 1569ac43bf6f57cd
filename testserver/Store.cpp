/*
 * Keeps accounts, player states and server values as JSON text in one SQLite file, and converts a
 * player's state to and from the JSON that is kept. The constructor opens and checks the file, and
 * sets a damaged one aside to begin with a new one. Writes go through put() and reads through
 * rows(), with mutex_ held around the shared connection. savedPlayer() and loadPlayer() are a
 * pair: a part of the state written by the first has to be read back by the second, or it is lost
 * on the next load.
 */
#include "testserver/Store.h"

#include <sqlite3.h>

#include <chrono>
#include <stdexcept>

#include "engine/core/Log.h"
#include "testserver/GameState.h"

namespace testserver {

using nlohmann::json;

namespace fs = std::filesystem;

namespace {

// The tables openFile() creates where they are missing, so a name added here also appears in an
// existing data file at its next opening.
const char* const kTables[] = {"accounts", "players", "server"};

// Copies the text out, since SQLite's pointer is good only until the next step or finalize. A null
// column gives an empty string. The text is asked for before its length, so the length is that of
// the converted text.
std::string columnText(sqlite3_stmt* s, int column) {
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(s, column));
    return p ? std::string(p, static_cast<std::size_t>(sqlite3_column_bytes(s, column))) : std::string();
}

}  // namespace

// Throws when the folder or a fresh file cannot be made. A first failed opening does not throw:
// the file is moved aside and opening is tried once more.
Store::Store(const fs::path& folder) : file_(folder / kFileName) {
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec) throw std::runtime_error("data folder " + folder.string() + ": " + ec.message());
    if (openFile()) return;
    // Damaged: kept aside for a look, and the server starts as new.
    const std::string stamp = file_.string() + ".damaged-" +
                              std::to_string(std::chrono::duration_cast<std::chrono::seconds>(
                                                 std::chrono::system_clock::now().time_since_epoch())
                                                 .count());
    std::string aside = stamp;
    // Finds a free name when two files are set aside in the same second: ".damaged-100" is
    // followed by ".damaged-100-2".
    for (int n = 2; fs::exists(aside, ec); ++n) aside = stamp + "-" + std::to_string(n);
    fs::rename(file_, aside, ec);
    // These side files belong to the file just moved. Left in place, they would be taken for the
    // new file's own journal.
    for (const char* suffix : {"-wal", "-shm", "-journal"}) fs::remove(file_.string() + suffix, ec);
    engine::log().error("testserver: the data file {} is damaged; moved to {}; every player starts as new",
                        file_.string(), aside);
    if (!openFile()) throw std::runtime_error("data file " + file_.string() + " cannot be made");
}

Store::~Store() { sqlite3_close(db_); }

// For statements whose rows do not matter. A failure is logged here, so callers only need the
// result.
bool Store::exec(const char* sql) {
    char* error = nullptr;
    if (sqlite3_exec(db_, sql, nullptr, nullptr, &error) == SQLITE_OK) return true;
    // SQLite may leave error null, for which the connection's own message is used.
    engine::log().error("testserver: data file {}: \"{}\" failed: {}", file_.string(), sql,
                        error ? error : sqlite3_errmsg(db_));
    sqlite3_free(error);
    return false;
}

// Opens, checks and prepares the file; false means it cannot be used. It can be called again after
// a failure, because it first closes the connection left from the last try; closing a null one
// does nothing.
bool Store::openFile() {
    sqlite3_close(db_);
    db_ = nullptr;
    // A failed open can still hand back a connection. It stays in db_ for its error message and is
    // closed by the next call.
    if (sqlite3_open_v2(file_.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
        engine::log().error("testserver: cannot open the data file {}: {}", file_.string(),
                            db_ ? sqlite3_errmsg(db_) : "out of memory");
        return false;
    }
    // Waits up to 2000 ms for a lock held by another connection before a statement fails as busy.
    sqlite3_busy_timeout(db_, 2000);
    // WAL with NORMAL sync: a committed write survives the process being killed.
    bool ok = exec("PRAGMA journal_mode=WAL") && exec("PRAGMA synchronous=NORMAL");
    if (ok) {
        sqlite3_stmt* check = nullptr;
        // An intact file answers with the single row "ok"; otherwise the first row describes a
        // problem. The order matters: the step runs only on a statement that was prepared.
        ok = sqlite3_prepare_v2(db_, "PRAGMA quick_check", -1, &check, nullptr) == SQLITE_OK &&
             sqlite3_step(check) == SQLITE_ROW && columnText(check, 0) == "ok";
        sqlite3_finalize(check);
        if (!ok) engine::log().error("testserver: the data file {} fails its check", file_.string());
    }
    for (const char* table : kTables) {
        if (!ok) break;
        const std::string sql = std::string("CREATE TABLE IF NOT EXISTS ") + table +
                                " (key TEXT PRIMARY KEY, value TEXT NOT NULL)";
        ok = exec(sql.c_str());
    }
    if (!ok) return false;
    // Has to come after the tables are made, since rows() reads one of them. Rows that do not
    // parse are not counted, as rows() leaves them out.
    startedEmpty_ = rows("accounts").empty();
    return true;
}

// Writes one row, replacing the one with the same key. A failure is only logged; the caller is not
// told.
void Store::put(const char* table, const std::string& key, const std::string& text) {
    std::lock_guard lock(mutex_);
    // A table name cannot be a bound parameter, so it is joined into the text and must come from
    // the fixed names in this code. The key and value are bound, so quotes in them do no harm.
    const std::string sql = std::string("INSERT OR REPLACE INTO ") + table + " (key, value) VALUES (?1, ?2)";
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &s, nullptr) == SQLITE_OK) {
        // SQLITE_STATIC makes SQLite use the caller's bytes without a copy; key and text outlive
        // the statement, which is finalized before the return.
        sqlite3_bind_text(s, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
        sqlite3_bind_text(s, 2, text.data(), static_cast<int>(text.size()), SQLITE_STATIC);
        if (sqlite3_step(s) == SQLITE_DONE) {
            sqlite3_finalize(s);
            return;
        }
    }
    // The message is read before the finalize, while it still tells of this failure. The statement
    // is null when preparing failed, and finalizing null does nothing.
    engine::log().error("testserver: cannot write {} '{}' to {}: {}", table, key, file_.string(), sqlite3_errmsg(db_));
    sqlite3_finalize(s);
}

// Reads a whole table. It takes no lock itself: accounts(), players() and value() hold mutex_
// around it, and openFile() calls it during construction.
std::vector<std::pair<std::string, json>> Store::rows(const char* table) const {
    std::vector<std::pair<std::string, json>> out;
    // The order is that of the last write, as a replaced row gets a new rowid: after saving A, B
    // and A again, B comes first.
    const std::string sql = std::string("SELECT key, value FROM ") + table + " ORDER BY rowid";
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &s, nullptr) != SQLITE_OK) {
        engine::log().error("testserver: cannot read {} of {}: {}", table, file_.string(), sqlite3_errmsg(db_));
        return out;
    }
    int rc;
    while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
        const std::string key = columnText(s, 0);
        json value = json::parse(columnText(s, 1), nullptr, false);
        if (value.is_discarded())
            engine::log().error("testserver: {} '{}' in {} does not read; left out", table, key, file_.string());
        else out.emplace_back(key, std::move(value));
    }
    // Any end other than SQLITE_DONE is an error partway. The rows read so far are still returned,
    // so a caller may get a partial table.
    if (rc != SQLITE_DONE)
        engine::log().error("testserver: reading {} of {} stopped: {}", table, file_.string(), sqlite3_errmsg(db_));
    sqlite3_finalize(s);
    return out;
}

void Store::saveAccount(const std::string& passport, const json& account) { put("accounts", passport, account.dump()); }

// Gives the values without their keys, in the order of rows().
std::vector<json> Store::accounts() const {
    std::lock_guard lock(mutex_);
    std::vector<json> out;
    for (auto& [_, value] : rows("accounts")) out.push_back(std::move(value));
    return out;
}

void Store::savePlayer(const std::string& passport, const json& player) { put("players", passport, player.dump()); }

std::map<std::string, json> Store::players() const {
    std::lock_guard lock(mutex_);
    std::map<std::string, json> out;
    for (auto& [key, value] : rows("players")) out[key] = std::move(value);
    return out;
}

void Store::setValue(const std::string& key, const json& value) { put("server", key, value.dump()); }

// Reads and parses the whole "server" table to find one key. A row that does not parse gives
// nullopt, just like a missing one.
std::optional<json> Store::value(const std::string& key) const {
    std::lock_guard lock(mutex_);
    for (auto& [k, v] : rows("server"))
        if (k == key) return std::move(v);
    return std::nullopt;
}

// ---- The parts of a player's state that the enter-game record does not carry ----

NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(MailState, mails, players, favorites, sent, delivered, shared,
                                                othersShared, told, cid, name, nextId)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(WorldState, seeded, nodes, castleHolders, freed, heldMines, garrisons)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(LegionState, full, leftAtMs, maxPower, powerTold)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(CastleWarState, seeded, castles, garrisons, busyLevies)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(ActivityState, seeded, briefs, items, coupons)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(SaleState, seeded, goldSpent, enteredMs)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(CrossWarState::Legion, name, serverId, colorid)

namespace {

// Leaves the key out when there is no value, which getOptional() reads back as empty.
template <class T>
void putOptional(json& j, const char* key, const std::optional<T>& value) {
    if (value) j[key] = *value;
}
template <class T>
void getOptional(const json& j, const char* key, std::optional<T>& value) {
    // Cleared first, so a missing or null key ends as empty and does not keep an earlier value.
    value.reset();
    if (j.contains(key) && !j[key].is_null()) value = j[key].get<T>();
}

// The keys have to match those in readDominion(). The same goes for crossWarJson() and
// readCrossWar().
json dominionJson(const DominionState& d) {
    json j = {{"marches", d.marches},
              {"incoming", d.incoming},
              {"npcAttackSince", d.npcAttackSince},
              {"nextUniqid", d.nextUniqid}};
    putOptional(j, "moveToken", d.moveToken);
    return j;
}
// A missing key keeps the value d already has, so a state saved before a field existed still
// loads. moveToken differs: a missing one is cleared.
void readDominion(const json& j, DominionState& d) {
    getOptional(j, "moveToken", d.moveToken);
    d.marches = j.value("marches", d.marches);
    d.incoming = j.value("incoming", d.incoming);
    d.npcAttackSince = j.value("npcAttackSince", d.npcAttackSince);
    d.nextUniqid = j.value("nextUniqid", d.nextUniqid);
}

json crossWarJson(const CrossWarState& w) {
    json j = {{"known", w.known},   {"seeded", w.seeded},   {"status", w.status},        {"serverId", w.serverId},
              {"rooms", w.rooms},   {"holders", w.holders}, {"fallen", w.fallen},        {"legions", w.legions},
              {"troops", w.troops}, {"news", w.news},       {"nextUniqid", w.nextUniqid}};
    putOptional(j, "openRoom", w.openRoom);
    return j;
}
void readCrossWar(const json& j, CrossWarState& w) {
    w.known = j.value("known", w.known);
    w.seeded = j.value("seeded", w.seeded);
    w.status = j.value("status", w.status);
    w.serverId = j.value("serverId", w.serverId);
    w.rooms = j.value("rooms", w.rooms);
    w.holders = j.value("holders", w.holders);
    w.fallen = j.value("fallen", w.fallen);
    w.legions = j.value("legions", w.legions);
    w.troops = j.value("troops", w.troops);
    w.news = j.value("news", w.news);
    w.nextUniqid = j.value("nextUniqid", w.nextUniqid);
    getOptional(j, "openRoom", w.openRoom);
}

}  // namespace

// Gathers what loadPlayer() needs: the enter-game record with the state written into it, and
// beside it the parts that record does not carry.
json savedPlayer(const PlayerState& s, const json& record) {
    // applyTo() writes into a copy, so the caller's record stays unchanged.
    json written = record;
    s.applyTo(written);
    return {{"record", std::move(written)},
            {"mail", s.mail},
            {"world", s.world},
            {"legion", s.legion},
            {"legions", s.social.legions},
            {"dominion", dominionJson(s.dominion)},
            {"castleWar", s.castleWar},
            {"crossWar", crossWarJson(s.crossWar)},
            {"activities", s.activities},
            {"sales", s.sales},
            // The server's own notes on its troops (the march's length) and the enemies coming at the base.
            {"movingTroops", s.army.movingTroops},
            {"incoming", s.army.incoming},
            {"nextUniqid", s.army.nextUniqid},
            {"rolledDay", s.rolledDay},
            {"clock", s.clock.toJson()},
            {"neighbours", s.neighbours.toJson()}};
}

// Rebuilds a state and hands the kept record back through the parameter. Throws a JSON exception
// when "record" is missing or no object; the other parts may be missing and then keep what
// fromEnterGame() gave them.
PlayerState loadPlayer(const json& saved, json& record) {
    record = saved.at("record");
    if (!record.is_object()) throw json::type_error::create(302, "the kept record is no object", &record);
    // Comes first, because it makes the whole state anew; the lines below then lay the saved parts
    // over it.
    PlayerState s = PlayerState::fromEnterGame(record);
    s.mail = saved.value("mail", s.mail);
    s.world = saved.value("world", s.world);
    s.legion = saved.value("legion", s.legion);
    s.social.legions = saved.value("legions", s.social.legions);
    if (saved.contains("dominion")) readDominion(saved["dominion"], s.dominion);
    s.castleWar = saved.value("castleWar", s.castleWar);
    if (saved.contains("crossWar")) readCrossWar(saved["crossWar"], s.crossWar);
    s.activities = saved.value("activities", s.activities);
    s.sales = saved.value("sales", s.sales);
    s.army.movingTroops = saved.value("movingTroops", s.army.movingTroops);
    s.army.incoming = saved.value("incoming", s.army.incoming);
    // The larger counter wins, so it never falls below either source: 8 from the record and 5
    // saved give 8, while 12 saved gives 12. A lower one could give out an id already in use.
    s.army.nextUniqid = std::max(s.army.nextUniqid, saved.value("nextUniqid", s.army.nextUniqid));
    s.rolledDay = saved.value("rolledDay", s.rolledDay);
    if (saved.contains("clock")) s.clock.readJson(saved["clock"]);
    if (saved.contains("neighbours")) s.neighbours.readJson(saved["neighbours"]);
    return s;
}

}  // namespace testserver
