/*
 * Binds taps to widgets and keeps a list of layout nodes that views failed to find. A tap passes
 * through the pressed look, then the guarded sound and action; the list grows by reports until it
 * is cleared.
 */
#include "src/ui/Taps.h"

#include <utility>

#include "engine/core/Log.h"
#include "engine/ui/Widget.h"
#include "src/core/app/ErrorHandler.h"
#include "src/core/app/ViewHelpers.h"
#include "src/ui/NodeName.h"

namespace korvane {
namespace {

constexpr float kPressedScale = 0.98f;

// Built on first use, so a report can come at any time; nodeMisses hands out this same list, not a
// copy.
std::vector<NodeMiss>& misses() {
    static std::vector<NodeMiss> list;
    return list;
}

}  // namespace

const std::vector<NodeMiss>& nodeMisses() { return misses(); }
void clearNodeMisses() { misses().clear(); }

void reportNodeMiss(std::string_view view, NodeName node) {
    engine::log().error("{}: binds \"{}\" of layout {}, which is not there", view, node.name, node.layout);
    misses().push_back({std::string(view), std::string(node.layout), std::string(node.name)});
}

void onTap(engine::ui::Widget& widget, std::function<void()> action, TapOptions options) {
    using engine::ui::TouchEventType;
    widget.setTouchEnabled(true);
    if (options.scrollThrough) widget.setSwallowTouches(false);
    // The widget passed in is the widget itself: the listener keeps no reference to it.
    widget.addTouchEventListener([action = std::move(action), options](engine::ui::Widget* self, TouchEventType type) {
        if (options.pressedRow) {
            if (type == TouchEventType::Began) {
                self->setScale(kPressedScale);
                return;
            }
            // A plain row stays shrunk while the finger moves; with scrollThrough the move falls
            // through and restores the scale.
            if (type == TouchEventType::Moved && !options.scrollThrough) return;
            // Restored before the action runs, so an action that throws cannot leave the row
            // shrunk.
            self->setScale(1.0f);
        }
        if (type != TouchEventType::Ended) return;
        runGuarded("tap", [&] {
            if (options.clickSound) UtilTools::playSoundByName("click");
            if (action) action();
        });
    });
}

}  // namespace korvane
