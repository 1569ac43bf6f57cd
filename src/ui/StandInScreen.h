#pragma once
// The stand-in for a screen whose own subsystem is not built yet: it loads the small shared layout
// "StandInScreen.csb" with its name as the title, records its open arguments and every registry hook it
// receives, and closes on "btnClose". Each subsystem's folder names its stand-ins as aliases of
// `StandIn<"Name">`; the issue that builds a screen replaces the alias with the real class.
// Every registered screen is a real class now; the stand-in stays for the registry's own tests and for a
// neighbour that is not built yet.
#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

#include "engine/core/Value.h"
#include "src/ui/ViewBase.h"

namespace korvane {

class StandInScreen : public ViewBase {
public:
    // `reInits`: the screen re-initialises from new open arguments (kept-alive screens that define
    // reInitLayer). `slide`: its entry animation ("moveBottom", ...), empty for none.
    StandInScreen(std::string name, const engine::Value& args, bool reInits = false, std::string slide = "");

    const std::string& screenName() const { return name_; }
    // The open arguments: those of the construction, or of the last reInitLayer when it re-initialises.
    const engine::Value& args() const { return args_; }
    // The hooks received, in order ("reInitLayer", "onShowFinished", "onShowAgain", ...).
    const std::vector<std::string>& hooks() const { return hooks_; }
    std::size_t count(const std::string& hook) const {
        return static_cast<std::size_t>(std::count(hooks_.begin(), hooks_.end(), hook));
    }

    std::string state() const override { return slide_; }
    void reInitLayer(const engine::Value& args) override;
    void onShowFinished() override { hooks_.push_back("onShowFinished"); }
    void onShowAgain() override { hooks_.push_back("onShowAgain"); }
    void onEnterBackground() override { hooks_.push_back("onEnterBackground"); }
    void onEnterForeground(double) override { hooks_.push_back("onEnterForeground"); }
    void onLanguageChanged() override { hooks_.push_back("onLanguageChanged"); }

    // What a tap on "btnClose" does: a stacked screen leaves the stack, a popup removes itself.
    virtual void closeSelf();

private:
    std::string name_, slide_;
    engine::Value args_;
    bool reInits_;
    std::vector<std::string> hooks_;
};

// A screen name as a template argument.
template <std::size_t N>
struct ScreenName {
    char value[N]{};
    constexpr ScreenName(const char (&s)[N]) { std::copy_n(s, N, value); }
};

template <ScreenName Name, bool ReInits = false, ScreenName Slide = "">
class StandIn : public StandInScreen {
public:
    explicit StandIn(const engine::Value& args) : StandInScreen(Name.value, args, ReInits, Slide.value) {}
};

}  // namespace korvane
