// The game world area's front door: the main scene and the game-world container.
// Each screen by its registry name with its layout file; src/main/screens.cpp lists the areas.
#include "src/core/app/MyApp.h"
#include "src/features/game_world/GameWorldLayer.h"
#include "src/features/game_world/HomeScene.h"
#include "src/ui/LayerManager.h"

namespace korvane {

void registerGameWorldArea() {
    if (!MyApp::hasScene("HomeScene"))
        MyApp::registerScene("HomeScene", [](MyApp&) { game_world::HomeScene::create()->showWithScene(); });
    using L = LayerManager;
    L::add<GameWorldLayer>("GameWorldLayer", L::kInCode);
}

}  // namespace korvane
