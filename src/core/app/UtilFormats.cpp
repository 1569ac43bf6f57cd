/*
 * Turns figures, times, dates and tiles into the short texts that screens show, with a few string
 * helpers. The formatting functions keep nothing between calls; the one shared value is a
 * stopwatch, which timerStart sets and timerOutput reads and restarts.
 */
#include "src/core/app/UtilFormats.h"

#include <charconv>
#include <cmath>
#include <cstdint>

#include <fmt/format.h>

#include "engine/core/Log.h"
#include "engine/platform/Clock.h"

namespace korvane::UtilTools {

namespace {
double& stopwatch() {
    static double start = 0;
    return start;
}

// Whole part toward zero, as "%d" prints a real.
long long whole(double v) {
    if (std::isnan(v)) return 0;
    // Casting a double outside the range of long long is undefined, so large values are capped
    // first; 9.2e18 lies just below the type's limit.
    if (std::fabs(v) >= 9.2e18) return v > 0 ? INT64_MAX : INT64_MIN;
    return static_cast<long long>(std::trunc(v));
}
}  // namespace

std::string levelText(std::int64_t level) { return "Lv." + std::to_string(level); }

std::string tileText(std::int64_t x, std::int64_t y) { return "(" + std::to_string(x) + "," + std::to_string(y) + ")"; }

std::string resFormat(double value) {
    if (std::isnan(value)) return "0";
    if (value < 0) {
        std::string negative(1, '-');
        negative += resFormat(-value);
        return negative;
    }
    struct Step {
        double unit;
        char suffix;
    };
    // The largest unit that gives at least 1 wins, and decimals shrink as the figure grows. From
    // 100 on the fraction is cut, not rounded: 999999 gives "999K", never "1000K".
    for (Step step : {Step{1e9, 'G'}, Step{1e6, 'M'}, Step{1e3, 'K'}}) {
        double v = value / step.unit;
        if (v >= 100) return fmt::format("{:3d}{}", whole(v), step.suffix);
        if (v >= 10) return fmt::format("{:.1f}{}", v, step.suffix);
        if (v >= 1) return fmt::format("{:.2f}{}", v, step.suffix);
    }
    if (value >= 100) return std::to_string(whole(value));
    // Small figures: the number's text with up to 14 significant digits, cut after four characters.
    std::string text = fmt::format("{:.14g}", value);
    // Cutting does not round either: 12.345 gives "12.3" and 0.456 gives "0.45".
    return text.substr(0, 4);
}

std::string resFormat(std::string_view value) {
    double d = 0;
    auto [ptr, ec] = std::from_chars(value.data(), value.data() + value.size(), d);
    // The whole text must be the number, so "12a" counts as 0 as well.
    if (ec != std::errc() || ptr != value.data() + value.size()) {
        engine::log().warn("resFormat: \"{}\" is not a number", value);
        d = 0;
    }
    return resFormat(d);
}

namespace {
struct Hms {
    long long h, m, s;
};
// 3725 seconds split into 1 hour, 2 minutes and 5 seconds; a fraction of a second is dropped.
Hms split(double t) {
    double h = std::floor(t / 3600);
    double m = std::floor((t - 3600 * h) / 60);
    double s = t - 3600 * h - 60 * m;
    return {whole(h), whole(m), whole(s)};
}
}  // namespace

std::string formatTime(double seconds) {
    // Written as a negated test so that NaN ends here too.
    if (!(seconds > 0)) return "00m00s";
    auto [h, m, s] = split(seconds);
    if (h > 0) return fmt::format("{:02d}h{:02d}m", h, m);
    return fmt::format("{:02d}m{:02d}s", m, s);
}

std::string formatTime1(double seconds) { return formatTime(seconds); }

std::string formatTimeAsHour(double seconds) {
    if (!(seconds > 0)) return "0h0m0s";
    auto [h, m, s] = split(seconds);
    return fmt::format("{}h{}m{}s", h, m, s);
}

std::string formatDate(std::int64_t epochSeconds) { return engine::formatLocalTime("%m-%d %H:%M", epochSeconds); }

double getRealTime() { return engine::Clock::current().wallMilliseconds(); }

void timerStart() { stopwatch() = getRealTime(); }

bool timerOutput(std::optional<double> limitMs, std::string_view label) {
    double now = getRealTime();
    double elapsed = now - stopwatch();
    stopwatch() = now;
    if (limitMs && elapsed < *limitMs) return false;
    engine::log().info("{} timer output={}", label, whole(elapsed));
    return true;
}

void resetStopwatch() { stopwatch() = 0; }

std::size_t utf8len(std::string_view text) {
    std::size_t count = 0;
    for (std::size_t i = 0; i < text.size(); ++count) {
        auto lead = static_cast<unsigned char>(text[i]);
        // The lead byte alone gives the step, without checking the bytes after it. A stray
        // continuation byte counts as one character.
        i += lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    }
    return count;
}

std::vector<std::string> stringSplit(std::string_view text, char separator) {
    std::vector<std::string> parts;
    std::size_t from = 0;
    for (std::size_t at = text.find(separator); at != std::string_view::npos; at = text.find(separator, from)) {
        parts.emplace_back(text.substr(from, at - from));
        from = at + 1;
    }
    // The rest after the last separator is a piece even when empty: "a:" gives "a" and "".
    parts.emplace_back(text.substr(from));
    return parts;
}

bool stringStartsWith(std::string_view text, std::string_view prefix) { return text.starts_with(prefix); }

}  // namespace korvane::UtilTools
