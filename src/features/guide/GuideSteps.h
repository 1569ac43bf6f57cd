#pragma once
// The overlays that carry one guide step each: the click mask (only a tap inside its focus port goes on), the
// rectangle outline and the secretary's dialogue (any tap goes on). Each takes every touch, and when its step
// is completed removes itself first and then runs the one callback its guide gave it.
#include <functional>
#include <memory>
#include <string>

#include "engine/render/Types.h"
#include "engine/ui/Layout.h"

namespace korvane {

class GuideClickLayer : public engine::ui::Layout {
public:
    static std::shared_ptr<GuideClickLayer> create();

    void showFocus(engine::Rect port);  // the port by its centre (origin) and size
    void setFocusPos(engine::Vec2 centre);
    void setFocusSize(engine::Size size);
    void setGuideString(const std::string& text, float wrapWidth = 400);
    void setText(const std::string& text, float wrapWidth = 400) { setGuideString(text, wrapWidth); }
    void setTextPos(engine::Vec2 centre);
    void setTouchCallback(std::function<void()> callback) { callback_ = std::move(callback); }

    engine::Vec2 portCentre() const { return centre_; }
    engine::Size portSize() const { return size_; }
    // Whether a point lies in the port; its edges count as inside.
    bool inPort(engine::Vec2 point) const;
    engine::NodePtr focusMark() const { return mark_; }
    engine::NodePtr textNode() const { return textNode_; }

private:
    void init();
    void placeMark();

    engine::Vec2 centre_;
    engine::Size size_{100, 100};
    engine::NodePtr mark_, note_, textNode_;
    std::function<void()> callback_;
};

class GuideRectangleLayer : public engine::ui::Layout {
public:
    static std::shared_ptr<GuideRectangleLayer> create(std::optional<engine::Rect> rect = std::nullopt);

    void setRect(engine::Rect rect);  // origin bottom-left
    void setText(const std::string& text, float wrapWidth = 400);
    void setTextPos(engine::Vec2 centre);
    void setTouchCallback(std::function<void()> callback) { callback_ = std::move(callback); }
    void onEnter() override;

    const std::optional<engine::Rect>& rect() const { return rect_; }
    engine::NodePtr outline() const { return outline_; }
    engine::NodePtr textNode() const { return textNode_; }

private:
    void init();

    std::optional<engine::Rect> rect_;
    engine::NodePtr outline_, note_, textNode_;
    std::function<void()> callback_;
};

class GuideDialogAssembly : public engine::ui::Layout {
public:
    static constexpr float kTouchDelay = 0.08f;
    static constexpr int kSecretary = 3;

    static std::shared_ptr<GuideDialogAssembly> create(const std::string& text, int roleId = kSecretary);

    void setDialogString(const std::string& text);
    void setTouchCallback(std::function<void()> callback) { callback_ = std::move(callback); }
    void onEnter() override;

    engine::NodePtr label() const { return label_; }
    engine::NodePtr window() const { return window_; }

private:
    void init(int roleId);

    engine::NodePtr window_, label_;
    std::function<void()> callback_;
};

// Fills a "GuideNote2Node.csb" text box: the text wrapped to `wrapWidth`, its plate at least 150 by 40 plus 40
// each way, centred on the screen. Returns the box's "textNode" (null when the layout does not load).
engine::NodePtr fillGuideNote(engine::Node& note, const std::string& text, float wrapWidth);

// A nine-slice picture drawn as a frame only: its `band` wide edges around `size`, the middle left clear so
// that what the frame marks shows through. Anchored at its centre; its content size is `size`.
engine::NodePtr hollowFrame(const std::string& picture, engine::Rect capInsets, engine::Size size, float band);

}  // namespace korvane
