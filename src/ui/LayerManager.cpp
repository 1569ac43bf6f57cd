/*
 * Keeps track of what is on screen through one shared State: a registry of factories, a map of
 * live screens and a stack of names in opening order. createLayer turns a registry entry into a
 * live screen, attaches it, pushes its name and starts its motion; when the motion ends, the
 * screens below are hidden. removeLayer undoes this and wakes the screen beneath. Popups and
 * loading masks stay out of the map and the stack and are found by node name in the scene tree.
 * The start-up popup queue hands out one step per event, and only while the game world is on top.
 */
#include "src/ui/LayerManager.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cxxabi.h>
#include <memory>

#include "engine/core/Log.h"
#include "engine/scene/Action.h"
#include "engine/scene/Director.h"
#include "src/core/app/ErrorHandler.h"
#include "src/ui/ActionNotice.h"
#include "src/ui/animation/GainPopupQueue.h"
#include "src/ui/ViewHooks.h"
#include "src/core/event/EventDispatcher.h"
#include "src/core/model/Player.h"

namespace korvane {
namespace {

const std::string kLoadingName = "LoadingLayer";
const std::string kGameWorld = "GameWorldLayer";

// A name stands either for a screen, with a factory, or for a shared object, with no factory.
// Registering a name again replaces the whole entry, so it cannot be both.
struct Entry {
    LayerManager::Factory factory;
    std::shared_ptr<void> object;
    std::string layout, className;
};

struct CachedLayer {
    const char* name;
    bool preload;
};
// Made once and kept between openings until the next reset.
constexpr CachedLayer kCachedLayers[] = {{"ShopLayer", true}, {"TankFactoryLayer", true}, {"ArmyLayer", false}};

// Held in one struct so that reset can clear everything with a single assignment. The live map is
// keyed by liveKey, while the stack holds names as they were given to createLayer; look up a stack
// name through live, not directly in the map.
struct State {
    std::map<std::string, Entry> registry;
    std::map<std::string, std::shared_ptr<ViewBase>> live;  // by live-instance key
    std::vector<std::string> stack;
    std::map<std::string, LayerManager::OpenListener> openListeners;
    // The type last recorded by changeScene, which needs it to know which view to hide next; empty
    // until the first change.
    std::optional<SceneType> showSceneType;
    std::function<void()> onShowBattle;
    PopChain popChain;
    bool popChainMade = false;  // by init
    std::vector<std::string> notices;
};

State& state() {
    // The gain queue held here stops listening to the bus when it goes at exit: made first, the bus goes last.
    [[maybe_unused]] static GlobalDispatcher& bus = globalDispatcher();
    static State s;
    return s;
}

// Steps the player model queued before the screen layer was there.
void takePendingStartupSteps() {
    auto& player = Player::instance();
    // A moved-from container may hold anything, so the clear below is what makes sure that no step
    // is taken twice.
    auto pending = std::move(player.pendingStartupSteps);
    player.pendingStartupSteps.clear();
    for (auto& [priority, step] : pending) LayerManager::popChainPush(priority, std::move(step));
}

engine::Node* runningScene() { return engine::Director::instance().getRunningScene(); }

// Screens and popups go on the scene view; without one (start-up, tests) on the running scene.
engine::Node* sceneViewOrRunning() {
    // The plain pointer stays good after the local handle is gone, because the running scene still
    // owns the view as its child.
    if (auto view = LayerManager::getCurrentScene()) return view.get();
    return runningScene();
}

// Takes out the first match only and does nothing for a name that is not stacked, so callers need
// not check first.
void popName(const std::string& name) {
    auto& stack = state().stack;
    auto at = std::find(stack.begin(), stack.end(), name);
    if (at != stack.end()) stack.erase(at);
}

const CachedLayer* cachedEntry(const std::string& name) {
    for (const auto& c : kCachedLayers)
        if (name == c.name) return &c;
    return nullptr;
}

// The pointer refers into the map: registering other names leaves it valid, but registering the
// same name changes the entry under it, and a reset destroys it. Don't keep it beyond the current
// call.
const Entry* entryOf(const std::string& name) {
    auto it = state().registry.find(name);
    return it == state().registry.end() ? nullptr : &it->second;
}

// Null when there is no running scene, no child of that name, or a child that is not a
// LoadingLayer.
std::shared_ptr<LoadingLayer> loadingChild(const std::string& name) {
    engine::Node* scene = runningScene();
    return scene ? std::dynamic_pointer_cast<LoadingLayer>(scene->getChildByName(name)) : nullptr;
}

void removeRunningChild(const std::string& name) {
    if (engine::Node* scene = runningScene())
        if (auto child = scene->getChildByName(name)) child->removeFromParent();
}

// Without a running scene the mask is still made and returned, just not attached, so the result is
// not null.
std::shared_ptr<LoadingLayer> addLoading(std::optional<float> seconds, const std::string& name) {
    auto mask = std::make_shared<LoadingLayer>(seconds.value_or(LoadingLayer::kDefaultTimeout));
    if (engine::Node* scene = runningScene()) scene->addChild(mask, 0, name);
    return mask;
}

// Null both when no game world is live and when the live screen does not implement GameWorldViews;
// the cast passes a null pointer through.
GameWorldViews* gameWorld() { return dynamic_cast<GameWorldViews*>(LayerManager::live(kGameWorld).get()); }

}  // namespace

// ---- registry -------------------------------------------------------------------------------------------

void LayerManager::registerScreen(const std::string& name, Factory factory, std::string layout, std::string className) {
    // Live screens sit in a separate map, so registering a name again changes later openings and
    // leaves an already open screen alone.
    state().registry[name] = Entry{std::move(factory), nullptr, std::move(layout), std::move(className)};
}

// Lists only entries with a factory, so registered objects are left out. The order is that of the
// map, sorted by name.
std::vector<LayerManager::ScreenInfo> LayerManager::registeredScreens() {
    std::vector<ScreenInfo> screens;
    for (const auto& [name, entry] : state().registry)
        if (entry.factory) screens.push_back({name, entry.className, entry.layout});
    return screens;
}

// Turns a C++ type into a short readable name: korvane::ArmyLayer gives "ArmyLayer", and every
// StandIn<...> gives just "StandIn". If demangling fails, the raw type name is used. The demangled
// buffer comes from malloc, hence the deleter free.
std::string LayerManager::className(const std::type_info& type) {
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> plain(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status),
                                                 std::free);
    std::string name = status == 0 && plain ? plain.get() : type.name();
    // Searching backwards from position 0 can match only at the start, so this is a prefix test; 9
    // is the length of "korvane::".
    if (name.rfind("korvane::", 0) == 0) name.erase(0, 9);
    if (name.rfind("StandIn<", 0) == 0) return "StandIn";
    return name;
}

