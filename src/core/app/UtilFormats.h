#pragma once
// Number, time and text formats of the shared utilities.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace korvane::UtilTools {

// Compact figures: 1234 -> "1.23K", 12345678 -> "12.3M", 5 -> "5", -1234 -> "-1.23K".
std::string resFormat(double value);
// A text holding a number; text that holds none logs a line and counts as 0.
std::string resFormat(std::string_view value);

// A level as every screen writes it: 10 -> "Lv.10".
std::string levelText(std::int64_t level);
// A map tile as every screen writes it: (308, 309) -> "(308,309)".
std::string tileText(std::int64_t x, std::int64_t y);

// "%02dh%02dm" from one hour on, else "%02dm%02ds"; "00m00s" for less than a second.
std::string formatTime(double seconds);
std::string formatTime1(double seconds);
// "%dh%dm%ds"; "0h0m0s" for less than a second.
std::string formatTimeAsHour(double seconds);
// "%m-%d %H:%M" in the device's local time.
std::string formatDate(std::int64_t epochSeconds);

// Milliseconds since the epoch by the device clock (engine::Clock), with a fraction.
double getRealTime();
void timerStart();
// Logs "<label> timer output=<ms>" and returns true when no limit is given or the time since the last
// start or output reaches it; the stopwatch restarts either way.
bool timerOutput(std::optional<double> limitMs = std::nullopt, std::string_view label = {});

// Characters by UTF-8 lead bytes.
std::size_t utf8len(std::string_view text);
// Pieces between separators, empty pieces kept ("a::b" -> "a", "", "b"; "" -> "").
std::vector<std::string> stringSplit(std::string_view text, char separator);
bool stringStartsWith(std::string_view text, std::string_view prefix);

void resetStopwatch();  // tests

}  // namespace korvane::UtilTools
