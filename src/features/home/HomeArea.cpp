// The home area's front door: the heads-up display.
// Each screen by its registry name with its layout file; src/main/screens.cpp lists the areas.
#include "src/features/game_world/HomeScene.h"
#include "src/features/home/HomeLayer.h"
#include "src/ui/LayerManager.h"

namespace korvane {

void registerHomeArea() {
    using L = LayerManager;
    L::registerScreen(
        "HomeLayer",
        [](const engine::Value&) -> std::shared_ptr<ViewBase> {
            std::shared_ptr<engine::Node> tips;
            if (auto home = std::dynamic_pointer_cast<game_world::HomeScene>(LayerManager::getCurrentScene()))
                tips = home->tipButtons;
            return std::make_shared<HomeLayer>(tips);
        },
        "MainMenu.csb", "HomeLayer");
}

}  // namespace korvane
