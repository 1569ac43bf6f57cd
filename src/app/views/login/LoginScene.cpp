/*
 * Takes the player from the login screen to the main scene. Entering the scene asks Global for the
 * server list, whose arrival can enable the start button and restore a saved account. A press on
 * start preloads textures and begins the login that suits the login type. The main scene runs once
 * both the textures and the S2C_ENTERGAMERET reply are in, whichever comes first. Callbacks handed
 * to the SDK, the loading mask and the texture cache check that the scene still exists, so a late
 * one leaves it alone. AutoLogin presses the same button from code.
 */
#include "src/app/views/login/LoginScene.h"

#include <set>
#include <vector>

#include "engine/core/Log.h"
#include "engine/platform/Device.h"
#include "engine/platform/UserDefault.h"
#include "engine/render/Texture.h"
#include "engine/scene/Director.h"
#include "engine/scene/SpriteFrame.h"
#include "engine/ui/Widgets.h"
#include "proto/MessageIds.h"
#include "src/app/ErrorHandler.h"
#include "src/app/Global.h"
#include "src/app/GlobalHelpers.h"
#include "src/app/HttpHelpers.h"
#include "src/app/MyApp.h"
#include "src/app/TextTable.h"
#include "src/app/views/LayerManager.h"
#include "src/app/views/Popup11.h"
#include "src/app/views/GameWorld/HomeScene.h"
#include "src/app/views/login/InputNameLayer.h"
#include "src/app/views/login/LoginHelper.h"
#include "src/SDK/PlatformCall.h"
#include "src/SDK/SDK.h"

