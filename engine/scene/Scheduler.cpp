/*
 * Keeps one entry per node, holding its update request and its timers, and a list of the same
 * nodes in arrival order; the two are changed together. A frame runs the updates sorted by
 * priority and then the timers, both from snapshots, and looks entries up again around callbacks
 * because those may remove them. Timers are shared and carry a cancelled flag, so one removed in
 * mid-frame is still recognised in a snapshot.
 */
#include "engine/scene/Scheduler.h"

#include <algorithm>
#include <tuple>

#include "engine/scene/Node.h"

namespace engine {

Scheduler::Entry& Scheduler::entry(Node* target) {
    // The reference handed back survives later insertions, as an unordered_map does not move its
    // elements; only erasing the entry ends it.
    auto [it, fresh] = entries_.try_emplace(target);
    if (fresh) order_.push_back(target);
    return it->second;
}

void Scheduler::dropIfEmpty(Node* target) {
    auto it = entries_.find(target);
    // An entry lives only while it has an update or a timer. Its paused flag goes with it.
    if (it == entries_.end() || it->second.hasUpdate || !it->second.timers.empty()) return;
    entries_.erase(it);
    std::erase(order_, target);
}

void Scheduler::schedule(Node* target, const std::string& key, Callback cb, float interval, unsigned repeat,
                         float delay, bool paused) {
    if (!target || !cb) return;
    auto& e = entry(target);
    // The argument counts only for a target with no work yet; otherwise the present pause state
    // stays. Tested before the old timer is removed, so replacing a sole timer does not change it.
    if (e.timers.empty() && !e.hasUpdate) e.paused = paused;
    for (auto& t : e.timers)
        if (t->key == key) t->cancelled = true;
    std::erase_if(e.timers, [&](auto& t) { return t->key == key; });
    auto t = std::make_shared<Timer>();
    t->key = key;
    t->cb = std::move(cb);
    t->interval = std::max(0.f, interval);
    t->repeat = repeat;
    t->delay = std::max(0.f, delay);
    // With delay 2 and interval 0.5 the calls come at 2, 2.5 and 3; without a delay the first
    // comes after one interval.
    t->delayPending = delay > 0;
    e.timers.push_back(std::move(t));
}

void Scheduler::unschedule(Node* target, const std::string& key) {
    auto it = entries_.find(target);
    if (it == entries_.end()) return;
    for (auto& t : it->second.timers)
        if (t->key == key) t->cancelled = true;
    std::erase_if(it->second.timers, [&](auto& t) { return t->key == key; });
    dropIfEmpty(target);
}

bool Scheduler::isScheduled(const Node* target, const std::string& key) const {
    auto it = entries_.find(target);
    if (it == entries_.end()) return false;
    return std::any_of(it->second.timers.begin(), it->second.timers.end(), [&](auto& t) { return t->key == key; });
}

std::size_t Scheduler::timerCount(const Node* target) const {
    auto it = entries_.find(target);
    return it == entries_.end() ? 0 : it->second.timers.size();
}

void Scheduler::unscheduleAllForTarget(Node* target) {
    auto it = entries_.find(target);
    if (it == entries_.end()) return;
    for (auto& t : it->second.timers) t->cancelled = true;
    entries_.erase(it);
    std::erase(order_, target);
}

void Scheduler::scheduleUpdate(Node* target, int priority, bool paused) {
    if (!target) return;
    auto& e = entry(target);
    if (e.timers.empty() && !e.hasUpdate) e.paused = paused;
    // Asking again with the same priority keeps the place in line; a new priority takes a fresh
    // number and goes behind its equals.
    if (e.hasUpdate && e.priority == priority) return;
    e.hasUpdate = true;
    e.priority = priority;
    e.updateOrder = nextUpdateOrder_++;
}

void Scheduler::unscheduleUpdate(Node* target) {
    auto it = entries_.find(target);
    if (it == entries_.end()) return;
    it->second.hasUpdate = false;
    dropIfEmpty(target);
}

bool Scheduler::isUpdateScheduled(const Node* target) const {
    auto it = entries_.find(target);
    return it != entries_.end() && it->second.hasUpdate;
}

void Scheduler::pauseTarget(Node* target) {
    // Without an entry nothing is remembered, so a pause before the first schedule has no effect.
    if (auto it = entries_.find(target); it != entries_.end()) it->second.paused = true;
}

void Scheduler::resumeTarget(Node* target) {
    if (auto it = entries_.find(target); it != entries_.end()) it->second.paused = false;
}

bool Scheduler::isTargetPaused(const Node* target) const {
    auto it = entries_.find(target);
    return it != entries_.end() && it->second.paused;
}

void Scheduler::reset() {
    for (auto& [n, e] : entries_)
        for (auto& t : e.timers) t->cancelled = true;
    entries_.clear();
    order_.clear();
    timeScale_ = 1;
}

bool Scheduler::advance(Node* target, Timer& t, float dt) {
    auto fire = [&](float arg) {
        t.cb(arg);
        ++t.fired;
        // The first call counts too: repeat 2 gives three calls.
        return !t.cancelled && (t.repeat == kRepeatForever || t.fired <= t.repeat);
    };
    t.elapsed += dt;
    if (t.delayPending) {
        if (t.elapsed < t.delay) return true;
        // Time past the delay counts towards the interval. With delay 1, interval 0.5 and 1.6
        // elapsed, the timer fires for the delay, fires again and keeps 0.1.
        t.elapsed -= t.delay;
        t.delayPending = false;
        if (!fire(t.delay)) return false;
        if (t.interval <= 0) return true;  // the next per-frame call comes next frame
    } else if (t.interval <= 0) {
        t.elapsed = 0;
        return fire(dt);
    }
    // Long frames catch up: every interval that passed fires once.
    while (t.elapsed >= t.interval) {
        t.elapsed -= t.interval;
        if (!fire(t.interval)) return false;
        if (entries_.find(target) == entries_.end()) return false;
    }
    return true;
}

void Scheduler::update(float dt) {
    dt *= timeScale_;
    // Per-frame updates.
    std::vector<std::tuple<int, std::uint64_t, Node*>> updates;
    for (Node* n : order_) {
        auto& e = entries_.at(n);
        if (e.hasUpdate && !e.paused) updates.emplace_back(e.priority, e.updateOrder, n);
    }
    std::sort(updates.begin(), updates.end());
    for (auto& [prio, ord, n] : updates) {
        auto it = entries_.find(n);
        // The order number also rejects a request made anew during this pass; it waits for the
        // next frame.
        if (it == entries_.end() || !it->second.hasUpdate || it->second.paused || it->second.updateOrder != ord)
            continue;
        // Holds a shared node alive until its own callback has returned.
        auto keep = n->weak_from_this().lock();
        n->update(dt);
    }
    // Timers. A callback may unschedule anything, schedule more, or destroy its node.
    std::vector<Node*> targets = order_;
    for (Node* n : targets) {
        auto it = entries_.find(n);
        if (it == entries_.end() || it->second.paused) continue;
        auto keep = n->weak_from_this().lock();
        // The copy keeps a timer's callback alive while it runs, even if it unschedules itself,
        // and leaves timers added meanwhile for the next frame.
        auto timers = it->second.timers;
        for (auto& t : timers) {
            if (t->cancelled) continue;
            bool alive = advance(n, *t, dt);
            if (!alive && !t->cancelled) {
                t->cancelled = true;
                if (auto e = entries_.find(n); e != entries_.end()) std::erase(e->second.timers, t);
            }
            auto e = entries_.find(n);
            // A callback that pauses or drops its target also stops that target's remaining timers
            // for this frame.
            if (e == entries_.end() || e->second.paused) break;
        }
        dropIfEmpty(n);
    }
}

}  // namespace engine
