/*
 * Reads the current engine clock as whole seconds, rounding down: 12.9 gives 12.
 */
#include "src/app/AppHooks.h"

#include <cmath>

#include "engine/platform/Clock.h"

namespace korvane {

std::int64_t AppHooksTable::deviceSeconds() {
    return static_cast<std::int64_t>(std::floor(engine::Clock::current().wallSeconds()));
}

}  // namespace korvane
