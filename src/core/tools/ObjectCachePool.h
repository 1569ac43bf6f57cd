#pragma once
// Ready-made display objects kept by key, so that screens showing and hiding many similar nodes take them
// from here and give them back instead of creating and destroying them.
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <variant>
#include <vector>

#include "engine/scene/Node.h"

namespace korvane {

class ObjectCachePool {
public:
    using Key = std::variant<std::int64_t, std::string>;

    static std::shared_ptr<ObjectCachePool> create() { return std::make_shared<ObjectCachePool>(); }

    // Tags the object with the key and puts it on top of the key's stack.
    void addToPool(const Key& key, engine::NodePtr object);
    // The object added or given back last under the key, or null.
    engine::NodePtr get(const Key& key);
    // Puts a tagged object back on top of its key's stack; untagged objects are ignored.
    void recycle(const engine::NodePtr& object);
    std::size_t getCountInPool(const Key& key) const;
    // Lets go of every waiting object; objects in use keep their tag.
    void clear();

private:
    std::map<Key, std::vector<engine::NodePtr>> pool_;
    // The key each object ever added carries (`_objectCachedPoolkey`).
    std::unordered_map<const engine::Node*, std::pair<std::weak_ptr<engine::Node>, Key>> keys_;
};

}  // namespace korvane
