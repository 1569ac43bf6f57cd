#pragma once
// The game's event bus: listeners register for a key, a dispatch calls the key's listeners with its
// arguments. The walk of a dispatch follows the list's own links, so listeners may add and remove
// listeners (themselves included) while it runs.
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <typeinfo>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/core/Value.h"

namespace korvane {

class EventDispatcher {
public:
    using Key = std::int64_t;
    using Args = engine::ValueList;
    using Listener = std::function<void(EventDispatcher&, const Args&)>;

    // What tells one listener from another: member-function pointers and function pointers give
    // their own identity; a lambda needs a token chosen by its caller.
    struct ListenerId {
        std::string bytes;
        bool operator==(const ListenerId&) const = default;

        static ListenerId token(std::string_view name) { return {"t:" + std::string(name)}; }
        template <class M>
        static ListenerId of(M pointer) {
            ListenerId id{std::string(typeid(M).name()) + ':'};
            const auto* raw = reinterpret_cast<const char*>(&pointer);
            id.bytes.append(raw, sizeof(M));
            return id;
        }
    };

    EventDispatcher();
    virtual ~EventDispatcher();
    EventDispatcher(const EventDispatcher&) = delete;
    EventDispatcher& operator=(const EventDispatcher&) = delete;

    // A pair (owner, listener) already registered for the key keeps its entry, place and priority.
    void addEventListener(Key event, ListenerId id, Listener listener, const void* owner = nullptr,
                          std::optional<double> priority = std::nullopt);
    void removeEventListener(Key event, const ListenerId& id, const void* owner = nullptr);
    void dispatchEvent(Key event, const Args& args = {});
    bool hasEventListener(Key event) const;

    // A member function called on its owner: owner->method(dispatcher, args).
    template <class T>
    void addEventListener(Key event, void (T::*method)(EventDispatcher&, const Args&), T* owner,
                          std::optional<double> priority = std::nullopt) {
        addEventListener(
            event, ListenerId::of(method),
            [owner, method](EventDispatcher& d, const Args& a) { (owner->*method)(d, a); }, owner, priority);
    }
    template <class T>
    void removeEventListener(Key event, void (T::*method)(EventDispatcher&, const Args&), T* owner) {
        removeEventListener(event, ListenerId::of(method), owner);
    }
    // A plain function without an owner.
    void addEventListener(Key event, void (*fn)(EventDispatcher&, const Args&),
                          std::optional<double> priority = std::nullopt) {
        addEventListener(event, ListenerId::of(fn), fn, nullptr, priority);
    }
    void removeEventListener(Key event, void (*fn)(EventDispatcher&, const Args&)) {
        removeEventListener(event, ListenerId::of(fn), nullptr);
    }

    // Argument lists reused from one dispatch to the next (one per nesting depth), so that a frequent event
    // costs no list allocation. Taken on construction, emptied and given back on destruction.
    class PooledArgs {
    public:
        PooledArgs();
        ~PooledArgs();
        PooledArgs(const PooledArgs&) = delete;
        PooledArgs& operator=(const PooledArgs&) = delete;
        Args& args;
    };

    // The values go into a pooled list as they are (moved when they are temporaries), never copied.
    template <class... A>
    void dispatch(Key event, A&&... args) {
        auto it = lists_.find(event);
        if (it == lists_.end()) return;  // nobody listens: no list to fill
        PooledArgs slot;
        (slot.args.emplace_back(std::forward<A>(args)), ...);
        walk(*it->second, slot.args);
    }

    // Drops every registration (tests only; the game's bus is never cleared as a whole).
    void removeAllListeners();

    std::size_t listenerCount(Key event) const;

private:
    struct Entry;
    struct List;
    // Keeps what a listener removes alive until the outermost dispatch has returned, so that a dispatch
    // walks the links without holding each entry itself.
    void retire(std::shared_ptr<Entry> entry);
    void retire(std::unique_ptr<List> list);
    // Calls the list's listeners in order (the body of dispatchEvent, once the key's list is found).
    void walk(List& list, const Args& args);

    std::unordered_map<Key, std::unique_ptr<List>> lists_;
    int dispatching_ = 0;
    std::vector<std::shared_ptr<Entry>> retiredEntries_;
    std::vector<std::unique_ptr<List>> retiredLists_;
};

// The game's one bus.
class GlobalDispatcher : public EventDispatcher {};
GlobalDispatcher& globalDispatcher();

}  // namespace korvane