void LayerManager::registerObject(const std::string& name, std::shared_ptr<void> object) {
    state().registry[name] = Entry{nullptr, std::move(object), {}, {}};
}

std::shared_ptr<void> LayerManager::objectEntry(const std::string& name) {
    const Entry* e = entryOf(name);
    return e ? e->object : nullptr;
}

bool LayerManager::isRegistered(const std::string& name) { return entryOf(name) != nullptr; }

std::shared_ptr<ViewBase> LayerManager::makeScreen(const std::string& name, const engine::Value& args) {
    const Entry* entry = entryOf(name);
    if (!entry || !entry->factory) {
        engine::log().warn("makeScreen: no screen is registered as \"{}\"", name);
        return nullptr;
    }
    // Called through a copy, because a factory that registers the same name again would otherwise
    // replace the function while it runs.
    const Factory factory = entry->factory;
    return factory(args);
}

std::vector<std::string> LayerManager::registeredNames() {
    std::vector<std::string> names;
    for (const auto& [name, entry] : state().registry) names.push_back(name);
    return names;
}

// Lowers only the first letter: "ShopLayer" becomes "shopLayer". A key passed in again comes out
// unchanged, and an empty name stays empty. The cast to unsigned char is needed because tolower is
// undefined for negative values.
std::string LayerManager::liveKey(const std::string& name) {
    std::string key = name;
    if (!key.empty()) key[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(key[0])));
    return key;
}

