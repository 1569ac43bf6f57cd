#pragma once
// A caption made to fit a width: it wraps between words, and when one word alone is wider than the width the
// whole caption shrinks until that word fits, so no word is ever cut and no line runs past the width.
#include <algorithm>
#include <string>

#include "engine/scene/Label.h"
#include "engine/ui/Widgets.h"

namespace korvane {

inline void fitCaption(engine::ui::Text& text, float width) {
    const std::string& s = text.getString();
    const auto* label = text.getLabel();
    const std::string font = label ? label->getStyle().fontFile : std::string();
    float widest = 0;
    for (std::size_t from = 0; from <= s.size();) {
        const auto end = std::min(s.find_first_of(" \n", from), s.size());
        if (end > from) widest = std::max(widest, engine::Label::measure(s.substr(from, end - from),
                                                                         text.getFontSize(), 0, font).width);
        from = end + 1;
    }
    const float wrap = std::max(width, widest);
    text.setWrapWidth(wrap);
    text.setScale(width / wrap);
}

}  // namespace korvane
