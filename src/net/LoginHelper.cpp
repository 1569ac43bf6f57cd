/*
 * Signs the player in over HTTP and hands the resulting session to the native connection. A device
 * login first gets a user id and token from the account service; loginWithPassport then trades
 * them for a session id and a game server address. A reconnect repeats this and waits for the
 * enter-game message before running the main scene again. Callbacks, the account key and the
 * pending reconnect live in one LoginState, the rest in Global and UtilTools. checkServiceUrls has
 * to run once the addresses are set and before a request, since the requests themselves only test
 * for an empty address.
 */
#include "src/net/LoginHelper.h"

#include <algorithm>
#include <cctype>
#include <utility>

#include "engine/core/Json.h"
#include "engine/core/Log.h"
#include "engine/platform/CredentialStore.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/HttpClient.h"
#include "engine/platform/UserDefault.h"
#include "native/Msg.h"
#include "proto/MessageIds.h"
#include "src/core/app/ErrorHandler.h"
#include "src/core/app/Global.h"
#include "src/core/app/GlobalHelpers.h"
#include "src/core/app/HttpHelpers.h"
#include "src/core/app/MyApp.h"
#include "src/core/app/TextIds.h"
#include "src/core/app/TextTable.h"
#include "src/core/event/EventDispatcher.h"
#include "src/core/event/Subscriptions.h"
#include "src/net/MsgCenter.h"
#include "src/net/ScreenPort.h"

