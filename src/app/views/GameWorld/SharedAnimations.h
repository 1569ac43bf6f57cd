#pragma once
// Frame animations the main scene's views fetch from the engine's animation cache by name: the four button
// shines and the plane's fire tail, each repeated without end.
#include <string>
#include <vector>

namespace korvane::GameWorld {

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

}  // namespace korvane::GameWorld
