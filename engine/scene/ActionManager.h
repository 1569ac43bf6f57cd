#pragma once
// Runs every node's actions once per frame. Nodes reach it through the director.
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/scene/Action.h"

namespace engine {

class ActionManager {
public:
    void addAction(ActionPtr action, Node* target, bool paused);
    void removeAction(Action* action);
    void removeAllActionsFromTarget(Node* target);
    void dropTarget(Node* target);                  // forgets without stopping (the node is going away)
    void removeActionByTag(int tag, Node* target);  // the first with the tag
    void removeAllActionsByTag(int tag, Node* target);
    Action* getActionByTag(int tag, const Node* target) const;
    std::size_t getNumberOfRunningActionsInTarget(const Node* target) const;
    void pauseTarget(Node* target);
    void resumeTarget(Node* target);
    bool isTargetPaused(const Node* target) const;
    void pauseActionsByTag(int tag, Node* target);
    void resumeActionsByTag(int tag, Node* target);

    void update(float dt);
    void reset();

private:
    struct Element {
        bool paused = false;
        std::vector<ActionPtr> actions;
    };
    std::unordered_map<const Node*, Element> targets_;
    std::vector<Node*> order_;
    void drop(Node* target);
};

}  // namespace engine
