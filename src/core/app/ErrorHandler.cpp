/*
 * Keeps the stack of running guarded entries and turns an error caught in one of them into log
 * lines and a report. The guard functions maintain the stack, and the handler receives its text as
 * the trace. Logging and counting work from the beginning, but reports go out only once the
 * handler is installed. Error reports and information reports share the same address lookup and
 * differ in version, trace and prefix.
 */
#include "src/core/app/ErrorHandler.h"

#include <vector>

#include <fmt/format.h>

#include "engine/core/Log.h"
#include "engine/platform/UserDefault.h"
#include "src/core/app/Global.h"
#include "src/core/app/HttpHelpers.h"
#include "src/core/config/Config.h"

namespace korvane {
namespace {

int errors = 0;
bool installed = false;
// The guarded entries running now, outermost first: the trace of where an error surfaced.
std::vector<std::string_view> entries;

void sendReport(UtilTools::ErrorReport report) {
    const std::string& address = UtilTools::updateReportAddress(Global.announcementUrl);
    UtilTools::logScriptError2Server(address, report);
}

}  // namespace

namespace guard {

void enter(std::string_view name) { entries.push_back(name); }
void leave() {
    // The stack can already be empty here when resetErrorHandler() ran inside a guarded call.
    if (!entries.empty()) entries.pop_back();
}

std::string trace() {
    // Walks from the newest entry back: "timer" entered inside "touch" gives "in timer", then "in
    // touch". An error is reported before its entry leaves, so the failing entry is still listed.
    std::string text;
    for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
        if (!text.empty()) text += '\n';
        text.append("in ").append(*it);
    }
    return text;
}

void report(std::string_view what) { __G__TRACKBACK__(what, trace()); }

}  // namespace guard

void __G__TRACKBACK__(std::string_view message, std::string_view stackTrace) {
    ++errors;
    // A failed flush or report is caught and logged here, so that a standard exception from either
    // does not escape the handler while it deals with the first error.
    try {
        engine::UserDefault::instance().flush();
    } catch (const std::exception& e) {
        engine::log().error("flushing the store after an error failed: {}", e.what());
    }
    engine::log().error("Error: {}", UtilTools::redactSecrets(std::string(message)));
    engine::log().error("{}", stackTrace);
    std::string reportMessage = fmt::format("Cv.{}:{}", CodeVersion, message);
    engine::log().error("{}", UtilTools::redactSecrets(reportMessage));
    if (!installed) return;
    try {
        sendReport(UtilTools::reportAbout(std::string(kAppName), reportMessage, std::string(stackTrace),
                                          std::string(kErrorReportVersion)));
    } catch (const std::exception& e) {
        engine::log().error("error report failed: {}", e.what());
    }
}

void logInformation2Server(std::string_view message) {
    if (!installed) return;
    sendReport(UtilTools::reportAbout(std::string(kAppName), std::string(message), "nothing",
                                      std::string(kInfoReportVersion)));
}

void postInformation2Server(std::string_view message) {
    if (!installed) return;
    const std::string& address = UtilTools::updateReportAddress(Global.announcementUrl);
    UtilTools::postReportAsync(address, UtilTools::reportAbout(std::string(kAppName), std::string(message), "nothing",
                                                               std::string(kInfoReportVersion)));
}

void installErrorHandler() { installed = true; }
bool errorHandlerInstalled() { return installed; }

int guardedErrorCount() { return errors; }
// Also uninstalls the handler, so reports stop until installErrorHandler() is called again.
void resetErrorHandler() {
    errors = 0;
    installed = false;
    entries.clear();
}

}  // namespace korvane
