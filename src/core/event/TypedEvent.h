#pragma once
// What an event carries, declared once per id, so that a listener takes typed arguments and a raise with the
// wrong values does not compile. The table of declarations is src/core/event/Events.h:
//
//     KORVANE_EVENT(svr::S2C_LEVELUP, void(std::int64_t level));
//     KORVANE_EVENT(svr::S2C_MAIL_LIST, void(const proto::MailListProto& list));
//
// A parameter is a number (integral or double), bool, text (const std::string&), a parsed record
// (const M& for a message type M: raised as std::shared_ptr<M>, read without a copy), a list of values
// (const engine::ValueList&) or a value of any kind (const engine::Value&). The values still travel as the
// dispatcher's pooled value list, so a typed raise and listen cost what the positional ones did.
#include <cstddef>
#include <memory>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>

#include "engine/core/Log.h"
#include "src/core/event/EventDispatcher.h"

namespace korvane {

// An id without a declaration carries nothing.
template <EventDispatcher::Key Id>
struct EventOf {
    using Signature = void();
};

#define KORVANE_EVENT(id, signature) \
    template <>                      \
    struct EventOf<id> {             \
        using Signature = signature; \
    }

namespace event_detail {

template <class T>
struct IsSharedPtr : std::false_type {};
template <class T>
struct IsSharedPtr<std::shared_ptr<T>> : std::true_type {};

// A record as a listener takes it: const M& to read it, std::shared_ptr<M> to keep it.
template <class M>
struct Record {
    const engine::Value* value;
    const M* record;
    operator const M&() const { return *record; }
    operator std::shared_ptr<M>() const { return std::static_pointer_cast<M>(value->asMessage()); }
};

template <class P>
inline constexpr bool isPlain = std::is_arithmetic_v<P> || std::is_same_v<P, std::string> ||
                                std::is_same_v<P, engine::Value> || std::is_same_v<P, engine::ValueList>;

// How one declared parameter is read from its value. `ok` is false when a record is missing or of another
// type; the listener is then not called.
template <class Param>
struct Arg {
    using P = std::remove_cvref_t<Param>;

    static decltype(auto) read(const engine::Value& v, bool& ok) {
        if constexpr (std::is_same_v<P, bool>) {
            return v.asBool();
        } else if constexpr (std::is_integral_v<P>) {
            return static_cast<P>(v.asInt());
        } else if constexpr (std::is_floating_point_v<P>) {
            return static_cast<P>(v.asReal());
        } else if constexpr (std::is_same_v<P, std::string>) {
            return static_cast<const std::string&>(v.asText());
        } else if constexpr (std::is_same_v<P, engine::Value>) {
            return static_cast<const engine::Value&>(v);
        } else if constexpr (std::is_same_v<P, engine::ValueList>) {
            return static_cast<const engine::ValueList&>(v.asList());
        } else {
            static_assert(std::is_reference_v<Param>, "a record parameter is declared as const M&");
            const auto* m = dynamic_cast<const P*>(v.asMessage().get());
            if (!m) ok = false;
            return Record<P>{&v, m};
        }
    }

    // What a raise takes for the parameter.
    template <class A>
    static constexpr bool accepts() {
        using D = std::remove_cvref_t<A>;
        if constexpr (isPlain<P>) {
            return std::is_convertible_v<A, Param> && !IsSharedPtr<D>::value;
        } else if constexpr (IsSharedPtr<D>::value) {
            return std::is_convertible_v<D, std::shared_ptr<const P>>;
        } else {
            return false;
        }
    }
    // The value as the dispatcher's list takes it: nothing is built before the dispatcher knows someone listens.
    template <class A>
    static decltype(auto) pass(A&& a) {
        if constexpr (std::is_arithmetic_v<P>) {
            return static_cast<P>(a);
        } else {
            return std::forward<A>(a);
        }
    }
};

template <class Sig>
struct Params;
template <class... P>
struct Params<void(P...)> {
    static constexpr std::size_t count = sizeof...(P);
    // What the listener is called with, one per declared value.
    using Tuple = std::tuple<decltype(Arg<P>::read(std::declval<const engine::Value&>(), std::declval<bool&>()))...>;

    // The longest leading part of the parameters that `f` takes: a listener may leave out trailing values.
    template <class F, std::size_t N = count>
    static constexpr std::size_t taken() {
        if constexpr ([]<std::size_t... I>(std::index_sequence<I...>) {
                          return std::is_invocable_v<F&, std::tuple_element_t<I, Tuple>...>;
                      }(std::make_index_sequence<N>{})) {
            return N;
        } else if constexpr (N == 0) {
            return count + 1;  // nothing fits
        } else {
            return taken<F, N - 1>();
        }
    }

    template <class F>
    static void call(EventDispatcher::Key id, F& f, const EventDispatcher::Args& a) {
        constexpr std::size_t n = taken<F>();
        static_assert(n <= count, "the listener's parameters differ from what the event carries");
        [&]<std::size_t... I>(std::index_sequence<I...>) {
            bool ok = true;
            static const engine::Value null;
            // Values a raise left out read as zero, empty text or null, as the positional readers did.
            auto at = [&](std::size_t i) -> const engine::Value& { return i < a.size() ? a[i] : null; };
            (void)at;  // unused by a listener that reads nothing
            // Each read happens before the call; a missing record stops the call.
            using Declared = std::tuple<P...>;
            std::tuple<std::tuple_element_t<I, Tuple>...> values{
                Arg<std::tuple_element_t<I, Declared>>::read(at(I), ok)...};
            if (!ok) {
                engine::log().error("event {}: a record it carries is missing or of another type; listener skipped",
                                    id);
                return;
            }
            f(std::get<I>(values)...);
        }
        (std::make_index_sequence<n>{});
    }

    template <class... A>
    static constexpr bool raisable() {
        if constexpr (sizeof...(A) != count) {
            return false;
        } else {
            return (Arg<P>::template accepts<A>() && ...);
        }
    }
    template <class... A>
    static void raise(EventDispatcher& bus, EventDispatcher::Key id, A&&... a) {
        bus.dispatch(id, Arg<P>::pass(std::forward<A>(a))...);
    }
};

}  // namespace event_detail

// A typed listener for the id: `f` takes the event's declared values (or a leading part of them, or none).
template <EventDispatcher::Key Id, class F>
EventDispatcher::Listener typedListener(F f) {
    using Ps = event_detail::Params<typename EventOf<Id>::Signature>;
    static_assert(Ps::template taken<F>() <= Ps::count, "the listener's parameters differ from what the event carries");
    return [f = std::move(f)](EventDispatcher&, const EventDispatcher::Args& a) mutable { Ps::call(Id, f, a); };
}

// Raises the id's event with its declared values.
template <EventDispatcher::Key Id, class... A>
void raiseOn(EventDispatcher& bus, A&&... values) {
    using Ps = event_detail::Params<typename EventOf<Id>::Signature>;
    static_assert(Ps::template raisable<A...>(), "the values differ from what the event carries");
    Ps::raise(bus, Id, std::forward<A>(values)...);
}

}  // namespace korvane
