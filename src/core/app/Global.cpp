/*
 * Builds the client's start-up state: device id, configuration, server list, selected server and
 * login history. init() reads the id and the configuration, then requests the server list; the
 * rest happens when the reply arrives, where the list is stored, the saved choices are loaded
 * against it, and only then the completion callback and the announcement run. Saved choices and
 * account names live in the key-value store, while passwords go to the credential store.
 */
#include "src/core/app/Global.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <numbers>
#include <random>
#include <stdexcept>

#include <fmt/format.h>

#include "engine/core/Json.h"
#include "engine/core/Log.h"
#include "engine/platform/CredentialStore.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/HttpClient.h"
#include "engine/platform/UserDefault.h"
#include "src/core/app/AppHooks.h"
#include "src/core/app/HttpHelpers.h"
#include "src/core/config/Config.h"

namespace korvane {

// Definitions in one file are initialised from top to bottom, so the radian value must stay above
// the three that are computed from it.
const double GlobalTable::GROUNDROTATIONINRAD = GROUNDROTATIONINDEG * std::numbers::pi / 180.0;
const double GlobalTable::TANGROUNDROTATION = std::tan(GROUNDROTATIONINRAD);
const double GlobalTable::COSGROUNDROTATION = std::cos(GROUNDROTATIONINRAD);
const double GlobalTable::SINGROUNDROTATION = std::sin(GROUNDROTATIONINRAD);

namespace {

constexpr const char* kGameConfigFile = "res/GameConfig.json";

// 128 bits from the system's entropy source, as 32 hex digits.
std::string newDeviceId() {
    std::random_device entropy;
    std::string id;
    // Each of the four 32-bit values is padded to eight digits, so the id always has the 32
    // characters that readDeviceId() demands of a kept id.
    for (int i = 0; i < 4; ++i) id += fmt::format("{:08x}", static_cast<std::uint32_t>(entropy()));
    return id;
}

// The store's id comes first, then the one in the file, then a new one. When the store has an id,
// the file is brought in line with it.
std::string readDeviceId() {
    // The id is the guest account's only credential: a file of its own (0600) keeps it when the key-value
    // store is damaged and starts afresh.
    auto& store = engine::UserDefault::instance();
    auto& files = engine::FileUtils::instance();
    // A file that is missing or cannot be opened reads as an empty string, which fails the length
    // check below.
    const std::string kept = [&] {
        std::ifstream in(files.writablePathFor(GlobalTable::kDeviceIdKey), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }();
    if (store.hasKey(GlobalTable::kDeviceIdKey)) {
        std::string id = store.getStringForKey(GlobalTable::kDeviceIdKey);
        if (!id.empty() && kept != id) files.writePrivateStringToWritable(GlobalTable::kDeviceIdKey, id);
        return id;
    }
    // Only text of the exact shape newDeviceId() writes is taken over, so a cut-off or damaged
    // file does not become the device's identity.
    if (kept.size() == 32 && kept.find_first_not_of("0123456789abcdef") == std::string::npos) {
        store.setStringForKey(GlobalTable::kDeviceIdKey, kept);
        store.flush();
        engine::log().warn("the key-value store had no device id; took the one kept beside it");
        return kept;
    }
    // Made once and kept, so the device keeps its account.
    std::string id = newDeviceId();
    // The file is written before the store; if the run ends between the two, the next start finds
    // the id in the file.
    files.writePrivateStringToWritable(GlobalTable::kDeviceIdKey, id);
    store.setStringForKey(GlobalTable::kDeviceIdKey, id);
    store.flush();
    engine::log().info("made a new device id");
    return id;
}

// Gives -1 for a record whose "id" is absent or not an integer, so such records compare equal by
// id and sort after those with ids of 0 or more.
std::int64_t serverIdOf(const nlohmann::json& server) {
    auto it = server.find("id");
    return it != server.end() && it->is_number_integer() ? it->get<std::int64_t>() : -1;
}

// Both id and name must match, and both names must be present; two records without ids do not
// count as the same server on that ground alone.
bool sameServer(const nlohmann::json& a, const nlohmann::json& b) {
    return a.is_object() && b.is_object() && serverIdOf(a) == serverIdOf(b) && a.contains("name") &&
           b.contains("name") && a["name"] == b["name"];
}

// Passwords are left out on purpose: this list is written to the key-value store.
nlohmann::json historyNames(const std::vector<LoginHistoryItem>& history) {
    auto list = nlohmann::json::array();
    for (auto& item : history) list.push_back({{"name", item.name}});
    return list;
}

}  // namespace

GlobalTable::GlobalTable() { measureScreen(DesignHeight); }

// Reads the current selection at each conversion instead of keeping a copy; with no server
// selected it gives -1.
GlobalTable::SelectedServerId::operator int() const { return static_cast<int>(serverIdOf(Global.latelyService)); }

// Height times half the square root of 3 is the distance from which that height fills a vertical
// view of 60 degrees: 640 gives about 554.3. The second value adds half the height times the
// tangent of the ground's tilt. Call it again when the visible height changes, as both values are
// derived here.
void GlobalTable::measureScreen(double visibleHeight) {
    ZEYE = visibleHeight * std::sqrt(3.0) / 2.0;
    EYE2GROUNDCENTER = ZEYE + 0.5 * visibleHeight * TANGROUNDROTATION;
}

// The order matters: the callback is stored before the request whose reply calls it, and the
// configuration is read before the list because it supplies the address and the region. An empty
// device id stops start-up with an exception.
void GlobalTable::init(std::function<void()> callback) {
    initComplete = std::move(callback);
    std::string id = readDeviceId();
    if (id.empty()) throw std::runtime_error("-- Global get deviceid error! --");
    deviceid = std::move(id);
    readGameConfig();
    getServiceList();
}

nlohmann::json readGameConfigFile() {
    auto text = engine::FileUtils::instance().getStringFromFile(kGameConfigFile);
    if (!text) throw std::runtime_error(std::string("cannot read ") + kGameConfigFile);
    auto config = engine::parseJson(*text);
    if (!config.is_object()) throw std::runtime_error(std::string(kGameConfigFile) + " is not a JSON object");
    return config;
}

// Moves an address from one base to another, ignoring slashes at the end of either base. From
// "old/" to "new", "old/news" becomes "new/news", while "older/news" stays as it is because the
// match must end at a path or query boundary.
std::string rebaseAddress(const std::string& address, const std::string& from, const std::string& to) {
    auto trimmed = [](std::string s) {
        while (!s.empty() && s.back() == '/') s.pop_back();
        return s;
    };
    const std::string a = trimmed(from), b = trimmed(to);
    if (a.empty() || a == b || !address.starts_with(a)) return address;
    const std::string rest = address.substr(a.size());
    if (!rest.empty() && rest.front() != '/' && rest.front() != '?') return address;  // another host or port
    return b + rest;
}

void GlobalTable::readGameConfig() {
    auto config = readGameConfigFile();
    url = config.value("url", "");
    // Kept from before the override, because the announcement address in the file is written
    // against the configured base and is moved from there to the one in use.
    const std::string configured = url;
    if (!serviceAddressOverride.empty()) url = serviceAddressOverride;
    // A numeric region is turned into its text, 3 into "3"; value() with a string default would
    // throw on a number.
    regionid = config.contains("regionid") && config["regionid"].is_number() ? config["regionid"].dump()
                                                                             : config.value("regionid", "");
    if (auto it = config.find("announcementUrl"); it != config.end() && it->is_string())
        announcementUrl = rebaseAddress(it->get<std::string>(), configured, url);
    else announcementUrl.reset();
}

void GlobalTable::getServiceList() {
    UtilTools::sendHTTPRequest({url + "/services", "regionid=" + UtilTools::urlencode(regionid),
                                [this](const engine::HttpResponse& r) { onServiceList(r); }});
}

// A failed request or malformed reply is logged and ends here without the completion callback. A
// result of -1 throws, and any other result but 0 returns quietly.
void GlobalTable::onServiceList(const engine::HttpResponse& response) {
    if (!UtilTools::httpSucceeded(response)) {
        engine::log().warn("server list request failed: readyState {} status {}", response.readyState, response.status);
        return;
    }
    auto reply = engine::parseJson(response.responseText);
    if (!reply.is_object() || !reply.contains("result")) {
        engine::log().warn("server list reply is not a JSON object with a result");
        return;
    }
    const auto& result = reply["result"];
    if (result == -1) throw std::runtime_error(" -- get service list error --");
    if (result != 0) return;
    loginBaseUrl = reply.value("loginBaseUrl", "");
    billingBaseUrl = reply.value("billingBaseUrl", "");
    servicesTable = nlohmann::json::array();
    if (auto it = reply.find("services"); it != reply.end() && it->is_array())
        for (auto& server : *it)
            if (server.is_object()) servicesTable.push_back(server);
    // Highest id first, with equal ids in reply order: 3, 7, 1 becomes 7, 3, 1. load() relies on
    // this when it takes the front or the back of the list.
    std::stable_sort(servicesTable.begin(), servicesTable.end(),
                     [](const nlohmann::json& a, const nlohmann::json& b) { return serverIdOf(a) > serverIdOf(b); });
    // Must follow the sort and precede the callback, so that the callback finds the selected
    // server and the login history in place.
    load();
    if (initComplete) initComplete();
    AppHooks.showAnnouncement();
}

void GlobalTable::loadLoginHistory() {
    auto& store = engine::UserDefault::instance();
    // The default "{}" parses to an object, not an array, so a store without a history leaves the
    // table empty.
    auto stored = engine::parseJson(store.getStringForKey(kLoginHistoryKey, "{}"));
    loginHistoryTable.clear();
    if (!stored.is_array()) return;
    auto& credentials = engine::CredentialStore::instance();
    // The first flag records that some entry still held a password, so the stored list needs
    // rewriting; the second that at least one password could not be moved.
    bool legacy = false, kept = false;
    nlohmann::json rewritten = nlohmann::json::array();
    for (auto& entry : stored) {
        if (!entry.is_object() || !entry.contains("name") || !entry["name"].is_string()) continue;
        LoginHistoryItem item{entry["name"].get<std::string>(), ""};
        auto pw = entry.find("password");
        if (pw != entry.end() && pw->is_string()) {
            // A password in the key-value store: move it to the credential store and drop it here.
            legacy = true;
            item.password = pw->get<std::string>();
            if (credentials.set(credentialName(item.name), item.password)) {
                rewritten.push_back({{"name", item.name}});
            } else {
                kept = true;  // the move failed: leave the entry so the password is not lost
                rewritten.push_back(entry);
            }
        } else {
            item.password = credentials.get(credentialName(item.name)).value_or("");
            rewritten.push_back({{"name", item.name}});
        }
        // For a repeated name the first entry wins.
        bool duplicate = std::any_of(loginHistoryTable.begin(), loginHistoryTable.end(),
                                     [&](const LoginHistoryItem& i) { return i.name == item.name; });
        if (!duplicate) loginHistoryTable.push_back(std::move(item));
    }
    if (legacy) {
        store.setStringForKey(kLoginHistoryKey, rewritten.dump());
        store.flush();
        if (kept) engine::log().warn("some saved passwords could not be moved to the credential store");
    }
}

// With servers 7, 3, 1 and no stored choice, the front one, 7, is selected and saved. A stored
// choice that is still listed is kept; one that has gone gives way to the back of the list, 1, and
// that replacement is not saved here. An empty server list gives an empty object in either case.
void GlobalTable::load() {
    loadLoginHistory();
    auto& store = engine::UserDefault::instance();
    std::string stored = store.getStringForKey(kLatelyServiceKey, "");
    if (!store.hasKey(kLatelyServiceKey) || stored == "{}") {
        latelyService = servicesTable.empty() ? nlohmann::json::object() : servicesTable.front();
        save();
    } else {
        auto record = engine::parseJson(stored);
        bool listed = std::any_of(servicesTable.begin(), servicesTable.end(),
                                  [&](const nlohmann::json& s) { return sameServer(s, record); });
        if (listed) latelyService = record;
        else latelyService = servicesTable.empty() ? nlohmann::json::object() : servicesTable.back();
    }
    lastLoginName = store.getStringForKey(kLastLoginNameKey, "");
    lastLoginPassport = store.getStringForKey(kLastLoginPassportKey, "");
}

void GlobalTable::save() {
    auto& store = engine::UserDefault::instance();
    store.setStringForKey(kLoginHistoryKey, historyNames(loginHistoryTable).dump());
    // With no server selected (an empty list) the stored choice is kept for the next list.
    if (!latelyService.empty()) store.setStringForKey(kLatelyServiceKey, latelyService.dump());
    store.setStringForKey(kLastLoginNameKey, lastLoginName);
    store.setStringForKey(kLastLoginPassportKey, lastLoginPassport);
    store.flush();
}

// The pointer refers into the server list and becomes invalid when a new list arrives or the table
// is reset; an unknown id gives null.
const nlohmann::json* GlobalTable::getServiceInfoWithID(std::int64_t id) const {
    for (auto& server : servicesTable)
        if (serverIdOf(server) == id) return &server;
    return nullptr;
}

// A name already in the history is left untouched, including its saved password. A new name
// reaches the key-value store only at the next save().
void GlobalTable::addLoginHistoryItem(const std::string& name, const std::string& password) {
    for (auto& item : loginHistoryTable) {
        if (item.name == name) {
            engine::log().info("-- add login item error id={} the same id", name);
            return;
        }
    }
    if (!engine::CredentialStore::instance().set(credentialName(name), password))
        engine::log().warn("the password of {} could not be saved; it is kept for this run only", name);
    loginHistoryTable.push_back({name, password});
}

void GlobalTable::reset() {
    // Taken out first because the assignment below replaces it; the fresh table also returns the
    // screen measures to the design height.
    std::string server = std::move(serviceAddressOverride);
    *this = GlobalTable{};
    serviceAddressOverride = std::move(server);
    // The stored "NewClient" is read at start-up (Startup.cpp), not here: a reset runs before the
    // writable folder is chosen.
}

}  // namespace korvane
