/*
 * Turns elapsed time into changes on a node. startWithTarget() records the node's starting values,
 * step() converts time into progress from 0 to 1, and update() applies that progress, mostly as
 * start plus delta times progress. Groups and wrappers call update() on their inner actions with
 * progress of their own, and eases bend it on the way, so it can briefly leave the range 0 to 1.
 * stop() clears target_, which is also how a running group notices that one of its parts has ended
 * it.
 */
#include <algorithm>
#include <cmath>

#include "engine/platform/Random.h"
#include "engine/scene/Action.h"
#include "engine/scene/Ease.h"
#include "engine/scene/Node.h"

namespace engine {

void Action::startWithTarget(Node* target) {
    target_ = target;
    originalTarget_ = target;
}

void Action::stop() { target_ = nullptr; }

void Action::update(float) {}

ActionInterval::ActionInterval(float duration) { duration_ = std::max(0.f, duration); }

void ActionInterval::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    elapsed_ = 0;
    started_ = true;
}

// With a duration of 2 and a dt of 0.5, the first step gives 0.25. Progress is capped at 1 but
// elapsed_ is not, and RepeatForever uses the excess. A zero duration completes on the first step.
void ActionInterval::step(float dt) {
    elapsed_ += dt;
    float t = duration_ > 0 ? std::min(1.f, elapsed_ / duration_) : 1.f;
    if (duration_ <= 0) elapsed_ = std::max(elapsed_, 0.f);
    update(t);
}

void ActionInstant::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    done_ = false;
}

void ActionInstant::step(float) {
    // Set before update(), so code called from there already sees the action as done.
    done_ = true;
    update(1);
}

void ActionInstant::update(float) {}

// --- movement -------------------------------------------------------------------------------------
void MoveTo::startWithTarget(Node* t) {
    ActionInterval::startWithTarget(t);
    from_ = t->getPosition();
    // The path is fixed here. Unlike MoveBy, this action overwrites any movement made by others
    // while it runs.
    delta_ = to_ - from_;
}

void MoveTo::update(float t) {
    // The end point is assigned directly, so rounding in from_ + delta_ cannot leave the node
    // slightly off.
    if (target_) target_->setPosition(t >= 1 ? to_ : from_ + delta_ * t);
}

void MoveBy::startWithTarget(Node* t) {
    ActionInterval::startWithTarget(t);
    start_ = previous_ = t->getPosition();
}

void MoveBy::update(float t) {
    if (!target_) return;
    // Moves made by others meanwhile are kept, so two moves can run at once.
    Vec2 current = target_->getPosition();
    // Whatever moved the node since our last write shifts the base. If we left x at 10 and it is
    // now 13, start_.x grows by 3 and the rest of the move is carried along.
    start_ += current - previous_;
    Vec2 next = start_ + delta_ * t;
    target_->setPosition(next);
    previous_ = next;
}

void JumpBy::startWithTarget(Node* t) {
    ActionInterval::startWithTarget(t);
    start_ = previous_ = t->getPosition();
}

void JumpBy::update(float t) {
    if (!target_) return;
    // The fraction within the current jump. With 2 jumps, t = 0.25 gives 0.5, the top of the first
    // one.
    float frac = std::fmod(t * static_cast<float>(jumps_), 1.0f);
    // An ease such as backOut can pass t above 1; from there on the arc adds nothing and only the
    // straight delta_ remains.
    if (t >= 1) frac = 0;
    // 4 * f * (1 - f) is 0 at both ends of a jump and 1 in the middle, so height_ is the peak
    // above the straight line to the landing point.
    float y = height_ * 4 * frac * (1 - frac) + delta_.y * t;
    float x = delta_.x * t;
    Vec2 current = target_->getPosition();
    start_ += current - previous_;
    Vec2 next = start_ + Vec2(x, y);
    target_->setPosition(next);
    previous_ = next;
}

void JumpTo::startWithTarget(Node* t) {
    // Worked out at every start, so the jump lands on to_ from wherever the node stands by then.
    delta_ = to_ - t->getPosition();
    JumpBy::startWithTarget(t);
}

// --- scale, rotation, skew --------------------------------------------------------------------------
void ScaleTo::startWithTarget(Node* t) {
    ActionInterval::startWithTarget(t);
    startX_ = t->getScaleX();
    startY_ = t->getScaleY();
    deltaX_ = endX_ - startX_;
    deltaY_ = endY_ - startY_;
}

