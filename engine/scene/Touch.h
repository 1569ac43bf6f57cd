#pragma once
// Touch and key input. Positions are screen points in design units (y up), as the camera shows them.
#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/render/Types.h"

namespace engine {

class Node;

class Touch {
public:
    Touch(int id, Vec2 at) : id_(id), location_(at), previous_(at), start_(at) {}
    int getId() const { return id_; }
    Vec2 getLocation() const { return location_; }
    Vec2 getPreviousLocation() const { return previous_; }
    Vec2 getStartLocation() const { return start_; }
    Vec2 getDelta() const { return location_ - previous_; }
    void moveTo(Vec2 at) {
        previous_ = location_;
        location_ = at;
    }

private:
    int id_;
    Vec2 location_, previous_, start_;
};

enum class TouchPhase { Began, Moved, Ended, Cancelled };

enum class KeyCode { Back, Menu, Enter, Other };

class Event {
public:
    void stopPropagation() { stopped_ = true; }
    bool isStopped() const { return stopped_; }
    Node* getCurrentTarget() const { return target_; }

private:
    friend class EventDispatcher;
    bool stopped_ = false;
    Node* target_ = nullptr;
};

class EventListener {
public:
    virtual ~EventListener() = default;
    void setEnabled(bool e) { enabled_ = e; }
    bool isEnabled() const { return enabled_; }
    Node* getNode() const { return node_; }
    bool isRegistered() const { return registered_; }

private:
    friend class EventDispatcher;
    bool enabled_ = true;
    bool registered_ = false;
    Node* node_ = nullptr;   // scene-graph listeners: the node they follow in draw order
    int fixedPriority_ = 0;  // fixed listeners: < 0 before the scene graph, > 0 after
    std::uint64_t order_ = 0;
};

// One touch at a time per listener: onTouchBegan returning true claims the touch, and only the
// claimer sees its moves and end. With swallowing, a claimed touch goes no further down.
class EventListenerTouchOneByOne : public EventListener {
public:
    static std::shared_ptr<EventListenerTouchOneByOne> create() {
        return std::make_shared<EventListenerTouchOneByOne>();
    }
    std::function<bool(Touch&, Event&)> onTouchBegan;
    std::function<void(Touch&, Event&)> onTouchMoved, onTouchEnded, onTouchCancelled;
    void setSwallowTouches(bool s) { swallow_ = s; }
    bool isSwallowTouches() const { return swallow_; }
    bool hasClaimed(int touchId) const { return claimed_.count(touchId) > 0; }

private:
    friend class EventDispatcher;
    bool swallow_ = false;
    std::set<int> claimed_;
};

// Every touch that nothing swallowed, several at once (pan and pinch).
class EventListenerTouchAllAtOnce : public EventListener {
public:
    static std::shared_ptr<EventListenerTouchAllAtOnce> create() {
        return std::make_shared<EventListenerTouchAllAtOnce>();
    }
    using Handler = std::function<void(const std::vector<Touch*>&, Event&)>;
    Handler onTouchesBegan, onTouchesMoved, onTouchesEnded, onTouchesCancelled;
};

class EventListenerKeyboard : public EventListener {
public:
    static std::shared_ptr<EventListenerKeyboard> create() { return std::make_shared<EventListenerKeyboard>(); }
    std::function<void(KeyCode, Event&)> onKeyPressed, onKeyReleased;
};

// The desktop's mouse wheel: notches (positive away from the user) at a screen point.
class EventListenerMouseWheel : public EventListener {
public:
    static std::shared_ptr<EventListenerMouseWheel> create() { return std::make_shared<EventListenerMouseWheel>(); }
    std::function<void(float notches, Vec2 screenPoint, Event&)> onWheel;
};

// One touch as the platform reports it: id and screen point.
struct TouchPoint {
    int id;
    Vec2 at;
};

class EventDispatcher {
public:
    // Scene-graph listeners follow their node's draw order, top first, and only while the node is
    // running and visible (with its ancestors). They go away with the node.
    void addEventListenerWithSceneGraphPriority(std::shared_ptr<EventListener> listener, Node* node);
    void addEventListenerWithFixedPriority(std::shared_ptr<EventListener> listener, int priority);
    void removeEventListener(EventListener* listener);
    void removeEventListenersForTarget(Node* node, bool recursive = false);
    void removeAllEventListeners();
    // Wheel listeners in draw order, top first, until one stops the event.
    void dispatchMouseWheel(float notches, Vec2 screenPoint);
    std::size_t listenerCount() const { return listeners_.size(); }

    // Platform entry: a phase for a set of touches (ids the platform keeps stable while down).
    void dispatchTouches(TouchPhase phase, const std::vector<TouchPoint>& points);
    // Sends a touch again, as a new one that begins and at once ends at its current point, to the
    // listeners that take touches now (the tutorial hands a tap through its overlay this way).
    void replayTap(const Touch& touch);
    void dispatchKey(KeyCode key, bool pressed);

    // The touches down right now.
    std::vector<const Touch*> activeTouches() const;
    void reset();

private:
    std::vector<std::shared_ptr<EventListener>> listeners_;
    std::vector<std::unique_ptr<Touch>> touches_;
    std::uint64_t nextOrder_ = 0;
    int replayIds_ = 1 << 20;

    // Listeners in dispatch order (a snapshot: changes during dispatch show next time).
    std::vector<std::shared_ptr<EventListener>> ordered() const;
    void dispatchTouchSet(TouchPhase phase, std::vector<Touch*> touches);
    Touch* findTouch(int id);
};

}  // namespace engine
