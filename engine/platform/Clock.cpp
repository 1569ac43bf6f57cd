/*
 * Keeps one process-wide clock and turns epoch seconds into text. The shared pointer in
 * installed() starts as a SystemClock; current() reads through it and install() swaps it.
 * Formatting never consults that clock, only the second it is given.
 */
#include "engine/platform/Clock.h"

#include <chrono>
#include <ctime>
#include <vector>

namespace engine {

namespace {

std::shared_ptr<Clock>& installed() {
    static std::shared_ptr<Clock> clock = std::make_shared<SystemClock>();
    return clock;
}

std::string formatTime(const std::string& pattern, const std::tm& tm) {
    if (pattern.empty()) return {};
    // strftime gives 0 both for "buffer too small" and for an empty result, so grow a few times.
    std::vector<char> buf(64 + pattern.size() * 4);
    // An 8-character pattern tries 96, 384, 1536 and so on up to 98304 bytes; one that truly
    // yields nothing uses up all six tries.
    for (int attempt = 0; attempt < 6; ++attempt) {
        std::size_t n = std::strftime(buf.data(), buf.size(), pattern.c_str(), &tm);
        if (n > 0) return std::string(buf.data(), n);
        buf.resize(buf.size() * 4);
    }
    return {};
}

}  // namespace

// The reference dies when install() drops the last pointer to that clock, so fetch it anew rather
// than keep it.
Clock& Clock::current() { return *installed(); }

void Clock::install(std::shared_ptr<Clock> clock) {
    installed() = clock ? std::move(clock) : std::make_shared<SystemClock>();
}

double SystemClock::monotonicSeconds() const {
    // Shared by all SystemClock objects, so a newly installed one goes on counting instead of
    // restarting at 0.
    static const auto start = std::chrono::steady_clock::now();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double SystemClock::wallSeconds() const {
    return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
}

std::string formatLocalTime(const std::string& pattern, std::int64_t epochSeconds) {
    std::time_t t = static_cast<std::time_t>(epochSeconds);
    std::tm tm{};
    if (!localtime_r(&t, &tm)) return {};
    return formatTime(pattern, tm);
}

std::string formatUtcTime(const std::string& pattern, std::int64_t epochSeconds) {
    std::time_t t = static_cast<std::time_t>(epochSeconds);
    std::tm tm{};
    if (!gmtime_r(&t, &tm)) return {};
    return formatTime(pattern, tm);
}

}  // namespace engine
