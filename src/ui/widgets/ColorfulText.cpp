/*
 * Turns a list of texts and colours into placed labels. runsOf parses the content into runs, one
 * of the two layouts splits the runs into pieces with line numbers, and placePieces makes a label
 * of each piece. The layouts are static and touch no nodes, so they depend on their arguments
 * alone. setString drives the whole path and replaces the earlier result.
 */
#include "src/ui/widgets/ColorfulText.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/scene/Label.h"
#include "src/core/app/TextTable.h"
#include "src/core/tools/TextWrap.h"

namespace korvane {

std::shared_ptr<ColorfulText> ColorfulText::create(const engine::Value& content, float fontSize, float maxWidth) {
    auto box = std::make_shared<ColorfulText>(fontSize, maxWidth);
    // Content without a run skips setString, so the box keeps its constructor size and its anchor
    // is not set here.
    if (runsOf(content).empty()) return box;
    box->setString(content);
    box->setAnchorPoint({0.5f, 0.5f});
    return box;
}

ColorfulText::ColorfulText(float fontSize, float maxWidth) : fontSize_(fontSize), maxWidth_(maxWidth) {
    setContentSize({fontSize + 4, 400});  // the empty box, as the science page places it
}

// A colour applies to the text before it: {"a", 16711680, "b"} gives "a" in red and "b" in white.
// An integer ahead of the first text is dropped, and of several in a row the last one counts.
std::vector<ColorfulText::Run> ColorfulText::runsOf(const engine::Value& content) {
    std::vector<Run> runs;
    if (content.isText()) return {{content.asText(), kWhite}};
    if (!content.isList()) return runs;
    for (const auto& item : content.asList()) {
        if (item.isText()) runs.push_back({item.asText(), kWhite});
        else if (item.isInteger() && !runs.empty()) runs.back().colour = static_cast<std::uint32_t>(item.asInt());
    }
    return runs;
}

std::vector<ColorfulText::Piece> ColorfulText::wordLayout(const std::vector<Run>& runs, float maxWidth) {
    std::vector<Piece> out;
    int line = 1;
    float x = 0;
    for (const auto& run : runs) {
        std::size_t start = 0;
        for (;;) {
            const auto space = run.text.find(' ', start);
            const std::string word = run.text.substr(start,
                                                     space == std::string::npos ? std::string::npos : space - start);
            const float w = static_cast<float>(word.size()) * 12;
            if (x + w + 5 > maxWidth) {
                ++line;
                x = w;
                out.push_back({word, run.colour, line});
            } else {
                x += w;
                // Words of one colour on one line share a piece, even across runs; a change of
                // colour or line starts a new piece, without a joining space.
                if (!out.empty() && out.back().line == line && out.back().colour == run.colour)
                    out.back().text += " " + word;
                else out.push_back({word, run.colour, line});
            }
            if (space == std::string::npos) break;
            start = space + 1;
        }
    }
    return out;
}

std::vector<ColorfulText::Piece> ColorfulText::charLayout(const std::vector<Run>& runs, float fontSize,
                                                          float maxWidth) {
    // A width below one character would give lines that hold nothing: each line takes one at least.
    const std::size_t perLine = std::max<std::size_t>(1, static_cast<std::size_t>(std::floor(maxWidth / fontSize)));
    std::vector<Piece> out;
    int line = 1;
    std::size_t used = 0;
    for (const auto& run : runs) {
        auto chars = utf8Chars(run.text);
        std::size_t next = 0;
        // A run that exactly fills a line leaves the line number alone, so that no blank line
        // follows the last run. The next run makes the step here, after an empty piece on the full
        // line.
        if (used == perLine) {
            out.push_back({"", run.colour, line});
            ++line;
            used = 0;
        }
        while (next < chars.size()) {
            const std::size_t take = std::min(perLine - used, chars.size() - next);
            std::string piece;
            for (std::size_t k = 0; k < take; ++k) piece += chars[next + k];
            out.push_back({piece, run.colour, line});
            next += take;
            used += take;
            if (next < chars.size()) {
                ++line;
                used = 0;
            }
        }
    }
    return out;
}

void ColorfulText::setString(const engine::Value& content) {
    removeAllChildren();
    const auto runs = runsOf(content);
    pieces_ = UtilTools::language() == "en" ? wordLayout(runs, maxWidth_) : charLayout(runs, fontSize_, maxWidth_);
    lines_ = 0;
    // Stays 0 without pieces, and the box is then 4 high.
    for (const auto& p : pieces_) lines_ = std::max(lines_, p.line);
    placePieces();
}

void ColorfulText::placePieces() {
    const float height = static_cast<float>(lines_) * fontSize_ + 4;
    setContentSize({maxWidth_, height});
    float x = 0;
    int line = 0;
    for (const auto& p : pieces_) {
        if (p.line != line) {
            line = p.line;
            x = 0;
        }
        auto label = engine::Label::createWithSystemFont(p.text, fontSize_);
        label->setTextColor({static_cast<std::uint8_t>(p.colour >> 16), static_cast<std::uint8_t>(p.colour >> 8),
                             static_cast<std::uint8_t>(p.colour), 255});
        label->setAnchorPoint({0, 0.5f});
        label->setPosition(x, height + fontSize_ / 2 - static_cast<float>(p.line) * fontSize_ + 2);
        addChild(label);
        // Labels follow each other by their real width, while the line breaks came from estimates,
        // so a drawn line can end before or beyond the planned width.
        x += label->getContentSize().width;
        engine::log().debug("ColorfulText piece \"{}\" line {}", p.text, p.line);
    }
}

}  // namespace korvane
