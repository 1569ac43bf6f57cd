#pragma once
// A caption made to fit a width: it wraps between words, and when one word alone is wider than the width the
// whole caption shrinks until that word fits, so no word is ever cut and no line runs past the width.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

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
        if (end > from)
            widest = std::max(widest,
                              engine::Label::measure(s.substr(from, end - from), text.getFontSize(), 0, font).width);
        from = end + 1;
    }
    const float wrap = std::max(width, widest);
    text.setWrapWidth(wrap);
    text.setScale(width / wrap);
}

// A caption made to fit a box: the largest scale (down to a third) at which it, wrapped between words at the
// box's width over that scale, is no wider and no taller than the box; no word is cut.
inline void fitCaptionIn(engine::ui::Text& text, engine::Size box) {
    for (float s = 1;; s -= 0.05f) {
        fitCaption(text, box.width / s);  // wraps at the width the scale leaves, shrinks for a word too wide
        const float shown = s * text.getScale();
        text.setScale(shown);
        if (text.getContentSize().height * shown <= box.height || s <= 0.35f) return;
    }
}

// The headers of one row of columns, each fitted (as above) to its own room: up to the boundary with each
// neighbour (the neighbour's left edge when it is anchored there, else half way between the two) less `gap`,
// and within 0 and `rowWidth` of the parent. Headers are taken in their order from the left; missing ones skip.
inline void fitColumnHeads(const std::vector<std::shared_ptr<engine::ui::Text>>& given, float rowWidth, float gap = 8) {
    std::vector<std::shared_ptr<engine::ui::Text>> heads;
    for (const auto& h : given)
        if (h) heads.push_back(h);
    std::sort(heads.begin(), heads.end(),
              [](const auto& a, const auto& b) { return a->getPosition().x < b->getPosition().x; });
    auto boundary = [&](std::size_t left) {  // between heads[left] and heads[left + 1]
        const auto& next = *heads[left + 1];
        if (next.getAnchorPoint().x <= 0) return next.getPosition().x;
        return (heads[left]->getPosition().x + next.getPosition().x) / 2;
    };
    for (std::size_t i = 0; i < heads.size(); ++i) {
        const float x = heads[i]->getPosition().x, anchor = heads[i]->getAnchorPoint().x;
        const float lo = i == 0 ? 0 : boundary(i - 1), hi = i + 1 == heads.size() ? rowWidth : boundary(i);
        float room = 0;
        if (anchor <= 0) room = hi - x;
        else if (anchor >= 1) room = x - lo;
        else room = 2 * std::min(x - lo, hi - x);
        if (anchor > 0 && anchor < 1) heads[i]->setTextHorizontalAlignment(engine::TextHAlign::Center);
        fitCaption(*heads[i], std::max(room - gap, 1.0f));
    }
}

}  // namespace korvane
