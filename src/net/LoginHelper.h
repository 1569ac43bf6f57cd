#pragma once
// Turns an account into a game connection: the device login, the session request for a passport on the
// selected server, the hand-over to the network module and the reconnect after a lost connection.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace engine {
struct HttpResponse;
}

namespace korvane {

class LoginHelper {
public:
    // Device login; on success a session for the returned passport on the server selected now.
    static void doFastLogin();
    // Session request; on success the session id goes to the network module, then the connect.
    static void loginWithPassport(const std::string& passport, int serverId, const std::string& sessionToken);
    // A fresh session for the same account and server, with a 6 s mask; one enter-game reply then resets
    // the client and starts the main scene once, however many reconnects were asked for.
    static void reConnect();
    static int getCurSelectedServerId();
    static const std::string& getDeviceId();
    // Run when a device-login request fails (the login scene enables its start button again).
    static void setHttpConnectFailedCall(std::function<void()> call);
    // Run when the account service or the game server refuses the login (the login scene takes its mask
    // away and enables start again).
    static void setLoginRefusedCall(std::function<void()> call);
    static void onLoginRefused();

    // The account request key: the configuration's "accountKey" (12 lower-case hex digits). Never logged.
    static const std::string& accountKey();
    static void setAccountKey(std::string key);

    // Account, session and billing addresses must be https; loopback hosts (a local test server) may be
    // plain http. False, with a log line, for any other.
    static bool isTrustedServiceUrl(std::string_view url);
    // Checks Global's login and billing base URLs after a server list; refuses (empties) the bad ones and
    // shows a notice. False when one was refused.
    static bool checkServiceUrls();

    // A form body from name and value pairs, each value encoded by the one form encoder.
    static std::string formBody(const std::vector<std::pair<std::string, std::string>>& fields);
    // The JSON object of a finished reply; nullopt (with a log line naming `what`) when it failed or is no object.
    static std::optional<nlohmann::json> replyObject(const engine::HttpResponse& response, std::string_view what);
    // The account pages' "status" as text ("0" success), whether the reply gave it as text or number.
    static std::string replyStatus(const nlohmann::json& reply);
    // A sign-in reply's `user` may carry a "sessiontoken", the proof the session request passes for the
    // passport (own and device accounts have no SDK token of their own). takeSignInToken holds it as the
    // session token (empty when there is none); keepSignInToken also stores it, protected, with the account,
    // for the next launch's resumed login, which resumeSignInToken reads back.
    static void takeSignInToken(const nlohmann::json& user);
    static void keepSignInToken(const std::string& passport);
    static void resumeSignInToken(const std::string& passport);

    // Tests: counts of what was asked for, and everything back to the start.
    static int reConnectCount();
    static void reset();
};

}  // namespace korvane
