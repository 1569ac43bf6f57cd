#pragma once
// Numbers from the server are whatever it sends: a value outside the range a rule can use is clamped where it
// enters that rule, with a log line, so no arithmetic on it can overflow.
#include <algorithm>
#include <cstdint>
#include <string_view>

#include "engine/core/Log.h"

namespace korvane {

template <class T>
T clampedServerValue(std::int64_t value, T lo, T hi, std::string_view what) {
    if (value >= static_cast<std::int64_t>(lo) && value <= static_cast<std::int64_t>(hi)) return static_cast<T>(value);
    const T used = value < static_cast<std::int64_t>(lo) ? lo : hi;
    engine::log().warn("{} {} from the server is out of range; {} is used", what, value, used);
    return used;
}

// a + b without overflow: the sum, held at the type's ends.
inline std::int64_t saturatingAdd(std::int64_t a, std::int64_t b) {
    std::int64_t sum = 0;
    if (__builtin_add_overflow(a, b, &sum)) return b > 0 ? INT64_MAX : INT64_MIN;
    return sum;
}

}  // namespace korvane
