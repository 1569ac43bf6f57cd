#pragma once
// The two overlays the tutorial's little helper points the player with: the forced-focus overlay, which
// darkens the screen except for a hole over a widget and hands a tap in the hole on to it, and the tip
// panel, which shows a hint and moves the chain on when tapped. Both sit on the current scene view.
#include <functional>
#include <optional>
#include <string>

#include "engine/render/Types.h"
#include "engine/scene/Node.h"

namespace korvane {

class GuideOverlay {
public:
    static constexpr const char* kFocusName = "ForceFocusLayer";
    static constexpr const char* kTipsName = "TipsPanel";
    static constexpr float kMinFocusSide = 66;
    static constexpr float kMaxCircleScale = 4;
    static constexpr std::uint8_t kMaskAlpha = 200;
    static constexpr std::uint8_t kTipsOpacity = 190;

    // The chain's steps: the little helper wires them; tests replace them.
    struct Hooks {
        std::function<void()> nextStep;
        std::function<void()> exitGuide;
    };
    static Hooks& hooks();

    // A full-screen panel that takes every touch and moves the chain on when a touch on it ends. A null
    // root means the current scene view.
    static engine::NodePtr showTipPanel(engine::NodePtr root, const std::string& text);
    static void removeTipsPanel();

    // Darkens the screen but for a hole over `box` (screen coordinates) or, without one, over the
    // widget; `raw` cuts a rectangle, otherwise a circle. Nothing while an overlay is up.
    static engine::NodePtr showFocusOn(const engine::Node* widget, bool raw = false,
                                       std::optional<engine::Rect> box = std::nullopt);
    static void removeFocusLayer();

    // The focus box in screen coordinates, enlarged about its centre so that no side is below 66.
    static engine::Rect focusBox(const engine::Node& widget, std::optional<engine::Rect> box);
    static engine::Rect enlarge(engine::Rect box);
};

}  // namespace korvane
