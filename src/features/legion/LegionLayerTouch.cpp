/*
 * Turns finger events into a position and scale for a large picture, and into a building index
 * when a touch is a tap. began() picks the mode, moved() pans or pinches in that mode, and ended()
 * returns the tapped building and steps the mode back. Position is the picture's lower corner
 * offset, so it stays at or below zero, and clamp() has to follow each change to it or to the
 * scale.
 */
#include "src/features/legion/LegionLayerTouch.h"

#include <algorithm>
#include <utility>

namespace korvane::legion {

LegionTouch::LegionTouch(engine::Size screen, engine::Size content, engine::Vec2 position, float scale, HitTest hit)
    : screen_(screen), content_(content), position_(position), hit_(std::move(hit)) {
    // The larger ratio makes both sides cover the screen: a 1000x600 screen over 2000x1000 content
    // gives max(0.5, 0.6) = 0.6, and the upper limit becomes 1.5. Empty content keeps 1.
    if (content.width > 0 && content.height > 0)
        minScale_ = std::max(screen.width / content.width, screen.height / content.height);
    maxScale_ = std::min(kMaxScale, kMaxScale * minScale_);
    // A lower limit above 2.5 would exceed the upper one, so the inner max keeps the bounds
    // ordered.
    scale_ = std::clamp(scale, minScale_, std::max(minScale_, maxScale_));
    clamp();
}

LegionTouch::Record* LegionTouch::find(int id) {
    for (auto& r : touches_)
        if (r.id == id) return &r;
    return nullptr;
}

void LegionTouch::clamp() {
    const float lowX = std::min(0.0f, screen_.width - content_.width * scale_);
    const float lowY = std::min(0.0f, screen_.height - content_.height * scale_);
    position_.x = std::clamp(position_.x, lowX, 0.0f);
    position_.y = std::clamp(position_.y, lowY, 0.0f);
}

void LegionTouch::began(int id, engine::Vec2 at) {
    Record r{id, at, at, at, {}, 0};
    if (auto* known = find(id)) *known = r;
    else touches_.push_back(r);
    switch (mode_) {
        case Mode::None:
            building_ = hit_ ? hit_(at) : std::nullopt;
            mode_ = building_ ? Mode::Hit : Mode::Move;
            break;
        case Mode::Move: mode_ = Mode::Zoom; break;
        case Mode::Hit:
            mode_ = Mode::Zoom;
            building_.reset();
            break;
        case Mode::Zoom: break;
    }
}

void LegionTouch::moved(int id, engine::Vec2 at) {
    Record* r = find(id);
    if (!r) return;
    r->previous = r->current;
    r->current = at;
    r->delta = at - r->previous;
    r->travel = at.distance(r->start);
    switch (mode_) {
        case Mode::Hit:
            // Travel is the straight distance from the start. The move that crosses the limit is
            // not panned; the next one is.
            if (r->travel > kTapTravel) {
                mode_ = Mode::Move;
                building_.reset();
            }
            break;
        case Mode::Move:
            position_ += r->delta;
            clamp();
            break;
        case Mode::Zoom: {
            if (touches_.size() < 2) break;
            const Record& a = touches_[0];
            const Record& b = touches_[1];
            const float before = a.previous.distance(b.previous);
            if (before <= 0) break;
            const float factor = a.current.distance(b.current) / before;
            const float target = std::clamp(factor * scale_, minScale_, std::max(minScale_, maxScale_));
            // The midpoint in unscaled content units stays under the fingers: midpoint 300,
            // position -100 and scale 1 give 400; at scale 1.5 the position drops by 200 to -300,
            // and 400 * 1.5 - 300 is 300 again.
            const engine::Vec2 centre = ((a.previous + b.previous) / 2 - position_) / scale_;
            position_ -= centre * (target - scale_);
            scale_ = target;
            clamp();
            break;
        }
        case Mode::None: break;
    }
}

std::optional<int> LegionTouch::ended(int id) {
    std::erase_if(touches_, [id](const Record& r) { return r.id == id; });
    std::optional<int> open;
    switch (mode_) {
        case Mode::Zoom: mode_ = touches_.empty() ? Mode::None : touches_.size() == 1 ? Mode::Move : Mode::Zoom; break;
        case Mode::Hit:
            open = building_;
            building_.reset();
            mode_ = Mode::None;
            break;
        case Mode::Move: mode_ = Mode::None; break;
        case Mode::None: break;
    }
    return open;
}

}  // namespace korvane::legion
