#pragma once
// The screen registry: every full screen and popup of the client opens and closes here by name. It
// keeps the registered screen classes, the live instances (by the name with a lower-case first letter),
// the stack of open screens, the kept-alive screens, the entry animation, and the fan-out of the
// application's background, foreground and language events. It also owns the loading masks, the scene
// views' battle root and guide node, the floating notices and the start-up popup queue.
//
// The framework includes no feature screen: each area's front door (src/features/<area>/<Area>Area.cpp) fills the
// registry with its own (`LayerManager::add<ArmyLayer>("ArmyLayer", "ArmyLayer.csb")`, "HomeLayer" among them) and
// registers its scenes with MyApp; src/main/screens.cpp lists the areas, wireClient runs them and reset() empties
// it. The stack holds names, bottom first:
// "GameWorldLayer" goes on its target at z 0, every other screen and popup on the scene view at z 5. When a
// screen's entry movement ends, the screens beneath it are hidden. Draw orders on the running scene: the scene view
// 0, masks 0 (after it), "BattleRoot" 1, gain pop-ups 10 (those at the centre 2), "guideNode" 20, "ReconnectPop"
// 100; in the scene view: the game world 0, screens and popups 5, notices 9999.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <typeinfo>
#include <vector>

#include "engine/core/Value.h"
#include "engine/scene/Node.h"
#include "src/core/app/TextTable.h"
#include "src/ui/LoadingLayer.h"
#include "src/ui/PopChain.h"
#include "src/ui/SceneViews.h"
#include "src/ui/ViewBase.h"

namespace korvane {

class LayerManager;

// The framework's own popups and the gain pop-up queue (src/ui/UiScreens.cpp), registered before the areas'.
void registerUiScreens();

class LayerManager {
public:
    static constexpr int kSceneZOrder = 0;  // Z_ORDER_SCENE: the game-world container
    static constexpr int kModalZOrder = 5;  // Z_ORDER_LAYER_SHOW: every other screen and popup
    static constexpr int kBattleRootZOrder = 1;
    static constexpr int kBattleLayerZOrder = 5;
    static constexpr int kGuideNodeZOrder = 20;
    static constexpr int kNoticeZOrder = 9999;
    static constexpr float kNoticeSeconds = 1.5f;
    static constexpr float kSlideSeconds = 0.3f;
    static constexpr float kNoSlideSeconds = 0.01f;

    // --- registry -------------------------------------------------------------------------------------
    using Factory = std::function<std::shared_ptr<ViewBase>(const engine::Value& args)>;
    // The layout of a screen built in code.
    static constexpr const char* kInCode = "";
    // `layout`: the layout file the screen loads ("" for one built in code); `className`: for listings.
    static void registerScreen(const std::string& name, Factory factory, std::string layout = {},
                               std::string className = {});
    template <class T>
    static void add(const std::string& name, std::string layout) {
        registerScreen(
            name, [](const engine::Value& args) { return std::make_shared<T>(args); }, std::move(layout),
            className(typeid(T)));
    }
    struct ScreenInfo {
        std::string name, className, layout;
    };
    // Every registered screen by name (objects left out).
    static std::vector<ScreenInfo> registeredScreens();
    // "korvane::settings::SettingLayer" -> "settings::SettingLayer"; every stand-in is "StandIn".
    static std::string className(const std::type_info& type);
    // An entry that holds an object instead of a class (the gain pop-up queue).
    static void registerObject(const std::string& name, std::shared_ptr<void> object);
    template <class T>
    static std::shared_ptr<T> registeredObject(const std::string& name) {
        return std::static_pointer_cast<T>(objectEntry(name));
    }
    static bool isRegistered(const std::string& name);
    // A registered screen class built but not opened: no stack entry, no live instance, no parent. Null with a
    // log line when the name has no class.
    static std::shared_ptr<ViewBase> makeScreen(const std::string& name, const engine::Value& args = {});
    static std::vector<std::string> registeredNames();

    // "GameWorldLayer" -> "gameWorldLayer".
    static std::string liveKey(const std::string& name);
    // The live instance under a key ("tankFactoryLayer"), or null.
    static std::shared_ptr<ViewBase> layerHandler(const std::string& key);
    // The live instance of a registered name, or null.
    static std::shared_ptr<ViewBase> live(const std::string& name);
    static const std::vector<std::string>& stack();

    // --- screens and popups ---------------------------------------------------------------------------
    // Opens a stacked screen; null (with a warning) for an unregistered name. The target is the parent
    // of "GameWorldLayer" only; every other screen goes on the current scene view.
    static std::shared_ptr<ViewBase> createLayer(const std::string& name, engine::NodePtr target = nullptr,
                                                 const engine::Value& args = {});
    // A 5 s "loadingProtection" mask, then createLayer; the screen lifts the mask in onShowFinished.
    static void createLayerWithProtection(const std::string& name, engine::NodePtr target = nullptr,
                                          const engine::Value& args = {});
    static void removeLayer(const std::string& name);
    // Closes every stacked screen from the top; a "GameWorldLayer" at the bottom stays.
    static void removeAllLayers();
    static bool isShowing(const std::string& name);
    // A popup named after `name` on the scene view at z order 5; never stacked. Null when unregistered.
    static std::shared_ptr<ViewBase> createModal(const std::string& name, const engine::Value& args = {});
    static engine::NodePtr getModal(const std::string& name);
    // The running scene's child "LoginScene" or "HomeScene"; null when it has neither.
    static engine::NodePtr getCurrentScene();

