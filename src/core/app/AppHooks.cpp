/*
 * Provides two default hooks: the wall clock rounded down to whole seconds, and the search of the
 * running scene, if there is one, for the reconnect child.
 */
#include "src/core/app/AppHooks.h"

#include <cmath>

#include "engine/platform/Clock.h"
#include "engine/scene/Director.h"

namespace korvane {

std::int64_t AppHooksTable::deviceSeconds() {
    return static_cast<std::int64_t>(std::floor(engine::Clock::current().wallSeconds()));
}

bool AppHooksTable::runningSceneHasReconnectPrompt() {
    auto* scene = engine::Director::instance().getRunningScene();
    return scene && scene->getChildByName("ReconnectPop");
}

}  // namespace korvane
