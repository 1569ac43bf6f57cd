#pragma once
// Time sources. The frame loop and every timer read `Clock`; tests install a ManualClock.
#include <cstdint>
#include <memory>
#include <string>

namespace engine {

class Clock {
public:
    virtual ~Clock() = default;
    virtual double monotonicSeconds() const = 0;  // frame clock
    virtual double wallSeconds() const = 0;       // device wall clock, seconds since the epoch, with fraction
    double wallMilliseconds() const { return wallSeconds() * 1000.0; }

    static Clock& current();
    static void install(std::shared_ptr<Clock> clock);  // nullptr puts the system clock back
};

class SystemClock : public Clock {
public:
    double monotonicSeconds() const override;
    double wallSeconds() const override;
};

class ManualClock : public Clock {
public:
    explicit ManualClock(double wallStart = 1'700'000'000.0) : wall_(wallStart) {}
    double monotonicSeconds() const override { return mono_; }
    double wallSeconds() const override { return wall_; }
    void advance(double seconds) {
        mono_ += seconds;
        wall_ += seconds;
    }
    void setWall(double seconds) { wall_ = seconds; }

private:
    double mono_ = 0.0;
    double wall_;
};

// Local-time formatting of a wall-clock second with strftime patterns ("%Y-%m-%d %H:%M:%S").
std::string formatLocalTime(const std::string& pattern, std::int64_t epochSeconds);
std::string formatUtcTime(const std::string& pattern, std::int64_t epochSeconds);

}  // namespace engine
