#pragma once
// What the message layer and the device bridge ask of the screens above them: masks, notices, opening
// screens and popups, the reconnect prompt. The client's start-up (`wireClient`) fills it in; until then each
// call does nothing, so this layer builds and runs without any screen.
#include <functional>
#include <optional>
#include <string>

#include "engine/core/Value.h"
#include "engine/scene/Node.h"
#include "src/core/app/TextTable.h"

namespace korvane {

struct ScreenPort {
    // A loading mask: with a tag only the one of that tag ("ack" is the request mask); without, the plain one.
    std::function<void(std::optional<float> seconds, const std::string& tag)> showMask;
    std::function<void(const std::string& tag)> removeMask;
    // A floating "word" notice, on the node given or the scene view.
    std::function<void(const TextEntry& text, const engine::NodePtr& parent)> showNotice;
    // A stacked screen or a popup by its registered name.
    std::function<void(const std::string& name, const engine::Value& args)> openScreen;
    std::function<engine::NodePtr(const std::string& name, const engine::Value& args)> openModal;
    std::function<bool(const std::string& name)> hasModal;
    // The live instance of a registered screen, or null.
    std::function<engine::NodePtr(const std::string& name)> liveScreen;
    std::function<void()> closeAllScreens;
    // The running scene's scene view ("LoginScene" or "HomeScene"), or null.
    std::function<engine::NodePtr()> sceneView;
    // The box that offers a fresh session after a lost connection, on the running scene.
    std::function<void()> openReconnectPrompt;

    static ScreenPort& instance();
    void reset() { *this = ScreenPort{}; }

    // The calls, each a no-op (or null, false) while its slot is not set.
    void mask(std::optional<float> seconds = std::nullopt, const std::string& tag = "") const {
        if (showMask) showMask(seconds, tag);
    }
    void unmask(const std::string& tag = "") const {
        if (removeMask) removeMask(tag);
    }
    void notice(const TextEntry& text, const engine::NodePtr& parent = nullptr) const {
        if (showNotice) showNotice(text, parent);
    }
    void open(const std::string& name, const engine::Value& args = {}) const {
        if (openScreen) openScreen(name, args);
    }
    engine::NodePtr modal(const std::string& name, const engine::Value& args = {}) const {
        return openModal ? openModal(name, args) : nullptr;
    }
    bool modalOpen(const std::string& name) const { return hasModal && hasModal(name); }
    engine::NodePtr screen(const std::string& name) const { return liveScreen ? liveScreen(name) : nullptr; }
    void closeAll() const {
        if (closeAllScreens) closeAllScreens();
    }
    engine::NodePtr view() const { return sceneView ? sceneView() : nullptr; }
    void reconnectPrompt() const {
        if (openReconnectPrompt) openReconnectPrompt();
    }
};

}  // namespace korvane
