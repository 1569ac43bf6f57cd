/*
 * Draws the guide's two full-screen layers over the current scene: a dimmed tip panel with a note,
 * and a focus mask with a hole around one widget. Both report progress through the nextStep hook,
 * the panel on a tap anywhere and the mask on a touch inside the hole; the skip button removes
 * both and calls the exitGuide hook. The layers are found again by their node names, which is how
 * they are removed and how a second focus mask is refused.
 */
#include "src/app/views/Guide/GuideOverlay.h"

#include <algorithm>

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
#include "src/app/TextTable.h"
#include "src/app/ViewHelpers.h"
#include "src/app/views/LayerManager.h"
#include "src/app/views/ViewsHelper.h"

namespace korvane {

namespace {

// The circle hole's picture; its width sets the circle's scale.
constexpr const char* kCircleImage = "btnCycle1.png";
constexpr float kCircleImageSide = 100;  // the size a missing picture stands in at

// An unset hook makes this a no-op, so the layers also work with no guide logic attached.
void nextStep() {
    if (const auto& f = GuideOverlay::hooks().nextStep) f();
}

std::shared_ptr<engine::ui::Layout> fullScreenPanel(engine::Color4B color) {
    auto panel = engine::ui::Layout::create();
    panel->setContentSize(ViewsHelper::screenSize());
    panel->setBackgroundColor(color);
    return panel;
}

}  // namespace

GuideOverlay::Hooks& GuideOverlay::hooks() {
    static Hooks h;
    return h;
}

engine::NodePtr GuideOverlay::showTipPanel(engine::NodePtr root, const std::string& text) {
    if (!root) root = LayerManager::getCurrentScene();
    if (!root) return nullptr;
    auto panel = fullScreenPanel({0, 0, 0, 255});
    panel->setName(kTipsName);
    panel->setOpacity(kTipsOpacity);
    panel->setTouchEnabled(true);
    panel->setSwallowTouches(true);
    panel->addTouchEventListener([](engine::ui::Widget*, engine::ui::TouchEventType type) {
        if (type != engine::ui::TouchEventType::Ended) return;
        UtilTools::playSoundByName("click");
        nextStep();
    });
    // The note joins the panel as the last step of the block, so an exception anywhere in it
    // leaves a plain dark panel that still advances on a tap.
    try {
        auto note = engine::ui::LayoutReader::load("GuideNote1Node.csb");
        if (!text.empty()) {
            // The width is fixed at 580 for wrapping; a height of 0 leaves the label as tall as
            // its lines need.
            auto label = engine::Label::createWithSystemFont(text, 28, {580, 0}, engine::TextHAlign::Center);
            label->setPosition(320, 100);
            label->setAnchorPoint({0.5f, 0.5f});
            note->addChild(label, 10);
        }
        if (auto voice = note->findChildByName("voiceGraph")) {
            std::vector<std::string> frames;
            // Eight frames at 0.1 s each make a loop of 0.8 s.
            for (int i = 1; i <= 8; ++i) frames.push_back("guide_voice" + std::to_string(i) + ".png");
            voice->runAction(engine::RepeatForever::create(ViewsHelper::createAnimate(frames, 0.1f)));
        }
        panel->addChild(note);
    } catch (const std::exception& e) {
        engine::log().error("tip panel: {}", e.what());
    }
    root->addChild(panel, LayerManager::kGuideNodeZOrder);
    return panel;
}

void GuideOverlay::removeTipsPanel() {
    if (auto scene = LayerManager::getCurrentScene()) scene->removeChildByName(kTipsName);
}

// Grows a small box about its centre until its sides reach kMinFocusSide. Both sides take the
// larger of the two factors, which keeps the proportions: a box half the minimum wide and twice
// the minimum high gets factor 2 and ends at one and four times the minimum. A side of 0 is left
// out of the factor to avoid dividing by it, and a box already large enough is returned at its own
// size.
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
    // A box given by the caller is taken as it is, in screen coordinates and without the minimum
    // size.
    if (box) return *box;
    engine::Rect bb = widget.getBoundingBox();
    // The parent is the space the bounding box is in, list rows included (their parent is the scrolled
    // container, which carries the scroll offset).
    const engine::Node* parent = widget.getParent();
    engine::Vec2 corner = parent ? parent->convertToScreenSpace(bb.origin) : bb.origin;
    return enlarge({corner, bb.size});
}