std::shared_ptr<ViewBase> LayerManager::layerHandler(const std::string& key) {
    auto& live = state().live;
    auto it = live.find(key);
    return it == live.end() ? nullptr : it->second;
}

std::shared_ptr<ViewBase> LayerManager::live(const std::string& name) { return layerHandler(liveKey(name)); }

const std::vector<std::string>& LayerManager::stack() { return state().stack; }

// ---- screens and popups -----------------------------------------------------------------------------------

std::shared_ptr<ViewBase> LayerManager::createLayer(const std::string& name, engine::NodePtr target,
                                                    const engine::Value& args) {
    const Entry* entry = entryOf(name);
    if (!entry || !entry->factory) {
        engine::log().warn("createLayer: no screen is registered as \"{}\"", name);
        return nullptr;
    }
    const Factory factory = entry->factory;
    const std::string key = liveKey(name);
    const bool cached = isCachedLayer(name);
    // A screen that is not cached is closed first and built anew, so its name does not end up in
    // the map and the stack twice. A cached one is reused below.
    if (!cached) removeLayer(name);

    const int z = getShowLayerZOrder(name);
    // The given target counts only for a name whose z order is kSceneZOrder, which is how the game
    // world gets its place; other screens ignore it and go on the scene view.
    engine::Node* parent = z == kSceneZOrder && target ? target.get() : sceneViewOrRunning();

    auto& s = state();
    std::shared_ptr<ViewBase> screen = layerHandler(key);
    if (screen) {
        // A cached screen that was closed or only preloaded has no parent and is attached again
        // here; one that is still open keeps its parent.
        if (!screen->getParent() && parent) parent->addChild(screen, z);
        screen->setVisible(true);
    } else {
        screen = factory(args);
        if (!screen) return nullptr;
        // Entered before it is attached, so code that runs during addChild can already find the
        // screen through live.
        s.live[key] = screen;
        if (parent) parent->addChild(screen, z);
    }
    // Runs on every opening of a cached screen, the first included. A preloaded screen was built
    // with an empty value, so this is where it first gets real arguments.
    if (cached) screen->reInitLayer(args);
    screen->setLocalZOrder(z);
    // A kept-alive screen opened again while it is open moves to the top instead of standing twice.
    if (cached) popName(name);
    // The name has to be on the stack before the motion ends, since onShowActionEnded takes the
    // last name as the screen just shown.
    s.stack.push_back(name);
    layerActions(screen);

    auto view = getCurrentScene();
    if (view && view->getName() == "HomeScene") ViewHooks::instance().startGuideIfDue(name);
    return screen;
}

void LayerManager::createLayerWithProtection(const std::string& name, engine::NodePtr target,
                                             const engine::Value& args) {
    // The mask goes up before the screen is built. Nothing here takes it down; removeLoadingEx
    // with the same tag does. If a plain loading mask is already up, no second one is added.
    showLoadingEx(LoadingLayer::kDefaultTimeout, "loadingProtection");
    createLayer(name, std::move(target), args);
}

// Places the screen one full width or height away and slides it to the origin: with "moveRight"
// and a width of 640 it starts at x 640. A screen of any other state waits kNoSlideSeconds
// instead, so the end callback still comes through the same sequence.
void LayerManager::layerActions(const std::shared_ptr<ViewBase>& screen) {
    const std::string kind = screen->state();
    const auto size = screen->getContentSize();
    auto ended = engine::CallFunc::create([] { runGuarded("onShowActionEnded", [] { onShowActionEnded(); }); });
    std::shared_ptr<engine::FiniteTimeAction> motion;
    if (kind == "moveLeft" || kind == "moveRight" || kind == "moveBottom") {
        if (kind == "moveLeft") screen->setPosition(-size.width, 0);
        if (kind == "moveRight") screen->setPosition(size.width, 0);
        if (kind == "moveBottom") screen->setPosition(0, -size.height);
        motion = engine::MoveTo::create(kSlideSeconds, {0, 0});
    } else {
        motion = engine::DelayTime::create(kNoSlideSeconds);
    }
    screen->runAction(engine::Sequence::create(motion, ended));
}

