#pragma once
// Work started ahead on a worker thread (start-up reading data while the window and the first screen come up)
// and waited for by its first use from any other thread. The work itself runs its own accessors freely:
// `await` on the worker returns at once. It reports its own faults; an exception that escapes it is logged
// when it is waited for, and the waiting thread goes on.
#include <atomic>
#include <chrono>
#include <exception>
#include <functional>
#include <future>
#include <mutex>
#include <string>
#include <utility>

#include "engine/core/Log.h"

namespace engine {

class AheadWork {
public:
    explicit AheadWork(std::string what) : what_(std::move(what)) {}
    AheadWork(const AheadWork&) = delete;
    AheadWork& operator=(const AheadWork&) = delete;
    // A work still running when the process ends is waited for before what it uses goes.
    ~AheadWork() {
        if (future_.valid()) future_.wait();
    }

    // Waits for a work started before, then starts this one.
    void start(std::function<void()> work) {
        await();
        std::lock_guard lock(mutex_);
        future_ = std::async(std::launch::async, [this, work = std::move(work)] {
            running() = this;
            work();
        });
        pending_.store(true, std::memory_order_release);
    }

    // Returns once the work started is done (at once when none is pending, and on the worker itself).
    void await() {
        // Accessors call this on every use (a world map frame asks for thousands of tiles): one load when done.
        if (!pending_.load(std::memory_order_acquire) || running() == this) return;
        std::lock_guard lock(mutex_);
        if (!future_.valid()) return;
        const auto since = std::chrono::steady_clock::now();
        try {
            future_.get();
        } catch (const std::exception& e) {
            log().error("{}: {}", what_, e.what());
        }
        pending_.store(false, std::memory_order_release);
        log().debug("{}: waited {:.1f} ms for it", what_,
                    std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - since).count());
    }

    bool pending() const { return pending_.load(std::memory_order_acquire); }

private:
    static const AheadWork*& running() {
        thread_local const AheadWork* work = nullptr;
        return work;
    }
    std::string what_;
    std::mutex mutex_;
    std::future<void> future_;
    std::atomic<bool> pending_{false};
};

}  // namespace engine
