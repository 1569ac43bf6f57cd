/*
 * Posts requests, builds and sends error reports, converts identifiers and handles the Android
 * back key. A report starts in reportAbout, has its secrets masked and its fields encoded in
 * errorReportFields, is joined by errorReportBody and leaves through the blocking
 * logScriptError2Server or the queued postReportAsync. Both senders share one set of sent bodies,
 * so a report that went out one way is not repeated the other way. That set, the registered
 * secrets and the report settings last until resetHttpHelpers.
 */
#include "src/core/app/HttpHelpers.h"

#include <charconv>
#include <set>

#include <fmt/format.h>

#include "engine/core/Log.h"
#include "engine/platform/Device.h"
#include "engine/platform/HttpClient.h"
#include "engine/platform/UserDefault.h"
#include "engine/platform/Clock.h"
#include "engine/scene/Director.h"
#include "src/core/app/AppHooks.h"
#include "src/core/app/ErrorHandler.h"
#include "src/core/app/Global.h"

namespace korvane::UtilTools {

namespace {

// Error reports hold up the frame loop; an unreachable report server must not freeze the game for long.
constexpr double kReportTimeoutSeconds = 3.0;
// Shared with the game service: the order of the 62 characters and the rotation amount.
constexpr std::string_view kRotAlphabet = "hleC0x1bntPmMKpWJQ2iOB84FHayzcYdDXL5vkToS7GZEu9qA3gUN6sVIwrfRj";
constexpr std::size_t kRotAmount = 17;
// Short texts would match too much of a report to be worth hiding.
constexpr std::size_t kMinSecretLength = 4;

std::vector<std::string>& secrets() {
    static std::vector<std::string> list;
    return list;
}

// Whole encoded bodies, so two reports count as the same only when each field matches.
std::set<std::string>& sentReports() {
    static std::set<std::string> bodies;
    return bodies;
}

// The one report of postReportAsync on its way (0: none).
std::uint64_t& reportInFlight() {
    // Tested only against 0; the id itself is not used to cancel or look up the request.
    static std::uint64_t id = 0;
    return id;
}

// Spelled out for ASCII so that the locale has no say in what gets encoded.
bool isAsciiAlnum(unsigned char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// The whole text must be one number: "12a", "+5", an empty text and a value beyond 64 bits all
// give nullopt.
std::optional<std::int64_t> readInteger(std::string_view text) {
    std::int64_t v = 0;
    auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc() || p != text.data() + text.size() || text.empty()) return std::nullopt;
    return v;
}

// `what` must not be empty, or the search would match at each step without end. It resumes behind
// the inserted text, so a replacement is not scanned again.
void replaceAll(std::string& text, const std::string& what, std::string_view with) {
    for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size()))
        text.replace(at, what.size(), with);
}

}  // namespace

void sendHTTPRequest(HttpRequest request) {
    // Taken out of the request first, so the completion owns it after this function has returned.
    // An empty handler is allowed; the reply is then ignored.
    auto handler = std::move(request.handler);
    engine::HttpClient::instance().post(request.url, std::move(request.value),
                                        [handler = std::move(handler)](const engine::HttpResponse& r) {
                                            if (handler) runGuarded("HTTP completion", [&] { handler(r); });
                                        });
}

bool httpSucceeded(const engine::HttpResponse& response) {
    return response.readyState == engine::HttpResponse::kDone && response.status >= 200 && response.status <= 206;
}

// Works byte by byte in the form-encoding style, with a line feed sent as CR LF: "a b\n" becomes
// "a+b%0D%0A". Multi-byte UTF-8 characters become one escape per byte, and "-", "_" and "." are
// escaped too.
std::string urlencode(std::string_view text) {
    std::string out;
    out.reserve(text.size() * 3);
    for (unsigned char c : text) {
        if (c == '\n') {
            out += "%0D%0A";
        } else if (c == ' ') {
            out += '+';
        } else if (isAsciiAlnum(c)) {
            out += static_cast<char>(c);
        } else {
            out += fmt::format("%{:02X}", c);
        }
    }
    return out;
}

std::optional<std::string> urlencodeOptional(const std::optional<std::string>& text) {
    if (!text) return std::nullopt;
    return urlencode(*text);
}

