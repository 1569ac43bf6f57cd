#pragma once
// The building blocks of the request senders (src/net/requests/<Area>Requests.cpp): bodies of one value or
// a list, and the checks of loosely typed arguments.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Value.h"
#include "proto/ExternalCommonProtocol.pb.h"
#include "proto/MessageIds.h"
#include "src/core/model/KorvaneConstants.h"
#include "src/core/model/Player.h"
#include "src/net/ProtoBuilder.h"

namespace korvane::ProtoBuilder::detail {

using namespace korvane::proto;

inline void sendEmpty(int msgid) { sendMessageWrapper(msgid); }

inline void sendInt(int msgid, int value) {
    IntValueProto m;
    m.set_value(value);
    sendBody(msgid, m);
}

inline void sendInts(int msgid, const std::vector<int>& values) {
    IntValuesProto m;
    m.mutable_values()->Add(values.begin(), values.end());
    sendBody(msgid, m);
}

inline void sendLong(int msgid, std::int64_t value) {
    LongValueProto m;
    m.set_value(value);
    sendBody(msgid, m);
}

inline void sendLongs(int msgid, const std::vector<std::int64_t>& values) {
    LongValuesProto m;
    m.mutable_values()->Add(values.begin(), values.end());
    sendBody(msgid, m);
}

inline void sendString(int msgid, const std::string& value) {
    StringValueProto m;
    m.set_value(value);
    sendBody(msgid, m);
}

inline void sendVariable(int msgid, int id, std::int64_t value) {
    VariableValueProto m;
    m.set_id(id);
    m.set_value(value);
    sendBody(msgid, m);
}

inline void sendEquipFoods(int msgid, int target, const std::vector<int>& foods) {
    EquipFoodsProto m;
    m.set_equipinstid(target);
    for (int food : foods) m.add_fooditems()->set_equipinstid(food);
    sendBody(msgid, m);
}

// A flag argument: absent and false are off, anything else (a gold price, 0 included) is on.
inline bool isSet(const engine::Value& v) { return !v.isNull() && !(v.isBool() && !v.asBool()); }

// A player id given as a whole number (a whole real counts); anything else is refused.
inline std::optional<int> wholeNumber(const engine::Value& v) {
    if (v.isInteger()) return static_cast<int>(v.asInt());
    if (v.isReal() && v.asReal() == static_cast<double>(static_cast<std::int64_t>(v.asReal())))
        return static_cast<int>(v.asReal());
    return std::nullopt;
}

inline void sendGuardedSocial(int msgid, const engine::Value& id, const char* refusal) {
    if (auto pid = wholeNumber(id)) {
        sendInt(msgid, *pid);
    } else {
        engine::log().debug("{}", refusal);
    }
}

inline void sendTroop(int msgid, std::vector<int> leading, const Troop& troop, const TroopGeneral& general,
                      bool withBenefitSlot, std::optional<int> benefitSlot) {
    appendTroopBlock(leading, troop, general, withBenefitSlot, benefitSlot);
    sendInts(msgid, leading);
}

}  // namespace korvane::ProtoBuilder::detail
