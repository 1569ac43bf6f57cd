#pragma once
// The base's ambient life: the parallax skyline behind the base picture, cars driving the ground's roads in
// two loops, and planes crossing the sky at random times. The art is data; these only place, start and
// remove it.
#include <memory>
#include <string>
#include <vector>

#include "engine/scene/Node.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/ScrollView.h"

namespace korvane::game_world {

class BaseParallax {
public:
    struct Picture {
        std::shared_ptr<engine::Sprite> sprite;
        float rate = 1;
        engine::Vec2 offset;  // in the view, at content offset 0
    };
    // Adds the layer (draw order -1, under the ground, the base and the planes) to the scroll view's content.
    void create(engine::ui::ScrollView& scroll);
    // Scales and places the pictures for zoom s over a content of that size.
    void place(float s, engine::Size content);
    // Puts each picture where its rate has it for this content offset.
    void follow(engine::Vec2 contentOffset);
    // The far picture "baseBackground5.png", then the near pair "baseBackground3.png" and "baseBackground4.png".
    const std::vector<Picture>& pictures() const { return pictures_; }

private:
    std::vector<Picture> pictures_;
};

// Loop A ("car1.csb", then 3 s on `timer`, again) and loop B ("car2.csb", "car4.csb", again without a pause),
// placed on `ground` 580 to the left. A car layout that cannot be played stops its loop with a log line.
void playCarLoops(engine::Node& timer, engine::Node& ground);

inline constexpr float kFlightSeconds = 5;
// The four planes on `layer`, mirrored, each with its shadow; returns them. A flight of one of them, picked
// at random, starts every 35 to 50 whole seconds after the last one has landed (timed on the first plane).
std::vector<engine::NodePtr> startPlanes(engine::Node& layer);

}  // namespace korvane::game_world
