#pragma once
// The engine's start screen: what the client shows before the game's own scenes take over.
#include <memory>

#include "engine/scene/Director.h"

namespace engine {

// Names of its parts, for tests and for the client that replaces it.
inline constexpr const char* kStartViewName = "StartScene";
inline constexpr const char* kStartEmblemImage = "StartScreen.png";
inline constexpr const char* kStartLogoImage = "StartLogo.png";  // not shipped: drawn as a labelled box

// A scene with a background, the emblem sprite, the title label and the logo placeholder box.
std::shared_ptr<Scene> makeStartScene();

}  // namespace engine