// Redaction has to come before encoding: a secret with a character such as "+" would no longer
// match once that had become "%2B".
std::vector<std::pair<std::string, std::string>> errorReportFields(const std::string& key, const ErrorReport& r) {
    std::vector<std::pair<std::string, std::string>> fields{
        {"key", urlencode(key)},
        {"appname", urlencode(redactSecrets(r.appname))},
        {"errormsg", urlencode(redactSecrets(r.errormsg))},
        {"stacktrace", urlencode(redactSecrets(r.stacktrace))},
        {"appversion", urlencode(r.appversion)},
        // Decimal digits and "-" need no encoding.
        {"playerid", std::to_string(r.playerid)},
        {"serverid", std::to_string(r.serverid)},
        {"charname", urlencode(redactSecrets(r.charname))},
    };
    if (r.extra) fields.emplace_back("extra", urlencode(redactSecrets(*r.extra)));
    return fields;
}

std::string errorReportBody(const std::string& key, const ErrorReport& r) {
    std::string body;
    for (auto& [name, value] : errorReportFields(key, r)) {
        if (!body.empty()) body += '&';
        body += name + "=" + value;
    }
    return body;
}

bool logScriptError2Server(const std::string& address, const ErrorReport& report) {
    if (address.empty()) return false;
    std::string body = errorReportBody(reportSettings().key, report);
    // Recorded before the attempt, so a report whose sending fails is not tried again in this run.
    // The result true means that an attempt was made, not that the server received it.
    if (!sentReports().insert(body).second) {
        engine::log().info("error report already sent in this run; not sent again");
        return false;
    }
    try {
        engine::HttpClient::instance().postSync(address, body, kReportTimeoutSeconds);
    } catch (const std::exception& e) {
        engine::log().warn("error report not sent: {}", e.what());
    }
    return true;
}

bool postReportAsync(const std::string& address, const ErrorReport& report) {
    if (address.empty()) return false;
    // Checked before the body is recorded, so a report dropped here can still be sent later.
    if (reportInFlight() != 0) {
        engine::log().info("a report is on its way; this one is dropped");
        return false;
    }
    std::string body = errorReportBody(reportSettings().key, report);
    if (!sentReports().insert(body).second) {
        engine::log().info("report already sent in this run; not sent again");
        return false;
    }
    try {
        // The completion frees the slot whatever the response was. It has to run after post has
        // returned, because the id is stored last.
        reportInFlight() = engine::HttpClient::instance().post(
            address, std::move(body), [](const engine::HttpResponse&) { reportInFlight() = 0; }, kReportTimeoutSeconds);
    } catch (const std::exception& e) {
        reportInFlight() = 0;
        engine::log().warn("report not sent: {}", e.what());
    }
    return true;
}

void addReportSecret(const std::string& secret) {
    if (secret.size() < kMinSecretLength) return;
    for (auto& s : secrets())
        if (s == secret) return;
    secrets().push_back(secret);
}

// The session values, device id and saved passwords are read afresh on each call, so a changed one
// needs no registration; addReportSecret is for others. Values under kMinSecretLength are skipped,
// which also keeps empty ones away from replaceAll.
std::string redactSecrets(std::string text) {
    std::vector<std::string> all = secrets();
    all.push_back(SDKSessionToken);
    all.push_back(AppHooks.sessionId());
    all.push_back(Global.deviceid);
    for (auto& item : Global.loginHistoryTable) all.push_back(item.password);
    for (auto& s : all)
        if (s.size() >= kMinSecretLength) replaceAll(text, s, "***");
    return text;
}

ReportSettings& reportSettings() {
    static ReportSettings settings;
    return settings;
}

const std::string& updateReportAddress(const std::optional<std::string>& announcementUrl) {
    auto& address = reportSettings().address;
    if (announcementUrl && announcementUrl->size() > 8) {
        auto slash = announcementUrl->find('/', 8);
        if (slash != std::string::npos) address = announcementUrl->substr(0, slash + 1) + "crashreport/report.php";
    }
    return address;
}

ErrorReport reportAbout(std::string appname, std::string errormsg, std::string stacktrace, std::string appversion) {
    ErrorReport r;
    r.appname = std::move(appname);
    r.errormsg = std::move(errormsg);
    r.stacktrace = std::move(stacktrace);
    r.appversion = std::move(appversion);
    // Before a player exists, playerid and charname keep the defaults of ErrorReport; serverid is
    // -1 while no server is selected.
    if (auto player = AppHooks.player()) {
        r.playerid = player->cid;
        r.charname = player->name;
    }
    r.serverid = Global.selectedServerId();
    return r;
}