// Hiding waits until the motion is over, so the old screen stays visible behind the one sliding
// in.
void LayerManager::onShowActionEnded() {
    hideTheBackgroundLayer();
    const auto& stack = state().stack;
    if (!stack.empty()) {
        // Copied, because onShowFinished or a listener may open or close screens and so change the
        // stack.
        const std::string top = stack.back();
        if (auto screen = live(top)) screen->onShowFinished();
        // The loop runs over a copy so that a listener may add or remove listeners, itself
        // included. One removed during the round is still called in that round.
        const auto listeners = state().openListeners;
        for (const auto& [key, listener] : listeners) listener(top);
    }
    ViewHooks::instance().nextHelperStep();
}

// Leaves only the last stacked screen visible: with three on the stack, the first two are hidden
// and the third is shown. Names without a live screen are skipped.
void LayerManager::hideTheBackgroundLayer() {
    const auto& stack = state().stack;
    for (std::size_t i = 0; i < stack.size(); ++i)
        if (auto screen = live(stack[i])) screen->setVisible(i + 1 == stack.size());
}

void LayerManager::removeLayer(const std::string& name) {
    if (name == "StoryTaskLayer") {
        // Opened as a popup, never stacked.
        if (auto view = getCurrentScene())
            if (auto popup = view->getChildByName(name)) popup->removeFromParent();
        return;
    }
    auto& s = state();
    const std::string key = liveKey(name);
    bool closed = false;
    if (isCachedLayer(name)) {
        // Detached without cleanup and kept in the live map, so the next createLayer finds the
        // same object.
        if (auto screen = layerHandler(key)) screen->removeFromParent(false);
        popName(name);
        closed = true;
    } else if (auto it = s.live.find(key); it != s.live.end()) {
        // The local handle keeps the screen alive after the map entry is erased. Erasing first
        // means that a removeLayer call for the same name during the teardown finds nothing and
        // does not close it twice.
        auto screen = it->second;
        s.live.erase(it);
        if (screen) screen->removeFromParent(true);
        popName(name);
        closed = true;
    }
    // The screen beneath is made visible before it hears onShowAgain. A name that was not live
    // gets here too, but then wakes no screen.
    hideTheBackgroundLayer();
    if (closed && !s.stack.empty())
        if (auto top = live(s.stack.back())) top->onShowAgain();
}

// Works on a copy of the names, since each removal shrinks the stack, and goes from the top down.
// With GameWorldLayer, ShopLayer and ArmyLayer stacked, it closes the army, then the shop, and
// stops at the world. If the world is not at the bottom, no entry is spared.
void LayerManager::removeAllLayers() {
    const auto names = state().stack;
    const std::size_t keep = !names.empty() && names.front() == kGameWorld ? 1 : 0;
    for (std::size_t i = names.size(); i > keep; --i) removeLayer(names[i - 1]);
}

bool LayerManager::isShowing(const std::string& name) {
    const auto& stack = state().stack;
    return std::find(stack.begin(), stack.end(), name) != stack.end();
}

std::shared_ptr<ViewBase> LayerManager::createModal(const std::string& name, const engine::Value& args) {
    const Entry* entry = entryOf(name);
    if (!entry || !entry->factory) {
        engine::log().warn("createModal: no popup is registered as \"{}\"", name);
        return nullptr;
    }
    return showModal(name, entry->factory(args));
}

// The popup is owned by its parent node alone and enters neither the live map nor the stack, so
// isShowing does not see it. getModal finds it by name, but only when it was put on the scene
// view.
std::shared_ptr<ViewBase> LayerManager::showModal(const std::string& name, std::shared_ptr<ViewBase> popup) {
    if (!popup) return nullptr;
    popup->setName(name);
    if (engine::Node* parent = sceneViewOrRunning()) parent->addChild(popup, kModalZOrder, name);
    ViewHooks::instance().nextHelperStep();
    return popup;
}

engine::NodePtr LayerManager::getModal(const std::string& name) {
    auto view = getCurrentScene();
    return view ? view->getChildByName(name) : nullptr;
}

