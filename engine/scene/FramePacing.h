#pragma once
// Frame pacing for a screen at rest: when the player has not touched anything for a moment and only
// endless loops move (smoke, glows, a drifting car), frames come at half the display rate. Only the wait
// between frames changes: every frame still advances by the time that passed, so timers keep real time.
#include <cstddef>
#include <memory>

namespace engine {

class Node;

// A screen marks the part of it that only lives ambiently (the base's smoke, cars, planes, progress bars):
// actions under it, and endless loops anywhere, leave a frame at rest. A screen that marks nothing (a
// battle, the world map) is never paced. A mark goes with its node.
void markAmbient(const std::shared_ptr<Node>& node);
// Marked nodes on the running scene.
std::size_t ambientMarks();
// Actions outside the marked parts, other than endless loops, that the last ActionManager::update stepped.
std::size_t livelyActionsStepped();

class FramePacer {
public:
    static constexpr double kSettleSeconds = 1.0;  // quiet this long before the pace drops
    static constexpr int kBusyIntervalMs = 16, kAmbientIntervalMs = 33;

    // Input, a window event, a scene switch: something the player looks at closely.
    void noteLively(double now) { lastLively_ = now; }
    // After each frame: whether anything but endless loops moved in it.
    void noteFrame(double now, bool lively) {
        if (lively) lastLively_ = now;
    }
    bool ambient(double now) const { return now - lastLively_ >= kSettleSeconds; }
    int intervalMs(double now) const { return ambient(now) ? kAmbientIntervalMs : kBusyIntervalMs; }

private:
    double lastLively_ = -1e9;
};

}  // namespace engine
