#pragma once
// The one global error handler around every entry from the engine into the client (touch, timer,
// network callback, ...): an exception ends that callback only; it is logged with its trace, the
// key-value store is flushed, and play goes on.
#include <exception>
#include <string_view>

namespace korvane {

namespace guard {
// `name` must outlive the guarded call (entry names are literals).
void enter(std::string_view name);
void leave();
void report(std::string_view what);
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

// How many errors the handler took since the last reset (tests).
int guardedErrorCount();
void resetErrorHandler();

}  // namespace korvane