// Returns the new overlay, or nullptr when there is no widget, no current scene or a focus layer
// already up. The widget is required even when a box is given.
engine::NodePtr GuideOverlay::showFocusOn(const engine::Node* widget, bool raw, std::optional<engine::Rect> given) {
    if (!widget) return nullptr;
    auto scene = LayerManager::getCurrentScene();
    if (!scene) return nullptr;
    if (scene->getChildByName(kFocusName)) return nullptr;  // the one up stays
    const engine::Rect box = focusBox(*widget, given);
    const engine::Size screen = ViewsHelper::screenSize();
    const engine::Vec2 centre(box.origin.x + box.size.width / 2, box.origin.y + box.size.height / 2);

    auto overlay = engine::ui::Layout::create();
    overlay->setName(kFocusName);
    overlay->setContentSize(screen);

    // The dark layer with the hole cut out of it.
    auto hole = engine::ui::DrawNode::create();
    // Size of the hole as drawn, which differs from the box in the circle case; the arrow is
    // placed by it.
    engine::Size port = box.size;
    if (raw) {
        hole->drawSolidRect(box.origin, {box.origin.x + box.size.width, box.origin.y + box.size.height},
                            {255, 255, 255, 255});
    } else {
        // The sprite is only measured and never added to the scene; the hole itself is the drawn
        // circle below.
        auto circle = engine::Sprite::create(kCircleImage, {kCircleImageSide, kCircleImageSide});
        float side = circle->getContentSize().width > 0 ? circle->getContentSize().width : kCircleImageSide;
        // The diameter is the mean of the box's sides, capped by kMaxCircleScale. With a 100 wide
        // picture, a 120 by 80 box gives scale 1 and a diameter of 100, if the cap allows it.
        float scale = std::min((box.size.width + box.size.height) / 2 / side, kMaxCircleScale);
        float d = side * scale;
        port = {d, d};
        hole->drawSolidCircle(centre, d / 2, {255, 255, 255, 255}, 64);
    }
    auto clip = engine::ui::ClippingNode::create(hole);
    // Inverted, the clip draws its children outside the hole shape; otherwise only the hole would
    // be dark.
    clip->setInverted(true);
    clip->setContentSize(screen);
    clip->addChild(fullScreenPanel({0, 0, 0, kMaskAlpha}));
    overlay->addChild(clip);

    // The arrow points at the hole from the side with more room.
    auto arrow = engine::Sprite::create("GuideArrow.png", {60, 80});
    // Centre-to-centre distance at which the arrow's edge meets the hole's edge: a 100 high hole
    // and an 80 high arrow give 50 + 40 = 90.
    const float gap = port.height / 2 + arrow->getContentSize().height / 2;
    // y grows upwards, so a hole in the upper half gets the arrow below it, turned to point up.
    if (centre.y >= screen.height / 2) {
        arrow->setRotation(180);
        arrow->setPosition(centre.x, centre.y - gap);
    } else {
        arrow->setPosition(centre.x, centre.y + gap);
    }
    arrow->runAction(engine::RepeatForever::create(engine::Sequence::create(
        engine::ScaleTo::create(0.6f, 0.9f, 1.1f), engine::ScaleTo::create(0.6f, 1.1f, 0.9f))));
    arrow->setName("arrow");
    overlay->addChild(arrow, 1);

    auto skip = engine::ui::Button::create("button20.png", "", "", engine::ui::ImageSource::Frame);
    skip->setName("skipBtn");
    skip->setTouchEnabled(true);
    skip->setScale(0.45f);
    skip->setTitleFontSize(55);
    skip->setTitleText(TT(8059).text());
    const engine::Size skipSize = skip->getContentSize();
    skip->setAnchorPoint({1, 0.5f});
    // The content size ignores the 0.45 scale, so it is applied here. Half the scaled height is
    // added to put the button's lower edge at 110; the right anchor keeps its right edge 20 from
    // the screen's.
    skip->setPosition(screen.width - 20, 110 + skipSize.height * 0.45f / 2);
    skip->addTouchEventListener([](engine::ui::Widget*, engine::ui::TouchEventType type) {
        if (type != engine::ui::TouchEventType::Ended) return;
        UtilTools::playSoundByName("click");
        // Both layers go before the hook runs, so a hook that calls showFocusOn is not turned away
        // by the old layer.
        removeFocusLayer();
        removeTipsPanel();
        if (const auto& f = hooks().exitGuide) f();
    });
    overlay->addChild(skip, 2);

    // Every touch that begins is taken; one in the hole stops the overlay listening and is handed on to
    // what lies beneath as a whole tap, while the finger is still down.
    auto listener = engine::EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(true);
    // The callback is stored in the listener itself, so a strong pointer captured there would form
    // a cycle and keep the listener alive for good.
    std::weak_ptr<engine::EventListenerTouchOneByOne> weak = listener;
    listener->onTouchBegan = [box, weak](engine::Touch& touch, engine::Event&) {
        if (!box.containsPoint(touch.getLocation())) return true;
        // Must come before replayTap, or this listener would take the replayed touch again. The
        // guide also advances first, so the widget beneath reacts to the tap with the next step
        // already set.
        if (auto l = weak.lock()) l->setEnabled(false);
        nextStep();
        engine::Director::instance().getEventDispatcher().replayTap(touch);
        return true;
    };
    engine::Director::instance().getEventDispatcher().addEventListenerWithSceneGraphPriority(listener, overlay.get());
    scene->addChild(overlay, LayerManager::kGuideNodeZOrder);
    return overlay;
}

// Frees the name that showFocusOn checks, so this has to run before another widget can be focused
// in the same scene.
void GuideOverlay::removeFocusLayer() {
    if (auto scene = LayerManager::getCurrentScene()) scene->removeChildByName(kFocusName);
}

}  // namespace korvane
