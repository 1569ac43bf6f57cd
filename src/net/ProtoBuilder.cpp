/*
 * Carries a request from its protobuf body to the network module. sendBody checks and serialises,
 * sendMessageWrapper puts up the wait mask, and sendWithoutWrapper picks the transport; a caller
 * may enter at whichever step it needs. The transport and the request counter share one State,
 * built on first use.
 */
#include "src/net/ProtoBuilder.h"

#include <stdexcept>

#include "engine/core/Log.h"
#include "engine/platform/Random.h"
#include "native/Msg.h"
#include "proto/ExternalCommonProtocol.pb.h"
#include "proto/MessageIds.h"
#include "src/core/model/KorvaneConstants.h"
#include "src/core/model/Player.h"
#include "src/net/ScreenPort.h"

namespace korvane::ProtoBuilder {
namespace {

// The request mask lifts with any message from the server, or after this long.
constexpr float kAckMaskSeconds = 5.0f;

using namespace korvane::proto;

struct State {
    Transport transport;
    std::int64_t counter = 0;
    bool loaded = false;
};

State& state() {
    static State s;
    return s;
}

void defaultTransport(int msgid, std::optional<std::string_view> body) { native::msg().SendMessage(msgid, body); }

std::string_view requestName(int msgid) {
    return korvane::proto::messageName(msgid, korvane::proto::Direction::Request);
}

}  // namespace

void setTransport(Transport transport) { state().transport = std::move(transport); }

void load() {
    State& s = state();
    // A second call must not draw again, or the counter would jump in mid-run.
    if (s.loaded) return;
    s.counter = engine::Random::uniform(1, kIntMax);
    s.loaded = true;
}

void reset(std::optional<std::int64_t> counterStart) {
    State& s = state();
    s.transport = nullptr;
    s.counter = counterStart.value_or(engine::Random::uniform(1, kIntMax));
    // Marked as loaded, so that the load() inside getCheckFlag keeps this start.
    s.loaded = true;
}

void sendWithoutWrapper(int msgid, std::optional<std::string_view> buffer) {
    State& s = state();
    if (s.transport) {
        s.transport(msgid, buffer);
    } else {
        defaultTransport(msgid, buffer);
    }
}

void sendMessageWrapper(int msgid, std::optional<std::string_view> buffer) {
    // The mask goes up before the send, so an answer handled during the send already finds it.
    ScreenPort::instance().mask(kAckMaskSeconds, "ack");
    sendWithoutWrapper(msgid, buffer);
}

// A refused body returns before the mask goes up. True means that the bytes were handed on, not
// that the server has them.
bool sendBody(int msgid, const google::protobuf::Message& body) {
    std::string bytes;
    if (!body.IsInitialized()) {
        engine::log().error("request {} ({}) not sent: {} lacks {}", requestName(msgid), msgid, body.GetTypeName(),
                            body.InitializationErrorString());
        return false;
    }
    if (!body.SerializeToString(&bytes)) {
        engine::log().error("request {} ({}) not sent: {} does not serialise", requestName(msgid), msgid,
                            body.GetTypeName());
        return false;
    }
    sendMessageWrapper(msgid, bytes);
    return true;
}

std::int64_t getCheckFlag() {
    // Makes sure of a drawn start even if nothing called load() before. The add comes before the
    // return: a start of 41 gives 42 first.
    load();
    return ++state().counter;
}

// One unit (0, 101, 50) with general (7, 30) gives 1, 0, 101, 50, 7, 30; benefit slot 2 adds a 2
// at the end. An empty troop still writes its count 0 and the general.
void appendTroopBlock(std::vector<int>& values, const Troop& troop, const TroopGeneral& general, bool withBenefitSlot,
                      std::optional<int> benefitSlot) {
    values.push_back(static_cast<int>(troop.size()));
    for (const TroopUnit& unit : troop) {
        values.push_back(unit.slotid);
        values.push_back(unit.tankid);
        values.push_back(unit.tankcount);
    }
    values.push_back(general.staticid);
    if (withBenefitSlot && !benefitSlot) {
        values.push_back(KVC::benefitSlotNull);  // in the level's place; the list ends here
        return;
    }
    values.push_back(general.level);
    if (withBenefitSlot) values.push_back(*benefitSlot);
}

}  // namespace korvane::ProtoBuilder
