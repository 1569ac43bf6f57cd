#pragma once
// A text label that draws an underline under each of its lines, in the text's colour.
#include <memory>
#include <string>
#include <vector>

#include "engine/scene/Sprite.h"
#include "engine/ui/Widgets.h"

namespace korvane {

class UnderLineText : public engine::ui::Text {
public:
    // `font` is not used: the system font draws the text.
    static std::shared_ptr<UnderLineText> create(const std::string& text, const std::string& font, float size,
                                                 engine::Color3B colour);
    void setUnderTextColor(engine::Color3B colour);
    void setUnderTextString(const std::string& text);
    const std::vector<std::shared_ptr<engine::LayerColor>>& segments() const { return segments_; }

private:
    void redraw();
    engine::Color3B colour_{255, 255, 255};
    engine::NodePtr drawNode_;
    std::vector<std::shared_ptr<engine::LayerColor>> segments_;
};

}  // namespace korvane