engine::NodePtr LayerManager::getCurrentScene() {
    engine::Node* scene = runningScene();
    if (!scene) return nullptr;
    for (const auto& child : scene->getChildren())
        if (child->getName() == "LoginScene" || child->getName() == "HomeScene") return child;
    return nullptr;
}

bool LayerManager::isCachedLayer(const std::string& name) { return cachedEntry(name) != nullptr; }

bool LayerManager::isPreloadLayer(const std::string& name) {
    const CachedLayer* c = cachedEntry(name);
    return c && c->preload;
}

// Builds the marked screens ahead of time, without a parent, a stack entry or a motion;
// createLayer supplies those later. Screens already live or not registered are skipped, so calling
// this again is harmless.
void LayerManager::preloadLayers() {
    for (const auto& c : kCachedLayers) {
        if (!c.preload || layerHandler(liveKey(c.name))) continue;
        const Entry* entry = entryOf(c.name);
        if (!entry || !entry->factory) continue;
        if (auto screen = entry->factory(engine::Value())) state().live[liveKey(c.name)] = screen;
    }
}

int LayerManager::getShowLayerZOrder(const std::string& name) {
    return name == kGameWorld ? kSceneZOrder : kModalZOrder;
}

// A second listener under the same key replaces the first. An empty listener is ignored and does
// not clear the key.
void LayerManager::addLayerOpenForGuide(OpenListener listener, const std::string& key) {
    if (listener) state().openListeners[key] = std::move(listener);
}

void LayerManager::removeLayerOpenListenerForGuide(const std::string& key) { state().openListeners.erase(key); }

// ---- application events -------------------------------------------------------------------------------------

namespace {

template <class F>
void forEachStacked(F&& f) {
    // A copy, because a handler may open or close screens. Each name is looked up only when its
    // turn comes, so a screen closed during the pass is skipped.
    const auto names = state().stack;
    for (const auto& name : names)
        if (auto screen = LayerManager::live(name)) f(name, *screen);
}

}  // namespace

void LayerManager::onEnterBackground() {
    forEachStacked([](const std::string&, ViewBase& screen) { screen.onEnterBackground(); });
}

void LayerManager::onEnterForeground(double secondsAway) {
    forEachStacked([secondsAway](const std::string&, ViewBase& screen) { screen.onEnterForeground(secondsAway); });
}

void LayerManager::onLanguageChanged() {
    forEachStacked([](const std::string& name, ViewBase& screen) {
        // Caught for each screen, so one that fails does not keep the rest from changing language.
        try {
            screen.onLanguageChanged();
        } catch (const std::exception& e) {
            engine::log().warn("{} change Language faild: {}", liveKey(name), e.what());
        }
    });
}

// ---- loading masks --------------------------------------------------------------------------------------------

std::shared_ptr<LoadingLayer> LayerManager::showLoading(std::optional<float> seconds) {
    // A mask that is already up is returned as it is, and the new time is ignored.
    if (auto mask = loadingChild(kLoadingName)) return mask;
    return addLoading(seconds, kLoadingName);
}

void LayerManager::removeLoading() { removeRunningChild(kLoadingName); }

// A plain mask covers every tag and is returned in place of a new one. A repeat of the same tag
// gives null, so callers must check the result. Masks with different tags can stand side by side,
// since the tag is part of the node name.
std::shared_ptr<LoadingLayer> LayerManager::showLoadingEx(std::optional<float> seconds, const std::string& tag) {
    if (auto plain = loadingChild(kLoadingName)) return plain;
    if (loadingChild(kLoadingName + tag)) return nullptr;
    auto mask = addLoading(seconds, kLoadingName + tag);
    mask->setNameTag(tag);
    return mask;
}

void LayerManager::removeLoadingEx(const std::string& tag) { removeRunningChild(kLoadingName + tag); }

// ---- scene views, battle root, guide node -------------------------------------------------------------------------

