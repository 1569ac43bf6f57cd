/*
 * Builds the frame lists of the button shines and the fire tail and registers them with the
 * engine's animation cache. putSharedAnimations walks the list from sharedAnimations and hands
 * each entry to cacheFrameAnimation, which other code can also call directly for an animation of
 * its own.
 */
#include "src/features/game_world/SharedAnimations.h"

#include <fmt/format.h>

#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrame.h"
#include "src/core/app/Global.h"
#include "src/core/app/GlobalHelpers.h"

namespace korvane::game_world {

std::vector<SharedAnimation> sharedAnimations() {
    std::vector<SharedAnimation> list;
    const char* shines[] = {"blueShiningForever", "greenShiningForever", "purpleShiningForever",
                            "orangeShiningForever"};
    for (int colour = 1; colour <= 4; ++colour) {
        // Six frames at 0.15 s make one shine cycle last 0.9 s; the ten tail frames at 0.1 s take
        // 1 s.
        SharedAnimation a{shines[colour - 1], {}, 0.15f};
        // These frames' sheet is loaded on the way.
        for (int i = 1; i <= 6; ++i) a.frames.push_back(_RP(fmt::format("BtnEffect{}_{}_V2.png", colour, i)));
        list.push_back(std::move(a));
    }
    SharedAnimation tail{"planeFireTail", {}, 0.1f};
    // The two-digit padding matters: the names run from huo01.png to huo10.png.
    for (int i = 1; i <= 10; ++i) tail.frames.push_back(fmt::format("huo{:02d}.png", i));
    list.push_back(std::move(tail));
    return list;
}

void putSharedAnimations() {
    for (const auto& a : sharedAnimations()) cacheFrameAnimation(a.name, a.frames, a.secondsPerFrame);
}

engine::AnimationPtr cacheFrameAnimation(const std::string& name, const std::vector<std::string>& frames,
                                         float secondsPerFrame) {
    auto a = engine::Animate::animationFromFrameNames(frames, secondsPerFrame,
                                                      static_cast<unsigned>(GlobalTable::INTMAX));
    engine::AnimationCache::instance().addAnimation(a, name);
    return a;
}

}  // namespace korvane::game_world
