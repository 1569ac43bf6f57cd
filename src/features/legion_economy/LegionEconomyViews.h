#pragma once
// Small node helpers the legion hall, science and store screens share.
#include <memory>
#include <string>

#include "engine/scene/Node.h"
#include "engine/ui/Widgets.h"
#include "src/core/app/TextIds.h"
#include "src/core/app/TextTable.h"
#include "src/ui/ViewNodes.h"

namespace korvane::legion {

// The donate buttons' title.
inline constexpr TextId kDonateText = txt::legioneconomy::Donate;
inline constexpr engine::Color3B kBrightGreen{0, 255, 0}, kBrightRed{255, 0, 0}, kYellow{255, 255, 0};

using viewnodes::setText;
using viewnodes::under;

inline void setColour(const std::shared_ptr<engine::ui::Text>& label, engine::Color3B colour) {
    if (label) label->setTextColor({colour.r, colour.g, colour.b, 255});
}

// A button that can be tapped, or one that is disabled and drawn grey.
inline void setActive(const std::shared_ptr<engine::ui::Button>& button, bool on) {
    if (!button) return;
    button->setEnabled(on);
    button->setBright(on);
}

inline void setTitle(const std::shared_ptr<engine::ui::Button>& button, int textId) {
    if (button) button->setTitleText(TT(textId).text());
}

}  // namespace korvane::legion
