/*
 * Builds the program's one logger, with a console sink in front and a fan-out sink behind it, and
 * lets captures attach to the second. A line passes the logger's level first, then goes to the
 * console and to the captures alive at that moment, which keep the bare message text. Queries on a
 * capture work on a copy of its lines, so other threads can go on logging meanwhile.
 */
#include "engine/core/Log.h"

#include <algorithm>

#include <spdlog/sinks/base_sink.h>
#include <spdlog/sinks/dist_sink.h>
#include <spdlog/sinks/stdout_color_sinks.h>

namespace engine {

namespace {
// The captures' sinks, behind the logger's second sink: workers log while a test adds or drops a capture,
// and the logger's own list of sinks may not change while another thread logs through it.
std::shared_ptr<spdlog::sinks::dist_sink_mt>& captures() {
    static auto all = std::make_shared<spdlog::sinks::dist_sink_mt>();
    return all;
}
}  // namespace

spdlog::logger& log() {
    static std::shared_ptr<spdlog::logger> logger = [] {
        auto console = std::make_shared<spdlog::sinks::stderr_color_sink_mt>();
        auto l = std::make_shared<spdlog::logger>("korvane", spdlog::sinks_init_list{console, captures()});
        l->set_pattern("[%H:%M:%S.%e] [%^%l%$] %v");
        l->set_level(spdlog::level::debug);
        return l;
    }();
    return *logger;
}

// front() is the console because log() lists it first; swapping the two sinks there would silence
// the captures instead.
void setConsoleLevel(spdlog::level::level_enum level) { log().sinks().front()->set_level(level); }

struct LogCapture::Sink : spdlog::sinks::base_sink<std::mutex> {
    std::vector<Line> captured;
    // base_sink holds its own mutex while writing, but LogCapture's readers don't take that one,
    // so `captured` needs this second lock.
    mutable std::mutex read;

    void sink_it_(const spdlog::details::log_msg& msg) override {
        std::lock_guard lock(read);
        captured.push_back({msg.level, std::string(msg.payload.data(), msg.payload.size())});
    }
    void flush_() override {}
};

LogCapture::LogCapture() : sink_(std::make_shared<Sink>()) {
    log();
    captures()->add_sink(sink_);
}

LogCapture::~LogCapture() { captures()->remove_sink(sink_); }

std::vector<LogCapture::Line> LogCapture::lines() const {
    std::lock_guard lock(sink_->read);
    return sink_->captured;
}

std::vector<std::string> LogCapture::texts() const {
    std::vector<std::string> out;
    for (auto& l : lines()) out.push_back(l.text);
    return out;
}

bool LogCapture::contains(std::string_view fragment) const { return count(fragment) > 0; }

// Counts lines, not occurrences: a line holding the fragment twice adds one.
std::size_t LogCapture::count(std::string_view fragment) const {
    std::size_t n = 0;
    for (auto& l : lines())
        if (l.text.find(fragment) != std::string::npos) ++n;
    return n;
}

void LogCapture::clear() {
    std::lock_guard lock(sink_->read);
    sink_->captured.clear();
}

}  // namespace engine
