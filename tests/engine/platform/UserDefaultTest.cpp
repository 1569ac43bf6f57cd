/*
 * Checks a key-value store kept in an SQLite file: typed reads with fallbacks, what outlives a
 * close or a crash, recovery from damage, file modes and a second client. The tests share one
 * process-wide store, which they open on a file in a temporary folder and close by resetting it.
 * Crashes are real: a forked child flushes and exits without closing, then the parent opens what
 * it left. The store must be closed in the parent before such a fork, because an SQLite connection
 * must not be carried into a child.
 */
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>

#include "engine/core/Log.h"
#include "engine/platform/UserDefault.h"
#include "tests/engine/platform/PlatformTestSupport.h"

namespace fs = std::filesystem;
using engine::UserDefault;

namespace {

// The file path is built from the temporary folder, so that member must be declared first.
// Teardown closes the store before the members are destroyed, so no handle is open when the folder
// is removed.
class UserDefaultTest : public ::testing::Test {
protected:
    void SetUp() override { store.reset(); }
    void TearDown() override { store.reset(); }

    UserDefault& store = UserDefault::instance();
    platformtest::WritableDir writable;
    std::string file = (writable.dir.path() / "store.sqlite").string();
};

}  // namespace

TEST_F(UserDefaultTest, TypedValuesWithFallbacks) {
    store.open(file);
    EXPECT_EQ(store.getStringForKey("name", "none"), "none");
    EXPECT_EQ(store.getIntegerForKey("level", -1), -1);
    EXPECT_TRUE(store.getBoolForKey("sound", true));
    EXPECT_FALSE(store.hasKey("name"));

    // An empty string is a stored value, not an absent one: the key exists and the fallback is not
    // used.
    store.setStringForKey("name", "");
    // Nine thousand million does not fit in 32 bits, so a narrower type anywhere on the way would
    // change it.
    store.setIntegerForKey("level", 9'000'000'000LL);
    store.setBoolForKey("sound", false);
    EXPECT_TRUE(store.hasKey("name"));
    EXPECT_EQ(store.getStringForKey("name", "none"), "");
    EXPECT_EQ(store.getIntegerForKey("level"), 9'000'000'000LL);
    EXPECT_FALSE(store.getBoolForKey("sound", true));

    store.setStringForKey("level", "12");  // overwrite with another kind
    EXPECT_EQ(store.getIntegerForKey("level"), 12);
    // Text that is only partly a number is not cut down to 12; the caller's fallback of 5 comes
    // back instead.
    store.setStringForKey("level", "12 apples");
    EXPECT_EQ(store.getIntegerForKey("level", 5), 5);
    EXPECT_TRUE(store.getBoolForKey("level", true));

    store.deleteValueForKey("name");
    EXPECT_FALSE(store.hasKey("name"));
    EXPECT_EQ(store.getStringForKey("name", "gone"), "gone");
}

TEST_F(UserDefaultTest, KeysAndValuesAreDataNotSql) {
    store.open(file);
    // Pasted into a statement as text, this key would close the quote and drop the table; bound as
    // a parameter it is just an odd name.
    const std::string nasty = "x'); DROP TABLE data; --";
    // The explicit length keeps the zero byte, at which a plain C string would end.
    const std::string text = std::string("a\0b \xe4\xb8\xad", 6);
    store.setStringForKey(nasty, text);
    store.setStringForKey("other", "kept");
    store.flush();
    // Closing and reopening makes the reads below come from the file rather than from anything
    // held in memory.
    store.reset();
    store.open(file);
    EXPECT_EQ(store.getStringForKey(nasty), text);
    EXPECT_EQ(store.getStringForKey("other"), "kept");
}

TEST_F(UserDefaultTest, FlushedValuesSurviveReopening) {
    store.open(file);
    store.setStringForKey("account", "pilot");
    store.flush();
    store.setIntegerForKey("gold", 7);
    store.reset();  // an orderly close keeps what was set after the flush too
    store.open(file);
    EXPECT_EQ(store.getStringForKey("account"), "pilot");
    EXPECT_EQ(store.getIntegerForKey("gold"), 7);
}

TEST_F(UserDefaultTest, ACrashLosesOnlyWhatWasNotFlushed) {
    // SetUp has closed the store, so the child opens a connection of its own and inherits none.
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        auto& s = UserDefault::instance();
        s.open(file);
        s.setStringForKey("flushed", "yes");
        s.setIntegerForKey("count", 1);
        s.flush();
        // Both writes after the flush must vanish: the count goes back to 1, its last flushed
        // value, not to the fallback.
        s.setIntegerForKey("count", 2);
        s.setStringForKey("unflushed", "lost");
        _exit(0);  // dies with the handle open and no destructor run
    }
    int status = 0;
    // Waiting for the child ensures that its file locks are gone before the parent opens the
    // store.
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));

    store.open(file);
    EXPECT_EQ(store.getStringForKey("flushed"), "yes");
    EXPECT_EQ(store.getIntegerForKey("count"), 1);
    EXPECT_FALSE(store.hasKey("unflushed"));
}

