#include <gtest/gtest.h>
#include <sys/stat.h>

#include <stdexcept>
#include <thread>

#include "engine/core/Log.h"
#include "engine/platform/FileUtils.h"
#include "tests/engine/platform/PlatformTestSupport.h"

namespace fs = std::filesystem;
using engine::FileUtils;

namespace {

class FileUtilsTest : public ::testing::Test {
protected:
    FileUtils& fu = FileUtils::instance();
    platformtest::WritableDir writable;
    testsupport::TempDir res;
    std::string a = (res.path() / "a").string(), b = (res.path() / "b").string();

    mode_t modeOf(const fs::path& p) {
        struct stat st {};
        EXPECT_EQ(::stat(p.c_str(), &st), 0) << p;
        return st.st_mode & 0777;
    }
    std::size_t filesIn(const fs::path& dir) {
        return static_cast<std::size_t>(std::distance(fs::directory_iterator(dir), fs::directory_iterator()));
    }
};

}  // namespace

TEST_F(FileUtilsTest, SearchPathsResolveInOrder) {
    res.write("a/shared.txt", "from a");
    res.write("b/shared.txt", "from b");
    res.write("b/sub/only-b.txt", "deep b");
    fu.setSearchPaths({a, b});
    EXPECT_EQ(fu.getStringFromFile("shared.txt"), "from a");
    EXPECT_EQ(fu.getStringFromFile("sub/only-b.txt"), "deep b");
    EXPECT_EQ(fu.fullPathForFilename("sub/only-b.txt"), (res.path() / "b/sub/only-b.txt").string());

    fu.addSearchPath(b, /*front=*/true);  // moves b before a, no duplicate
    EXPECT_EQ(fu.searchPaths(), (std::vector<std::string>{b, a}));
    EXPECT_EQ(fu.getStringFromFile("shared.txt"), "from b");

    // An absolute name is taken as it stands; a folder is not a file.
    EXPECT_EQ(fu.getStringFromFile((res.path() / "a/shared.txt").string()), "from a");
    EXPECT_FALSE(fu.isFileExist("sub"));
    EXPECT_FALSE(fu.isFileExist(""));
}

// A search path relative to the working folder: the full path found reads the same file again.
TEST_F(FileUtilsTest, ARelativeSearchPathGivesAFullPathThatReadsTheFile) {
    res.write("res/Emblem.png", "picture");
    const fs::path before = fs::current_path();
    fs::current_path(res.path());
    fu.setSearchPaths({"res"});
    const std::string full = fu.fullPathForFilename("Emblem.png");
    fs::current_path(before);
    EXPECT_EQ(full, (fs::canonical(res.path()) / "res/Emblem.png").string());
    EXPECT_EQ(fu.getStringFromFile(full), "picture");
}

TEST_F(FileUtilsTest, APrefixFolderKeepsNamesWhateverTheFolderIsCalled) {
    res.write("assets/GameConfig.json", "{}");
    res.write("a/res/Only.json", "search path");
    fu.setSearchPaths({a});
    fu.setPrefixFolder("res/", (res.path() / "assets").string());
    EXPECT_EQ(fu.getStringFromFile("res/GameConfig.json"), "{}");
    EXPECT_EQ(fu.getStringFromFile("res/Only.json"), "search path");  // the search paths come first
    EXPECT_FALSE(fu.isFileExist("GameConfig.json"));                  // only names with the prefix
    EXPECT_FALSE(fu.isFileExist("res/"));
}

TEST_F(FileUtilsTest, ResolvedNamesAreCachedUntilPurged) {
    res.write("b/x.txt", "b");
    fu.setSearchPaths({a, b});
    EXPECT_EQ(fu.getStringFromFile("x.txt"), "b");
    res.write("a/x.txt", "a");  // an earlier folder gains the file
    EXPECT_EQ(fu.getStringFromFile("x.txt"), "b");
    fu.purgeCachedEntries();
    EXPECT_EQ(fu.getStringFromFile("x.txt"), "a");

    // A miss is not cached: a file that appears later is found.
    EXPECT_FALSE(fu.isFileExist("late.txt"));
    res.write("b/late.txt", "");
    EXPECT_TRUE(fu.isFileExist("late.txt"));
}

