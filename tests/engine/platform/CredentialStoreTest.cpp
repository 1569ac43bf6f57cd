#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/platform/CredentialStore.h"
#include "tests/engine/platform/PlatformTestSupport.h"

namespace fs = std::filesystem;
using engine::CredentialStore;

namespace {

class CredentialStoreTest : public ::testing::Test {
protected:
    void SetUp() override { store.reset(); }
    void TearDown() override { store.reset(); }

    mode_t mode() {
        struct stat st {};
        EXPECT_EQ(::stat(store.path().c_str(), &st), 0);
        return st.st_mode & 0777;
    }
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
    mode_t old = ::umask(0);  // the file is private even when the umask would allow anything
    EXPECT_TRUE(store.set("pilot", "s3cret-1"));
    ::umask(old);
    EXPECT_TRUE(store.set("ace \xe7\x8e\x8b", "s3cret-2"));
    EXPECT_TRUE(store.set("pilot", "s3cret-3"));  // replaces, keeps the place
    EXPECT_FALSE(store.set("", "s3cret-4"));
    EXPECT_EQ(store.path(), writable.dir.path() / "credentials.json");
    EXPECT_EQ(mode(), 0600u);

    store.reset();  // read back from the file
    EXPECT_EQ(store.names(), (std::vector<std::string>{"pilot", "ace \xe7\x8e\x8b"}));
    EXPECT_EQ(store.get("pilot"), "s3cret-3");
    EXPECT_EQ(store.get("nobody"), std::nullopt);
    EXPECT_TRUE(store.remove("pilot"));
    EXPECT_FALSE(store.remove("pilot"));
    store.reset();
    EXPECT_EQ(store.names(), std::vector<std::string>{"ace \xe7\x8e\x8b"});
    EXPECT_EQ(mode(), 0600u);
    EXPECT_FALSE(logMentionsSecret(cap));
}

TEST_F(CredentialStoreTest, ADamagedFileIsMovedAsideWithoutLoggingItsContent) {
    writable.dir.write("credentials.json", "{\"accounts\": [{\"name\": \"pilot\", \"password\": \"s3cret\"");
    engine::LogCapture cap;
    EXPECT_TRUE(store.names().empty());
    EXPECT_TRUE(cap.contains("is damaged; moved it to"));
    EXPECT_FALSE(logMentionsSecret(cap));
    EXPECT_TRUE(store.set("new", "pw"));

    int aside = 0;
    for (auto& e : fs::directory_iterator(writable.dir.path()))
        aside += e.path().filename().string().starts_with("credentials.json.corrupt-");
    EXPECT_EQ(aside, 1);
}

TEST_F(CredentialStoreTest, AFileReadableByOthersIsMadePrivateAndBadEntriesAreSkipped) {
    auto file = writable.dir.write(
        "creds.json", nlohmann::json{{"accounts",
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
    EXPECT_THROW(store.open("../creds.json"), std::invalid_argument);
}
