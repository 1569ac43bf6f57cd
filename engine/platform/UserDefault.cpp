#include "engine/platform/UserDefault.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <variant>

#include "engine/core/Log.h"
#include "engine/platform/FileUtils.h"

namespace engine {

namespace fs = std::filesystem;

namespace {

constexpr const char* kUserDefaultsFile = "UserDefault.sqlite";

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

// A value as stored: text or integer; monostate for a row of another type (present, but unreadable).
using Stored = std::variant<std::monostate, std::string, std::int64_t>;

struct UserDefault::Impl {
    sqlite3* db = nullptr;
    std::string file;  // empty: in memory
    int lockFd = -1;   // held while the store is open: one client per writable folder
    Statement get, set, del;
    // Writes since the last flush, applied in one short transaction by `flush` (nullopt: deleted). No
    // transaction stays open between frames, so a second client on the folder never waits on this one.
    std::map<std::string, std::optional<Stored>, std::less<>> pending;

    ~Impl() {
        commit();
        get = Statement();
        set = Statement();
        del = Statement();
        sqlite3_close(db);
        if (lockFd >= 0) ::close(lockFd);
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

    // Applies the pending writes in one transaction; kept for the next flush when the store is busy.
    void commit() {
        if (pending.empty() || !db) return;
        if (sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK) {
            log().warn("key-value store: busy ({}); {} change(s) kept for the next flush", sqlite3_errmsg(db),
                       pending.size());
            return;
        }
        bool ok = true;
        for (const auto& [key, value] : pending) ok = apply(key, value) && ok;
        if (!ok || !exec("COMMIT")) {
            if (inTransaction()) exec("ROLLBACK");
            log().warn("key-value store: {} change(s) kept for the next flush", pending.size());
            return;
        }
        pending.clear();
    }

    bool apply(const std::string& key, const std::optional<Stored>& value) {
        sqlite3_stmt* s = value ? set.get() : del.get();
        if (!s) return false;
        StepScope scope{s};
        sqlite3_bind_text(s, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
        if (value && std::holds_alternative<std::string>(*value)) {
            const auto& text = std::get<std::string>(*value);
            sqlite3_bind_text(s, 2, text.data(), static_cast<int>(text.size()), SQLITE_STATIC);
        } else if (value && std::holds_alternative<std::int64_t>(*value)) {
            sqlite3_bind_int64(s, 2, std::get<std::int64_t>(*value));
        }
        if (sqlite3_step(s) == SQLITE_DONE) return true;
        log().error("key-value store: cannot write \"{}\": {}", key, sqlite3_errmsg(db));
        return false;
    }

    // The value of a key: the pending write, else the stored row.
    std::optional<Stored> lookup(const std::string& key) {
        if (auto it = pending.find(key); it != pending.end()) return it->second;
        sqlite3_stmt* s = get.get();
        if (!s) return std::nullopt;
        StepScope scope{s};
        sqlite3_bind_text(s, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
        int rc = sqlite3_step(s);
        if (rc == SQLITE_ROW) {
            sqlite3_value* v = sqlite3_column_value(s, 0);
            switch (sqlite3_value_type(v)) {
                case SQLITE_TEXT: return Stored(textOf(v));
                case SQLITE_INTEGER: return Stored(static_cast<std::int64_t>(sqlite3_value_int64(v)));
                default: return Stored();
            }
        }
        if (rc != SQLITE_DONE) log().error("key-value store: cannot read \"{}\": {}", key, sqlite3_errmsg(db));
        return std::nullopt;
    }

    void write(const std::string& key, std::optional<Stored> value) { pending.insert_or_assign(key, std::move(value)); }

    void prepare() {
        get = Statement(db, "SELECT value FROM data WHERE key = ?1");
        set = Statement(db,
                        "INSERT INTO data(key, value) VALUES(?1, ?2) "
                        "ON CONFLICT(key) DO UPDATE SET value = excluded.value");
        del = Statement(db, "DELETE FROM data WHERE key = ?1");
    }
};

namespace {

// Opens the file and checks it is a sound store; on failure returns the SQLite code and a reason.
int openStore(const std::string& file, sqlite3*& db, std::string& why, bool expectData = false) {
    int rc = sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    auto fail = [&](int code) {
        why = db ? sqlite3_errmsg(db) : sqlite3_errstr(code);
        sqlite3_close(db);
        db = nullptr;
        return code;
    };
    if (rc != SQLITE_OK) return fail(rc);
    sqlite3_extended_result_codes(db, 1);
    // Another client's transactions are short (it holds none between frames either).
    sqlite3_busy_timeout(db, 500);
    // WAL with full sync: a commit is on disk when COMMIT returns.
    for (const char* sql : {"PRAGMA journal_mode=WAL", "PRAGMA synchronous=FULL"}) {
        rc = sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK) return fail(rc);
    }
    if (expectData) {
        int tables = -1;
        sqlite3_exec(
            db, "SELECT count(*) FROM sqlite_master WHERE name = 'data'",
            [](void* out, int, char** values, char**) {
                *static_cast<int*>(out) = values[0] ? std::atoi(values[0]) : 0;
                return 0;
            },
            &tables, nullptr);
        // A store file with pages but without its table: what was written went to a journal now gone.
        if (tables == 0) log().warn("key-value store \"{}\": its journal is lost; the settings start empty", file);
    }
    rc = sqlite3_exec(db, "CREATE TABLE IF NOT EXISTS data(key TEXT PRIMARY KEY NOT NULL, value)", nullptr, nullptr,
                      nullptr);
    if (rc != SQLITE_OK) return fail(rc);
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
    if (aside.empty()) fs::remove(file + "-wal", ec);
    else fs::rename(file + "-wal", aside.string() + "-wal", ec);
    fs::remove(file + "-shm", ec);
}

std::uintmax_t sizeOf(const std::string& file) {
    std::error_code ec;
    auto n = fs::file_size(file, ec);
    return ec ? 0 : n;
}

bool exists(const std::string& file) {
    std::error_code ec;
    return fs::exists(file, ec);
}

// SQLite's checksum of the journal header (its first 24 bytes), in the byte order the magic number names.
bool journalHeaderSound(const std::array<unsigned char, 32>& h) {
    auto word = [&](std::size_t at, bool big) {
        return big ? std::uint32_t(h[at]) << 24 | std::uint32_t(h[at + 1]) << 16 | std::uint32_t(h[at + 2]) << 8 |
                         std::uint32_t(h[at + 3])
                   : std::uint32_t(h[at + 3]) << 24 | std::uint32_t(h[at + 2]) << 16 | std::uint32_t(h[at + 1]) << 8 |
                         std::uint32_t(h[at]);
    };
    const std::uint32_t magic = word(0, true);
    if (magic != 0x377f0682 && magic != 0x377f0683) return false;
    const bool bigEndianSums = magic & 1;
    std::uint32_t s1 = 0, s2 = 0;
    for (std::size_t at = 0; at < 24; at += 8) {
        s1 += word(at, bigEndianSums) + s2;
        s2 += word(at + 4, bigEndianSums) + s1;
    }
    return s1 == word(24, true) && s2 == word(28, true);
}

// Damage that SQLite would take for a fresh or older store without a word: each gets its log line.
void reportSilentDamage(const std::string& file) {
    if (!exists(file)) {
        if (exists(file + "-wal"))
            log().warn("key-value store \"{}\" is missing but its journal is there; the settings start empty", file);
        return;
    }
    if (sizeOf(file) == 0) {
        log().warn("key-value store \"{}\" was cut to zero bytes; the settings start empty", file);
        return;
    }
    const std::string wal = file + "-wal";
    if (exists(wal)) {
        std::array<unsigned char, 32> header{};
        std::ifstream in(wal, std::ios::binary);
        in.read(reinterpret_cast<char*>(header.data()), header.size());
        if (sizeOf(wal) > 0 && (in.gcount() < 32 || !journalHeaderSound(header))) {
            auto aside = FileUtils::moveAside(wal);
            log().warn("key-value store \"{}\": the journal header is damaged, so the changes in it are lost; {}", file,
                       aside.empty() ? std::string("it is dropped") : "kept it as \"" + aside.string() + "\"");
        }
    } else if (exists(file + "-shm")) {
        // The index outlives a client that died; without its journal, the changes since the last
        // checkpoint are gone.
        log().warn("key-value store \"{}\": its journal is lost; changes since the last checkpoint are gone", file);
    }
}

// The lock that tells a second client on the same folder; -1 (with a log line) when another holds it.
int takeFolderLock(const std::string& file) {
    const std::string lock = file + ".lock";
    int fd = ::open(lock.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) return -1;
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return fd;
    ::close(fd);
    log().error(
        "the writable folder of \"{}\" is in use by another client: both write the same settings, "
        "so one may overwrite the other's; run one client per folder",
        file);
    return -1;
}

// A new store file is the user's own, and so are its journal and index, which SQLite makes with its mode.
void makePrivate(const std::string& file) {
    int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd >= 0) {
        struct stat st {};
        if (::fstat(fd, &st) == 0 && (st.st_mode & 077) != 0) ::fchmod(fd, 0600);
        ::close(fd);
    }
    for (const char* side : {"-wal", "-shm"}) {
        std::error_code ec;
        if (exists(file + side)) fs::permissions(file + side, fs::perms(0600), fs::perm_options::replace, ec);
    }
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
    impl->lockFd = takeFolderLock(impl->file);
    reportSilentDamage(impl->file);
    const bool wasEmpty = !exists(impl->file) || sizeOf(impl->file) == 0;
    makePrivate(impl->file);
    std::string why;
    int rc = openStore(impl->file, impl->db, why, !wasEmpty);
    if (isDamage(rc)) {
        moveAside(impl->file, why);
        rc = openStore(impl->file, impl->db, why);
    }
    if (rc != SQLITE_OK) {
        log().error("cannot open the key-value store \"{}\" ({}); keeping settings in memory for this run", impl->file,
                    why);
        impl->file.clear();
        rc = openStore(":memory:", impl->db, why);
    }
    impl->prepare();
    impl_ = std::move(impl);
}

void UserDefault::reset() { impl_.reset(); }

UserDefault::Impl& UserDefault::db() {
    if (!impl_) open(kUserDefaultsFile);
    return *impl_;
}

std::string UserDefault::path() { return db().file; }

std::string UserDefault::getStringForKey(const std::string& key, const std::string& fallback) {
    auto v = db().lookup(key);
    if (auto* text = v ? std::get_if<std::string>(&*v) : nullptr) return *text;
    if (auto* n = v ? std::get_if<std::int64_t>(&*v) : nullptr) return std::to_string(*n);
    return fallback;
}

bool UserDefault::getBoolForKey(const std::string& key, bool fallback) {
    auto v = db().lookup(key);
    if (auto* n = v ? std::get_if<std::int64_t>(&*v) : nullptr) return *n != 0;
    if (auto* text = v ? std::get_if<std::string>(&*v) : nullptr) {
        if (*text == "true") return true;
        if (*text == "false") return false;
    }
    return fallback;
}

std::int64_t UserDefault::getIntegerForKey(const std::string& key, std::int64_t fallback) {
    auto v = db().lookup(key);
    if (auto* n = v ? std::get_if<std::int64_t>(&*v) : nullptr) return *n;
    if (auto* text = v ? std::get_if<std::string>(&*v) : nullptr) {
        std::int64_t n = 0;
        auto [p, ec] = std::from_chars(text->data(), text->data() + text->size(), n);
        if (ec == std::errc() && p == text->data() + text->size() && !text->empty()) return n;
    }
    return fallback;
}

bool UserDefault::hasKey(const std::string& key) { return db().lookup(key).has_value(); }

void UserDefault::setStringForKey(const std::string& key, const std::string& value) { db().write(key, Stored(value)); }

void UserDefault::setBoolForKey(const std::string& key, bool value) { setIntegerForKey(key, value ? 1 : 0); }

void UserDefault::setIntegerForKey(const std::string& key, std::int64_t value) { db().write(key, Stored(value)); }

void UserDefault::deleteValueForKey(const std::string& key) { db().write(key, std::nullopt); }

void UserDefault::flush() { db().commit(); }

}  // namespace engine