void ScaleTo::update(float t) {
    if (target_) target_->setScale(startX_ + deltaX_ * t, startY_ + deltaY_ * t);
}

// Here endX_ and endY_ are factors. A start of 2 with a factor of 3 gives a delta of 4 and ends at
// 6. The base call must come first, as it reads the start values and writes deltas that are
// replaced here.
void ScaleBy::startWithTarget(Node* t) {
    ScaleTo::startWithTarget(t);
    deltaX_ = startX_ * endX_ - startX_;
    deltaY_ = startY_ * endY_ - startY_;
}

// Only z is given, so the flag keeps the zeros for x and y from being taken as angles to turn to.
std::shared_ptr<RotateTo> RotateTo::create(float d, float degrees) {
    auto a = std::make_shared<RotateTo>(d, Vec3{0, 0, degrees});
    a->only2D_ = true;
    return a;
}

// Brings the difference into -180 to 180. From 350 to 10 the raw difference is -340, which becomes
// 20; from 10 to 350 it is -20.
static float shortestTurn(float from, float to) {
    float diff = std::fmod(to - from, 360.f);
    if (diff > 180) diff -= 360;
    if (diff < -180) diff += 360;
    return diff;
}

// The node ends at from_ plus the short turn, which equals to_ only up to full turns: going from
// 350 to 10 leaves it at 370.
void RotateTo::startWithTarget(Node* t) {
    ActionInterval::startWithTarget(t);
    from_ = t->getRotation3D();
    delta_ = {only2D_ ? 0 : shortestTurn(from_.x, to_.x), only2D_ ? 0 : shortestTurn(from_.y, to_.y),
              shortestTurn(from_.z, to_.z)};
}

void RotateTo::update(float t) {
    if (!target_) return;
    target_->setRotation3D({from_.x + delta_.x * t, from_.y + delta_.y * t, from_.z + delta_.z * t});
}

void RotateBy::startWithTarget(Node* t) {
    ActionInterval::startWithTarget(t);
    from_ = t->getRotation3D();
}

// The angle is not shortened as in RotateTo, so 720 makes two full turns.
void RotateBy::update(float t) {
    if (target_) target_->setRotation3D({from_.x + by_.x * t, from_.y + by_.y * t, from_.z + by_.z * t});
}

void SkewTo::startWithTarget(Node* t) {
    ActionInterval::startWithTarget(t);
    startX_ = t->getSkewX();
    startY_ = t->getSkewY();
    deltaX_ = endX_ - startX_;
    deltaY_ = endY_ - startY_;
}

void SkewTo::update(float t) {
    if (!target_) return;
    target_->setSkewX(startX_ + deltaX_ * t);
    target_->setSkewY(startY_ + deltaY_ * t);
}

// Here endX_ and endY_ are amounts to add, so they replace the differences that SkewTo has just
// computed.
void SkewBy::startWithTarget(Node* t) {
    SkewTo::startWithTarget(t);
    deltaX_ = endX_;
    deltaY_ = endY_;
}

// --- colour ---------------------------------------------------------------------------------------
static std::uint8_t lerp8(int from, int to, float t) {
    return static_cast<std::uint8_t>(std::clamp(static_cast<int>(std::lround(from + (to - from) * t)), 0, 255));
}

void TintTo::startWithTarget(Node* t) {
    ActionInterval::startWithTarget(t);
    from_ = t->getColor();
}

void TintTo::update(float t) {
    if (target_) target_->setColor({lerp8(from_.r, to_.r, t), lerp8(from_.g, to_.g, t), lerp8(from_.b, to_.b, t)});
}

void TintBy::startWithTarget(Node* t) {
    ActionInterval::startWithTarget(t);
    from_ = t->getColor();
}

// The offset is applied to the unclamped sum. From 200 with an offset of 100, t = 0.5 gives 250,
// and from t = 0.55 on the channel stays at 255.
void TintBy::update(float t) {
    if (!target_) return;
    target_->setColor(
        {lerp8(from_.r, from_.r + dr_, t), lerp8(from_.g, from_.g + dg_, t), lerp8(from_.b, from_.b + db_, t)});
}

