#pragma once
// The registrations a screen or store holds: each `on` registers one listener and keeps its handle, and the
// set ends them all when it is cleared or destroyed. A screen that listens only while it is shown clears its
// set on exit; one that listens for its whole life just lets the set go with it.
//
//     events_.on<svr::S2C_MAIL_LIST>(&MailLayer::onMailList, this);   // onMailList(const proto::MailListProto&)
//     events_.on<svr::S2C_MAIL_REMOVE>(&MailLayer::refresh, this);    // refresh(): values not read
//
// The dispatcher's rules hold as they are: order and priority, changes during a dispatch, and a pair
// (owner, listener) registered again keeping its place.
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "src/core/event/Events.h"
#include "src/core/event/EventDispatcher.h"
#include "src/core/event/TypedEvent.h"

namespace korvane {

// False once the dispatcher is destroyed.
bool dispatcherAlive(const EventDispatcher* bus);

// One registration that ends when the handle is destroyed or reset. Move-only. An empty handle (moved from,
// or its dispatcher gone) ends nothing.
class Subscription {
public:
    Subscription() = default;
    Subscription(EventDispatcher& bus, EventDispatcher::Key event, EventDispatcher::ListenerId id, const void* owner)
        : bus_(&bus), event_(event), id_(std::move(id)), owner_(owner) {}
    Subscription(Subscription&& other) noexcept { *this = std::move(other); }
    Subscription& operator=(Subscription&& other) noexcept {
        if (this != &other) {
            reset();
            bus_ = std::exchange(other.bus_, nullptr);
            event_ = other.event_;
            id_ = std::move(other.id_);
            owner_ = other.owner_;
        }
        return *this;
    }
    Subscription(const Subscription&) = delete;
    Subscription& operator=(const Subscription&) = delete;
    ~Subscription() { reset(); }

    void reset() {
        if (bus_ && dispatcherAlive(bus_)) bus_->removeEventListener(event_, id_, owner_);
        bus_ = nullptr;
    }
    bool active() const { return bus_ && dispatcherAlive(bus_); }
    EventDispatcher::Key event() const { return event_; }

private:
    EventDispatcher* bus_ = nullptr;
    EventDispatcher::Key event_ = 0;
    EventDispatcher::ListenerId id_;
    const void* owner_ = nullptr;
};

// One registration held alone (a one-shot wait, say). Empty when the pair was already registered: that entry
// keeps its place and whoever holds it.
inline Subscription subscribe(EventDispatcher& bus, EventDispatcher::Key event, EventDispatcher::ListenerId id,
                              EventDispatcher::Listener listener, const void* owner = nullptr,
                              std::optional<double> priority = std::nullopt) {
    EventDispatcher::ListenerId kept = id;
    const std::size_t before = bus.listenerCount(event);
    bus.addEventListener(event, std::move(id), std::move(listener), owner, priority);
    if (bus.listenerCount(event) == before) return {};
    return Subscription(bus, event, std::move(kept), owner);
}

class Subscriptions {
public:
    using Key = EventDispatcher::Key;
    using Args = EventDispatcher::Args;

    Subscriptions();  // on globalDispatcher()
    explicit Subscriptions(EventDispatcher& bus) : bus_(&bus) {}
    Subscriptions(Subscriptions&&) = default;
    Subscriptions& operator=(Subscriptions&&) = default;

    // A typed listener: owner->method(values...) with the event's declared values, a leading part of them,
    // or none.
    template <Key Id, class T, class M>
    void on(M T::*method, T* owner, std::optional<double> priority = std::nullopt) {
        keep(Id, EventDispatcher::ListenerId::of(method), typedListener<Id>(Bound<T, M>{owner, method}), owner,
             priority);
    }
    // One method for several events, each listened to alone; the method reads none of their values.
    template <Key... Ids, class T, class M>
    void onEach(M T::*method, T* owner) {
        (on<Ids>(method, owner), ...);
    }
    // A typed listener told apart by a token (a lambda, or several listeners of one owner).
    template <Key Id, class F>
    void on(std::string_view token, F f, const void* owner = nullptr, std::optional<double> priority = std::nullopt) {
        keep(Id, EventDispatcher::ListenerId::token(token), typedListener<Id>(std::move(f)), owner, priority);
    }

    // The dispatcher's own form: owner->method(dispatcher, values) for an id known only at run time.
    template <class T>
    void on(Key event, void (T::*method)(EventDispatcher&, const Args&), T* owner,
            std::optional<double> priority = std::nullopt) {
        keep(
            event, EventDispatcher::ListenerId::of(method),
            [owner, method](EventDispatcher& d, const Args& a) { (owner->*method)(d, a); }, owner, priority);
    }
    void on(Key event, EventDispatcher::ListenerId id, EventDispatcher::Listener listener, const void* owner = nullptr,
            std::optional<double> priority = std::nullopt) {
        keep(event, std::move(id), std::move(listener), owner, priority);
    }

    // Ends every registration of the set (safe during a dispatch: the dispatcher skips what was removed).
    void clear() {
        auto items = std::move(items_);
        items_.clear();
    }
    bool empty() const { return items_.empty(); }
    std::size_t size() const { return items_.size(); }
    EventDispatcher& bus() const { return *bus_; }

private:
    template <class T, class M>
    struct Bound {
        T* owner;
        M T::*method;
        template <class... A>
        auto operator()(A&&... a) const -> decltype(std::invoke(method, owner, std::forward<A>(a)...)) {
            return std::invoke(method, owner, std::forward<A>(a)...);
        }
    };

    void keep(Key event, EventDispatcher::ListenerId id, EventDispatcher::Listener listener, const void* owner,
              std::optional<double> priority) {
        if (auto handle = subscribe(*bus_, event, std::move(id), std::move(listener), owner, priority); handle.active())
            items_.push_back(std::move(handle));
    }

    EventDispatcher* bus_;
    std::vector<Subscription> items_;
};

}  // namespace korvane
