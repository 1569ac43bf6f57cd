// Fuzz entry for placeholder filling: the first byte picks the values (whole numbers at the ends of the
// range, reals, texts, nulls), the rest is the table text. Filling must never throw or read past the text.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>

#include "engine/core/Log.h"
#include "src/core/app/TextFormat.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool quiet = [] {
        engine::setConsoleLevel(spdlog::level::off);
        return true;
    }();
    (void)quiet;
    if (size < 1) return 0;
    const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
    static const engine::Value pool[] = {engine::Value(std::numeric_limits<std::int64_t>::min()),
                                         engine::Value(-1),
                                         engine::Value(42),
                                         engine::Value(std::numeric_limits<std::int64_t>::max()),
                                         engine::Value(2.5),
                                         engine::Value(std::numeric_limits<double>::infinity()),
                                         engine::Value(std::nan("")),
                                         engine::Value(-1e300),
                                         engine::Value("text"),
                                         engine::Value(""),
                                         engine::Value(),
                                         engine::Value::list({1, 2})};
    korvane::TextArgs args;
    for (unsigned bits = data[0], i = 0; i < 4; ++i, bits >>= 2)
        if (bits & 1) args.push_back(pool[(data[0] + i * 5) % (sizeof pool / sizeof *pool)]);
    korvane::formatText(text, args);
    korvane::placeholderKinds(text);
    std::string copy = text;
    korvane::PlaceholderFiller filler(args);
    filler.fill(copy);
    filler.fill(copy);
    return 0;
}