void FadeTo::startWithTarget(Node* t) {
    ActionInterval::startWithTarget(t);
    from_ = t->getOpacity();
}

void FadeTo::update(float t) {
    if (target_) target_->setOpacity(lerp8(from_, to_, t));
}

ActionPtr FadeIn::reverse() const { return FadeOut::create(duration_); }

void Blink::startWithTarget(Node* t) {
    ActionInterval::startWithTarget(t);
    originalVisible_ = t->isVisible();
}

// Each blink takes an equal slice of the progress: the first half shows the opposite of the
// original visibility, the second half the original. With 2 blinks the slice is 0.5, so a visible
// node is hidden up to 0.25 and shown until 0.5.
void Blink::update(float t) {
    if (!target_) return;
    if (t >= 1 || blinks_ <= 0) {
        target_->setVisible(originalVisible_);
        return;
    }
    float slice = 1.0f / static_cast<float>(blinks_);
    float m = std::fmod(t, slice);
    target_->setVisible(m > slice / 2 ? originalVisible_ : !originalVisible_);
}

// Cutting a blink short must not leave the node in its flipped state. This has to come before the
// base stop(), which clears target_.
void Blink::stop() {
    if (target_) target_->setVisible(originalVisible_);
    ActionInterval::stop();
}

void Shake::startWithTarget(Node* t) {
    ActionInterval::startWithTarget(t);
    origin_ = t->getPosition();
}

void Shake::update(float t) {
    if (!target_) return;
    if (t >= 1) {
        target_->setPosition(origin_);
        return;
    }
    float dx = static_cast<float>(Random::unit() * 2 - 1) * strength_.x;
    float dy = static_cast<float>(Random::unit() * 2 - 1) * strength_.y;
    // Offsets are taken from origin_, not from the current position, so they do not add up to a
    // drift. Movement by others during the shake is overwritten.
    target_->setPosition(origin_ + Vec2(dx, dy));
}

// Puts the node back even when interrupted, again before target_ is cleared.
void Shake::stop() {
    if (target_) target_->setPosition(origin_);
    ActionInterval::stop();
}

// --- instants -------------------------------------------------------------------------------------
void CallFunc::update(float) {
    if (fn_) fn_();
}

// The callback gets the node the action runs on.
void CallFuncN::update(float) {
    if (fn_) fn_(target_);
}

ActionPtr Show::reverse() const { return Hide::create(); }

void Show::update(float) {
    if (target_) target_->setVisible(true);
}

void Hide::update(float) {
    if (target_) target_->setVisible(false);
}

void Place::update(float) {
    if (target_) target_->setPosition(pos_);
}

void RemoveSelf::update(float) {
    if (target_) target_->removeFromParent(cleanup_);
}

// --- composition ----------------------------------------------------------------------------------
namespace {
// Adds up in double, so a long list of short parts loses less to float rounding.
float totalDuration(const std::vector<FiniteActionPtr>& v) {
    double d = 0;
    for (auto& a : v) d += a ? a->getDuration() : 0;
    return static_cast<float>(d);
}
float longestDuration(const std::vector<FiniteActionPtr>& v) {
    float d = 0;
    for (auto& a : v) d = std::max(d, a ? a->getDuration() : 0.f);
    return d;
}
}  // namespace

Sequence::Sequence(std::vector<FiniteActionPtr> actions) : ActionGroup(std::move(actions)) {
    duration_ = totalDuration(actions_);
    // Records when each part begins: durations of 1, 2 and 0.5 give starts of 0, 1 and 3.
    double at = 0;
    for (auto& a : actions_) {
        starts_.push_back(at);
        at += a->getDuration();
    }
}

// Reverses each part and plays them from last to first. A single part that cannot be reversed
// makes the whole result null.
ActionPtr Sequence::reverse() const {
    std::vector<FiniteActionPtr> r;
    for (auto it = actions_.rbegin(); it != actions_.rend(); ++it) {
        auto rev = std::dynamic_pointer_cast<FiniteTimeAction>((*it)->reverse());
        if (!rev) return nullptr;
        r.push_back(rev);
    }
    return create(std::move(r));
}

// No part is started here. Each starts when its turn comes, so a MoveTo, for example, reads the
// position that the part before it left behind.
void Sequence::startWithTarget(Node* t) {
    ActionInterval::startWithTarget(t);
    current_ = 0;
    currentStarted_ = false;
}

