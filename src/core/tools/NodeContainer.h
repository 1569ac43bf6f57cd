#pragma once
// Nodes held by key and kept alive while they are out of the scene (a template row taken out of a layout
// and copied for each list row).
#include <map>
#include <memory>
#include <string>

#include "engine/scene/Node.h"

namespace korvane {

class NodeContainer {
public:
    static std::shared_ptr<NodeContainer> create() { return std::make_shared<NodeContainer>(); }

    void put(const std::string& key, engine::NodePtr node) {
        if (node) container_[key] = std::move(node);
    }
    bool isContains(const std::string& key) const { return container_.count(key) > 0; }
    engine::NodePtr get(const std::string& key) const {
        auto it = container_.find(key);
        return it == container_.end() ? nullptr : it->second;
    }
    void remove(const std::string& key) { container_.erase(key); }
    void clean() { container_.clear(); }

private:
    std::map<std::string, engine::NodePtr> container_;
};

}  // namespace korvane