namespace korvane {
namespace {

constexpr const char* kServerListKey = "failgetsvrlist";
constexpr const char* kNoServer = "--";

// Frames retained for the rest of the process, so that they stay cached; each at most once.
struct RetainedFrames {
    // A name goes in only once its frame was found, so a frame missing on one pass is looked for
    // again on the next.
    std::set<std::string> names;
    std::vector<engine::SpriteFramePtr> frames;
};
RetainedFrames& retainedFrames() {
    static RetainedFrames r;
    return r;
}

void retainSheetFrames(const std::string& plist) {
    auto& cache = engine::SpriteFrameCache::instance();
    if (!cache.isSheetLoaded(plist)) cache.addSpriteFramesWithFile(plist);
    auto it = Global.textrueFramesMap.find(plist);
    // A sheet without an entry here is still loaded, but none of its frames are retained, as this
    // map supplies the frame names.
    if (it == Global.textrueFramesMap.end()) return;
    auto& kept = retainedFrames();
    for (auto& [name, _] : it->second.asRecord()) {
        if (kept.names.count(name)) continue;
        if (auto frame = cache.getSpriteFrameByName(name)) {
            kept.names.insert(name);
            kept.frames.push_back(std::move(frame));
        }
    }
}

void setText(const std::shared_ptr<engine::ui::Text>& label, const std::string& text) {
    if (label) label->setString(text);
}

}  // namespace

LoginScene::LoginScene() : ViewBase("LoginScene.csb", "LoginScene") {
    setName("LoginScene");
    bindButtons();
    auto& device = engine::Device::instance();
    // The login type steers the labels below and the later branches, so it is set first. An iOS
    // device without Apple sign-in falls through to OWN_LOGIN, like every other platform but
    // Android.
    if (device.isAndroid())
        Global.setLoginType(GlobalTable::VARSEL_LOGIN);
    else if (device.isIOS() && SDK::supportAppleSignIn())
        Global.setLoginType(GlobalTable::IOS_PLATFORM_LOGIN);
    else
        Global.setLoginType(GlobalTable::OWN_LOGIN);

    if (auto footer = child<engine::ui::Text>("labmsg")) {
        footer->setString(TT(9354).text());
        footer->setVisible(UtilTools::language() != "en");
    }
    setText(child<engine::ui::Text>("labVersion"), "Version 1.0.2");
    setStartText(9352);
    // In quick mode a press on start under OWN_LOGIN goes to doFastLogin. The two platform types
    // switch it off below.
    quickMode_ = true;
    setText(child<engine::ui::Text>("labLogin"), TT(9353).text());
    setText(child<engine::ui::Text>("labOut"), TT(9350).text());
    if (auto logout = child("btnLogout")) logout->setVisible(false);
    setText(child<engine::ui::Text>("labTips"), TT(9351).text());
    setText(child<engine::ui::Text>("labUserName"), "");
    showServerName();
    // With Apple sign-in the start label stays blank until there is a result; onLoginStatusChanged
    // fills it in later.
    if (Global.getLoginType() == GlobalTable::VARSEL_LOGIN || Global.getLoginType() == GlobalTable::IOS_PLATFORM_LOGIN) {
        if (Global.getLoginType() == GlobalTable::VARSEL_LOGIN || SDK::getiOSLoginResult())
            setStartText(107);
        else
            setText(child<engine::ui::Text>("labStart"), "");
        if (auto login = child("btnLogin")) login->setVisible(false);
        quickMode_ = false;
    }
    // Start waits for a server to start on.
    setStartEnable(false);
    globalDispatcher().addEventListener(svr::S2C_ENTERGAMERET, &LoginScene::onEnterGameRet, this);
    // Tells the destructor that the listener is still registered, since tryToEnterHomeScene may
    // remove it earlier.
    listening_ = true;
    AppHooks.talkMgrClean();
    const auto own = Global.getLoginType();
    // The variable holds whichever type is set. Start is centred for the platform types, whose
    // btnLogin is hidden, and stands at a quarter of the width for the other two.
    placeStart(!(own == GlobalTable::OWN_LOGIN || own == GlobalTable::FAST_LOGIN));
}

// The flag turns false before the members go, so a callback that can still reach it sees a dead
// scene. The listener holds a plain this and must not outlast the object.
LoginScene::~LoginScene() {
    *alive_ = false;
    if (listening_) globalDispatcher().removeEventListener(svr::S2C_ENTERGAMERET, &LoginScene::onEnterGameRet, this);
}

// The scene must belong to a shared_ptr before it is shown, because onEnter calls
// shared_from_this.
std::shared_ptr<LoginScene> LoginScene::create() {
    auto scene = std::make_shared<LoginScene>();
    scene->showWithScene();
    return scene;
}

void LoginScene::onEnter() {
    ViewBase::onEnter();
    runGuarded("LoginScene enter", [this] {
        Global.isInLoginScreen = true;
        std::weak_ptr<LoginScene> self = std::static_pointer_cast<LoginScene>(shared_from_this());
        // These hooks live outside the scene, so they take a weak pointer: a strong one would keep
        // the scene alive for as long as the hook is set.
        LoginHelper::setLoginRefusedCall([self] {
            if (auto scene = self.lock()) scene->setStartEnable(true);
        });
        SDK::services().onLoginStatusChanged = [self] {
            if (auto scene = self.lock()) scene->onLoginStatusChanged();
        };
        Global.init([self] {
            if (auto scene = self.lock()) scene->onServerList();
        });
        showWaitingLoading();
    });
}

// Clears the hooks set by onEnter and by doFastLogin, so that none of them fires into a scene that
// has left the screen.
void LoginScene::onExit() {
    LoginHelper::setLoginRefusedCall(nullptr);
    SDK::services().onLoginStatusChanged = nullptr;
    LoginHelper::setHttpConnectFaildCall(nullptr);
    ViewBase::onExit();
}

void LoginScene::onServerList() {
    LayerManager::removeLoading();
    // A false result does not stop the account from being restored below, but start stays
    // disabled.
    const bool trusted = LoginHelper::checkServiceUrls();
    showServerName();
    engine::log().info("server list: {} server(s), selected {}", Global.servicesTable.size(), Global.selectedServerId());
    if (Global.servicesTable.empty()) {
        engine::log().warn("the server list is empty");
        setStartEnable(false);
        showServerListRetry();
        return;
    }
    setStartEnable(trusted);
    // VARSEL_LOGIN takes on the signed-in look at once and then asks the platform to log in. The
    // other types restore a saved account, and fill UtilTools::username before loginBack, which
    // copies it to the label. Apple sign-in needs only the saved passport; the rest need the name
    // as well.
    const auto type = Global.getLoginType();
    if (type == GlobalTable::VARSEL_LOGIN) {
        loginBack();
        callPlatform("login");
    } else if (type == GlobalTable::IOS_PLATFORM_LOGIN) {
        if (!Global.lastLoginPassport.empty()) {
            UtilTools::userid = Global.lastLoginPassport;
            UtilTools::username = Global.lastLoginName;
            loginBack();
        }
    } else if (!Global.lastLoginName.empty() && !Global.lastLoginPassport.empty()) {
        UtilTools::userid = Global.lastLoginPassport;
        UtilTools::username = Global.lastLoginName;
        loginBack();
    }
}

void LoginScene::showWaitingLoading() {
    auto mask = LayerManager::showLoading(kServerListMaskSeconds);
    if (!mask) return;
    std::weak_ptr<bool> alive = alive_;
    mask->addTimeOutCallback(kServerListKey, [this, alive] {
        // The callback keeps a plain this, so it tests both ways the scene can be gone: the flag
        // freed along with it, or set to false by the destructor.
        if (alive.expired() || !*alive.lock()) return;
        showServerListRetry();
    });
}

void LoginScene::showServerListRetry() {
    LayerManager::removeLoading();
    if (LayerManager::getModal("Popup11")) return;  // one retry box at a time
    std::weak_ptr<bool> alive = alive_;
    auto box = std::dynamic_pointer_cast<Popup11>(LayerManager::createModal(
        "Popup11", engine::Value::record({{"str", 20203}, {"btnVisible", true}, {"align", 1}})));
    if (!box) return;
    if (box->btnQuit) box->btnQuit->setTitleText(TT(9150).text());
    if (box->btnSure) box->btnSure->setTitleText(TT(20202).text());
    // Agreeing puts the mask and its timeout up again before the list is requested, so another
    // wait without an answer leads back to this box. Declining quits the application.
    box->setSureCall([this, alive] {
        if (alive.expired() || !*alive.lock()) return;
        showWaitingLoading();
        Global.getServiceList();
    });
    box->setCancellCall([] { UtilTools::quitApplication(); });
}

void LoginScene::showServerName() {
    const auto& server = Global.latelyService;
    // The type is tested before get, which throws on a value that is not a string. A missing
    // server or name shows as kNoServer.
    std::string name = server.is_object() && server.contains("name") && server["name"].is_string()
                           ? server["name"].get<std::string>()
                           : kNoServer;
    setText(child<engine::ui::Text>("labServer"), name);
}

void LoginScene::serverBack() { showServerName(); }

void LoginScene::setStartText(int text) { setText(child<engine::ui::Text>("labStart"), TT(text).text()); }

void LoginScene::placeStart(bool centred) {
    auto start = child("btnStart");
    if (!start) return;
    auto size = engine::Director::instance().getVisibleSize();
    // For a visible width of 1280, start stands at x 640 when centred and at 320 otherwise.
    start->setPositionX(centred ? size.width / 2 : size.width / 4);
}

// Touch and look are switched together, so a button that cannot be pressed also appears dimmed.
// startEnabled reads only the touch side.
void LoginScene::setStartEnable(bool on) {
    if (auto start = child<engine::ui::Button>("btnStart")) {
        start->setEnabled(on);
        start->setBright(on);
    }
}

bool LoginScene::startEnabled() const {
    auto start = child<engine::ui::Button>("btnStart");
    return start && start->isEnabled();
}

// With quickMode_ off, the next start under OWN_LOGIN sends UtilTools::userid rather than going
// through doFastLogin. Callers set UtilTools::username first, as the label is filled from it; the
// argument is not used.
void LoginScene::loginBack(const std::string&) {
    if (auto login = child("btnLogin")) login->setVisible(false);
    setStartText(107);
    quickMode_ = false;
    placeStart(true);
    setText(child<engine::ui::Text>("labUserName"), UtilTools::username);
    if (auto logout = child("btnLogout")) logout->setVisible(true);
}

void LoginScene::onLogout() {
    if (auto logout = child("btnLogout")) logout->setVisible(false);
    UtilTools::userid.clear();
    UtilTools::username.clear();
    setText(child<engine::ui::Text>("labUserName"), "");
    const auto type = Global.getLoginType();
    if (type == GlobalTable::VARSEL_LOGIN) {
        placeStart(true);
        callPlatform("logout");
        return;
    }
    if (type == GlobalTable::IOS_PLATFORM_LOGIN) {
        setText(child<engine::ui::Text>("labStart"), "");
        // onServerList signs the player in from a saved passport, so the emptied fields must also
        // be saved or the account would return at the next start.
        Global.lastLoginPassport.clear();
        Global.lastLoginName.clear();
        Global.save();
        SDK::cleariOSLoginResult();
        return;
    }
    // Only the types that are not platform logins get btnLogin and quick mode back.
    if (auto login = child("btnLogin")) login->setVisible(true);
    setStartText(106);
    placeStart(false);
    quickMode_ = true;
}

void LoginScene::onLoginStatusChanged() {
    if (Global.getLoginType() != GlobalTable::IOS_PLATFORM_LOGIN) return;
    const bool signedIn = SDK::getiOSLoginResult().has_value();
    if (signedIn)
        setStartText(107);
    else
        setText(child<engine::ui::Text>("labStart"), "");
    setText(child<engine::ui::Text>("labUserName"), signedIn ? UtilTools::username : "");
    if (auto logout = child("btnLogout")) logout->setVisible(true);
}

void LoginScene::doFastLogin() {
    std::weak_ptr<bool> alive = alive_;
    // onStart has disabled the button by now, so a failed connection must enable it again for
    // another try.
    LoginHelper::setHttpConnectFaildCall([this, alive] {
        if (!alive.expired() && *alive.lock()) setStartEnable(true);
    });
    LoginHelper::doFastLogin();
}

void LoginScene::onStart() {
    // Preloading starts on each press, even if the branch taken below only opens a platform login,
    // so the textures may be ready well before the reply.
    loadTexAsy();
    const auto type = Global.getLoginType();
    auto waiting = [this] {
        LayerManager::showLoading(kStartMaskSeconds);
        setStartEnable(false);
    };
    if ((type == GlobalTable::OWN_LOGIN && quickMode_) || type == GlobalTable::FAST_LOGIN) {
        waiting();
        doFastLogin();
    } else if (type == GlobalTable::OWN_LOGIN) {
        waiting();
        LoginHelper::loginWithPassport(UtilTools::userid, Global.selectedServerId(), "");
    } else if (type == GlobalTable::IOS_PLATFORM_LOGIN) {
        // A present Apple result is saved as the last account and sent with the session token. A
        // saved passport alone goes with an empty token. With neither, the sign-in itself is
        // opened and start stays enabled for the next press.
        if (SDK::getiOSLoginResult()) {
            waiting();
            Global.lastLoginPassport = UtilTools::userid;
            Global.lastLoginName = UtilTools::username;
            Global.save();
            LoginHelper::loginWithPassport(UtilTools::userid, Global.selectedServerId(), UtilTools::SDKSessionToken);
        } else if (!Global.lastLoginPassport.empty()) {
            LayerManager::showLoading(kStartMaskSeconds);  // start stays enabled here
            LoginHelper::loginWithPassport(Global.lastLoginPassport, Global.selectedServerId(), "");
        } else {
            SDK::login();
        }
    } else if (!UtilTools::userid.empty()) {
        waiting();
        LoginHelper::loginWithPassport(UtilTools::userid, Global.selectedServerId(), UtilTools::SDKSessionToken);
    } else {
        // Without a userid there is nothing to send yet, so the platform is asked first and no
        // mask goes up.
        callPlatform("login");
    }
}

void LoginScene::onButton(const std::string& name) {
    if (name == "btnStart") {
        onStart();
    } else if (name == "btnLogout") {
        onLogout();
    } else if (name == "btnLogin" || name == "btnServer") {
        std::weak_ptr<LoginScene> self = std::static_pointer_cast<LoginScene>(shared_from_this());
        const bool login = name == "btnLogin";
        // The opened layer may call back after this scene is gone, hence the weak pointer. An
        // empty argument list counts as an empty string.
        engine::ValueCallable back = [self, login](const engine::ValueList& args) {
            if (auto scene = self.lock()) {
                if (login)
                    scene->loginBack(args.empty() ? "" : args[0].toText());
                else
                    scene->serverBack();
            }
            return engine::Value();
        };
        LayerManager::createLayer(login ? "LoginLayer" : "ChooseServerLayer", nullptr,
                                  engine::Value::record({{"callback", engine::Value(back)}}));
    }
}

void LoginScene::loadTexAsy() {
    // One entry per texture file, the first met.
    std::vector<TextureRes> textures;
    // Two frames on a.png and one on b.png give 2 entries, so total is 2 and the second callback
    // ends the pass.
    std::set<std::string> seen;
    for (auto& [frame, res] : Global.textureResList)
        if (seen.insert(res.png).second) textures.push_back(res);
    const int pass = ++passes_;
    // Shared by the callbacks, which can run after this function has returned.
    auto count = std::make_shared<std::size_t>(0);
    const std::size_t total = textures.size();
    std::weak_ptr<bool> alive = alive_;
    auto finished = [this, alive, pass] {
        if (alive.expired() || !*alive.lock()) return;
        engine::log().info("texture preload pass {} finished", pass);
        // A second press starts another pass, but only the first one to finish sets the condition.
        if (conditions_.textureLoadfinished) return;
        conditions_.textureLoadfinished = true;
        tryToEnterHomeScene();
    };
    // With nothing to load no callback would come, and the main scene would wait for ever.
    if (total == 0) {
        finished();
        return;
    }
    for (auto& res : textures) {
        engine::TextureCache::instance().addImageAsync(
            res.png, [res, count, total, finished](engine::TexturePtr) {
                // Frames are retained before the count goes up, so the last sheet's frames are
                // held when the main scene opens. This step touches no member, so it also works
                // after the scene is gone.
                if (!res.plist.empty()) retainSheetFrames(res.plist);
                if (++*count == total) finished();
            });
    }
}

void LoginScene::onEnterGameRet(EventDispatcher&, const EventDispatcher::Args&) {
    conditions_.serverResponceFinished = true;
    tryToEnterHomeScene();
}

void LoginScene::tryToEnterHomeScene() {
    // The reply and the preload both end here, and whichever comes second passes. entered_ is set
    // at once, so a later reply or pass cannot run the main scene again.
    if (entered_ || !conditions_.serverResponceFinished || !conditions_.textureLoadfinished) return;
    entered_ = true;
    auto keep = shared_from_this();  // the scene change may drop the last other owner
    if (listening_) {
        globalDispatcher().removeEventListener(svr::S2C_ENTERGAMERET, &LoginScene::onEnterGameRet, this);
        listening_ = false;
    }
    // A setting that was never stored reads as true.
    Global.guildMailRemind = engine::UserDefault::instance().getBoolForKey(_KK("guildMailRemind").c_str(), true);
    LayerManager::removeLoading();
    Global.isInLoginScreen = false;
    if (auto& application = app())
        application->run("HomeScene");
    else
        engine::log().error("no application to run the main scene");
}

}  // namespace korvane

