#pragma once
// Timers and per-frame updates, each owned by a node and keyed per node.
// The director owns the scheduler and the action manager; both key everything by node, so a node's destructor
// drops what it owned. A callback may unschedule, schedule and destroy its own node.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace engine {

class Node;

class Scheduler {
public:
    using Callback = std::function<void(float)>;

    // Calls `cb` every `interval` seconds (0: every frame), first after `delay` when it is set,
    // `repeat` more times after the first (0xFFFFFFFF: for ever). The same key replaces the timer.
    void schedule(Node* target, const std::string& key, Callback cb, float interval, unsigned repeat, float delay,
                  bool paused);
    void unschedule(Node* target, const std::string& key);
    bool isScheduled(const Node* target, const std::string& key) const;
    void unscheduleAllForTarget(Node* target);

    // target->update(dt) every frame; lower priorities first, then in the order they were asked for.
    void scheduleUpdate(Node* target, int priority, bool paused);
    void unscheduleUpdate(Node* target);
    bool isUpdateScheduled(const Node* target) const;

    void pauseTarget(Node* target);
    void resumeTarget(Node* target);
    bool isTargetPaused(const Node* target) const;

    // Updates first, then timers.
    void update(float dt);
    void setTimeScale(float s) { timeScale_ = s; }
    float getTimeScale() const { return timeScale_; }
    void reset();

    std::size_t timerCount(const Node* target) const;

private:
    struct Timer {
        std::string key;
        Callback cb;
        float interval = 0, delay = 0, elapsed = 0;
        unsigned repeat = 0, fired = 0;
        bool delayPending = false, cancelled = false;
    };
    struct Entry {
        bool paused = false;
        bool hasUpdate = false;
        int priority = 0;
        std::uint64_t updateOrder = 0;
        std::vector<std::shared_ptr<Timer>> timers;
    };
    Entry& entry(Node* target);
    void dropIfEmpty(Node* target);
    // Runs one timer; false when it is finished.
    bool advance(Node* target, Timer& t, float dt);

    std::unordered_map<const Node*, Entry> entries_;
    std::vector<Node*> order_;  // targets in the order they arrived, for a stable firing order
    std::uint64_t nextUpdateOrder_ = 0;
    float timeScale_ = 1;
};

}  // namespace engine
