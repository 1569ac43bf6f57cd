/*
 * Tests the process-wide CredentialStore against a real file in a temporary directory and against
 * a fake secret service. Without a service the file holds names and passwords; with one it keeps
 * the names, in order, while the passwords go to the service in the background. Tests that use a
 * backend therefore call settle() before looking at what the service holds. Throughout, the file
 * must be private to its owner, and captured log lines are searched for the passwords.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <condition_variable>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/platform/CredentialStore.h"
#include "tests/engine/platform/PlatformTestSupport.h"

namespace fs = std::filesystem;
using engine::CredentialStore;

namespace {

class CredentialStoreTest : public ::testing::Test {
protected:
    // The store is a single instance shared by the tests, so it is reset on both sides. reset()
    // forgets what is in memory but leaves the file, which lets a test read its own writes back.
    void SetUp() override { store.reset(); }
    void TearDown() override { store.reset(); }

    mode_t mode() {
        struct stat st {};
        EXPECT_EQ(::stat(store.path().c_str(), &st), 0);
        // Keeps the permission bits and masks off the file type that st_mode also carries.
        return st.st_mode & 0777;
    }
    // Works because the passwords that matter in these tests share one marker text; a new test
    // must use it too, or a leak would go unnoticed.
    bool logMentionsSecret(const engine::LogCapture& cap) {
        for (auto& t : cap.texts())
            if (t.find("s3cret") != std::string::npos) return true;
        return false;
    }

    platformtest::WritableDir writable;
    CredentialStore& store = CredentialStore::instance();
};

}  // namespace

TEST_F(CredentialStoreTest, OneEntryPerAccountKeptInAPrivateFile) {
    engine::LogCapture cap;
    // The umask belongs to the whole process, so the old one is put back right after the write.
    mode_t old = ::umask(0);  // the file is private even when the umask would allow anything
    EXPECT_TRUE(store.set("pilot", "s3cret-1"));
    ::umask(old);
    // A space and bytes beyond ASCII in a name must survive the trip through the file.
    EXPECT_TRUE(store.set("ace \xe7\x8e\x8b", "s3cret-2"));
    EXPECT_TRUE(store.set("pilot", "s3cret-3"));  // replaces, keeps the place
    EXPECT_FALSE(store.set("", "s3cret-4"));
    EXPECT_EQ(store.path(), writable.dir.path() / "credentials.json");
    EXPECT_EQ(mode(), 0600u);

    store.reset();  // read back from the file
    // pilot is still first although it was set again after the second account.
    EXPECT_EQ(store.names(), (std::vector<std::string>{"pilot", "ace \xe7\x8e\x8b"}));
    EXPECT_EQ(store.get("pilot"), "s3cret-3");
    EXPECT_EQ(store.get("nobody"), std::nullopt);
    EXPECT_TRUE(store.remove("pilot"));
    // The entry is already gone, so a second removal reports false.
    EXPECT_FALSE(store.remove("pilot"));
    store.reset();
    EXPECT_EQ(store.names(), std::vector<std::string>{"ace \xe7\x8e\x8b"});
    EXPECT_EQ(mode(), 0600u);
    EXPECT_FALSE(logMentionsSecret(cap));
}

TEST_F(CredentialStoreTest, ADamagedFileIsMovedAsideWithoutLoggingItsContent) {
    // The text stops before its closing brackets, so it cannot parse, yet it already contains a
    // password that an error message quoting the input would reveal.
    writable.dir.write("credentials.json", "{\"accounts\": [{\"name\": \"pilot\", \"password\": \"s3cret\"");
    engine::LogCapture cap;
    EXPECT_TRUE(store.names().empty());
    EXPECT_TRUE(cap.contains("is damaged; moved it to"));
    EXPECT_FALSE(logMentionsSecret(cap));
    // The damaged file does not block the store: a new entry can be saved at once.
    EXPECT_TRUE(store.set("new", "pw"));

    // Counts by the prefix of the moved file's name, so the freshly written credentials.json is
    // not included.
    int aside = 0;
    for (auto& e : fs::directory_iterator(writable.dir.path()))
        aside += e.path().filename().string().starts_with("credentials.json.corrupt-");
    EXPECT_EQ(aside, 1);
}

TEST_F(CredentialStoreTest, AFileReadableByOthersIsMadePrivateAndBadEntriesAreSkipped) {
    // One good entry and three bad ones: a name that is a number, an empty name, and a bare string
    // instead of an object. Each bad one gives its own log line, hence the count of 3 below.
    auto file = writable.dir.write("creds.json", nlohmann::json{{"accounts",
                                                                 {{{"name", "a"}, {"password", "s3cret-a"}},
                                                                  {{"name", 5}, {"password", "s3cret-b"}},
                                                                  {{"name", ""}, {"password", "s3cret-c"}},
                                                                  "junk"}}}
                                                     .dump());
    fs::permissions(file, fs::perms(0644));
    engine::LogCapture cap;
    store.open("creds.json");
    EXPECT_EQ(store.names(), std::vector<std::string>{"a"});
    EXPECT_EQ(cap.count("an unreadable entry was skipped"), 3u);
    EXPECT_TRUE(cap.contains("could be read by others; made it private"));
    EXPECT_EQ(mode(), 0600u);
    EXPECT_FALSE(logMentionsSecret(cap));
    // A name that climbs out of the writable directory is refused with an exception.
    EXPECT_THROW(store.open("../creds.json"), std::invalid_argument);
}

namespace {

// The desktop's secret service as a test double: a map, and a gate that holds every call until opened.
class FakeSecretService : public engine::SecretBackend {
public:
    explicit FakeSecretService(bool runs) : runs_(runs) {}
    bool available() override {
        wait();
        return runs_;
    }
    bool store(const std::string& account, const std::string& password) override {
        // wait() releases m_ before returning, and the lock is then taken afresh: std::mutex is
        // not recursive, so holding it across both would deadlock. A call that has passed the gate
        // goes on even if close() follows.
        wait();
        std::lock_guard lock(m_);
        kept_[account] = password;
        return true;
    }
    std::optional<std::string> lookup(const std::string& account) override {
        wait();
        std::lock_guard lock(m_);
        auto it = kept_.find(account);
        return it == kept_.end() ? std::nullopt : std::optional(it->second);
    }
    bool clear(const std::string& account) override {
        wait();
        std::lock_guard lock(m_);
        return kept_.erase(account) > 0;
    }
    void close() {
        std::lock_guard lock(m_);
        open_ = false;
    }
    // The flag changes under the lock, so a caller between its check and its sleep cannot miss the
    // change. notify_all() is needed because several calls may be held at once.
    void open() {
        {
            std::lock_guard lock(m_);
            open_ = true;
        }
        cv_.notify_all();
    }
    // Returns a copy made under the lock, so the test can compare it while other threads still use
    // the service.
    std::map<std::string, std::string> kept() {
        std::lock_guard lock(m_);
        return kept_;
    }

private:
    void wait() {
        std::unique_lock lock(m_);
        // The condition is tested before sleeping and after each wake-up, so an open gate lets
        // calls straight through and a spurious wake-up does not.
        cv_.wait(lock, [&] { return open_; });
    }
    bool runs_;
    // Guards open_ and kept_; runs_ does not change after construction and is read without it.
    std::mutex m_;
    std::condition_variable cv_;
    bool open_ = true;
    std::map<std::string, std::string> kept_;
};

std::string fileText(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

TEST_F(CredentialStoreTest, WithoutASecretServiceTheFileKeepsThePasswordsAndTheLogSaysSo) {
    // Two ways to be without a service, no backend at all and one that reports itself unavailable,
    // must end the same.
    for (bool runs : {false, true}) {
        store.reset();
        engine::LogCapture cap;
        if (runs) store.useSecretBackend(std::make_shared<FakeSecretService>(false));
        else store.useSecretBackend(nullptr);
        EXPECT_TRUE(store.set("pilot", "s3cret-1"));
        // Whether a service is available is settled in the background, so wait before asking where
        // the passwords went.
        store.settle();
        EXPECT_FALSE(store.inSecretService());
        EXPECT_TRUE(cap.contains("passwords are kept in the private file")) << runs;
        EXPECT_NE(fileText(store.path()).find("s3cret-1"), std::string::npos);
        EXPECT_FALSE(logMentionsSecret(cap));
    }
}

// With a secret service the file keeps only names, and no call waits on the service.
TEST_F(CredentialStoreTest, ASecretServiceKeepsThePasswordsWithoutBlocking) {
    auto service = std::make_shared<FakeSecretService>(true);
    // A password from before the service: it moves over.
    ASSERT_TRUE(engine::FileUtils::instance().writePrivateStringToWritable(
        "credentials.json", R"({"accounts":[{"name":"old","password":"s3cret-old"}]})"));
    engine::LogCapture cap;
    store.useSecretBackend(service);
    // The password must be readable right away, whether or not the move to the service has
    // finished.
    EXPECT_EQ(store.get("old"), "s3cret-old");
    store.settle();
    EXPECT_TRUE(store.inSecretService());
    EXPECT_TRUE(cap.contains("passwords are kept in the desktop's secret service"));

    service->close();  // the service hangs: setting a password must not wait for it
    EXPECT_TRUE(store.set("pilot", "s3cret-1"));
    EXPECT_EQ(store.get("pilot"), "s3cret-1");
    // The gate has to open before settle(), which would otherwise wait for work that cannot
    // finish.
    service->open();
    store.settle();
    EXPECT_EQ(service->kept(), (std::map<std::string, std::string>{{"old", "s3cret-old"}, {"pilot", "s3cret-1"}}));
    const std::string text = fileText(store.path());
    // The moved password must be gone from the file as well as the new one kept out of it.
    EXPECT_EQ(text.find("s3cret"), std::string::npos) << text;
    EXPECT_EQ(mode(), 0600u);

    // Read back: names at once, passwords once the lookups came back.
    store.useSecretBackend(service);
    EXPECT_EQ(store.names(), (std::vector<std::string>{"old", "pilot"}));
    store.settle();
    EXPECT_EQ(store.get("pilot"), "s3cret-1");
    EXPECT_TRUE(store.remove("old"));
    store.settle();
    // Removing an account also clears its password from the service, not just its name from the
    // file.
    EXPECT_EQ(service->kept().count("old"), 0u);
    EXPECT_FALSE(logMentionsSecret(cap));
}