// Converts progress into seconds and catches up part by part. With parts of 1 and 2 seconds, t =
// 0.5 means 1.5 seconds: the first part is completed, then the second starts and gets 0.25. One
// long step may pass through several parts, and each passed part still receives its final
// update(1). current_ only moves forward, so finished parts are not replayed if progress falls
// back.
void Sequence::update(float t) {
    double now = static_cast<double>(t) * duration_;
    if (t >= 1) now = 1e300;  // float rounding must not leave the last part unfinished
    while (target_ && current_ < actions_.size()) {
        // A copy of the pointer, so the part outlives its own update() even if that leads to its
        // release elsewhere.
        auto a = actions_[current_];
        if (!currentStarted_) {
            a->startWithTarget(target_);
            currentStarted_ = true;
        }
        double d = a->getDuration();
        if (now >= starts_[current_] + d) {
            a->update(1);
            if (!target_) return;  // the part removed or stopped us
            a->stop();
            ++current_;
            currentStarted_ = false;
            continue;
        }
        a->update(d > 0 ? static_cast<float>((now - starts_[current_]) / d) : 1.f);
        break;
    }
}

void Sequence::stop() {
    // Only the current part can be active: earlier ones were stopped as they finished, and later
    // ones have not started.
    if (current_ < actions_.size() && currentStarted_) actions_[current_]->stop();
    currentStarted_ = false;
    ActionInterval::stop();
}

Spawn::Spawn(std::vector<FiniteActionPtr> actions) : ActionGroup(std::move(actions)) {
    duration_ = longestDuration(actions_);
}

ActionPtr Spawn::reverse() const {
    std::vector<FiniteActionPtr> r;
    for (auto& a : actions_) {
        auto rev = std::dynamic_pointer_cast<FiniteTimeAction>(a->reverse());
        if (!rev) return nullptr;
        r.push_back(rev);
    }
    return create(std::move(r));
}

// All parts start together from the same node state, unlike in a Sequence.
void Spawn::startWithTarget(Node* t) {
    ActionInterval::startWithTarget(t);
    finished_.assign(actions_.size(), false);
    for (auto& a : actions_) a->startWithTarget(t);
}

void Spawn::update(float t) {
    double now = t >= 1 ? 1e300 : static_cast<double>(t) * duration_;
    for (std::size_t i = 0; i < actions_.size() && target_; ++i) {
        if (finished_[i]) continue;
        auto a = actions_[i];
        double d = a->getDuration();
        if (now >= d) {
            a->update(1);
            finished_[i] = true;
            // If the update ended the whole group, stop() has already stopped this part, as its
            // flag was still unset.
            if (target_) a->stop();
        } else {
            a->update(static_cast<float>(now / d));
        }
    }
}

void Spawn::stop() {
    // finished_ is empty until the first start, so the size check makes stopping an unstarted
    // group leave its parts alone.
    for (std::size_t i = 0; i < actions_.size(); ++i)
        if (i < finished_.size() && !finished_[i]) actions_[i]->stop();
    ActionInterval::stop();
}

// The base is initialised first, so the duration is read before inner is moved from. Without an
// inner action times_ becomes 0, which keeps update() and stop() from touching it.
Repeat::Repeat(FiniteActionPtr inner, unsigned times)
    : ActionInterval(inner ? inner->getDuration() * static_cast<float>(times) : 0),
      inner_(std::move(inner)),
      times_(inner_ ? times : 0) {}

ActionPtr Repeat::clone() const { return create(std::static_pointer_cast<FiniteTimeAction>(inner_->clone()), times_); }

ActionPtr Repeat::reverse() const {
    auto r = std::dynamic_pointer_cast<FiniteTimeAction>(inner_->reverse());
    return r ? create(r, times_) : nullptr;
}

void Repeat::startWithTarget(Node* t) {
    ActionInterval::startWithTarget(t);
    done_ = 0;
    if (times_ > 0) inner_->startWithTarget(t);
}