// Folders are listed once and a name is tried only where its first part is; what changes on disk after a
// listing is still seen as a plain lookup would see it.
TEST_F(FileUtilsTest, ListedFoldersStillSeeFilesThatComeAndGo) {
    const std::string absent = (res.path() / "hot/res/UI").string();
    res.write("a/pic.png", "a");
    res.write("b/sub/deep.png", "deep");
    res.write("b/gone.png", "soon gone");
    fu.setSearchPaths({absent, a, b});
    EXPECT_EQ(fu.getStringFromFile("pic.png"), "a");
    EXPECT_EQ(fu.getStringFromFile("sub/deep.png"), "deep");
    EXPECT_FALSE(fu.isFileExist("sub"));  // a folder in the listing is not a file
    EXPECT_FALSE(fu.isFileExist("nowhere.png"));

    // A file in a folder that did not exist when it was listed, and one new in a listed folder.
    res.write("hot/res/UI/new.png", "hot");
    res.write("a/later.png", "later");
    EXPECT_EQ(fu.getStringFromFile("new.png"), "hot");
    EXPECT_EQ(fu.getStringFromFile("later.png"), "later");
    // One removed after its folder was listed is not found.
    fs::remove(res.path() / "b/gone.png");
    EXPECT_FALSE(fu.isFileExist("gone.png"));
    // Names that step through "." or ".." are tried as given.
    EXPECT_EQ(fu.getStringFromFile("./pic.png"), "a");
    EXPECT_EQ(fu.getStringFromFile("../b/sub/deep.png"), "deep");
}

// Workers resolve and read names while the main thread does: every thread gets the answers one thread gets.
TEST_F(FileUtilsTest, NamesResolveAlikeOnManyThreads) {
    std::vector<std::string> names;
    for (int i = 0; i < 40; ++i) {
        names.push_back("f" + std::to_string(i) + ".txt");
        res.write((i % 2 ? "a/" : "b/") + names.back(), std::to_string(i));
    }
    names.push_back("missing.txt");
    fu.setSearchPaths({(res.path() / "none").string(), a, b});
    std::vector<std::optional<std::string>> expected;
    for (auto& n : names) expected.push_back(fu.getStringFromFile(n));
    fu.purgeCachedEntries();
    std::vector<std::vector<std::optional<std::string>>> got(4);
    std::vector<std::thread> threads;
    for (auto& out : got)
        threads.emplace_back([&] {
            for (int round = 0; round < 20; ++round)
                for (auto& n : names) out.push_back(fu.getStringFromFile(n));
        });
    for (int round = 0; round < 20; ++round) fu.purgeCachedEntries();
    for (auto& t : threads) t.join();
    for (auto& out : got)
        for (std::size_t i = 0; i < out.size(); ++i)
            ASSERT_EQ(out[i], expected[i % names.size()]) << names[i % names.size()];
}

TEST_F(FileUtilsTest, MissingAndEmptyFilesDiffer) {
    res.write("a/empty.txt", "");
    res.write("a/bytes.bin", std::string("\0\x01\xff", 3));
    fu.setSearchPaths({a});
    engine::LogCapture cap;
    EXPECT_EQ(fu.getStringFromFile("empty.txt"), std::optional<std::string>(""));
    EXPECT_EQ(fu.getStringFromFile("missing.txt"), std::nullopt);
    EXPECT_EQ(fu.getDataFromFile("missing.txt"), std::nullopt);
    EXPECT_EQ(cap.count("file not found: \"missing.txt\""), 2u);
    EXPECT_EQ(fu.getDataFromFile("bytes.bin"), (std::vector<unsigned char>{0, 1, 0xff}));

    fu.setMissingFileNotice(false);
    cap.clear();
    EXPECT_EQ(fu.getStringFromFile("missing.txt"), std::nullopt);
    EXPECT_FALSE(cap.contains("missing.txt"));
}

// Read whole at any size, also a file whose stated size (0 for /proc files) is less than what it holds.
TEST_F(FileUtilsTest, FilesReadWholeWhateverTheirStatedSize) {
    fu.setSearchPaths({a});
    for (std::size_t size : {std::size_t{1}, std::size_t{65536}, std::size_t{200001}}) {
        SCOPED_TRACE(size);
        std::string bytes(size, '\0');
        for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(i * 131 % 251);
        res.write("a/sized.bin", bytes);
        EXPECT_EQ(fu.getStringFromFile("sized.bin"), bytes);
    }
    ASSERT_EQ(fs::file_size("/proc/self/status"), 0u);
    const auto status = fu.getStringFromFile("/proc/self/status");
    ASSERT_TRUE(status);
    EXPECT_TRUE(status->starts_with("Name:"));
    EXPECT_NE(status->find("\nVmRSS:"), std::string::npos);  // far past the first bytes
}

