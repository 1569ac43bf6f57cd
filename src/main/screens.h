#pragma once
// The client's areas and their screens (src/main/screens.cpp).
#include <span>

namespace korvane {

// One area's front door: registers its scenes, screens and popups, each with its layout file.
struct ClientArea {
    const char* name;  // its folder under src/features/
    void (*registerAll)();
};
// Every area that registers something, bottom first.
std::span<const ClientArea> clientAreas();

// Registers the framework's popups and every area's scenes (with the application, MyApp) and screens and
// popups (the heads-up display among them) with the screen registry. Run by wireClient.
void registerScreens();

}  // namespace korvane
