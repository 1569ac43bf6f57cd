#pragma once
// The simple widgets: button, image, text, bitmap-font text, check box (and groups), slider, loading bar.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/scene/Label.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/Widget.h"

namespace engine::ui {

// Where an image comes from: a file through the search paths, or a sprite frame by name.
enum class ImageSource { File, Frame };

// A sprite (or nine-slice sprite) for an image; a missing one is a labelled box of `intended` size.
std::shared_ptr<Sprite> makeImageNode(const std::string& name, bool frame, bool scale9, Rect insets, Size intended);

class Button : public Widget {
public:
    Button();
    static std::shared_ptr<Button> create(const std::string& normal = "", const std::string& pressed = "",
                                          const std::string& disabled = "", ImageSource src = ImageSource::File);

    void loadTextures(const std::string& normal, const std::string& pressed, const std::string& disabled,
                      ImageSource src = ImageSource::File);
    void loadTextureNormal(const std::string& name, ImageSource src = ImageSource::File);
    void loadTexturePressed(const std::string& name, ImageSource src = ImageSource::File);
    void loadTextureDisabled(const std::string& name, ImageSource src = ImageSource::File);
    const std::string& getNormalImage() const { return images_[0].name; }
    void setScale9Enabled(bool on);
    bool isScale9Enabled() const { return scale9_; }
    void setCapInsets(Rect insets);
    Rect getCapInsets() const { return insets_; }

    void setTitleText(const std::string& text);
    std::string getTitleText() const;
    void setTitleFontName(const std::string& font);  // a TTF file; empty: the system font
    void setTitleFontSize(float size);
    float getTitleFontSize() const;
    void setTitleColor(Color3B c);
    Color3B getTitleColor() const;
    // The title shrinks (never grows) so that it fits this width; 0: no limit.
    void setTitleFitWidth(float width);
    Label* getTitleRenderer() const { return title_.get(); }
    // Press feedback: without a pressed image the button grows by this much while pressed.
    void setPressedZoom(float zoom) { zoom_ = zoom; }
    float getPressedZoom() const { return zoom_; }
    // Which image is showing: 0 normal, 1 pressed, 2 disabled.
    int shownImage() const;

    NodePtr createCloneInstance() const override { return std::make_shared<Button>(); }
    void copyProperties(const Node& from) override;

protected:
    void onPressStateChanged() override;
    void onSizeChanged() override;
    bool drawsGreyed() const override;

private:
    struct Image {
        std::string name;
        ImageSource src = ImageSource::File;
        std::shared_ptr<Sprite> node;
    };
    void load(int which, const std::string& name, ImageSource src);
    void fitTitle();
    Image images_[3];
    bool scale9_ = false;
    Rect insets_;
    std::shared_ptr<Label> title_;
    std::string titleFont_;
    float fitWidth_ = 0;
    float zoom_ = 0.1f;
};

class ImageView : public Widget {
public:
    ImageView();
    static std::shared_ptr<ImageView> create(const std::string& name = "", ImageSource src = ImageSource::File);
    void loadTexture(const std::string& name, ImageSource src = ImageSource::File);
    const std::string& getImage() const { return name_; }
    ImageSource getImageSource() const { return src_; }
    void setScale9Enabled(bool on);
    bool isScale9Enabled() const { return scale9_; }
    void setCapInsets(Rect insets);
    Rect getCapInsets() const { return insets_; }
    Sprite* getImageRenderer() const { return image_.get(); }

    NodePtr createCloneInstance() const override { return std::make_shared<ImageView>(); }
    void copyProperties(const Node& from) override;

protected:
    void onSizeChanged() override;

private:
    std::string name_;
    ImageSource src_ = ImageSource::File;
    std::shared_ptr<Sprite> image_;
    bool scale9_ = false;
    Rect insets_;
};

// Text in the system font or a TTF file.
class Text : public Widget {
public:
    Text();
    static std::shared_ptr<Text> create(const std::string& text = "", const std::string& font = "", float size = 24);
    void setString(const std::string& text);
    const std::string& getString() const { return label_->getString(); }
    void setFontName(const std::string& font);  // a TTF file, or empty / a system name for the system font
    const std::string& getFontName() const { return font_; }
    void setFontSize(float size);
    float getFontSize() const { return label_->getFontSize(); }
    void setTextColor(Color4B c);
    Color4B getTextColor() const { return label_->getTextColor(); }
    void enableOutline(Color4B color, int size = 1);
    void enableShadow(Color4B color = {0, 0, 0, 128}, Vec2 offset = {2, -2});
    void disableEffects();
    void setTextHorizontalAlignment(TextHAlign a);
    void setTextVerticalAlignment(TextVAlign a);
    // A fixed box for the text; zero size: the widget follows the text.
    void setTextAreaSize(Size box);
    Size getTextAreaSize() const { return label_->getDimensions(); }
    void setWrapWidth(float width);
    float getWrapWidth() const { return label_->getMaxLineWidth(); }
    Label* getLabel() const { return label_.get(); }

