#pragma once
// The two overlays the tutorial's little helper points the player with: the forced-focus overlay, which
// darkens the screen except for a hole over a widget and hands a tap in the hole on to it, and the tip
// panel, which shows a hint and moves the chain on when tapped. Both sit on the current scene view. The
// older world-map tutorial's variants of them sit on the running scene and its "GuideRoot" node.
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

    static constexpr const char* kGuideRootName = "GuideRoot";
    static constexpr const char* kStyle3Name = "GuidePanelStyle3";
    static constexpr int kGuideRootZOrder = 2;
    static constexpr std::uint8_t kNoviceAlpha = 60;
    static constexpr float kRingDegreesPerSecond = 180;
    static constexpr float kFixedArrowX = 560;
    // The speaking figure of the tip panel.
    static constexpr int kSpeakerCharacter = 3;
    static constexpr float kSpeakerScale = 1.2f;

    // The chain's steps: the little helper wires them; tests replace them. The older world-map tutorial's
    // two steps are never wired in this client, so its variants below advance nothing unless a test does.
    struct Hooks {
        std::function<void()> nextStep;
        std::function<void()> exitGuide;
        std::function<void()> worldGuideNext;
        std::function<void()> worldGuideSkip;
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

    // The older world-map tutorial's variants, which no flow of this client calls.
    // A lighter overlay with a circle hole and the note with its picture and text on the running scene. The
    // note sits at `noteY`, or by the hole's height; `fixedArrow` puts the arrow at x 560. A tap in the hole
    // runs the one-shot `noviceShowFocusOnCallback` when set, otherwise hands the tap on; then the older
    // tutorial moves on unless `noAdvance`.
    static engine::NodePtr noviceShowFocusOn(const engine::Node* widget, const std::string& text,
                                             std::optional<float> noteY = std::nullopt, bool fixedArrow = false,
                                             bool noAdvance = false);
    static void noviceRemoveFocusLayer();
    static std::function<void()>& noviceShowFocusOnCallback();
    // A dimmed tip panel under the running scene's "GuideRoot" (or `root`); a tap advances and its skip
    // button skips the older tutorial.
    static engine::NodePtr noviceWorldGuideShowTipPanel(engine::NodePtr root, const std::string& text,
                                                        std::optional<float> noteY = std::nullopt);
    static void noviceWorldGuideRemoveTipsPanel();
    // The same kind of panel with a turning ring over the widget; a tap runs `onTap`, the skip button `onSkip`.
    static engine::NodePtr showGuidePanelStyle3(const engine::Node* widget, const std::string& text,
                                                std::function<void()> onTap, std::function<void()> onSkip,
                                                std::optional<float> noteY = std::nullopt);
    static void removeGuidePanelStyle3();

    // Where the novice note sits for a hole centred at `holeY`: 1.5, 0.7 or 1.3 times half the screen height
    // when the hole is near the middle (0.8 to 1.2 times), above or below it.
    static float noviceNoteY(float holeY, float screenHeight);
    // The style-3 note: 0.7 times half the screen height for a widget in the upper half, else 1.3 times.
    static float style3NoteY(float widgetY, float screenHeight);

    // The focus box in screen coordinates, enlarged about its centre so that no side is below 66.
    static engine::Rect focusBox(const engine::Node& widget, std::optional<engine::Rect> box);
    static engine::Rect enlarge(engine::Rect box);
};

}  // namespace korvane
