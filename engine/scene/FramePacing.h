#pragma once
// Frame pacing for a screen at rest: when the player has not touched anything for a moment and only
// endless loops move (smoke, glows, a drifting car), frames come at half the display rate, or less where they
// cost much. Only the wait between frames changes: every frame still advances by the time that passed, so timers
// keep real time.
#include <algorithm>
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
// Actions outside the marked parts, other than endless loops, that the last ActionManager::update stepped,
// with the parts moving on their own that noted motion since the update before.
std::size_t livelyActionsStepped();

// An action kind that loops for ever, or stands still, in some of its states (a layout's timeline) says
// whether its next step is motion the player follows; RepeatForever needs no telling.
class PacedAction {
public:
    virtual bool livelyStep() const = 0;

protected:
    ~PacedAction() = default;
};

// A part moving through its own update (a particle system) notes each frame it moves; `endless` for motion
// without an end (an emitter that never stops), which leaves a frame at rest like an endless loop.
void noteMotion(const Node* node, bool endless);

class FramePacer {
public:
    static constexpr double kSettleSeconds = 1.0;  // quiet this long before the pace drops
    static constexpr int kBusyIntervalMs = 16, kAmbientIntervalMs = 33;
    // At rest a screen whose frames cost more than this share of a core (the processor time of the frames'
    // thread) is drawn less often, down to kSlowestRestIntervalMs: a phone at rest spends little of its battery
    // on smoke (a cost of 2 ms a frame comes at 20 frames a second instead of 30).
    static constexpr double kRestBudget = 0.04;
    static constexpr int kSlowestRestIntervalMs = 80;
    // A screen on which nothing changed for kStillFrames frames in a row, with nothing touched for a moment, is
    // looked at only this often, as seldom as the costliest screen at rest is drawn: a change or a tap shows at
    // most this late.
    static constexpr int kStillFrames = 15, kStillIntervalMs = kSlowestRestIntervalMs;

    // Input, a window event, a scene switch: something the player looks at closely.
    void noteLively(double now) {
        lastLively_ = lastInput_ = now;
        stillFrames_ = 0;
    }
    // After each frame: whether anything but endless loops moved in it, the processor seconds its work took
    // (0: not known) and whether it drew anything. The cost of frames at rest is smoothed over about ten of them.
    void noteFrame(double now, bool lively, double costSeconds = 0, bool drawn = true) {
        if (lively) lastLively_ = now;
        stillFrames_ = drawn ? 0 : stillFrames_ + 1;
        if (costSeconds > 0 && ambient(now))
            restCost_ = restCost_ > 0 ? restCost_ + (costSeconds - restCost_) / 10 : costSeconds;
    }
    bool ambient(double now) const { return now - lastLively_ >= kSettleSeconds; }
    // Nothing drawn for a while, whatever the screen marks: its frames only look for a change.
    bool still(double now) const { return stillFrames_ >= kStillFrames && now - lastInput_ >= kSettleSeconds; }
    int intervalMs(double now) const {
        if (still(now)) return kStillIntervalMs;
        if (!ambient(now)) return kBusyIntervalMs;
        const int fitting = static_cast<int>(restCost_ / kRestBudget * 1000 + 0.5);
        return std::clamp(fitting, kAmbientIntervalMs, kSlowestRestIntervalMs);
    }

private:
    double lastLively_ = -1e9, lastInput_ = -1e9;
    double restCost_ = 0;
    int stillFrames_ = 0;
};

}  // namespace engine
