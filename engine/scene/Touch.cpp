/*
 * Keeps one list of event listeners and sends touches, keys and wheel turns through it. Each
 * dispatch works on an ordered copy of the list, so handlers may add or remove listeners while it
 * runs; the registered flag, cleared on removal, makes the loops skip what has gone meanwhile.
 * Touches pass the one-by-one listeners first, and those not swallowed there go as a group to the
 * all-at-once listeners. The dispatcher owns a platform touch from its begin to its end.
 */
#include "engine/scene/Touch.h"

#include <algorithm>
#include <unordered_map>

#include "engine/scene/Director.h"
#include "engine/scene/Node.h"

namespace engine {

void EventDispatcher::addEventListenerWithSceneGraphPriority(std::shared_ptr<EventListener> listener, Node* node) {
    // A listener can be in the list only once; it has to be removed before it can be added again,
    // to this node or another.
    if (!listener || !node || listener->registered_) return;
    listener->node_ = node;
    listener->registered_ = true;
    listener->order_ = nextOrder_++;
    // The count lets removeEventListenersForTarget skip the list for nodes without listeners, so
    // every add and remove has to keep it in step.
    ++node->listenerCount_;
    listeners_.push_back(std::move(listener));
}

void EventDispatcher::addEventListenerWithFixedPriority(std::shared_ptr<EventListener> listener, int priority) {
    if (!listener || listener->registered_) return;
    listener->node_ = nullptr;
    // Priority 0 would belong to neither side of the scene graph, so it is stored as -1 and runs
    // before it.
    listener->fixedPriority_ = priority == 0 ? -1 : priority;
    listener->registered_ = true;
    listener->order_ = nextOrder_++;
    listeners_.push_back(std::move(listener));
}

void EventDispatcher::removeEventListener(EventListener* listener) {
    auto it = std::find_if(listeners_.begin(), listeners_.end(), [&](auto& l) { return l.get() == listener; });
    if (it == listeners_.end()) return;
    // Only scene-graph listeners have a node; fixed ones are not counted anywhere.
    if ((*it)->node_ && (*it)->node_->listenerCount_ > 0) --(*it)->node_->listenerCount_;
    (*it)->registered_ = false;
    (*it)->node_ = nullptr;
    listeners_.erase(it);
}

void EventDispatcher::removeEventListenersForTarget(Node* node, bool recursive) {
    if (!node) return;
    // With a count of zero the list is not scanned, which matters when a large tree is removed
    // recursively.
    if (node->listenerCount_ > 0) {
        std::erase_if(listeners_, [&](auto& l) {
            if (l->node_ != node) return false;
            l->registered_ = false;
            l->node_ = nullptr;
            return true;
        });
        node->listenerCount_ = 0;
    }
    if (recursive)
        for (auto& c : node->children_) removeEventListenersForTarget(c.get(), true);
}

void EventDispatcher::removeAllEventListeners() {
    for (auto& l : listeners_) {
        if (l->node_) l->node_->listenerCount_ = 0;
        l->registered_ = false;
        l->node_ = nullptr;
    }
    listeners_.clear();
}

void EventDispatcher::reset() {
    removeAllEventListeners();
    // Touches still held down are forgotten: their later moves and ends find no touch in
    // dispatchTouches and are dropped.
    touches_.clear();
}

namespace {
// Draw order of the nodes that carry listeners: children below, the node, children above.
void rankNodes(const Node& n, std::unordered_map<const Node*, std::size_t>& rank, std::size_t& next) {
    // A hidden node gets no rank and neither does anything below it, which is how ordered() leaves
    // their listeners out.
    if (!n.isVisible()) return;
    const auto& kids = n.getChildren();
    std::size_t i = 0;
    // Relies on the children being sorted by z: the loop stops at the first one that is not
    // negative, and the rest count as drawn above the node.
    for (; i < kids.size() && kids[i]->getLocalZOrder() < 0; ++i) rankNodes(*kids[i], rank, next);
    rank[&n] = next++;
    for (; i < kids.size(); ++i) rankNodes(*kids[i], rank, next);
}
}  // namespace

// Fixed listeners below zero come first, then scene-graph listeners from the topmost node down,
// then fixed ones above zero. Equal keys keep the order of adding.
std::vector<std::shared_ptr<EventListener>> EventDispatcher::ordered() const {
    std::unordered_map<const Node*, std::size_t> rank;
    // The walk over the whole scene is skipped when only fixed listeners exist.
    bool anyGraph = std::any_of(listeners_.begin(), listeners_.end(), [](auto& l) { return l->node_ != nullptr; });
    if (anyGraph) {
        std::size_t next = 0;
        if (Node* scene = Director::instance().getRunningScene()) rankNodes(*scene, rank, next);
    }
    struct Item {
        int group;      // 0 fixed before, 1 scene graph, 2 fixed after
        long long key;  // within the group
        std::uint64_t order;
        std::shared_ptr<EventListener> l;
    };
    std::vector<Item> items;
    for (auto& l : listeners_) {
        if (l->node_) {
            auto it = rank.find(l->node_);
            if (it == rank.end() || !l->node_->isRunning()) continue;
            // The rank is negated so that an ascending sort puts the node drawn last first: ranks
            // 0, 1, 2 become 0, -1, -2, and -2 leads.
            items.push_back({1, -static_cast<long long>(it->second), l->order_, l});
        } else {
            items.push_back({l->fixedPriority_ < 0 ? 0 : 2, l->fixedPriority_, l->order_, l});
        }
    }
    std::sort(items.begin(), items.end(), [](const Item& a, const Item& b) {
        if (a.group != b.group) return a.group < b.group;
        if (a.key != b.key) return a.key < b.key;
        return a.order < b.order;
    });
    std::vector<std::shared_ptr<EventListener>> out;
    out.reserve(items.size());
    for (auto& i : items) out.push_back(i.l);
    return out;
}

Touch* EventDispatcher::findTouch(int id) {
    for (auto& t : touches_)
        if (t->getId() == id) return t.get();
    return nullptr;
}

std::vector<const Touch*> EventDispatcher::activeTouches() const {
    std::vector<const Touch*> out;
    for (auto& t : touches_) out.push_back(t.get());
    return out;
}

void EventDispatcher::dispatchTouches(TouchPhase phase, const std::vector<TouchPoint>& points) {
    std::vector<Touch*> set;
    for (auto& p : points) {
        Touch* t = findTouch(p.id);
        if (phase == TouchPhase::Began) {
            if (t) continue;  // already down: the platform repeated itself
            // Each touch has its own allocation, so the pointers gathered in the set stay good
            // when touches_ grows.
            touches_.push_back(std::make_unique<Touch>(p.id, p.at));
            t = touches_.back().get();
        } else {
            if (!t) continue;  // never began (or began before a reset)
            // A move is recorded even at an unchanged point, which makes the delta zero. An end or
            // cancel at the same point leaves the previous location, and so the last delta, as it
            // was.
            if (t->getLocation() != p.at || phase == TouchPhase::Moved) t->moveTo(p.at);
        }
        set.push_back(t);
    }
    if (set.empty()) return;
    dispatchTouchSet(phase, set);
    // Ended touches are dropped only after the dispatch, so handlers still find them in
    // activeTouches.
    if (phase == TouchPhase::Ended || phase == TouchPhase::Cancelled)
        for (Touch* t : set) std::erase_if(touches_, [&](auto& u) { return u.get() == t; });
}

void EventDispatcher::replayTap(const Touch& touch) {
    // The copy takes an id from a separate high range and never enters touches_. Begin and end use
    // the same copy, so a listener that claims it also gets its end.
    Touch copy(replayIds_++, touch.getLocation());
    dispatchTouchSet(TouchPhase::Began, {&copy});
    dispatchTouchSet(TouchPhase::Ended, {&copy});
}

// A tap handed on while a touch is dispatched (replayTap from a touch handler) skips the listeners added since
// that touch's dispatch began: an overlay put up by the tap's own handler does not catch the tap it hands on.
// Touches are dispatched on the one engine thread only.
namespace {
// Above zero while a touch handler may be running; it tells a nested dispatch from an outermost
// one.
int touchDispatchDepth = 0;
std::uint64_t touchOrderLimit = 0;  // listeners from this order on wait for the next outermost dispatch
}  // namespace

void EventDispatcher::dispatchTouchSet(TouchPhase phase, std::vector<Touch*> touches) {
    // Only the outermost dispatch sets the limit. If nextOrder_ is 12 when a tap begins, an
    // overlay listener added by its handler gets order 12 and is skipped by a replay from inside
    // that handler.
    if (touchDispatchDepth == 0) touchOrderLimit = nextOrder_;
    // Counts down in the destructor, so the depth is right again even when a handler throws.
    struct Depth {
        Depth() { ++touchDispatchDepth; }
        ~Depth() { --touchDispatchDepth; }
    } depth;
    auto list = ordered();
    std::erase_if(list, [](const auto& l) { return l->order_ >= touchOrderLimit; });
    std::vector<Touch*> remaining;
    for (Touch* t : touches) {
        bool swallowed = false;
        for (auto& base : list) {
            auto* l = dynamic_cast<EventListenerTouchOneByOne*>(base.get());
            // Asked again for each touch, because an earlier handler in this same dispatch may
            // have removed or disabled the listener.
            if (!l || !l->registered_ || !l->enabled_) continue;
            Event ev;
            ev.target_ = l->node_;
            bool claimed = false;
            int id = t->getId();
            if (phase == TouchPhase::Began) {
                if (l->onTouchBegan && l->onTouchBegan(*t, ev)) {
                    // The handler may have removed its own listener; a claim is then not recorded.
                    if (l->registered_) l->claimed_.insert(id);
                    claimed = true;
                }
            } else if (l->claimed_.count(id)) {
                claimed = true;
                if (phase == TouchPhase::Moved) {
                    if (l->onTouchMoved) l->onTouchMoved(*t, ev);
                } else {
                    // The claim is dropped before the handler runs, so hasClaimed is already false
                    // inside it.
                    l->claimed_.erase(id);
                    auto& handler = phase == TouchPhase::Ended ? l->onTouchEnded : l->onTouchCancelled;
                    if (handler) handler(*t, ev);
                }
            }
            // A claim without swallowing lets the touch go on to lower listeners. Stopping the
            // event ends the touch's way even if nobody claimed it, and also keeps it from the
            // all-at-once listeners.
            if ((claimed && l->swallow_) || ev.isStopped()) {
                swallowed = claimed && l->swallow_;
                if (ev.isStopped()) swallowed = true;
                break;
            }
        }
        if (!swallowed) remaining.push_back(t);
    }
    if (remaining.empty()) return;
    for (auto& base : list) {
        auto* l = dynamic_cast<EventListenerTouchAllAtOnce*>(base.get());
        if (!l || !l->registered_ || !l->enabled_) continue;
        Event ev;
        ev.target_ = l->node_;
        auto& h = phase == TouchPhase::Began   ? l->onTouchesBegan
                  : phase == TouchPhase::Moved ? l->onTouchesMoved
                  : phase == TouchPhase::Ended ? l->onTouchesEnded
                                               : l->onTouchesCancelled;
        if (h) h(remaining, ev);
        // Stops the remaining all-at-once listeners for the whole group of touches, not for one
        // touch.
        if (ev.isStopped()) break;
    }
}

void EventDispatcher::dispatchKey(KeyCode key, bool pressed) {
    // Keys have no claims: each enabled keyboard listener in turn gets the key until one stops the
    // event.
    for (auto& base : ordered()) {
        auto* l = dynamic_cast<EventListenerKeyboard*>(base.get());
        if (!l || !l->registered_ || !l->enabled_) continue;
        Event ev;
        ev.target_ = l->node_;
        auto& h = pressed ? l->onKeyPressed : l->onKeyReleased;
        if (h) h(key, ev);
        if (ev.isStopped()) break;
    }
}

void EventDispatcher::dispatchMouseWheel(float notches, Vec2 screenPoint) {
    for (auto& base : ordered()) {
        auto* l = dynamic_cast<EventListenerMouseWheel*>(base.get());
        if (!l || !l->registered_ || !l->enabled_ || !l->onWheel) continue;
        Event ev;
        ev.target_ = l->node_;
        // No hit test is made here; the listener gets the screen point and has to judge it itself.
        l->onWheel(notches, screenPoint, ev);
        if (ev.isStopped()) break;
    }
}

}  // namespace engine
