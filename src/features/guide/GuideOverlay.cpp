/*
 * Builds the guide's full-screen overlays and routes their touches to callbacks. The public
 * functions choose a parent scene, compute the focus box and supply the actions, while shared
 * helpers assemble the dark layer, note, arrow and skip button. A tap reaches the steps held in
 * the static hooks, or callbacks passed by the caller, and taking an overlay down is a separate
 * call. Overlays are tracked by node name alone, so each removal has to search the same parent the
 * overlay was added to: the current scene view, the running scene or its guide root.
 */
#include "src/features/guide/GuideOverlay.h"

#include <algorithm>
#include <utility>

#include "engine/core/Log.h"
#include "engine/scene/Action.h"
#include "engine/scene/Director.h"
#include "engine/scene/Label.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/Touch.h"
#include "engine/ui/Layout.h"
#include "engine/ui/LayoutReader.h"
#include "engine/ui/Special.h"
#include "engine/ui/Widgets.h"
#include "src/core/app/TextIds.h"
#include "src/core/app/TextTable.h"
#include "src/core/app/ViewHelpers.h"
#include "src/ui/animation/SkeletonAnimation.h"
#include "src/ui/LayerManager.h"
#include "src/ui/ViewsHelper.h"
#include "src/ui/Taps.h"

