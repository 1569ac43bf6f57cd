/*
 * Closes over a due time in wall-clock seconds and moves it forward on each run, so every call to
 * create yields a schedule of its own.
 */
#include "src/core/tools/CustomUpdater.h"

#include "engine/platform/Clock.h"

namespace korvane {

std::function<void(float)> CustomUpdater::create(double interval, std::function<void(double now)> fn) {
    double due = engine::Clock::current().wallSeconds() + interval;
    return [due, interval, fn = std::move(fn)](float) mutable {
        double now = engine::Clock::current().wallSeconds();
        if (due < now) {
            due = now + interval;
            if (fn) fn(now);
        }
    };
}

}  // namespace korvane