TEST_F(UserDefaultTest, ACorruptFileIsMovedAsideAndAFreshStoreStarts) {
    // Two pages' worth of one repeated byte has no SQLite header, so it cannot be taken for a
    // database.
    const std::string garbage(8192, '\x5a');
    { std::ofstream(file, std::ios::binary) << garbage; }
    engine::LogCapture cap;
    store.open(file);
    EXPECT_TRUE(cap.contains("is damaged"));
    // The fresh store takes over the original name; it is the damaged file that is renamed.
    EXPECT_EQ(store.path(), file);
    EXPECT_EQ(store.getStringForKey("any", "fresh"), "fresh");
    store.setStringForKey("after", "works");
    store.flush();

    std::vector<fs::path> aside;
    for (auto& e : fs::directory_iterator(writable.dir.path()))
        if (e.path().filename().string().starts_with("store.sqlite.corrupt-")) aside.push_back(e.path());
    ASSERT_EQ(aside.size(), 1u);
    std::ifstream in(aside[0], std::ios::binary);
    // The old bytes must be kept exactly, so that whatever they hold can still be examined.
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), garbage);

    // Reopening shows that the replacement is a real file on disk and not a store in memory.
    store.reset();
    store.open(file);
    EXPECT_EQ(store.getStringForKey("after"), "works");
}

TEST_F(UserDefaultTest, DefaultFileLivesInTheWritableFolder) {
    // No open call comes first: the first access opens the default file by itself.
    store.setBoolForKey("first", true);
    EXPECT_EQ(store.path(), (writable.dir.path() / "UserDefault.sqlite").string());
    // A relative name that climbs out of the folder is a caller's mistake, so it throws instead of
    // falling back to memory.
    EXPECT_THROW(store.open("../outside.sqlite"), std::invalid_argument);
}

TEST_F(UserDefaultTest, AnUnopenableFileFallsBackToMemory) {
    testsupport::TempDir blocker;
    // The store's parent is a regular file, so the path cannot be created whatever rights the user
    // has.
    auto notAFolder = blocker.write("file", "x");
    engine::LogCapture cap;
    store.open((notAFolder / "store.sqlite").string());
    EXPECT_TRUE(cap.contains("keeping settings in memory"));
    // An empty path is how a caller can tell that nothing is being saved; setting, flushing and
    // reading still work.
    EXPECT_EQ(store.path(), "");
    store.setIntegerForKey("n", 3);
    store.flush();
    EXPECT_EQ(store.getIntegerForKey("n"), 3);
}

namespace {

// A file that cannot be examined gives 0, which fails a comparison with 0600 instead of passing
// unnoticed.
mode_t modeOf(const fs::path& p) {
    struct stat st {};
    return ::stat(p.c_str(), &st) == 0 ? st.st_mode & 0777 : 0;
}

// Writes and flushes in a child that dies without closing, so the journal stays beside the file.
void crashAfterFlush(const std::string& file) {
    // Callers must have reset the store first, for the child opens the same file through the same
    // singleton.
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        auto& s = UserDefault::instance();
        s.open(file);
        s.setStringForKey("kept", "maybe");
        s.flush();
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // SQLite normally removes the journal when the last connection closes, so its presence proves
    // that the crash was not an orderly close. The damage cases rely on it.
    ASSERT_TRUE(fs::exists(file + "-wal"));
}

}  // namespace

TEST_F(UserDefaultTest, StoreAndJournalAreTheUsersOwn) {
    // With no umask to help, the private modes checked below must come from the store itself.
    mode_t old = ::umask(0);
    store.open(file);
    store.setStringForKey("k", "v");
    store.flush();
    ::umask(old);
    EXPECT_EQ(modeOf(file), 0600u);
    EXPECT_EQ(modeOf(file + "-wal"), 0600u);
    store.reset();
    // Opening an existing file that others can read must tighten it again, not just create new
    // ones privately.
    fs::permissions(file, fs::perms(0644));
    store.open(file);
    EXPECT_EQ(modeOf(file), 0600u);
}