namespace korvane {

namespace {

// The circle hole's picture; its width sets the circle's scale.
constexpr const char* kCircleImage = "btnCycle1.png";
constexpr float kCircleImageSide = 100;  // the size a missing picture stands in at

// Calling an empty std::function throws, so hooks and callbacks go through here and an unset one
// does nothing.
void run(const std::function<void()>& f) {
    if (f) f();
}

// Looks the hook up when the tap happens, so replacing it also affects panels already on screen.
void nextStep() { run(GuideOverlay::hooks().nextStep); }

engine::Node* runningScene() { return engine::Director::instance().getRunningScene(); }

std::shared_ptr<engine::ui::Layout> fullScreenPanel(engine::Color4B color) {
    auto panel = engine::ui::Layout::create();
    panel->setContentSize(ViewsHelper::screenSize());
    panel->setBackgroundColor(color);
    return panel;
}

engine::Vec2 centreOf(const engine::Rect& r) { return {r.origin.x + r.size.width / 2, r.origin.y + r.size.height / 2}; }

// A full-screen panel that takes every touch and runs `onTap` when a touch on it ends.
std::shared_ptr<engine::ui::Layout> tapPanel(const char* name, std::uint8_t opacity, std::function<void()> onTap) {
    auto panel = fullScreenPanel({0, 0, 0, 255});
    panel->setName(name);
    // The panel colour is opaque black, so this opacity alone sets how dark the screen gets.
    panel->setOpacity(opacity);
    panel->setTouchEnabled(true);
    panel->setSwallowTouches(true);
    // The qualified name is needed because the parameter onTap hides the function. An empty action
    // still leaves a panel that blocks touches.
    korvane::onTap(*panel, [action = std::move(onTap)] { run(action); });
    return panel;
}

// Goes through the whole subtree, so buttons nested in other nodes are reached too. The node
// passed in is not itself checked.
void disableButtons(engine::Node& node) {
    for (const auto& child : node.getChildren()) {
        if (auto button = std::dynamic_pointer_cast<engine::ui::Button>(child)) {
            button->setEnabled(false);
            button->setTouchEnabled(false);
        }
        disableButtons(*child);
    }
}

// The hint note: the text above its other nodes and the voice marks playing. Null, with a log line, when its
// layout does not load.
engine::NodePtr makeNote(const std::string& text) {
    try {
        auto note = engine::ui::LayoutReader::load("GuideNote1Node.csb");
        if (!text.empty()) {
            // Wrapped between words within the plate, never cut.
            auto label = engine::Label::createWithSystemFont(text, 28, {}, engine::TextHAlign::Center);
            label->setMaxLineWidth(580);
            label->setName("noteText");
            label->setPosition(320, 100);
            label->setAnchorPoint({0.5f, 0.5f});
            note->addChild(label, 10);
        }
        // A layout without this node gives a note without the animation, not a failure.
        if (auto voice = note->findChildByName("voiceGraph")) {
            std::vector<std::string> frames;
            for (int i = 1; i <= 8; ++i) frames.push_back("guide_voice" + std::to_string(i) + ".png");
            voice->runAction(engine::RepeatForever::create(ViewsHelper::createAnimate(frames, 0.1f)));
        }
        return note;
    } catch (const std::exception& e) {
        engine::log().error("guide note: {}", e.what());
        return nullptr;
    }
}

// Puts `picture` in the note's "icon" place, standing on its bottom centre.
void seatInIcon(engine::Node& note, const engine::NodePtr& picture) {
    auto icon = note.findChildByName("icon");
    // Either one missing leaves the note as it is, so callers may pass a null picture without
    // checking.
    if (!icon || !picture) return;
    picture->setAnchorPoint({0.5f, 0});
    picture->setPosition(icon->getContentSize().width / 2, 0);
    icon->addChild(picture);
}

// The note at height `y` of the screen, measured to its middle.
void placeNote(engine::Node& note, float y) {
    note.setAnchorPoint({0, 0.5f});
    note.setPosition(0, y);
}

std::shared_ptr<engine::ui::Button> skipButton(std::function<void()> onSkip) {
    const engine::Size screen = ViewsHelper::screenSize();
    auto skip = engine::ui::Button::create("button20.png", "", "", engine::ui::ImageSource::Frame);
    skip->setName("skipBtn");
    skip->setTouchEnabled(true);
    skip->setScale(0.45f);
    skip->setTitleFontSize(55);
    skip->setTitleText(TT(txt::custom::Skip).text());
    const engine::Size skipSize = skip->getContentSize();
    skip->setAnchorPoint({1, 0.5f});
    // The anchor is the middle of the right edge, so the button ends 20 from the screen's right
    // side and its bottom rests at 110. A content height of 100 shows as 45, which puts the middle
    // at 132.5.
    skip->setPosition(screen.width - 20, 110 + skipSize.height * 0.45f / 2);
    korvane::onTap(*skip, [onSkip = std::move(onSkip)] { run(onSkip); });
    return skip;
}

struct FocusSpec {
    // In screen coordinates. It is the area tested for touches as well as the base for the drawn
    // hole.
    engine::Rect box;
    bool raw = false;
    std::uint8_t alpha = GuideOverlay::kMaskAlpha;
    // Moves the arrow sideways only; its height still follows the hole. Unset, it stands at the
    // hole's centre.
    std::optional<float> arrowX;
    // Runs once, for the first touch that begins in the hole (the overlay has stopped listening by then).
    std::function<void(engine::Touch&)> onHole;
    std::function<void()> onSkip;
};

// The dark layer with its hole, the arrow, the skip button and the touch rule; not attached.
std::shared_ptr<engine::ui::Layout> focusOverlay(const FocusSpec& spec) {
    const engine::Rect& box = spec.box;
    const engine::Size screen = ViewsHelper::screenSize();
    const engine::Vec2 centre = centreOf(box);

    auto overlay = engine::ui::Layout::create();
    overlay->setName(GuideOverlay::kFocusName);
    overlay->setContentSize(screen);

    auto hole = engine::ui::DrawNode::create();
    // The size of the hole as drawn, which decides how far away the arrow stands. The circle
    // branch replaces it with its diameter.
    engine::Size port = box.size;
    if (spec.raw) {
        hole->drawSolidRect(box.origin, {box.origin.x + box.size.width, box.origin.y + box.size.height},
                            {255, 255, 255, 255});
    } else {
        // Loaded only to read its width; the sprite is never attached. A width of zero falls back
        // to the constant, which keeps the division below valid.
        auto circle = engine::Sprite::create(kCircleImage, {kCircleImageSide, kCircleImageSide});
        float side = circle->getContentSize().width > 0 ? circle->getContentSize().width : kCircleImageSide;
        // The diameter is the mean of the box's sides, up to four times the picture's width. With
        // a picture 100 wide, a box of 120 by 80 gives scale 1 and diameter 100, and no circle
        // grows beyond 400.
        float scale = std::min((box.size.width + box.size.height) / 2 / side, GuideOverlay::kMaxCircleScale);
        float d = side * scale;
        port = {d, d};
        hole->drawSolidCircle(centre, d / 2, {255, 255, 255, 255}, 64);
    }
    auto clip = engine::ui::ClippingNode::create(hole);
    // Inverting the clip draws the mask everywhere except inside the hole shape.
    clip->setInverted(true);
    clip->setContentSize(screen);
    auto mask = fullScreenPanel({0, 0, 0, spec.alpha});
    mask->setName("mask");
    clip->addChild(mask);
    overlay->addChild(clip);

    // The arrow points at the hole from the side with more room.
    auto arrow = engine::Sprite::create("GuideArrow.png", {60, 80});
    // Half the hole plus half the arrow, so at normal scale the two just touch: a hole 100 high
    // and an arrow 80 high give 90.
    const float gap = port.height / 2 + arrow->getContentSize().height / 2;
    const float x = spec.arrowX.value_or(centre.x);
    // A hole in the upper half, or exactly at the middle, has the arrow below it. The picture is
    // made to point down from above, so it is turned round here.
    if (centre.y >= screen.height / 2) {
        arrow->setRotation(180);
        arrow->setPosition(x, centre.y - gap);
    } else {
        arrow->setPosition(x, centre.y + gap);
    }
    // Width and height swell in turn, 0.6 seconds each way, so the arrow appears to pulse.
    arrow->runAction(engine::RepeatForever::create(engine::Sequence::create(
        engine::ScaleTo::create(0.6f, 0.9f, 1.1f), engine::ScaleTo::create(0.6f, 1.1f, 0.9f))));
    arrow->setName("arrow");
    overlay->addChild(arrow, 1);
    overlay->addChild(skipButton(spec.onSkip), 2);

    // Every touch that begins is taken; one in the hole stops the overlay listening for good.
    auto listener = engine::EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(true);
    // The listener owns the lambda, so a shared pointer captured in it would form a cycle and
    // neither would be freed.
    std::weak_ptr<engine::EventListenerTouchOneByOne> weak = listener;
    // The box and the handler are captured by value, since the spec belongs to the caller and is
    // gone by the time a touch arrives.
    listener->onTouchBegan = [box, weak, onHole = spec.onHole](engine::Touch& touch, engine::Event&) {
        // The test uses the box even when a circle is drawn. A touch outside it is claimed and
        // goes no further.
        if (!box.containsPoint(touch.getLocation())) return true;
        // This has to come before onHole, which may replay the touch; while still enabled, the
        // listener would take the replayed tap itself.
        if (auto l = weak.lock()) l->setEnabled(false);
        if (onHole) onHole(touch);
        return true;
    };
    engine::Director::instance().getEventDispatcher().addEventListenerWithSceneGraphPriority(listener, overlay.get());
    return overlay;
}

// The running scene's guide root, made on first use.
engine::NodePtr guideRoot() {
    engine::Node* scene = runningScene();
    if (!scene) return nullptr;
    if (auto root = scene->getChildByName(GuideOverlay::kGuideRootName)) return root;
    auto root = engine::Node::create();
    root->setName(GuideOverlay::kGuideRootName);
    scene->addChild(root, GuideOverlay::kGuideRootZOrder);
    return root;
}

// Looks the root up directly instead of calling guideRoot, so that removing something does not
// create an empty root.
void removeFromGuideRoot(const char* name) {
    if (engine::Node* scene = runningScene())
        if (auto root = scene->getChildByName(GuideOverlay::kGuideRootName)) root->removeChildByName(name);
}

void replay(engine::Touch& touch) { engine::Director::instance().getEventDispatcher().replayTap(touch); }

}  // namespace

// One set of hooks for the whole program, returned by reference so that callers can assign the
// steps in place.
GuideOverlay::Hooks& GuideOverlay::hooks() {
    static Hooks h;
    return h;
}

engine::NodePtr GuideOverlay::showTipPanel(engine::NodePtr root, const std::string& text) {
    if (!root) root = LayerManager::getCurrentScene();
    if (!root) return nullptr;
    auto panel = tapPanel(kTipsName, kTipsOpacity, nextStep);
    // A note that fails to load still leaves the dimmed panel, so the player can tap on and the
    // chain does not get stuck.
    if (auto note = makeNote(text)) {
        auto speaker = SkeletonAnimation::instance().newCharacterAni(kSpeakerCharacter, kSpeakerScale);
        if (speaker) speaker->setAnimation(0, "Loop", true);
        seatInIcon(*note, speaker);
        panel->addChild(note);
    }
    root->addChild(panel, LayerManager::kGuideNodeZOrder);
    return panel;
}

// Searches the current scene, which is where showTipPanel puts the panel when it is given no root.
void GuideOverlay::removeTipsPanel() {
    if (auto scene = LayerManager::getCurrentScene()) scene->removeChildByName(kTipsName);
}

// Both sides grow by the same factor, so the proportions and the centre are kept. A 22 by 44 box
// at (100, 100) needs 3 and 1.5; the larger wins, giving 66 by 132 at (78, 56). A side of zero is
// left out of the factor to avoid dividing by it and stays zero.
engine::Rect GuideOverlay::enlarge(engine::Rect box) {
    float w = box.size.width, h = box.size.height;
    float factor = 1;
    if (w < kMinFocusSide && w > 0) factor = std::max(factor, kMinFocusSide / w);
    if (h < kMinFocusSide && h > 0) factor = std::max(factor, kMinFocusSide / h);
    engine::Vec2 centre(box.origin.x + w / 2, box.origin.y + h / 2);
    engine::Size s(w * factor, h * factor);
    return {engine::Vec2(centre.x - s.width / 2, centre.y - s.height / 2), s};
}

engine::Rect GuideOverlay::focusBox(const engine::Node& widget, std::optional<engine::Rect> box) {
    // A box from the caller is used exactly as given, without the enlargement applied to a
    // measured one.
    if (box) return *box;
    engine::Rect bb = widget.getBoundingBox();
    // The parent is the space the bounding box is in, list rows included (their parent is the scrolled
    // container, which carries the scroll offset).
    const engine::Node* parent = widget.getParent();
    engine::Vec2 corner = parent ? parent->convertToScreenSpace(bb.origin) : bb.origin;
    return enlarge({corner, bb.size});
}

// Returns null when there is no widget, no scene or an overlay already up, so a caller can tell
// that nothing new was shown.
engine::NodePtr GuideOverlay::showFocusOn(const engine::Node* widget, bool raw, std::optional<engine::Rect> given) {
    if (!widget) return nullptr;
    auto scene = LayerManager::getCurrentScene();
    if (!scene) return nullptr;
    if (scene->getChildByName(kFocusName)) return nullptr;  // the one up stays
    FocusSpec spec;
    spec.box = focusBox(*widget, given);
    spec.raw = raw;
    // The real control beneath gets a whole tap while the finger is still down.
    spec.onHole = [](engine::Touch& touch) {
        // The chain moves on before the control beneath receives the tap, so whatever the control
        // triggers already meets the new step.
        nextStep();
        replay(touch);
    };
    // Both overlays are taken down before exitGuide runs, so the hook starts with neither left on
    // the current scene.
    spec.onSkip = [] {
        removeFocusLayer();
        removeTipsPanel();
        run(hooks().exitGuide);
    };
    auto overlay = focusOverlay(spec);
    scene->addChild(overlay, LayerManager::kGuideNodeZOrder);
    return overlay;
}

// For a screen 1000 high, a hole at 400 to 600 puts the note at 750, one at 800 puts it at 350 and
// one at 100 puts it at 650.
float GuideOverlay::noviceNoteY(float holeY, float screenHeight) {
    const float half = screenHeight / 2;
    if (holeY >= 0.8f * half && holeY <= 1.2f * half) return 1.5f * half;
    return holeY > 1.2f * half ? 0.7f * half : 1.3f * half;
}

// There is no middle band here: on a screen 1000 high, a widget at 500 puts the note at 350 and
// one at 499 puts it at 650.
float GuideOverlay::style3NoteY(float widgetY, float screenHeight) {
    const float half = screenHeight / 2;
    return widgetY >= half ? 0.7f * half : 1.3f * half;
}

// A single slot shared by the novice overlays. It stays set until a tap in a hole takes it, and a
// later assignment replaces the earlier one.
std::function<void()>& GuideOverlay::noviceShowFocusOnCallback() {
    static std::function<void()> callback;
    return callback;
}

engine::NodePtr GuideOverlay::noviceShowFocusOn(const engine::Node* widget, const std::string& text,
                                                std::optional<float> noteY, bool fixedArrow, bool noAdvance) {
    if (!widget) return nullptr;
    engine::Node* scene = runningScene();
    if (!scene || scene->getChildByName(kFocusName)) return nullptr;
    FocusSpec spec;
    spec.box = focusBox(*widget, std::nullopt);
    spec.alpha = kNoviceAlpha;
    if (fixedArrow) spec.arrowX = kFixedArrowX;
    spec.onHole = [noAdvance](engine::Touch& touch) {
        // The callback is taken before it runs, so it runs once even if it shows a new overlay.
        if (auto callback = std::exchange(noviceShowFocusOnCallback(), nullptr)) callback();
        else replay(touch);
        // Runs after the callback or the replay, the reverse of showFocusOn, where the step comes
        // first.
        if (!noAdvance) run(hooks().worldGuideNext);
    };
    spec.onSkip = [] {
        noviceRemoveFocusLayer();
        run(hooks().worldGuideSkip);
    };
    auto overlay = focusOverlay(spec);
    if (auto note = makeNote(text)) {
        // Keeps the note's own buttons from reacting, as this overlay is meant to be answered
        // through the hole or the skip button.
        disableButtons(*note);
        seatInIcon(*note, engine::Sprite::create("findHighGirl.png", {120, 160}));
        const float h = ViewsHelper::screenSize().height;
        placeNote(*note, noteY.value_or(noviceNoteY(centreOf(spec.box).y, h)));
        overlay->addChild(note, 1);
    }
    scene->addChild(overlay, LayerManager::kGuideNodeZOrder);
    return overlay;
}

void GuideOverlay::noviceRemoveFocusLayer() {
    if (engine::Node* scene = runningScene()) scene->removeChildByName(kFocusName);
}

engine::NodePtr GuideOverlay::noviceWorldGuideShowTipPanel(engine::NodePtr root, const std::string& text,
                                                           std::optional<float> noteY) {
    if (!root) root = guideRoot();
    if (!root) return nullptr;
    auto panel = tapPanel(kTipsName, kNoviceAlpha, [] { run(hooks().worldGuideNext); });
    if (auto note = makeNote(text)) {
        // Without a height the note keeps the position its layout gives it.
        if (noteY) placeNote(*note, *noteY);
        panel->addChild(note);
    }
    // The higher z order keeps the button above the note and the panel.
    panel->addChild(skipButton([] { run(hooks().worldGuideSkip); }), 2);
    root->addChild(panel);
    return panel;
}

void GuideOverlay::noviceWorldGuideRemoveTipsPanel() { removeFromGuideRoot(kTipsName); }

engine::NodePtr GuideOverlay::showGuidePanelStyle3(const engine::Node* widget, const std::string& text,
                                                   std::function<void()> onTap, std::function<void()> onSkip,
                                                   std::optional<float> noteY) {
    // Checked before guideRoot, so a null widget does not leave a newly made root behind.
    if (!widget) return nullptr;
    auto root = guideRoot();
    if (!root) return nullptr;
    // Only the centre is used, and enlarging does not shift it, so the ring has the same size
    // whatever the widget measures.
    const engine::Vec2 centre = centreOf(focusBox(*widget, std::nullopt));
    auto panel = tapPanel(kStyle3Name, kNoviceAlpha, std::move(onTap));
    auto ring = engine::Sprite::create("GuideSelect.png", {120, 120});
    ring->setName("ring");
    ring->setPosition(centre);
    // Each repeat is a one-second turn of 180 degrees, so the ring comes full circle every two
    // seconds.
    ring->runAction(engine::RepeatForever::create(engine::RotateBy::create(1, kRingDegreesPerSecond)));
    panel->addChild(ring, 1);
    if (auto note = makeNote(text)) {
        placeNote(*note, noteY.value_or(style3NoteY(centre.y, ViewsHelper::screenSize().height)));
        panel->addChild(note);
    }
    panel->addChild(skipButton(std::move(onSkip)), 2);
    root->addChild(panel);
    return panel;
}

void GuideOverlay::removeGuidePanelStyle3() { removeFromGuideRoot(kStyle3Name); }

// Searches the current scene view, as showFocusOn does; the novice overlay hangs on the running
// scene and has its own removal.
void GuideOverlay::removeFocusLayer() {
    if (auto scene = LayerManager::getCurrentScene()) scene->removeChildByName(kFocusName);
}

}  // namespace korvane
