#include "src/core/tools/ObjectCachePool.h"

#include <algorithm>

namespace korvane {

void ObjectCachePool::addToPool(const Key& key, engine::NodePtr object) {
    if (!object) return;
    // Forget tags of objects that died, so a new object at a reused address starts untagged.
    std::erase_if(keys_, [](const auto& entry) { return entry.second.first.expired(); });
    keys_.insert_or_assign(object.get(), std::make_pair(std::weak_ptr<engine::Node>(object), key));
    pool_[key].push_back(std::move(object));
}

engine::NodePtr ObjectCachePool::get(const Key& key) {
    auto it = pool_.find(key);
    if (it == pool_.end() || it->second.empty()) return nullptr;
    engine::NodePtr object = std::move(it->second.back());
    it->second.pop_back();
    return object;
}

void ObjectCachePool::recycle(const engine::NodePtr& object) {
    if (!object) return;
    auto it = keys_.find(object.get());
    if (it == keys_.end() || it->second.first.lock() != object) return;
    auto& stack = pool_[it->second.second];
    // Each object taken is given back once: a second give-back must not hand it out twice.
    if (std::find(stack.begin(), stack.end(), object) != stack.end()) return;
    stack.push_back(object);
}

std::size_t ObjectCachePool::getCountInPool(const Key& key) const {
    auto it = pool_.find(key);
    return it == pool_.end() ? 0 : it->second.size();
}

void ObjectCachePool::clear() {
    for (auto& [key, stack] : pool_) stack.clear();
}

}  // namespace korvane
