/*
 * Keeps the opened screens in one shared registry and puts screens, popups, notices and wait masks
 * into the running scene. The registry holds screens both as nodes by name and as names in opening
 * order, and opening and closing update both. Popups and masks are not registered but found again
 * as named children, popups of the scene view and masks of the running scene. A mask removes
 * itself when its time runs out, unless the matching remove call comes first.
 */
#include "src/app/views/LayerManager.h"

#include <algorithm>

#include "engine/scene/Director.h"
#include "engine/scene/Touch.h"
#include "src/app/ErrorHandler.h"
#include "src/app/Global.h"
#include "src/app/views/Popup11.h"
#include "src/server/MsgCenter.h"

namespace korvane {
namespace {

const std::string kLoadingName = "LoadingLayer";

struct Registry {
    std::vector<std::string> stack;
    std::map<std::string, engine::NodePtr> live;
    std::vector<std::string> notices;
};

Registry& registry() {
    static Registry r;
    return r;
}

engine::Node* runningScene() { return engine::Director::instance().getRunningScene(); }

engine::Node* sceneViewOrRunning() {
    if (auto view = LayerManager::getCurrentScene()) return view.get();
    return runningScene();
}

std::shared_ptr<LoadingLayer> loadingChild(const std::string& name) {
    engine::Node* scene = runningScene();
    return scene ? std::dynamic_pointer_cast<LoadingLayer>(scene->getChildByName(name)) : nullptr;
}

void removeChildNamed(const std::string& name) {
    if (engine::Node* scene = runningScene())
        if (auto child = scene->getChildByName(name)) child->removeFromParent();
}

std::shared_ptr<LoadingLayer> addLoading(std::optional<float> seconds, const std::string& name) {
    auto mask = std::make_shared<LoadingLayer>(seconds.value_or(LoadingLayer::kDefaultTimeout));
    if (engine::Node* scene = runningScene()) scene->addChild(mask, 0, name);
    return mask;
}

}  // namespace

// ---- LoadingLayer -------------------------------------------------------------------------------------

LoadingLayer::LoadingLayer(float timeout) : timeout_(timeout) {
    setContentSize(engine::Director::instance().getVisibleSize());
    spinner_ = engine::Node::create();
    spinner_->setName("spinner");
    spinner_->setVisible(false);
    addChild(spinner_);
}

void LoadingLayer::onEnter() {
    engine::Node::onEnter();
    // A node can enter a scene more than once; a listener that is still registered is kept, so
    // that no second one is added.
    if (!touches_ || !touches_->isRegistered()) {
        touches_ = engine::EventListenerTouchOneByOne::create();
        touches_->setSwallowTouches(true);
        touches_->onTouchBegan = [](engine::Touch&, engine::Event&) { return true; };
        engine::Director::instance().getEventDispatcher().addEventListenerWithSceneGraphPriority(touches_, this);
    }
    scheduleOnce([this](float) { spinner_->setVisible(true); }, "spinner", kSpinnerDelay);
    // Both delays count from entering the scene, so a mask with the default time goes after 0.5 +
    // 5 = 5.5 s.
    scheduleOnce([this](float) { timedOut(); }, "timeout", kSpinnerDelay + timeout_);
}

void LoadingLayer::addTimeOutCallback(const std::string& key, std::function<void()> callback) {
    callbacks_.emplace_back(key, std::move(callback));
}

bool LoadingLayer::spinnerVisible() const { return spinner_->isVisible(); }

void LoadingLayer::timedOut() {
    auto self = shared_from_this();  // removing itself must not end it while this runs
    runGuarded("LoadingLayer time-out", [this] {
        removeFromParent();
        // The loop runs over a copy, since a callback may add another one to this mask and
        // reallocate the vector.
        const auto callbacks = callbacks_;
        bool serverListFailure = false;
        for (const auto& [key, callback] : callbacks) {
            serverListFailure = serverListFailure || key == "failgetsvrlist";
            if (callback) callback();
        }
        // One "failgetsvrlist" key among the callbacks is enough to hold back the prompt, whatever
        // its position.
        if (!serverListFailure && !Global.loginBaseUrl.empty()) MsgCenter::askForReconnect();
    });
}

// ---- LayerManager -------------------------------------------------------------------------------------

engine::NodePtr LayerManager::getCurrentScene() {
    auto& director = engine::Director::instance();
    if (auto login = director.findSceneView("LoginScene")) return login;
    return director.findSceneView("HomeScene");
}

engine::NodePtr LayerManager::createLayer(const std::string& name, engine::NodePtr, const engine::Value&) {
    auto& r = registry();
    auto screen = engine::Node::create();
    screen->setName(name);
    if (engine::Node* parent = sceneViewOrRunning()) parent->addChild(screen);
    // A name that is already open gets its node replaced; the old one leaves the scene after the
    // new one was added. The name is still pushed again, so opening A twice gives the stack {A, A}
    // with one live node.
    if (auto old = r.live[name]; old && old != screen) old->removeFromParent();
    r.live[name] = screen;
    r.stack.push_back(name);
    return screen;
}

void LayerManager::removeLayer(const std::string& name) {
    auto& r = registry();
    if (auto it = r.live.find(name); it != r.live.end()) {
        if (it->second) it->second->removeFromParent();
        r.live.erase(it);
    }
    auto at = std::find(r.stack.rbegin(), r.stack.rend(), name);
    // The topmost entry goes, not the first one. `at` is a reverse iterator while erase needs a
    // forward one: for {A, B, A} and the name A, next(at).base() points to index 2, which leaves
    // {A, B}.
    if (at != r.stack.rend()) r.stack.erase(std::next(at).base());
}

void LayerManager::removeAllLayers() {
    auto& r = registry();
    while (!r.stack.empty()) {
        // removeLayer takes one entry off per pass, so the loop ends. With {GameWorldLayer, X}, X
        // goes first, then the size is 1 and the world stays; on top of other screens a
        // GameWorldLayer is closed like them.
        if (r.stack.size() == 1 && r.stack.front() == "GameWorldLayer") break;
        removeLayer(r.stack.back());
    }
}

engine::NodePtr LayerManager::live(const std::string& name) {
    auto& r = registry();
    auto it = r.live.find(name);
    return it == r.live.end() ? nullptr : it->second;
}

const std::vector<std::string>& LayerManager::stack() { return registry().stack; }

engine::NodePtr LayerManager::createModal(const std::string& name, const engine::Value& args) {
    engine::NodePtr popup = name == "Popup11" ? engine::NodePtr(Popup11::create(args)) : engine::Node::create();
    popup->setName(name);
    if (engine::Node* parent = sceneViewOrRunning()) parent->addChild(popup, kModalZOrder, name);
    return popup;
}

engine::NodePtr LayerManager::getModal(const std::string& name) {
    auto view = getCurrentScene();
    return view ? view->getChildByName(name) : nullptr;
}

engine::NodePtr LayerManager::createNotice(const Notice& notice) {
    auto node = engine::Node::create();
    engine::Node* parent = notice.parent ? notice.parent.get() : sceneViewOrRunning();
    if (parent) parent->addChild(node, kNoticeZOrder, "Notice");
    // Shown for 1 s, then it moves up for 0.5 s and goes.
    engine::Node* self = node.get();
    node->scheduleOnce([self](float) { self->removeFromParent(); }, "notice", kNoticeSeconds);
    registry().notices.push_back(notice.msg.text());
    return node;
}

const std::vector<std::string>& LayerManager::notices() { return registry().notices; }

std::shared_ptr<LoadingLayer> LayerManager::showLoading(std::optional<float> seconds) {
    // A mask already up is handed back as it is: its own time-out goes on and `seconds` is
    // ignored.
    if (auto mask = loadingChild(kLoadingName)) return mask;
    return addLoading(seconds, kLoadingName);
}

void LayerManager::removeLoading() { removeChildNamed(kLoadingName); }

std::shared_ptr<LoadingLayer> LayerManager::showLoadingEx(std::optional<float> seconds, const std::string& tag) {
    // The plain mask stands in for a tagged one, and removeLoadingEx with a non-empty tag leaves
    // it up. While a mask with the same tag is up the result is null, so a caller must check it
    // before adding a time-out callback.
    if (auto plain = loadingChild(kLoadingName)) return plain;
    if (loadingChild(kLoadingName + tag)) return nullptr;
    return addLoading(seconds, kLoadingName + tag);
}

void LayerManager::removeLoadingEx(const std::string& tag) { removeChildNamed(kLoadingName + tag); }

void LayerManager::reset() {
    auto& r = registry();
    // Only registered screens are taken off here; popups, notices and masks outside them stay on
    // the scene.
    for (auto& [name, node] : r.live)
        if (node) node->removeFromParent();
    r = Registry{};
}

}  // namespace korvane
