/*
 * Runs the login screen from its first frame to the switch to HomeScene. The constructor picks the
 * login type and dresses the layout for it; onEnter hooks up the service callbacks and calls
 * Global.init, whose answer reaches onServerList, and that decides whether Start may be pressed.
 * Start sets off two jobs side by side, the texture preload and a login that depends on the login
 * type. Each job raises its own flag in conditions_, and tryToEnterHomeScene, called after either,
 * changes scene once both are up. Work that can finish late checks a weak pointer to the scene or
 * to alive_ before it touches the scene. AutoLogin, at the end, presses the same Start from
 * outside.
 */
#include "src/features/login/LoginScene.h"

#include <algorithm>
#include <set>
#include <vector>

#include "engine/core/Log.h"
#include "engine/platform/Audio.h"
#include "engine/platform/Device.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/UserDefault.h"
#include "engine/render/Texture.h"
#include "engine/scene/Director.h"
#include "engine/scene/FramePacing.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrame.h"
#include "engine/ui/Layout.h"
#include "engine/ui/LayoutReader.h"
#include "engine/ui/Special.h"
#include "engine/ui/Standins.h"
#include "engine/ui/Widgets.h"
#include "proto/MessageIds.h"
#include "src/core/app/ErrorHandler.h"
#include "src/core/app/Global.h"
#include "src/core/app/GlobalHelpers.h"
#include "src/core/app/HttpHelpers.h"
#include "src/core/app/MyApp.h"
#include "src/core/app/TextIds.h"
#include "src/core/app/TextTable.h"
#include "src/core/app/UtilToolsRules.h"
#include "src/ui/LayerManager.h"
#include "src/ui/dialogs/MessageBox.h"
#include "src/ui/ViewHooks.h"
#include "src/ui/ViewNodes.h"
#include "src/core/app/ViewLang.h"
#include "src/ui/widgets/RichTextDemo.h"
#include "src/core/config/Config.h"
#include "src/core/config/Version.h"
#include "src/features/game_world/HomeScene.h"
#include "src/features/login/InputNameLayer.h"
#include "src/net/LoginHelper.h"
#include "src/net/sdk/PlatformCall.h"
#include "src/net/sdk/SDK.h"
#include "src/ui/layout_nodes/LoginScene.h"
#include "src/ui/layout_nodes/loadingjet.h"

