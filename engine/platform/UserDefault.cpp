#include "engine/platform/UserDefault.h"

#include <sqlite3.h>

#include <charconv>
#include <filesystem>
#include <optional>

#include "engine/core/Log.h"
#include "engine/platform/FileUtils.h"

namespace engine {

namespace fs = std::filesystem;

namespace {

constexpr const char* kDefaultFile = "UserDefault.sqlite";

// One prepared statement; finalised with its owner.
class Statement {
public:
    Statement() = default;
    Statement(sqlite3* db, const char* sql) {
        if (sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt_, nullptr) != SQLITE_OK)
            log().error("key-value store: cannot prepare \"{}\": {}", sql, sqlite3_errmsg(db));
    }
    ~Statement() { sqlite3_finalize(stmt_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    Statement& operator=(Statement&& o) noexcept {
        std::swap(stmt_, o.stmt_);
        return *this;
    }
    sqlite3_stmt* get() const { return stmt_; }

private:
    sqlite3_stmt* stmt_ = nullptr;
};

// Resets a statement when the step is done, whatever path leaves the scope.
struct StepScope {
    sqlite3_stmt* s;
    ~StepScope() {
        sqlite3_reset(s);
        sqlite3_clear_bindings(s);
    }
};

std::string textOf(sqlite3_value* v) {
    auto p = reinterpret_cast<const char*>(sqlite3_value_text(v));
    return p ? std::string(p, static_cast<std::size_t>(sqlite3_value_bytes(v))) : std::string();
}

bool isDamage(int code) {
    int primary = code & 0xff;
    return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

}  // namespace

struct UserDefault::Impl {
    sqlite3* db = nullptr;
    std::string file;  // empty: in memory
    Statement get, set, del;

    ~Impl() {
        commit();
        get = Statement();
        set = Statement();
        del = Statement();
        sqlite3_close(db);
    }

    bool exec(const char* sql) {
        char* err = nullptr;
        if (sqlite3_exec(db, sql, nullptr, nullptr, &err) == SQLITE_OK) return true;
        log().error("key-value store: \"{}\" failed: {}", sql, err ? err : sqlite3_errmsg(db));
        sqlite3_free(err);
        return false;
    }

    // SQLite itself says whether a transaction is open (it may roll one back on an I/O error).
    bool inTransaction() const { return db && !sqlite3_get_autocommit(db); }

    void commit() {
        if (inTransaction()) exec("COMMIT");
    }

    bool beginWrite() { return inTransaction() || exec("BEGIN"); }

    // Runs the lookup for a key and hands the value to `read` while the row is current.
    template <class F>
    auto lookup(const std::string& key, F read) -> std::optional<decltype(read(nullptr))> {
        sqlite3_stmt* s = get.get();
        if (!s) return std::nullopt;
        StepScope scope{s};
        sqlite3_bind_text(s, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
        int rc = sqlite3_step(s);
        if (rc == SQLITE_ROW) return read(sqlite3_column_value(s, 0));
        if (rc != SQLITE_DONE) log().error("key-value store: cannot read \"{}\": {}", key, sqlite3_errmsg(db));
        return std::nullopt;
    }

    template <class Bind>
    void write(sqlite3_stmt* s, const std::string& key, Bind bindValue) {
        if (!s || !beginWrite()) return;
        StepScope scope{s};
        sqlite3_bind_text(s, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
        bindValue(s);
        if (sqlite3_step(s) != SQLITE_DONE)
            log().error("key-value store: cannot write \"{}\": {}", key, sqlite3_errmsg(db));
    }

    void prepare() {
        get = Statement(db, "SELECT value FROM data WHERE key = ?1");
        set = Statement(db, "INSERT INTO data(key, value) VALUES(?1, ?2) "
                            "ON CONFLICT(key) DO UPDATE SET value = excluded.value");
        del = Statement(db, "DELETE FROM data WHERE key = ?1");
    }
};

namespace {

// Opens the file and checks it is a sound store; on failure returns the SQLite code and a reason.
int openStore(const std::string& file, sqlite3*& db, std::string& why) {
    int rc = sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    auto fail = [&](int code) {
        why = db ? sqlite3_errmsg(db) : sqlite3_errstr(code);
        sqlite3_close(db);
        db = nullptr;
        return code;
    };
    if (rc != SQLITE_OK) return fail(rc);
    sqlite3_extended_result_codes(db, 1);
    sqlite3_busy_timeout(db, 2000);
    // WAL with full sync: a commit is on disk when COMMIT returns.
    for (const char* sql : {"PRAGMA journal_mode=WAL", "PRAGMA synchronous=FULL",
                            "CREATE TABLE IF NOT EXISTS data(key TEXT PRIMARY KEY NOT NULL, value)"}) {
        rc = sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK) return fail(rc);
    }
    std::string check;
    rc = sqlite3_exec(
        db, "PRAGMA quick_check",
        [](void* out, int, char** values, char**) {
            if (values[0]) *static_cast<std::string*>(out) += values[0];
            return 0;
        },
        &check, nullptr);
    if (rc != SQLITE_OK) return fail(rc);
    if (check != "ok") {
        sqlite3_close(db);
        db = nullptr;
        why = "integrity check: " + check;
        return SQLITE_CORRUPT;
    }
    return SQLITE_OK;
}

void moveAside(const std::string& file, const std::string& why) {
    auto aside = FileUtils::moveAside(file);
    std::error_code ec;
    if (aside.empty()) {
        log().error("key-value store \"{}\" is damaged ({}) and cannot be moved aside; removing it", file, why);
        fs::remove(file, ec);
    } else {
        log().warn("key-value store \"{}\" is damaged ({}); moved it to \"{}\" and started a fresh store", file, why,
                   aside.string());
    }
    // The journal belongs to the damaged file and must not be replayed into the fresh one.
    if (aside.empty())
        fs::remove(file + "-wal", ec);
    else
        fs::rename(file + "-wal", aside.string() + "-wal", ec);
    fs::remove(file + "-shm", ec);
}

}  // namespace

UserDefault& UserDefault::instance() {
    log();  // the logger must outlive the store, which logs while closing
    static UserDefault store;
    return store;
}

UserDefault::~UserDefault() = default;

void UserDefault::open(const std::string& file) {
    impl_.reset();
    fs::path target(file);
    if (!target.is_absolute()) target = FileUtils::instance().writablePathFor(file);
    std::error_code ec;
    if (target.has_parent_path()) fs::create_directories(target.parent_path(), ec);

    auto impl = std::make_unique<Impl>();
    impl->file = target.string();
    std::string why;
    int rc = openStore(impl->file, impl->db, why);
    if (isDamage(rc)) {
        moveAside(impl->file, why);
        rc = openStore(impl->file, impl->db, why);
    }
    if (rc != SQLITE_OK) {
        log().error("cannot open the key-value store \"{}\" ({}); keeping settings in memory for this run",
                    impl->file, why);
        impl->file.clear();
        rc = openStore(":memory:", impl->db, why);
    }
    impl->prepare();
    impl_ = std::move(impl);
}

void UserDefault::reset() { impl_.reset(); }

UserDefault::Impl& UserDefault::db() {
    if (!impl_) open(kDefaultFile);
    return *impl_;
}

std::string UserDefault::path() { return db().file; }


std::string UserDefault::getStringForKey(const std::string& key, const std::string& fallback) {
    auto v = db().lookup(key, [](sqlite3_value* v) -> std::optional<std::string> {
        int t = sqlite3_value_type(v);
        if (t == SQLITE_TEXT || t == SQLITE_INTEGER) return textOf(v);
        return std::nullopt;
    });
    return v && *v ? **v : fallback;
}

bool UserDefault::getBoolForKey(const std::string& key, bool fallback) {
    auto v = db().lookup(key, [](sqlite3_value* v) -> std::optional<bool> {
        int t = sqlite3_value_type(v);
        if (t == SQLITE_INTEGER) return sqlite3_value_int64(v) != 0;
        if (t == SQLITE_TEXT) {
            std::string s = textOf(v);
            if (s == "true") return true;
            if (s == "false") return false;
        }
        return std::nullopt;
    });
    return v && *v ? **v : fallback;
}

std::int64_t UserDefault::getIntegerForKey(const std::string& key, std::int64_t fallback) {
    auto v = db().lookup(key, [](sqlite3_value* v) -> std::optional<std::int64_t> {
        int t = sqlite3_value_type(v);
        if (t == SQLITE_INTEGER) return sqlite3_value_int64(v);
        if (t == SQLITE_TEXT) {
            std::string s = textOf(v);
            std::int64_t n = 0;
            auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), n);
            if (ec == std::errc() && p == s.data() + s.size() && !s.empty()) return n;
        }
        return std::nullopt;
    });
    return v && *v ? **v : fallback;
}

bool UserDefault::hasKey(const std::string& key) {
    return db().lookup(key, [](sqlite3_value*) { return true; }).has_value();
}


void UserDefault::setStringForKey(const std::string& key, const std::string& value) {
    auto& d = db();
    d.write(d.set.get(), key, [&](sqlite3_stmt* s) {
        sqlite3_bind_text(s, 2, value.data(), static_cast<int>(value.size()), SQLITE_STATIC);
    });
}

void UserDefault::setBoolForKey(const std::string& key, bool value) { setIntegerForKey(key, value ? 1 : 0); }

void UserDefault::setIntegerForKey(const std::string& key, std::int64_t value) {
    auto& d = db();
    d.write(d.set.get(), key, [&](sqlite3_stmt* s) { sqlite3_bind_int64(s, 2, value); });
}

void UserDefault::deleteValueForKey(const std::string& key) {
    auto& d = db();
    d.write(d.del.get(), key, [](sqlite3_stmt*) {});
}

void UserDefault::flush() { db().commit(); }

}  // namespace engine
