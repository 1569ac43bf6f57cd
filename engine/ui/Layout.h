#pragma once
// Panels: a background (colour, gradient-free, or an image, nine-slice or not), clipping to the panel's
// box, and an arrangement of the children (absolute, vertical, horizontal, relative).
#include <memory>
#include <string>

#include "engine/scene/Sprite.h"
#include "engine/ui/Widget.h"

namespace engine::ui {

class Layout : public Widget {
public:
    enum class Type { Absolute, Vertical, Horizontal, Relative };

    Layout();
    static std::shared_ptr<Layout> create() { return std::make_shared<Layout>(); }

    void setLayoutType(Type t) { type_ = t; }
    Type getLayoutType() const { return type_; }

    void setBackgroundColor(Color4B c);
    void removeBackgroundColor();
    bool hasBackgroundColor() const { return bgColor_ != nullptr; }
    Color4B getBackgroundColor() const { return bgColorValue_; }
    // A file, or a sprite frame when `frame` is true. Empty name removes the image.
    void setBackgroundImage(const std::string& name, bool frame = false);
    void setBackgroundImageScale9Enabled(bool on);
    void setBackgroundImageCapInsets(Rect insets);
    const std::string& getBackgroundImage() const { return bgImageName_; }

    void setClippingEnabled(bool on) {
        clipping_ = on;
        lookChanged();
    }
    bool isClippingEnabled() const { return clipping_; }

    // Places the children by the arrangement (and their layout settings); doLayout calls it.
    virtual void arrangeChildren();
    void doLayout() { ui::doLayout(*this); }

    void visit(VisitState& state, const Mat4& parentTransform, std::uint8_t parentOpacity,
               Color3B parentColor) override;
    NodePtr createCloneInstance() const override { return create(); }
    void copyProperties(const Node& from) override;

protected:
    void onSizeChanged() override;
    // Relative panels: each child in its place in the panel, or beside its named sibling.
    void arrangeRelative();
    // Visits the children cut to the content box (the panel's own drawing included).
    void visitClipped(VisitState& state, const Mat4& parentTransform, std::uint8_t parentOpacity, Color3B parentColor);

    Type type_ = Type::Absolute;
    bool clipping_ = false;
    std::shared_ptr<LayerColor> bgColor_;
    Color4B bgColorValue_{0, 0, 0, 0};
    std::shared_ptr<Sprite> bgImage_;
    std::string bgImageName_;
    bool bgFrame_ = false, bgScale9_ = false;
    Rect bgInsets_;
};

// Ratio helpers used by percent-based widgets.
inline float clampPercent(float p) { return p < 0 ? 0 : (p > 100 ? 100 : p); }

}  // namespace engine::ui
