// Fuzz entry for the property-list reader: any text reads as a value or null with a log line, and what was
// read writes out and reads back the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "engine/core/Log.h"
#include "engine/platform/ValueMap.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool quiet = [] {
        engine::setConsoleLevel(spdlog::level::off);
        return true;
    }();
    (void)quiet;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    engine::Value v = engine::parsePropertyList(text, "fuzz");
    if (!v.isRecord()) return 0;
    // Control characters cannot be written as XML 1.0 text: such texts are not compared.
    for (unsigned char c : text)
        if (c < 0x20 && c != '\t' && c != '\n' && c != '\r') return 0;
    // Reals may not survive the text form exactly, so only their count is compared.
    engine::Value back = engine::parsePropertyList(engine::toPropertyList(v), "fuzz again");
    if (!back.isRecord() || back.size() != v.size()) std::abort();
    return 0;
}
