/*
 * Pairs an interval action with a curve that bends its progress. The functions in ease are the
 * curves, some with a rate or factor beside the time; EaseAction is an interval action itself and
 * holds the wrapped one together with its curve. The Ease functions at the end take an action and
 * hand back such a pair, which can stand wherever an interval action is expected.
 */
#pragma once
// Easing: a curve from 0..1 to 0..1 (back eases overshoot) wrapped around an interval action.
#include <functional>
#include <memory>

#include "engine/scene/Action.h"

namespace engine {

namespace ease {
float sineIn(float t);
float sineOut(float t);
float sineInOut(float t);
float exponentialIn(float t);
float exponentialOut(float t);
float exponentialInOut(float t);
float rateIn(float t, float rate);   // t^rate
// By these formulas, t = 0.5 with rate 2 gives 0.707 here and 0.25 in rateIn; the exponent needs a
// rate other than 0.
float rateOut(float t, float rate);  // t^(1/rate)
float rateInOut(float t, float rate);
float backIn(float t);
float backOut(float t);
float backInOut(float t);
float decelerate(float t, float factor = 1);  // 1 - (1 - t)^(2 factor)
}  // namespace ease

class EaseAction : public ActionInterval {
public:
    using Curve = std::function<float(float)>;
    EaseAction(std::shared_ptr<ActionInterval> inner, Curve curve);
    ActionPtr clone() const override;
    ActionPtr reverse() const override;
    void startWithTarget(Node* t) override;
    void update(float t) override;
    void stop() override;
    // A borrowed pointer: the action keeps its share of the ownership.
    ActionInterval* inner() const { return inner_.get(); }

protected:
    std::shared_ptr<ActionInterval> inner_;
    Curve curve_;
};

using IntervalPtr = std::shared_ptr<ActionInterval>;
std::shared_ptr<EaseAction> EaseSineIn(IntervalPtr a);
std::shared_ptr<EaseAction> EaseSineOut(IntervalPtr a);
std::shared_ptr<EaseAction> EaseSineInOut(IntervalPtr a);
std::shared_ptr<EaseAction> EaseExponentialIn(IntervalPtr a);
std::shared_ptr<EaseAction> EaseExponentialOut(IntervalPtr a);
std::shared_ptr<EaseAction> EaseExponentialInOut(IntervalPtr a);
std::shared_ptr<EaseAction> EaseIn(IntervalPtr a, float rate);
std::shared_ptr<EaseAction> EaseOut(IntervalPtr a, float rate);
std::shared_ptr<EaseAction> EaseInOut(IntervalPtr a, float rate);
std::shared_ptr<EaseAction> EaseBackIn(IntervalPtr a);
std::shared_ptr<EaseAction> EaseBackOut(IntervalPtr a);
std::shared_ptr<EaseAction> EaseBackInOut(IntervalPtr a);
std::shared_ptr<EaseAction> EaseDecelerate(IntervalPtr a, float factor = 1);

}  // namespace engine
