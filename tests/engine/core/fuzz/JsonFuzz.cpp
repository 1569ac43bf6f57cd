// Fuzz entry for the JSON parse helper: whatever the text, parsing either refuses it or gives a tree that
// converts to a Value and back and writes out without error.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "engine/core/Json.h"
#include "engine/core/Value.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::string error;
    nlohmann::json j = engine::parseJson(text, &error);
    if (j.is_discarded()) {
        if (error.empty()) std::abort();
        return 0;
    }
    if (engine::jsonNestingDepth(j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace)) >
        engine::kJsonMaxDepth)
        std::abort();
    engine::Value v = engine::Value::fromJson(j);
    (void)v.toJson().dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    return 0;
}
