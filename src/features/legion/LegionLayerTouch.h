#pragma once
// The legion base's finger handling, free of nodes: one finger on a building taps it, one finger elsewhere
// (or a tap that travels too far) pans, two fingers pinch. The content is moved and scaled only here, and
// always covers the screen.
#include <functional>
#include <optional>
#include <vector>

#include "engine/render/Types.h"

namespace korvane::legion {

class LegionTouch {
public:
    enum class Mode { None, Hit, Move, Zoom };
    static constexpr float kMaxScale = 2.5f;
    static constexpr float kTapTravel = 20;  // points a tap may travel before it pans

    // The building under a screen point (an index the caller gives), or none.
    using HitTest = std::function<std::optional<int>(engine::Vec2)>;

    // Fixes the scale limits from the screen's and the content's size; the content starts at `position`
    // and `scale` (held within the limits).
    LegionTouch(engine::Size screen, engine::Size content, engine::Vec2 position, float scale, HitTest hit);

    void began(int id, engine::Vec2 at);
    void moved(int id, engine::Vec2 at);
    // Ended and cancelled alike; the building a tap opens, if any.
    std::optional<int> ended(int id);

    Mode mode() const { return mode_; }
    std::optional<int> building() const { return building_; }
    engine::Vec2 position() const { return position_; }
    float scale() const { return scale_; }
    float minScale() const { return minScale_; }
    float maxScale() const { return maxScale_; }
    std::size_t touchCount() const { return touches_.size(); }

private:
    struct Record {
        int id = 0;
        engine::Vec2 start, current, previous, delta;
        float travel = 0;
    };
    Record* find(int id);
    void clamp();

    engine::Size screen_, content_;
    engine::Vec2 position_;
    float scale_ = 1, minScale_ = 1, maxScale_ = kMaxScale;
    HitTest hit_;
    Mode mode_ = Mode::None;
    std::vector<Record> touches_;
    std::optional<int> building_;
};

}  // namespace korvane::legion
