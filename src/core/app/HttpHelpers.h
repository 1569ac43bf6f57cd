#pragma once
// What the shared utilities do towards servers and the platform: the form POST of the account requests,
// form encoding, the error and information reports, the session-id descrambler, store product ids, the
// platform name, the back key and quitting.
#include <cstdint>
#include "src/core/app/TextIds.h"
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace engine {
struct HttpResponse;
}

namespace korvane::UtilTools {

// Login state that the account flow fills; a game reset leaves it alone.
inline std::string userid;  // passport of the signed-in account
inline std::string username;
inline std::string SDKSessionToken;  // a secret: never logged, never reported

struct HttpRequest {
    std::string url;
    std::string value;                                         // the form body, already encoded by the caller
    std::function<void(const engine::HttpResponse&)> handler;  // runs under the error handler
};
// Starts the POST and returns at once; the handler runs from the frame loop's HTTP poll.
void sendHTTPRequest(HttpRequest request);
// Ready state 4 and a status from 200 to 206.
bool httpSucceeded(const engine::HttpResponse& response);

// Form encoding: a line feed becomes CR LF, every byte but ASCII letters, digits and the space becomes
// %XX (upper case), then spaces become "+".
std::string urlencode(std::string_view text);
// Absent in, absent out.
std::optional<std::string> urlencodeOptional(const std::optional<std::string>& text);

// The nine fields of an error report in their order; "extra" only when given.
struct ErrorReport {
    std::string appname;
    std::string errormsg;
    std::string stacktrace;
    std::string appversion;
    std::int64_t playerid = -1;
    std::int64_t serverid = -1;
    std::string charname;
    std::optional<std::string> extra;
};
std::vector<std::pair<std::string, std::string>> errorReportFields(const std::string& key, const ErrorReport& r);
std::string errorReportBody(const std::string& key, const ErrorReport& r);
// Sends one report synchronously with a short time-out. The reply and any failure are ignored; a report
// identical to one already sent in this run is not sent again; without an address nothing is sent.
// Returns whether it went out.
bool logScriptError2Server(const std::string& address, const ErrorReport& report);
// The same report through the asynchronous client: returns at once, never waits for the answer. While
// one such report is on its way a further one is dropped with a log line.
bool postReportAsync(const std::string& address, const ErrorReport& report);

// Texts that must never leave the device in a report (session ids, tokens, passwords, the device id).
// Each is replaced by "***" in every report field.
void addReportSecret(const std::string& secret);
std::string redactSecrets(std::string text);

// The report address and key: configured at start-up, the address replaced once the announcement
// page's host is known.
struct ReportSettings {
    std::string address;  // "bugRepostUtl"
    std::string key;      // "reportKey"
};
ReportSettings& reportSettings();
// Applies the address rule: the announcement URL up to its first "/" at or after the ninth character,
// then "crashreport/report.php". Returns the address to use.
const std::string& updateReportAddress(const std::optional<std::string>& announcementUrl);
// Player id, server id and character name for a report, with -1, -1 and "" while unknown.
ErrorReport reportAbout(std::string appname, std::string errormsg, std::string stacktrace, std::string appversion);

// Session-id descrambler shared with the game service.
std::string stringRotTransform(std::string_view text);
// The purchase-counter id of a store product id ("x.gold60" -> 60, "x.giftpack30" -> 10030, "5" -> 5).
std::optional<std::int64_t> stringProductId2IntValue(std::string_view productId);
std::optional<std::int64_t> stringProductId2IntValue(std::int64_t productId);

// "android", "ios", "macos", "windows", "blackberry", "linux", or absent.
std::optional<std::string> getTargetPlatform();

// A user id as part of a file name: letters, digits, "_" and "-" stay, every other byte becomes %XX,
// so no id can reach outside the writable folder or clash with another.
std::string fileNamePart(std::string_view userid);
// The recent mail contacts of the signed-in account, a value-map file of the writable folder.
inline std::string mailContactsFileName() { return fileNamePart(userid) + "MailContacts.xml"; }

// Ends the application: flushes the key-value store first.
void quitApplication();

// The back key's press counter (one per installed listener) decides what a release does.
class BackKeyHandler {
public:
    static constexpr double kDoublePressSeconds = 1.5;
    static constexpr TextId kNoticeText = txt::common::PressBackAgainQuit;
    enum class Outcome { BrowserBack, BrowserClosed, ChannelExit, Notice, Quit };
    // One release of the back key at the given time (seconds on the frame clock).
    Outcome onBackReleased(double now);

private:
    std::optional<double> firstPress_;
};

// Installs one more back-key listener on the running scene; it lives as long as that scene.
void initKeyPadForAndroid();

void resetHttpHelpers();  // tests

}  // namespace korvane::UtilTools
