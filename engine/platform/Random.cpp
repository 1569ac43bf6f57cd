/*
 * Draws numbers from one shared 64-bit Mersenne Twister, which seeds itself from random_device at
 * first use; after seed() the sequence repeats.
 */
#include "engine/platform/Random.h"

#include <random>
#include <utility>

namespace engine {

namespace {
std::mt19937_64& generator() {
    static std::mt19937_64 gen{std::random_device{}()};
    return gen;
}
}  // namespace

void Random::seed(std::uint64_t s) { generator().seed(s); }

std::int64_t Random::uniform(std::int64_t lo, std::int64_t hi) {
    // The distribution requires lo <= hi, so uniform(6, 1) draws from 1 to 6.
    if (lo > hi) std::swap(lo, hi);
    return std::uniform_int_distribution<std::int64_t>(lo, hi)(generator());
}

double Random::unit() { return std::uniform_real_distribution<double>(0.0, 1.0)(generator()); }

}  // namespace engine
