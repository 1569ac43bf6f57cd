#include "src/ui/PressedRow.h"

#include "engine/ui/Widget.h"
#include "src/core/app/ViewHelpers.h"

namespace korvane {
namespace {

constexpr float kPressedScale = 0.98f;

}  // namespace

void onPressedRowTap(engine::ui::Widget& row, std::function<void()> tapped, PressedRowStyle style) {
    using engine::ui::TouchEventType;
    row.setTouchEnabled(true);
    if (style.scrollThrough) row.setSwallowTouches(false);
    // The widget passed in is the row itself: the listener keeps no reference to it.
    row.addTouchEventListener([tapped = std::move(tapped), style](engine::ui::Widget* self, TouchEventType type) {
        if (type == TouchEventType::Began) {
            self->setScale(kPressedScale);
            return;
        }
        if (type == TouchEventType::Moved && !style.scrollThrough) return;
        self->setScale(1.0f);
        if (type != TouchEventType::Ended) return;
        if (style.clickSound) UtilTools::playSoundByName("click");
        if (tapped) tapped();
    });
}

}  // namespace korvane
