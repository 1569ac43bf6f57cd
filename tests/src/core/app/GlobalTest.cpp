/*
 * Checks the client's shared state: the server list and the choice made from it, the login
 * history, the device id and the configuration file. Server replies are built in memory and passed
 * straight to onServiceList, so no connection is needed. Many tests write to the store, let Global
 * read it, and then compare both sides; a reset followed by load or init shows what comes from
 * storage and not from memory. Configuration tests write their own GameConfig.json into the
 * writable directory and point the search path there.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include <nlohmann/json.hpp>

#include "tests/src/core/app/AppStateFixture.h"
#include "engine/core/Log.h"
#include "engine/platform/CredentialStore.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/HttpClient.h"
#include "engine/platform/UserDefault.h"
#include "src/core/app/AppHooks.h"
#include "src/core/app/ErrorHandler.h"
#include "src/core/app/Global.h"

using korvane::Global;
using korvane::GlobalTable;
using nlohmann::json;

namespace {

engine::HttpResponse reply(const json& body, long status = 200) {
    engine::HttpResponse r;
    r.status = status;
    r.responseText = body.dump();
    return r;
}

// Keeps the order given, so a test can pass an unsorted list and see the sorting at work.
json servers(std::initializer_list<std::pair<int, const char*>> list) {
    json a = json::array();
    for (auto& [id, name] : list) a.push_back({{"id", id}, {"name", name}, {"state", "open"}});
    return a;
}

json listReply(const json& services) {
    return {{"result", 0}, {"loginBaseUrl", "http://l/"}, {"billingBaseUrl", "http://b/"}, {"services", services}};
}

// Reduces a list to its ids, so that content and order are compared in one step.
std::vector<int> ids(const json& list) {
    std::vector<int> out;
    for (auto& s : list) out.push_back(s["id"].get<int>());
    return out;
}

class GlobalTest : public apptest::AppStateTest {
protected:
    engine::UserDefault& store() { return engine::UserDefault::instance(); }
    // Writes the record in the form Global itself stores, as JSON text with id and name, the two
    // values a stored choice is matched by.
    void storeServer(int id, const char* name) {
        store().setStringForKey(GlobalTable::kLatelyServiceKey, json{{"id", id}, {"name", name}}.dump());
    }
};

TEST_F(GlobalTest, ServerListIsSortedHighestFirstAndTheFirstIsChosenAndStoredWhenNothingIsStored) {
    int completions = 0;
    Global.initComplete = [&] { ++completions; };
    Global.onServiceList(reply(listReply(servers({{3, "c"}, {7, "g"}, {5, "e"}}))));
    // 3, 7, 5 becomes 7, 5, 3, and with nothing stored the first entry, 7, is chosen.
    EXPECT_EQ(ids(Global.servicesTable), (std::vector<int>{7, 5, 3}));
    EXPECT_EQ(Global.selectedServerId(), 7);
    EXPECT_EQ(Global.loginBaseUrl, "http://l/");
    EXPECT_EQ(Global.billingBaseUrl, "http://b/");
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(Global.latelyService["state"], "open");  // members the client does not read stay
    // The choice is in the store already, without a call of save().
    EXPECT_EQ(json::parse(store().getStringForKey(GlobalTable::kLatelyServiceKey))["id"], 7);
}

TEST_F(GlobalTest, StoredServerStaysWhenListedByIdAndNameElseTheLastOfTheList) {
    struct Case {
        int storedId;
        const char* storedName;
        int expected;
    } cases[] = {
        {5, "e", 5},      // same id and name: kept as stored
        {5, "other", 3},  // same id, another name: the last (lowest id)
        {9, "gone", 3},   // no longer listed
        {6, "e", 3},      // a name of the list under another id
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.storedName);
        // Clears the choice of the previous case, so that only the record stored next decides.
        Global.reset();
        storeServer(c.storedId, c.storedName);
        // The list sorts to 7, 5, 4, 3. A stored server that fails the match falls to the last
        // entry, 3, and not to 7, which is the choice when nothing is stored.
        Global.onServiceList(reply(listReply(servers({{3, "c"}, {7, "g"}, {5, "e"}, {4, "e2"}}))));
        EXPECT_EQ(Global.selectedServerId(), c.expected);
    }
}

TEST_F(GlobalTest, StoredEmptyRecordCountsAsNothingStored) {
    store().setStringForKey(GlobalTable::kLatelyServiceKey, "{}");
    // The result tells the two paths apart: 2 is the first of the sorted list, while a stored
    // record that matched nothing would have led to 1.
    Global.onServiceList(reply(listReply(servers({{1, "a"}, {2, "b"}}))));
    EXPECT_EQ(Global.selectedServerId(), 2);
}

TEST_F(GlobalTest, ReplyWithoutServicesGivesAnEmptyListAndNoSelectionAndKeepsTheStoredChoice) {
    storeServer(5, "e");
    // The result is 0, so the reply counts as a success and the list is replaced, here by an empty
    // one.
    Global.onServiceList(reply({{"result", 0}}));
    EXPECT_TRUE(Global.servicesTable.empty());
    EXPECT_EQ(Global.selectedServerId(), -1);
    // Saving without a selection must not overwrite the stored record, or one bad reply would cost
    // the player the earlier choice.
    Global.save();
    EXPECT_EQ(json::parse(store().getStringForKey(GlobalTable::kLatelyServiceKey))["id"], 5);
}

TEST_F(GlobalTest, FailedOrRefusedListsChangeNothing) {
    // A list already in place shows whether a later reply has touched it.
    Global.servicesTable = servers({{1, "a"}});
    engine::LogCapture log;
    // The body is a valid list; the status alone makes the reply fail.
    Global.onServiceList(reply(listReply(servers({{2, "b"}})), 500));
    // A positive result is refused quietly and the old list stays, whereas the negative one below
    // throws.
    Global.onServiceList(reply({{"result", 3}}));
    EXPECT_EQ(ids(Global.servicesTable), std::vector<int>{1});
    EXPECT_TRUE(log.contains("server list request failed: readyState 4 status 500"));
    EXPECT_THROW(Global.onServiceList(reply({{"result", -1}})), std::runtime_error);
}

TEST_F(GlobalTest, ServiceInfoById) {
    Global.onServiceList(reply(listReply(servers({{3, "c"}, {7, "g"}}))));
    ASSERT_NE(Global.getServiceInfoWithID(3), nullptr);
    EXPECT_EQ((*Global.getServiceInfoWithID(3))["name"], "c");
    // An id that is not listed gives a null pointer, so callers have to check before they read the
    // record.
    EXPECT_EQ(Global.getServiceInfoWithID(4), nullptr);
}

TEST_F(GlobalTest, LoginHistoryKeepsNamesInTheStoreAndPasswordsInTheCredentialStore) {
    engine::LogCapture log;
    Global.addLoginHistoryItem("alice", "pw-alice-1");
    Global.addLoginHistoryItem("bob", "pw-bob-22");
    // A second entry under a known name is dropped and logged. The reload below shows that the
    // first password stays as well.
    Global.addLoginHistoryItem("alice", "another");
    EXPECT_TRUE(log.contains("-- add login item error id=alice the same id"));
    Global.save();
    EXPECT_EQ(json::parse(store().getStringForKey(GlobalTable::kLoginHistoryKey)),
              json::parse(R"([{"name":"alice"},{"name":"bob"}])"));

    // Empties the memory first, so that names and passwords have to come back from their two
    // stores and be joined by name.
    Global.reset();
    Global.load();
    ASSERT_EQ(Global.getLoginHistoryTable().size(), 2u);
    EXPECT_EQ(Global.getLoginHistoryTable()[0].name, "alice");
    EXPECT_EQ(Global.getLoginHistoryTable()[0].password, "pw-alice-1");
    EXPECT_EQ(Global.getLoginHistoryTable()[1].password, "pw-bob-22");
    // Goes through the whole log, since the passwords used here share the "pw-" prefix.
    for (auto& line : log.texts()) EXPECT_EQ(line.find("pw-"), std::string::npos) << line;
}

TEST_F(GlobalTest, LegacyPasswordsMoveToTheCredentialStoreAndTheListIsRewrittenAtOnce) {
    // Only "old" carries a password in the list. "new" has its password in the credential store,
    // and loading must not replace that with nothing.
    store().setStringForKey(GlobalTable::kLoginHistoryKey,
                            R"([{"name":"old","password":"legacy-secret"},{"name":"new"}])");
    engine::CredentialStore::instance().set(GlobalTable::credentialName("new"), "kept-secret");
    Global.load();
    // The list is compared before any save(), so load() itself has to have written it back without
    // the password.
    EXPECT_EQ(json::parse(store().getStringForKey(GlobalTable::kLoginHistoryKey)),
              json::parse(R"([{"name":"old"},{"name":"new"}])"));
    EXPECT_EQ(engine::CredentialStore::instance().get(GlobalTable::credentialName("old")), "legacy-secret");
    ASSERT_EQ(Global.getLoginHistoryTable().size(), 2u);
    EXPECT_EQ(Global.getLoginHistoryTable()[0].password, "legacy-secret");
    EXPECT_EQ(Global.getLoginHistoryTable()[1].password, "kept-secret");
}

TEST_F(GlobalTest, DeviceIdIsMadeOnceStoredAndNeverLogged) {
    auto& files = engine::FileUtils::instance();
    files.setSearchPaths({writable.str()});
    writable.write("res/GameConfig.json", R"({"url":"http://127.0.0.1:1","regionid":"1"})");
    engine::LogCapture log;
    Global.init({});
    std::string id = Global.deviceid;
    // The id is 32 lower-case hexadecimal digits.
    EXPECT_EQ(id.size(), 32u);
    EXPECT_EQ(id.find_first_not_of("0123456789abcdef"), std::string::npos);
    EXPECT_EQ(store().getStringForKey(GlobalTable::kDeviceIdKey), id);
    // A second start after a reset has to find the stored id, not make another.
    Global.reset();
    Global.init({});
    EXPECT_EQ(Global.deviceid, id);
    for (auto& line : log.texts()) EXPECT_EQ(line.find(id), std::string::npos) << line;

    store().setStringForKey(GlobalTable::kDeviceIdKey, "");
    EXPECT_THROW(Global.init({}), std::runtime_error);
}

// A damaged store starts afresh; the device id, kept in a private file beside it, survives that.
TEST_F(GlobalTest, DeviceIdSurvivesAStoreReset) {
    engine::FileUtils::instance().setSearchPaths({writable.str()});
    writable.write("res/GameConfig.json", R"({"url":"http://127.0.0.1:1","regionid":"1"})");
    Global.init({});
    const std::string id = Global.deviceid;
    const auto kept = engine::FileUtils::instance().writablePathFor(GlobalTable::kDeviceIdKey);
    struct stat st {};
    ASSERT_EQ(::stat(kept.c_str(), &st), 0);
    // The mask drops the file type bits; what remains is read and write for the owner and nothing
    // for others.
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    const std::string file = store().path();
    // Drops the open store, then deletes the database with its -wal and -shm companions. After
    // that the private file is the one place the id can come from.
    store().reset();
    for (const char* side : {"", "-wal", "-shm"}) std::filesystem::remove(file + side);
    Global.reset();
    engine::LogCapture log;
    Global.init({});
    EXPECT_EQ(Global.deviceid, id);
    // The id is also written back into the new store, so both places agree again.
    EXPECT_EQ(store().getStringForKey(GlobalTable::kDeviceIdKey), id);
    EXPECT_TRUE(log.contains("took the one kept beside it"));
}

TEST_F(GlobalTest, ConfigurationIsReadAndAMissingOrBrokenFileIsAnError) {
    engine::FileUtils::instance().setSearchPaths({writable.str()});
    EXPECT_THROW(Global.readGameConfig(), std::runtime_error);
    writable.write("res/GameConfig.json", "{not json");
    // The file on disk has changed since the last lookup, so cached entries are dropped before it
    // is read again.
    engine::FileUtils::instance().purgeCachedEntries();
    EXPECT_THROW(Global.readGameConfig(), std::runtime_error);
    // The region id holds a space and an ampersand to show that the value is kept as written,
    // without any encoding.
    writable.write("res/GameConfig.json", R"({"url":"http://h:1","regionid":"7 &x","announcementUrl":"http://a/n"})");
    engine::FileUtils::instance().purgeCachedEntries();
    Global.readGameConfig();
    EXPECT_EQ(Global.url, "http://h:1");
    EXPECT_EQ(Global.regionid, "7 &x");
    EXPECT_EQ(Global.announcementUrl, "http://a/n");
}

// --server moves the account service, and the announcement page with it when the page lies there.
TEST_F(GlobalTest, ServerFromTheCommandLineReplacesTheConfiguredAddress) {
    engine::FileUtils::instance().setSearchPaths({writable.str()});
    struct Case {
        const char* announcement;
        const char* expected;
    };
    // The last case begins with the same characters as the configured address, but port 10 is not
    // port 1. A plain prefix comparison would move it by mistake.
    const Case cases[] = {
        {"http://h:1/announcement.html", "http://127.0.0.1:5/announcement.html"},
        {"https://news.example.org/n.html", "https://news.example.org/n.html"},
        {"http://h:10/n.html", "http://h:10/n.html"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.announcement);
        const json config{{"url", "http://h:1"}, {"announcementUrl", c.announcement}};
        writable.write("res/GameConfig.json", config.dump());
        engine::FileUtils::instance().purgeCachedEntries();
        // Has to be set before the configuration is read, because reading is what applies it.
        Global.serviceAddressOverride = "http://127.0.0.1:5";
        Global.readGameConfig();
        EXPECT_EQ(Global.url, "http://127.0.0.1:5");
        EXPECT_EQ(Global.announcementUrl, c.expected);
    }
    // The override belongs to the command line and not to the session, so reset() keeps it and the
    // test clears it by hand.
    Global.reset();
    EXPECT_EQ(Global.serviceAddressOverride, "http://127.0.0.1:5");
    Global.serviceAddressOverride.clear();
}

// The command line's account service replaces the file's, and the addresses under the file's follow it.
TEST_F(GlobalTest, AServiceAddressOverrideTakesTheAddressesUnderTheConfiguredOneAlong) {
    engine::FileUtils::instance().setSearchPaths({writable.str()});
    writable.write("res/GameConfig.json",
                   R"({"url":"http://127.0.0.1:18480","announcementUrl":"http://127.0.0.1:18480/announcement.html"})");
    Global.serviceAddressOverride = "http://127.0.0.1:40001";
    Global.readGameConfig();
    EXPECT_EQ(Global.url, "http://127.0.0.1:40001");
    EXPECT_EQ(Global.announcementUrl, "http://127.0.0.1:40001/announcement.html");

    struct Case {
        const char *address, *from, *to, *expected;
    };
    for (auto c : {Case{"http://a:1/x?y", "http://a:1", "http://b:2/", "http://b:2/x?y"},
                   Case{"http://a:1", "http://a:1/", "http://b:2", "http://b:2"},
                   Case{"http://a:12/x", "http://a:1", "http://b:2", "http://a:12/x"},  // another port
                   Case{"https://news/x", "http://a:1", "http://b:2", "https://news/x"},
                   Case{"http://a:1/x", "", "http://b:2", "http://a:1/x"}})
        EXPECT_EQ(korvane::rebaseAddress(c.address, c.from, c.to), c.expected) << c.address << " " << c.from;
}

}  // namespace