engine::NodePtr LayerManager::changeScene(SceneType type) {
    GameWorldViews* gw = gameWorld();
    if (!gw) {
        engine::log().warn("changeScene {}: no game-world container is open", sceneTypeName(type));
        return nullptr;
    }
    auto& hooks = ViewHooks::instance();
    engine::NodePtr result;
    switch (type) {
        case SceneType::kBase:
            gw->changeUI("btnWorld");
            result = gw->showView(type);
            // Showing the base is what lets the start-up popup queue go on.
            popChainResume();
            break;
        case SceneType::kOutSide:
            gw->changeUI("btnBase");
            result = gw->showView(type);
            hooks.startGuideIfDue("OutSide");
            break;
        case SceneType::kWorld:
            gw->changeUI("btnOutSide");
            result = gw->showView(type);
            if (hooks.stopMusic) hooks.stopMusic();
            hooks.startGuideIfDue("World");
            break;
        case SceneType::kLegion:
            gw->changeUI("legoin");
            result = gw->showView(type);
            hooks.nextHelperStep();
            break;
        case SceneType::kCrossWar:
            gw->changeUI("crossWar");
            result = gw->showView(type);
            break;
    }
    auto& recorded = state().showSceneType;
    if (recorded && *recorded != type) {
        // Entering the world stops the music, so leaving it starts the music again, but only while
        // the world view is still visible and the home scene is up. This must be checked before
        // hideView.
        if (*recorded == SceneType::kWorld) {
            auto world = gw->view(SceneType::kWorld);
            auto view = getCurrentScene();
            if (world && world->isVisible() && view && view->getName() == "HomeScene" && hooks.startMusicTimer)
                hooks.startMusicTimer();
        }
        // The old view is hidden only after the new one was shown. Asking for the type already
        // recorded hides nothing.
        gw->hideView(*recorded);
    }
    recorded = type;
    return result;
}

std::optional<SceneType> LayerManager::showSceneType() { return state().showSceneType; }

void LayerManager::clearShowSceneType() { state().showSceneType.reset(); }

// Made on first use and then found by name, so repeated calls on one scene share a single root.
engine::NodePtr LayerManager::getBattleRoot() {
    engine::Node* scene = runningScene();
    if (!scene) return nullptr;
    if (auto root = scene->getChildByName("BattleRoot")) return root;
    auto root = engine::Node::create();
    scene->addChild(root, kBattleRootZOrder, "BattleRoot");
    return root;
}

namespace {

// Closes an earlier battle, then builds the new one under the battle root. The layer goes into the
// live map but not on the stack, so application events sent to stacked screens do not reach it.
std::shared_ptr<ViewBase> openBattle(const engine::Value& args) {
    LayerManager::removeLayer("BattleLayer");
    auto root = LayerManager::getBattleRoot();
    const Entry* entry = entryOf("BattleLayer");
    if (!root || !entry || !entry->factory) {
        engine::log().warn("showBattle: no battle layer is registered");
        return nullptr;
    }
    auto layer = entry->factory(args);
    if (!layer) return nullptr;
    root->addChild(layer, LayerManager::kBattleLayerZOrder);
    // The key is written out and must equal liveKey("BattleLayer"), or removeLayer would not find
    // the battle.
    state().live["battleLayer"] = layer;
    return layer;
}

engine::Value battleInfo(const std::string& attacker, const std::string& defender) {
    return engine::Value::record({{"attacker", engine::Value::record({{"name", attacker}})},
                                  {"defender", engine::Value::record({{"name", defender}})}});
}

}  // namespace

std::shared_ptr<ViewBase> LayerManager::showBattle(const engine::Value& report, const std::string& attacker,
                                                   const std::string& defender) {
    auto layer = openBattle(engine::Value::record({{"battle", report["battleResult"]},
                                                   {"instanceBattleReport", report},
                                                   {"info", battleInfo(attacker, defender)}}));
    // Leaves before the scene view is hidden, so a failed battle does not blank the screen.
    if (!layer) return nullptr;
    layerActions(layer);
    if (auto view = getCurrentScene()) view->setVisible(false);
    // The callback serves one battle only. It is taken out and cleared before the call, so that it
    // can register a new one for the next battle without losing it.
    if (auto callback = std::move(state().onShowBattle)) {
        state().onShowBattle = nullptr;
        callback();
    }
    return layer;
}

