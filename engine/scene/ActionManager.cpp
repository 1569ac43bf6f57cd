/*
 * Steps the actions attached to each node and counts how many of those steps were visible motion.
 * targets_ finds a node's actions, while order_ holds the same nodes in the order they were first
 * added, so stepping order does not depend on hashing; the two must change together. update()
 * works on copies and looks everything up again, because a step may call back into the other
 * methods. The counters and ambient marks are file-wide, so all managers share them.
 */
#include "engine/scene/ActionManager.h"

#include <algorithm>

#include "engine/scene/FramePacing.h"
#include "engine/scene/Node.h"

namespace engine {

// The paused argument counts only when the target has no entry yet; a target already known keeps
// its current state. The action is listed before it starts, so it can already be found by tag
// while startWithTarget() runs.
void ActionManager::addAction(ActionPtr action, Node* target, bool paused) {
    if (!action || !target) return;
    auto [it, fresh] = targets_.try_emplace(target);
    if (fresh) {
        order_.push_back(target);
        it->second.paused = paused;
    }
    it->second.actions.push_back(action);
    action->startWithTarget(target);
}

// An entry lives only as long as it has actions, and the paused flag goes with it. After the last
// action ends, the next addAction() decides the flag afresh.
void ActionManager::drop(Node* target) {
    auto it = targets_.find(target);
    if (it != targets_.end() && it->second.actions.empty()) {
        targets_.erase(it);
        std::erase(order_, target);
    }
}

void ActionManager::removeAction(Action* action) {
    if (!action) return;
    for (auto& [node, e] : targets_) {
        auto it = std::find_if(e.actions.begin(), e.actions.end(), [&](auto& a) { return a.get() == action; });
        if (it == e.actions.end()) continue;
        // The list may hold the last reference, so this copy keeps the action alive through
        // stop().
        ActionPtr keep = *it;
        e.actions.erase(it);
        Node* n = const_cast<Node*>(node);
        keep->stop();
        drop(n);
        // Leaving at once matters: drop() may have erased the entry the loop iterator points to.
        return;
    }
}

void ActionManager::removeAllActionsFromTarget(Node* target) {
    auto it = targets_.find(target);
    if (it == targets_.end()) return;
    // The list is taken out and the entry erased before any stop() runs, so code reached from
    // there finds the target already gone.
    auto actions = std::move(it->second.actions);
    targets_.erase(it);
    std::erase(order_, target);
    for (auto& a : actions) a->stop();
}

void ActionManager::dropTarget(Node* target) {
    auto it = targets_.find(target);
    if (it == targets_.end()) return;
    targets_.erase(it);
    std::erase(order_, target);
}

void ActionManager::removeActionByTag(int tag, Node* target) {
    if (Action* a = getActionByTag(tag, target)) removeAction(a);
}

void ActionManager::removeAllActionsByTag(int tag, Node* target) {
    while (Action* a = getActionByTag(tag, target)) removeAction(a);
}

// The pointer returned is still owned by the list and is good only while the action stays there.
Action* ActionManager::getActionByTag(int tag, const Node* target) const {
    auto it = targets_.find(target);
    if (it == targets_.end()) return nullptr;
    for (auto& a : it->second.actions)
        if (a->getTag() == tag) return a.get();
    return nullptr;
}

std::size_t ActionManager::getNumberOfRunningActionsInTarget(const Node* target) const {
    auto it = targets_.find(target);
    return it == targets_.end() ? 0 : it->second.actions.size();
}

// Does nothing for a target without actions, as there is no entry to hold the flag.
void ActionManager::pauseTarget(Node* target) {
    if (auto it = targets_.find(target); it != targets_.end()) it->second.paused = true;
}

void ActionManager::resumeTarget(Node* target) {
    if (auto it = targets_.find(target); it != targets_.end()) it->second.paused = false;
}

bool ActionManager::isTargetPaused(const Node* target) const {
    auto it = targets_.find(target);
    return it != targets_.end() && it->second.paused;
}

// Sets a flag on each action, separate from the target's own; update() steps an action only if
// neither is set.
void ActionManager::pauseActionsByTag(int tag, Node* target) {
    if (auto it = targets_.find(target); it != targets_.end())
        for (auto& a : it->second.actions)
            if (a->getTag() == tag) a->setPaused(true);
}

void ActionManager::resumeActionsByTag(int tag, Node* target) {
    if (auto it = targets_.find(target); it != targets_.end())
        for (auto& a : it->second.actions)
            if (a->getTag() == tag) a->setPaused(false);
}

namespace {
std::size_t livelyStepped = 0, livelyNoted = 0;
std::vector<std::weak_ptr<Node>> ambientNodes;

std::vector<const Node*> liveMarks() {
    std::vector<const Node*> marks;
    for (auto& w : ambientNodes)
        if (auto node = w.lock()) marks.push_back(node.get());
    return marks;
}

// The node itself counts as well as its ancestors, so marking one node covers its whole subtree.
bool underAmbientMark(const Node* n, const std::vector<const Node*>& marks) {
    for (; n; n = n->getParent())
        if (std::find(marks.begin(), marks.end(), n) != marks.end()) return true;
    return false;
}

bool livelyAction(const Action& a) {
    if (dynamic_cast<const RepeatForever*>(&a)) return false;
    const auto* paced = dynamic_cast<const PacedAction*>(&a);
    return !paced || paced->livelyStep();
}
}  // namespace

void markAmbient(const std::shared_ptr<Node>& node) {
    std::erase_if(ambientNodes, [](const std::weak_ptr<Node>& w) { return w.expired(); });
    const bool known = std::any_of(ambientNodes.begin(), ambientNodes.end(),
                                   [&](const std::weak_ptr<Node>& w) { return w.lock() == node; });
    if (node && !known) ambientNodes.push_back(node);
}

std::size_t ambientMarks() {
    std::size_t n = 0;
    for (auto& w : ambientNodes)
        if (auto node = w.lock(); node && node->isRunning()) ++n;
    return n;
}

std::size_t livelyActionsStepped() { return livelyStepped; }

// Collected between updates; the next update() starts its count from this sum and then clears it.
void noteMotion(const Node* node, bool endless) {
    if (!endless && node && !underAmbientMark(node, liveMarks())) ++livelyNoted;
}

void ActionManager::update(float dt) {
    // The scheduler's updates of this frame ran before this one.
    livelyStepped = livelyNoted;
    livelyNoted = 0;
    const auto marks = liveMarks();
    // Actions may stop others, start more, or remove (and so destroy) their own target.
    std::vector<Node*> targets = order_;
    // A target dropped earlier in this pass must be looked up before n is dereferenced, since the
    // copied pointer may be stale.
    for (Node* n : targets) {
        auto it = targets_.find(n);
        if (it == targets_.end() || it->second.paused) continue;
        auto keep = n->weak_from_this().lock();
        // An action added to this target during the loop is not in the copy and waits for the next
        // update.
        auto actions = it->second.actions;
        for (auto& a : actions) {
            auto e = targets_.find(n);
            if (e == targets_.end() || e->second.paused) break;
            auto& list = e->second.actions;
            if (a->isPaused() || std::find(list.begin(), list.end(), a) == list.end()) continue;
            // Counted before the step, which may detach the node from its marked ancestor.
            if (livelyAction(*a) && !underAmbientMark(n, marks)) ++livelyStepped;
            a->step(dt);
            if (a->isDone()) removeAction(a.get());
        }
    }
}

// Actions are released without stop(), so nothing they changed on their nodes is put back here.
void ActionManager::reset() {
    livelyStepped = livelyNoted = 0;
    ambientNodes.clear();
    targets_.clear();
    order_.clear();
}

}  // namespace engine
