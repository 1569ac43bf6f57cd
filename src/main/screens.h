#pragma once
// The one list of the client's scenes, screens and popups (src/main/screens.cpp).

namespace korvane {

// Registers the two scenes with the application and every screen and popup (the heads-up display among
// them) with the screen registry, each with its layout file. Run by wireClient.
void registerScreens();
// The login scene and the main scene, by name with the application (MyApp).
void registerScenes();

}  // namespace korvane