// Damage SQLite would pass over silently: each variant says so, and the store goes on working.
TEST_F(UserDefaultTest, SilentDamageGetsItsLogLine) {
    struct Case {
        const char* name;
        // A plain function pointer is enough, since the lambdas capture nothing and get the path
        // as an argument.
        void (*damage)(const std::string& file);
        const char* line;
    };
    const Case cases[] = {
        {"cut to zero", [](const std::string& f) { fs::resize_file(f, 0); }, "was cut to zero bytes"},
        {"journal lost", [](const std::string& f) { fs::remove(f + "-wal"); }, "its journal is lost"},
        {"journal header damaged",
         [](const std::string& f) {
             // Opening for both reading and writing keeps the contents, so a single byte changes.
             // Offset 12 lies within the 32-byte journal header and is covered by its checksum;
             // the next case leaves 20 bytes, too few for a whole header.
             std::fstream wal(f + "-wal", std::ios::in | std::ios::out | std::ios::binary);
             wal.seekp(12);
             wal.put('\x7f');
         },
         "the journal header is damaged"},
        {"journal header cut", [](const std::string& f) { fs::resize_file(f + "-wal", 20); },
         "the journal header is damaged"},
    };
    for (const auto& c : cases) {
        store.reset();
        // Side files left from the previous case would be taken as belonging to the new database.
        // Removing one that does not exist is no error.
        for (const char* side : {"", "-wal", "-shm"}) fs::remove(file + side);
        crashAfterFlush(file);
        c.damage(file);
        engine::LogCapture cap;
        store.open(file);
        EXPECT_TRUE(cap.contains(c.line)) << c.name;
        store.setStringForKey("after", "works");
        store.flush();
        // The second open must find the value on disk, so a store that had quietly moved to memory
        // would fail here.
        store.reset();
        store.open(file);
        EXPECT_EQ(store.getStringForKey("after"), "works") << c.name;
    }
    // An orderly close and reopen is no damage.
    store.reset();
    engine::LogCapture cap;
    store.open(file);
    // The streamed text is evaluated only on failure, when at least one line was captured, so
    // taking the front is valid.
    EXPECT_FALSE(cap.contains("key-value store \"")) << cap.texts().front();
}

// A second client on the folder: told at start-up, and neither waits on the other's writes.
TEST_F(UserDefaultTest, ASecondClientOnTheFolderIsToldAndNeverWaits) {
    // These locks belong to the open file description, so a separate descriptor in the same
    // process conflicts just as another client would.
    int other = ::open((file + ".lock").c_str(), O_RDWR | O_CREAT, 0600);
    ASSERT_GE(other, 0);
    ASSERT_EQ(::flock(other, LOCK_EX | LOCK_NB), 0);
    engine::LogCapture cap;
    store.open(file);
    EXPECT_TRUE(cap.contains("is in use by another client"));
    ::close(other);

    store.setStringForKey("mine", "1");  // not flushed: nothing of the store is locked meanwhile
    sqlite3* peer = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &peer), SQLITE_OK);
    // With no busy time-out, a lock held by the store makes the peer fail at once instead of
    // waiting and hiding the conflict.
    sqlite3_busy_timeout(peer, 0);
    // An immediate transaction asks for the write lock at its start, so success proves that the
    // unflushed value holds no lock.
    EXPECT_EQ(sqlite3_exec(peer, "BEGIN IMMEDIATE; INSERT INTO data VALUES('theirs', 'x'); COMMIT", nullptr, nullptr,
                           nullptr),
              SQLITE_OK)
        << sqlite3_errmsg(peer);
    store.flush();
    // The peer's row is visible after the flush, so the store's own write did not replace the
    // other client's data.
    EXPECT_EQ(store.getStringForKey("theirs"), "x");
    EXPECT_EQ(
        sqlite3_exec(peer, "BEGIN IMMEDIATE; DELETE FROM data WHERE key = 'theirs'; COMMIT", nullptr, nullptr, nullptr),
        SQLITE_OK);
    sqlite3_close(peer);
    EXPECT_EQ(store.getStringForKey("mine"), "1");
    // The peer's deletion shows without reopening, so reads are not stuck on an old snapshot.
    EXPECT_FALSE(store.hasKey("theirs"));
    EXPECT_FALSE(cap.contains("busy"));
}
