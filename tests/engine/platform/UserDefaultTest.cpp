#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>

#include "engine/core/Log.h"
#include "engine/platform/UserDefault.h"
#include "tests/engine/platform/PlatformTestSupport.h"

namespace fs = std::filesystem;
using engine::UserDefault;

namespace {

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

    store.setStringForKey("name", "");
    store.setIntegerForKey("level", 9'000'000'000LL);
    store.setBoolForKey("sound", false);
    EXPECT_TRUE(store.hasKey("name"));
    EXPECT_EQ(store.getStringForKey("name", "none"), "");
    EXPECT_EQ(store.getIntegerForKey("level"), 9'000'000'000LL);
    EXPECT_FALSE(store.getBoolForKey("sound", true));

    store.setStringForKey("level", "12");  // overwrite with another kind
    EXPECT_EQ(store.getIntegerForKey("level"), 12);
    store.setStringForKey("level", "12 apples");
    EXPECT_EQ(store.getIntegerForKey("level", 5), 5);
    EXPECT_TRUE(store.getBoolForKey("level", true));

    store.deleteValueForKey("name");
    EXPECT_FALSE(store.hasKey("name"));
    EXPECT_EQ(store.getStringForKey("name", "gone"), "gone");
}

TEST_F(UserDefaultTest, KeysAndValuesAreDataNotSql) {
    store.open(file);
    const std::string nasty = "x'); DROP TABLE data; --";
    const std::string text = std::string("a\0b \xe4\xb8\xad", 6);
    store.setStringForKey(nasty, text);
    store.setStringForKey("other", "kept");
    store.flush();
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
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        auto& s = UserDefault::instance();
        s.open(file);
        s.setStringForKey("flushed", "yes");
        s.setIntegerForKey("count", 1);
        s.flush();
        s.setIntegerForKey("count", 2);
        s.setStringForKey("unflushed", "lost");
        _exit(0);  // dies with the handle open and no destructor run
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));

    store.open(file);
    EXPECT_EQ(store.getStringForKey("flushed"), "yes");
    EXPECT_EQ(store.getIntegerForKey("count"), 1);
    EXPECT_FALSE(store.hasKey("unflushed"));
}

TEST_F(UserDefaultTest, ACorruptFileIsMovedAsideAndAFreshStoreStarts) {
    const std::string garbage(8192, '\x5a');
    { std::ofstream(file, std::ios::binary) << garbage; }
    engine::LogCapture cap;
    store.open(file);
    EXPECT_TRUE(cap.contains("is damaged"));
    EXPECT_EQ(store.path(), file);
    EXPECT_EQ(store.getStringForKey("any", "fresh"), "fresh");
    store.setStringForKey("after", "works");
    store.flush();

    std::vector<fs::path> aside;
    for (auto& e : fs::directory_iterator(writable.dir.path()))
        if (e.path().filename().string().starts_with("store.sqlite.corrupt-")) aside.push_back(e.path());
    ASSERT_EQ(aside.size(), 1u);
    std::ifstream in(aside[0], std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), garbage);

    store.reset();
    store.open(file);
    EXPECT_EQ(store.getStringForKey("after"), "works");
}

TEST_F(UserDefaultTest, DefaultFileLivesInTheWritableFolder) {
    store.setBoolForKey("first", true);
    EXPECT_EQ(store.path(), (writable.dir.path() / "UserDefault.sqlite").string());
    EXPECT_THROW(store.open("../outside.sqlite"), std::invalid_argument);
}

TEST_F(UserDefaultTest, AnUnopenableFileFallsBackToMemory) {
    testsupport::TempDir blocker;
    auto notAFolder = blocker.write("file", "x");
    engine::LogCapture cap;
    store.open((notAFolder / "store.sqlite").string());
    EXPECT_TRUE(cap.contains("keeping settings in memory"));
    EXPECT_EQ(store.path(), "");
    store.setIntegerForKey("n", 3);
    store.flush();
    EXPECT_EQ(store.getIntegerForKey("n"), 3);
}
