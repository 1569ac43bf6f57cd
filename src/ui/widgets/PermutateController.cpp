/*
 * Turns one touch into either a tap or a drag. began picks the node and sets Hit, moved changes
 * Hit to Move once the finger has gone far enough, and ended reports the tap or looks for a node
 * to swap with. units_tab and homes_ run in parallel: homes_[k] is the place for whichever node is
 * at units_tab[k]. A swap therefore only has to change the list, and slideHome brings the nodes to
 * their places.
 */
#include "src/ui/widgets/PermutateController.h"

#include <algorithm>
#include <cmath>

#include "engine/scene/Action.h"
#include "engine/scene/Director.h"

namespace korvane {

namespace {
// Marks the slides made here, so that slideHome can stop them and leave a node's other actions
// running.
constexpr int kSlideTag = 0x5107;
}

// The listener's callbacks hold a bare `this`, so it must leave the dispatcher before the
// controller is gone.
PermutateController::~PermutateController() {
    if (listener_) engine::Director::instance().getEventDispatcher().removeEventListener(listener_.get());
}

// The nodes must not be null and must already stand at their places, since those positions become
// the homes.
void PermutateController::init(std::vector<engine::NodePtr> nodes, engine::NodePtr holder) {
    units_tab = std::move(nodes);
    homes_.clear();
    for (auto& n : units_tab) homes_.push_back(n->getPosition());
    touchHolder = holder;
    listener_ = engine::EventListenerTouchOneByOne::create();
    listener_->setSwallowTouches(true);
    // The listener lives with the holder; the controller is reached weakly through it.
    listener_->onTouchBegan = [this](engine::Touch& t, engine::Event&) { return began(t); };
    listener_->onTouchMoved = [this](engine::Touch& t, engine::Event&) { moved(t); };
    listener_->onTouchEnded = [this](engine::Touch& t, engine::Event&) { ended(t); };
    listener_->onTouchCancelled = [this](engine::Touch&, engine::Event&) {
        slideHome();
        mode_ = Mode::None;
    };
    engine::Director::instance().getEventDispatcher().addEventListenerWithSceneGraphPriority(listener_, holder.get());
}

// Does nothing before init, and the setting is not kept for later.
void PermutateController::setEnabled(bool on) {
    if (listener_) listener_->setEnabled(on);
}

bool PermutateController::began(engine::Touch& touch) {
    auto holder = touchHolder.lock();
    if (!holder || !holder->isVisibleInTree()) return false;
    units_touched = nullptr;
    // The first node in this order that holds the point wins, so where nodes overlap the order
    // decides.
    std::vector<engine::Node*> order = hitOrder_;
    if (order.empty())
        for (auto& n : units_tab) order.push_back(n.get());
    for (engine::Node* n : order) {
        bool inside = contains_ ? contains_(*n, touch.getLocation())
                                : n->getBoundingBox().containsPoint(touch.getLocation());
        if (inside) {
            units_touched = n;
            break;
        }
    }
    if (!units_touched) return false;
    units_touched->setLocalZOrder(units_touched->getLocalZOrder());  // to the front of its siblings
    mode_ = Mode::Hit;
    return true;
}

void PermutateController::moved(engine::Touch& touch) {
    if (!units_touched) return;
    if (mode_ == Mode::Hit) {
        engine::Vec2 d = touch.getLocation() - touch.getStartLocation();
        // The event that passes the tolerance only changes the mode; the node follows from the
        // next event on. A shift of (6, 8) is exactly 10 and still a tap.
        if (std::hypot(d.x, d.y) > kTapTolerance) mode_ = Mode::Move;
    } else if (mode_ == Mode::Move) {
        units_touched->setPosition(units_touched->getPosition() + touch.getDelta());
    }
}

void PermutateController::ended(engine::Touch& touch) {
    if (mode_ == Mode::Move && units_touched) {
        auto at = std::find_if(units_tab.begin(), units_tab.end(),
                               [&](const engine::NodePtr& n) { return n.get() == units_touched; });
        // The touch point decides the target, not the overlap of the two nodes. With no target the
        // dragged node just slides back.
        for (std::size_t j = 0; j < units_tab.size() && at != units_tab.end(); ++j) {
            engine::Node* other = units_tab[j].get();
            if (other == units_touched) continue;
            bool inside = contains_ ? contains_(*other, touch.getLocation())
                                    : other->getBoundingBox().containsPoint(touch.getLocation());
            if (!inside) continue;
            const auto i = static_cast<std::size_t>(at - units_tab.begin());
            if (swapper_) swapper_(i, j);
            else defaultSwap(i, j);
            break;
        }
        slideHome();
    } else if (mode_ == Mode::Hit && units_touched && hitCallback_) {
        hitCallback_(*units_touched, engine::ui::TouchEventType::Ended);
    }
    mode_ = Mode::None;
}

// onSwap_ runs first and still sees the old order. Dragging A onto C in A, B, C gives C, B, A;
// homes_ stays as it is, so A and C trade places.
void PermutateController::defaultSwap(std::size_t i, std::size_t j) {
    if (onSwap_) onSwap_(i, j);
    std::swap(units_tab[i], units_tab[j]);
}

void PermutateController::slideHome() {
    bool moving = false;
    for (std::size_t k = 0; k < units_tab.size(); ++k) {
        auto& n = units_tab[k];
        n->stopActionByTag(kSlideTag);
        if (n->getPosition() == homes_[k]) continue;
        auto slide = engine::MoveTo::create(kSlideSeconds, homes_[k]);
        slide->setTag(kSlideTag);
        n->runAction(slide);
        moving = true;
    }
    auto holder = touchHolder.lock();
    // The end call also comes after a drag without a swap or a cancelled touch, and at once when
    // no node has to move.
    if (!moving || !holder) {
        if (onSwapActionEnd_) onSwapActionEnd_();
        return;
    }
    // A copy, so the delayed call does not need the controller to be alive.
    auto done = onSwapActionEnd_;
    holder->runAction(
        engine::Sequence::create(engine::DelayTime::create(kSlideSeconds), engine::CallFunc::create([done] {
                                     if (done) done();
                                 })));
}

}  // namespace korvane
