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
#include "src/core/app/ErrorHandler.h"
#include "src/net/MsgCenter.h"
#include "tests/src/net/fuzz/MessageInput.h"
#include "tests/src/net/MessageLayerSupport.h"

namespace {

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
    if (!fuzzinput::deliver(data, size)) return 0;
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
