/*
 * Builds the image, text and value widgets on top of Widget. Their pictures and labels are
 * renderer nodes, and the pressed, enabled and selected states choose which of a widget's images
 * is visible. Loading an image replaces its node, and the main image reports its size through
 * imageSizeChanged: with followContent_ set the widget takes that size, otherwise stretchable
 * images are fitted to the widget in onSizeChanged. Image widgets are cloned by loading the
 * source's image names again and then putting back its size, which the loading may have changed.
 */
#include "engine/ui/Widgets.h"

#include <algorithm>
#include <cmath>

#include "engine/render/Renderer.h"

namespace engine::ui {

std::shared_ptr<Sprite> makeImageNode(const std::string& name, bool frame, bool scale9, Rect insets, Size intended) {
    std::shared_ptr<Sprite> s;
    if (scale9) {
        s = frame ? Scale9Sprite::createWithSpriteFrameName(name, insets) : Scale9Sprite::create(name, insets);
        // The nine-patch factories take no size, so a placeholder is sized here; the plain sprite
        // factories below are given the intended size directly.
        if (s->isPlaceholder() && intended.width > 0) s->setContentSize(intended);
    } else {
        s = frame ? Sprite::createWithSpriteFrameName(name, intended) : Sprite::create(name, intended);
    }
    // fitRenderer puts nodes at the middle of the box, which centres them only with a middle
    // anchor.
    s->setAnchorPoint({0.5f, 0.5f});
    return s;
}

// A nine-patch takes the box as its content size, so its caps are not scaled. A plain sprite is
// scaled instead: 50 by 20 in a box of 100 by 60 gets scales 2 and 3. An image with an empty side
// keeps scale 1, which avoids a division by zero.
void fitRenderer(Sprite& s, Size box, bool stretch) {
    s.setPosition(box.width / 2, box.height / 2);
    if (dynamic_cast<Scale9Sprite*>(&s)) {
        s.setContentSize(box);
        // Also clears the zoom that a held button put on its image.
        s.setScale(1);
        return;
    }
    Size own = s.getContentSize();
    if (stretch && own.width > 0 && own.height > 0) s.setScale(box.width / own.width, box.height / own.height);
    else s.setScale(1);
}

// --- Button ---------------------------------------------------------------------------------------
Button::Button() {
    followContent_ = true;
    touchEnabled_ = false;
    setTouchEnabled(true);
}

std::shared_ptr<Button> Button::create(const std::string& normal, const std::string& pressed,
                                       const std::string& disabled, ImageSource src) {
    auto b = std::make_shared<Button>();
    b->loadTextures(normal, pressed, disabled, src);
    return b;
}

// The normal image goes first because the other two take its size as their intended size.
void Button::loadTextures(const std::string& n, const std::string& p, const std::string& d, ImageSource src) {
    load(0, n, src);
    load(1, p, src);
    load(2, d, src);
}

void Button::loadTextureNormal(const std::string& name, ImageSource src) { load(0, name, src); }
void Button::loadTexturePressed(const std::string& name, ImageSource src) { load(1, name, src); }
void Button::loadTextureDisabled(const std::string& name, ImageSource src) { load(2, name, src); }

// Replaces one of the three images: 0 normal, 1 pressed, 2 disabled. Only the normal one decides
// the button's size. The name and source are kept so that setScale9Enabled and clones can load the
// image again.
void Button::load(int which, const std::string& name, ImageSource src) {
    Image& im = images_[which];
    if (im.node) removeRenderer(im.node.get());
    im.name = name;
    im.src = src;
    im.node.reset();
    if (name.empty()) {
        // Without a normal image a button that follows its content shrinks to nothing.
        if (which == 0) imageSizeChanged({});
        onPressStateChanged();
        return;
    }
    Size intended = which == 0 ? Size{} : images_[0].node ? images_[0].node->getContentSize() : Size{};
    // A button of fixed size asks for its own size, so a placeholder fills it.
    if (which == 0 && !followContent_) intended = size_;
    im.node = makeImageNode(name, src == ImageSource::Frame, scale9_, insets_, intended);
    addRenderer(im.node, -1);
    if (which == 0) {
        Size own = im.node->getContentSize();
        // For a real nine-patch the size to follow is that of the original image, not the size it
        // is currently stretched to.
        if (auto* s9 = dynamic_cast<Scale9Sprite*>(im.node.get()); s9 && !s9->isPlaceholder())
            own = s9->getOriginalSize();
        imageSizeChanged(own);
    }
    // Needed even after imageSizeChanged, which skips the refit when the size is equal; the new
    // node has no position yet.
    onSizeChanged();
    onPressStateChanged();
}

void Button::setScale9Enabled(bool on) {
    if (scale9_ == on) return;
    scale9_ = on;
    // A stretched button keeps the size it has; its images take that size.
    if (on) followContent_ = false;
    // The images are loaded again because plain and nine-patch images are different node classes.
    for (int i = 0; i < 3; ++i)
        if (!images_[i].name.empty()) load(i, images_[i].name, images_[i].src);
}

// The insets are kept for later loads as well; plain sprites and empty slots are passed over by
// the cast.
void Button::setCapInsets(Rect insets) {
    insets_ = insets;
    for (auto& im : images_)
        if (auto* s9 = dynamic_cast<Scale9Sprite*>(im.node.get())) s9->setCapInsets(insets);
}

// The title label is made on first use, at z 1 so that it draws above the images at -1. Later
// calls change only its text.
void Button::setTitleText(const std::string& text) {
    if (!title_) {
        title_ = titleFont_.empty() ? Label::createWithSystemFont(text, 24)
                                    : Label::createWithTTF(text, titleFont_, 24);
        title_->setAnchorPoint({0.5f, 0.5f});
        addRenderer(title_, 1);
    } else {
        title_->setString(text);
    }
    onSizeChanged();
}

std::string Button::getTitleText() const { return title_ ? title_->getString() : std::string(); }

void Button::setTitleFontName(const std::string& font) {
    titleFont_ = font;
    // The style setters make an empty title if there is none, so a style set before the text is
    // not lost.
    if (!title_) setTitleText("");
    title_->setFontFile(font);
    fitTitle();
}

void Button::setTitleFontSize(float size) {
    if (!title_) setTitleText("");
    title_->setFontSize(size);
    fitTitle();
}

float Button::getTitleFontSize() const { return title_ ? title_->getFontSize() : 24; }

void Button::setTitleColor(Color3B c) {
    if (!title_) setTitleText("");
    title_->setTextColor(Color4B(c, title_->getTextColor().a));
}

Color3B Button::getTitleColor() const {
    if (!title_) return Color3B::white();
    Color4B c = title_->getTextColor();
    return {c.r, c.g, c.b};
}

void Button::setTitleFitWidth(float width) {
    fitWidth_ = width;
    fitTitle();
}

// Shrinks a title that is too wide and never enlarges one: a title 200 wide with a fit width of
// 150 gets scale 0.75. A fit width of zero or less means no limit. The scale is set afresh on each
// call, so it also removes the press zoom.
void Button::fitTitle() {
    if (!title_) return;
    title_->setPosition(size_.width / 2, size_.height / 2);
    float w = title_->getContentSize().width;
    title_->setScale(fitWidth_ > 0 && w > fitWidth_ ? fitWidth_ / w : 1.f);
}

// A disabled image goes before a pressed one, and a state without an image of its own falls back
// to the normal one.
int Button::shownImage() const {
    if (!enabled_ && images_[2].node) return 2;
    if (highlighted_ && images_[1].node) return 1;
    return 0;
}

// A disabled button with a disabled image is not dimmed on top of it. One that is enabled but not
// bright is still dimmed, whatever images it has.
bool Button::drawsGreyed() const { return greyed() && !(!enabled_ && images_[2].node); }

void Button::onPressStateChanged() {
    int shown = shownImage();
    for (int i = 0; i < 3; ++i)
        if (images_[i].node) images_[i].node->setVisible(i == shown);
    if (!images_[0].node) return;
    // Without a pressed image the normal one grows a little while held.
    float zoom = highlighted_ && enabled_ && !images_[1].node ? 1 + zoom_ : 1;
    // Puts the scales back to their fitted values first; without this, repeated calls while held
    // would multiply the zoom again and again.
    onSizeChanged();
    if (zoom != 1) {
        auto& n = *images_[0].node;
        // Multiplies the fitted scale instead of replacing it: with zoom_ at 0.1, a stretched
        // scale of 2 becomes 2.2.
        n.setScale(n.getScaleX() * zoom, n.getScaleY() * zoom);
        if (title_) title_->setScale(title_->getScaleX() * zoom);
    }
}

void Button::onSizeChanged() {
    for (auto& im : images_)
        if (im.node) fitRenderer(*im.node, size_, !followContent_);
    fitTitle();
}

void Button::copyProperties(const Node& from) {
    Widget::copyProperties(from);
    auto* b = dynamic_cast<const Button*>(&from);
    if (!b) return;
    scale9_ = b->scale9_;
    insets_ = b->insets_;
    zoom_ = b->zoom_;
    bool follow = b->followContent_;
    Size size = b->size_;
    for (int i = 0; i < 3; ++i) load(i, b->images_[i].name, b->images_[i].src);
    if (b->title_) {
        titleFont_ = b->titleFont_;
        setTitleText(b->title_->getString());
        title_->setFontSize(b->title_->getFontSize());
        title_->setTextColor(b->title_->getTextColor());
        fitWidth_ = b->fitWidth_;
    }
    // Loading the normal image may have resized the button, so the source's size is written
    // straight to the node and the refit is run by hand.
    followContent_ = follow;
    Node::setContentSize(size);
    onSizeChanged();
}

// --- ImageView ------------------------------------------------------------------------------------
ImageView::ImageView() { followContent_ = true; }

std::shared_ptr<ImageView> ImageView::create(const std::string& name, ImageSource src) {
    auto v = std::make_shared<ImageView>();
    if (!name.empty()) v->loadTexture(name, src);
    return v;
}

// An empty name removes the picture but leaves the widget's size as it is. A view of fixed size
// passes that size on as the intended one.
void ImageView::loadTexture(const std::string& name, ImageSource src) {
    if (image_) removeRenderer(image_.get());
    image_.reset();
    name_ = name;
    src_ = src;
    if (name.empty()) return;
    image_ = makeImageNode(name, src == ImageSource::Frame, scale9_, insets_, followContent_ ? Size{} : size_);
    addRenderer(image_);
    Size own = image_->getContentSize();
    if (auto* s9 = dynamic_cast<Scale9Sprite*>(image_.get()); s9 && !s9->isPlaceholder()) own = s9->getOriginalSize();
    imageSizeChanged(own);
    // The new node has to be placed even when the size did not change and imageSizeChanged did
    // nothing.
    onSizeChanged();
}

void ImageView::setScale9Enabled(bool on) {
    if (scale9_ == on) return;
    scale9_ = on;
    if (on) followContent_ = false;
    if (!name_.empty()) loadTexture(name_, src_);
}

void ImageView::setCapInsets(Rect insets) {
    insets_ = insets;
    if (auto* s9 = dynamic_cast<Scale9Sprite*>(image_.get())) s9->setCapInsets(insets);
}

void ImageView::onSizeChanged() {
    // The picture is stretched only when the size is fixed; when the size follows the image the
    // scale stays 1.
    if (image_) fitRenderer(*image_, size_, !followContent_);
}

void ImageView::copyProperties(const Node& from) {
    Widget::copyProperties(from);
    auto* v = dynamic_cast<const ImageView*>(&from);
    if (!v) return;
    scale9_ = v->scale9_;
    insets_ = v->insets_;
    bool follow = v->followContent_;
    Size size = v->size_;
    loadTexture(v->name_, v->src_);
    followContent_ = follow;
    // Undoes the size that loadTexture may have set, without going through the widget's own size
    // handling.
    Node::setContentSize(size);
    onSizeChanged();
}

// --- Text -----------------------------------------------------------------------------------------
Text::Text() {
    followContent_ = true;
    // The label is made here, so the other methods use it without a null check.
    label_ = Label::createWithSystemFont("", 24);
    label_->setAnchorPoint({0.5f, 0.5f});
    addRenderer(label_);
}

std::shared_ptr<Text> Text::create(const std::string& text, const std::string& font, float size) {
    auto t = std::make_shared<Text>();
    t->setFontName(font);
    t->setFontSize(size);
    t->setString(text);
    return t;
}

// Ends each setter that can change the measured size of the text. Colour, shadow and alignment do
// not change it, so their setters skip this.
void Text::refit() {
    Size own = label_->getContentSize();
    imageSizeChanged(own);
    onSizeChanged();
}

void Text::setString(const std::string& text) {
    label_->setString(text);
    refit();
}

namespace {
bool isFontFile(const std::string& f) {
    auto dot = f.rfind('.');
    if (dot == std::string::npos) return false;
    std::string ext = f.substr(dot);
    // The lambda takes an unsigned char because tolower is undefined for negative values. The
    // comparison ignores case: "Title.TTF" counts as a font file, a name without a dot does not.
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    return ext == ".ttf" || ext == ".otf" || ext == ".ttc";
}
}  // namespace

void Text::setFontName(const std::string& font) {
    font_ = font;
    // Only a font file name reaches the label; any other name is kept in font_ alone.
    label_->setFontFile(isFontFile(font) ? font : std::string());
    refit();
}

void Text::setFontSize(float size) {
    label_->setFontSize(size);
    refit();
}

void Text::setTextColor(Color4B c) { label_->setTextColor(c); }
void Text::enableOutline(Color4B color, int size) {
    label_->enableOutline(color, size);
    refit();
}
void Text::enableShadow(Color4B color, Vec2 offset) { label_->enableShadow(color, offset); }
void Text::disableEffects() {
    label_->disableEffects();
    refit();
}
void Text::setTextHorizontalAlignment(TextHAlign a) { label_->setHorizontalAlignment(a); }
void Text::setTextVerticalAlignment(TextVAlign a) { label_->setVerticalAlignment(a); }

void Text::setTextAreaSize(Size box) {
    label_->setDimensions(box.width, box.height);
    // The size is fixed only when both sides are given. A box of 200 by 0 leaves the widget
    // following the label's own size.
    if (box.width > 0 && box.height > 0) {
        followContent_ = false;
        Widget::setContentSize(box);
    } else {
        followContent_ = true;
    }
    refit();
}

void Text::setWrapWidth(float width) {
    label_->setMaxLineWidth(width);
    refit();
}

void Text::onSizeChanged() {
    // A fixed size becomes the label's box so alignment works inside it.
    if (!followContent_ && (label_->getDimensions() != size_)) label_->setDimensions(size_.width, size_.height);
    // The label's dimensions are left alone while the size follows it; writing size_ back would
    // pin the label to its earlier size.
    label_->setPosition(size_.width / 2, size_.height / 2);
}

void Text::copyProperties(const Node& from) {
    Widget::copyProperties(from);
    auto* t = dynamic_cast<const Text*>(&from);
    if (!t) return;
    // The label's whole look is copied at once, so nothing is measured here and the source's size
    // is taken over as it stands.
    label_->copyProperties(*t->label_);
    font_ = t->font_;
    Node::setContentSize(t->size_);
    onSizeChanged();
}

// --- TextBMFont -----------------------------------------------------------------------------------
TextBMFont::TextBMFont() { followContent_ = true; }

std::shared_ptr<TextBMFont> TextBMFont::create(const std::string& text, const std::string& fnt) {
    auto t = std::make_shared<TextBMFont>();
    t->fnt_ = fnt;
    t->text_ = text;
    t->rebuild();
    return t;
}

// A change of font needs a new label, while setString keeps the one it has. Without a font file
// the text falls back to a system font label.
void TextBMFont::rebuild() {
    if (label_) removeRenderer(label_.get());
    label_ = fnt_.empty() ? Label::createWithSystemFont(text_, 24) : Label::createWithBMFont(fnt_, text_);
    label_->setAnchorPoint({0.5f, 0.5f});
    addRenderer(label_);
    imageSizeChanged(label_->getContentSize());
    // Comes after imageSizeChanged, because the middle depends on the size which that call may
    // set.
    label_->setPosition(size_.width / 2, size_.height / 2);
}

void TextBMFont::setFntFile(const std::string& file) {
    fnt_ = file;
    rebuild();
}

void TextBMFont::setString(const std::string& text) {
    text_ = text;
    label_->setString(text);
    imageSizeChanged(label_->getContentSize());
    label_->setPosition(size_.width / 2, size_.height / 2);
}

void TextBMFont::copyProperties(const Node& from) {
    Widget::copyProperties(from);
    if (auto* t = dynamic_cast<const TextBMFont*>(&from)) {
        fnt_ = t->fnt_;
        text_ = t->text_;
        rebuild();
    }
}

// --- CheckBox -------------------------------------------------------------------------------------
CheckBox::CheckBox() {
    followContent_ = true;
    setTouchEnabled(true);
}

std::shared_ptr<CheckBox> CheckBox::create(const std::string& background, const std::string& cross, ImageSource src) {
    auto c = std::make_shared<CheckBox>();
    c->loadTextures(background, "", cross, "", "", src);
    return c;
}

// Slots: 0 background, 1 pressed background, 2 cross, 3 disabled background, 4 disabled cross. An
// empty name leaves its slot null, and refresh falls back to the slots that are filled. The
// crosses draw at z 0, above the backgrounds at -1.
void CheckBox::loadTextures(const std::string& bg, const std::string& bgSel, const std::string& cross,
                            const std::string& bgDis, const std::string& crossDis, ImageSource src) {
    const std::string* names[5] = {&bg, &bgSel, &cross, &bgDis, &crossDis};
    src_ = src;
    for (int i = 0; i < 5; ++i) {
        if (nodes_[i]) removeRenderer(nodes_[i].get());
        nodes_[i].reset();
        names_[i] = *names[i];
        if (names_[i].empty()) continue;
        // Slot 0 is loaded first, so the later slots can ask for its size. The cross asks for 0.7
        // of it: a background of 40 by 40 gives 28 by 28.
        Size intended = i == 0 || !nodes_[0] ? Size{} : nodes_[0]->getContentSize();
        if (i == 2 && nodes_[0]) intended = {intended.width * 0.7f, intended.height * 0.7f};
        nodes_[i] = makeImageNode(names_[i], src == ImageSource::Frame, false, {}, intended);
        addRenderer(nodes_[i], i == 2 || i == 4 ? 0 : -1);
    }
    if (nodes_[0]) imageSizeChanged(nodes_[0]->getContentSize());
    refresh();
}

// Sends no event; only a tap does. A group can therefore set its boxes from inside a callback
// without starting another round.
void CheckBox::setSelected(bool on) {
    selected_ = on;
    refresh();
}

void CheckBox::onTouchEnded(Touch& t) {
    // Both flags are read before the base method clears them. The base also runs the touch and
    // click callbacks, which still see the old selection.
    bool inside = highlighted_ && holding_;
    Widget::onTouchEnded(t);
    if (!inside) return;
    selected_ = !selected_;
    refresh();
    auto self = shared_from_this();
    if (callback_) callback_(this, selected_ ? EventType::Selected : EventType::Unselected);
}

void CheckBox::onPressStateChanged() { refresh(); }

void CheckBox::onSizeChanged() {
    for (auto& n : nodes_)
        if (n) n->setPosition(size_.width / 2, size_.height / 2);
}

// Shows the nodes that fit the current state. A background gives way only to a replacement that is
// loaded: a disabled, selected box without a disabled cross still shows the plain cross, since
// slot 4 is null.
void CheckBox::refresh() {
    bool disabled = !enabled_;
    bool hasSel = nodes_[1] != nullptr;
    for (int i = 0; i < 5; ++i) {
        if (!nodes_[i]) continue;
        bool show = false;
        switch (i) {
            case 0: show = !(disabled && nodes_[3]) && !(highlighted_ && !disabled && hasSel); break;
            case 1: show = highlighted_ && !disabled; break;
            case 2: show = selected_ && !(disabled && nodes_[4]); break;
            case 3: show = disabled; break;
            case 4: show = disabled && selected_; break;
        }
        nodes_[i]->setVisible(show);
    }
    // Also centres nodes that have just been loaded.
    onSizeChanged();
}

void CheckBox::copyProperties(const Node& from) {
    Widget::copyProperties(from);
    auto* c = dynamic_cast<const CheckBox*>(&from);
    if (!c) return;
    loadTextures(c->names_[0], c->names_[1], c->names_[2], c->names_[3], c->names_[4], c->src_);
    selected_ = c->selected_;
    callback_ = c->callback_;
    // The source's size replaces the one taken from the background while loading, and refresh then
    // applies the copied selection.
    Node::setContentSize(c->size_);
    refresh();
}

// The state is shared with the boxes' callbacks, so they keep working after the group object is
// gone. It refers to the boxes weakly, so no ownership cycle arises.
CheckBoxGroup::CheckBoxGroup() : state_(std::make_shared<State>()) {}

void CheckBoxGroup::add(std::shared_ptr<CheckBox> box) {
    if (!box) return;
    int index = static_cast<int>(state_->boxes.size());
    state_->boxes.push_back(box);
    // A listener the box already has is wrapped, not lost: it runs before the group acts.
    auto previous = box->callback_;
    box->addEventListener([state = state_, index, previous](CheckBox* b, CheckBox::EventType t) {
        if (previous) previous(b, t);
        // In a group a tap cannot clear the selected box: one stays chosen.
        if (t == CheckBox::EventType::Unselected) {
            b->setSelected(true);
            return;
        }
        // Clears the other boxes before the group's callback runs, so the callback sees the final
        // selection.
        state->select(index);
        if (state->callback) state->callback(b, index);
    });
}

// Freed boxes keep their places in the list, so the indexes of the others do not shift. An index
// outside the list, such as -1, clears every box that is left.
void CheckBoxGroup::State::select(int index) {
    for (std::size_t i = 0; i < boxes.size(); ++i)
        if (auto b = boxes[i].lock()) b->setSelected(static_cast<int>(i) == index);
}

void CheckBoxGroup::select(int index) { state_->select(index); }

// Gives the first selected box that is still alive, or -1 if there is none.
int CheckBoxGroup::selectedIndex() const {
    for (std::size_t i = 0; i < state_->boxes.size(); ++i)
        if (auto b = state_->boxes[i].lock(); b && b->isSelected()) return static_cast<int>(i);
    return -1;
}

// --- Slider ---------------------------------------------------------------------------------------
Slider::Slider() {
    followContent_ = true;
    setTouchEnabled(true);
}

std::shared_ptr<Slider> Slider::create(const std::string& bar, const std::string& ball, ImageSource src) {
    auto s = std::make_shared<Slider>();
    if (!bar.empty()) s->loadBarTexture(bar, src);
    if (!ball.empty()) s->loadSlidBallTextures(ball, "", "", src);
    return s;
}

// The bar image sets the slider's size when it follows its content, so it should be loaded before
// the ball, whose intended size comes from the slider's height.
void Slider::loadBarTexture(const std::string& name, ImageSource src) {
    if (bar_) removeRenderer(bar_.get());
    names_[0] = name;
    src_ = src;
    bar_ = makeImageNode(name, src == ImageSource::Frame, false, {}, followContent_ ? Size{} : size_);
    addRenderer(bar_, -3);
    imageSizeChanged(bar_->getContentSize());
    onSizeChanged();
}

void Slider::loadProgressBarTexture(const std::string& name, ImageSource src) {
    if (progress_) removeRenderer(progress_.get());
    names_[1] = name;
    progress_ = makeImageNode(name, src == ImageSource::Frame, false, {}, size_);
    addRenderer(progress_, -2);
    onSizeChanged();
}

void Slider::loadSlidBallTextures(const std::string& normal, const std::string& pressed, const std::string& disabled,
                                  ImageSource src) {
    const std::string* names[3] = {&normal, &pressed, &disabled};
    for (int i = 0; i < 3; ++i) {
        if (ball_[i]) removeRenderer(ball_[i].get());
        ball_[i].reset();
        names_[2 + i] = *names[i];
        if (names[i]->empty()) continue;
        // The ball asks for a square 1.6 times the slider's height, 32 for a height of 20, or 32
        // as well while there is no height.
        float h = size_.height > 0 ? size_.height * 1.6f : 32;
        ball_[i] = makeImageNode(*names[i], src == ImageSource::Frame, false, {}, {h, h});
        addRenderer(ball_[i], 0);
    }
    onPressStateChanged();
}

// Clamps to 0 to 100 and sends no event; slideTo sends one for the user's moves. The look is
// marked changed because draw cuts the progress image by percent_.
void Slider::setPercent(int percent) {
    percent = std::clamp(percent, 0, 100);
    if (percent == percent_) return;
    percent_ = percent;
    lookChanged();
    onSizeChanged();
}

// The ball's centre moves over the full width: at 25 percent of a slider 200 wide it is at x 50,
// so at both ends half the ball lies outside the box.
Vec2 Slider::ballPosition() const { return {size_.width * static_cast<float>(percent_) / 100.f, size_.height / 2}; }

void Slider::onSizeChanged() {
    if (bar_) fitRenderer(*bar_, size_, !followContent_);
    // The progress image is stretched over the whole slider whatever the percentage; draw cuts it
    // to length.
    if (progress_) fitRenderer(*progress_, size_, true);
    for (auto& b : ball_)
        if (b) b->setPosition(ballPosition());
}

void Slider::onPressStateChanged() {
    // A missing disabled or pressed ball falls back to the normal one.
    int shown = !enabled_ && ball_[2] ? 2 : highlighted_ && ball_[1] ? 1 : 0;
    for (int i = 0; i < 3; ++i)
        if (ball_[i]) ball_[i]->setVisible(i == shown);
}

void Slider::draw(VisitState& st, const Mat4& transform, Color4B color) {
    // In renderer order (bar, progress, ball): the progress image shows from the left edge up to the ball.
    // Nothing here changes a renderer: a change while drawing would mark the widget changed every frame.
    Color4B col = drawsGreyed() ? greyedColor(color) : color;
    for (auto& [z, r] : renderers_) {
        if (r != progress_) {
            r->visit(st, transform, col.a, {col.r, col.g, col.b});
            continue;
        }
        // At 30 percent a slider 200 wide shows the first 60 units. The clip is a screen box, so
        // on a rotated slider it covers more than this rectangle.
        Rect shown(0, 0, size_.width * static_cast<float>(percent_) / 100.f, size_.height);
        st.renderer->pushClip(screenBounds(st, transform, shown));
        r->visit(st, transform, col.a, {col.r, col.g, col.b});
        st.renderer->popClip();
    }
}

void Slider::send(EventType t) {
    auto self = shared_from_this();
    if (callback_) callback_(this, t);
}

void Slider::slideTo(Vec2 screenPoint) {
    Vec2 local = convertScreenToNodeSpace(screenPoint);
    // Rounds to the nearest whole percent: x 51.6 on a width of 200 is 25.8, so 26. Points beyond
    // the ends are clamped below, and a slider without width gives 0.
    int p = size_.width > 0 ? static_cast<int>(std::lround(local.x / size_.width * 100)) : 0;
    p = std::clamp(p, 0, 100);
    // Small moves within the same percent send no event.
    if (p == percent_) return;
    setPercent(p);
    send(EventType::PercentChanged);
}

bool Slider::onTouchBegan(Touch& t) {
    if (!Widget::onTouchBegan(t)) return false;
    // Comes before slideTo, so listeners hear of the start before the first change. The ball jumps
    // to the touched point at once.
    send(EventType::SlideBegan);
    slideTo(t.getLocation());
    return true;
}

void Slider::onTouchMoved(Touch& t) {
    Widget::onTouchMoved(t);
    // Checked after the base method, in which a scrolling parent may have taken the touch over;
    // the value then stays where it is.
    if (holding_) slideTo(t.getLocation());
}

void Slider::onTouchEnded(Touch& t) {
    // Read first, because the base method clears holding_.
    bool held = holding_;
    Widget::onTouchEnded(t);
    if (held) send(EventType::SlideEnded);
}

void Slider::onTouchCancelled(Touch& t) {
    bool held = holding_;
    Widget::onTouchCancelled(t);
    if (held) send(EventType::SlideEnded);
}

void Slider::copyProperties(const Node& from) {
    Widget::copyProperties(from);
    auto* s = dynamic_cast<const Slider*>(&from);
    if (!s) return;
    Size size = s->size_;
    bool follow = s->followContent_;
    if (!s->names_[0].empty()) loadBarTexture(s->names_[0], s->src_);
    followContent_ = follow;
    // The size goes back before the progress image and the balls are loaded, as both take their
    // intended size from it.
    Node::setContentSize(size);
    if (!s->names_[1].empty()) loadProgressBarTexture(s->names_[1], s->src_);
    loadSlidBallTextures(s->names_[2], s->names_[3], s->names_[4], s->src_);
    percent_ = s->percent_;
    callback_ = s->callback_;
    // Places the balls by the copied percentage, which was set without setPercent.
    onSizeChanged();
}

// --- LoadingBar -----------------------------------------------------------------------------------
LoadingBar::LoadingBar() { followContent_ = true; }

std::shared_ptr<LoadingBar> LoadingBar::create(const std::string& name, float percent, ImageSource src) {
    auto b = std::make_shared<LoadingBar>();
    if (!name.empty()) b->loadTexture(name, src);
    b->setPercent(percent);
    return b;
}

void LoadingBar::loadTexture(const std::string& name, ImageSource src) {
    if (bar_) removeRenderer(bar_.get());
    name_ = name;
    src_ = src;
    bar_ = makeImageNode(name, src == ImageSource::Frame, scale9_, {}, followContent_ ? Size{} : size_);
    addRenderer(bar_);  // drawn by draw() under a clip
    Size own = bar_->getContentSize();
    // As in the other image widgets, a real nine-patch reports the size of its original image.
    if (auto* s9 = dynamic_cast<Scale9Sprite*>(bar_.get()); s9 && !s9->isPlaceholder()) own = s9->getOriginalSize();
    imageSizeChanged(own);
    onSizeChanged();
}

void LoadingBar::setScale9Enabled(bool on) {
    if (scale9_ == on) return;
    scale9_ = on;
    // A stretched bar keeps its present size, and the reload below makes the image anew as the
    // other node class.
    if (on) followContent_ = false;
    if (!name_.empty()) loadTexture(name_, src_);
}

void LoadingBar::setPercent(float percent) {
    percent = std::clamp(percent, 0.f, 100.f);
    if (percent == percent_) return;
    percent_ = percent;
    // No refit is needed: the bar image keeps its size and only the clip made in draw changes.
    lookChanged();
}

// With Direction::Left the bar grows from the left edge, otherwise from the right. At 30 percent
// of a width of 200 the part shown is 0 to 60 or 140 to 200.
Rect LoadingBar::shownRect() const {
    float w = size_.width * percent_ / 100.f;
    return direction_ == Direction::Left ? Rect(0, 0, w, size_.height) : Rect(size_.width - w, 0, w, size_.height);
}

void LoadingBar::onSizeChanged() {
    if (bar_) fitRenderer(*bar_, size_, !followContent_);
}

void LoadingBar::draw(VisitState& st, const Mat4& transform, Color4B color) {
    // Returns before the clip is pushed, so each push below is matched by its pop.
    if (!bar_ || percent_ <= 0 || !st.renderer) return;
    Rect clip = screenBounds(st, transform, shownRect());
    st.renderer->pushClip(clip);
    Widget::draw(st, transform, color);
    st.renderer->popClip();
}

void LoadingBar::copyProperties(const Node& from) {
    Widget::copyProperties(from);
    auto* b = dynamic_cast<const LoadingBar*>(&from);
    if (!b) return;
    scale9_ = b->scale9_;
    direction_ = b->direction_;
    Size size = b->size_;
    bool follow = b->followContent_;
    if (!b->name_.empty()) loadTexture(b->name_, b->src_);
    // Loading may have changed the size, so the source's mode and size are put back before the bar
    // is fitted again.
    followContent_ = follow;
    Node::setContentSize(size);
    percent_ = b->percent_;
    onSizeChanged();
}

}  // namespace engine::ui
