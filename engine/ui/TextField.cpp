/*
 * Keeps the edited text in text_ and shows it, masked or replaced by the placeholder, through one
 * label that refresh() updates. SoftKeyboard is a single shared object with at most one attached
 * field; SDL events reach it through a watch, and it passes them to that field's insert(),
 * deleteBackward() or detachWithIME(). Edits from the keyboard send events, while setString()
 * changes the text silently. The text held is valid UTF-8, and its maximum length counts code
 * points.
 */
#include "engine/ui/TextField.h"

#include <SDL.h>
#include <utf8.h>

#include "engine/core/Log.h"
#include "engine/scene/SdlInput.h"

namespace engine::ui {

namespace {
// Sees SDL's events as they are queued, before the director's input poll drains them.
int keyboardWatch(void*, SDL_Event* e) {
    // The watch stays installed once added, so events arriving with no field attached are dropped
    // here.
    auto& kb = SoftKeyboard::instance();
    if (!kb.isShown()) return 0;
    if (e->type == SDL_TEXTINPUT) kb.insertText(e->text.text);
    if (e->type == SDL_KEYDOWN && e->key.keysym.sym == SDLK_BACKSPACE) kb.deleteBackward();
    // Enter closes the keyboard; the director's input poll then hands the key to the screens.
    if (e->type == SDL_KEYDOWN && SdlInput::keyCodeOf(e->key.keysym.sym) == KeyCode::Enter) kb.enter();
    return 0;
}

// Up to `chars` whole code points of a UTF-8 text (invalid bytes end the text).
std::string firstChars(const std::string& s, std::size_t chars) {
    // next() throws without moving the iterator past a bad sequence, so what was read before it is
    // returned.
    auto it = s.begin();
    try {
        for (std::size_t i = 0; i < chars && it != s.end(); ++i) utf8::next(it, s.end());
    } catch (const utf8::exception&) {
        return std::string(s.begin(), it);
    }
    return std::string(s.begin(), it);
}
}  // namespace

SoftKeyboard& SoftKeyboard::instance() {
    static SoftKeyboard kb;
    return kb;
}

void SoftKeyboard::reset() {
    // watching_ is left alone: the SDL watch is still installed, and adding a second would insert
    // each key twice.
    attached_ = nullptr;
    height_ = 320;
    onScreen_ = false;
    heightCallback_ = nullptr;
}

void SoftKeyboard::attach(TextField* f) {
    if (attached_ == f) return;
    // The old field detaches first, so in a switch the height callback hears 0 and then the new
    // height, and the old field's event comes before the new one's.
    if (attached_) attached_->detachWithIME();
    attached_ = f;
    if (SDL_WasInit(SDL_INIT_VIDEO)) {
        if (!watching_) SDL_AddEventWatch(keyboardWatch, nullptr), watching_ = true;
        SDL_StartTextInput();
    }
    if (heightCallback_) heightCallback_(height_);
}

void SoftKeyboard::detach(TextField* f) {
    // A field that is not attached cannot close the keyboard another field is using.
    if (attached_ != f || !f) return;
    attached_ = nullptr;
    if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_StopTextInput();
    if (heightCallback_) heightCallback_(0);
}

void SoftKeyboard::insertText(const std::string& utf8) {
    if (attached_) attached_->insert(utf8);
}

void SoftKeyboard::deleteBackward() {
    if (attached_) attached_->deleteBackward();
}

void SoftKeyboard::enter() {
    if (attached_) attached_->detachWithIME();
}

TextField::TextField() {
    followContent_ = true;
    setTouchEnabled(true);
    label_ = Label::createWithSystemFont("", 24);
    label_->setAnchorPoint({0.5f, 0.5f});
    // Fields are one line in a fixed box: the text sits on the box's middle, not its top.
    label_->setVerticalAlignment(TextVAlign::Center);
    addRenderer(label_);
}

TextField::~TextField() {
    auto& kb = SoftKeyboard::instance();
    // Only the pointer is cleared: detachWithIME() would reach shared_from_this(), which throws
    // once the last owner is gone.
    if (kb.attached_ == this) kb.attached_ = nullptr;
}

std::shared_ptr<TextField> TextField::create(const std::string& placeholder, const std::string& font, float size) {
    auto f = std::make_shared<TextField>();
    f->font_ = font;
    if (!font.empty()) f->label_->setFontFile(font);
    f->label_->setFontSize(size);
    f->setPlaceHolder(placeholder);
    return f;
}

std::size_t TextField::charCount(const std::string& s) {
    try {
        return static_cast<std::size_t>(utf8::distance(s.begin(), s.end()));
    } catch (const utf8::exception&) {
        return s.size();
    }
}

void TextField::setString(const std::string& text) {
    // Code points never outnumber bytes, so this limit cuts nothing and only an invalid byte ends
    // the text.
    std::string valid = utf8::is_valid(text.begin(), text.end()) ? text : firstChars(text, text.size());
    // A maximum of 0 means no limit even when limiting is on.
    text_ = maxLengthOn_ && maxLength_ > 0 ? firstChars(valid, static_cast<std::size_t>(maxLength_)) : valid;
    refresh();
}

void TextField::setPlaceHolder(const std::string& text) {
    placeholder_ = text;
    refresh();
}

void TextField::setPlaceHolderColor(Color4B c) {
    placeholderColor_ = c;
    refresh();
}

void TextField::setTextColor(Color4B c) {
    textColor_ = c;
    refresh();
}

void TextField::setFontSize(float size) {
    label_->setFontSize(size);
    refresh();
}

void TextField::setFontName(const std::string& font) {
    font_ = font;
    label_->setFontFile(font);
    refresh();
}

void TextField::setMaxLengthEnabled(bool on) {
    maxLengthOn_ = on;
    // Setting the text again trims what is already there to the limit.
    setString(text_);
}

void TextField::setMaxLength(int chars) {
    maxLength_ = std::max(0, chars);
    setString(text_);
}

void TextField::setPasswordEnabled(bool on) {
    password_ = on;
    refresh();
}

void TextField::setTextAreaSize(Size box) {
    label_->setDimensions(box.width, box.height);
    // One side at zero is enough to follow the text: {200, 0} does.
    followContent_ = box.width <= 0 || box.height <= 0;
    if (!followContent_) Widget::setContentSize(box);
    refresh();
}

void TextField::refresh() {
    if (text_.empty()) {
        label_->setString(placeholder_);
        label_->setTextColor(placeholderColor_);
    } else {
        std::string shown;
        if (password_) {
            // One mask per code point, so a two-byte letter shows as one.
            for (std::size_t i = 0, n = charCount(text_); i < n; ++i) shown += passwordChar_;
        } else {
            shown = text_;
        }
        label_->setString(shown);
        label_->setTextColor(textColor_);
    }
    imageSizeChanged(label_->getContentSize());
    onSizeChanged();
}

void TextField::onSizeChanged() { label_->setPosition(size_.width / 2, size_.height / 2); }

void TextField::send(EventType t) {
    auto self = shared_from_this();
    if (callback_) callback_(this, t);
}

void TextField::insert(const std::string& utf8) {
    // Invalid input is refused whole, where setString() keeps the valid start.
    if (utf8.empty() || !utf8::is_valid(utf8.begin(), utf8.end())) return;
    std::string add = utf8;
    if (maxLengthOn_ && maxLength_ > 0) {
        std::size_t have = charCount(text_);
        if (have >= static_cast<std::size_t>(maxLength_)) return;
        // With a maximum of 5 and "abc" held, inserting "defg" adds "de"; a full field takes
        // nothing and sends no event.
        add = firstChars(add, static_cast<std::size_t>(maxLength_) - have);
    }
    text_ += add;
    refresh();
    send(EventType::InsertText);
}

void TextField::deleteBackward() {
    if (text_.empty()) return;
    auto end = text_.end();
    auto it = end;
    try {
        // Steps back a whole code point, so a multi-byte character goes in one press.
        utf8::prior(it, text_.begin());
    } catch (const utf8::exception&) {
        it = end - 1;
    }
    text_.erase(it, end);
    refresh();
    send(EventType::DeleteBackward);
}

void TextField::attachWithIME() {
    if (isAttached()) return;
    SoftKeyboard::instance().attach(this);
    send(EventType::AttachWithIME);
}

void TextField::detachWithIME() {
    if (!isAttached()) return;
    // The keyboard lets go before the event, so isAttached() is already false in the listener.
    SoftKeyboard::instance().detach(this);
    send(EventType::DetachWithIME);
}

void TextField::onTouchEnded(Touch& t) {
    // Read before the base handler runs, so whatever it does to these flags cannot alter the
    // decision.
    bool inside = highlighted_ && holding_;
    Widget::onTouchEnded(t);
    if (inside) attachWithIME();
}

void TextField::onExit() {
    detachWithIME();
    Widget::onExit();
}

void TextField::copyProperties(const Node& from) {
    Widget::copyProperties(from);
    auto* f = dynamic_cast<const TextField*>(&from);
    if (!f) return;
    label_->copyProperties(*f->label_);
    placeholder_ = f->placeholder_;
    passwordChar_ = f->passwordChar_;
    font_ = f->font_;
    textColor_ = f->textColor_;
    placeholderColor_ = f->placeholderColor_;
    maxLengthOn_ = f->maxLengthOn_;
    password_ = f->password_;
    maxLength_ = f->maxLength_;
    callback_ = f->callback_;
    text_ = f->text_;
    Node::setContentSize(f->size_);
    refresh();
}

}  // namespace engine::ui