TEST_F(FileUtilsTest, NamesThatLeaveTheirFolderAreRefused) {
    struct Case {
        const char* name;
        bool plain, safeRelative;
    };
    for (auto c : {Case{"a.xml", true, true}, Case{"a..b.xml", true, true}, Case{"sub/a.xml", false, true},
                   Case{"..", false, false}, Case{"../a", false, false}, Case{"sub/../../a", false, false},
                   Case{"/etc/passwd", false, false}, Case{"a\\b", false, false}, Case{"", false, false},
                   Case{".", false, false}, Case{"sub//a", false, false}, Case{"sub/", false, false}}) {
        EXPECT_EQ(FileUtils::isPlainName(c.name), c.plain) << c.name;
        EXPECT_EQ(FileUtils::isSafeRelativePath(c.name), c.safeRelative) << c.name;
    }
    EXPECT_FALSE(FileUtils::isPlainName(std::string_view("a\0b", 3)));

    engine::LogCapture cap;
    EXPECT_FALSE(fu.writeStringToWritable("../escaped.txt", "x"));
    EXPECT_TRUE(cap.contains("refused to write \"../escaped.txt\""));
    EXPECT_FALSE(fs::exists(writable.dir.path().parent_path() / "escaped.txt"));
    EXPECT_FALSE(fu.writeStringToWritable("/tmp/abs.txt", "x"));
    EXPECT_THROW(fu.writablePathFor("a/../../b"), std::invalid_argument);
}

TEST_F(FileUtilsTest, WritableFolderIsCreatedAndWritesReplaceWholeFiles) {
    auto nested = writable.dir.path() / "deep" / "er";
    fu.setWritablePath(nested.string());
    EXPECT_EQ(fu.getWritablePath(), nested.string() + "/");
    EXPECT_TRUE(fs::is_directory(nested));

    ASSERT_TRUE(fu.writeStringToWritable("sub/state.json", "first version, longer"));
    ASSERT_TRUE(fu.writeStringToWritable("sub/state.json", "second"));
    fu.setSearchPaths({fu.getWritablePath()});
    EXPECT_EQ(fu.getStringFromFile("sub/state.json"), "second");
    EXPECT_EQ(filesIn(nested / "sub"), 1u);  // no temporary file is left behind
    EXPECT_EQ(fu.writablePathFor("sub/state.json"), nested / "sub/state.json");
}

// Every file of the writable folder is the user's own: the folder holds the guest account's device id.
TEST_F(FileUtilsTest, WritableFilesGetMode0600WhateverTheUmask) {
    mode_t old = ::umask(0);
    ASSERT_TRUE(fu.writePrivateStringToWritable("secret.json", "{}"));
    ASSERT_TRUE(fu.writeStringToWritable("open.json", "{}"));
    ::umask(077);
    ASSERT_TRUE(fu.writeStringToWritable("umasked.json", "{}"));
    ::umask(old);
    EXPECT_EQ(modeOf(writable.dir.path() / "secret.json"), 0600u);
    EXPECT_EQ(modeOf(writable.dir.path() / "open.json"), 0600u);
    EXPECT_EQ(modeOf(writable.dir.path() / "umasked.json"), 0600u);

    // Rewriting a file that was readable by others leaves it private.
    fs::permissions(writable.dir.path() / "secret.json", fs::perms(0644));
    ASSERT_TRUE(fu.writePrivateStringToWritable("secret.json", "{\"a\":1}"));
    EXPECT_EQ(modeOf(writable.dir.path() / "secret.json"), 0600u);
}

TEST_F(FileUtilsTest, DefaultWritableFolderFollowsXdgDataHome) {
    platformtest::ScopedEnv xdg("XDG_DATA_HOME", writable.dir.str().c_str());
    fu.reset();
    EXPECT_EQ(fu.getWritablePath(), (writable.dir.path() / "korvane").string() + "/");
    EXPECT_TRUE(fs::is_directory(writable.dir.path() / "korvane"));
    EXPECT_EQ(modeOf(writable.dir.path() / "korvane"), 0700u);
}

TEST_F(FileUtilsTest, AFailedWriteSaysSoAndLeavesNoTemporaryFile) {
    fs::create_directory(writable.dir.path() / "dir.txt");
    engine::LogCapture cap;
    EXPECT_FALSE(fu.writeStringToWritable("dir.txt", "new"));  // a folder stands in the way of the rename
    EXPECT_TRUE(cap.contains("cannot write"));
    EXPECT_EQ(filesIn(writable.dir.path()), 1u);
}
