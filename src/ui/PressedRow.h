#pragma once
// The touch of a list row that looks pressed: the row shrinks to 98 % while held and springs back when the
// touch ends or the list takes it. The rows of the parts warehouse, the equipment storage, the bag and the
// commander page use it.
#include <functional>

namespace engine::ui {
class Widget;
}

namespace korvane {

struct PressedRowStyle {
    // The touch goes on to the list under the row as well, and the row looks unpressed again at the first move:
    // for lists the player drags by their rows.
    bool scrollThrough = false;
    // The click sound on a tap; off where `tapped` plays its own.
    bool clickSound = true;
};

// A touch that ends on the row runs `tapped`.
void onPressedRowTap(engine::ui::Widget& row, std::function<void()> tapped, PressedRowStyle style = {});

}  // namespace korvane
