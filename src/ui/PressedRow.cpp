/*
 * Turns the row's style into tap options with the pressed look switched on, and leaves all touch
 * handling to onTap.
 */
#include "src/ui/PressedRow.h"

#include <utility>

#include "src/ui/Taps.h"

namespace korvane {

void onPressedRowTap(engine::ui::Widget& row, std::function<void()> tapped, PressedRowStyle style) {
    onTap(row, std::move(tapped),
          {.pressedRow = true, .scrollThrough = style.scrollThrough, .clickSound = style.clickSound});
}

}  // namespace korvane
