// The UI layer's side of the ports of the layers below it: the message layer's screen port, the player
// model's screen hooks and the application's background, foreground and reset.
#include "engine/scene/Director.h"
#include "src/core/app/AppHooks.h"
#include "src/core/app/TextTable.h"
#include "src/ui/LayerManager.h"
#include "src/ui/dialogs/MessageBox.h"
#include "src/core/model/Player.h"
#include "src/net/LoginHelper.h"
#include "src/net/MsgCenter.h"
#include "src/ui/ViewHooks.h"
#include "src/ui/ViewsHelper.h"
#include "src/ui/widgets/RichTextDemo.h"
#include "src/net/ScreenPort.h"
#include "src/core/tools/ProcessReset.h"

namespace korvane {
namespace {

// The UI layer's resets (resetProcess): the screens before the helpers and hooks they use.
[[maybe_unused]] const bool registered = [] {
    registerReset(ResetLayer::UI, 10, "LayerManager", [] { LayerManager::reset(); });
    registerReset(ResetLayer::UI, 20, "ViewsHelper", [] { ViewsHelper::reset(); });
    registerReset(ResetLayer::UI, 30, "ViewHooks", [] { ViewHooks::instance().reset(); });
    registerReset(ResetLayer::UI, 30, "RichTextDemo", [] { Test.reset(); });
    return true;
}();

}  // namespace

void LayerManager::installPorts() {
    // What the message layer and the device bridge ask of the screens.
    auto& screens = ScreenPort::instance();
    screens.showMask = [](std::optional<float> seconds, const std::string& tag) {
        if (tag.empty()) showLoading(seconds);
        else showLoadingEx(seconds, tag);
    };
    screens.removeMask = [](const std::string& tag) {
        if (tag.empty()) removeLoading();
        else removeLoadingEx(tag);
    };
    screens.showNotice = [](const TextEntry& text, const engine::NodePtr& parent) {
        createNotice({text, "word", parent});
    };
    screens.openScreen = [](const std::string& name, const engine::Value& args) { createLayer(name, nullptr, args); };
    screens.openModal = [](const std::string& name, const engine::Value& args) -> engine::NodePtr {
        return createModal(name, args);
    };
    screens.hasModal = [](const std::string& name) { return getModal(name) != nullptr; };
    screens.liveScreen = [](const std::string& name) -> engine::NodePtr { return live(name); };
    screens.closeAllScreens = [] { removeAllLayers(); };
    screens.sceneView = [] { return getCurrentScene(); };
    screens.openReconnectPrompt = [] {
        engine::Node* scene = engine::Director::instance().getRunningScene();
        if (!scene) return;
        auto box = MessageBox::create(MessageBox::Params{9758, true, 1, [] { LoginHelper::reConnect(); }});
        box->setCancelCall(quitApplication);
        scene->addChild(box, 100, "ReconnectPop");
    };
    // The application's background, foreground and reset reach the stacked screens.
    AppHooks.screensEnterBackground = [] { onEnterBackground(); };
    AppHooks.screensEnterForeground = [](std::int64_t away) { onEnterForeground(static_cast<double>(away)); };
    AppHooks.layerManagerReSet = [] { reSet(); };
    auto& player = Player::instance();
    // Until the registry's init makes the queue, the model's steps wait in its pending list.
    player.hooks.popChainPush = [](int priority, std::function<void()> step) {
        if (popChainReady()) popChainPush(priority, std::move(step));
        else Player::instance().pendingStartupSteps.emplace_back(priority, std::move(step));
    };
    player.hooks.showNotice = [](int textId) { createNotice({TT(textId)}); };
    player.hooks.hasModal = [](std::string_view name) { return getModal(std::string(name)) != nullptr; };
    player.hooks.openMessageBox = [](int textId, int zOrder) {
        if (auto box = createModal("Popup11", engine::Value::record({{"str", textId}, {"btnVisible", false}})))
            box->setLocalZOrder(zOrder);
    };
}

}  // namespace korvane
