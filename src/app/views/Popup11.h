#pragma once
// The message and confirmation box, as far as the message layer needs it: its text, whether it shows
// the buttons "btnSure" and "btnQuit", its alignment and callbacks. confirm() and cancel() are what a
// tap on the buttons does; close() what a tap on a box without buttons does.
#include <functional>
#include <memory>
#include <string>

#include "engine/core/Value.h"
#include "engine/scene/Node.h"

namespace korvane {

class Popup11 : public engine::Node {
public:
    struct Params {
        engine::Value str;  // a text, a text id or a list of texts
        bool btnVisible = false;
        int align = 0;  // 0 left, 1 centred, 2 right
        std::function<void()> sureCall;
    };

    explicit Popup11(Params params);
    static std::shared_ptr<Popup11> create(Params params);
    // From a record {str, btnVisible, align, sureCall (callable)}.
    static std::shared_ptr<Popup11> create(const engine::Value& args);

    const std::string& text() const { return text_; }
    bool btnVisible() const { return btnVisible_; }
    int align() const { return align_; }

    Popup11& setSureCall(std::function<void()> call);
    Popup11& setCancellCall(std::function<void()> call);

    void confirm();
    void cancel();
    void close();

private:
    void closeThen(const std::function<void()>& call, const char* what);

    std::string text_;
    bool btnVisible_;
    int align_;
    std::function<void()> sureCall_, cancelCall_;
};

}  // namespace korvane
