#pragma once
// The main scene until its own issue builds it: the player's name and level on a plain background.
#include <memory>

#include "src/app/views/ViewBase.h"

namespace korvane {

class HomeSceneStandIn : public ViewBase {
public:
    HomeSceneStandIn();
    void onEnter() override;
};

// Registers "HomeScene" with the application unless a main scene is registered already.
void registerHomeSceneStandIn();

}  // namespace korvane
