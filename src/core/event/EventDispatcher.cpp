#include "src/core/event/EventDispatcher.h"

#include "src/core/event/Subscriptions.h"

#include <stdexcept>
#include <unordered_set>
#include <vector>

namespace korvane {

// Entries form a ring through a head marker. `next` links own the following entry so that an entry
// removed during a dispatch still leads the walk on to what followed it; `prev` is only used while the
// entry is linked in.
struct EventDispatcher::Entry {
    const void* owner = nullptr;
    Listener listener;
    std::optional<double> priority;
    std::shared_ptr<Entry> next;
    Entry* prev = nullptr;
    bool removed = false;
};

namespace {
struct PairHash {
    std::size_t operator()(const std::pair<const void*, std::string>& p) const {
        return std::hash<const void*>()(p.first) ^ (std::hash<std::string>()(p.second) * 31u);
    }
};
}  // namespace

struct EventDispatcher::List {
    std::shared_ptr<Entry> head = std::make_shared<Entry>();
    std::unordered_map<std::pair<const void*, std::string>, std::shared_ptr<Entry>, PairHash> index;

    List() {
        head->next = head;
        head->prev = head.get();
    }
    ~List() {
        // Break the ring; walks still holding an entry see the end when they reach a cleared link.
        auto e = head->next;
        head->next.reset();
        while (e && e != head) {
            auto n = std::move(e->next);
            e->prev = nullptr;
            e = std::move(n);
        }
    }
};

namespace {
std::vector<std::unique_ptr<EventDispatcher::Args>> argsPool;
std::size_t argsDepth = 0;
}  // namespace

EventDispatcher::PooledArgs::PooledArgs()
    : args(argsDepth == argsPool.size() ? *argsPool.emplace_back(std::make_unique<Args>()) : *argsPool[argsDepth]) {
    ++argsDepth;
}

EventDispatcher::PooledArgs::~PooledArgs() {
    args.clear();  // lets go of the records it carried
    --argsDepth;
}

namespace {
// The dispatchers alive now, for handles that may outlive theirs. Never destroyed: handles held by
// process-wide objects end during exit.
std::unordered_set<const EventDispatcher*>& liveDispatchers() {
    static auto* live = new std::unordered_set<const EventDispatcher*>();
    return *live;
}
}  // namespace

bool dispatcherAlive(const EventDispatcher* bus) { return liveDispatchers().count(bus) > 0; }

EventDispatcher::EventDispatcher() { liveDispatchers().insert(this); }
EventDispatcher::~EventDispatcher() { liveDispatchers().erase(this); }

void EventDispatcher::addEventListener(Key event, ListenerId id, Listener listener, const void* owner,
                                       std::optional<double> priority) {
    if (!listener) throw std::invalid_argument("addEventListener: the listener is missing");
    auto& slot = lists_[event];
    if (!slot) slot = std::make_unique<List>();
    List& list = *slot;
    auto key = std::make_pair(owner, std::move(id.bytes));
    if (list.index.count(key)) return;

    auto entry = std::make_shared<Entry>();
    entry->owner = owner;
    entry->listener = std::move(listener);
    entry->priority = priority;

    // Without a priority: last. With p: before the first entry that is the head, has no priority,
    // or has a priority >= p.
    Entry* before = list.head.get();
    if (priority) {
        Entry* e = list.head->next.get();
        while (e != list.head.get() && e->priority && *e->priority < *priority) e = e->next.get();
        before = e;
    }
    Entry* after = before->prev;
    entry->next = after->next;  // the shared owner of `before`
    entry->prev = after;
    before->prev = entry.get();
    after->next = entry;
    list.index.emplace(std::move(key), std::move(entry));
}

void EventDispatcher::removeEventListener(Key event, const ListenerId& id, const void* owner) {
    auto it = lists_.find(event);
    if (it == lists_.end()) return;
    List& list = *it->second;
    auto found = list.index.find(std::make_pair(owner, id.bytes));
    if (found == list.index.end()) return;
    std::shared_ptr<Entry> entry = found->second;
    entry->prev->next = entry->next;
    entry->next->prev = entry->prev;
    entry->removed = true;
    list.index.erase(found);
    retire(std::move(entry));
    if (list.index.empty()) {
        retire(std::move(it->second));
        lists_.erase(it);
    }
}

void EventDispatcher::retire(std::shared_ptr<Entry> entry) {
    if (dispatching_ > 0) retiredEntries_.push_back(std::move(entry));
}

void EventDispatcher::retire(std::unique_ptr<List> list) {
    if (dispatching_ == 0) return;
    // A walk in this list stops at the next step, as it would at a broken ring.
    for (auto& [key, e] : list->index) e->removed = true;
    retiredLists_.push_back(std::move(list));
}

void EventDispatcher::dispatchEvent(Key event, const Args& args) {
    auto it = lists_.find(event);
    if (it != lists_.end()) walk(*it->second, args);
}

void EventDispatcher::walk(List& list, const Args& args) {
    // Nothing a listener removes is freed before the outermost dispatch returns (see retire), so the walk
    // needs no hold of its own on the entries.
    struct Depth {
        EventDispatcher& d;
        explicit Depth(EventDispatcher& dispatcher) : d(dispatcher) { ++d.dispatching_; }
        ~Depth() {
            if (--d.dispatching_ > 0 || (d.retiredEntries_.empty() && d.retiredLists_.empty())) return;
            // Freed outside the lists: a listener's destructor may add or remove listeners itself.
            auto entries = std::move(d.retiredEntries_);
            auto lists = std::move(d.retiredLists_);
            d.retiredEntries_.clear();
            d.retiredLists_.clear();
        }
    } depth(*this);
    const Entry* head = list.head.get();
    Entry* last = list.head.get();
    for (;;) {
        // A removed entry keeps its links so a walk standing on it goes on; entries removed after the
        // walk passed them are skipped, since their owner may already be gone.
        Entry* next = last->next.get();
        while (next && next != head && next->removed) next = next->next.get();
        if (!next || next == head) return;
        last = next;
        last->listener(*this, args);
    }
}

bool EventDispatcher::hasEventListener(Key event) const { return lists_.count(event) > 0; }

std::size_t EventDispatcher::listenerCount(Key event) const {
    auto it = lists_.find(event);
    return it == lists_.end() ? 0 : it->second->index.size();
}

void EventDispatcher::removeAllListeners() {
    for (auto& [key, list] : lists_) retire(std::move(list));
    lists_.clear();
}

Subscriptions::Subscriptions() : bus_(&globalDispatcher()) {}

GlobalDispatcher& globalDispatcher() {
    static GlobalDispatcher bus;
    return bus;
}

}  // namespace korvane
