// Fuzz entry for the message dispatcher: after one valid enter-game, the first two bytes choose a
// server message id of the id table and the rest is its body. Any error that reaches the global error
// handler counts as a fault, as does anything the sanitizers see.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include <google/protobuf/stubs/logging.h>

#include "engine/core/Log.h"
#include "proto/MessageIds.h"
#include "src/app/ErrorHandler.h"
#include "src/server/MsgCenter.h"
#include "tests/src/server/MessageLayerSupport.h"

namespace {

const std::vector<int>& serverIds() {
    static const std::vector<int> ids = [] {
        std::vector<int> out;
        for (const auto& m : korvane::proto::messageIds())
            if (m.direction == korvane::proto::Direction::ServerMessage) out.push_back(m.id);
        return out;
    }();
    return ids;
}

void setUpOnce() {
    static bool done = false;
    if (done) return;
    done = true;
    engine::setConsoleLevel(spdlog::level::off);
    google::protobuf::SetLogHandler(nullptr);  // invalid UTF-8 in random strings is expected here
    engine::log().set_level(spdlog::level::warn);
    servertest::resetMessageLayer();
    servertest::enterGame();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    setUpOnce();
    if (size < 2) return 0;
    const auto& ids = serverIds();
    const int id = ids[(static_cast<std::size_t>(data[0]) << 8 | data[1]) % ids.size()];
    const std::string body(reinterpret_cast<const char*>(data) + 2, size - 2);
    korvane::GlobalOnReceiveProtoMessage(id, body);
    if (korvane::guardedErrorCount() != 0) std::abort();
    servertest::sent().clear();
    // Popups and screens that no one taps pile up: start over now and then, from a fresh enter-game.
    static unsigned runs = 0;
    if (++runs % 4096 == 0) {
        servertest::resetMessageLayer();
        servertest::enterGame();
    }
    return 0;
}
