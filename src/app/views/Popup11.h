#pragma once
// The message and confirmation box, built from "Popup11.csb": its text, the buttons "btnSure" and
// "btnQuit" when `btnVisible`, its alignment and callbacks. With buttons a tap on either closes the box and
// then runs that button's callback; without, a tap on the box or its mask closes it. confirm(), cancel()
// and close() are those taps.
#include <functional>
#include <memory>
#include <string>

#include "engine/core/Value.h"
#include "src/app/TextTable.h"
#include "src/app/views/ViewBase.h"

namespace korvane {

class Popup11 : public ViewBase {
public:
    static constexpr float kRowWidth = 450;
    static constexpr float kFontSize = 24;

    struct Params {
        engine::Value str;  // a text, a text id or a list of texts
        bool btnVisible = false;
        int align = 0;  // 0 left, 1 centred, 2 right
        std::function<void()> sureCall;
        TextEntry entry = {};  // a rich text in place of `str` (when `str` is null)
    };

    explicit Popup11(Params params);
    // From a record {str, btnVisible, align, sureCall (callable)}: how the registry opens it.
    explicit Popup11(const engine::Value& args);
    static std::shared_ptr<Popup11> create(Params params);
    static std::shared_ptr<Popup11> create(const engine::Value& args);

    const std::string& text() const { return text_; }
    // The text as given, rich pieces and their colours included.
    const TextEntry& entry() const { return entry_; }
    bool btnVisible() const { return btnVisible_; }
    int align() const { return align_; }

    Popup11& setSureCall(std::function<void()> call);
    Popup11& setCancellCall(std::function<void()> call);

    void confirm();
    void cancel();
    void close();

private:
    static Params paramsOf(const engine::Value& args);
    void closeThen(const std::function<void()>& call, const char* what);

    TextEntry entry_;
    std::string text_;
    bool btnVisible_;
    int align_;
    std::function<void()> sureCall_, cancelCall_;
};

}  // namespace korvane
