#pragma once
// The building blocks of the player model's branches (one file per game area in this folder): the common
// body layouts, each registered straight in the dispatcher's table. Each layout checks the body, hands its
// values in wire order to the update and raises them with the event.
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <type_traits>
#include <optional>
#include <utility>
#include <vector>

#include "engine/core/Log.h"
#include "proto/ExternalCommonProtocol.pb.h"
#include "proto/MessageIds.h"
#include "src/core/event/EventDispatcher.h"
#include "src/core/event/Events.h"
#include "src/core/event/MessageBranches.h"
#include "src/core/model/Player.h"

namespace korvane::branchkit {

using namespace proto;
using engine::Value;
using engine::ValueList;

inline Player& player() { return Player::instance(); }
inline CharInfoProto& record() { return *Player::instance().charInfo; }

template <class... A>
void raise(int id, A&&... args) {
    globalDispatcher().dispatch(id, std::forward<A>(args)...);
}
// The id's event with the values its declaration names (src/core/event/Events.h).
template <EventDispatcher::Key Id, class... A>
void raise(A&&... values) {
    raiseOn<Id>(globalDispatcher(), std::forward<A>(values)...);
}

inline std::string_view nameOf(int id) { return proto::messageName(id, proto::Direction::ServerMessage); }

// A positional body shorter than its layout is damaged: the branch drops it with a log line rather than
// writing zeros for the missing values.
template <class M>
bool hasPositions(const M& m, int count, int id) {
    if (m.values_size() >= count) return true;
    engine::log().error("{}: {} values where {} are needed; message dropped", nameOf(id), m.values_size(), count);
    return false;
}

template <class M>
bool hasValue(const M& m, int id) {
    if (m.has_value()) return true;
    engine::log().error("{}: body without its value; message dropped", nameOf(id));
    return false;
}

inline bool hasId(const VariableValueProto& m, int id) {
    if (m.has_id()) return true;
    engine::log().error("{}: body without its id; message dropped", nameOf(id));
    return false;
}

// A message kept by the model or handed to listeners as a nested part of a parsed body: shares the body's
// lifetime.
template <class Parent, class Part>
engine::MessagePtr partOf(const std::shared_ptr<Parent>& parent, Part* part) {
    return engine::MessagePtr(parent, part);
}

// Listeners get their own copy of a stored record, so that a later removal from the model cannot leave
// them holding a freed entry.
template <class M>
Value copyOf(const M* stored) {
    return stored ? Value(engine::MessagePtr(std::make_shared<M>(*stored))) : Value();
}

// One of the player's stores' updates, called as the layouts call an update: with the player first.
template <class Store, class Update>
auto inStore(Store Player::*store, Update update) {
    return [store, update](Player& p, auto&&... values) -> decltype(auto) {
        return std::invoke(update, p.*store, std::forward<decltype(values)>(values)...);
    };
}

// The common layouts. Each hands its values, in wire order, to the update (a member of Player or a callable
// taking the player first) and raises them with the event.

// IntValuesProto, values = (a, b, ...): the first N.
template <std::size_t N, class Update>
void positional(MessageBranches& b, int id, Update update, std::optional<NeedsPlayer> needs = std::nullopt) {
    b.on<IntValuesProto>(
        id,
        [id, update](const auto& m) {
            if (!hasPositions(*m, N, id)) return;
            [&]<std::size_t... K>(std::index_sequence<K...>) {
                std::invoke(update, player(), m->values(K)...);
                raise(id, m->values(K)...);
            }
            (std::make_index_sequence<N>{});
        },
        needs);
}

// IntValueProto (or LongValueProto for 64-bit ids), value; `after` runs once the event went out.
template <class M = IntValueProto, class Update, class After = std::nullptr_t>
void single(MessageBranches& b, int id, Update update, After after = nullptr) {
    b.on<M>(id, [id, update, after](const auto& m) {
        if (!hasValue(*m, id)) return;
        std::invoke(update, player(), m->value());
        raise(id, m->value());
        if constexpr (!std::is_same_v<After, std::nullptr_t>) after();
        else (void)after;  // nothing to run; the capture stays for the other case
    });
}

// VariableValueProto, id = a key, value = its new level.
template <class Update>
void keyLevel(MessageBranches& b, int id, Update update) {
    b.on<VariableValueProto>(id, [id, update](const auto& m) {
        if (!hasId(*m, id)) return;
        const int level = static_cast<int>(m->value());
        std::invoke(update, player(), m->id(), level);
        raise(id, m->id(), level);
    });
}

// VariableValueProto, id = a key.
template <class Update>
void keyOnly(MessageBranches& b, int id, Update update) {
    b.on<VariableValueProto>(id, [id, update](const auto& m) {
        if (!hasId(*m, id)) return;
        std::invoke(update, player(), m->id());
        raise(id, m->id());
    });
}

// VariableValuesProto, values = ((key, start), (-, end)).
template <class Update>
void keyTimes(MessageBranches& b, int id, Update update) {
    b.on<VariableValuesProto>(id, [id, update](const auto& m) {
        if (!hasPositions(*m, 2, id)) return;
        const int key = m->values(0).id();
        const std::int64_t start = m->values(0).value(), end = m->values(1).value();
        std::invoke(update, player(), key, start, end);
        raise(id, key, start, end);
    });
}

// A list of the body's records for an event, each sharing the body's lifetime.
template <class Parent, class List>
ValueList partsOf(const std::shared_ptr<Parent>& parent, List* list) {
    ValueList out;
    out.reserve(list->size());
    for (auto& e : *list) out.emplace_back(partOf(parent, &e));
    return out;
}

// The values of a positional body, as numbers.
template <class M>
ValueList numbersOf(const M& m) {
    return ValueList(m.values().begin(), m.values().end());
}

// The body goes to listeners as it came; the model keeps nothing of it, so no player record is needed.
template <class M>
void passOn(MessageBranches& b, int id) {
    b.on<M>(
        id, [id](const auto& m) { raise(id, engine::MessagePtr(m)); }, NeedsPlayer::No);
}

// The one value of the body goes to listeners; the model keeps nothing of it.
template <class M>
void passValue(MessageBranches& b, int id) {
    b.on<M>(
        id,
        [id](const auto& m) {
            if (hasValue(*m, id)) raise(id, m->value());
        },
        NeedsPlayer::No);
}

// The record goes to the update (a member of Player or a callable taking the player first), then to
// listeners.
template <class M, class Update>
void recordUpdate(MessageBranches& b, int id, Update update) {
    b.on<M>(id, [id, update](const auto& m) {
        std::invoke(update, player(), *m);
        raise(id, engine::MessagePtr(m));
    });
}

// The families, one file each (src/core/model/branches/<Area>Branches.cpp).
void characterBranches(MessageBranches& b);
void buildingBranches(MessageBranches& b);
void productionBranches(MessageBranches& b);
void possessionBranches(MessageBranches& b);
void generalBranches(MessageBranches& b);
void troopBranches(MessageBranches& b);
void questBranches(MessageBranches& b);
void mailBranches(MessageBranches& b);
void chatBranches(MessageBranches& b);
void socialBranches(MessageBranches& b);
void legionBranches(MessageBranches& b);
void purchaseBranches(MessageBranches& b);
void crossWarBranches(MessageBranches& b);

}  // namespace korvane::branchkit
