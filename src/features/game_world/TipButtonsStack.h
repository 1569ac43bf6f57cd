#pragma once
// The column of status buttons beside the game world. The home scene decides which buttons exist; the
// stack keeps them by priority, the smallest at the bottom, each resting edge to edge on the one below.
#include <string>
#include <vector>

#include "engine/scene/Node.h"

namespace korvane::game_world {

class TipButtonsStack : public engine::Node {
public:
    struct Entry {
        engine::NodePtr button;
        std::string key;
        int priority = 0;
    };
    static std::shared_ptr<TipButtonsStack> create() { return std::make_shared<TipButtonsStack>(); }

    // Keys are not made unique: a second push of a key adds a second entry.
    void pushButton(engine::NodePtr button, const std::string& key, int priority);
    // Removes every entry of the key; places the rest again also when none matched.
    void removeButton(const std::string& key);
    bool isButtonExist(const std::string& key) const;
    void publishToView();
    std::vector<engine::NodePtr> getButtons() const;
    const std::vector<Entry>& entries() const { return entries_; }

private:
    std::vector<Entry> entries_;
};

}  // namespace korvane::game_world
