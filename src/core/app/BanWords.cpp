/*
 * Keeps one process-wide word list and masks its words in a text. The list is loaded on first use
 * unless load or setWords has filled it before, and reset returns it to the unloaded state.
 */
#include "src/core/app/BanWords.h"

#include <optional>

#include "engine/core/Log.h"
#include "engine/platform/FileUtils.h"

namespace korvane {

namespace {
constexpr std::string_view kMask = "***";

std::optional<std::vector<std::string>>& list() {
    static std::optional<std::vector<std::string>> words;
    return words;
}
}  // namespace

void BanWords::load(const std::string& file) {
    std::vector<std::string> words;
    auto text = engine::FileUtils::instance().getStringFromFile(file);
    if (!text) {
        engine::log().warn("banned words: file \"{}\" not found, no word is filtered", file);
    } else {
        std::size_t pos = 0;
        while (pos <= text->size()) {
            auto end = text->find('\n', pos);
            // A last line without a newline ends at the end of the text; the step past it then
            // stops the loop.
            if (end == std::string::npos) end = text->size();
            std::string line = text->substr(pos, end - pos);
            if (!line.empty() && line.back() == '\r') line.pop_back();
            if (!line.empty()) words.push_back(std::move(line));
            pos = end + 1;
        }
    }
    // Stored even when the file is missing: an empty list counts as loaded, so words() does not
    // try the file again on each call.
    list() = std::move(words);
}

void BanWords::setWords(std::vector<std::string> words) { list() = std::move(words); }

const std::vector<std::string>& BanWords::words() {
    if (!list()) load();
    return *list();
}

void BanWords::reset() { list().reset(); }

std::pair<std::string, bool> banban(std::string_view text) {
    std::string out(text);
    bool found = false;
    for (const auto& word : BanWords::words()) {
        std::size_t pos = out.find(word);
        if (pos == std::string::npos) continue;
        found = true;
        std::string next;
        std::size_t from = 0;
        // Each search resumes behind the last match in the old text, so the mask just written is
        // not scanned for the same word. With the word "aa", "aaa" becomes "***a".
        for (; pos != std::string::npos; pos = out.find(word, from)) {
            next.append(out, from, pos - from);
            next.append(kMask);
            from = pos + word.size();
        }
        next.append(out, from, std::string::npos);
        out = std::move(next);
    }
    return {std::move(out), found};
}

}  // namespace korvane
