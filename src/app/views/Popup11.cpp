#include "src/app/views/Popup11.h"

#include "src/app/ErrorHandler.h"
#include "src/app/TextTable.h"

namespace korvane {
namespace {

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

}  // namespace

Popup11::Popup11(Params params)
    : text_(textOf(params.str)), btnVisible_(params.btnVisible), align_(params.align),
      sureCall_(std::move(params.sureCall)) {
    if (btnVisible_) {
        for (const char* name : {"btnSure", "btnQuit"}) {
            auto button = engine::Node::create();
            button->setName(name);
            addChild(button);
        }
    }
}

std::shared_ptr<Popup11> Popup11::create(Params params) { return std::make_shared<Popup11>(std::move(params)); }

std::shared_ptr<Popup11> Popup11::create(const engine::Value& args) {
    Params p;
    p.str = args["str"];
    p.btnVisible = args["btnVisible"].asBool();
    p.align = static_cast<int>(args["align"].asInt());
    if (args["sureCall"].isCallable()) {
        engine::Value call = args["sureCall"];
        p.sureCall = [call] { call.call(); };
    }
    return create(std::move(p));
}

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
        removeFromParent();
        if (callback) callback();
    });
}

}  // namespace korvane
