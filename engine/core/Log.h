#pragma once
// Logging for the whole client: one spdlog logger named "korvane". Tests capture lines with LogCapture.

#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include <spdlog/spdlog.h>

namespace engine {

spdlog::logger& log();

// Level of the console sink only; captures and other sinks keep seeing every line.
void setConsoleLevel(spdlog::level::level_enum level);

// Collects every line logged while it lives (message text only, without time or level prefix).
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    struct Line {
        spdlog::level::level_enum level;
        std::string text;
    };
    std::vector<Line> lines() const;
    std::vector<std::string> texts() const;
    bool contains(std::string_view fragment) const;
    std::size_t count(std::string_view fragment) const;
    void clear();

private:
    struct Sink;
    std::shared_ptr<Sink> sink_;
};

}  // namespace engine
