#pragma once
// One way to bind a tap: a touch that ends on the widget runs the action, with the click sound, guarded so that
// a throwing action is reported and the game goes on. ViewBase::onTap binds a layout node by its generated name.
#include <functional>

namespace engine::ui {
class Widget;
}

namespace korvane {

struct TapOptions {
    // The widget looks pressed while held: it shrinks to 98 % and springs back when the touch ends or a list
    // takes it (list rows).
    bool pressedRow = false;
    // The touch goes on to the list under the widget as well; a pressed row looks unpressed again at the first
    // move: for lists the player drags by their rows.
    bool scrollThrough = false;
    // The click sound on a tap; off where the action plays its own.
    bool clickSound = true;
};

// Replaces the widget's touch listener and enables its touches.
void onTap(engine::ui::Widget& widget, std::function<void()> action, TapOptions options = {});

}  // namespace korvane
