#pragma once
// Frame animations the main scene's views fetch from the engine's animation cache by name: the four button
// shines and the plane's fire tail, each repeated without end.
#include <string>
#include <vector>

#include "engine/scene/SpriteFrame.h"

namespace korvane::game_world {

struct SharedAnimation {
    std::string name;
    std::vector<std::string> frames;
    float secondsPerFrame;
};
// The animations in the order they are put into the cache.
std::vector<SharedAnimation> sharedAnimations();
// Puts them into the cache (again, when called again); frames the sprite-sheet index does not know are
// left out with a log line.
void putSharedAnimations();
// A frame animation repeated without end, put into the engine's animation cache under `name`; frames that no
// sheet holds are left out.
engine::AnimationPtr cacheFrameAnimation(const std::string& name, const std::vector<std::string>& frames,
                                         float secondsPerFrame);

}  // namespace korvane::game_world
