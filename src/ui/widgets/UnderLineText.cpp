/*
 * Underlines a text with colour strips one unit high, rebuilt from the current font and content
 * size whenever the colour or text changes through the two setters here.
 */
#include "src/ui/widgets/UnderLineText.h"

#include <cmath>

#include "engine/scene/Label.h"

namespace korvane {

std::shared_ptr<UnderLineText> UnderLineText::create(const std::string& text, const std::string&, float size,
                                                     engine::Color3B colour) {
    auto label = std::make_shared<UnderLineText>();
    label->setFontSize(size);
    label->setString(text);
    // Comes last because its redraw measures the font size and text set above.
    label->setUnderTextColor(colour);
    return label;
}

void UnderLineText::setUnderTextColor(engine::Color3B colour) {
    colour_ = colour;
    setTextColor({colour.r, colour.g, colour.b, 255});
    redraw();
}

void UnderLineText::setUnderTextString(const std::string& text) {
    setString(text);
    redraw();
}

void UnderLineText::redraw() {
    if (!drawNode_) {
        drawNode_ = engine::Node::create();
        addChild(drawNode_);
    }
    // Emptied together with segments_, so segments() lists just the strips now shown.
    drawNode_->removeAllChildren();
    segments_.clear();
    const float lineHeight = engine::Label::measure("A", getFontSize()).height;
    const auto size = getContentSize();
    // Whole lines only: height 60 with line height 24 gives 2 strips, at y 3 and 27; a zero line
    // height gives none.
    const int lines = lineHeight > 0 ? static_cast<int>(std::floor(size.height / lineHeight)) : 0;
    for (int i = 1; i <= lines; ++i) {
        auto segment = engine::LayerColor::create({colour_.r, colour_.g, colour_.b, 255}, {size.width, 1});
        segment->setPosition(0, static_cast<float>(i - 1) * lineHeight + 3);
        drawNode_->addChild(segment);
        segments_.push_back(segment);
    }
}

}  // namespace korvane
