#pragma once
// Text entry and the soft keyboard's stand-in. On the desktop the keyboard is the real one: while a
// field is attached, SDL text input reaches it, Backspace deletes and Enter detaches. Key presses go on to
// the screens' keyboard listeners as well (a screen that sends its line on Enter listens there).
#include <functional>
#include <memory>
#include <string>

#include "engine/scene/Label.h"
#include "engine/ui/Widget.h"

namespace engine::ui {

class TextField;

class SoftKeyboard {
public:
    static SoftKeyboard& instance();
    void reset();  // tests: detached, height back to the default

    // The field taking the keys (nullptr: keyboard hidden).
    TextField* attached() const { return attached_; }
    bool isShown() const { return attached_ != nullptr; }
    // The height the keyboard covers while shown, design units from the bottom of the screen.
    float height() const { return attached_ ? height_ : 0; }
    void setHeight(float h) { height_ = h; }
    // Whether the keyboard covers part of the screen (phones). A desktop types on its own keyboard, so
    // nothing needs to move out of its way.
    bool onScreen() const { return onScreen_; }
    void setOnScreen(bool on) { onScreen_ = on; }
    using HeightCallback = std::function<void(float height)>;
    // Told the covered height when the keyboard shows (height) and hides (0).
    void onHeightChanged(HeightCallback cb) { heightCallback_ = std::move(cb); }

    // Keys as the platform delivers them (the SDL hook calls these; tests may too).
    void insertText(const std::string& utf8);
    void deleteBackward();
    void enter();

private:
    friend class TextField;
    void attach(TextField* f);
    void detach(TextField* f);
    TextField* attached_ = nullptr;
    float height_ = 320;
    bool onScreen_ = false;
    HeightCallback heightCallback_;
    bool watching_ = false;
};

class TextField : public Widget {
public:
    enum class EventType { AttachWithIME, DetachWithIME, InsertText, DeleteBackward };
    using Callback = std::function<void(TextField*, EventType)>;

    TextField();
    ~TextField() override;
    static std::shared_ptr<TextField> create(const std::string& placeholder = "", const std::string& font = "",
                                             float size = 24);

    void setString(const std::string& text);  // cut to the maximum length
    const std::string& getString() const { return text_; }
    void setPlaceHolder(const std::string& text);
    const std::string& getPlaceHolder() const { return placeholder_; }
    void setPlaceHolderColor(Color4B c);
    void setTextColor(Color4B c);
    void setFontSize(float size);
    void setFontName(const std::string& font);
    // Characters (UTF-8 code points), not bytes; 0 with the limit off.
    void setMaxLengthEnabled(bool on);
    bool isMaxLengthEnabled() const { return maxLengthOn_; }
    void setMaxLength(int chars);
    int getMaxLength() const { return maxLength_; }
    void setPasswordEnabled(bool on);
    bool isPasswordEnabled() const { return password_; }
    void setPasswordStyleText(const std::string& ch) {
        passwordChar_ = ch.empty() ? "*" : ch;
        refresh();
    }
    // A fixed box for the text; zero: the widget follows the text.
    void setTextAreaSize(Size box);
    void setTextHorizontalAlignment(TextHAlign a) { label_->setHorizontalAlignment(a); }

    void attachWithIME();
    void detachWithIME();
    bool isAttached() const { return SoftKeyboard::instance().attached() == this; }
    void addEventListener(Callback cb) { callback_ = std::move(cb); }
    // What the label shows (dots in password mode, the placeholder when empty).
    const std::string& shownText() const { return label_->getString(); }
    static std::size_t charCount(const std::string& utf8);

    NodePtr createCloneInstance() const override { return std::make_shared<TextField>(); }
    void copyProperties(const Node& from) override;
    void onExit() override;

protected:
    void onTouchEnded(Touch& touch) override;
    void onSizeChanged() override;

private:
    friend class SoftKeyboard;
    void insert(const std::string& utf8);
    void deleteBackward();
    void send(EventType t);
    void refresh();
    std::shared_ptr<Label> label_;
    std::string text_, placeholder_, passwordChar_ = "*", font_;
    Color4B textColor_{255, 255, 255, 255}, placeholderColor_{160, 160, 160, 255};
    bool maxLengthOn_ = false, password_ = false;
    int maxLength_ = 0;
    Callback callback_;
};

}  // namespace engine::ui
