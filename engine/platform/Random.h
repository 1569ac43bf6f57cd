#pragma once
#include <cstdint>

namespace engine {

// The one process random generator.
class Random {
public:
    static void seed(std::uint64_t s);
    static std::int64_t uniform(std::int64_t lo, std::int64_t hi);  // inclusive; lo > hi swaps them
    static double unit();                                           // [0, 1)
};

}  // namespace engine