    static bool isCachedLayer(const std::string& name);
    static bool isPreloadLayer(const std::string& name);
    // Makes the preloaded kept-alive screens (ShopLayer, TankFactoryLayer), neither attached nor stacked.
    static void preloadLayers();
    static int getShowLayerZOrder(const std::string& name);

    using OpenListener = std::function<void(const std::string& topName)>;
    static void addLayerOpenForGuide(OpenListener listener, const std::string& key);
    static void removeLayerOpenListenerForGuide(const std::string& key);

    // --- application events ---------------------------------------------------------------------------
    static void onEnterBackground();
    static void onEnterForeground(double secondsAway);
    static void onLanguageChanged();

    // --- loading masks --------------------------------------------------------------------------------
    static std::shared_ptr<LoadingLayer> showLoading(std::optional<float> seconds = std::nullopt);
    static void removeLoading();
    static std::shared_ptr<LoadingLayer> showLoadingEx(std::optional<float> seconds, const std::string& tag);
    static void removeLoadingEx(const std::string& tag);

    // --- scene views, battle root, guide node -----------------------------------------------------------
    // Shows that game-world view and hides the one shown before; the view shown, or null.
    static engine::NodePtr changeScene(SceneType type);
    static std::optional<SceneType> showSceneType();
    // A new game-world container forgets the recorded view type.
    static void clearShowSceneType();
    static engine::NodePtr getBattleRoot();
    // Plays a battle report ({battleResult, ...}); the battle layer, or null.
    static std::shared_ptr<ViewBase> showBattle(const engine::Value& report, const std::string& attacker,
                                                const std::string& defender);
    static std::shared_ptr<ViewBase> showArenaBattle(const engine::Value& battle, const std::string& attacker,
                                                     const std::string& defender);
    static void exitBattle();
    static void registOnShowBattle(std::function<void()> callback);
    // Offered for the end of a battle; nothing is called back.
    static void registOnBattleExited(std::function<void()>) {}
    // The box for paying gold for an upgrade: text 9873 (full price struck grey, the price green, the VIP
    // level red) when the VIP price is lower, else text 9872 with the price. The caller sets the confirm.
    static std::shared_ptr<ViewBase> createBuildingUpgradeVipDiscountModal(int fullPrice, int discountedPrice);
    // Opens MilitarySchoolLayer to pick a general; the callback gets the instance id of a free card of the
    // general picked, or null. `args` narrows the offer
    // (a secretary passes {resourceType}); empty offers every general.
    static std::shared_ptr<ViewBase> showChooseGeneralLayer(engine::NodePtr target,
                                                            std::function<void(const engine::Value&)> callback,
                                                            engine::Value args = engine::Value::record());
    // The visible part of the world map: left -x, right screen width - x, top 1.3 x screen height - y,
    // bottom -y for the map background at (x, y). Absent without a game-world container.
    struct Boundary {
        float left, right, top, bottom;
    };
    static std::optional<Boundary> getScreenBoundary();
    static engine::NodePtr getGuideNode();
    static engine::NodePtr isGuideNode();

    // --- floating notices -----------------------------------------------------------------------------
    struct Notice {
        Notice(TextEntry text = {}, std::string kind = "word", engine::NodePtr parentNode = nullptr)
            : msg(std::move(text)), type(std::move(kind)), parent(std::move(parentNode)) {}
        TextEntry msg;
        std::string type = "word";  // "word", "pos" ({x, y} in `pos`) or "res" (icons in `res`)
        engine::NodePtr parent;     // null: the scene view
        engine::Vec2 pos;
        std::vector<std::pair<std::string, engine::Vec2>> res;  // sprite frame, start position
    };
    static engine::NodePtr createNotice(const Notice& notice);
    static const std::vector<std::string>& notices();  // texts of the word notices made, oldest first

    // --- start-up popup queue -------------------------------------------------------------------------
    static void popChainPush(int priority, PopChain::Step step);
    static void popChainResume();
    static void popChainPause();
    static void popChainStop() {}
    static void popChainStart() {}
    static void checkPopChains() {}
    // Pushes the main scene's entries: hang-up notice, card rewards, daily slot, second-day offer, the
    // cross-server and legion war notices.
    static void initPopChains();
    // Fills the ports of the layers below with the registry's calls: the message layer's screen port, the
    // player model's start-up steps, notices and message boxes, and the application's background, foreground
    // and reset. Run once by the client's start-up wiring (wireClient).
    static void installPorts();
    // One tick: runs the head step unless the guide node is up or a screen covers the game world.
    static void onPopChainEvent();
    static PopChain& popChain();
    // Whether init made the queue (the player model's steps wait in its pending list until then).
    static bool popChainReady();

    // --- resets ---------------------------------------------------------------------------------------
    // Creates the start-up popup queue and takes over the steps the player model queued before it.
    static void init();
    // The game reset: stops the scene view's per-frame update, clears the gain pop-ups, forgets every live
    // instance and the stack, and starts a new paused popup queue. Removes no node.
    static void reSet();
    // Tests: everything back to the start of the process, the registry emptied (wireClient fills it again).
    static void reset();

private:
    static std::shared_ptr<void> objectEntry(const std::string& name);
    // Names the popup, puts it on the scene view at z order 5 and advances the little helper.
    static std::shared_ptr<ViewBase> showModal(const std::string& name, std::shared_ptr<ViewBase> popup);
    static void layerActions(const std::shared_ptr<ViewBase>& screen);
    static void onShowActionEnded();
    static void hideTheBackgroundLayer();
};

}  // namespace korvane
