#pragma once
// The building blocks of the player's branch tables: the table builder and the common body layouts. Each
// layout checks the body, hands its values in wire order to the update and raises them with the event.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "engine/core/Log.h"
#include "proto/ExternalCommonProtocol.pb.h"
#include "proto/MessageIds.h"
#include "src/event/EventDispatcher.h"
#include "src/model/Player.h"
#include "src/model/PlayerBranches.h"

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

class TableBuilder {
public:
    template <class M, class F>
    void on(int id, F handler, bool needsPlayer = true) {
        PlayerBranch b;
        b.id = id;
        b.bodyType = M::descriptor()->name();
        b.make = [] { return std::make_shared<M>(); };
        b.handler = [h = std::move(handler)](const PlayerBranch::MessagePtr& m) { h(std::static_pointer_cast<M>(m)); };
        b.needsPlayer = needsPlayer;
        branches.push_back(std::move(b));
    }

    // A branch that does not read its body.
    template <class F>
    void onEmpty(int id, F handler, bool needsPlayer = true) {
        PlayerBranch b;
        b.id = id;
        b.handler = [h = std::move(handler)](const PlayerBranch::MessagePtr&) { h(); };
        b.needsPlayer = needsPlayer;
        branches.push_back(std::move(b));
    }

    std::vector<PlayerBranch> branches;
};

// The common layouts. Each hands its values, in wire order, to the update (a member of Player or a callable
// taking the player first) and raises them with the event.

// IntValuesProto, values = (a, b, ...): the first N.
template <std::size_t N, class Update>
void positional(TableBuilder& b, int id, Update update) {
    b.on<IntValuesProto>(id, [id, update](const auto& m) {
        if (!hasPositions(*m, N, id)) return;
        [&]<std::size_t... K>(std::index_sequence<K...>) {
            std::invoke(update, player(), m->values(K)...);
            raise(id, m->values(K)...);
        }(std::make_index_sequence<N>{});
    });
}

// IntValueProto (or LongValueProto for 64-bit ids), value.
template <class M = IntValueProto, class Update>
void single(TableBuilder& b, int id, Update update) {
    b.on<M>(id, [id, update](const auto& m) {
        if (!hasValue(*m, id)) return;
        std::invoke(update, player(), m->value());
        raise(id, m->value());
    });
}

// VariableValueProto, id = a key, value = its new level.
template <class Update>
void keyLevel(TableBuilder& b, int id, Update update) {
    b.on<VariableValueProto>(id, [id, update](const auto& m) {
        if (!hasId(*m, id)) return;
        const int level = static_cast<int>(m->value());
        std::invoke(update, player(), m->id(), level);
        raise(id, m->id(), level);
    });
}

// VariableValueProto, id = a key.
template <class Update>
void keyOnly(TableBuilder& b, int id, Update update) {
    b.on<VariableValueProto>(id, [id, update](const auto& m) {
        if (!hasId(*m, id)) return;
        std::invoke(update, player(), m->id());
        raise(id, m->id());
    });
}

// VariableValuesProto, values = ((key, start), (-, end)).
template <class Update>
void keyTimes(TableBuilder& b, int id, Update update) {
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

// The branch tables of the other player families (PlayerBranches2.cpp).
void troopBranches(TableBuilder& b);
void questBranches(TableBuilder& b);
void socialBranches(TableBuilder& b);
void legionBranches(TableBuilder& b);
void purchaseBranches(TableBuilder& b);
void crossWarBranches(TableBuilder& b);

}  // namespace korvane::branchkit
