#pragma once
// The first-visit guides' step lists, kept by screen name (and "OutSide"), and the building level a building
// screen's guide is measured against.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/render/Types.h"
#include "src/ui/GuideBuildingScreen.h"

namespace korvane {

namespace GuideConfig {

enum class StepKind { DialogAssembly = 1, GuideClick = 2, GuideRect = 3 };

struct Step {
    StepKind types = StepKind::DialogAssembly;
    int str = 0;                         // text id
    engine::Vec2 pos;                    // click: the centre of the 150 by 150 port
    std::optional<engine::Vec2> labpos;  // click and rectangle: the centre of the text box
    std::string call;                    // run when the step is completed; "" for none
    std::optional<engine::Rect> rect;    // rectangle: the outlined rectangle (origin bottom-left)
    std::string callBeforeShow;          // rectangle: run just before the overlay is made
};

constexpr float kPortSide = 150;

// The list of that name, positions for a screen `top` high; none for a name without a list.
std::optional<std::vector<Step>> layConfig(std::string_view name, float top);
// Runs the named step action; an action whose screen is not open does nothing.
void runAction(const std::string& key);
// The screen box of the area a rectangle step's before-action brought into view, when that action names one
// (the outside view's silicon and crystal plots); none otherwise, and the step keeps its own rectangle.
std::optional<engine::Rect> framedArea(const std::string& beforeShow);
// The level of the building the open screen shows, 1 for the screens measured by nothing, 0 otherwise.
int getBuildlvByName(std::string_view name);

}  // namespace GuideConfig

}  // namespace korvane
