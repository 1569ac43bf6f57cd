/*
 * Finds the war map view, either in the live game world or by switching the scene to it, and hands
 * it out through its port interface.
 */
#include "src/features/cross_war/CrossWarTroopMapPort.h"

#include "engine/core/Log.h"
#include "src/ui/LayerManager.h"
#include "src/ui/SceneViews.h"

namespace korvane {
namespace {

// A null view and a view of another type both end here as null, after one warning that names the
// caller.
CrossWarMapPort* portOf(const engine::NodePtr& view, const char* who) {
    auto* port = dynamic_cast<CrossWarMapPort*>(view.get());
    if (!port) engine::log().warn("{}: no war map view to reach", who);
    return port;
}

}  // namespace

CrossWarMapPort* crossWarMap(const char* who) {
    auto* world = dynamic_cast<GameWorldViews*>(LayerManager::live("GameWorldLayer").get());
    return portOf(world ? world->view(SceneType::kCrossWar) : nullptr, who);
}

CrossWarMapPort* showCrossWarMap(const char* who) {
    return portOf(LayerManager::changeScene(SceneType::kCrossWar), who);
}

}  // namespace korvane
