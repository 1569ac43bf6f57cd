#pragma once
// The loading mask: an invisible full-screen layer over the running scene that takes every touch. Its
// spinner shows 0.5 s after it enters the scene; when it is still up `time` seconds after that, it removes
// itself, runs its time-out callbacks and asks for a reconnect (unless a callback is keyed
// "failgetsvrlist" or no login base URL is known yet).
// It is a child of the running scene named "LoadingLayer", or "LoadingLayer" followed by its tag ("LoadingLayerack").
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "src/ui/ViewBase.h"

namespace korvane {

class LoadingLayer : public ViewBase {
public:
    static constexpr float kSpinnerDelay = 0.5f;
    static constexpr float kDefaultTimeout = 5.0f;

    explicit LoadingLayer(float time = kDefaultTimeout);

    void onEnter() override;
    void onExit() override;

    using Callback = std::function<void()>;
    // Without a key the callback joins the keyless ones (its id is returned); with a key it replaces the
    // one stored under that key (0 is returned).
    int setTimeOutCall(Callback callback, const std::optional<std::string>& key = std::nullopt);
    void removeTimeOutCall(int id);
    void removeTimeOutCall(const std::string& key);
    // The same as setTimeOutCall; an empty key is no key.
    void addTimeOutCallback(const std::string& key, Callback callback);

    void setNameTag(const std::string& tag) { tag_ = tag; }
    const std::optional<std::string>& nameTag() const { return tag_; }
    float time() const { return time_; }
    float timeout() const { return time_; }
    bool spinnerVisible() const;

private:
    void showSpinner();
    void timedOut();

    float time_;
    std::optional<std::string> tag_;
    std::vector<std::pair<int, Callback>> keyless_;
    std::map<std::string, Callback> keyed_;
    int nextId_ = 1;
};

}  // namespace korvane