namespace korvane {
namespace {

constexpr const char* kServerListKey = "failgetsvrlist";
constexpr const char* kNoServer = "--";

// Frames retained for the rest of the process, so that they stay cached; each at most once.
struct RetainedFrames {
    // A name enters this set only together with its frame, so a frame the cache could not deliver
    // is looked up again on the next call.
    std::set<std::string> names;
    std::vector<engine::SpriteFramePtr> frames;
};
// The function-local static is built on the first call and lives until the process ends, so it
// outlasts each LoginScene and keeps its references across the scene change.
RetainedFrames& retainedFrames() {
    static RetainedFrames r;
    return r;
}

// Loads the sheet if the cache lacks it, then takes a reference to each frame that
// Global.textureFramesMap lists under the same plist name. A sheet without an entry in that map is
// still loaded, but none of its frames are retained here.
void retainSheetFrames(const std::string& plist) {
    auto& cache = engine::SpriteFrameCache::instance();
    if (!cache.isSheetLoaded(plist)) cache.addSpriteFramesWithFile(plist);
    auto it = Global.textureFramesMap.find(plist);
    if (it == Global.textureFramesMap.end()) return;
    auto& kept = retainedFrames();
    for (auto& [name, _] : it->second.asRecord()) {
        if (kept.names.count(name)) continue;
        if (auto frame = cache.getSpriteFrameByName(name)) {
            kept.names.insert(name);
            kept.frames.push_back(std::move(frame));
        }
    }
}

using viewnodes::setText;

// Draw order inside the layout, from the back: the background image (-10), particles 1 and 3, particle 2,
// the jet, particle 4, the layout's controls (0 and up), the logo.
constexpr int kBackParticlesZ = -9, kMiddleParticleZ = -8, kJetZ = -7, kFrontParticleZ = -6, kLogoZ = 10;
constexpr int kVideoZ = 50;  // above the popups of the scene view
constexpr engine::Size kLogoSize{440, 180};
// The jet's body reaches this far above and below its centre (the layout's nose and tailplanes).
constexpr float kJetNose = 170, kJetTail = 162, kJetGap = 12;
constexpr const char* kPublicationText = "出版单位：科万互动数字出版有限公司  审批文号：新广出审[2016]0042号";

// The jet's parts, each looping a timeline of its own: frames `from` to `to` (-1: the file's last),
// starting at `start`.
struct JetPart {
    NodeName node;
    const char* file;
    int from = 0, to = -1, start = 0;
};
// A row without numbers plays its whole file from frame 0. airwaiR.csb hangs on three nodes; the
// two extra copies loop frames 0 to 60 but start at 17 and 35, so the three do not move in step.
constexpr JetPart kJetParts[] = {
    {nodes::loadingjet::ProjectNode_1, "air1.csb"},
    {nodes::loadingjet::ProjectNode_2, "air2.csb"},
    {nodes::loadingjet::ProjectNode_3, "airwaiL.csb"},
    {nodes::loadingjet::ProjectNode_4, "airwaiR.csb"},
    {nodes::loadingjet::ProjectNode_4_2, "airwaiR.csb", 0, 60, 17},
    {nodes::loadingjet::ProjectNode_4_3, "airwaiR.csb", 0, 60, 35},
    {nodes::loadingjet::ProjectNode_5, "airzhongL.csb"},
    {nodes::loadingjet::ProjectNode_6, "airzhongR.csb"},
    {nodes::loadingjet::ProjectNode_7, "airneiL.csb"},
    {nodes::loadingjet::ProjectNode_8, "airneiR.csb"},
    {nodes::loadingjet::ProjectNode_9, "airweiL.csb"},
    {nodes::loadingjet::ProjectNode_10, "airweiR.csb"},
    {nodes::loadingjet::ProjectNode_11, "airweiM.csb"},
    {nodes::loadingjet::ProjectNode_12, "lighting.csb"},
};

// Loops frames from..to of a layout's timeline on its root, beginning at `start`.
void loopTimeline(const engine::NodePtr& root, const std::shared_ptr<engine::ui::Timeline>& timeline, int from, int to,
                  int start) {
    root->runAction(timeline);
    timeline->playFrames(from, to < 0 ? timeline->lastFrame() : to, true);
    // playFrames begins at `from`, so a later start is reached by stepping the timeline ahead in
    // seconds: from 0 and start 17 give 17 / kFramesPerSecond. The loop range itself stays
    // from..to.
    if (start > from) timeline->step(static_cast<float>(start - from) / engine::ui::Timeline::kFramesPerSecond);
}

// A decoration that cannot be loaded leaves the scene without it.
std::optional<engine::ui::LoadedLayout> loadDecoration(const std::string& file) {
    // Only LayoutError is turned into an empty result; any other exception still reaches the
    // caller.
    try {
        return engine::ui::LayoutReader::loadWithTimeline(file);
    } catch (const engine::ui::LayoutError& e) {
        engine::log().error("login scene: {}; shown without it", e.what());
        return std::nullopt;
    }
}

}  // namespace

LoginScene::LoginScene() : ViewBase("LoginScene.csb", "LoginScene") {
    setName("LoginScene");
    // Music goes through this callable, and each call site tests it first, so it may be replaced
    // or left empty without touching the rest of the scene.
    music = [](MusicOp op, const std::string& file) {
        auto& audio = engine::Audio::instance();
        switch (op) {
            case MusicOp::Preload: audio.preloadMusic(file); break;
            case MusicOp::Play: audio.playMusic(file, true); break;
            case MusicOp::Pause: audio.pauseMusic(); break;
            case MusicOp::Stop: audio.stopMusic(); break;
        }
    };
    onTap(nodes::LoginScene::btnStart, &LoginScene::onStart);
    onTap(nodes::LoginScene::btnLogout, &LoginScene::onLogout);
    onTap(nodes::LoginScene::btnLogin, [this] { openAccountScreen(true); });
    onTap(nodes::LoginScene::btnServer, [this] { openAccountScreen(false); });
    // The login type has to be settled before the code below, which reads it back from Global for
    // the texts, the visible buttons, quickMode_ and the place of Start. An iOS device without
    // Apple sign-in falls through to OWN_LOGIN, as does any other platform.
    auto& device = engine::Device::instance();
    if (device.isAndroid()) Global.setLoginType(GlobalTable::VARSEL_LOGIN);
    else if (device.isIOS() && SDK::supportAppleSignIn()) Global.setLoginType(GlobalTable::IOS_PLATFORM_LOGIN);
    else Global.setLoginType(GlobalTable::OWN_LOGIN);

    if (auto footer = child<engine::ui::Text>(nodes::LoginScene::labmsg)) {
        footer->setString(TT(txt::login::PlayInModerationGaming).text());
        footer->setVisible(UtilTools::language() != "en");
    }
    if (auto version = child<engine::ui::Text>(nodes::LoginScene::labVersion)) {
        // On the footer's top edge: the publication line in Chinese, else the version in red.
        if (UtilTools::language() == "cn") {
            version->setString(kPublicationText);
            version->setFontSize(14);
            if (auto footer = child<engine::ui::Text>(nodes::LoginScene::labmsg))
                version->setTextColor(footer->getTextColor());
        } else {
            version->setString("Version " + std::string(AppVersion));
            version->setFontSize(18);
            version->setTextColor({255, 60, 60, 255});
        }
    }
    setStartText(txt::login::QuickStart2);
    // Quick mode makes Start do a device login under OWN_LOGIN. It is switched off further down
    // for the two platform types and in loginBack, and onLogout switches it on again.
    quickMode_ = true;
    setText(child<engine::ui::Text>(nodes::LoginScene::labLogin), TT(txt::login::LogIn2).text());
    setText(child<engine::ui::Text>(nodes::LoginScene::labOut), TT(txt::login::LogOut).text());
    if (auto logout = child(nodes::LoginScene::btnLogout)) {
        // Hidden until there is an account to leave; loginBack shows it. The factor applies to the
        // layout's own scale, so it must run once per button.
        logout->setVisible(false);
        logout->setScale(logout->getScale() * 0.8f);
    }
    setText(child<engine::ui::Text>(nodes::LoginScene::labTips), TT(txt::login::Server).text());
    setText(child<engine::ui::Text>(nodes::LoginScene::labUserName), "");
    showServerName();
    // The layout's picture is remembered before showAppleStart or loginBack can replace it,
    // because onLogout needs it to restore the button.
    if (auto start = child<engine::ui::Button>(nodes::LoginScene::btnStart))
        layoutStartImage_ = start->getNormalImage();
    if (Global.getLoginType() == GlobalTable::VARSEL_LOGIN) {
        setStartText(txt::login::Start);
    } else if (Global.getLoginType() == GlobalTable::IOS_PLATFORM_LOGIN) {
        showAppleStart(SDK::getiOSLoginResult().has_value());
    }
    if (Global.getLoginType() == GlobalTable::VARSEL_LOGIN ||
        Global.getLoginType() == GlobalTable::IOS_PLATFORM_LOGIN) {
        if (auto login = child(nodes::LoginScene::btnLogin)) login->setVisible(false);
        quickMode_ = false;
    }
    // Start waits for a server to start on.
    setStartEnable(false);
    events_.on(svr::S2C_ENTERGAMERET, &LoginScene::onEnterGameRet, this);
    showLogoWithShiningEffect();
    showPlaneAni();
    auto& store = engine::UserDefault::instance();
    auto& audio = engine::Audio::instance();
    // The stored settings are on/off switches, and a missing key counts as on. They become full
    // volume or zero here, before any music starts.
    audio.setMusicVolume(store.getBoolForKey(std::string(UtilTools::DefaultKey::MUSIC), true) ? 1.f : 0.f);
    audio.setEffectsVolume(store.getBoolForKey(std::string(UtilTools::DefaultKey::EFFECT), true) ? 1.f : 0.f);
    AppHooks.talkMgrClean();
    makeVideoButton();
    showParticles();
    const auto own = Global.getLoginType();
    placeStart(!(own == GlobalTable::OWN_LOGIN || own == GlobalTable::FAST_LOGIN));
}

// Callbacks that hold a bare `this` test this flag through a weak pointer. Clearing it first
// covers the time in which the members are being destroyed and the weak pointer has not expired
// yet.
LoginScene::~LoginScene() { *alive_ = false; }

// The scene must be owned by a shared_ptr before it is shown, since onEnter calls
// shared_from_this. That is also why these hooks are not set up in the constructor.
std::shared_ptr<LoginScene> LoginScene::create() {
    auto scene = std::make_shared<LoginScene>();
    scene->showWithScene();
    return scene;
}

void LoginScene::onEnter() {
    ViewBase::onEnter();
    runGuarded("LoginScene enter", [this] {
        Global.isInLoginScreen = true;
        // The three callbacks below are stored outside the scene. A weak pointer keeps them from
        // prolonging its life and turns a late call into a no-op.
        std::weak_ptr<LoginScene> self = std::static_pointer_cast<LoginScene>(shared_from_this());
        // onStart disables Start while a login is under way; a refused login gives it back here so
        // the player can try again.
        LoginHelper::setLoginRefusedCall([self] {
            if (auto scene = self.lock()) scene->setStartEnable(true);
        });
        SDK::services().onLoginStatusChanged = [self] {
            if (auto scene = self.lock()) scene->onLoginStatusChanged();
        };
        Global.init([self] {
            if (auto scene = self.lock()) scene->onServerList();
        });
    });
    runGuarded("LoginScene enter", [this] {
        const auto own = Global.getLoginType();
        placeStart(!(own == GlobalTable::OWN_LOGIN || own == GlobalTable::FAST_LOGIN));
        // Hidden until a server list arrives; the page starts loading now.
        LayerManager::createModal("AnnouncementLayer");
        // The video opens unasked only for a new client and only if the configuration allows it.
        // playVideo clears the new-client mark once the video starts, so this happens once.
        if (Global._newClient && ControlConstants.OpenNoviceVideo) playVideo(true);
    });
}

// The waiting mask goes up once the transition is over. It comes down in onServerList, or its time
// limit leads to the retry box.
void LoginScene::onEnterTransitionDidFinish() {
    ViewBase::onEnterTransitionDidFinish();
    runGuarded("LoginScene entered", [this] {
        if (music) music(MusicOp::Preload, kMusic);
        showWaitingLoading();
        runAction(engine::Sequence::create(engine::DelayTime::create(kMusicDelay),
                                           engine::CallFunc::create([this] { playMusic(); })));
        if (ControlConstants.ShowTestEntrance) loadRichTextDemo();
    });
}

void LoginScene::playMusic() {
    if (music) music(MusicOp::Play, kMusic);
}

// Withdraws the hooks that onEnter and doFastLogin left in LoginHelper and SDK, so that they are
// not called for a scene that has left the screen. The Global.init callback is not withdrawn and
// relies on its weak pointer.
void LoginScene::onExit() {
    LoginHelper::setLoginRefusedCall(nullptr);
    SDK::services().onLoginStatusChanged = nullptr;
    LoginHelper::setHttpConnectFailedCall(nullptr);
    ViewBase::onExit();
}

// Takes down the mask and then sorts out two things: whether Start may be pressed, and whether a
// remembered account can be shown as signed in. An empty list ends early with Start disabled and
// the retry box, so no account is restored then.
void LoginScene::onServerList() {
    LayerManager::removeLoading();
    const bool trusted = LoginHelper::checkServiceUrls();
    showServerName();
    engine::log().info("server list: {} server(s), selected {}", Global.servicesTable.size(),
                       Global.selectedServerId());
    if (Global.servicesTable.empty()) {
        engine::log().warn("the server list is empty");
        setStartEnable(false);
        showServerListRetry();
        return;
    }
    // Start follows the result of checkServiceUrls. If that is false while servers are listed, the
    // account is still restored below but Start stays disabled.
    setStartEnable(trusted);
    const auto type = Global.getLoginType();
    if (type == GlobalTable::VARSEL_LOGIN) {
        // The signed-in look is put up first and the platform is asked afterwards. If
        // UtilTools::userid is still empty when Start is pressed, onStart asks the platform again.
        loginBack();
        callPlatform("login");
    } else if (type == GlobalTable::IOS_PLATFORM_LOGIN) {
        if (!Global.lastLoginPassport.empty()) {
            // loginBack writes UtilTools::username to the label and onStart later sends
            // UtilTools::userid, so both are filled before loginBack runs. This branch needs just
            // the saved passport; the last one wants the saved name as well.
            UtilTools::userid = Global.lastLoginPassport;
            UtilTools::username = Global.lastLoginName;
            loginBack();
        }
    } else if (!Global.lastLoginName.empty() && !Global.lastLoginPassport.empty()) {
        UtilTools::userid = Global.lastLoginPassport;
        UtilTools::username = Global.lastLoginName;
        LoginHelper::resumeSignInToken(UtilTools::userid);
        loginBack();
    }
}

// Its time limit ends in the same retry box as an empty list. Without a mask there is nothing to
// time, so the function simply returns.
void LoginScene::showWaitingLoading() {
    auto mask = LayerManager::showLoading(kServerListMaskSeconds);
    if (!mask) return;
    std::weak_ptr<bool> alive = alive_;
    mask->addTimeOutCallback(kServerListKey, [this, alive] {
        // expired() is tested first because lock() on an expired pointer yields null, which must
        // not be dereferenced.
        if (alive.expired() || !*alive.lock()) return;
        showServerListRetry();
    });
}

// Reached from the mask's timeout and from an empty list, which can both happen for one request.
// The mask is removed first so that it does not cover the box.
void LoginScene::showServerListRetry() {
    LayerManager::removeLoading();
    if (LayerManager::getModal("Popup11")) return;  // one retry box at a time
    std::weak_ptr<bool> alive = alive_;
    auto box = std::dynamic_pointer_cast<MessageBox>(LayerManager::createModal(
        "Popup11",
        engine::Value::record({{"str", txt::login::ServerListNotLoaded.id()}, {"btnVisible", true}, {"align", 1}})));
    if (!box) return;
    if (box->btnQuit) box->btnQuit->setTitleText(TT(txt::login::Quit).text());
    if (box->btnSure) box->btnSure->setTitleText(TT(txt::login::Retry).text());
    // The mask goes up before the list is requested, so the new attempt has its time limit from
    // the start. The cancel call needs no guard because it does not touch the scene.
    box->setSureCall([this, alive] {
        if (alive.expired() || !*alive.lock()) return;
        showWaitingLoading();
        Global.getServiceList();
    });
    box->setCancelCall([] { UtilTools::quitApplication(); });
}

// latelyService is loosely typed, so the three tests run in this order before the name is read. An
// entry that is no object, has no name, or has a number as its name shows \"--\" instead of
// throwing.
void LoginScene::showServerName() {
    const auto& server = Global.latelyService;
    std::string name = server.is_object() && server.contains("name") && server["name"].is_string()
                           ? server["name"].get<std::string>()
                           : kNoServer;
    setText(child<engine::ui::Text>(nodes::LoginScene::labServer), name);
}

void LoginScene::serverBack() { showServerName(); }

void LoginScene::setStartText(int text) {
    setText(child<engine::ui::Text>(nodes::LoginScene::labStart), TT(text).text());
}

// Moves Start sideways only. With a visible width of 1280 it stands at x 640 when centred and at
// 320 otherwise, the place used while the login button is shown too.
void LoginScene::placeStart(bool centred) {
    auto start = child(nodes::LoginScene::btnStart);
    if (!start) return;
    auto size = engine::Director::instance().getVisibleSize();
    start->setPositionX(centred ? size.width / 2 : size.width / 4);
}

void LoginScene::setStartEnable(bool on) {
    if (auto start = child<engine::ui::Button>(nodes::LoginScene::btnStart)) {
        start->setEnabled(on);
        start->setBright(on);
    }
}

// Reads the state back from the button, so there is no second flag to keep in step with
// setStartEnable. A missing button counts as disabled.
bool LoginScene::startEnabled() const {
    auto start = child<engine::ui::Button>(nodes::LoginScene::btnStart);
    return start && start->isEnabled();
}

// The same image is set for all three button states, so none of them keeps a picture from an
// earlier look. `frame` tells whether the name is a sprite frame or a file of its own.
void LoginScene::setStartImage(const std::string& image, bool frame) {
    auto start = child<engine::ui::Button>(nodes::LoginScene::btnStart);
    if (!start) return;
    const auto source = frame ? engine::ui::ImageSource::Frame : engine::ui::ImageSource::File;
    start->loadTextures(image, image, image, source);
}

// Changes only the look; whether somebody is signed in is for the caller to find out. The
// signed-in picture is a sprite frame and the sign-in picture a file, so the flag has to change
// along with the image.
void LoginScene::showAppleStart(bool signedIn) {
    if (signedIn) {
        setStartText(txt::login::Start);
        setStartImage(kSignedInImage, true);
    } else {
        setText(child<engine::ui::Text>(nodes::LoginScene::labStart), "");
        setStartImage(kAppleSignInImage, false);
    }
}

// Puts the screen into its signed-in state. The argument is ignored: the label comes from
// UtilTools::username, which callers must have filled. Leaving quick mode makes Start log in with
// the passport under OWN_LOGIN. Whether Start is enabled is not changed here.
void LoginScene::loginBack(const std::string&) {
    if (auto login = child(nodes::LoginScene::btnLogin)) login->setVisible(false);
    setStartText(txt::login::Start);
    setStartImage(kSignedInImage, true);
    quickMode_ = false;
    placeStart(true);
    setText(child<engine::ui::Text>(nodes::LoginScene::labUserName), UtilTools::username);
    if (auto logout = child(nodes::LoginScene::btnLogout)) logout->setVisible(true);
}

// Clears the account in memory for every login type, then splits by type. The two platform types
// return early, because the login button and quick mode further down belong to the other types.
void LoginScene::onLogout() {
    if (auto logout = child(nodes::LoginScene::btnLogout)) logout->setVisible(false);
    UtilTools::userid.clear();
    UtilTools::username.clear();
    if (Global.getLoginType() == GlobalTable::OWN_LOGIN) UtilTools::SDKSessionToken.clear();
    setText(child<engine::ui::Text>(nodes::LoginScene::labUserName), "");
    const auto type = Global.getLoginType();
    if (type == GlobalTable::VARSEL_LOGIN) {
        placeStart(true);
        callPlatform("logout");
        return;
    }
    if (type == GlobalTable::IOS_PLATFORM_LOGIN) {
        showAppleStart(false);
        // The saved copy has to go as well, and be written out. Otherwise onStart would log in
        // with the old passport, and the next server list would bring the account back.
        Global.lastLoginPassport.clear();
        Global.lastLoginName.clear();
        Global.save();
        SDK::cleariOSLoginResult();
        return;
    }
    // Undoes loginBack step by step: the login button returns, Start gets its layout picture and
    // its place at a quarter of the width, and quick mode is on again.
    if (auto login = child(nodes::LoginScene::btnLogin)) login->setVisible(true);
    setStartText(txt::login::QuickStart);
    setStartImage(layoutStartImage_, false);
    placeStart(false);
    quickMode_ = true;
}

// Matters only to Apple sign-in; other types ignore the notice. The label shows
// UtilTools::username, so that has to be set before the SDK reports the change.
void LoginScene::onLoginStatusChanged() {
    if (Global.getLoginType() != GlobalTable::IOS_PLATFORM_LOGIN) return;
    const bool signedIn = SDK::getiOSLoginResult().has_value();
    showAppleStart(signedIn);
    setText(child<engine::ui::Text>(nodes::LoginScene::labUserName), signedIn ? UtilTools::username : "");
    if (auto logout = child(nodes::LoginScene::btnLogout)) logout->setVisible(true);
}

void LoginScene::doFastLogin() {
    std::weak_ptr<bool> alive = alive_;
    // The failure hook is set before the request goes out, so an early failure is not missed. It
    // gives back the Start button that onStart disabled; onExit removes the hook.
    LoginHelper::setHttpConnectFailedCall([this, alive] {
        if (!alive.expired() && *alive.lock()) setStartEnable(true);
    });
    LoginHelper::doFastLogin();
}

void LoginScene::onStart() {
    // The preload starts with the press, before the login type is looked at, so it runs while the
    // server answers. Even a press that only opens a platform login starts a pass.
    loadTexAsy();
    const auto type = Global.getLoginType();
    // For the branches that send a login and wait: disabling Start prevents a second request
    // during the wait. A refusal or a failed connection enables it again.
    auto waiting = [this] {
        LayerManager::showLoading(kStartMaskSeconds);
        setStartEnable(false);
    };
    // quickMode_ counts only under OWN_LOGIN; FAST_LOGIN takes the device login in either case.
    if ((type == GlobalTable::OWN_LOGIN && quickMode_) || type == GlobalTable::FAST_LOGIN) {
        waiting();
        doFastLogin();
    } else if (type == GlobalTable::OWN_LOGIN) {
        waiting();
        LoginHelper::loginWithPassport(UtilTools::userid, Global.selectedServerId(), UtilTools::SDKSessionToken);
    } else if (type == GlobalTable::IOS_PLATFORM_LOGIN) {
        // Three cases in order: a sign-in result at hand is saved and used, a passport saved
        // earlier is used next, and with neither the SDK's own sign-in opens. The account is saved
        // before the server has answered, so it is remembered even if the login is refused.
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
        callPlatform("login");
    }
}

void LoginScene::openAccountScreen(bool login) {
    std::weak_ptr<LoginScene> self = std::static_pointer_cast<LoginScene>(shared_from_this());
    // The layer receives this callback in its arguments and may call it after the scene is gone,
    // hence the weak pointer. The argument list may be empty, so it is checked before args[0] is
    // read.
    engine::ValueCallable back = [self, login](const engine::ValueList& args) {
        if (auto scene = self.lock()) {
            if (login) scene->loginBack(args.empty() ? "" : args[0].toText());
            else scene->serverBack();
        }
        return engine::Value();
    };
    LayerManager::createLayer(login ? "LoginLayer" : "ChooseServerLayer", nullptr,
                              engine::Value::record({{"callback", engine::Value(back)}}));
}

// Loads the texture files in the background and raises textureLoadfinished when the last one has
// reported back. Each press of Start begins a new pass with its own counter.
void LoginScene::loadTexAsy() {
    // One entry per texture file, the first met.
    std::vector<TextureRes> textures;
    // Several frames can share one file. Three entries over two files give two loads and a total
    // of 2; counting frames instead would make the target unreachable.
    std::set<std::string> seen;
    for (auto& [frame, res] : Global.textureResList)
        if (seen.insert(res.png).second) textures.push_back(res);
    const int pass = ++passes_;
    // The counter is shared on the heap because the load callbacks can run after this function has
    // returned.
    auto count = std::make_shared<std::size_t>(0);
    const std::size_t total = textures.size();
    std::weak_ptr<bool> alive = alive_;
    auto finished = [this, alive, pass] {
        if (alive.expired() || !*alive.lock()) return;
        engine::log().info("texture preload pass {} finished", pass);
        // When Start was pressed more than once, the first pass to finish raises the flag and the
        // later ones stop here.
        if (conditions_.textureLoadfinished) return;
        conditions_.textureLoadfinished = true;
        tryToEnterHomeScene();
    };
    // With nothing to load no callback would ever come, so the pass is finished by hand; otherwise
    // the scene would wait forever.
    if (total == 0) {
        finished();
        return;
    }
    for (auto& res : textures) {
        // The texture argument is not looked at, so a file counts as done whatever the loader
        // passed. Retaining frames touches only process-wide state and needs no check for a live
        // scene; `finished` makes that check itself.
        engine::TextureCache::instance().addImageAsync(res.png, [res, count, total, finished](engine::TexturePtr) {
            if (!res.plist.empty()) retainSheetFrames(res.plist);
            if (++*count == total) finished();
        });
    }
}

void LoginScene::showLogoWithShiningEffect() {
    auto root = getResourceNode();
    if (!root) return;
    const auto size = engine::Director::instance().getVisibleSize();
    const std::string frame = ViewLang::getTex("l_proLogo.png");
    // The logo is both the stencil and the content, so the light shows only over its opaque pixels.
    auto stencil = engine::Sprite::createWithSpriteFrameName(frame, kLogoSize);
    auto clip = engine::ui::ClippingNode::create(stencil);
    clip->setName("logoClip");
    clip->setAlphaThreshold(0.05f);
    clip->setPosition(size.width / 2, size.height * 0.7f);
    auto logo = engine::Sprite::createWithSpriteFrameName(frame, kLogoSize);
    logo->setName("logo");
    clip->addChild(logo);
    // The light is 120 wide and 180 * 1.4 = 252 high, taller than the logo, so its upper and lower
    // ends stay outside the stencil.
    auto light = engine::Sprite::create("lighteffect.png", {120, kLogoSize.height * 1.4f});
    light->setName("lighteffect");
    light->setBlendMode(engine::BlendMode::Additive);
    // Positions are relative to the clip, whose origin is the logo's centre. The light starts at
    // the screen's left edge and, for a logo 440 wide, ends 440 right of the centre. Its own left
    // edge is then at 380, beyond the logo's half width of 220, so the jump back to the start is
    // not seen.
    const engine::Vec2 from{-size.width / 2, 0}, to{logo->getContentSize().width, 0};
    light->setPosition(from);
    light->runAction(engine::RepeatForever::create(
        engine::Sequence::create(engine::MoveTo::create(kShineSeconds, to), engine::Place::create(from))));
    clip->addChild(light, 1);
    root->addChild(clip, kLogoZ);
}

void LoginScene::showPlaneAni() {
    auto root = getResourceNode();
    auto jet = loadDecoration("loadingjet.csb");
    if (!root || !jet) return;
    const auto size = engine::Director::instance().getVisibleSize();
    jet->root->setName("loadingjet");
    // The jet flies in the gap between the logo and the server button, nose first: centred, it ran its
    // nose under the logo. On a short screen it shrinks to fit rather than hide under either.
    const float logoBottom = size.height * 0.7f - kLogoSize.height / 2;
    // A fallback for a layout in which the server button or its parent is missing.
    float serverTop = size.height * 0.3f;
    if (auto server = child(nodes::LoginScene::btnServer)) {
        const auto box = server->getBoundingBox();
        // The button's box is in its parent's coordinates while the jet is placed in the root's,
        // so the top edge goes through world space.
        if (auto parent = server->getParent())
            serverTop = root->convertToNodeSpace(parent->convertToWorldSpace({0, box.maxY()})).y;
    }
    const float room = logoBottom - serverTop - 2 * kJetGap;
    // With a height of 960 and the fallback server top, the logo ends at 672 - 90 = 582 and the
    // button at 288. The room is 582 - 288 - 24 = 270, and 270 / 332 gives a scale of about 0.81.
    // The centre lands near 432, with the nose at 570 and the tail at 300, each 12 from its
    // neighbour.
    const float scale = std::clamp(room / (kJetNose + kJetTail), 0.6f, 1.f);
    jet->root->setScale(scale);
    jet->root->setPosition(size.width / 2, logoBottom - kJetGap - kJetNose * scale);
    root->addChild(jet->root, kJetZ);
    engine::markAmbient(jet->root);  // the jet idles while the player looks at the buttons
    loopTimeline(jet->root, jet->timeline, 0, -1, 0);
    auto group = viewnodes::childOf(jet->root, nodes::loadingjet::Node_1);
    if (!group) {
        engine::log().error("login scene: loadingjet.csb has no node \"Node_1\"");
        return;
    }
    for (const auto& part : kJetParts) {
        auto holder = viewnodes::childOf(group, part.node);
        // The parts are independent: a missing node or an unloadable file costs that part alone.
        // The file is not loaded when there is no node to hang it on.
        auto content = holder ? loadDecoration(part.file) : std::nullopt;
        if (!holder) engine::log().error("login scene: loadingjet.csb has no node \"{}\"", part.node.name);
        if (!content) continue;
        holder->addChild(content->root);
        loopTimeline(content->root, content->timeline, part.from, part.to, part.start);
    }
}

void LoginScene::showParticles() {
    auto root = getResourceNode();
    if (!root) return;
    const auto size = engine::Director::instance().getVisibleSize();
    struct Place {
        float x, y;
        int z;
    };
    // Row i belongs to Loading_(i + 1), so reordering the rows moves the effects. The places are
    // fractions of the visible size: on 1280 x 720, Loading_1 stands at (256, 252).
    constexpr Place kPlaces[] = {{0.2f, 0.35f, kBackParticlesZ},
                                 {0.5f, 0.22f, kMiddleParticleZ},
                                 {0.8f, 0.42f, kBackParticlesZ},
                                 {0.62f, 0.55f, kFrontParticleZ}};
    for (int i = 0; i < 4; ++i) {
        const std::string name = "Loading_" + std::to_string(i + 1);
        auto particles = engine::ui::ParticleSystem::create(name + ".plist");
        particles->setName(name);
        particles->setPosition(size.width * kPlaces[i].x, size.height * kPlaces[i].y);
        root->addChild(particles, kPlaces[i].z);
        engine::markAmbient(particles);
    }
}

void LoginScene::makeVideoButton() {
    auto button = engine::ui::Button::create("button10.png", "", "", engine::ui::ImageSource::Frame);
    button->setName("btnVideo");
    button->setTitleText(TT(txt::login::Video).text());
    button->setTitleFontSize(50);
    button->setTitleColor({255, 255, 255});
    // The scale of 0.4 also shrinks the title, so font size 50 appears as 20.
    button->setScale(0.5f * 0.8f);
    const auto size = engine::Director::instance().getVisibleSize();
    // makeVideoBox folds the video around this same point, so the two positions have to change
    // together.
    button->setPosition(70, size.height - 110);
    button->setVisible(ControlConstants.OpenNoviceVideo);
    korvane::onTap(*button, [this] { runGuarded("LoginScene video", [this] { playVideo(false); }); });
    addChild(button, 1);
}

// Built on first use and then kept; folding only shrinks and hides it, and the next showing reuses
// the same player.
void LoginScene::makeVideoBox() {
    if (videoBox_) return;
    const auto size = engine::Director::instance().getVisibleSize();
    videoBox_ = engine::ui::Layout::create();
    videoBox_->setName("videoBox");
    videoBox_->setSize(size);
    videoBox_->setClippingEnabled(true);
    videoBox_->setBackgroundColor({0, 0, 0, 255});
    // The open box covers the screen and takes the touches, so the buttons beneath cannot be
    // pressed during the video.
    videoBox_->setTouchEnabled(true);
    videoBox_->setSwallowTouches(true);
    // It folds around the video button's place.
    const engine::Vec2 rest{70, size.height - 110};
    // The anchor is the rest point as a fraction of the box. On 1280 x 720 that is 70 / 1280 and
    // 610 / 720, placed at (70, 610): at scale 1 the box covers the screen exactly, and when it
    // shrinks it closes in on the button.
    videoBox_->setAnchorPoint({rest.x / size.width, rest.y / size.height});
    videoBox_->setPosition(rest);
    videoBox_->setScale(kVideoFolded);
    videoBox_->setVisible(false);
    videoPlayer_ = engine::ui::VideoPlayer::create();
    videoPlayer_->setName("videoPlayer");
    const std::string full = engine::FileUtils::instance().fullPathForFilename(kVideoFile);
    // If the search finds no full path, the bare name is handed on.
    videoPlayer_->setFileName(full.empty() ? kVideoFile : full);
    videoPlayer_->setSize(size);
    videoPlayer_->setVisible(false);
    videoPlayer_->addEventListener([this](engine::ui::VideoPlayer* player, engine::ui::VideoPlayer::EventType type) {
        using E = engine::ui::VideoPlayer::EventType;
        if (type == E::Playing) {
            if (music) music(MusicOp::Pause, kMusic);
        } else if (type == E::Stopped || type == E::Completed) {
            player->stop();
            foldVideoBox();
            // A finished video gives the music back too, or it would stay paused.
            playMusic();
        }
    });
    videoBox_->addChild(videoPlayer_);
    addChild(videoBox_, kVideoZ);
}

void LoginScene::foldVideoBox() {
    if (!videoBox_) return;
    if (videoPlayer_) videoPlayer_->setVisible(false);
    // An unfolding still in progress is cancelled first, together with its pending start of the
    // video; otherwise two scalings would work against each other. Hide comes last, so the
    // shrinking stays visible.
    videoBox_->stopAllActions();
    videoBox_->runAction(
        engine::Sequence::create(engine::ScaleTo::create(kVideoFoldSeconds, kVideoFolded), engine::Hide::create()));
}

// `atOnce` opens the box at full size and plays immediately; otherwise playback waits until the
// box has unfolded. Either way the new-client mark is cleared only when playback starts, both in
// memory and in the store.
void LoginScene::playVideo(bool atOnce) {
    makeVideoBox();
    auto start = [this] {
        videoPlayer_->setVisible(true);
        videoPlayer_->play();
        if (Global._newClient) {
            Global._newClient = false;
            engine::UserDefault::instance().setBoolForKey(GlobalTable::kNewClientKey, false);
        }
    };
    // A fold still running ends in Hide, which would make the box vanish again after it was opened
    // here.
    videoBox_->stopAllActions();
    videoBox_->setVisible(true);
    if (atOnce) {
        videoBox_->setScale(1);
        start();
        return;
    }
    videoBox_->runAction(
        engine::Sequence::create(engine::ScaleTo::create(kVideoFoldSeconds, 1), engine::CallFunc::create(start)));
}

// The NoviceAnimationLayer is removed at the moment the black layer is fully opaque, so the change
// is not seen. The layer's colour is created opaque, so its opacity is set to 0 before the
// fade-in, and at the end it removes itself.
void LoginScene::noviceFadeOutAndNewNameFadeIn() {
    const auto size = engine::Director::instance().getVisibleSize();
    auto black = engine::LayerColor::create({0, 0, 0, 255}, size);
    black->setName("noviceFade");
    black->setOpacity(0);
    addChild(black, kFadeZOrder);
    black->runAction(engine::Sequence::create(engine::DelayTime::create(kFadeDelay),
                                              engine::FadeIn::create(kFadeSeconds), engine::CallFunc::create([this] {
                                                  LayerManager::removeLayer("NoviceAnimationLayer");
                                                  playMusic();
                                              }),
                                              engine::FadeOut::create(kFadeSeconds), engine::RemoveSelf::create()));
}

// The arrival of the event is what counts; its arguments are not read.
void LoginScene::onEnterGameRet(EventDispatcher&, const EventDispatcher::Args&) {
    conditions_.serverResponceFinished = true;
    tryToEnterHomeScene();
}

// Both jobs call this when they finish, in either order. The first call finds the other flag
// missing and returns; the second goes through. entered_ is set before anything else so that a
// further call cannot run the scene change twice.
void LoginScene::tryToEnterHomeScene() {
    if (entered_ || !conditions_.serverResponceFinished || !conditions_.textureLoadfinished) return;
    entered_ = true;
    auto keep = shared_from_this();  // the scene change may drop the last other owner
    // Drops the scene's event subscriptions, so another enter-game reply no longer reaches it.
    events_.clear();
    Global.guildMailRemind = engine::UserDefault::instance().getBoolForKey(_KK("guildMailRemind").c_str(), true);
    if (music) music(MusicOp::Stop, kMusic);
    LayerManager::removeLoading();
    Global.isInLoginScreen = false;
    if (auto& application = app()) application->run("HomeScene");
    else engine::log().error("no application to run the main scene");
}

}  // namespace korvane

namespace korvane {

// Made to be called repeatedly: each call presses whatever is ready and does nothing otherwise.
// The stored raw pointers are only compared, never dereferenced, and limit it to one press per
// scene. Start must be enabled and in quick mode, so the press waits for the server list and
// leaves a restored account alone.
void AutoLogin::step() {
    auto view = std::dynamic_pointer_cast<LoginScene>(engine::Director::instance().findSceneView("LoginScene"));
    if (view && view.get() != tappedScene_ && view->startEnabled() && view->startBtnInQuickLoginMode()) {
        tappedScene_ = view.get();
        engine::log().info("auto login: device login");
        view->onStart();
    }
    auto creation = std::dynamic_pointer_cast<InputNameLayer>(LayerManager::live("InputNameLayer"));
    // The same rule for character creation: one press for each layer, with the name already in its
    // field. A creation that does not go through is not pressed again while that layer stays.
    if (creation && creation.get() != tappedCreation_) {
        tappedCreation_ = creation.get();
        engine::log().info("auto login: creating the character {}", creation->name());
        creation->onStart();
    }
}

}  // namespace korvane
