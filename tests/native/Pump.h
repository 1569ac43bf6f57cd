#pragma once
// Drives the network module like the director's frame loop: poll until the condition holds, within a
// bounded steady-clock deadline.

#include <chrono>
#include <functional>
#include <thread>

#include "native/Msg.h"

namespace nettest {

inline bool pumpUntil(native::Msg& msg, const std::function<bool()>& done,
                      std::chrono::milliseconds limit = std::chrono::seconds(5)) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        msg.poll();
        std::this_thread::yield();
    }
    return true;
}

}  // namespace nettest