// With an inner duration of 1 and 3 rounds, t = 0.5 means 1.5 seconds: round one is completed, and
// round two starts and gets 0.5. Each round restarts the inner action, so a MoveBy goes on from
// where the last round ended.
void Repeat::update(float t) {
    double innerDur = inner_ ? inner_->getDuration() : 0;
    double now = t >= 1 ? 1e300 : static_cast<double>(t) * duration_;
    while (target_ && done_ < times_) {
        double loopStart = done_ * innerDur;
        if (now >= loopStart + innerDur) {
            inner_->update(1);
            if (!target_) return;
            inner_->stop();
            ++done_;
            // Not restarted after the last round, which is why stop() leaves the inner action
            // alone once done_ reaches times_.
            if (done_ < times_) inner_->startWithTarget(target_);
            continue;
        }
        inner_->update(innerDur > 0 ? static_cast<float>((now - loopStart) / innerDur) : 1.f);
        break;
    }
}

void Repeat::stop() {
    if (done_ < times_) inner_->stop();
    ActionInterval::stop();
}

ActionPtr RepeatForever::clone() const { return create(std::static_pointer_cast<ActionInterval>(inner_->clone())); }

ActionPtr RepeatForever::reverse() const {
    auto r = std::dynamic_pointer_cast<ActionInterval>(inner_->reverse());
    return r ? create(r) : nullptr;
}

void RepeatForever::startWithTarget(Node* t) {
    Action::startWithTarget(t);
    inner_->startWithTarget(t);
}

void RepeatForever::step(float dt) {
    inner_->step(dt);
    if (target_ && inner_->isDone()) {
        // Time beyond the end goes into the next round to keep the rhythm even. An inner action of
        // 1 second that has reached 1.2 restarts and is stepped by 0.2 at once.
        float over = std::max(0.f, inner_->getElapsed() - inner_->getDuration());
        inner_->startWithTarget(target_);
        if (over > 0 && inner_->getDuration() > 0) inner_->step(over);
    }
}

void RepeatForever::stop() {
    inner_->stop();
    Action::stop();
}

void Speed::startWithTarget(Node* t) {
    Action::startWithTarget(t);
    inner_->startWithTarget(t);
}

void Speed::stop() {
    inner_->stop();
    Action::stop();
}

// --- eases ----------------------------------------------------------------------------------------
namespace ease {
constexpr float kPi = 3.14159265358979f;
// Ends on exactly 1, which the float cosine of kPi / 2 would miss by a little.
float sineIn(float t) { return t >= 1 ? 1 : 1 - std::cos(t * kPi / 2); }
float sineOut(float t) { return std::sin(t * kPi / 2); }
float sineInOut(float t) { return -0.5f * (std::cos(kPi * t) - 1); }
// The formula gives about 0.001 at 0, so the start is pinned to 0; exponentialOut pins its end for
// the same reason.
float exponentialIn(float t) { return t <= 0 ? 0 : std::pow(2.f, 10 * (t - 1)); }
float exponentialOut(float t) { return t >= 1 ? 1 : 1 - std::pow(2.f, -10 * t); }
float exponentialInOut(float t) {
    if (t <= 0 || t >= 1) return t <= 0 ? 0 : 1;
    // Both halves give 0.5 at the middle, so the curve has no jump there.
    return t < 0.5f ? 0.5f * std::pow(2.f, 10 * (2 * t - 1)) : 0.5f * (2 - std::pow(2.f, -10 * (2 * t - 1)));
}
// With a rate of 2, half time gives 0.25, a slow start; rateOut gives about 0.71 for the same
// input.
float rateIn(float t, float rate) { return std::pow(t, rate); }
float rateOut(float t, float rate) { return std::pow(t, 1 / rate); }
// Doubling t splits the curve into two mirrored halves. With a rate of 2, 0.25 gives 0.125 and
// 0.75 gives 0.875.
float rateInOut(float t, float rate) {
    t *= 2;
    return t < 1 ? 0.5f * std::pow(t, rate) : 1 - 0.5f * std::pow(2 - t, rate);
}
constexpr float kBack = 1.70158f;
// Dips below 0 before rising: at 0.5 the result is about -0.088. backOut mirrors this and reaches
// about 1.088 there, so inner actions must cope with progress outside 0 to 1.
float backIn(float t) { return t >= 1 ? 1 : t * t * ((kBack + 1) * t - kBack); }
float backOut(float t) {
    t -= 1;
    return t >= 0 ? 1 : t * t * ((kBack + 1) * t + kBack) + 1;
}
float backInOut(float t) {
    const float s = kBack * 1.525f;
    t *= 2;
    if (t < 1) return (t * t * ((s + 1) * t - s)) / 2;
    t -= 2;
    return t >= 0 ? 1 : (t * t * ((s + 1) * t + s)) / 2 + 1;
}
// With a factor of 1, half time gives 0.75; a larger factor moves more of the change to the start.
float decelerate(float t, float factor) { return 1 - std::pow(1 - t, 2 * factor); }
}  // namespace ease