// Characters outside the alphabet pass unchanged. Position 50 moves to (50 + 17) % 62 = 5. A
// second call does not undo the first; that would take a shift of 45.
std::string stringRotTransform(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        auto p = kRotAlphabet.find(c);
        if (p != std::string_view::npos) c = kRotAlphabet[(p + kRotAmount) % kRotAlphabet.size()];
    }
    return out;
}

// Reads what follows the last dot: "a.b.gold500" gives 500, "a.b.giftpack3" gives 10003 and
// "a.b.42" gives 42. The 10000 keeps gift pack 3 apart from gold 3. A prefix without a number
// gives nullopt.
std::optional<std::int64_t> stringProductId2IntValue(std::string_view productId) {
    auto dot = productId.rfind('.');
    std::string_view tail = dot == std::string_view::npos ? productId : productId.substr(dot + 1);
    if (tail.starts_with("gold")) return readInteger(tail.substr(4));
    if (tail.starts_with("giftpack")) {
        auto n = readInteger(tail.substr(8));
        if (n) return 10000 + *n;
        return std::nullopt;
    }
    return readInteger(tail);
}

std::optional<std::int64_t> stringProductId2IntValue(std::int64_t productId) {
    return stringProductId2IntValue(std::to_string(productId));
}

std::optional<std::string> getTargetPlatform() {
    static const std::set<std::string, std::less<>> known{"android", "ios", "macos", "windows", "blackberry", "linux"};
    std::string p = engine::Device::instance().platform();
    if (known.contains(p)) return p;
    return std::nullopt;
}

// Escapes "/" and "." so that an id cannot form a path, and "%" itself so that different ids keep
// different names: "a/b" becomes "a%2Fb".
std::string fileNamePart(std::string_view id) {
    std::string out;
    for (unsigned char c : id) {
        if (isAsciiAlnum(c) || c == '_' || c == '-') {
            out += static_cast<char>(c);
        } else {
            out += fmt::format("%{:02X}", c);
        }
    }
    return out;
}

void quitApplication() {
    // Flushed first, while the application is still running.
    engine::UserDefault::instance().flush();
    engine::log().info("quitting");
    AppHooks.endApplication();
}

// An open browser view gets the key first, then the channel's own exit dialogue, and only then
// does the double press count. A second press at or after kDoublePressSeconds counts as a new
// first press and shows the notice again.
BackKeyHandler::Outcome BackKeyHandler::onBackReleased(double now) {
    switch (AppHooks.htmlViewBack()) {
        case 1: return Outcome::BrowserBack;
        case 2: return Outcome::BrowserClosed;
        default: break;
    }
    if (Global.loginType == GlobalTable::VARSEL_LOGIN) {
        AppHooks.callPlatform("exit", "");
        return Outcome::ChannelExit;
    }
    if (!firstPress_ || now - *firstPress_ >= kDoublePressSeconds) {
        firstPress_ = now;
        AppHooks.showNotice(kNoticeText);
        return Outcome::Notice;
    }
    quitApplication();
    return Outcome::Quit;
}

void initKeyPadForAndroid() {
    auto& director = engine::Director::instance();
    auto* scene = director.getRunningScene();
    if (!scene) return;
    auto listener = engine::EventListenerKeyboard::create();
    // Shared with the listener's callback, which keeps it alive. Each call makes a new handler, so
    // a first press does not carry over to a listener set up later.
    auto handler = std::make_shared<BackKeyHandler>();
    listener->onKeyReleased = [handler](engine::KeyCode key, engine::Event&) {
        if (key != engine::KeyCode::Back) return;  // the menu key is received and ignored
        runGuarded("back key", [&] { handler->onBackReleased(engine::Clock::current().monotonicSeconds()); });
    };
    // Bound to the running scene, so this has to be called again for a new scene.
    director.getEventDispatcher().addEventListenerWithSceneGraphPriority(listener, scene);
}

void resetHttpHelpers() {
    userid.clear();
    username.clear();
    SDKSessionToken.clear();
    secrets().clear();
    sentReports().clear();
    reportInFlight() = 0;
    reportSettings() = {};
}

}  // namespace korvane::UtilTools
