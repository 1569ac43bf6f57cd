/*
 * Turns a text, a text id, a list or a ready-made entry into a message box and wires its taps. The
 * constructor settles the look: it resolves the text once, then sets the label, the buttons and
 * the tap handlers. Confirming, cancelling and closing all end in closeThen, which takes the box
 * off its parent before it runs the callback, if there is one.
 */
#include "src/app/views/Popup11.h"

#include "engine/scene/Label.h"
#include "engine/ui/Widgets.h"
#include "src/app/ErrorHandler.h"
#include "src/app/TextTable.h"
#include "src/app/views/ViewHooks.h"

namespace korvane {
namespace {

// Lists are joined without a separator and may nest: {"a", {"b", "c"}} gives "abc". An integer is
// taken as a text id, so a number meant to be shown must come as text.
std::string textOf(const engine::Value& str) {
    if (str.isInteger()) return TT(static_cast<int>(str.asInt())).text();
    if (str.isText()) return str.asText();
    if (str.isList()) {
        std::string joined;
        for (const auto& item : str.asList()) joined += textOf(item);
        return joined;
    }
    return str.isNull() ? std::string() : str.toText();
}

using engine::ui::TouchEventType;
using engine::ui::Widget;

// A tap that ends on the widget runs `action` (which guards itself).
void onTap(const engine::NodePtr& node, std::function<void()> action) {
    auto widget = std::dynamic_pointer_cast<Widget>(node);
    if (!widget) return;
    widget->setTouchEnabled(true);
    widget->addTouchEventListener([action = std::move(action)](Widget*, TouchEventType type) {
        if (type != TouchEventType::Ended) return;
        playSoundByName("click");
        action();
    });
}

}  // namespace

Popup11::Params Popup11::paramsOf(const engine::Value& args) {
    Params p;
    p.str = args["str"];
    p.btnVisible = args["btnVisible"].asBool();
    p.align = static_cast<int>(args["align"].asInt());
    if (args["sureCall"].isCallable()) {
        engine::Value call = args["sureCall"];
        p.sureCall = [call] { call.call(); };
    }
    return p;
}

Popup11::Popup11(const engine::Value& args) : Popup11(paramsOf(args)) {}

// entry_ is declared before text_, so it is built first and text_ can be read from it.
Popup11::Popup11(Params params)
    : ViewBase("Popup11.csb"), entry_(params.str.isNull() ? params.entry : TextEntry(textOf(params.str))),
      text_(entry_.text()), btnVisible_(params.btnVisible), align_(params.align),
      sureCall_(std::move(params.sureCall)) {
    adoptResourceChildren();
    if (auto label = child<engine::ui::Text>("labContent")) {
        label->setWrapWidth(kRowWidth);
        label->setString(text_);
        // A text of one row is always centred.
        const bool oneRow = engine::Label::measure(text_, kFontSize).width <= kRowWidth;
        // With align 2, a text 300 wide is centred because it fits the 450 row, while one 500 wide
        // is set right; values other than 1 and 2 give left.
        const auto a = oneRow || align_ == 1 ? engine::TextHAlign::Center
                                             : (align_ == 2 ? engine::TextHAlign::Right : engine::TextHAlign::Left);
        label->setTextHorizontalAlignment(a);
    }
    for (const char* name : {"btnSure", "btnQuit"})
        if (auto button = child(name)) button->setVisible(btnVisible_);
    if (auto sure = child<engine::ui::Button>("btnSure")) sure->setTitleText(TT(9489).text());
    if (auto quit = child<engine::ui::Button>("btnQuit")) quit->setTitleText(TT(9021).text());
    // The handlers hold a plain `this`: shared_from_this does not work in a constructor, and an
    // owning pointer would let the box keep itself alive through its own children.
    if (btnVisible_) {
        // The buttons are then the only way out; the mask only swallows.
        onTap(child("btnSure"), [this] { confirm(); });
        onTap(child("btnQuit"), [this] { cancel(); });
    } else {
        // No callback runs on this way out, even when a sureCall was given.
        onTap(child("Panel_1"), [this] { close(); });
        onTap(child("imgBg"), [this] { close(); });
    }
}

std::shared_ptr<Popup11> Popup11::create(Params params) { return std::make_shared<Popup11>(std::move(params)); }

std::shared_ptr<Popup11> Popup11::create(const engine::Value& args) { return std::make_shared<Popup11>(args); }

Popup11& Popup11::setSureCall(std::function<void()> call) {
    sureCall_ = std::move(call);
    return *this;
}

Popup11& Popup11::setCancellCall(std::function<void()> call) {
    cancelCall_ = std::move(call);
    return *this;
}

void Popup11::confirm() { closeThen(sureCall_, "Popup11 btnSure"); }
void Popup11::cancel() { closeThen(cancelCall_, "Popup11 btnQuit"); }
void Popup11::close() { closeThen(nullptr, "Popup11 close"); }

void Popup11::closeThen(const std::function<void()>& call, const char* what) {
    auto self = shared_from_this();
    const auto callback = call;  // the box may go away with its parent
    runGuarded(what, [&] {
        // Removal comes first, so the box is gone even when the callback fails.
        removeFromParent();
        if (callback) callback();
    });
}

}  // namespace korvane
