// Fuzz entry for the chat format: the text as it comes in a talk message is read as a message and as a
// body, written back, laid out as rich text and its links resolved. What a read message writes must read
// back and write the same text again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/core/Log.h"
#include "src/core/app/ChatHelper.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool quiet = [] {
        engine::setConsoleLevel(spdlog::level::off);
        korvane::ChatHelper::hooks().logInformation2Server = [](const std::string&) {};
        return true;
    }();
    (void)quiet;
    namespace chat = korvane::ChatHelper;
    const std::string text(reinterpret_cast<const char*>(data), size);
    if (auto message = chat::jsonToTable(text)) {
        const std::string written = chat::tableToJson(*message);
        if (chat::refusedChatText(written)) return 0;  // grown past the cap by escaping: not read again
        auto again = chat::jsonToTable(written);
        if (!again || chat::tableToJson(*again) != written) std::abort();
        chat::createChatRichText(message->msg);
        for (const auto& e : message->msg) chat::linkTarget(e);
    }
    chat::tableToJson(chat::jsonToBody(text));
    return 0;
}
