/*
 * Animates scene nodes with small objects that change a property over time, fire once, or combine
 * other actions. An action is driven from outside through startWithTarget(), step(dt), isDone()
 * and stop(); intervals and instants do their visible work in update(t), while RepeatForever and
 * Speed wrap another action and work through step(). Sequence, Spawn and Repeat are intervals
 * themselves, so they nest inside one another. Each object holds the state of its own run, such as
 * target, elapsed time and starting values, so two nodes need two objects, which is what clone()
 * is for.
 */
#pragma once
// Timed actions on nodes. An action is started on one target; clone() gives a fresh copy to run
// elsewhere. Times are seconds; interval actions map elapsed time to update(t) with t in 0..1.
// Sequences, spawns and repeats place their parts by time, so an instant part fires at its exact moment.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/Types.h"

namespace engine {

// Only pointers to Node appear below, so the declaration is enough and the node's header is not
// pulled in.
class Node;
class Action;
using ActionPtr = std::shared_ptr<Action>;

// Common interface and run state. The clone() bodies written inline below rebuild the action
// through create(), so a copy begins with no target, unpaused and with kInvalidTag: a tag has to
// be set again on the copy.
class Action {
public:
    static constexpr int kInvalidTag = -1;
    virtual ~Action() = default;
    virtual ActionPtr clone() const = 0;
    // The action that undoes this one (nullptr when it has none).
    virtual ActionPtr reverse() const { return nullptr; }

    // In the overrides below the parameter named `t` is this node, whereas in update() `t` is the
    // progress of the action.
    virtual void startWithTarget(Node* target);
    virtual void stop();
    virtual bool isDone() const = 0;
    virtual void step(float dt) = 0;
    // Not pure, unlike step(): RepeatForever and Speed pass time on through step() and have no
    // progress of their own to map.
    virtual void update(float t);