namespace korvane {
namespace {

// onLoginRefused relies on this mask running out to bring the reconnect prompt back, so the mask
// must have an end.
constexpr float kReconnectMaskSeconds = 6;
constexpr TextId kFastLoginFailedText = txt::login::NetworkNotAvailableTry;
constexpr TextId kRefusedText = txt::login::LoginRefusedTryAgain;
constexpr TextId kUntrustedUrlText = txt::login::ServerListNamedUnsafe;

struct LoginState {
    // Runs when a device login gets no usable reply; refusedCall runs when a login is turned down.
    std::function<void()> faildCall;
    std::function<void()> refusedCall;
    // Unset means the key has not been looked up yet. An empty string means the lookup found none,
    // and it is not repeated.
    std::optional<std::string> accountKey;
    int reconnects = 0;
    // True from reConnect until the enter-game message arrives or the login is refused.
    bool reconnectPending = false;
    Subscription reconnect;  // the enter-game wait of a reconnect
};
LoginState& loginState() {
    static LoginState s;
    return s;
}

const auto kReconnectHandler = EventDispatcher::ListenerId::token("LoginHelper.reconnect");

void onReconnectEnterGame(EventDispatcher&, const EventDispatcher::Args&) {
    // The wait serves one reconnect only. Left subscribed, it would start the main scene again on
    // a later enter-game message.
    loginState().reconnect.reset();
    loginState().reconnectPending = false;
    OnGameRest();
    Global.guildMailRemind = engine::UserDefault::instance().getBoolForKey(_KK("guildMailRemind").c_str(), true);
    if (auto& application = app()) application->run("HomeScene");
    else engine::log().error("reconnect: no application to run the main scene");
    Global.isInLoginScreen = false;
}

void showNotice(int text) { ScreenPort::instance().notice(TT(text)); }

}  // namespace

// Joins the fields as a form body: a=1 and b=2 become "a=1&b=2". Only the values are encoded, so
// names must not need encoding. No fields give an empty body.
std::string LoginHelper::formBody(const std::vector<std::pair<std::string, std::string>>& fields) {
    std::string body;
    for (auto& [name, value] : fields) {
        if (!body.empty()) body += '&';
        body += name + '=' + UtilTools::urlencode(value);
    }
    return body;
}

// Gives the reply only when the request succeeded and the body is a JSON object, so callers can
// look up keys without checking the type again.
std::optional<nlohmann::json> LoginHelper::replyObject(const engine::HttpResponse& response, std::string_view what) {
    if (!UtilTools::httpSucceeded(response)) {
        engine::log().warn("{} request failed: status {} {}", what, response.status, response.statusText);
        return std::nullopt;
    }
    auto reply = engine::parseJson(response.responseText);
    if (!reply.is_object()) {
        engine::log().warn("{} reply is not a JSON object", what);
        return std::nullopt;
    }
    return reply;
}

// The status may come as text or as a number: "0" and 0 both give "0". A missing status or another
// type gives an empty string, which doFastLogin counts as a refusal.
std::string LoginHelper::replyStatus(const nlohmann::json& reply) {
    auto it = reply.find("status");
    if (it == reply.end()) return {};
    if (it->is_string()) return it->get<std::string>();
    return it->is_number() ? it->dump() : std::string{};
}

namespace {
// The passport is part of the entry's name, so each account keeps its own token.
std::string signInTokenName(const std::string& passport) { return "session token of " + passport; }
}  // namespace

void LoginHelper::takeSignInToken(const nlohmann::json& user) {
    const auto it = user.is_object() ? user.find("sessiontoken") : user.end();
    // The token is written in either case: a reply without a text token clears the one held
    // before, so it cannot pass to the next account.
    UtilTools::SDKSessionToken = it != user.end() && it->is_string() ? it->get<std::string>() : std::string();
}

void LoginHelper::keepSignInToken(const std::string& passport) {
    if (passport.empty()) return;
    auto& store = engine::CredentialStore::instance();
    // With no token in hand the stored entry is removed, or resumeSignInToken would later bring
    // the outdated one back.
    if (UtilTools::SDKSessionToken.empty()) store.remove(signInTokenName(passport));
    else if (!store.set(signInTokenName(passport), UtilTools::SDKSessionToken))
        engine::log().warn("the sign-in of this account could not be saved; it holds for this run only");
}

void LoginHelper::resumeSignInToken(const std::string& passport) {
    auto& store = engine::CredentialStore::instance();
    // An empty passport or a missing entry clears the current token instead of leaving another
    // account's in place.
    UtilTools::SDKSessionToken = passport.empty() ? std::string() : store.get(signInTokenName(passport)).value_or("");
}

const std::string& LoginHelper::accountKey() {
    auto& key = loginState().accountKey;
    if (!key) {
        // Set before the file is read, so a failed lookup leaves an empty key and is not tried
        // again until reset. A key given through setAccountKey skips the file altogether.
        key.emplace();
        auto text = engine::FileUtils::instance().getStringFromFile("res/GameConfig.json");
        auto config = text ? engine::parseJson(*text) : nlohmann::json();
        if (config.is_object() && config.contains("accountKey") && config["accountKey"].is_string())
            *key = config["accountKey"].get<std::string>();
        else engine::log().error("res/GameConfig.json has no \"accountKey\"; account requests will be refused");
    }
    return *key;
}

void LoginHelper::setAccountKey(std::string key) { loginState().accountKey = std::move(key); }

bool LoginHelper::isTrustedServiceUrl(std::string_view url) {
    auto lower = [](std::string_view s) {
        std::string out(s);
        for (auto& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return out;
    };
    const std::string u = lower(url);
    if (u.starts_with("https://")) return true;
    if (!u.starts_with("http://")) return false;
    std::string_view rest = std::string_view(u).substr(7);
    std::string_view host = rest.substr(0, rest.find_first_of("/?#"));
    // What stands before the last @ is user information, not the host. "localhost@other" therefore
    // counts as "other" and is refused.
    if (auto at = host.rfind('@'); at != std::string_view::npos) host = host.substr(at + 1);
    if (host.starts_with("[")) return host.starts_with("[::1]");
    // Cuts off the port, so "localhost:8080" becomes "localhost". Bracketed hosts had to be
    // handled above because they contain colons themselves.
    host = host.substr(0, host.find(':'));
    if (host == "localhost") return true;
    // 127.x.y.z written as four decimal parts.
    int parts = 0;
    for (std::size_t i = 0; i <= host.size(); ++parts) {
        std::size_t dot = std::min(host.find('.', i), host.size());
        std::string_view part = host.substr(i, dot - i);
        // Each part must be one to three digits, so a host name that merely begins with 127 is
        // refused.
        if (part.empty() || part.size() > 3 || part.find_first_not_of("0123456789") != std::string_view::npos)
            return false;
        i = dot + 1;
    }
    return parts == 4 && host.starts_with("127.");
}

// Clears each refused address, which makes the later requests stop as if none were set. An empty
// address is passed over, and one notice covers all refusals.
bool LoginHelper::checkServiceUrls() {
    bool ok = true;
    for (auto* url : {&Global.loginBaseUrl, &Global.billingBaseUrl}) {
        if (url->empty() || isTrustedServiceUrl(*url)) continue;
        engine::log().error("refused a service address that is neither https nor loopback: {}", *url);
        url->clear();
        ok = false;
    }
    if (!Global.url.empty() && !isTrustedServiceUrl(Global.url)) {
        engine::log().error("refused the session address: neither https nor loopback");
        Global.url.clear();
        ok = false;
    }
    if (!ok) showNotice(kUntrustedUrlText);
    return ok;
}

void LoginHelper::setHttpConnectFailedCall(std::function<void()> call) { loginState().faildCall = std::move(call); }
void LoginHelper::setLoginRefusedCall(std::function<void()> call) { loginState().refusedCall = std::move(call); }

void LoginHelper::onLoginRefused() {
    engine::log().info("login refused");
    // Refused while reconnecting from the main scene: the reconnect's mask stays, so its time-out offers the
    // reconnect prompt again; without it the player was left in a dead scene. The mask opens no prompt
    // without an account service address, so then the prompt opens now.
    const bool reconnecting = loginState().reconnectPending && !Global.isInLoginScreen;
    if (!reconnecting) ScreenPort::instance().unmask();
    showNotice(kRefusedText);
    // This runs during a reconnect as well, before the prompt below can open.
    if (loginState().refusedCall) loginState().refusedCall();
    if (reconnecting) {
        // A further refusal before the next reConnect now takes the ordinary path and lifts the
        // mask.
        loginState().reconnectPending = false;
        if (Global.loginBaseUrl.empty()) MsgCenter::askForReconnect();
    }
}

int LoginHelper::getCurSelectedServerId() { return Global.selectedServerId(); }
const std::string& LoginHelper::getDeviceId() { return Global.deviceid; }

void LoginHelper::doFastLogin() {
    // Read once and captured, so changing the selection while the request is under way does not
    // change the server signed in to.
    const int serverId = getCurSelectedServerId();
    if (Global.loginBaseUrl.empty()) {
        engine::log().warn("device login: no account service address");
        onLoginRefused();
        return;
    }
    UtilTools::sendHTTPRequest({Global.loginBaseUrl + "fastlogin.php",
                                formBody({{"key", accountKey()}, {"deviceid", getDeviceId()}, {"channel", "0"}}),
                                [serverId](const engine::HttpResponse& response) {
                                    auto reply = replyObject(response, "device login");
                                    if (!reply) {
                                        showNotice(kFastLoginFailedText);
                                        // No usable reply is a failed connection, not a refusal,
                                        // so it has its own callback and leaves the mask alone.
                                        if (loginState().faildCall) loginState().faildCall();
                                        return;
                                    }
                                    const auto& user = reply->contains("user") ? (*reply)["user"] : nlohmann::json();
                                    if (replyStatus(*reply) != "0" || !user.is_object() || !user.contains("userid")) {
                                        engine::log().warn("device login refused: status {}", replyStatus(*reply));
                                        onLoginRefused();
                                        return;
                                    }
                                    const auto& id = user["userid"];
                                    // A text id is taken without quotes, which dump would add; a
                                    // number such as 1234 becomes "1234".
                                    UtilTools::userid = id.is_string() ? id.get<std::string>() : id.dump();
                                    // Must come before the next call, which passes on the token
                                    // stored here.
                                    takeSignInToken(user);
                                    loginWithPassport(UtilTools::userid, serverId, UtilTools::SDKSessionToken);
                                }});
}

void LoginHelper::loginWithPassport(const std::string& passport, int serverId, const std::string& sessionToken) {
    if (Global.url.empty()) {
        engine::log().warn("session request: no session service address");
        onLoginRefused();
        return;
    }
    // The Apple token is held already encoded; every other value goes through the form encoder.
    const bool tokenEncoded = Global.getLoginType() == GlobalTable::IOS_PLATFORM_LOGIN;
    std::string body = formBody({{"passport", passport}, {"serverid", std::to_string(serverId)}, {"auth", "0"}});
    // Added by hand because formBody would encode an already encoded token again, turning "%2B"
    // into "%252B".
    body += "&sessiontoken=" + (tokenEncoded ? sessionToken : UtilTools::urlencode(sessionToken));
    UtilTools::sendHTTPRequest({Global.url + "/session/get", std::move(body), [](const engine::HttpResponse& response) {
                                    auto reply = replyObject(response, "session");
                                    if (!reply) return;  // the caller's mask ends the attempt
                                    // A missing result is read as null, which is not a number, so
                                    // it counts as a refusal.
                                    const auto& result = (*reply)["result"];
                                    if (!result.is_number() || result != 0) {
                                        engine::log().warn("session refused: result {}", result.dump());
                                        onLoginRefused();
                                        return;
                                    }
                                    std::string session = reply->value("sessionid", "");
                                    std::string address = reply->value("serverip", "");
                                    // The port may be a number or text: 7001 and "7001" give the
                                    // same port. Text that does not start with a number gives 0.
                                    int port = (*reply)["serverport"].is_number_integer()
                                                   ? (*reply)["serverport"].get<int>()
                                                   : std::atoi(reply->value("serverport", "0").c_str());
                                    UtilTools::addReportSecret(session);
                                    MsgCenter::instance().sessionid = session;
                                    // The session id is handed over before the connection is
                                    // opened, so it is in place when the connection starts.
                                    native::msg().SetSessionId(session, UtilTools::stringRotTransform(session));
                                    engine::log().info("connecting to the game server {}:{}", address, port);
                                    native::msg().ConnectGameServer(address, port);
                                }});
}

void LoginHelper::reConnect() {
    ++loginState().reconnects;
    engine::log().info("reconnecting with a fresh session");
    Global.canShowFirstChargeAndSecondDay = false;
    // One handler at most: a second reconnect replaces the first one's.
    auto& s = loginState();
    s.reconnect.reset();
    s.reconnect = subscribe(globalDispatcher(), svr::S2C_ENTERGAMERET, kReconnectHandler, onReconnectEnterGame, &s);
    // The wait, this flag and the mask must all be set before the login starts: with an empty
    // service address, onLoginRefused runs at once inside the call and reads the flag.
    loginState().reconnectPending = true;
    ScreenPort::instance().mask(kReconnectMaskSeconds);
    // A device login fetches a new user id and token first; other login types reuse the ones
    // already held.
    if (Global.getLoginType() == GlobalTable::FAST_LOGIN) doFastLogin();
    else loginWithPassport(UtilTools::userid, getCurSelectedServerId(), UtilTools::SDKSessionToken);
}

int LoginHelper::reConnectCount() { return loginState().reconnects; }

void LoginHelper::reset() {
    // This also drops both callbacks, the reconnect count and the account key, which is looked up
    // again at its next use.
    loginState() = LoginState{};  // ends the reconnect's wait
}

}  // namespace korvane
