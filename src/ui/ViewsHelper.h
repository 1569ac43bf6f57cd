#pragma once
// Small view services that many screens share: the layout step, tab groups, a black blink before an
// action, frame animations, the turning attention ring and the custom widget kinds.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/scene/Action.h"
#include "engine/scene/Node.h"

namespace engine::ui {
class Button;
}

namespace korvane {

class ViewsHelper {
public:
    // The screen in design units: 640 wide, the height following the device.
    static engine::Size screenSize();

    // Sizes the node to the screen and lays its children out; direct children named "pro..." are sized
    // to the screen too and laid out in turn. Nothing is scaled.
    static void doLayout(engine::Node& node);

    struct TabTextures {
        std::string light = "button1.png";   // the selected tab
        std::string normal = "button2.png";  // the others
    };
    // Selects `button` in its tab group: it shows `light` and takes no touches; the others show `normal`
    // and take touches again. A button outside the group changes nothing. Buttons whose name is in
    // `fixedSize` keep their size; the others follow their texture.
    static void labelBtnSwitch(engine::ui::Button& button, const std::vector<engine::ui::Button*>& group,
                               const TabTextures& textures, const std::vector<std::string>& fixedSize = {});
    static void labelBtnSwitch(engine::ui::Button& button, const std::vector<engine::ui::Button*>& group) {
        labelBtnSwitch(button, group, TabTextures{});
    }

    // Selects the n-th tab (from 1) with the default textures and keeps every tab at `size` (nine-slice),
    // whatever its texture is: a row of tabs stays as the layout drew it.
    static void chooseTab(int n, const std::vector<engine::ui::Button*>& tabs, engine::Size size);

    // Tints the node to black in 0.1 s and back in 0.1 s, then runs `action`.
    static void blackBlinkCall(engine::Node& node, std::function<void()> action);

    // A frame animation of sheet frames, `interval` seconds a frame (0.2 when not positive). Throws
    // std::invalid_argument for an empty list.
    static std::shared_ptr<engine::ActionInterval> createAnimate(const std::vector<std::string>& frames,
                                                                 float interval = 0.2f, unsigned loops = 1);

    // A "GuideSelect.png" ring over the widget's screen position, turned 2160 degrees in 3 s, then removed.
    static engine::NodePtr makeOutstandingLayer(engine::Node& root, const engine::Node& widget);

    // After 0.2 s moves the door's "upDoor" to the top centre and "underDoor" to the bottom centre (0.2 s).
    static void runOpenDoorAction(engine::Node& door);

    // Custom widget kinds: a binder gives a node the kind's operations.
    using Binder = std::function<void(engine::Node&)>;
    static void registerCustomWidgetFunctionBind(const std::string& kind, Binder binder);
    static void bindFunctions(const std::string& kind, engine::Node& node);
    // Binds every registered kind that the node's name equals or begins with.
    static void bindCustomWidget(engine::Node& node);
    static void reset();
};

}  // namespace korvane
