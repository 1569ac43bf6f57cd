// Fuzz entry for the layout reader: any text gives a node tree or a LayoutError; every other exception,
// crash or sanitizer finding is a fault.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/core/Log.h"
#include "engine/ui/LayoutReader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool quiet = [] {
        engine::setConsoleLevel(spdlog::level::off);
        return true;
    }();
    (void)quiet;
    const std::string text(reinterpret_cast<const char*>(data), size);
    try {
        engine::ui::LayoutReader::parse(text, "fuzz.json");
    } catch (const engine::ui::LayoutError&) {}
    return 0;
}