    NodePtr createCloneInstance() const override { return std::make_shared<Text>(); }
    void copyProperties(const Node& from) override;

protected:
    void onSizeChanged() override;

private:
    void refit();
    std::shared_ptr<Label> label_;
    std::string font_;
};

// Text drawn with a bitmap font (".fnt"); the system font stands in when the file is not shipped.
class TextBMFont : public Widget {
public:
    TextBMFont();
    static std::shared_ptr<TextBMFont> create(const std::string& text = "", const std::string& fntFile = "");
    void setFntFile(const std::string& file);
    const std::string& getFntFile() const { return fnt_; }
    void setString(const std::string& text);
    const std::string& getString() const { return text_; }
    Label* getLabel() const { return label_.get(); }
    NodePtr createCloneInstance() const override { return std::make_shared<TextBMFont>(); }
    void copyProperties(const Node& from) override;

private:
    void rebuild();
    std::shared_ptr<Label> label_;
    std::string fnt_, text_;
};

class CheckBox : public Widget {
public:
    enum class EventType { Selected, Unselected };
    using Callback = std::function<void(CheckBox*, EventType)>;

    CheckBox();
    static std::shared_ptr<CheckBox> create(const std::string& background = "", const std::string& cross = "",
                                            ImageSource src = ImageSource::File);
    void loadTextures(const std::string& background, const std::string& backgroundSelected, const std::string& cross,
                      const std::string& backgroundDisabled, const std::string& crossDisabled,
                      ImageSource src = ImageSource::File);
    // Selecting from code sends no event; a tap does.
    void setSelected(bool on);
    bool isSelected() const { return selected_; }
    void addEventListener(Callback cb) { callback_ = std::move(cb); }

    NodePtr createCloneInstance() const override { return std::make_shared<CheckBox>(); }
    void copyProperties(const Node& from) override;

protected:
    void onTouchEnded(Touch& touch) override;
    void onPressStateChanged() override;
    void onSizeChanged() override;

private:
    friend class CheckBoxGroup;
    void refresh();
    std::string names_[5];
    ImageSource src_ = ImageSource::File;
    std::shared_ptr<Sprite> nodes_[5];  // background, background selected, cross, background disabled, cross disabled
    bool selected_ = false;
    Callback callback_;
};

// Check boxes of which at most one is selected: tapping one selects it and clears the others. The boxes
// keep the group's state alive, so a tap after the group object is gone still works.
class CheckBoxGroup {
public:
    using Callback = std::function<void(CheckBox* selected, int index)>;
    CheckBoxGroup();
    void add(std::shared_ptr<CheckBox> box);
    void select(int index);  // from code: no event
    int selectedIndex() const;
    void onChanged(Callback cb) { state_->callback = std::move(cb); }
    std::size_t size() const { return state_->boxes.size(); }

private:
    struct State {
        std::vector<std::weak_ptr<CheckBox>> boxes;
        Callback callback;
        void select(int index);
    };
    std::shared_ptr<State> state_;
};

class Slider : public Widget {
public:
    enum class EventType { PercentChanged, SlideBegan, SlideEnded };
    using Callback = std::function<void(Slider*, EventType)>;

    Slider();
    static std::shared_ptr<Slider> create(const std::string& bar = "", const std::string& ball = "",
                                          ImageSource src = ImageSource::File);
    void loadBarTexture(const std::string& name, ImageSource src = ImageSource::File);
    void loadProgressBarTexture(const std::string& name, ImageSource src = ImageSource::File);
    void loadSlidBallTextures(const std::string& normal, const std::string& pressed = "",
                              const std::string& disabled = "", ImageSource src = ImageSource::File);
    // Whole percent, clamped to 0..100; from code: no event.
    void setPercent(int percent);
    int getPercent() const { return percent_; }
    void addEventListener(Callback cb) { callback_ = std::move(cb); }
    Vec2 ballPosition() const;

    NodePtr createCloneInstance() const override { return std::make_shared<Slider>(); }
    void copyProperties(const Node& from) override;
    void draw(VisitState& state, const Mat4& transform, Color4B color) override;

protected:
    bool onTouchBegan(Touch& touch) override;
    void onTouchMoved(Touch& touch) override;
    void onTouchEnded(Touch& touch) override;
    void onTouchCancelled(Touch& touch) override;
    void onPressStateChanged() override;
    void onSizeChanged() override;

private:
    void slideTo(Vec2 screenPoint);
    void send(EventType t);
    std::string names_[5];  // bar, progress, ball normal, pressed, disabled
    ImageSource src_ = ImageSource::File;
    std::shared_ptr<Sprite> bar_, progress_, ball_[3];
    int percent_ = 0;
    Callback callback_;
};

class LoadingBar : public Widget {
public:
    enum class Direction { Left, Right };  // the side the bar grows from

    LoadingBar();
    static std::shared_ptr<LoadingBar> create(const std::string& name = "", float percent = 0,
                                              ImageSource src = ImageSource::File);
    void loadTexture(const std::string& name, ImageSource src = ImageSource::File);
    const std::string& getImage() const { return name_; }
    void setPercent(float percent);
    float getPercent() const { return percent_; }
    void setDirection(Direction d) {
        direction_ = d;
        lookChanged();
    }
    Direction getDirection() const { return direction_; }
    void setScale9Enabled(bool on);
    // The part of the content box that shows, in the widget's space.
    Rect shownRect() const;

    NodePtr createCloneInstance() const override { return std::make_shared<LoadingBar>(); }
    void copyProperties(const Node& from) override;
    void draw(VisitState& state, const Mat4& transform, Color4B color) override;

protected:
    void onSizeChanged() override;

private:
    std::string name_;
    ImageSource src_ = ImageSource::File;
    std::shared_ptr<Sprite> bar_;
    float percent_ = 0;
    Direction direction_ = Direction::Left;
    bool scale9_ = false;
};

// Fits a renderer sprite into a box: nine-slice sprites take the box, plain ones are scaled to it
// (or left at their own size when `stretch` is false).
void fitRenderer(Sprite& sprite, Size box, bool stretch);

}  // namespace engine::ui
