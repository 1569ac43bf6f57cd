#pragma once
// The one global error handler around every entry from the engine into the client (start-up's main step,
// touch, timer, action, HTTP completion, network callback, device bridge): an exception ends that callback
// only; the key-value store is flushed, the error and its trace are logged and reported, and play goes on.
#include <exception>
#include <string>
#include <string_view>

namespace korvane {

inline constexpr std::string_view kAppName = "Korvane";
inline constexpr std::string_view kErrorReportVersion = "1.2.127";
inline constexpr std::string_view kInfoReportVersion = "1.0.10";

namespace guard {
// `name` must outlive the guarded call (entry names are literals).
void enter(std::string_view name);
void leave();
void report(std::string_view what);
// The guarded entries running now, innermost first, one per line.
std::string trace();
}  // namespace guard

// Runs `body`; returns false when it threw (the error is handled here and not passed on).
template <class F>
bool runGuarded(std::string_view name, F&& body) {
    guard::enter(name);
    bool ok = true;
    try {
        body();
    } catch (const std::exception& e) {
        guard::report(e.what());
        ok = false;
    } catch (...) {
        guard::report("unknown error");
        ok = false;
    }
    guard::leave();
    return ok;
}

// The handler itself: flush, log "Error: " and the trace, then the report "Cv.<code version>:<message>".
void __G__TRACKBACK__(std::string_view message, std::string_view stackTrace);
// Sends a plain information report (version "1.0.10", trace "nothing", no "Cv." prefix). Nothing is
// sent before start-up has installed the handler.
void logInformation2Server(std::string_view message);
// The same report without waiting: it goes through the asynchronous client, or is dropped while another
// is on its way (reports that outside data can cause, many times a frame).
void postInformation2Server(std::string_view message);
// Start-up calls this once the report address is known; reports go out from then on.
void installErrorHandler();
bool errorHandlerInstalled();

// How many errors the handler took since the last reset (tests).
int guardedErrorCount();
void resetErrorHandler();

}  // namespace korvane
