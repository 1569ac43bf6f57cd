#include "src/app/ErrorHandler.h"

#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/platform/UserDefault.h"

namespace korvane {
namespace {

int errors = 0;
// The guarded entries running now, outermost first: the trace of where an error surfaced.
std::vector<std::string_view> entries;

}  // namespace

namespace guard {

void enter(std::string_view name) { entries.push_back(name); }
void leave() {
    if (!entries.empty()) entries.pop_back();
}

void report(std::string_view what) {
    ++errors;
    std::string trace;
    for (auto it = entries.rbegin(); it != entries.rend(); ++it) trace.append("\n    in ").append(*it);
    engine::log().error("error: {}{}", what, trace);
    try {
        engine::UserDefault::instance().flush();
    } catch (const std::exception& e) {
        engine::log().error("flushing the store after an error failed: {}", e.what());
    }
}

}  // namespace guard

int guardedErrorCount() { return errors; }
void resetErrorHandler() { errors = 0; }

}  // namespace korvane