// Unlike showBattle, this leaves a callback set by registOnShowBattle waiting for the next
// showBattle.
std::shared_ptr<ViewBase> LayerManager::showArenaBattle(const engine::Value& battle, const std::string& attacker,
                                                        const std::string& defender) {
    auto layer = openBattle(engine::Value::record({{"battle", battle}, {"info", battleInfo(attacker, defender)}}));
    if (!layer) return nullptr;
    layerActions(layer);
    if (auto view = getCurrentScene()) view->setVisible(false);
    return layer;
}

// Shows the scene view again, which both ways of opening a battle hide.
void LayerManager::exitBattle() {
    removeLayer("BattleLayer");
    if (auto view = getCurrentScene()) view->setVisible(true);
    if (auto& start = ViewHooks::instance().startMusicTimer) start();
}

void LayerManager::registOnShowBattle(std::function<void()> callback) { state().onShowBattle = std::move(callback); }

std::shared_ptr<ViewBase> LayerManager::showChooseGeneralLayer(engine::NodePtr target,
                                                               std::function<void(const engine::Value&)> callback,
                                                               engine::Value args) {
    auto school = createLayer("MilitarySchoolLayer", std::move(target), std::move(args));
    // Null if the screen could not be made or cannot choose generals; the callback is then dropped
    // and the screen, if there is one, is returned as usual.
    if (auto* chooser = dynamic_cast<GeneralChooser*>(school.get())) {
        chooser->setStateInChoosingGeneral();
        chooser->addSetBattleGeneralCallback(std::move(callback));
    }
    return school;
}

// Subtracts the map's position from the screen edges to get the visible range in map units, with
// one vertical edge set at 1.3 screen heights. With the map at (-500, -300) and a 640 by 960
// screen, the values are 500, 1140, 1548 and 300.
std::optional<LayerManager::Boundary> LayerManager::getScreenBoundary() {
    GameWorldViews* gw = gameWorld();
    if (!gw) return std::nullopt;
    const auto at = gw->worldMapPosition();
    const auto screen = engine::Director::instance().getVisibleSize();
    return Boundary{-at.x, screen.width - at.x, 1.3f * screen.height - at.y, -at.y};
}

engine::NodePtr LayerManager::getGuideNode() {
    if (auto node = isGuideNode()) return node;
    engine::Node* scene = runningScene();
    if (!scene) return nullptr;
    // Without a hook a plain node stands in, so with a running scene there is a parent for guide
    // content as long as the hook returns a node.
    auto& make = ViewHooks::instance().makeGuideView;
    engine::NodePtr node = make ? make() : engine::Node::create();
    scene->addChild(node, kGuideNodeZOrder, "guideNode");
    return node;
}

// Returns the node itself and creates nothing, so it also serves as a test for whether a guide
// node is up.
engine::NodePtr LayerManager::isGuideNode() {
    engine::Node* scene = runningScene();
    return scene ? scene->getChildByName("guideNode") : nullptr;
}

// ---- notices ----------------------------------------------------------------------------------------------------

engine::NodePtr LayerManager::createNotice(const Notice& notice) {
    std::shared_ptr<ActionNotice> node;
    if (notice.type == "word" || notice.type.empty()) {
        node = ActionNotice::word(notice.msg);
        // Only word notices are recorded, and the list grows until reset.
        state().notices.push_back(notice.msg.text());
    } else if (notice.type == "pos") {
        node = ActionNotice::pos(notice.pos);
    } else if (notice.type == "res") {
        node = ActionNotice::res(notice.res);
    } else {
        node = std::make_shared<ActionNotice>();
    }
    engine::Node* parent = notice.parent ? notice.parent.get() : sceneViewOrRunning();
    // A notice asked for on a view of the game world would lie under the display over that world: it goes on the
    // scene view, which the world and its display live as long as.
    if (notice.parent)
        if (auto world = live("GameWorldLayer"))
            for (engine::Node* n = parent; n; n = n->getParent())
                if (n == world.get()) {
                    if (auto* view = sceneViewOrRunning()) parent = view;
                    break;
                }
    if (parent) parent->addChild(node, kNoticeZOrder, "Notice");
    return node;
}