EaseAction::EaseAction(std::shared_ptr<ActionInterval> inner, Curve curve)
    : ActionInterval(inner ? inner->getDuration() : 0), inner_(std::move(inner)), curve_(std::move(curve)) {}

ActionPtr EaseAction::clone() const {
    return std::make_shared<EaseAction>(std::static_pointer_cast<ActionInterval>(inner_->clone()), curve_);
}

ActionPtr EaseAction::reverse() const {
    auto r = std::dynamic_pointer_cast<ActionInterval>(inner_->reverse());
    if (!r) return nullptr;
    Curve c = curve_;
    // Reversing the inner action alone would keep the old timing. Flipping the curve as well
    // retraces the eased motion backwards: a curve of t squared gives 0.4375 at 0.25. The lambda
    // holds its own copy of the curve, so it does not depend on this object.
    return std::make_shared<EaseAction>(r, [c](float t) { return 1 - c(1 - t); });
}

void EaseAction::startWithTarget(Node* t) {
    ActionInterval::startWithTarget(t);
    inner_->startWithTarget(t);
}

// The curve is skipped at the end, so the inner action receives exactly 1 and its own completion
// checks hold. The inner step() is not used; time is counted by this wrapper alone.
void EaseAction::update(float t) { inner_->update(t >= 1 ? 1 : curve_(t)); }

void EaseAction::stop() {
    inner_->stop();
    ActionInterval::stop();
}

// The wrapper shares the action passed in rather than cloning it, so that same object should not
// also be run by itself.
std::shared_ptr<EaseAction> EaseSineIn(IntervalPtr a) { return std::make_shared<EaseAction>(a, ease::sineIn); }
std::shared_ptr<EaseAction> EaseSineOut(IntervalPtr a) { return std::make_shared<EaseAction>(a, ease::sineOut); }
std::shared_ptr<EaseAction> EaseSineInOut(IntervalPtr a) { return std::make_shared<EaseAction>(a, ease::sineInOut); }
std::shared_ptr<EaseAction> EaseExponentialIn(IntervalPtr a) {
    return std::make_shared<EaseAction>(a, ease::exponentialIn);
}
std::shared_ptr<EaseAction> EaseExponentialOut(IntervalPtr a) {
    return std::make_shared<EaseAction>(a, ease::exponentialOut);
}
std::shared_ptr<EaseAction> EaseExponentialInOut(IntervalPtr a) {
    return std::make_shared<EaseAction>(a, ease::exponentialInOut);
}
// The rate is captured by value, so the curve stays usable after this call and in clones.
std::shared_ptr<EaseAction> EaseIn(IntervalPtr a, float rate) {
    return std::make_shared<EaseAction>(a, [rate](float t) { return ease::rateIn(t, rate); });
}
std::shared_ptr<EaseAction> EaseOut(IntervalPtr a, float rate) {
    return std::make_shared<EaseAction>(a, [rate](float t) { return ease::rateOut(t, rate); });
}
std::shared_ptr<EaseAction> EaseInOut(IntervalPtr a, float rate) {
    return std::make_shared<EaseAction>(a, [rate](float t) { return ease::rateInOut(t, rate); });
}
std::shared_ptr<EaseAction> EaseBackIn(IntervalPtr a) { return std::make_shared<EaseAction>(a, ease::backIn); }
std::shared_ptr<EaseAction> EaseBackOut(IntervalPtr a) { return std::make_shared<EaseAction>(a, ease::backOut); }
std::shared_ptr<EaseAction> EaseBackInOut(IntervalPtr a) { return std::make_shared<EaseAction>(a, ease::backInOut); }
std::shared_ptr<EaseAction> EaseDecelerate(IntervalPtr a, float factor) {
    return std::make_shared<EaseAction>(a, [factor](float t) { return ease::decelerate(t, factor); });
}

}  // namespace engine
