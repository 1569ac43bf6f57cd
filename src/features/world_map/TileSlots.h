#pragma once
// A small open-addressing table from a tile key to a value, for the few hundred tiles shown around the view:
// finding, adding and dropping an entry allocate nothing once the table has grown to what the view shows.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace korvane {

template <class V>
class TileSlots {
public:
    explicit TileSlots(std::size_t capacity = 512) { rehash(capacity); }

    V* find(std::int32_t key) {
        for (std::size_t i = slot(key);; i = (i + 1) & mask_) {
            if (!used_[i]) return nullptr;
            if (keys_[i] == key) return &values_[i];
        }
    }
    const V* find(std::int32_t key) const { return const_cast<TileSlots*>(this)->find(key); }
    bool contains(std::int32_t key) const { return find(key) != nullptr; }

    void set(std::int32_t key, V value) {
        if ((size_ + 1) * 2 > keys_.size()) rehash(keys_.size() * 2);
        std::size_t i = slot(key);
        for (; used_[i]; i = (i + 1) & mask_)
            if (keys_[i] == key) {
                values_[i] = value;
                return;
            }
        used_[i] = 1;
        keys_[i] = key;
        values_[i] = value;
        ++size_;
    }

    // Drops the entry and shifts later entries of its run back, so that no tombstones build up.
    bool erase(std::int32_t key) {
        std::size_t i = slot(key);
        for (;; i = (i + 1) & mask_) {
            if (!used_[i]) return false;
            if (keys_[i] == key) break;
        }
        for (std::size_t j = (i + 1) & mask_;; j = (j + 1) & mask_) {
            if (!used_[j]) break;
            const std::size_t home = slot(keys_[j]);
            // Entry j may move to i when its home does not lie cyclically within (i, j].
            const bool stays = i <= j ? (home > i && home <= j) : (home > i || home <= j);
            if (stays) continue;
            keys_[i] = keys_[j];
            values_[i] = values_[j];
            i = j;
        }
        used_[i] = 0;
        values_[i] = V{};
        --size_;
        return true;
    }

    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    void clear() {
        for (std::size_t i = 0; i < keys_.size(); ++i) {
            used_[i] = 0;
            values_[i] = V{};
        }
        size_ = 0;
    }
    // Calls fn(key, value) for every entry; fn must not add or drop entries.
    template <class F>
    void forEach(F&& fn) const {
        for (std::size_t i = 0; i < keys_.size(); ++i)
            if (used_[i]) fn(keys_[i], values_[i]);
    }

private:
    std::size_t slot(std::int32_t key) const { return (static_cast<std::uint32_t>(key) * 2654435761u >> 7) & mask_; }
    void rehash(std::size_t capacity) {
        std::size_t n = 16;
        while (n < capacity) n *= 2;
        std::vector<std::int32_t> keys(n);
        std::vector<V> values(n);
        std::vector<std::uint8_t> used(n);
        keys.swap(keys_);
        values.swap(values_);
        used.swap(used_);
        mask_ = n - 1;
        size_ = 0;
        for (std::size_t i = 0; i < keys.size(); ++i)
            if (used[i]) set(keys[i], values[i]);
    }

    std::vector<std::int32_t> keys_;
    std::vector<V> values_;
    std::vector<std::uint8_t> used_;
    std::size_t mask_ = 0;
    std::size_t size_ = 0;
};

}  // namespace korvane
