#pragma once
// The start-up popup queue: steps ordered by priority (lowest first, equal ones in the order pushed). A
// new queue is PAUSED; a resume makes it ALIVE; a tick runs the head step and pauses again, or finds the
// queue empty and makes it DEAD, which is final.
// The main scene (HomeScene's update) ticks it through LayerManager::onPopChainEvent while it is ALIVE; a tick does
// nothing while a stacked screen covers the game world or the guide node is up.
#include <functional>
#include <utility>
#include <vector>

namespace korvane {

class PopChain {
public:
    enum Status { ALIVE = 0, PAUSED = 1, DEAD = 2 };
    using Step = std::function<void()>;

    void push(int priority, Step step);
    Step first();  // removes and returns the head; empty when there is none
    void resume() {
        if (status_ == PAUSED) status_ = ALIVE;
    }
    void pause() { status_ = PAUSED; }
    void stop() { status_ = DEAD; }
    void clear() { entries_.clear(); }
    Status status() const { return status_; }
    std::size_t size() const { return entries_.size(); }

private:
    Status status_ = PAUSED;
    std::vector<std::pair<int, Step>> entries_;
};

// A queue popup that says when the player closes it (the legion war notice): the queue hands it its close
// action through this, without knowing the popup's class.
class ClosablePopup {
public:
    virtual ~ClosablePopup() = default;
    virtual void setOnClosed(std::function<void()> onClosed) = 0;
};

}  // namespace korvane
