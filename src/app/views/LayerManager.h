#pragma once
// The screen registry and the loading masks, as far as the message layer uses them. Screens are plain
// nodes named after the screen until the UI framework lands; their names stack in opening order.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Value.h"
#include "engine/scene/Node.h"
#include "src/app/TextTable.h"

namespace engine {
class EventListenerTouchOneByOne;
}

namespace korvane {

// The wait mask: swallows every touch, shows its spinner 0.5 s after it enters the scene, and when it is
// still up `timeout` seconds after that it removes itself, runs its time-out callbacks and opens the
// reconnect prompt (unless a "failgetsvrlist" callback is registered or no login base URL is known).
class LoadingLayer : public engine::Node {
public:
    static constexpr float kSpinnerDelay = 0.5f;
    static constexpr float kDefaultTimeout = 5.0f;

    explicit LoadingLayer(float timeout);
    void onEnter() override;

    void addTimeOutCallback(const std::string& key, std::function<void()> callback);
    bool spinnerVisible() const;
    float timeout() const { return timeout_; }

private:
    void timedOut();

    float timeout_;
    engine::NodePtr spinner_;
    std::shared_ptr<engine::EventListenerTouchOneByOne> touches_;
    std::vector<std::pair<std::string, std::function<void()>>> callbacks_;
};

class LayerManager {
public:
    static constexpr int kModalZOrder = 5;
    static constexpr int kNoticeZOrder = 9999;
    static constexpr float kNoticeSeconds = 1.5f;

    // The running scene's child "LoginScene" or "HomeScene"; null when it has neither.
    static engine::NodePtr getCurrentScene();

    // Opens the screen on the scene view (on the running scene while there is none) and stacks its name.
    static engine::NodePtr createLayer(const std::string& name, engine::NodePtr target = nullptr,
                                       const engine::Value& args = {});
    static void removeLayer(const std::string& name);
    // Closes every stacked screen from the top; a "GameWorldLayer" at the bottom stays.
    static void removeAllLayers();
    // The open screen of that name, or null.
    static engine::NodePtr live(const std::string& name);
    static const std::vector<std::string>& stack();

    // A popup named after `name` on the scene view at z order 5, not stacked. "Popup11" makes the
    // message box from `args`; other names make a plain node for now.
    static engine::NodePtr createModal(const std::string& name, const engine::Value& args = {});
    static engine::NodePtr getModal(const std::string& name);

    struct Notice {
        TextEntry msg;
        std::string type = "word";
        engine::NodePtr parent;  // null: the scene view
    };
    static engine::NodePtr createNotice(const Notice& notice);
    static const std::vector<std::string>& notices();  // texts of the notices shown, oldest first

    static std::shared_ptr<LoadingLayer> showLoading(std::optional<float> seconds = std::nullopt);
    static void removeLoading();
    static std::shared_ptr<LoadingLayer> showLoadingEx(std::optional<float> seconds, const std::string& tag);
    static void removeLoadingEx(const std::string& tag);

    static void reset();
};

}  // namespace korvane