namespace korvane {

// Can be called repeatedly: the address of the last view pressed is kept for comparison only, so
// the same view is not pressed twice while a new one gets its own press. Start is pressed only
// once enabled, which waits for the server list.
void AutoLogin::step() {
    auto view = std::dynamic_pointer_cast<LoginScene>(engine::Director::instance().findSceneView("LoginScene"));
    if (view && view.get() != tappedScene_ && view->startEnabled() && view->startBtnInQuickLoginMode()) {
        tappedScene_ = view.get();
        engine::log().info("auto login: device login");
        view->onStart();
    }
    auto creation = std::dynamic_pointer_cast<InputNameLayer>(LayerManager::live("InputNameLayer"));
    if (creation && creation.get() != tappedCreation_) {
        tappedCreation_ = creation.get();
        engine::log().info("auto login: creating the character {}", creation->name());
        creation->onStart();
    }
}

void registerLoginScenes() {
    MyApp::registerScene("LoginScene", [](MyApp&) { LoginScene::create(); });
    // An earlier registration of HomeScene is kept; LoginScene is registered without such a test.
    if (!MyApp::hasScene("HomeScene"))
        MyApp::registerScene("HomeScene", [](MyApp&) { GameWorld::HomeScene::create()->showWithScene(); });
}

}  // namespace korvane