const std::vector<std::string>& LayerManager::notices() { return state().notices; }

// ---- start-up popup queue -----------------------------------------------------------------------------------------

void LayerManager::popChainPush(int priority, PopChain::Step step) { state().popChain.push(priority, std::move(step)); }
void LayerManager::popChainResume() { state().popChain.resume(); }
void LayerManager::popChainPause() { state().popChain.pause(); }
bool LayerManager::popChainReady() { return state().popChainMade; }

PopChain& LayerManager::popChain() { return state().popChain; }

void LayerManager::onPopChainEvent() {
    const auto& stack = state().stack;
    // While a guide node is up or another screen is on top, the event is passed over and the step
    // stays in the queue for a later one.
    if (isGuideNode() || stack.empty() || stack.back() != kGameWorld) return;
    auto& chain = state().popChain;
    if (auto step = chain.first()) {
        // The step has already left the queue here. The pause after it holds back the next step
        // until popChainResume.
        step();
        chain.pause();
    } else {
        chain.stop();
    }
}

// ---- resets -------------------------------------------------------------------------------------------------------

void LayerManager::init() {
    // Starts with an empty queue and marks it as made before the model's waiting steps are moved
    // in; steps pushed earlier through popChainPush are dropped.
    state().popChain = PopChain{};
    state().popChainMade = true;
    takePendingStartupSteps();
}

// Clears the live screens, the stack and the popup queue but keeps the registry, the listeners and
// the recorded scene type; reset drops those as well.
void LayerManager::reSet() {
    if (auto view = getCurrentScene()) view->unscheduleUpdate();
    // Has to come before the live map is cleared, because gameWorld looks the container up there.
    if (GameWorldViews* gw = gameWorld()) gw->stopMarchLinePainter();
    if (auto gains = registeredObject<GainPopupQueue>("EmergeController")) gains->clearQueue();
    auto& s = state();
    s.live.clear();
    s.stack.clear();
    s.popChain = PopChain{};
    // Before the queue is made the model's steps wait in its own list, which a reset leaves alone.
    if (s.popChainMade) Player::instance().onStartupQueueCleared();
}

void LayerManager::reset() {
    auto& s = state();
    // The scene tree owns the nodes too, so they are detached first; clearing the map alone would
    // leave them on screen.
    for (auto& [key, node] : s.live)
        if (node) node->removeFromParent();
    s = State{};
    ViewHooks::instance().reset();
}

// ---- PopChain -------------------------------------------------------------------------------------------------------

void PopChain::push(int priority, Step step) {
    // Lower numbers come first and equal ones keep their order of arrival: with 1, 3 and 5 queued,
    // a new 3 goes in just before the 5.
    auto at = std::find_if(entries_.begin(), entries_.end(), [priority](const auto& e) { return e.first > priority; });
    entries_.insert(at, {priority, std::move(step)});
}

// Hands the step over to the caller and shortens the queue. An empty queue gives an empty step,
// which onPopChainEvent tests for.
PopChain::Step PopChain::first() {
    if (entries_.empty()) return nullptr;
    Step step = std::move(entries_.front().second);
    entries_.erase(entries_.begin());
    return step;
}

// ---- scene types ----------------------------------------------------------------------------------------------------

std::string_view sceneTypeName(SceneType type) {
    // sceneTypeFromName compares against these spellings, so changing one changes which names it
    // accepts.
    switch (type) {
        case SceneType::kBase: return "baseScene";
        case SceneType::kOutSide: return "outSideScene";
        case SceneType::kWorld: return "worldScene";
        case SceneType::kLegion: return "legoinScene";
        case SceneType::kCrossWar: return "crossWarScene";
    }
    return "";
}

// Matches exactly, including case, and gives nothing for an unknown or empty name. A new scene
// type has to be added to this list as well as to sceneTypeName.
std::optional<SceneType> sceneTypeFromName(std::string_view name) {
    for (auto t : {SceneType::kBase, SceneType::kOutSide, SceneType::kWorld, SceneType::kLegion, SceneType::kCrossWar})
        if (sceneTypeName(t) == name) return t;
    return std::nullopt;
}

}  // namespace korvane
