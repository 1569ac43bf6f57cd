/*
 * Runs one clock per stay in the scene: entering schedules the spinner and the time-out together,
 * and leaving cancels both, so a mask taken down early does not reach its callbacks. Callbacks
 * wait in two stores, a list with numeric ids and a map by key. The time-out first has
 * LayerManager take the mask down, then runs both stores, and last decides on the reconnect.
 */
#include "src/ui/LoadingLayer.h"

#include "engine/core/Log.h"
#include "engine/scene/Action.h"
#include "engine/ui/Layout.h"
#include "engine/ui/LayoutReader.h"
#include "src/core/app/ErrorHandler.h"
#include "src/core/app/Global.h"
#include "src/ui/LayerManager.h"
#include "src/net/MsgCenter.h"
#include "src/ui/layout_nodes/LoadingLayer.h"

namespace korvane {
namespace {

constexpr const char* kSpinnerImages[] = {"imgLoadingIn", "imgLoadingOut", "imgLoading"};

}  // namespace

LoadingLayer::LoadingLayer(float time) : time_(time) {
    try {
        createResourceNode("LoadingLayer.csb");
    } catch (const engine::ui::LayoutError& e) {
        // The mask guards every request: without its layout it still blocks touches and times out.
        engine::log().error("loading mask: {}", e.what());
        auto panel = engine::ui::Layout::create();
        panel->setName("Panel_1");
        panel->setContentSize(getContentSize());
        panel->setTouchEnabled(true);
        addChild(panel);
    }
    // The fallback panel holds none of these images, so each lookup may be null, here and in the
    // later passes.
    for (const char* name : kSpinnerImages)
        if (auto image = child(name)) {
            image->setScale(0.4f);
            image->setVisible(false);
        }
}

// Entering again starts a fresh count, since onExit dropped both timers: with the default 5 s the
// time-out comes 5.5 s after each entry.
void LoadingLayer::onEnter() {
    ViewBase::onEnter();
    scheduleOnce([this](float) { showSpinner(); }, "spinner", kSpinnerDelay);
    // The count runs from the moment the spinner shows: `time` + 0.5 s after entering.
    if (!isScheduled("timeout")) scheduleOnce([this](float) { timedOut(); }, "timeout", kSpinnerDelay + time_);
}

void LoadingLayer::onExit() {
    unschedule("spinner");
    unschedule("timeout");
    for (const char* name : kSpinnerImages)
        if (auto image = child(name)) {
            // The turns repeat forever; left running, they would be joined by a second pair when
            // the spinner next shows.
            image->stopAllActions();
            image->setVisible(false);
        }
    ViewBase::onExit();
}

void LoadingLayer::showSpinner() {
    for (const char* name : kSpinnerImages)
        if (auto image = child(name)) image->setVisible(true);
    if (auto in = child(nodes::LoadingLayer::imgLoadingIn))
        in->runAction(engine::RepeatForever::create(engine::RotateBy::create(2, 360)));
    if (auto out = child(nodes::LoadingLayer::imgLoadingOut))
        out->runAction(engine::RepeatForever::create(engine::RotateBy::create(2, -360)));
}

bool LoadingLayer::spinnerVisible() const {
    auto image = child(nodes::LoadingLayer::imgLoading);
    return image && image->isVisible();
}

int LoadingLayer::setTimeOutCall(Callback callback, const std::optional<std::string>& key) {
    if (key) {
        keyed_[*key] = std::move(callback);
        return 0;
    }
    // Ids start at 1, so the 0 returned for a keyed callback matches no entry here.
    keyless_.emplace_back(nextId_, std::move(callback));
    return nextId_++;
}

void LoadingLayer::removeTimeOutCall(int id) {
    for (auto it = keyless_.begin(); it != keyless_.end(); ++it)
        if (it->first == id) {
            keyless_.erase(it);
            return;
        }
}

void LoadingLayer::removeTimeOutCall(const std::string& key) { keyed_.erase(key); }

void LoadingLayer::addTimeOutCallback(const std::string& key, Callback callback) {
    // The id is dropped, so a callback added with an empty key cannot be removed singly later.
    setTimeOutCall(std::move(callback), key.empty() ? std::nullopt : std::optional<std::string>(key));
}

void LoadingLayer::timedOut() {
    auto self = shared_from_this();  // removing itself must not end it while this runs
    runGuarded("LoadingLayer time-out", [this] {
        if (tag_) {
            LayerManager::removeLoadingEx(*tag_);
        } else {
            LayerManager::removeLoading();
        }
        // Callbacks may add or remove entries, which would break a loop over the members. With the
        // copies, one removed by an earlier callback still runs.
        const auto keyless = keyless_;
        const auto keyed = keyed_;
        for (const auto& [id, callback] : keyless)
            if (callback) callback();
        for (const auto& [key, callback] : keyed)
            if (callback) callback();
        // Read from the copy, so a callback that removes its own key still holds back the
        // reconnect.
        const bool serverListWait = keyed.count("failgetsvrlist") > 0;
        if (!serverListWait && !Global.loginBaseUrl.empty()) MsgCenter::askForReconnect();
    });
}

}  // namespace korvane
