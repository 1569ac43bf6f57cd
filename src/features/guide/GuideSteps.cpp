/*
 * Builds the full-screen overlays that hold the player on one guide step, and the text box and
 * hollow frame they show. Each overlay covers the design screen, swallows touches and waits for a
 * touch to end; the click mask also demands that the touch began and ended in its port. Completion
 * goes through one helper that detaches the overlay before its callback runs. The text node exists
 * once a text has been set, and every new text recentres it, so a text position has to be given
 * after the text.
 */
#include "src/features/guide/GuideSteps.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/scene/Action.h"
#include "engine/scene/Label.h"
#include "engine/scene/RenderNodes.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/LayoutReader.h"
#include "engine/ui/Widgets.h"
#include "src/core/app/TextIds.h"
#include "src/core/app/TextTable.h"
#include "src/core/app/ViewHelpers.h"
#include "src/ui/animation/SkeletonAnimation.h"
#include "src/features/guide/DialogueWindow.h"
#include "src/ui/ViewsHelper.h"
#include "src/core/tools/TextWrap.h"

namespace korvane {
namespace {

using engine::ui::TouchEventType;

constexpr float kOutlineBand = 12;  // the outline picture's rim and a little of its well

// The overlays' common ground: the design screen's size, touch on and swallowed, a colour at some opacity.
void makeFullScreen(engine::ui::Layout& panel, engine::Color4B colour) {
    panel.setContentSize(ViewsHelper::screenSize());
    panel.setBackgroundColor(colour);
    panel.setTouchEnabled(true);
    panel.setSwallowTouches(true);
}

// Removes the overlay first, so that the guide's next overlay can come in the callback.
void finish(engine::Node& overlay, const std::function<void()>& callback) {
    // Leaving the parent can drop the last owner, while the listener calling this still lives in
    // the overlay; the extra reference holds it until the callback has returned.
    auto keep = overlay.shared_from_this();
    // Runs a copy, so that replacing the overlay's callback from within the call does not touch
    // the function being run.
    std::function<void()> run = callback;
    overlay.removeFromParent();
    if (run) run();
}

// A layout that fails to load is logged and becomes null, so the step can still be completed, just
// without its text. Both callers check for that.
engine::NodePtr loadNote() {
    try {
        return engine::ui::LayoutReader::load("GuideNote2Node.csb");
    } catch (const std::exception& e) {
        engine::log().error("guide text box: {}", e.what());
        return nullptr;
    }
}

}  // namespace

engine::NodePtr fillGuideNote(engine::Node& note, const std::string& text, float wrapWidth) {
    auto textNode = note.findChildByName("textNode");
    // Returning here comes before setVisible, so a note without its "textNode" stays as hidden as
    // it was.
    if (!textNode) return nullptr;
    auto label = std::dynamic_pointer_cast<engine::ui::Text>(textNode->findChildByName("text"));
    auto img = std::dynamic_pointer_cast<engine::ui::ImageView>(textNode->findChildByName("img"));
    engine::Size size;
    if (label) {
        label->setString(stringAutoWrap(text, wrapWidth));
        label->setTextHorizontalAlignment(engine::TextHAlign::Left);
        // Measured after the wrapped text is in, because the plate is sized from it.
        size = label->getContentSize();
    }
    // A label of 100 by 30 falls under both minimums and gives a plate of 190 by 80; one of 300 by
    // 60 gives 340 by 100.
    const engine::Size plate{std::max(size.width, 150.0f) + 40, std::max(size.height, 40.0f) + 40};
    if (img) img->setContentSize(plate);
    const auto screen = ViewsHelper::screenSize();
    textNode->setPosition(screen.width / 2, screen.height / 2);
    note.setVisible(true);
    return textNode;
}

// Lays four clipping nodes over the same area, each holding a full-size copy of the picture but
// letting just one edge of it through. Nothing is drawn in the middle.
engine::NodePtr hollowFrame(const std::string& picture, engine::Rect capInsets, engine::Size size, float band) {
    auto frame = engine::Node::create();
    frame->setContentSize(size);
    frame->setAnchorPoint({0.5f, 0.5f});
    frame->setCascadeOpacityEnabled(true);  // a fade of the frame reaches its edges
    // The band is held to half of each side so that opposite edges cannot overlap or get a
    // negative length. A 100 by 10 frame with a band of 8 gets 5, which leaves the side edges a
    // height of 0.
    const float w = size.width, h = size.height, b = std::min({band, w / 2, h / 2});
    // Each edge is the whole picture cut to its band, so the corners and rims stay as drawn.
    const engine::Rect edges[] = {{0, h - b, w, b}, {0, 0, w, b}, {0, b, b, h - 2 * b}, {w - b, b, b, h - 2 * b}};
    // Top and bottom run the full width and the sides fill the height between them, so no corner
    // is drawn twice, which would show as a darker patch during a fade.
    for (const auto& edge : edges) {
        auto clip = engine::ClippingRectangleNode::create(edge);
        clip->setContentSize(size);
        // The clip stands between frame and picture, so it must pass the opacity on as well.
        clip->setCascadeOpacityEnabled(true);
        auto picture9 = engine::Scale9Sprite::create(picture, capInsets);
        picture9->setContentSize(size);
        picture9->setPosition(w / 2, h / 2);
        clip->addChild(picture9);
        frame->addChild(clip);
    }
    return frame;
}

// ---- click mask -----------------------------------------------------------------------------------------------

std::shared_ptr<GuideClickLayer> GuideClickLayer::create() {
    auto layer = std::make_shared<GuideClickLayer>();
    layer->init();
    return layer;
}

// Starts with the default port in the middle of the screen and no mark; the mark appears with the
// first showFocus or setFocusPos.
void GuideClickLayer::init() {
    setName("GuideClickLayer");
    makeFullScreen(*this, {0, 0, 0, 0});
    const auto screen = ViewsHelper::screenSize();
    centre_ = {screen.width / 2, screen.height / 2};
    note_ = loadNote();
    if (note_) {
        note_->setVisible(false);
        addChild(note_, 2);
    }
    addTouchEventListener([this](engine::ui::Widget*, TouchEventType type) {
        if (type != TouchEventType::Ended) return;
        // Both ends of the touch are tested, so a finger that slides into the port or out of it
        // does not complete the step.
        if (inPort(getTouchBeganPosition()) && inPort(getTouchEndPosition())) finish(*this, callback_);
    });
}

// Measures from the centre: a port at (80, 50) of 100 by 100 takes x from 30 to 130 and y from 0
// to 100.
bool GuideClickLayer::inPort(engine::Vec2 p) const {
    return std::abs(p.x - centre_.x) <= size_.width / 2 && std::abs(p.y - centre_.y) <= size_.height / 2;
}

// Builds the animated mark on the first call and merely moves it on later ones. Its scale is fixed
// and does not follow the port's size.
void GuideClickLayer::placeMark() {
    if (!mark_) {
        mark_ = engine::Node::create();
        mark_->setName("focusMark");
        mark_->setScale(0.6f);
        auto one = engine::Sprite::create("focusCircle1.png");
        one->runAction(engine::RepeatForever::create(engine::RotateBy::create(1, 120)));
        auto two = engine::Sprite::create("focusCircle2.png");
        two->runAction(engine::RepeatForever::create(engine::RotateBy::create(1, -180)));
        auto three = engine::Sprite::create("focusCircle3.png");
        three->runAction(engine::RepeatForever::create(engine::Sequence::create(
            engine::CallFuncN::create([](engine::Node* n) {
                // The fade and growth below leave the ring invisible at double size, so each round
                // has to begin by resetting it.
                n->setScale(1);
                n->setOpacity(255);
            }),
            engine::Spawn::create(engine::FadeOut::create(2), engine::ScaleTo::create(2, 2)))));
        for (const auto& s : {one, two, three}) mark_->addChild(s);
        addChild(mark_, 1);
    }
    mark_->setPosition(centre_);
}

void GuideClickLayer::showFocus(engine::Rect port) {
    centre_ = port.origin;
    size_ = port.size;
    placeMark();
}

void GuideClickLayer::setFocusPos(engine::Vec2 centre) {
    centre_ = centre;
    placeMark();
}

// Changes the area that accepts a tap; the mark stays as it is.
void GuideClickLayer::setFocusSize(engine::Size size) { size_ = size; }

void GuideClickLayer::setGuideString(const std::string& text, float wrapWidth) {
    if (note_) textNode_ = fillGuideNote(*note_, text, wrapWidth);
}

void GuideClickLayer::setTextPos(engine::Vec2 centre) {
    if (textNode_) textNode_->setPosition(centre);
}

// ---- rectangle ------------------------------------------------------------------------------------------------

std::shared_ptr<GuideRectangleLayer> GuideRectangleLayer::create(std::optional<engine::Rect> rect) {
    auto layer = std::make_shared<GuideRectangleLayer>();
    layer->rect_ = rect;
    layer->init();
    return layer;
}

void GuideRectangleLayer::init() {
    setName("GuideRectangleLayer");
    makeFullScreen(*this, {0, 0, 0, 0});
    addTouchEventListener([this](engine::ui::Widget*, TouchEventType type) {
        if (type == TouchEventType::Ended) finish(*this, callback_);
    });
}

// The outline is built from this rectangle when the layer enters the scene, so set it before
// adding the layer to a running one.
void GuideRectangleLayer::setRect(engine::Rect rect) {
    if (rect_ && rect_->origin == rect.origin && rect_->size == rect.size) return;
    rect_ = rect;
}

void GuideRectangleLayer::onEnter() {
    Layout::onEnter();
    // A second entry keeps the outline already built, and a layer without a rectangle shows none.
    if (outline_ || !rect_) return;
    auto frame = hollowFrame("GuideRectangle.png", engine::Rect{{20, 20}, {80, 80}}, rect_->size, kOutlineBand);
    // The rectangle starts at its bottom-left corner but the frame is anchored at its centre,
    // hence the half-size shift.
    frame->setPosition(rect_->origin.x + rect_->size.width / 2, rect_->origin.y + rect_->size.height / 2);
    frame->setName("outline");
    outline_ = frame;
    addChild(frame, 1);
}

void GuideRectangleLayer::setText(const std::string& text, float wrapWidth) {
    // Loaded on the first text, so a step without text carries no box; after a failed load the
    // next call tries again.
    if (!note_) {
        note_ = loadNote();
        if (!note_) return;
        addChild(note_, 2);
    }
    textNode_ = fillGuideNote(*note_, text, wrapWidth);
}

void GuideRectangleLayer::setTextPos(engine::Vec2 centre) {
    if (textNode_) textNode_->setPosition(centre);
}

// ---- dialogue -------------------------------------------------------------------------------------------------

std::shared_ptr<GuideDialogAssembly> GuideDialogAssembly::create(const std::string& text, int roleId) {
    auto dialog = std::make_shared<GuideDialogAssembly>();
    dialog->init(roleId);
    // Has to follow init, which finds the label the text goes into.
    dialog->setDialogString(text);
    return dialog;
}

void GuideDialogAssembly::init(int roleId) {
    setName("GuideDialogAssembly");
    makeFullScreen(*this, {0, 0, 0, 255});
    setOpacity(60);
    // The opacity of 60 is meant for the black backdrop; without this line the window and the
    // speaker would be dimmed too.
    setCascadeOpacityEnabled(false);
    // A tap this early goes to the guide node beneath and is lost.
    setTouchEnabled(false);
    scheduleOnce([this](float) { setTouchEnabled(true); }, "touchDelay", kTouchDelay);
    addTouchEventListener([this](engine::ui::Widget*, TouchEventType type) {
        if (type != TouchEventType::Ended) return;
        UtilTools::playSoundByName("click");
        finish(*this, callback_);
    });

    const auto dialogue = loadDialogueWindow(*this, "GuideDialogAssembly.csb", "guide dialogue");
    window_ = dialogue.window;
    label_ = dialogue.label;

    // Other roles get neither a name nor a figure here.
    if (roleId == kSecretary) {
        showSpeakerName(*window_, TT(txt::guide::Secretary).text());
        auto icon = window_->findChildByName("icon");
        const engine::Vec2 at = icon ? icon->getPosition() : engine::Vec2{110, 230};
        // Without a skeleton a still picture takes its place, anchored at its bottom edge, doubled
        // in size and at order -1 instead of 2.
        if (auto figure = SkeletonAnimation::instance().newCharacterAni(kSecretary)) {
            figure->setName("speaker");
            figure->setPosition(at);
            figure->setAnimation(0, "Loop", true);
            window_->addChild(figure, 2);
        } else {
            auto still = engine::Sprite::createWithSpriteFrameName("big_zi3.png");
            still->setName("speaker");
            still->setAnchorPoint({0.5f, 0});
            still->setScale(2);
            still->setPosition(at);
            window_->addChild(still, -1);
        }
    }
}

void GuideDialogAssembly::setDialogString(const std::string& text) {
    if (auto label = std::dynamic_pointer_cast<engine::Label>(label_)) setDialogueText(*label, text);
}

void GuideDialogAssembly::onEnter() {
    Layout::onEnter();
    if (window_) playDialogueWindow(*window_);
}

}  // namespace korvane