    Node* getTarget() const { return target_; }
    Node* getOriginalTarget() const { return originalTarget_; }
    void setTag(int tag) { tag_ = tag; }
    int getTag() const { return tag_; }
    bool isPaused() const { return paused_; }
    void setPaused(bool p) { paused_ = p; }

protected:
    // Plain pointer that does not keep the node alive, so the node must outlast the action's use
    // of it.
    Node* target_ = nullptr;
    Node* originalTarget_ = nullptr;
    int tag_ = kInvalidTag;
    bool paused_ = false;
};

// An action with a known duration (a part of sequences, spawns and repeats).
class FiniteTimeAction : public Action {
public:
    float getDuration() const { return duration_; }
    // ActionInterval::isDone() compares with the current value, so a change counts during a run:
    // with 0.5 s elapsed, setting 0.4 makes a plain interval done at once.
    void setDuration(float d) { duration_ = d; }

protected:
    float duration_ = 0;
};
using FiniteActionPtr = std::shared_ptr<FiniteTimeAction>;

// Base of the actions that take time. Subclasses usually override startWithTarget() to prepare for
// the target and update() to apply the progress, and leave the clock to step().
class ActionInterval : public FiniteTimeAction {
public:
    explicit ActionInterval(float duration);
    void startWithTarget(Node* target) override;
    // A duration of 0 satisfies this before any step, as 0 >= 0. Repeat replaces the test with a
    // count of rounds.
    bool isDone() const override { return elapsed_ >= duration_; }
    void step(float dt) override;
    float getElapsed() const { return elapsed_; }

protected:
    float elapsed_ = 0;
    bool started_ = false;
};

// Base of the actions that take no time: duration_ stays 0, so they add nothing to a group's
// length. Completion needs the done_ flag, because comparing elapsed time with a duration of 0
// would report the action finished before it had fired.
class ActionInstant : public FiniteTimeAction {
public:
    void startWithTarget(Node* target) override;
    bool isDone() const override { return done_; }
    void step(float dt) override;
    void update(float t) override;

protected:
    bool done_ = false;
};

// --- movement -------------------------------------------------------------------------------------
class MoveTo : public ActionInterval {
public:
    MoveTo(float d, Vec2 to) : ActionInterval(d), to_(to) {}
    static std::shared_ptr<MoveTo> create(float d, Vec2 to) { return std::make_shared<MoveTo>(d, to); }
    // Passes on the destination but not from_ or delta_, so a copy taken in mid-run works out its
    // own path from wherever its target stands. The end is absolute and the start unknown
    // beforehand, so reverse() stays at the base's nullptr.
    ActionPtr clone() const override { return create(duration_, to_); }
    void startWithTarget(Node* t) override;
    void update(float t) override;

protected:
    Vec2 to_, from_, delta_;
};

// Moves by an offset, which makes it reversible without knowing the node: (3, -2) is undone by
// (-3, 2).
class MoveBy : public ActionInterval {
public:
    MoveBy(float d, Vec2 by) : ActionInterval(d), delta_(by) {}
    static std::shared_ptr<MoveBy> create(float d, Vec2 by) { return std::make_shared<MoveBy>(d, by); }
    ActionPtr clone() const override { return create(duration_, delta_); }
    ActionPtr reverse() const override { return create(duration_, -delta_); }
    void startWithTarget(Node* t) override;
    void update(float t) override;

protected:
    Vec2 delta_, start_, previous_;
};

class JumpBy : public ActionInterval {
public:
    JumpBy(float d, Vec2 by, float height, int jumps) : ActionInterval(d), delta_(by), height_(height), jumps_(jumps) {}
    static std::shared_ptr<JumpBy> create(float d, Vec2 by, float h, int n) {
        return std::make_shared<JumpBy>(d, by, h, n);
    }
    ActionPtr clone() const override { return create(duration_, delta_, height_, jumps_); }
    // Only the offset changes sign. Height and number of jumps stay, so the way back arcs to the
    // same side as the way out.
    ActionPtr reverse() const override { return create(duration_, -delta_, height_, jumps_); }
    void startWithTarget(Node* t) override;
    void update(float t) override;

protected:
    Vec2 delta_;
    float height_;
    int jumps_;
    Vec2 start_, previous_;
};

// Jump to an absolute point, reusing JumpBy's motion. The base constructor receives `to` in the
// place of an offset, so delta_ is no real offset until the start position is taken into account
// in startWithTarget().
class JumpTo : public JumpBy {
public:
    JumpTo(float d, Vec2 to, float height, int jumps) : JumpBy(d, to, height, jumps), to_(to) {}
    static std::shared_ptr<JumpTo> create(float d, Vec2 to, float h, int n) {
        return std::make_shared<JumpTo>(d, to, h, n);
    }
    // Built from to_, the untouched destination, and not from delta_, which belongs to a run.
    ActionPtr clone() const override { return create(duration_, to_, height_, jumps_); }
    // Needed to cancel JumpBy's version, which would otherwise return a jump by -delta_ as if the
    // destination were an offset.
    ActionPtr reverse() const override { return nullptr; }
    void startWithTarget(Node* t) override;

private:
    Vec2 to_;
};

// --- scale, rotation, skew --------------------------------------------------------------------------
class ScaleTo : public ActionInterval {
public:
    ScaleTo(float d, float sx, float sy) : ActionInterval(d), endX_(sx), endY_(sy) {}
    static std::shared_ptr<ScaleTo> create(float d, float s) { return std::make_shared<ScaleTo>(d, s, s); }
    static std::shared_ptr<ScaleTo> create(float d, float sx, float sy) { return std::make_shared<ScaleTo>(d, sx, sy); }
    ActionPtr clone() const override { return create(duration_, endX_, endY_); }
    void startWithTarget(Node* t) override;
    void update(float t) override;

protected:
    float endX_, endY_, startX_ = 1, startY_ = 1, deltaX_ = 0, deltaY_ = 0;
};

// Here endX_ and endY_ are given as factors, not final scales. Both clone() and reverse() read
// them back as factors, so a run must not overwrite them with the scale it reaches.
class ScaleBy : public ScaleTo {
public:
    using ScaleTo::ScaleTo;
    static std::shared_ptr<ScaleBy> create(float d, float s) { return std::make_shared<ScaleBy>(d, s, s); }
    static std::shared_ptr<ScaleBy> create(float d, float sx, float sy) { return std::make_shared<ScaleBy>(d, sx, sy); }
    // Overridden although the body matches ScaleTo's: create() is looked up in the class that
    // names it, so the inherited version would produce a ScaleTo. SkewBy, FadeIn and FadeOut do
    // the same.
    ActionPtr clone() const override { return create(duration_, endX_, endY_); }
    // Factors are undone by their inverse, not their negative: 2 gives 0.5. This needs factors
    // other than 0.
    ActionPtr reverse() const override { return create(duration_, 1 / endX_, 1 / endY_); }
    void startWithTarget(Node* t) override;
};

// Rotation about the z axis, or, with a 3D angle, about all three axes (tilted layers).
class RotateTo : public ActionInterval {
public:
    RotateTo(float d, Vec3 to) : ActionInterval(d), to_(to) {}
    static std::shared_ptr<RotateTo> create(float d, float degrees);
    static std::shared_ptr<RotateTo> create(float d, Vec3 degrees) { return std::make_shared<RotateTo>(d, degrees); }
    ActionPtr clone() const override { return create(duration_, to_); }
    void startWithTarget(Node* t) override;
    void update(float t) override;

protected:
    Vec3 to_, from_, delta_;
    bool only2D_ = false;
};

class RotateBy : public ActionInterval {
public:
    RotateBy(float d, Vec3 by) : ActionInterval(d), by_(by) {}
    // A single angle turns about z only: 90 becomes {0, 0, 90}.
    static std::shared_ptr<RotateBy> create(float d, float degrees) { return create(d, Vec3{0, 0, degrees}); }
    static std::shared_ptr<RotateBy> create(float d, Vec3 degrees) { return std::make_shared<RotateBy>(d, degrees); }
    ActionPtr clone() const override { return create(duration_, by_); }
    // Vec3 has no unary minus, so each axis is negated by hand.
    ActionPtr reverse() const override { return create(duration_, Vec3{-by_.x, -by_.y, -by_.z}); }
    void startWithTarget(Node* t) override;
    void update(float t) override;

protected:
    Vec3 by_, from_;
};

class SkewTo : public ActionInterval {
public:
    SkewTo(float d, float sx, float sy) : ActionInterval(d), endX_(sx), endY_(sy) {}
    static std::shared_ptr<SkewTo> create(float d, float sx, float sy) { return std::make_shared<SkewTo>(d, sx, sy); }
    ActionPtr clone() const override { return create(duration_, endX_, endY_); }
    void startWithTarget(Node* t) override;
    void update(float t) override;

protected:
    float endX_, endY_, startX_ = 0, startY_ = 0, deltaX_ = 0, deltaY_ = 0;
};

// Takes its angles as amounts to add, so reverse() negates them where ScaleBy inverts. As there,
// endX_ and endY_ must keep the values given, since clone() and reverse() read them.
class SkewBy : public SkewTo {
public:
    using SkewTo::SkewTo;
    static std::shared_ptr<SkewBy> create(float d, float sx, float sy) { return std::make_shared<SkewBy>(d, sx, sy); }
    ActionPtr clone() const override { return create(duration_, endX_, endY_); }
    ActionPtr reverse() const override { return create(duration_, -endX_, -endY_); }
    void startWithTarget(Node* t) override;
};

// --- colour ---------------------------------------------------------------------------------------
class TintTo : public ActionInterval {
public:
    TintTo(float d, Color3B to) : ActionInterval(d), to_(to) {}
    static std::shared_ptr<TintTo> create(float d, Color3B to) { return std::make_shared<TintTo>(d, to); }
    ActionPtr clone() const override { return create(duration_, to_); }
    void startWithTarget(Node* t) override;
    void update(float t) override;

protected:
    Color3B to_, from_;
};

// The changes are ints because they may be negative, which the unsigned 8-bit channels of Color3B
// cannot hold: -40 on red is undone by +40.
class TintBy : public ActionInterval {
public:
    TintBy(float d, int dr, int dg, int db) : ActionInterval(d), dr_(dr), dg_(dg), db_(db) {}
    static std::shared_ptr<TintBy> create(float d, int dr, int dg, int db) {
        return std::make_shared<TintBy>(d, dr, dg, db);
    }
    ActionPtr clone() const override { return create(duration_, dr_, dg_, db_); }
    ActionPtr reverse() const override { return create(duration_, -dr_, -dg_, -db_); }
    void startWithTarget(Node* t) override;
    void update(float t) override;

protected:
    int dr_, dg_, db_;
    Color3B from_;
};

class FadeTo : public ActionInterval {
public:
    FadeTo(float d, std::uint8_t to) : ActionInterval(d), to_(to) {}
    static std::shared_ptr<FadeTo> create(float d, std::uint8_t to) { return std::make_shared<FadeTo>(d, to); }
    ActionPtr clone() const override { return create(duration_, to_); }
    void startWithTarget(Node* t) override;
    void update(float t) override;

protected:
    std::uint8_t to_, from_ = 255;
};

// A fade to 255. Where the fade begins is not fixed by the constructor.
class FadeIn : public FadeTo {
public:
    explicit FadeIn(float d) : FadeTo(d, 255) {}
    static std::shared_ptr<FadeIn> create(float d) { return std::make_shared<FadeIn>(d); }
    ActionPtr clone() const override { return create(duration_); }
    // Defined out of line because FadeOut is not declared yet at this point; FadeOut can name
    // FadeIn inline. Show and Hide are split in the same way.
    ActionPtr reverse() const override;
};

class FadeOut : public FadeTo {
public:
    explicit FadeOut(float d) : FadeTo(d, 0) {}
    static std::shared_ptr<FadeOut> create(float d) { return std::make_shared<FadeOut>(d); }
    ActionPtr clone() const override { return create(duration_); }
    ActionPtr reverse() const override { return FadeIn::create(duration_); }
};

// Toggles visibility `blinks` times over the duration; ends with the visibility it started with.
class Blink : public ActionInterval {
public:
    Blink(float d, int blinks) : ActionInterval(d), blinks_(blinks) {}
    static std::shared_ptr<Blink> create(float d, int blinks) { return std::make_shared<Blink>(d, blinks); }
    ActionPtr clone() const override { return create(duration_, blinks_); }
    // Blinking ends in the visibility it began with, so the same action serves as its own reverse.
    ActionPtr reverse() const override { return clone(); }
    void startWithTarget(Node* t) override;
    void update(float t) override;
    void stop() override;

protected:
    int blinks_;
    bool originalVisible_ = true;
};

// Random offsets within `strength` (x and y) about where the node was; ends where it started.
class Shake : public ActionInterval {
public:
    Shake(float d, Vec2 strength) : ActionInterval(d), strength_(strength) {}
    static std::shared_ptr<Shake> create(float d, float strength) { return create(d, Vec2(strength, strength)); }
    static std::shared_ptr<Shake> create(float d, Vec2 strength) { return std::make_shared<Shake>(d, strength); }
    ActionPtr clone() const override { return create(duration_, strength_); }
    void startWithTarget(Node* t) override;
    void update(float t) override;
    void stop() override;

protected:
    Vec2 strength_, origin_;
};

// Does nothing to the node: update() is empty, and only the inherited clock runs. Its use is to
// take up time between the parts of a sequence.
class DelayTime : public ActionInterval {
public:
    using ActionInterval::ActionInterval;
    static std::shared_ptr<DelayTime> create(float d) { return std::make_shared<DelayTime>(d); }
    ActionPtr clone() const override { return create(duration_); }
    ActionPtr reverse() const override { return clone(); }
    void update(float) override {}
};

// --- instants -------------------------------------------------------------------------------------
class CallFunc : public ActionInstant {
public:
    explicit CallFunc(std::function<void()> f) : fn_(std::move(f)) {}
    static std::shared_ptr<CallFunc> create(std::function<void()> f) {
        return std::make_shared<CallFunc>(std::move(f));
    }
    // Copies the std::function: values captured by the lambda are duplicated, while captured
    // pointers and references still lead to the same objects, which must outlive the copies too.
    ActionPtr clone() const override { return create(fn_); }
    // A call has no opposite, so the reverse calls the same function again rather than giving
    // nullptr. CallFuncN does not override reverse() and so has none.
    ActionPtr reverse() const override { return clone(); }
    void update(float t) override;

private:
    std::function<void()> fn_;
};

// Calls with the target node.
class CallFuncN : public ActionInstant {
public:
    explicit CallFuncN(std::function<void(Node*)> f) : fn_(std::move(f)) {}
    static std::shared_ptr<CallFuncN> create(std::function<void(Node*)> f) {
        return std::make_shared<CallFuncN>(std::move(f));
    }
    ActionPtr clone() const override { return create(fn_); }
    void update(float t) override;

private:
    std::function<void(Node*)> fn_;
};

class Show : public ActionInstant {
public:
    static std::shared_ptr<Show> create() { return std::make_shared<Show>(); }
    ActionPtr clone() const override { return create(); }
    ActionPtr reverse() const override;
    void update(float t) override;
};

class Hide : public ActionInstant {
public:
    static std::shared_ptr<Hide> create() { return std::make_shared<Hide>(); }
    ActionPtr clone() const override { return create(); }
    ActionPtr reverse() const override { return Show::create(); }
    void update(float t) override;
};

// Overwrites the position without a record of the old one in its fields, hence no reverse().
class Place : public ActionInstant {
public:
    explicit Place(Vec2 p) : pos_(p) {}
    static std::shared_ptr<Place> create(Vec2 p) { return std::make_shared<Place>(p); }
    ActionPtr clone() const override { return create(pos_); }
    void update(float t) override;

private:
    Vec2 pos_;
};

// Removes the target from its parent (with cleanup unless told otherwise).
class RemoveSelf : public ActionInstant {
public:
    explicit RemoveSelf(bool cleanup = true) : cleanup_(cleanup) {}
    static std::shared_ptr<RemoveSelf> create(bool cleanup = true) { return std::make_shared<RemoveSelf>(cleanup); }
    ActionPtr clone() const override { return create(cleanup_); }
    void update(float t) override;

private:
    bool cleanup_;
};

// --- composition ----------------------------------------------------------------------------------
// Sequences and spawns: a list of parts, made and cloned alike.
template <class Derived>
class ActionGroup : public ActionInterval {
public:
    // Takes parts of different types, each converted to FiniteActionPtr. A single vector of parts
    // goes to the overload below, since a non-template wins when both match equally well.
    template <class... A>
    static std::shared_ptr<Derived> create(A... actions) {
        return std::make_shared<Derived>(std::vector<FiniteActionPtr>{actions...});
    }
    static std::shared_ptr<Derived> create(std::vector<FiniteActionPtr> actions) {
        return std::make_shared<Derived>(std::move(actions));
    }
    // Clones the parts too, because each carries its own run state and sharing them would make two
    // groups disturb each other. The copy's length comes from its constructor, so a duration set
    // later with setDuration() is not carried over.
    ActionPtr clone() const override {
        std::vector<FiniteActionPtr> copies;
        // The cast is unchecked: a FiniteTimeAction subclass must return a FiniteTimeAction from
        // clone().
        for (auto& a : actions_) copies.push_back(std::static_pointer_cast<FiniteTimeAction>(a->clone()));
        return create(std::move(copies));
    }

protected:
    // Null parts are dropped, so a caller may pass nullptr for an optional step, and later loops
    // can use each part without a test. The duration starts at 0 here; the parts are filtered
    // before the derived constructor's body runs.
    explicit ActionGroup(std::vector<FiniteActionPtr> actions) : ActionInterval(0), actions_(std::move(actions)) {
        std::erase(actions_, nullptr);
    }
    // In the order given, without nulls. The pointers are stored as they came, so a part should
    // not be put in a second group as well; give that one a clone.
    std::vector<FiniteActionPtr> actions_;
};

class Sequence : public ActionGroup<Sequence> {
public:
    explicit Sequence(std::vector<FiniteActionPtr> actions);
    ActionPtr reverse() const override;
    void startWithTarget(Node* t) override;
    void update(float t) override;
    void stop() override;

private:
    std::vector<double> starts_;
    std::size_t current_ = 0;
    bool currentStarted_ = false;
};

class Spawn : public ActionGroup<Spawn> {
public:
    explicit Spawn(std::vector<FiniteActionPtr> actions);
    ActionPtr reverse() const override;
    void startWithTarget(Node* t) override;
    void update(float t) override;
    void stop() override;

private:
    std::vector<bool> finished_;
};

class Repeat : public ActionInterval {
public:
    Repeat(FiniteActionPtr inner, unsigned times);
    static std::shared_ptr<Repeat> create(FiniteActionPtr inner, unsigned times) {
        return std::make_shared<Repeat>(std::move(inner), times);
    }
    ActionPtr clone() const override;
    ActionPtr reverse() const override;
    void startWithTarget(Node* t) override;
    void update(float t) override;
    void stop() override;
    // Counts rounds instead of time. With times_ at 0 it is done from the start, as 0 >= 0.
    bool isDone() const override { return done_ >= times_; }

private:
    FiniteActionPtr inner_;
    unsigned times_, done_ = 0;
};

// Derives from Action directly, having no duration, so the type system keeps it out of sequences,
// spawns and Repeat, which accept only finite actions.
class RepeatForever : public Action {
public:
    explicit RepeatForever(std::shared_ptr<ActionInterval> inner) : inner_(std::move(inner)) {}
    static std::shared_ptr<RepeatForever> create(std::shared_ptr<ActionInterval> inner) {
        return std::make_shared<RepeatForever>(std::move(inner));
    }
    ActionPtr clone() const override;
    ActionPtr reverse() const override;
    void startWithTarget(Node* t) override;
    void step(float dt) override;
    // Never finishes by itself; whoever runs it has to end it.
    bool isDone() const override { return false; }
    void stop() override;
    // The pointer is borrowed and stays valid only while something, normally this action, holds
    // the inner one.
    ActionInterval* inner() const { return inner_.get(); }

private:
    std::shared_ptr<ActionInterval> inner_;
};

// Runs the inner action `speed` times as fast; the speed may change while it runs.
class Speed : public Action {
public:
    Speed(std::shared_ptr<Action> inner, float speed) : inner_(std::move(inner)), speed_(speed) {}
    static std::shared_ptr<Speed> create(std::shared_ptr<Action> inner, float speed) {
        return std::make_shared<Speed>(std::move(inner), speed);
    }
    // Copies the speed in force now, not the one first given. The inner action is dereferenced
    // here and in step() and isDone(), so it must not be null.
    ActionPtr clone() const override { return create(inner_->clone(), speed_); }
    void startWithTarget(Node* t) override;
    // Scales the time passed on: 0.1 s at speed 2 advances the inner action by 0.2 s, and speed 0
    // holds it still. A new speed affects later steps only, so progress already made does not
    // jump.
    void step(float dt) override { inner_->step(dt * speed_); }
    // The inner action decides, so wrapping a RepeatForever gives a Speed that never ends.
    bool isDone() const override { return inner_->isDone(); }
    void stop() override;
    void setSpeed(float s) { speed_ = s; }
    float getSpeed() const { return speed_; }

private:
    std::shared_ptr<Action> inner_;
    float speed_;
};

}  // namespace engine
