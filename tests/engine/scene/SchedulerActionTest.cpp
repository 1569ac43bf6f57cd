/*
 * Steps a real scene through chosen spans of time and checks what timers, actions, easing curves
 * and frame pacing have done by then. Scene tests hang nodes under the running scene, attach
 * timers or actions, and call frame(), which moves the manual clock and runs one pass of the main
 * loop, so results follow from the steps given and not from wall time. A table of actions shares
 * one test body that looks only at end states, while separate tests look at the motion in between.
 * The easing and pacer tests use no scene and pass in their own times. Later checks in a test
 * build on the time and node state left by earlier frames.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "SceneTestSupport.h"
#include "engine/platform/Random.h"
#include "engine/scene/Action.h"
#include "engine/scene/Ease.h"
#include "engine/scene/FramePacing.h"
#include "engine/scene/Sprite.h"

using namespace engine;
using scenetest::SceneTest;

namespace {
// Records its own updates in a list shared with other tickers, so the list shows the order of
// calls across nodes. The list is borrowed and must be set before the first update, which uses the
// pointer without a check.
class Ticker : public Node {
public:
    std::vector<std::string>* log = nullptr;
    std::string id;
    void update(float dt) override {
        // Rounds before the cast, since a step a hair under 16 ms would otherwise be cut to 15.
        log->push_back(id + ":" + std::to_string(static_cast<int>(std::lround(dt * 1000))));
    }
};
}  // namespace

// --- scheduler ------------------------------------------------------------------------------------

TEST_F(SceneTest, IntervalTimersHonourRepeatAndDelay) {
    auto n = Node::create();
    scene->addChild(n);
    std::vector<float> fired;
    n->schedule([&](float dt) { fired.push_back(dt); }, "rep", 0.5f, 2, 1.0f);  // after 1 s, then 2 more
    // Ends at 0.9 s, just short of the 1 s delay; the next 0.1 s reaches it.
    frame(0.9f);
    EXPECT_TRUE(fired.empty());
    frame(0.1f);
    EXPECT_EQ(fired.size(), 1u);
    // The first repeat is due half a second after the first call, at 1.5 s, and this frame stops
    // at 1.4 s.
    frame(0.4f);
    EXPECT_EQ(fired.size(), 1u);
    frame(0.1f);
    EXPECT_EQ(fired.size(), 2u);
    // A long frame catches up, but the count still ends it.
    frame(5);
    // Five seconds hold ten intervals of 0.5 s, but only one repeat is left, so the total is 1 + 2
    // = 3.
    EXPECT_EQ(fired.size(), 3u);
    // A timer that has used up its repeats gives up its key without being unscheduled.
    EXPECT_FALSE(n->isScheduled("rep"));
}

TEST_F(SceneTest, OneShotAndPerFrameTimers) {
    auto n = Node::create();
    scene->addChild(n);
    int once = 0, every = 0;
    // Due at 0.3 s of a run of 0.5 s, so the frames left over would show a second call.
    n->scheduleOnce([&](float) { ++once; }, "once", 0.3f);
    // With no interval given the timer fires once per frame, hence five calls for five frames.
    n->schedule([&](float) { ++every; }, "frame");
    for (int i = 0; i < 5; ++i) frame(0.1f);
    EXPECT_EQ(once, 1);
    EXPECT_EQ(every, 5);
    EXPECT_FALSE(n->isScheduled("once"));
    EXPECT_TRUE(n->isScheduled("frame"));
}

TEST_F(SceneTest, TimersAreKeyedPerNode) {
    auto a = Node::create(), b = Node::create();
    scene->addChild(a);
    scene->addChild(b);
    std::string log;
    a->schedule([&](float) { log += "a1"; }, "k", 0.1f);
    a->schedule([&](float) { log += "a2"; }, "k", 0.1f);  // same key: replaces
    b->schedule([&](float) { log += "b"; }, "k", 0.1f);   // same key, other node
    frame(0.1f);
    // Pins the order as well: both timers are due in this frame and a's, scheduled first, runs
    // first.
    EXPECT_EQ(log, "a2b");
    // Drops the key on this node alone; b's timer of the same key goes on and adds the last "b".
    a->unschedule("k");
    frame(0.1f);
    EXPECT_EQ(log, "a2bb");
}

TEST_F(SceneTest, CallbacksMayUnscheduleAndRemoveTheirOwnNode) {
    auto n = Node::create();
    auto other = Node::create();
    scene->addChild(n);
    scene->addChild(other);
    int selfCount = 0, otherCount = 0;
    // Cancels two timers in the middle of the pass that is running them: its own, and one that is
    // due in the same frame but has not had its turn. The second must be skipped, so otherCount
    // stays 0. This relies on n's timer being scheduled first and so running first.
    n->schedule(
        [&](float) {
            ++selfCount;
            n->unschedule("self");
            other->unschedule("other");
        },
        "self", 0.1f);
    other->schedule([&](float) { ++otherCount; }, "other", 0.1f);
    frame(0.1f);
    frame(0.1f);
    EXPECT_EQ(selfCount, 1);
    EXPECT_EQ(otherCount, 0);

    std::weak_ptr<Node> weak = n;
    int after = 0;
    n->schedule(
        [&, raw = n.get()](float) {
            raw->removeFromParent();
            // Reaches its capture after the node has left the scene, so the callback itself has to
            // outlive the removal until it returns.
            ++after;
        },
        "bye", 0.1f);
    n.reset();  // only the scene holds it now
    frame(0.1f);
    // A second frame would raise the count to 2 if the timer had survived its node.
    frame(0.1f);
    EXPECT_EQ(after, 1);
    EXPECT_TRUE(weak.expired());
}

TEST_F(SceneTest, PerFrameUpdatesRunByPriorityWithTheFrameTime) {
    std::vector<std::string> log;
    auto late = std::make_shared<Ticker>(), early = std::make_shared<Ticker>();
    late->log = early->log = &log;
    late->id = "late";
    early->id = "early";
    // The late node is added and scheduled first, so only the priority can put the early one
    // ahead.
    scene->addChild(late);
    scene->addChild(early);
    // Lower numbers run first: -1 before 5.
    late->scheduleUpdate(5);
    early->scheduleUpdate(-1);
    frame(0.016f);
    EXPECT_EQ(log, (std::vector<std::string>{"early:16", "late:16"}));
    late->unscheduleUpdate();
    frame(0.02f);
    EXPECT_EQ(log.back(), "early:20");
    // Two entries from the first frame and one from the second; the unscheduled node adds none.
    EXPECT_EQ(log.size(), 3u);
}

// --- actions: end states and timing ---------------------------------------------------------------

struct ActionCase {
    // Also becomes the suffix of the generated test name, so it must be unique and made of
    // characters googletest accepts there, which rules out spaces.
    const char* name;
    // A factory and not a finished action, so that the action is built inside the test body, after
    // SetUp has reset the engine, and not when the table is registered.
    std::function<ActionPtr()> make;
    std::function<void(Node&)> check;  // after the action's whole duration
};

class ActionEndState : public SceneTest, public ::testing::WithParamInterface<ActionCase> {};

TEST_P(ActionEndState, ReachesItsEndState) {
    auto n = Sprite::create();
    // The relative cases below add to this start: a move by (5, -5) has to end at (15, 15).
    n->setPosition(10, 20);
    n->setContentSize({10, 10});
    scene->addChild(n);
    n->runAction(GetParam().make());
    // Ten steps of 0.1 s and one of 0.05 s make 1.05 s. The extra step absorbs float rounding in
    // the sum, so an action of 1 s has surely ended; a new case must not need more clock time than
    // that.
    for (int i = 0; i < 10; ++i) frame(0.1f);
    frame(0.05f);
    GetParam().check(*n);
    // An action that has ended must also have left its node, not just stopped moving it.
    EXPECT_EQ(n->getNumberOfRunningActions(), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Actions, ActionEndState,
    ::testing::Values(
        ActionCase{"MoveTo",
                   [] {
                       return MoveTo::create(1, {100, 200});
                   },
                   [](Node& n) { EXPECT_EQ(n.getPosition(), Vec2(100, 200)); }},
        ActionCase{"MoveBy",
                   [] {
                       return MoveBy::create(1, {5, -5});
                   },
                   [](Node& n) {
                       EXPECT_NEAR(n.getPosition().x, 15, 1e-3);
                       EXPECT_NEAR(n.getPosition().y, 15, 1e-3);
                   }},
        ActionCase{"ScaleTo", [] { return ScaleTo::create(1, 2, 3); },
                   [](Node& n) {
                       EXPECT_FLOAT_EQ(n.getScaleX(), 2);
                       EXPECT_FLOAT_EQ(n.getScaleY(), 3);
                   }},
        ActionCase{"ScaleBy", [] { return Sequence::create(ScaleTo::create(0.5f, 2), ScaleBy::create(0.5f, 1.5f)); },
                   [](Node& n) { EXPECT_FLOAT_EQ(n.getScale(), 3); }},
        ActionCase{"RotateTo", [] { return RotateTo::create(1, 90); },
                   [](Node& n) { EXPECT_FLOAT_EQ(n.getRotation(), 90); }},
        ActionCase{"RotateBy", [] { return RotateBy::create(1, 720); },
                   [](Node& n) { EXPECT_FLOAT_EQ(n.getRotation(), 720); }},
        ActionCase{"Rotate3D",
                   [] {
                       return RotateBy::create(1, Vec3{-30, 0, 0});
                   },
                   [](Node& n) { EXPECT_FLOAT_EQ(n.getRotation3D().x, -30); }},
        ActionCase{"SkewTo", [] { return SkewTo::create(1, 10, 20); },
                   [](Node& n) {
                       EXPECT_FLOAT_EQ(n.getSkewX(), 10);
                       EXPECT_FLOAT_EQ(n.getSkewY(), 20);
                   }},
        ActionCase{"SkewBy", [] { return SkewBy::create(1, -10, 5); },
                   [](Node& n) {
                       EXPECT_FLOAT_EQ(n.getSkewX(), -10);
                       EXPECT_FLOAT_EQ(n.getSkewY(), 5);
                   }},
        ActionCase{"TintTo",
                   [] {
                       return TintTo::create(1, {0, 0, 0});
                   },
                   [](Node& n) { EXPECT_EQ(n.getColor(), Color3B::black()); }},
        ActionCase{"TintBy", [] { return TintBy::create(1, -55, -255, 0); },
                   [](Node& n) {
                       // Added per channel to the white start: 255 - 55 = 200, 255 - 255 = 0, 255
                       // + 0 = 255.
                       EXPECT_EQ(n.getColor(), (Color3B{200, 0, 255}));
                   }},
        ActionCase{"FadeOut", [] { return FadeOut::create(1); }, [](Node& n) { EXPECT_EQ(n.getOpacity(), 0); }},
        ActionCase{"FadeInAfterOut", [] { return Sequence::create(FadeOut::create(0.5f), FadeIn::create(0.5f)); },
                   [](Node& n) { EXPECT_EQ(n.getOpacity(), 255); }},
        ActionCase{"FadeTo", [] { return FadeTo::create(1, 190); }, [](Node& n) { EXPECT_EQ(n.getOpacity(), 190); }},
        ActionCase{"Blink", [] { return Blink::create(1, 3); }, [](Node& n) { EXPECT_TRUE(n.isVisible()); }},
        ActionCase{"Hide", [] { return Hide::create(); }, [](Node& n) { EXPECT_FALSE(n.isVisible()); }},
        ActionCase{"ShowAfterHide", [] { return Sequence::create(Hide::create(), Show::create()); },
                   [](Node& n) { EXPECT_TRUE(n.isVisible()); }},
        ActionCase{"Place",
                   [] {
                       return Place::create({1, 2});
                   },
                   [](Node& n) { EXPECT_EQ(n.getPosition(), Vec2(1, 2)); }},
        ActionCase{"JumpBy",
                   [] {
                       return JumpBy::create(1, {30, 0}, 50, 3);
                   },
                   [](Node& n) {
                       // Only the offset remains at the end: x is 10 + 30 = 40 and y is back at
                       // 20, with nothing left over from the hops.
                       EXPECT_NEAR(n.getPosition().x, 40, 1e-3);
                       EXPECT_NEAR(n.getPosition().y, 20, 1e-3);
                   }},
        ActionCase{"JumpTo",
                   [] {
                       return JumpTo::create(1, {0, 0}, 50, 2);
                   },
                   [](Node& n) {
                       EXPECT_NEAR(n.getPosition().x, 0, 1e-3);
                       EXPECT_NEAR(n.getPosition().y, 0, 1e-3);
                   }},
        ActionCase{"Shake", [] { return Shake::create(1, 8); },
                   [](Node& n) { EXPECT_EQ(n.getPosition(), Vec2(10, 20)); }},
        ActionCase{"RepeatMoveBy",
                   [] {
                       // Four rounds of 0.25 s fill the second and each adds 1, so x ends at 10 +
                       // 4 = 14.
                       return Repeat::create(MoveBy::create(0.25f, {1, 0}), 4);
                   },
                   [](Node& n) { EXPECT_NEAR(n.getPosition().x, 14, 1e-3); }},
        ActionCase{"SpawnMoveAndFade",
                   [] {
                       // The parts differ in length: the fade is over at 0.5 s and its opacity of
                       // 0 has to hold until the move ends at 1 s.
                       return Spawn::create(MoveTo::create(1, {0, 0}), FadeTo::create(0.5f, 0));
                   },
                   [](Node& n) {
                       EXPECT_EQ(n.getPosition(), Vec2(0, 0));
                       EXPECT_EQ(n.getOpacity(), 0);
                   }},
        ActionCase{"SpeedDoubles",
                   [] {
                       // Two seconds of movement at speed 2 take one second of the clock, which is
                       // why this fits the shared run.
                       return Speed::create(MoveBy::create(2, {10, 0}), 2);
                   },
                   [](Node& n) { EXPECT_NEAR(n.getPosition().x, 20, 1e-3); }},
        ActionCase{"EaseKeepsTheEnd",
                   [] {
                       // This curve goes past 1 on its way, so the exact comparison shows that the
                       // overshoot does not leak into the final position.
                       return EaseBackOut(MoveTo::create(1, {50, 50}));
                   },
                   [](Node& n) { EXPECT_EQ(n.getPosition(), Vec2(50, 50)); }},
        ActionCase{"ReverseOfMoveBy",
                   [] {
                       auto there = MoveBy::create(0.5f, {7, 7});
                       // The cast is needed because reverse() returns a pointer type that Sequence
                       // does not take as it is. It is unchecked and holds only for actions whose
                       // reverse is finite too. The path is 10 to 17 and back to 10.
                       return Sequence::create(there, std::static_pointer_cast<FiniteTimeAction>(there->reverse()));
                   },
                   [](Node& n) { EXPECT_NEAR(n.getPosition().x, 10, 1e-3); }}),
    [](const ::testing::TestParamInfo<ActionCase>& i) { return std::string(i.param.name); });

TEST_F(SceneTest, IntervalActionsInterpolateWithTheClock) {
    auto n = Node::create();
    scene->addChild(n);
    n->runAction(MoveTo::create(2, {100, 0}));
    frame(0.5f);
    // 0.5 s of 2 s is a quarter of the way; the next frame brings it to 1.5 s, three quarters.
    EXPECT_NEAR(n->getPosition().x, 25, 1e-3);
    frame(1.0f);
    EXPECT_NEAR(n->getPosition().x, 75, 1e-3);

    // Blink 2 times in 1 s: hidden in the first half of each slice.
    auto b = Node::create();
    scene->addChild(b);
    b->runAction(Blink::create(1, 2));
    // Two blinks in 1 s give slices of 0.5 s. At 0.1 s the node is in the hidden half; at 0.3 s it
    // is past 0.25 s and shown.
    frame(0.1f);
    EXPECT_FALSE(b->isVisible());
    frame(0.2f);
    EXPECT_TRUE(b->isVisible());

    // Shake stays within its strength.
    Random::seed(7);
    auto s = Node::create();
    s->setPosition(100, 100);
    scene->addChild(s);
    s->runAction(Shake::create(1, Vec2(5, 3)));
    // Nine frames stop at 0.9 s, so the checks see a shake still under way and not its reset at
    // the end.
    for (int i = 0; i < 9; ++i) {
        frame(0.1f);
        // Each axis has its own limit, 5 and 3, with 0.001 added for float rounding.
        EXPECT_LE(std::abs(s->getPosition().x - 100), 5.001f);
        EXPECT_LE(std::abs(s->getPosition().y - 100), 3.001f);
    }
}

TEST_F(SceneTest, SequenceRunsPartsInTurnAndCallsAtTheirMoment) {
    auto n = Node::create();
    scene->addChild(n);
    std::vector<std::string> log;
    n->runAction(Sequence::create(CallFunc::create([&] { log.push_back("start"); }), DelayTime::create(0.3f),
                                  CallFunc::create([&] { log.push_back("mid"); }), MoveBy::create(0.2f, {10, 0}),
                                  CallFunc::create([&] { log.push_back("end"); })));
    frame(0.1f);
    EXPECT_EQ(log, (std::vector<std::string>{"start"}));
    // Now at 0.35 s: the delay ended at 0.3 s and the 0.05 s left over goes to the move in the
    // same frame, a quarter of its 0.2 s, so x is 2.5.
    frame(0.25f);
    EXPECT_EQ(log, (std::vector<std::string>{"start", "mid"}));
    EXPECT_NEAR(n->getPosition().x, 2.5, 1e-3);
    // Reaches 0.5 s, the sum of delay and move, so the last call comes in the frame that ends the
    // move.
    frame(0.15f);
    EXPECT_EQ(log, (std::vector<std::string>{"start", "mid", "end"}));
    EXPECT_EQ(n->getNumberOfRunningActions(), 0u);
}

TEST_F(SceneTest, RepeatForeverCarriesTheRemainderIntoTheNextRound) {
    auto n = Node::create();
    scene->addChild(n);
    int calls = 0;
    n->runAction(RepeatForever::create(Sequence::create(DelayTime::create(0.5f), CallFunc::create([&] { ++calls; }))));
    frame(0.7f);
    EXPECT_EQ(calls, 1);
    // The first round ended at 0.5 s and passed on 0.2 s; with this 0.3 s the second round is
    // complete. Had the remainder been dropped, the count would still be 1.
    frame(0.3f);
    EXPECT_EQ(calls, 2);
    frame(10);
    // Even a frame spanning many rounds leaves the loop running; the number of calls is not
    // checked here.
    EXPECT_EQ(n->getNumberOfRunningActions(), 1u);
}

TEST_F(SceneTest, ActionsStopPauseAndResumeByTag) {
    auto n = Node::create();
    scene->addChild(n);
    auto move = MoveBy::create(1, {10, 0});
    move->setTag(1);
    auto turn = RotateBy::create(1, 90);
    turn->setTag(2);
    n->runAction(move);
    n->runAction(turn);
    EXPECT_TRUE(n->isActionRunning(1));
    frame(0.2f);
    n->pauseActionsByTag(1);
    frame(0.2f);
    // The move got only the first 0.2 s, while the turn got 0.4 s, 0.4 * 90 = 36.
    EXPECT_NEAR(n->getPosition().x, 2, 1e-3);
    EXPECT_NEAR(n->getRotation(), 36, 1e-3);
    EXPECT_TRUE(n->isActionRunning(1));  // paused still counts as running
    n->resumeActionsByTag(1);
    frame(0.2f);
    // Goes on from 2 to 4: the paused time is not made up.
    EXPECT_NEAR(n->getPosition().x, 4, 1e-3);
    n->stopActionByTag(2);
    EXPECT_FALSE(n->isActionRunning(2));
    frame(0.2f);
    // Stopped at 0.6 s, so the angle stays at 54 through the last frame.
    EXPECT_NEAR(n->getRotation(), 54, 1e-3);
    n->stopAllActions();
    EXPECT_EQ(n->getNumberOfRunningActions(), 0u);
}

TEST_F(SceneTest, RemoveSelfEndsTheNodeAndItsSequence) {
    auto parent = Node::create();
    scene->addChild(parent);
    std::weak_ptr<Node> weak;
    int after = 0;
    {
        // The block ends the local ownership, leaving the parent as the holder, so the node loses
        // that holder in the middle of its own action.
        auto n = Node::create();
        weak = n;
        parent->addChild(n);
        n->runAction(
            Sequence::create(DelayTime::create(0.1f), RemoveSelf::create(), CallFunc::create([&] { ++after; })));
    }
    // One frame covers the delay, the removal and the moment the call would be due, so the removal
    // has to cut the sequence short at once.
    frame(0.2f);
    EXPECT_TRUE(weak.expired());
    EXPECT_EQ(parent->getChildrenCount(), 0u);
    EXPECT_EQ(after, 0);  // stopped with its node
}

TEST_F(SceneTest, SpeedCanChangeWhileRunning) {
    auto n = Node::create();
    scene->addChild(n);
    auto speed = Speed::create(MoveBy::create(1, {100, 0}), 0.5f);
    n->runAction(speed);
    frame(0.4f);
    // 0.4 s at half speed is 0.2 s of movement, 20 of 100.
    EXPECT_NEAR(n->getPosition().x, 20, 1e-3);
    speed->setSpeed(2);
    frame(0.2f);
    // Adds 0.2 s at double speed, 0.4 s of movement, to the 0.2 s already done: 60. The new speed
    // does not rescale the past.
    EXPECT_NEAR(n->getPosition().x, 60, 1e-3);
}

TEST(Ease, KeyPoints) {
    struct Case {
        const char* name;
        std::function<float(float)> f;
        // The expected value at 0.5, worked out from the curve's formula: back in gives 0.125 *
        // (2.70158 - 3.40316), about -0.088, and rate out with 2 gives the square root of 0.5,
        // about 0.707. Curves called with a second argument are wrapped in a lambda to fit the
        // one-argument type.
        float mid;
    };
    const Case cases[] = {
        {"sineIn", ease::sineIn, 1 - std::cos(3.14159265f / 4)},
        {"sineOut", ease::sineOut, std::sin(3.14159265f / 4)},
        {"sineInOut", ease::sineInOut, 0.5f},
        {"expIn", ease::exponentialIn, std::pow(2.f, -5)},
        {"expOut", ease::exponentialOut, 1 - std::pow(2.f, -5)},
        {"expInOut", ease::exponentialInOut, 0.5f},
        {"rateIn2", [](float t) { return ease::rateIn(t, 2); }, 0.25f},
        {"rateOut2", [](float t) { return ease::rateOut(t, 2); }, std::sqrt(0.5f)},
        {"rateInOut2", [](float t) { return ease::rateInOut(t, 2); }, 0.5f},
        {"backIn", ease::backIn, 0.125f * (2.70158f - 2 * 1.70158f)},
        {"backOut", ease::backOut, 1 - 0.125f * (2.70158f - 2 * 1.70158f)},
        {"backInOut", ease::backInOut, 0.5f},
        {"decelerate", [](float t) { return ease::decelerate(t); }, 0.75f},
    };
    for (auto& c : cases) {
        EXPECT_NEAR(c.f(0), 0, 1e-3) << c.name;
        EXPECT_NEAR(c.f(1), 1, 1e-3) << c.name;
        EXPECT_NEAR(c.f(0.5f), c.mid, 1e-3) << c.name;
    }
    // Back eases overshoot: below 0 early for "in", above 1 late for "out".
    EXPECT_LT(ease::backIn(0.2f), 0);
    EXPECT_GT(ease::backOut(0.8f), 1);
}

TEST_F(SceneTest, EasedActionFollowsItsCurve) {
    auto n = Node::create();
    scene->addChild(n);
    n->runAction(EaseIn(MoveTo::create(1, {100, 0}), 2));
    frame(0.5f);
    // Rate 2 squares the progress: 0.5 * 0.5 = 0.25 of 100.
    EXPECT_NEAR(n->getPosition().x, 25, 1e-2);
    // Checks only that an eased action has a reverse, not how that one moves.
    auto r = EaseSineOut(MoveBy::create(1, {10, 0}))->reverse();
    ASSERT_NE(r, nullptr);
}

// --- pacing of a screen at rest -------------------------------------------------------------------

TEST_F(SceneTest, OnlyEndlessLoopsAndMarkedPartsLeaveAFrameAtRest) {
    auto base = Node::create(), car = Node::create(), hud = Node::create();
    scene->addChild(base);
    base->addChild(car);
    scene->addChild(hud);
    EXPECT_EQ(ambientMarks(), 0u);
    // The mark covers what lies below the node too, which is why the car's move does not count
    // later on.
    markAmbient(base);
    markAmbient(base);  // marked once
    EXPECT_EQ(ambientMarks(), 1u);
    car->runAction(MoveBy::create(5, {100, 0}));                     // under the mark
    hud->runAction(RepeatForever::create(RotateBy::create(1, 90)));  // an endless loop
    frame(0.1f);
    // Two actions were stepped in this frame, yet neither counts as lively: one is below a mark,
    // the other is an endless loop.
    EXPECT_EQ(livelyActionsStepped(), 0u);
    // Runs on the same node as the endless loop, which shows that liveliness is judged per action
    // and not per node.
    hud->runAction(MoveBy::create(0.25f, {10, 0}));
    frame(0.1f);
    EXPECT_EQ(livelyActionsStepped(), 1u);
    // The move stands at 0.1 s of 0.25 s, so this step carries it past its end.
    frame(0.2f);  // the move ends in this frame: it still moved
    EXPECT_EQ(livelyActionsStepped(), 1u);
    frame(0.1f);
    EXPECT_EQ(livelyActionsStepped(), 0u);
    // A node taken off its marked parent counts again; a mark leaves with its node or the scene.
    car->removeFromParent();
    // The new parent has no mark, so the kind of move that counted 0 under base now counts 1.
    hud->addChild(car);
    car->runAction(MoveBy::create(5, {100, 0}));
    frame(0.1f);
    EXPECT_EQ(livelyActionsStepped(), 1u);
    // The local pointer still holds the node, so the count drops because it left the scene and not
    // because it was destroyed.
    base->removeFromParent();
    EXPECT_EQ(ambientMarks(), 0u);
    // Destroying the node afterwards must not take the same mark off a second time.
    base.reset();
    EXPECT_EQ(ambientMarks(), 0u);
}

TEST(FramePacer, SlowsOnlyAfterAQuietSecondAndSpeedsUpAtOnce) {
    FramePacer pacer;
    EXPECT_EQ(pacer.intervalMs(0), FramePacer::kAmbientIntervalMs);  // nothing lively yet
    pacer.noteLively(10);
    struct Step {
        double at;
        bool lively;
        int interval;
    };
    // Measured from the last lively moment, at first 10: 10.5 is too soon, and 11.0 is exactly one
    // second and already counts as quiet. The lively frame at 11.5 restores the busy pace at once
    // and restarts the wait, so 12.4 is still busy and 12.5 is not.
    const Step steps[] = {{10.5, false, FramePacer::kBusyIntervalMs},
                          {11.0, false, FramePacer::kAmbientIntervalMs},
                          {11.5, true, FramePacer::kBusyIntervalMs},
                          {12.4, false, FramePacer::kBusyIntervalMs},
                          {12.5, false, FramePacer::kAmbientIntervalMs}};
    for (const auto& s : steps) {
        pacer.noteFrame(s.at, s.lively);
        EXPECT_EQ(pacer.intervalMs(s.at), s.interval) << "at " << s.at;
    }
}

TEST(FramePacer, AtRestCostlyFramesComeLessOftenAndBusyOnesAsBefore) {
    // The smoothed cost of the frames at rest sets the pace: within the budget at 30 a second, above it slower,
    // never slower than 12.5; frames before the screen settles and lively frames do not count.
    struct Case {
        double costMs;
        int interval;
    };
    // Between the limits the interval is 25 times the cost: 1.6 ms gives 40 and 2.0 ms gives 50.
    // For 1.2 ms that would be 30, below the 33 ms ambient pace, which therefore holds; 9 ms would
    // give 225 and is capped.
    const Case cases[] = {{0.5, FramePacer::kAmbientIntervalMs},
                          {1.2, FramePacer::kAmbientIntervalMs},
                          {1.6, 40},
                          {2.0, 50},
                          {9.0, FramePacer::kSlowestRestIntervalMs}};
    for (const auto& c : cases) {
        FramePacer pacer;
        pacer.noteLively(0);
        pacer.noteFrame(0.5, false, 0.050);  // not at rest yet: its cost is not the rest's
        // Exactly one second after the lively note, so the frames of the loop below all count as
        // at rest.
        double t = 1.0;
        // Many equal frames let the smoothed cost settle on the given one, as the intervals are
        // compared exactly.
        for (int i = 0; i < 200; ++i, t += 0.033) pacer.noteFrame(t, false, c.costMs / 1000);
        EXPECT_EQ(pacer.intervalMs(t), c.interval) << c.costMs << " ms a frame";
        pacer.noteFrame(t, true, 0.050);
        EXPECT_EQ(pacer.intervalMs(t), FramePacer::kBusyIntervalMs) << "lively, at " << c.costMs << " ms a frame";
    }
}

TEST(FramePacer, AScreenThatDrawsNothingIsLookedAtLessOftenUntilItDrawsOrIsTouched) {
    struct Step {
        double at;
        bool lively, drawn;
        int interval;
    };
    // Lively frames (a screen that marks nothing) that draw nothing: still once enough of them came a second
    // after the last touch; a drawn frame or a touch brings the pace back.
    const Step steps[] = {{0.1, true, false, FramePacer::kBusyIntervalMs},
                          {0.9, true, false, FramePacer::kBusyIntervalMs},
                          {1.2, true, false, FramePacer::kStillIntervalMs},
                          {1.3, true, true, FramePacer::kBusyIntervalMs},
                          {1.4, false, false, FramePacer::kStillIntervalMs}};
    // One pacer goes through all the steps, so each row starts from the state the row before it
    // left.
    FramePacer pacer;
    pacer.noteLively(0);
    for (const auto& s : steps) {
        // Up to `at`, kStillFrames frames like this one.
        for (int i = 0; i < FramePacer::kStillFrames; ++i) pacer.noteFrame(s.at, s.lively, 0.001, s.drawn);
        // At 0.1 and 0.9 the touch at 0 is less than a second old, so the pace stays busy though
        // nothing is drawn. At 1.2 it is still although lively frames came at 0.9: they do not
        // renew the touch. The last row shows that the still pace also takes the place of the
        // ambient one.
        EXPECT_EQ(pacer.intervalMs(s.at), s.interval) << "at " << s.at;
    }
    pacer.noteLively(2.0);  // a touch while still
    // The touch alone restores the pace, before any new frame is noted.
    EXPECT_EQ(pacer.intervalMs(2.0), FramePacer::kBusyIntervalMs);
}

TEST_F(SceneTest, TimersKeepRealTimeAtTheSlowerPace) {
    auto n = Node::create();
    scene->addChild(n);
    int fired = 0;
    n->schedule([&](float) { ++fired; }, "second", 1.0f);
    auto spin = RepeatForever::create(RotateBy::create(1, 360));
    n->runAction(spin);
    // Frames 33 ms apart: after one second of the clock the timer has fired once and the loop has turned
    // once, as at 16 ms a frame.
    int frames = 0;
    // The small margin keeps rounding in the summed steps from adding a frame when the clock
    // stands at one second.
    while (clock->monotonicSeconds() < 1.0 - 1e-9) {
        clock->advance(FramePacer::kAmbientIntervalMs / 1000.0);
        director().mainLoop();
        ++frames;
    }
    // Thirty steps of 33 ms reach only 0.99 s; the next one ends at 1.023 s.
    EXPECT_EQ(frames, 31);
    EXPECT_EQ(fired, 1);
    // At 1.023 s the loop has turned about 368.28 degrees, which leaves 8.28 after a full turn,
    // the same as 360 * 0.023. Losing the remainder between rounds would show here; the half
    // degree allows for summed float error.
    EXPECT_NEAR(std::fmod(n->getRotation(), 360.f), 360.f * static_cast<float>(clock->monotonicSeconds() - 1.0), 0.5f);
}
