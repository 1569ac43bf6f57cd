#pragma once
// The process-wide login state: account-service configuration, the server list and the selected
// server, the login type, the device id, the saved login data and the flags several features share.
// It outlives scenes; a game reset leaves it alone.
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Value.h"

namespace engine {
struct HttpResponse;
}

namespace korvane {

struct LoginHistoryItem {
    std::string name;
    std::string password;  // from the credential store; never written to the key-value store
};

// Where a sprite frame lives: its sheet and the sheet's texture.
struct TextureRes {
    std::string plist;
    std::string png;
};

class GlobalTable {
public:
    static constexpr int FAST_LOGIN = 1;
    static constexpr int OWN_LOGIN = 2;
    static constexpr int VARSEL_LOGIN = 3;
    static constexpr int IOS_PLATFORM_LOGIN = 5;

    static constexpr std::int64_t INTMAX = 2147483647;
    static constexpr int EventChatUnreadNumChange = 1000;
    static constexpr double GROUNDROTATIONINDEG = 15.0;
    static const double GROUNDROTATIONINRAD, TANGROUNDROTATION, COSGROUNDROTATION, SINGROUNDROTATION;

    // Keys of the key-value store.
    static constexpr const char* kLoginHistoryKey = "GLOBAL_SAVE_LOGINHISTORY";
    static constexpr const char* kLatelyServiceKey = "GLOBAL_SAVE_LATELYSERVICE";
    static constexpr const char* kLastLoginNameKey = "GLOBAL_SAVE_LASTLOGINNAME";
    static constexpr const char* kLastLoginPassportKey = "GLOBAL_SAVE_LASTLOGINPASSPORT";
    static constexpr const char* kDeviceIdKey = "DeviceID";
    static constexpr const char* kNewClientKey = "NewClient";
    // Names of the saved passwords in the credential store.
    static std::string credentialName(const std::string& account) { return "login:" + account; }

    GlobalTable();

    // --- account service and servers ------------------------------------------------------------
    std::string url;
    // The command line's or the environment's account service, over "url" of the configuration file;
    // the addresses there that lie under the file's "url" follow it. Empty: the file's.
    // Kept across reset().
    std::string serviceAddressOverride;
    std::string regionid;
    std::optional<std::string> announcementUrl;
    std::string loginBaseUrl;  // empty until the server list names it
    std::string billingBaseUrl;
    nlohmann::json servicesTable = nlohmann::json::array();   // highest id first
    nlohmann::json latelyService = nlohmann::json::object();  // the selected server; {} when none
    std::function<void()> initComplete;
    std::optional<int> loginType;
    std::string deviceid;
    std::string lastLoginName;
    std::string lastLoginPassport;
    std::vector<LoginHistoryItem> loginHistoryTable;  // oldest first

    // --- shared flags ---------------------------------------------------------------------------
    bool isInLoginScreen = true;
    bool canShowFirstChargeAndSecondDay = true;
    bool newCharCreatedInSession = false;
    bool _newClient = true;
    bool guildMailRemind = true;
    bool isCastleEmpireWarOpen = true;
    bool inSweepStatus = false;
    bool dominionAreaVisible = true;
    bool _showMoveBaseTip = true;
    bool channelSupportsUserCenter = false;

    // --- start-up and lifecycle -----------------------------------------------------------------
    std::map<std::string, TextureRes> textureResList;       // frame name to sheet and texture
    std::map<std::string, engine::Value> textureFramesMap;  // sheet file to its "frames"
    std::optional<std::int64_t> enterBackgroundTime;        // server seconds
    std::optional<std::int64_t> lastHeartBeatTime;          // server seconds
    double ZEYE = 0;
    double EYE2GROUNDCENTER = 0;

    // The id of the selected server, -1 while none is selected; read as a value or called. It reads the
    // selected record of the one process-wide table each time, so it never goes stale.
    struct SelectedServerId {
        operator int() const;
        int operator()() const { return *this; }
    };
    [[no_unique_address]] SelectedServerId selectedServerId;

    // Keeps the callback, reads the device id and the configuration, then asks for the server list.
    // Throws on an empty stored device id or a missing or broken configuration file.
    void init(std::function<void()> callback);
    void readGameConfig();
    void getServiceList();
    // The server-list reply (public for the tests that feed replies without a network).
    void onServiceList(const engine::HttpResponse& response);
    void load();
    void save();
    const nlohmann::json* getServiceInfoWithID(std::int64_t id) const;
    void setLoginType(int type) { loginType = type; }
    std::optional<int> getLoginType() const { return loginType; }
    void addLoginHistoryItem(const std::string& name, const std::string& password);
    const std::vector<LoginHistoryItem>& getLoginHistoryTable() const { return loginHistoryTable; }

    // The eye distances of the tilted ground for a visible height in design units.
    void measureScreen(double visibleHeight);

    // Tests: every field back to its value at load.
    void reset();

private:
    void loadLoginHistory();
};

inline GlobalTable Global;

// `address` moved from under the service address `from` to under `to` ("http://a:1/x" from "http://a:1"
// to "http://b:2" is "http://b:2/x"); an address elsewhere stays as it is.
std::string rebaseAddress(const std::string& address, const std::string& from, const std::string& to);

// "res/GameConfig.json" as a JSON object; throws when it cannot be read or is not an object.
nlohmann::json readGameConfigFile();

}  // namespace korvane
