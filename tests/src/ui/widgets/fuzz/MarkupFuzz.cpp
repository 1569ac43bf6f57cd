// Fuzz entry for the markups of the rich texts: the first byte picks the reader (tag markup, font tags,
// run attributes, escaping, placeholder filling, laying out a styled box), the rest is its text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/core/Log.h"
#include "src/ui/widgets/RichMarkup.h"
#include "src/ui/widgets/RichTextDemo.h"
#include "src/ui/widgets/StyledRichText.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool quiet = [] {
        engine::setConsoleLevel(spdlog::level::off);
        return true;
    }();
    (void)quiet;
    if (size < 1) return 0;
    const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
    switch (data[0] % 7) {
        case 0: {
            std::size_t last = 0;
            for (const auto& tag : korvane::parseRichTags(text)) {
                if (tag.position < last || tag.position > text.size()) std::abort();
                last = tag.position;
            }
            break;
        }
        case 1: korvane::StringDecode::decode(text); break;
        case 2: korvane::parseRichAttrs(text); break;
        case 3:
            if (text.find('\xEE') == std::string::npos && korvane::unescapeMarkup(korvane::escapeMarkup(text)) != text)
                std::abort();
            break;
        case 4: {
            const std::size_t half = text.size() / 2;
            korvane::RichMarkup().fill(text.substr(0, half), {text.substr(half), "`@@,=", ""});
            break;
        }
        default: {
            if (text.size() > 2048) break;  // laying out measures every run: keep the runs quick
            korvane::StyledRichText::Options o;
            o.size = {200, 80};
            auto box = korvane::StyledRichText::create(o);
            if (data[0] % 7 == 5) box->showStringSimpleStyle(text);
            else box->showStringHtmlStyle(text);
            break;
        }
    }
    return 0;
}
