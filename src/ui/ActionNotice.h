#pragma once
// The short-lived notice that floats over the screen and takes no touches: a line of text in a bar
// ("word", 1.5 s), a coordinate badge ("pos", 2 s) or flying icons with sparkles ("res"). It removes
// itself when its motion ends; a notice of any other kind shows nothing.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/scene/Node.h"
#include "src/core/app/TextTable.h"

namespace korvane {

class ActionNotice : public engine::Node {
public:
    static constexpr float kWrapWidth = 400;
    static constexpr float kBarWidth = 624;
    static constexpr float kFontSize = 24;

    static std::shared_ptr<ActionNotice> word(const TextEntry& text);
    static std::shared_ptr<ActionNotice> pos(engine::Vec2 cell);
    static std::shared_ptr<ActionNotice> res(const std::vector<std::pair<std::string, engine::Vec2>>& icons);

    const std::string& kind() const { return kind_; }

private:
    std::string kind_;
};

}  // namespace korvane
